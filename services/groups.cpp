/*
 * Builds the paths of the group files, checks would-be group names, reads the group list, parses
 * pasted key numbers and applies the main window's group filter. ReadGroupNames and FindGroupEntry
 * both walk the list through WalkGroupEntries, which reads only the entries the file holds and
 * treats a missing value as deleted.
 */
#include "services/groups.h"

#include <cstdio>
#include <cstring>

#include "services/clientstatus.h"
#include "services/settingspush.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/readcap.h"
#include "platform/strings.h"

BOOL FormatGroupListIni(char* out, size_t size, const char* dataFolder) {
  const int n = std::snprintf(out, size, "%s\\Group\\GroupList.ini", dataFolder);
  // A negative n means a format error and n >= size means the text was cut; both give FALSE.
  return n > 0 && static_cast<size_t>(n) < size;
}

BOOL FormatGroupMemberIni(char* out, size_t size, const char* dataFolder, const char* group) {
  const int n = std::snprintf(out, size, "%s\\Group\\%s.ini", dataFolder, group);
  return n > 0 && static_cast<size_t>(n) < size;
}

BOOL IsValidGroupName(const char* name) {
  if (name == nullptr || *name == '\0') return FALSE;
  const size_t len = std::strlen(name);
  // len is at least 1 here, so name[len - 1] is in range.
  if (name[0] == ' ' || name[len - 1] == ' ') return FALSE;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
    if (*c < 0x20 || *c == 0x7F || std::strchr("\\/:*?\"<>|]", *c) != nullptr) return FALSE;
  // These marks must match exactly. The three file names after them are refused in any case, so
  // "grouplist" is refused too.
  for (const char* reserved : {".", "..", kDeletedGroup, "-"})
    if (std::strcmp(name, reserved) == 0) return FALSE;
  // Their member file would be the group list or the statistics.
  for (const char* reserved : {"All Groups", "GroupList", "GroupStats"})
    if (_stricmp(name, reserved) == 0) return FALSE;
  return TRUE;
}

namespace {

// Walks the entries 1..count of the group list that are there (a missing
// one is deleted) until visit returns true; returns that entry's number,
// or 0.
template <class Visit>
int WalkGroupEntries(const char* dataFolder, Visit visit) {
  char list[1100];
  if (!FormatGroupListIni(list, sizeof list, dataFolder)) return 0;
  // Only the entries the list holds, whatever its count says.
  const int count = corvane::ProfileCount(kGroupsSection, "count", list);
  for (int i : corvane::ProfileKeyNumbers(kGroupsSection, "", count, list)) {
    char key[16], value[256];
    std::snprintf(key, sizeof key, "%d", i);
    // A missing key reads as kDeletedGroup, and values are cut to 255 characters.
    GetPrivateProfileStringA(kGroupsSection, key, kDeletedGroup, value, sizeof value, list);
    // The first entry the visitor accepts stops the walk, and its number is returned.
    if (visit(value)) return i;
  }
  return 0;
}

}  // namespace

std::vector<std::string> ReadGroupNames(const char* dataFolder) {
  std::vector<std::string> names;
  WalkGroupEntries(dataFolder, [&](const char* value) {
    if (std::strcmp(value, kDeletedGroup) != 0) names.emplace_back(value);
    // Returning false keeps the walk going over every entry.
    return false;
  });
  return names;
}

int FindGroupEntry(const char* dataFolder, const char* name) {
  return WalkGroupEntries(dataFolder, [&](const char* value) { return std::strcmp(value, name) == 0; });
}

std::vector<std::string> ParsePastedKeys(const char* text, std::vector<std::string>* skipped) {
  std::vector<std::string> keys;
  const char* p = text ? text : "";
  while (*p) {
    const char* end = std::strchr(p, '\n');
    std::string line(p, end ? end - p : std::strlen(p));
    // p advances by the untrimmed line length, so a last line without '\n' ends at the terminator.
    p = end ? end + 1 : p + line.size();
    const size_t first = line.find_first_not_of(" \t\r");
    const size_t last = line.find_last_not_of(" \t\r");
    line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    // For example, "  ABCD1234EFGH99\r" trims to "ABCD1234EFGH99" and is cut to "ABCD1234EFGH",
    // which is kept when IsUsableKeyNo accepts it; a blank line adds "" to skipped.
    std::string key = line.substr(0, 12);
    if (!key.empty() && IsUsableKeyNo(key.c_str())) keys.push_back(key);
    else if (skipped) skipped->push_back(line);
  }
  return keys;
}


// ---- the main window's group filter

bool ClientInGroupFilter(const char* filter, const char* groupName, GroupFileCheck& groups) {
  for (const char* every : {kSelectGroupItem, kAllGroupsItem, "All Groups", kDeletedGroup})
    if (_stricmp(filter, every) == 0) return true;
  // A client counts as grouped only with a non-empty group name other than "-" whose group file
  // exists.
  const bool hasGroup = *groupName && strcmp(groupName, "-") != 0 && groups.Exists(groupName);
  if (_stricmp(filter, kNoGroupItem) == 0) return !hasGroup;
  // Any other filter is compared with the client's group name, ignoring case.
  return hasGroup && _stricmp(filter, groupName) == 0;
}
