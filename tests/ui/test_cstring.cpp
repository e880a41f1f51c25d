/*
 * Checks the string class's slicing, searching, case-blind comparison, in-place editing,
 * formatting, raw buffer access and tokenizing against fixed expected results. Each gtest case
 * covers one group, and table-driven cases label failures with their own text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/cstring.h"

// Each slice is evaluated while the array is initialised. A negative count or a start past the end
// gives an empty string, and a count running past the end stops at the last character, so Mid(1,
// 99) of "abc" is "bc".
TEST(CString, SlicesClampLikeTheOriginal) {
  struct Case {
    const char* what;
    CString got;
    const char* want;
  } cases[] = {
      {"Left within", CString("abcdef").Left(2), "ab"},
      {"Left past end", CString("abc").Left(10), "abc"},
      {"Left negative", CString("abc").Left(-1), ""},
      {"Mid from", CString("abcdef").Mid(2), "cdef"},
      {"Mid count", CString("abcdef").Mid(1, 3), "bcd"},
      {"Mid past end", CString("abc").Mid(5, 2), ""},
      {"Mid count past end", CString("abc").Mid(1, 99), "bc"},
      {"Right", CString("abcdef").Right(2), "ef"},
      {"Right past start", CString("ab").Right(5), "ab"},
  };
  // EXPECT_STREQ reads the CString as a C string; c.what names the failing case.
  for (const auto& c : cases) EXPECT_STREQ(c.got, c.want) << c.what;
}

TEST(CString, FindAndCompare) {
  // The backslashes sit at indexes 2 and 5, so a search starting at 3 skips the first one, and a
  // start of 100, past the end, gives -1.
  CString s("C:\\QK\\HVUPDCLI.Log");
  EXPECT_EQ(s.Find('\\'), 2);
  EXPECT_EQ(s.Find('\\', 3), 5);
  EXPECT_EQ(s.ReverseFind('\\'), 5);
  EXPECT_EQ(s.Find("HVUP"), 6);
  EXPECT_EQ(s.Find("nope"), -1);
  EXPECT_EQ(s.Find('x', 100), -1);
  EXPECT_EQ(CString("/s").CompareNoCase("/S"), 0);
  EXPECT_LT(CString("a").CompareNoCase("B"), 0);
  // Only letter case is ignored: the trailing space still makes the strings differ.
  EXPECT_NE(CString("/S ").CompareNoCase("/S"), 0);
  EXPECT_TRUE(CString("x") == "x");
  EXPECT_TRUE(CString() == "");
}

TEST(CString, EditingOperations) {
  // Trim strips both the leading spaces and the trailing tab and space.
  CString s("  Enter IP, Name or Key...\t ");
  s.Trim();
  EXPECT_STREQ(s, "Enter IP, Name or Key...");
  CString r("a.b.c");
  EXPECT_EQ(r.Replace(".", "::"), 2);
  EXPECT_STREQ(r, "a::b::c");
  // An empty search string counts no replacements.
  EXPECT_EQ(r.Replace("", "x"), 0);
  CString u("MiXed");
  // The copy takes the upper-casing, so u is still mixed case when MakeLower runs; both calls
  // return the edited string.
  EXPECT_STREQ(CString(u).MakeUpper(), "MIXED");
  EXPECT_STREQ(u.MakeLower(), "mixed");
  CString f;
  f.Format("%s\\%s.ini", "C:\\ProgramData\\Halvorn", "1234");
  EXPECT_STREQ(f, "C:\\ProgramData\\Halvorn\\1234.ini");
  f.Format("%0300d", 7);  // longer than the first formatting buffer
  // The zero-padded width yields exactly 300 characters: 299 zeros, then the 7.
  EXPECT_EQ(f.GetLength(), 300);
  EXPECT_EQ(f.Right(1), "7");
}

TEST(CString, BufferRoundTrip) {
  CString s("old");
  // The length is unknown while text is written into the buffer; ReleaseBuffer with no argument
  // measures up to the first NUL, giving 8.
  char* p = s.GetBuffer(64);
  std::strcpy(p, "new text");
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "new text");
  EXPECT_EQ(s.GetLength(), 8);
  // GetBuffer(0) still exposes the current text, so a NUL at index 3 leaves "new".
  p = s.GetBuffer(0);
  p[3] = '\0';
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "new");
  s.GetBuffer(10);
  // An explicit length keeps just the first two characters.
  s.ReleaseBuffer(2);
  EXPECT_STREQ(s, "ne");
}

TEST(CString, TokenizeWalksFields) {
  CString s("1,,2;3");
  int pos = 0;
  std::vector<std::string> got;
  // Adjacent delimiters yield no empty field, so ",," produces nothing between 1 and 2. pos turns
  // negative once no token is left, which stops the loop before that last empty result is pushed.
  for (CString t = s.Tokenize(",;", pos); pos >= 0; t = s.Tokenize(",;", pos)) got.push_back(t.GetString());
  EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3"}));
}
