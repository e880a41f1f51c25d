/*
 * Checks that CCrypto::ScrambleString changes the text buffer it is given and that applying it
 * twice gives the input back at each tested length, with the length kept and any non-empty input
 * changed. One input is pinned to exact output bytes. No printable byte in the first eight
 * positions may become CR, LF, $ or #, and UTF-8 text comes back whole.
 */
#include "settings/crypto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Input must stay under the 256-byte zeroed buffer. The result is read up to its first zero byte,
// so a byte that scrambled to zero would shorten it and fail the length checks.
std::string Scramble(const std::string& in) {
  char text[256] = {0};
  char work[256] = {0};
  memcpy(text, in.data(), in.size());
  CCrypto crypto;
  EXPECT_TRUE(crypto.ScrambleString(text, work));
  EXPECT_EQ(0, memcmp(text, work, strlen(text) + 1));
  return text;
}

TEST(CryptoTest, RoundTripsEveryLength) {
  for (const char* in : {"", "a", "abc!efg", "abcd!fgh", "abcd!fghi", "0123456789012345678901234567!90"}) {
    const std::string once = Scramble(in);
    EXPECT_EQ(strlen(in), once.size()) << in;
    if (*in) {
      EXPECT_NE(std::string(in), once);
    }
    EXPECT_EQ(std::string(in), Scramble(once)) << in;
  }
}

// The history file holds these bytes: old lines must stay readable.
TEST(CryptoTest, KeyIsPinned) {
  const std::string out = Scramble(std::string(9, '\x01'));
  const unsigned char expect[] = {0xFB, 0xF8, 0xFD, 0xFF, 0xF9, 0xFC, 0xFA, 0xFE, 0xFB};
  ASSERT_EQ(sizeof expect, out.size());
  for (size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(expect[i], static_cast<unsigned char>(out[i])) << i;
}

// Each printable character is tried at each of the first eight positions behind 'x' padding, and
// only the last byte is checked.
TEST(CryptoTest, NoPrintableByteBecomesASeparator) {
  for (int pos = 0; pos < 8; ++pos) {
    for (int c = 0x20; c < 0x7F; ++c) {
      std::string in(pos, 'x');
      in.push_back(static_cast<char>(c));
      const std::string out = Scramble(in);
      ASSERT_EQ(in.size(), out.size()) << pos << " " << c;
      const char b = out.back();
      EXPECT_TRUE(b != '\r' && b != '\n' && b != '$' && b != '#') << pos << " " << c;
    }
  }
}

TEST(CryptoTest, Utf8PasswordSurvives) {
  const std::string in = "p\xC3\xA4ss\xE2\x82\xAC!";
  EXPECT_EQ(in, Scramble(Scramble(in)));
}

}  // namespace
