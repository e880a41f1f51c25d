/*
 * Tests a registry layer that serves the Win32 registry calls from one text file, registry.txt,
 * kept under the directory named by CORVANE_ROOT. Each test gets a fresh empty directory, works
 * through HKEY handles, and then checks the result either through the same calls or by reading the
 * file's text directly. Writing the file by hand and then opening keys checks the parser; reading
 * FileText after a change checks the writer. Several tests fork child processes that share the
 * file to check locking and all-or-nothing saves. corvane::RegistryScope groups many changes into
 * one save that other processes see whole or not at all.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The fixture gives each test its own temporary directory, so the registry file starts absent and
// no test sees another's keys.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvane-reg-XXXXXX";
    root_ = mkdtemp(tmpl);
    // The registry layer is pointed at the fresh directory before any registry call; the last
    // argument 1 replaces any value a previous test left.
    setenv("CORVANE_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    // Unset before the directory is removed, so nothing run later is pointed at a path that no
    // longer exists.
    unsetenv("CORVANE_ROOT");
    fs::remove_all(root_);
  }
  // Reads registry.txt in binary mode so CR, LF and NUL bytes come back unchanged; if the file
  // does not exist the result is empty.
  std::string FileText() const {
    std::ifstream in(root_ + "/registry.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Truncates and rewrites the existing file in place, keeping its inode, unlike the layer's own
  // saves, which write a new file and rename it over the old one.
  void WriteFile(const std::string& text) const {
    std::ofstream(root_ + "/registry.txt", std::ios::binary | std::ios::trunc) << text;
  }
  // Creates the key under HKEY_LOCAL_MACHINE, or opens it if it already exists, with full access.
  // EXPECT is used instead of ASSERT because this helper returns a value; a failure therefore
  // returns nullptr and the test goes on.
  HKEY Create(const char* sub) {
    HKEY k = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, sub, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &k, nullptr));
    return k;
  }
  // Returns exactly cb bytes, so a stored terminator is included; callers compare against
  // std::string("x", 2) or cut at the first NUL with c_str(). A failed query returns "<error N>",
  // for example "<error 2>" when the name is missing (ERROR_FILE_NOT_FOUND).
  static std::string QueryString(HKEY k, const char* name) {
    char buf[512] = {};
    DWORD cb = sizeof buf, type = 0;
    LSTATUS rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &cb);
    if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
    return std::string(buf, cb);
  }
  std::string root_;
};

// Key path shared by several tests; it is always created under HKEY_LOCAL_MACHINE.
const char kConfig[] = "SOFTWARE\\Mirelund\\Halvorn\\Config";

// Each value is written, the file is forced to be re-read, and type, reported size and bytes are
// then compared. The expected file text is also checked for a few of the cases.
TEST_F(RegistryTest, ValuesKeepTypeAndSizeThroughTheFile) {
  // in is what RegSetValueExA gets; wantSize and want are what a later query reports. They differ
  // only where the layer adds a terminator.
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> in;
    DWORD wantSize;
    std::vector<BYTE> want;
  };
  // Copies exactly n bytes, so embedded NULs and trailing padding survive where a plain literal
  // would stop at the first NUL.
  auto bytes = [](const char* s, size_t n) { return std::vector<BYTE>(s, s + n); };
  // Worked cases: "NoNul" stores 3 bytes and reads back 4 as "abc\0", because a REG_SZ without a
  // terminator gets one added; "Empty" stores 0 bytes and reads back 1. Other types are kept as
  // given, so a 2-byte REG_DWORD stays 2 bytes and an empty REG_BINARY stays 0. The name "" is the
  // key's default value.
  const Case cases[] = {
      {"QKPATH", REG_SZ, bytes("C:\\Program Files\\Halvorn\\", 26), 26, bytes("C:\\Program Files\\Halvorn\\", 26)},
      {"NoNul", REG_SZ, bytes("abc", 3), 4, bytes("abc", 4)},
      // Every byte of cbData stays, as on Windows: padding after the text too.
      {"KeepsAfterNul", REG_SZ, bytes("ab\0cd", 6), 6, bytes("ab\0cd", 6)},
      {"Padded", REG_SZ, bytes("2024/02/29 01:05 PM\0\0\0\0\0\0\0\0\0\0\0\0", 32), 32,
       bytes("2024/02/29 01:05 PM\0\0\0\0\0\0\0\0\0\0\0\0", 32)},
      {"Empty", REG_SZ, {}, 1, bytes("", 1)},
      {"Quoted", REG_SZ, bytes("say \"hi\"", 9), 9, bytes("say \"hi\"", 9)},
      {"TwoLines", REG_SZ, bytes("a\r\nb", 5), 5, bytes("a\r\nb", 5)},
      {"Expand", REG_EXPAND_SZ, bytes("%ProgramData%\\QK", 17), 17, bytes("%ProgramData%\\QK", 17)},
      {"Flag", REG_DWORD, {1, 0, 0, 0}, 4, {1, 0, 0, 0}},
      {"Big", REG_DWORD, {0x78, 0x56, 0x34, 0x12}, 4, {0x78, 0x56, 0x34, 0x12}},
      {"Blob", REG_BINARY, {0x00, 0xff, 0x10}, 3, {0x00, 0xff, 0x10}},
      {"NoBytes", REG_BINARY, {}, 0, {}},
      {"Short", REG_DWORD, {7, 0}, 2, {7, 0}},
      {"Multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}, 5, {'a', 0, 'b', 0, 0}},
      {"", REG_SZ, bytes("default", 8), 8, bytes("default", 8)},
  };
  HKEY k = Create(kConfig);
  for (const Case& c : cases)
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, c.name, 0, c.type, c.in.data(), static_cast<DWORD>(c.in.size())))
        << c.name;
  RegCloseKey(k);
  // A second writer re-reads the file, so what follows comes from the text.
  std::string before = FileText();
  // Writing an unrelated key makes the layer load and save the file again, so the queries that
  // follow are served from the parsed text and not from what this handle just wrote. The check
  // that the text changed confirms that a save happened.
  HKEY other = Create("SOFTWARE\\Other");
  BYTE one = 1;
  RegSetValueExA(other, "x", 0, REG_BINARY, &one, 1);
  RegCloseKey(other);
  EXPECT_NE(before, FileText());

  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConfig, 0, KEY_READ, &k));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Type is preset to 99 so the check shows the call really fills it in. With cb 0 and no
    // buffer, the call reports only the size.
    DWORD type = 99, cb = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, c.name, nullptr, &type, nullptr, &cb));
    EXPECT_EQ(c.type, type);
    EXPECT_EQ(c.wantSize, cb);
    // The buffer is 4 bytes larger than needed and filled with 0xcc. After the read, resizing it
    // to the returned cb keeps only the bytes the call says it wrote.
    std::vector<BYTE> buf(cb + 4, 0xcc);
    cb = static_cast<DWORD>(buf.size());
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, c.name, nullptr, &type, buf.data(), &cb));
    buf.resize(cb);
    EXPECT_EQ(c.want, buf);
  }
  RegCloseKey(k);
  std::string text = FileText();
  // Text is written in the sz form with its backslashes unescaped, so the closing quote comes
  // straight after a trailing backslash. A DWORD is written as eight hex digits, a binary value as
  // comma-separated bytes, and the default value under the name @.
  EXPECT_NE(std::string::npos, text.find("\"QKPATH\"=sz:\"C:\\Program Files\\Halvorn\\\"\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\"Flag\"=dword:00000001\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\"Blob\"=hex:00,ff,10\n")) << text;
  EXPECT_NE(std::string::npos, text.find("@=sz:\"default\"\n")) << text;
  // A REG_SZ whose bytes cannot be written as quoted text, here because of an embedded NUL, is
  // written as hex(1) bytes instead, so every byte survives.
  EXPECT_NE(std::string::npos, text.find("\"KeepsAfterNul\"=hex(1):61,62,00,63,64,00\n")) << text;
}

TEST_F(RegistryTest, ShortBufferReportsMoreDataAndTheNeededSize) {
  HKEY k = Create(kConfig);
  const char text[] = "0123456789";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "S", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text));
  char buf[16];
  std::memset(buf, 'x', sizeof buf);
  DWORD type = 0, cb = 10;  // one short of the NUL
  // "0123456789" with its NUL is 11 bytes. A 10-byte buffer gets ERROR_MORE_DATA, and cb is set to
  // the needed 11 with the type still filled in, so the caller can enlarge the buffer and call
  // again, as the next call does.
  EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(k, "S", nullptr, &type, reinterpret_cast<LPBYTE>(buf), &cb));
  EXPECT_EQ(11u, cb);
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  cb = 11;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "S", nullptr, &type, reinterpret_cast<LPBYTE>(buf), &cb));
  EXPECT_STREQ("0123456789", buf);
  EXPECT_EQ(11u, cb);
  // Data without a size to check against is refused.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, RegQueryValueExA(k, "S", nullptr, &type, reinterpret_cast<LPBYTE>(buf), nullptr));
  // Type alone, no data asked.
  type = 0;
  // With both the data and size pointers null, the call succeeds and only reports the type.
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "S", nullptr, &type, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  // A missing name is an error even when the caller only asks for the size.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(k, "Missing", nullptr, &type, nullptr, &cb));
  RegCloseKey(k);
}

TEST_F(RegistryTest, EnumerationByIndex) {
  HKEY k = Create("SOFTWARE\\Mirelund\\Halvorn\\App_Pol");
  for (const char* n : {"beta", "No Policy", "Alpha", "_last", "gamma"}) {
    HKEY sub = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(k, n, &sub));
    RegCloseKey(sub);
  }
  std::vector<std::string> keys;
  char name[64];
  DWORD i = 0;
  // Indexes are asked in turn until the first one that does not succeed; afterwards i equals the
  // number of subkeys, here 5.
  for (LSTATUS rc; (rc = RegEnumKeyA(k, i, name, sizeof name)) == ERROR_SUCCESS; ++i) keys.push_back(name);
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyA(k, i, name, sizeof name));
  // Case-insensitive order as the upper-cased names sort ('_' after letters).
  EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "gamma", "No Policy", "_last"}), keys);
  // "Alpha" needs 6 characters with its NUL, so a 5-character buffer gets ERROR_MORE_DATA.
  EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyA(k, 0, name, 5));

  // Values come in the order they were first set; a rewrite keeps the place.
  const DWORD vals[] = {3, 1, 2};
  const char* names[] = {"Zed", "Changed_Pol", "alpha"};
  for (int j = 0; j < 3; ++j)
    RegSetValueExA(k, names[j], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&vals[j]), 4);
  DWORD nine = 9;
  // "ZED" matches "Zed" without regard to case, so value 3 becomes 9 while the name keeps its
  // first spelling and its first place, as the checks below show.
  RegSetValueExA(k, "ZED", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nine), 4);
  struct Seen {
    std::string name;
    DWORD value;
  };
  std::vector<Seen> seen;
  for (i = 0;; ++i) {
    // cch holds the buffer size in characters on the way in; on success it holds the name length
    // without the NUL, which the loop checks against strlen.
    DWORD cch = sizeof name, type = 0, cb = 4, v = 0;
    LSTATUS rc = RegEnumValueA(k, i, name, &cch, nullptr, &type, reinterpret_cast<LPBYTE>(&v), &cb);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(ERROR_SUCCESS, rc);
    EXPECT_EQ(std::strlen(name), cch);
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    seen.push_back({name, v});
  }
  ASSERT_EQ(3u, seen.size());
  EXPECT_EQ("Zed", seen[0].name);
  EXPECT_EQ(9u, seen[0].value);
  EXPECT_EQ("Changed_Pol", seen[1].name);
  EXPECT_EQ("alpha", seen[2].name);

  DWORD cch = 3, cb = 0;
  // Index 1 is "Changed_Pol", 11 characters, which do not fit in 3, so the call gets
  // ERROR_MORE_DATA even though no data is asked for.
  EXPECT_EQ(ERROR_MORE_DATA, RegEnumValueA(k, 1, name, &cch, nullptr, nullptr, nullptr, nullptr));
  cch = sizeof name;
  BYTE small[2];
  cb = sizeof small;
  // The name fits this time, but a REG_DWORD needs 4 bytes and the buffer has 2, so the call gets
  // ERROR_MORE_DATA and cb is set to 4.
  EXPECT_EQ(ERROR_MORE_DATA, RegEnumValueA(k, 1, name, &cch, nullptr, nullptr, small, &cb));
  EXPECT_EQ(4u, cb);
  RegCloseKey(k);
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirSpelling) {
  HKEY k = Create("Software\\Microsoft\\NewTQ");
  DWORD disp = 0;
  HKEY again = nullptr;
  // The same path in other letter cases opens the same key, and disp reports that it already
  // existed.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\MICROSOFT\\newtq", 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &again, &disp));
  EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), disp);
  DWORD one = 1;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "CheckTqPass", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4));
  DWORD v = 0, cb = 4;
  // A name in all capitals, queried through the second handle, finds the value set through the
  // first handle, which confirms that both handles refer to one key.
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(again, "CHECKTQPASS", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb));
  EXPECT_EQ(1u, v);
  // Setting through another spelling replaces the value, keeping its name.
  const char t[] = "x";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(again, "checktqpass", 0, REG_SZ, reinterpret_cast<const BYTE*>(t), 2));
  char name[32];
  DWORD cch = sizeof name;
  ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ("CheckTqPass", name);
  // Only one value is left, so a set under a second spelling never adds a duplicate; the value's
  // type and data now come from that set.
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(k, 1, name, &cch, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ("x", std::string(QueryString(k, "CheckTqPass").c_str()));
  RegCloseKey(again);
  RegCloseKey(k);

  HKEY sw = nullptr;
  // The lower-case path opens the key that was first created as "Software".
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software", 0, KEY_READ, &sw));
  ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyA(sw, 0, name, sizeof name));
  // Enumeration returns a subkey with the spelling it had when it was created, not the spelling of
  // a later lookup.
  EXPECT_STREQ("Microsoft", name);
  RegCloseKey(sw);
  // The section header in the file keeps that same first spelling.
  EXPECT_NE(std::string::npos, FileText().find("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\NewTQ]"));
}

TEST_F(RegistryTest, CreateOpenAndDeleteRules) {
  DWORD disp = 0;
  HKEY k = nullptr;
  // Creating A\B\C also creates A and A\B, which is why A\B can be opened next.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                           &k, &disp));
  EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disp);
  HKEY b = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "A\\B", 0, KEY_ALL_ACCESS, &b));
  // The out handle starts nonzero so the checks can show that a failed open sets it to null.
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "A\\X", 0, KEY_READ, &missing));
  EXPECT_EQ(nullptr, missing);
  // HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are separate trees; A exists only under the second.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, &missing));
  // A path that starts with a backslash is refused with ERROR_BAD_PATHNAME.
  EXPECT_EQ(ERROR_BAD_PATHNAME, RegCreateKeyExA(HKEY_CURRENT_USER, "\\Lead", 0, nullptr, 0, KEY_ALL_ACCESS,
                                                nullptr, &missing, nullptr));

  // A key with subkeys stays.
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B"));
  // A null subkey name is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, RegDeleteKeyA(b, nullptr));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(b, "nothere"));
  // "c" deletes "C": subkey names match without regard to case, as value names do.
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(b, "c"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "A\\B\\C", 0, KEY_READ, &missing));
  // The handle to the deleted key is dead but still closes.
  const char t[] = "v";
  // The key behind k was deleted, so writing through k gets ERROR_KEY_DELETED.
  EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueExA(k, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>(t), 2));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(k));
  // The first close released the handle, so closing it a second time gets ERROR_INVALID_HANDLE.
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(k));
  // With C gone, B has no subkeys left and can be deleted; handle b then gets ERROR_KEY_DELETED on
  // any use, even enumeration with no buffer.
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B"));
  EXPECT_EQ(ERROR_KEY_DELETED, RegEnumKeyA(b, 0, nullptr, 0));
  RegCloseKey(b);

  HKEY v = Create("V");
  RegSetValueExA(v, "one", 0, REG_SZ, reinterpret_cast<const BYTE*>(t), 2);
  RegSetValueExA(v, "two", 0, REG_SZ, reinterpret_cast<const BYTE*>(t), 2);
  // Values are deleted by name without regard to case, and deleting the same value a second time
  // reports that it is missing.
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(v, "ONE"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(v, "one"));
  char name[8];
  DWORD cch = sizeof name;
  // After the deletion, "two" moves to index 0: the values that remain close up in their order.
  ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(v, 0, name, &cch, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ("two", name);
  RegCloseKey(v);
}

TEST_F(RegistryTest, ReadHandleCannotWriteAndRefusedNamesLeaveTheFileAlone) {
  HKEY w = Create(kConfig);
  RegCloseKey(w);
  HKEY r = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConfig, 0, KEY_READ, &r));
  DWORD one = 1;
  // A handle opened with KEY_READ may not set or delete values; both calls get
  // ERROR_ACCESS_DENIED.
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueExA(r, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteValueA(r, "x"));
  RegCloseKey(r);
  // The key is opened again with full access, so the name checks below are reached and not stopped
  // by missing rights.
  w = Create(kConfig);
  std::string before = FileText();
  // The file format cannot hold these names; refusing beats corrupting.
  for (const char* bad : {"a\"b", "line\nbreak"})
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegSetValueExA(w, bad, 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4));
  // Refused names cause no save at all; the file's text is unchanged.
  EXPECT_EQ(before, FileText());
  RegCloseKey(w);
  // A made-up handle value gets ERROR_INVALID_HANDLE even when every out pointer is null.
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExA(reinterpret_cast<HKEY>(0x1234), "x", nullptr, nullptr, nullptr,
                                                   nullptr));
}

TEST_F(RegistryTest, HandWrittenFileParses) {
  // The file starts with a UTF-8 byte order mark and uses CRLF line ends. Lines beginning with ';'
  // or '#' are comments, and a value placed before any key header is dropped. HKLM is accepted for
  // HKEY_LOCAL_MACHINE. Spaces around the name, around '=' and after the value are trimmed, the
  // type word may be in any case, and hex bytes may have spaces or a single digit. Lines that do
  // not parse are dropped, a later line for the same name wins, and a header with an unknown root
  // does not place its values in the Config key.
  WriteFile(
      "\xEF\xBB\xBF; written by an administrator\r\n"
      "\"Orphan\"=sz:\"before any key: skipped\"\r\n"
      "[HKLM\\SOFTWARE\\Mirelund\\Halvorn\\Config]\r\n"
      "  \"QKPATH\" = sz:\"C:\\Program Files\\Halvorn\\\"  \r\n"
      "\"CompanyName\"=sz:\"Acme \"Quoted\" Ltd\"\r\n"
      "\"CorporateID\"=DWORD:0000002A\r\n"
      "\"Key\"=hex: 0A, ff ,1\r\n"
      "\"Broken\"=dword:xyz\r\n"
      "\"NoType\"\r\n"
      "# another comment\r\n"
      "\"CompanyName\"=sz:\"Later wins\"\r\n"
      "@=expand:\"%TEMP%\"\r\n"
      "[HKEY_NOWHERE\\X]\r\n"
      "\"Lost\"=dword:00000001\r\n"
      "[HKEY_CURRENT_USER\\Empty\\Leaf]\r\n");
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConfig, 0, KEY_READ, &k));
  EXPECT_EQ("C:\\Program Files\\Halvorn\\", std::string(QueryString(k, "QKPATH").c_str()));
  EXPECT_EQ("Later wins", std::string(QueryString(k, "CompanyName").c_str()));
  DWORD id = 0, cb = 4;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "CorporateID", nullptr, nullptr, reinterpret_cast<BYTE*>(&id), &cb));
  // Hex 0000002A read as a number is 42.
  EXPECT_EQ(42u, id);
  BYTE key[8];
  cb = sizeof key;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "Key", nullptr, nullptr, key, &cb));
  // The hex list "0A, ff ,1" gives three bytes; the single digit "1" is the byte 0x01.
  EXPECT_EQ(3u, cb);
  EXPECT_EQ(0x0a, key[0]);
  EXPECT_EQ(0xff, key[1]);
  EXPECT_EQ(0x01, key[2]);
  DWORD type = 0;
  // A null name reads the default value, written in the file as @ with the expand type, which maps
  // to REG_EXPAND_SZ.
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, nullptr, nullptr, &type, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(REG_EXPAND_SZ), type);
  // Each of these four lines was dropped by the parser, so none of the names is found in the
  // Config key.
  for (const char* gone : {"Broken", "NoType", "Orphan", "Lost"})
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(k, gone, nullptr, nullptr, nullptr, nullptr)) << gone;
  RegCloseKey(k);
  // A header with no values under it still creates the key; here it is opened by a lower-case
  // path.
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "empty\\leaf", 0, KEY_READ, &k));
  RegCloseKey(k);

  char text[32];
  cb = sizeof text;
  // SHGetValueA opens the key and reads the value in one call. cb is 11: "Later wins" is 10
  // characters plus the NUL.
  EXPECT_EQ(ERROR_SUCCESS, SHGetValueA(HKEY_LOCAL_MACHINE, kConfig, "CompanyName", &type, text, &cb));
  EXPECT_STREQ("Later wins", text);
  EXPECT_EQ(11u, cb);
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND),
            SHGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nope", "CompanyName", &type, text, &cb));
}

TEST_F(RegistryTest, ReadsFollowTheFileOnDisk) {
  WriteFile("[HKEY_LOCAL_MACHINE\\S]\n\"v\"=sz:\"first\"\n");
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "S", 0, KEY_READ, &k));
  EXPECT_EQ("first", std::string(QueryString(k, "v").c_str()));
  // Replaced by someone else, the way we write it: new file, rename.
  std::string tmp = root_ + "/other.tmp";
  std::ofstream(tmp) << "[HKEY_LOCAL_MACHINE\\S]\n\"v\"=sz:\"second\"\n";
  // The file is replaced by rename, so it has a new inode and new text. The query through the
  // handle opened earlier returns the new text, so a handle's reads follow the file, not a copy
  // made at open.
  fs::rename(tmp, root_ + "/registry.txt");
  EXPECT_EQ("second", std::string(QueryString(k, "v").c_str()));
  // Edited in place.
  WriteFile("[HKEY_LOCAL_MACHINE\\S]\n\"v\"=sz:\"third one\"\n");
  // A rewrite in place with a different size is also picked up by the next read.
  EXPECT_EQ("third one", std::string(QueryString(k, "v").c_str()));
  RegCloseKey(k);
  fs::remove(root_ + "/registry.txt");
  // With the file removed, the registry is empty and the key can no longer be opened.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "S", 0, KEY_READ, &k));
}

// A writer that rewrote the file in place with the same size and left its
// stamp as our last save left it: the next change is still made on its
// bytes, not on the cached ones; and a change after our own save keeps it.
TEST_F(RegistryTest, ChangeUnderTheLockReadsBytesNotTheStamp) {
  HKEY k = Create(kConfig);
  const BYTE a[] = "aaaa";
  // This set makes the first save; the stat taken next records that save's inode, size and times.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "One", 0, REG_SZ, a, sizeof a));
  const std::string path = root_ + "/registry.txt";
  struct stat before {};
  ASSERT_EQ(0, stat(path.c_str(), &before));
  std::string text = FileText();
  const size_t at = text.find("aaaa");
  ASSERT_NE(std::string::npos, at);
  // The replacement has the same length, so the file's size does not change.
  text.replace(at, 4, "bbbb");
  WriteFile(text);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  // The access and modification times are set back to the values recorded after the save. Inode,
  // size and modification time then all match that save, and only the bytes differ.
  ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
  struct stat after {};
  ASSERT_EQ(0, stat(path.c_str(), &after));
  ASSERT_EQ(before.st_ino, after.st_ino);
  ASSERT_EQ(before.st_size, after.st_size);

  const BYTE two[] = "2";
  // This change has to be made on the bytes now in the file: "One" must read "bbbb" afterwards,
  // and the rewritten file must still hold it.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Two", 0, REG_SZ, two, sizeof two));
  EXPECT_EQ(std::string("bbbb", 5), QueryString(k, "One"));
  EXPECT_NE(std::string::npos, FileText().find("\"One\"=sz:\"bbbb\""));
  const BYTE three[] = "3";
  // The next change comes after this process's own save, and every earlier value must still be in
  // the file afterwards.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Three", 0, REG_SZ, three, sizeof three));
  const std::string last = FileText();
  EXPECT_NE(std::string::npos, last.find("\"One\"=sz:\"bbbb\""));
  EXPECT_NE(std::string::npos, last.find("\"Two\"=sz:\"2\""));
  EXPECT_NE(std::string::npos, last.find("\"Three\"=sz:\"3\""));
  RegCloseKey(k);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kEach = 200;
  HKEY k = Create(kConfig);
  RegCloseKey(k);
  pid_t pids[2];
  for (int p = 0; p < 2; ++p) {
    // Each child opens its own handle and sets 200 values whose names belong only to it. A child
    // exits with 1 if any set failed, and with 2 if the key could not be opened.
    pids[p] = fork();
    ASSERT_GE(pids[p], 0);
    if (pids[p] == 0) {
      int bad = 0;
      HKEY ck = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConfig, 0, KEY_ALL_ACCESS, &ck) != ERROR_SUCCESS) _exit(2);
      for (int i = 0; i < kEach; ++i) {
        std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
        DWORD v = static_cast<DWORD>(p * 1000 + i);
        if (RegSetValueExA(ck, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) != ERROR_SUCCESS) ++bad;
      }
      RegCloseKey(ck);
      // _exit ends the child at once, so it never returns into the test framework, which would run
      // TearDown and remove the directory the parent still uses.
      _exit(bad ? 1 : 0);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
  }
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConfig, 0, KEY_READ, &k));
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kEach; ++i) {
      std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
      DWORD v = 0, cb = 4;
      ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb))
          << name;
      // Each value has to be present with the number its writer gave it, so no save by one process
      // dropped the other's values.
      EXPECT_EQ(static_cast<DWORD>(p * 1000 + i), v);
    }
  }
  char name[32];
  DWORD cch = sizeof name;
  // Index 400 is past the end: the key holds exactly the 2 x 200 values and nothing more.
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(k, 2 * kEach, name, &cch, nullptr, nullptr, nullptr, nullptr));
  RegCloseKey(k);
  // Nothing half-written is left behind.
  for (const auto& e : fs::directory_iterator(root_))
    EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp")) << e.path();
}


// Windows stops keys at 512 levels below a root key. A hand-edited file
// nesting far deeper is read, written and freed without the call stack
// growing with it.
TEST_F(RegistryTest, KeysDeeperThan512LevelsAreRefused) {
  std::string deep = "[HKEY_LOCAL_MACHINE";
  // 100000 levels of "\k" under one root, far beyond the 512-level limit.
  for (int i = 0; i < 100000; ++i) deep += "\\k";
  WriteFile(deep + "]\n\"v\"=sz:\"deep\"\n[HKEY_LOCAL_MACHINE\\S]\n\"v\"=sz:\"kept\"\n");
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "S", 0, KEY_ALL_ACCESS, &k));
  // Parsing went past the deep section without failing; the ordinary key after it is still read.
  EXPECT_EQ(std::string("kept", 5), QueryString(k, "v"));
  const BYTE one[] = "1";
  // This set saves the file; the checks after it show that the overly deep key and its value were
  // left out of the saved text.
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "w", 0, REG_SZ, one, sizeof one));
  RegCloseKey(k);
  EXPECT_EQ(std::string::npos, FileText().find("\\k\\k\\k"));
  EXPECT_EQ(std::string::npos, FileText().find("deep"));

  std::string path512, path513;
  // "d" followed by 511 copies of "\d" gives exactly 512 levels; path513 adds one level more.
  for (int i = 0; i < 512; ++i) path512 += (i ? "\\d" : "d");
  path513 = path512 + "\\d";
  HKEY got = nullptr;
  // One level too many gets ERROR_INVALID_PARAMETER, and the out handle is left null.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path513.c_str(), 0, nullptr, 0,
                                                     KEY_ALL_ACCESS, nullptr, &got, nullptr));
  EXPECT_EQ(nullptr, got);
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path512.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &got, nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(got, "at512", 0, REG_SZ, one, sizeof one));
  RegCloseKey(got);
  // Read back from the file by a fresh parse of what was written.
  const std::string text = FileText();
  // Adding a comment line changes the file's bytes and size, so the next open parses it again
  // instead of using what this process already has.
  WriteFile("; touched\n" + text);
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, path512.c_str(), 0, KEY_READ, &got));
  EXPECT_EQ(std::string("1", 2), QueryString(got, "at512"));
  RegCloseKey(got);
  // The refused create left no key 513 levels deep behind it.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_LOCAL_MACHINE, path513.c_str(), 0, KEY_READ, &got));
}

// Text values holding NULs or line breaks come back byte for byte after
// any later write rewrites the file.
TEST_F(RegistryTest, TextWithNulsAndBreaksSurvivesRewrites) {
  const std::vector<std::string> cases = {
      std::string("a\0\nb\0", 5),  std::string("a\0\nb\0\0", 6), std::string("a\0b\0", 4),
      std::string("line1\r\nline2\0", 13), std::string("\0", 1),    std::string("\0\0", 2),
      std::string("plain\0", 6),
  };
  std::string file = "[HKEY_LOCAL_MACHINE\\S]\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    // Each value is written by hand in the hex(1) form: bytes as two lower-case hex digits joined
    // by commas, so "a\0b\0" becomes 61,00,62,00.
    file += "\"v" + std::to_string(i) + "\"=hex(1):";
    for (size_t b = 0; b < cases[i].size(); ++b) {
      char hex[4];
      std::snprintf(hex, sizeof hex, b ? ",%02x" : "%02x", static_cast<unsigned char>(cases[i][b]));
      file += hex;
    }
    file += "\n";
  }
  WriteFile(file);
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "S", 0, KEY_ALL_ACCESS, &k));
  // In each round every value is read back and then an unrelated DWORD is set, which rewrites the
  // file. The next round therefore checks the values after one rewrite, then after two.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(cases[i], QueryString(k, ("v" + std::to_string(i)).c_str())) << "value " << i << " round " << round;
    const DWORD n = static_cast<DWORD>(round);
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "other", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4));
  }
  RegCloseKey(k);
}

// One value per PC in a policy key: thousands of values, found by name,
// enumerated in the order they were set, deletions keeping the rest in place.
TEST_F(RegistryTest, ManyValuesKeepTheirOrderAndNames) {
  HKEY k = Create("SOFTWARE\\Policy\\PC_LIST");
  {
    // Inside the scope the 5000 sets are collected and saved once at Commit, not with 5000
    // rewrites of the file.
    corvane::RegistryScope batch;
    for (int i = 0; i < 5000; ++i) {
      const std::string name = "PC-" + std::to_string(i);
      // The size includes the terminator, so each value reads back as its own name plus a NUL.
      ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, name.c_str(), 0, REG_SZ,
                                              reinterpret_cast<const BYTE*>(name.c_str()), name.size() + 1));
    }
    ASSERT_EQ(ERROR_SUCCESS, batch.Commit());
  }
  // "pc-10" deletes "PC-10"; the values after it keep their order.
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueA(k, "pc-10"));
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueA(k, "PC-4999"));
  const BYTE x[] = "x";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "pc-11", 0, REG_SZ, x, sizeof x));  // keeps place and spelling
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "PC-10", 0, REG_SZ, x, sizeof x));  // now last
  // The expected order is PC-0 to PC-4998 without PC-10, and then PC-10, which was set again after
  // its deletion and so goes last.
  std::vector<std::string> want;
  for (int i = 0; i < 4999; ++i)
    if (i != 10) want.push_back("PC-" + std::to_string(i));
  want.push_back("PC-10");
  std::vector<std::string> got;
  char name[64];
  for (DWORD i = 0;; ++i) {
    DWORD cch = sizeof name;
    if (RegEnumValueA(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // cch is the returned name length, so each name is copied exactly.
    got.emplace_back(name, cch);
  }
  EXPECT_EQ(want, got);
  EXPECT_EQ(std::string("x", 2), QueryString(k, "PC-11"));
  // "pc-12" finds PC-12, whose data is its own name and the NUL, 6 bytes.
  EXPECT_EQ(std::string("PC-12", 6), QueryString(k, "pc-12"));
  // Deleted, so the query reports error 2, ERROR_FILE_NOT_FOUND.
  EXPECT_EQ("<error 2>", QueryString(k, "PC-4999"));
  RegCloseKey(k);
}

TEST_F(RegistryTest, QueryInfoKeyCountsAndSizes) {
  HKEY k = Create("SOFTWARE\\Info");
  RegCloseKey(Create("SOFTWARE\\Info\\Short"));
  RegCloseKey(Create("SOFTWARE\\Info\\A longer name"));
  const BYTE text[] = "twelve chars";
  const BYTE bin[20] = {};
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Name", 0, REG_SZ, text, sizeof text));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "A longest value name", 0, REG_BINARY, bin, sizeof bin));
  // A null name sets the default value, here a single byte, so the key has three values.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, nullptr, 0, REG_SZ, text, 1));
  DWORD subkeys = 99, maxSub = 99, maxClass = 99, values = 99, maxName = 99, maxData = 99, sd = 99;
  char cls[8] = "xx";
  DWORD cchClass = sizeof cls;
  FILETIME ft{};
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(k, cls, &cchClass, nullptr, &subkeys, &maxSub, &maxClass, &values,
                                            &maxName, &maxData, &sd, &ft));
  EXPECT_STREQ("", cls);
  EXPECT_EQ(0u, cchClass);
  EXPECT_EQ(2u, subkeys);
  // The longest subkey name is "A longer name", 13 characters.
  EXPECT_EQ(13u, maxSub);
  EXPECT_EQ(0u, maxClass);
  EXPECT_EQ(3u, values);
  // The longest value name is "A longest value name", 20 characters, and the largest data is the
  // 20-byte binary value, more than the 13 bytes of the text.
  EXPECT_EQ(20u, maxName);
  EXPECT_EQ(20u, maxData);
  EXPECT_EQ(0u, sd);
  // The last write time is filled in, so its high half is not zero.
  EXPECT_NE(0u, ft.dwHighDateTime);
  // Every out pointer may be left out; an empty key counts nothing.
  HKEY e = Create("SOFTWARE\\Empty");
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(e, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &values,
                                            &maxName, &maxData, nullptr, nullptr));
  EXPECT_EQ(0u, subkeys + maxSub + values + maxName + maxData);
  RegCloseKey(e);
  HKEY ro = nullptr;
  // The key is opened with KEY_SET_VALUE only; without query rights, asking for its information
  // gets ERROR_ACCESS_DENIED.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Info", 0, KEY_SET_VALUE, &ro));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryInfoKeyA(ro, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr));
  RegCloseKey(ro);
  RegCloseKey(k);
  // k was closed just before, so its handle is no longer valid.
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr));
}

// A scope reads the file once, changes it in memory and saves once; the
// file on disk holds none of the group until then.
TEST_F(RegistryTest, ScopeSavesTheGroupOnce) {
  HKEY k = Create(kConfig);
  const std::string before = FileText();
  struct stat st0;
  ASSERT_EQ(0, stat((root_ + "/registry.txt").c_str(), &st0));
  {
    // From here until Commit every change stays in memory; the file is checked below to show that
    // it is unchanged.
    corvane::RegistryScope batch;
    for (int i = 0; i < 50; ++i) {
      const DWORD v = static_cast<DWORD>(i);
      ASSERT_EQ(ERROR_SUCCESS,
                RegSetValueExA(k, ("V" + std::to_string(i)).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4));
    }
    HKEY sub = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(k, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueA(k, "V0"));
    // Inside, the calls see the group; the file does not yet.
    EXPECT_EQ("<error 2>", QueryString(k, "V0"));
    // V49 is the DWORD 49, hex 31, stored little-endian as the bytes 31 00 00 00.
    EXPECT_EQ(std::string("\x31\0\0\0", 4), QueryString(k, "V49"));
    {
      // An inner scope inside an open one does not save on its own; its Commit succeeds, and
      // saving is left to the outer scope.
      corvane::RegistryScope inner;
      ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(sub, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2));
      EXPECT_EQ(ERROR_SUCCESS, inner.Commit());  // the outer scope saves
    }
    // The file's text is still what it was before the group began.
    EXPECT_EQ(before, FileText());
    RegCloseKey(sub);
    EXPECT_EQ(ERROR_SUCCESS, batch.Commit());
    EXPECT_EQ(ERROR_SUCCESS, batch.Commit());  // once is enough
  }
  const std::string after = FileText();
  EXPECT_EQ(std::string::npos, after.find("\"V0\""));
  // The saved file holds none of V0, which was deleted inside the group, and holds V49 as hex 31.
  EXPECT_NE(std::string::npos, after.find("\"V49\"=dword:00000031"));
  EXPECT_NE(std::string::npos, after.find("Config\\Sub]\n\"x\"=sz:\"y\""));
  // A scope without changes writes nothing.
  struct stat st1, st2;
  ASSERT_EQ(0, stat((root_ + "/registry.txt").c_str(), &st1));
  { corvane::RegistryScope idle; }
  ASSERT_EQ(0, stat((root_ + "/registry.txt").c_str(), &st2));
  // Saves write a new file and rename it into place, so an unchanged inode shows that the idle
  // scope saved nothing.
  EXPECT_EQ(st1.st_ino, st2.st_ino);
  RegCloseKey(k);
}

// A scope starts from the file as it is when it opens, not from what this
// process read before: a value another process wrote meanwhile stays.
TEST_F(RegistryTest, ScopeStartsFromTheFileAsItIsNow) {
  HKEY k = Create(kConfig);
  EXPECT_EQ("<error 2>", QueryString(k, "FromOther"));  // read, and cached
  // The child sets FromOther through its own process; this process has already read the key and
  // found no such value.
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    HKEY ck = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConfig, 0, KEY_ALL_ACCESS, &ck) != ERROR_SUCCESS) _exit(2);
    const BYTE v[] = "kept";
    _exit(RegSetValueExA(ck, "FromOther", 0, REG_SZ, v, sizeof v) == ERROR_SUCCESS ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(other, waitpid(other, &status, 0));
  ASSERT_EQ(0, WEXITSTATUS(status));
  {
    // Commit is not called here. The checks after the block expect both the other process's value
    // and this one.
    corvane::RegistryScope batch;
    const BYTE v[] = "mine";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Mine", 0, REG_SZ, v, sizeof v));
  }
  EXPECT_EQ(std::string("kept", 5), QueryString(k, "FromOther"));
  EXPECT_EQ(std::string("mine", 5), QueryString(k, "Mine"));
  RegCloseKey(k);
}

// While a scope is open another process waits for it, sees the whole group
// or none of it, and its own change made meanwhile is not lost.
TEST_F(RegistryTest, ScopeIsAllOrNothingForAnotherProcess) {
  constexpr int kGroup = 200;
  HKEY k = Create(kConfig);
  // go releases both children at once, one byte each; ready tells the parent that the writer child
  // has opened its handle.
  int ready[2], go[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(go));
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    // Counts the group's values in the file as it stands, many times over.
    char c;
    if (read(go[0], &c, 1) != 1) _exit(3);
    int partial = 0;
    // The reader polls up to 400 times, 500 microseconds apart, counting quoted G names in the
    // file. Any count between 0 and the whole group means a partly saved group was visible. It
    // stops once all 200 are seen.
    for (int round = 0; round < 400; ++round) {
      std::ifstream in(root_ + "/registry.txt", std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string t = ss.str();
      int n = 0;
      for (size_t at = t.find("\"G"); at != std::string::npos; at = t.find("\"G", at + 1)) ++n;
      if (n != 0 && n != kGroup) ++partial;
      if (n == kGroup) break;
      usleep(500);
    }
    _exit(partial ? 1 : 0);
  }
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    char c;
    if (read(go[0], &c, 1) != 1) _exit(3);
    HKEY ck = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConfig, 0, KEY_ALL_ACCESS, &ck) != ERROR_SUCCESS) _exit(2);
    // The writer reports that it is ready and then sets FromOther while the scope is open. The set
    // has to wait for the scope and still take effect; the child exits 0 only if it succeeded.
    if (write(ready[1], "r", 1) != 1) _exit(3);
    const DWORD v = 7;
    _exit(RegSetValueExA(ck, "FromOther", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) == ERROR_SUCCESS ? 0 : 1);
  }
  {
    corvane::RegistryScope batch;
    // Both children are released only after the scope is open, so their work overlaps it.
    ASSERT_EQ(2, write(go[1], "gg", 2));
    char c;
    ASSERT_EQ(1, read(ready[0], &c, 1));
    for (int i = 0; i < kGroup; ++i) {
      const DWORD v = static_cast<DWORD>(i);
      ASSERT_EQ(ERROR_SUCCESS,
                RegSetValueExA(k, ("G" + std::to_string(i)).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4));
      // A short sleep every 20 values keeps the scope open long enough for the reader to poll
      // while it runs.
      if (i % 20 == 0) usleep(2000);
    }
    ASSERT_EQ(ERROR_SUCCESS, batch.Commit());
  }
  for (pid_t pid : {reader, writer}) {
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << (pid == reader ? "reader" : "writer");
  }
  DWORD cb = 4, v = 0;
  // The writer's value survived the scope's save, and G199 has its value 199.
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "FromOther", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb));
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "G199", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb));
  EXPECT_EQ(199u, v);
  RegCloseKey(k);
}

// A writer killed before its rename leaves registry.txt.<pid>.tmp; the
// next save removes those of processes that are gone and no others.
TEST_F(RegistryTest, StaleTempCopiesOfDeadWritersAreRemoved) {
  // The child exits at once and is reaped, so its pid names a writer that is gone.
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(gone, waitpid(gone, nullptr, 0));
  const std::string dead = root_ + "/registry.txt." + std::to_string(gone) + ".tmp";
  // getppid() gives the test process's parent, which is still running, so this temp copy belongs
  // to a live process.
  const std::string live = root_ + "/registry.txt." + std::to_string(getppid()) + ".tmp";
  const std::string other = root_ + "/registry.txt.backup.tmp";
  for (const auto& p : {dead, live, other}) std::ofstream(p) << "half";
  // Creating a key makes a save, which removes only the dead writer's temp copy; the live writer's
  // copy and the one named backup are kept.
  RegCloseKey(Create("SOFTWARE\\T"));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
}

}  // namespace
