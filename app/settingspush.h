// The settings road to a client PC: its settings file in the update share
// (read by the agent), the console's copy of what was sent, the stamp file,
// and the "GSUI" notice that tells the agent to fetch.
//
//   "%s\QKUPDATE\CMSET\%s.bin"  installation folder, key number
//   "%s\TQLastSettings\%s.bin"  data folder, key number
//   "%s\CMSET.ini"              data folder; [downloaded-files] key = stamp
#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "platform/types.h"

class CDialog;

// Local time as "%d-%02d-%02d %02d:%02d:%02d" into out (32 bytes).
void FormatSettingTimeStamp(char* out, size_t size);
// The three paths; FALSE when the path does not fit out (a cut path would
// name another file).
BOOL FormatClientSettingsFile(char* out, size_t size, const char* keyNo);
BOOL FormatLastSettingsFile(char* out, size_t size, const char* keyNo);
BOOL FormatSettingsStampIni(char* out, size_t size);

// A key number the console may use as a file name: 12 characters, none of
// them a path separator, drive colon, wildcard or control character.
BOOL IsUsableKeyNo(const char* keyNo);

// The LOCAL value to write next into a settings file: "1" when the file
// does not exist, else from the old value: 0 -> "2", 1 -> "1", other -> "0".
const char* NextLocalToggle(const char* clientSettingsFile);

// A whole section for a push: its name and its body, split once for all
// the files of the push.
struct SettingsSection {
  const char* name;
  corvane::ProfileBody body;
};

// One PC of a push: its identity, its file paths, and whether any write to
// its settings file failed (then it gets no notice).
class CSettingsTarget {
 public:
  CSettingsTarget() = default;
  CSettingsTarget(const CSettingsTarget&) = delete;
  CSettingsTarget& operator=(const CSettingsTarget&) = delete;
  ~CSettingsTarget() { WriteHeld(); }

  int row = -1;  // client list row, -1 when the PC was not taken from a row
  char keyNo[16] = {0};
  char ip[32] = {0};
  char settingsFile[256] = {0};      // in the update share, read by the agent
  char lastSettingsFile[256] = {0};  // the console's copy
  const char* localToggle = "1";
  bool settingsWriteFailed = false;

  // Into the PC's settings file; a failure is logged with the path and
  // marks the target failed.
  BOOL WriteSetting(const char* section, const char* key, const char* value);
  // Several keys of one section into the PC's settings file in one write,
  // as the same WriteSetting calls in order would leave it.
  BOOL WriteSettings(const char* section, const std::pair<const char*, const char*>* keys, size_t n);
  // Into the console's copy; a failure is logged with the path.
  BOOL WriteLastSetting(const char* section, const char* key, const char* value);

  // Whole sections for the settings file or the console's copy, each as the
  // single section writes in order would leave it. They are held back and
  // go out with the next write of that file (the stamps), so each file of
  // the PC is written once; WriteHeld (Finish, the destructor) writes what
  // is still held. The sections must outlive the PC's turn.
  void HoldSettingSections(std::span<const SettingsSection> sections) { AddHeld(heldSettings_, sections); }
  void HoldLastSettingSections(std::span<const SettingsSection> sections) { AddHeld(heldLast_, sections); }
  void WriteHeld();

 private:
  static void AddHeld(std::vector<const SettingsSection*>& held, std::span<const SettingsSection> sections);
  // The held sections of file, then keys of section, in one write; FALSE
  // (logged once per section and key, as the single writes log) when it
  // failed. Clears held.
  static BOOL WriteWithHeld(const char* file, std::vector<const SettingsSection*>& held, const char* section,
                            const std::pair<const char*, const char*>* keys, size_t n);

  std::vector<const SettingsSection*> heldSettings_, heldLast_;
};

// A dialog's own keys for one PC. FALSE refuses the PC: nothing more is
// written for it and it gets no notice.
typedef std::function<BOOL(CSettingsTarget&)> SettingsWriter;

// One push: one stamp for every PC in it, the outcome counted per PC.
// The stamp file gets all PCs of a push in one write (a write per PC would
// rewrite the whole file once per PC), so the notices wait for Complete():
// an agent is woken only when everything of its push is in place.
class CSettingsPush {
 public:
  // Takes the time stamp. writeLastSettings: whether LastSettingTime goes
  // into the console's copy (single-PC requests leave the copy alone).
  explicit CSettingsPush(bool writeLastSettings = true);

  const char* Stamp() const { return stamp_; }
  int Attempted() const { return attempted_; }
  int Failed() const { return failed_; }

  // Fills target for keyNo and ip: paths and the next LOCAL. FALSE (logged,
  // counted as failed) when the key number cannot name a file.
  BOOL Begin(CSettingsTarget& target, const char* keyNo, const char* ip);
  // LOCAL and LastSettingTime into the settings file, LastSettingTime into
  // the console's copy.
  void WriteStamps(CSettingsTarget& target);
  // Counts the target's outcome. When its settings file was written, its
  // stamp-file entry is queued and, with notify, its notice. TRUE when
  // written.
  BOOL Finish(CSettingsTarget& target, bool notify = true);
  // Writes the queued stamp-file entries, then sends the queued notices in
  // the order they were queued.
  void Complete();

  // Begin, the writer, WriteStamps, Finish and Complete for one PC. FALSE
  // when the PC was refused, skipped or its settings file could not be
  // written.
  BOOL PushTo(const char* keyNo, const char* ip, const SettingsWriter& writer, int row = -1);

  // The closing message: successText (kind 5) when every PC was written,
  // otherwise kind 3 "Settings could not be saved for %d of %d PC(s)".
  void ReportOutcome(const char* successText) const;

 private:
  bool writeLastSettings_;
  char stamp_[32];
  char stampIni_[256];
  int attempted_ = 0;
  int failed_ = 0;
  std::vector<std::string> stampKeys_;
  std::vector<std::string> notices_;
};

// Sets key = value in section of an INI file for every key of keys in one
// write: existing entries keep their place, new ones are appended in order.
// FALSE (logged with the path) when the file could not be written.
BOOL WriteProfileKeys(const char* section, const std::vector<std::string>& keys, const char* value,
                      const char* path);

enum class PushOrder {
  ResetFirst,  // row reset, then the writer (most dialogs)
  WriteFirst,  // the writer first; a refused PC keeps its row untouched
};

// The settings push of every settings dialog: for each checked row of the
// main client list, in row order, reset the row (image 0, column 22 "0",
// check cleared), write the dialog's keys with the PC's LOCAL and stamps,
// and notify the agent. Logs caption first; ends with the closing message
// and closes dialog as by OK (when given). Rows whose key number cannot
// name a file are left as they are.
void PushSettingsToCheckedClients(const char* caption, const SettingsWriter& writer, CDialog* dialog,
                                  PushOrder order = PushOrder::ResetFirst);

// Resets a pushed row: image 0, acknowledgement mark "0", check cleared.
void ResetPushedRow(int row);
