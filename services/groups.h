// Groups of client PCs: the group list "Group\GroupList.ini", one member
// file per group, and the group filter's rule.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// Section of the group list.
inline constexpr const char* kGroupsSection = "Groups";
// Entry value of a deleted (or never written) group.
inline constexpr const char* kDeletedGroup = "@#$";
// The first three items of the main window's group combo.
inline constexpr const char* kSelectGroupItem = "[Select Group]";
inline constexpr const char* kAllGroupsItem = "<All Groups>";
inline constexpr const char* kNoGroupItem = "<No Group>";
inline constexpr int kFirstGroupItem = 3;

// "%s\Group\GroupList.ini" and "%s\Group\%s.ini" of a data folder; FALSE
// when the path does not fit (a cut path would name another file).
BOOL FormatGroupListIni(char* out, size_t size, const char* dataFolder);
BOOL FormatGroupMemberIni(char* out, size_t size, const char* dataFolder, const char* group);

// A name that may become a group: no path or section characters, no blanks
// at either end, and not a name whose member file would be the group list or
// the statistics, nor one of the marks the files use.
BOOL IsValidGroupName(const char* name);

// Live groups of the list in creation order (deleted entries skipped).
std::vector<std::string> ReadGroupNames(const char* dataFolder);
// Entry number (1..count) of the first entry equal to name (case-sensitive);
// 0 when none.
int FindGroupEntry(const char* dataFolder, const char* name);

// A pasted block of key numbers, one per line, trimmed of blanks and CR and
// cut to 12 characters. Lines that give no usable key are returned in
// `skipped` (as pasted, trimmed).
std::vector<std::string> ParsePastedKeys(const char* text, std::vector<std::string>* skipped);

class GroupFileCheck;
// The group filter's rule for one client, shared by the list fill and the
// group-wide pushes: "[Select Group]", "<All Groups>", "All Groups" and no
// choice ("@#$") take every client; "<No Group>" those whose group has no
// member file; any other filter those whose "GroupName" equals it (case
// ignored) and whose group file is there.
bool ClientInGroupFilter(const char* filter, const char* groupName, GroupFileCheck& groups);
