// Readers of the agents' answer files: the folder listing ".dir", the
// folder properties ".dpr", the file properties ".fpr" and the process list
// ".prl". Pure readers: no control is touched here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

// ---- ".dir": line 1 drives, 2 volume, 3 total size, 4 free size, 5 path,
// 6 status (each the value after the line's last '='), then one entry per
// line: name|type|size|created|modified|attributes.
struct DirEntry {
  std::string name;
  std::string type;  // "D" folder, "F" file
  std::string size;  // shown text: empty for 0 bytes
  std::string created;
  std::string modified;
  std::string attributes;
};

struct DirListing {
  std::vector<std::string> drives;  // "C:" form, in answer order, A: and B: left out
  std::string removable;            // "Removable Media : E:(USB),A:(Floppy)", or empty
  std::string volume;
  std::string totalText, freeText;
  bool haveTotal = false, haveFree = false;
  ULONGLONG total = 0, free = 0;
  int usedPercent = -1;  // -1: none (a size missing, or a total of 0)
  std::string path;
  std::string status;
  std::vector<DirEntry> entries;
  int refused = 0;  // entries left out for names no Windows folder can hold
};

// FALSE when the file cannot be read.
BOOL ReadDirListing(const char* winPath, DirListing* out);
void ParseDirListing(std::string_view text, DirListing* out);
// "%s free of %s [%d%% Used]", without the bracket when there is no percent;
// empty when a size is missing.
std::string SpaceText(const DirListing& listing);
// A name an agent may list: not "." or "..", no "\", "/", ":", control
// character or any of "*?<>| (no file of the folder can have them).
bool IsListableName(std::string_view name);
// A size text with an optional unit "GB", "MB", "KB" (any case; "bytes" or
// none: bytes), as bytes.
ULONGLONG ParseSizeText(std::string_view text);
// A date and time text as a number that sorts as the times do: day, month
// and year as "m/d/y" or "y-m-d", then hours, minutes and seconds, with
// "AM"/"PM" (12 AM is hour 0, 12 PM hour 12). 0 when no date is found.
ULONGLONG ParseDateText(std::string_view text);

// ---- ".dpr": path, size, number of files, number of folders.
struct DirProperties {
  std::string path, size, files, folders;
};
BOOL ReadDirProperties(const char* winPath, DirProperties* out);

// ---- ".fpr": INI, section "DATA".
struct FileProperties {
  std::string created, modified, size, attributes;
  std::string description, version, productName, productVersion, company, originalName;
  std::string permissions;  // "$" turned into blank lines, double blanks removed
  bool hasOther = false;    // the "Other" keys were read (executable kinds only)
  std::string fullMd5, rMd5, isGoodMd5, versionMd5, signature;
};
void ReadFileProperties(const char* winPath, const char* remotePath, FileProperties* out);
// Read-only, archive, system, hidden, from the letters "RASH" in place; a
// position the value does not reach stays clear.
void AttributeChecks(std::string_view value, bool checks[4]);
// The "Other" tab belongs to files whose path names ".exe", ".dll" or ".sys".
bool HasExecutableKind(const char* remotePath);
// "FILEPERMISSION" as shown.
std::string PermissionText(std::string_view value);

// ---- ".prl": three lines skipped, process lines up to a line holding
// "$HVSEP$", then one blocked process per line.
enum ProcessColumn {
  kColImage = 0, kColPid, kColUser, kColPath, kColCommandLine, kColMemory, kColCompany,
  kColDescription, kColType, kColModified, kColCreated, kProcessColumns
};
struct ProcessRow {
  std::string cells[kProcessColumns];
};
struct ProcessList {
  std::vector<ProcessRow> rows;
  std::vector<std::string> blocked;  // up to the first line holding "#"
  bool badTail = false;              // a blocked line held "#": the copy stopped there
};
void ParseProcessList(std::string_view text, ProcessList* out);

// Whole file into out; FALSE when it cannot be opened or is larger than
// any answer (corvane::ReadCappedFile).
BOOL ReadWholeFile(const char* winPath, std::string* out);
