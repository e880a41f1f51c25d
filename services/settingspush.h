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
class CListCtrl;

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

// A value of a settings file whole, however long it has grown (pending
// orders are joined into one value): def when the key is missing.
std::string ReadWholeSetting(const char* file, const char* section, const char* key, const char* def);

// The LOCAL value to write next into a settings file: "1" when the file
// does not exist, else from the old value: 0 -> "2", 1 -> "1", other -> "0".
const char* NextLocalToggle(const char* clientSettingsFile);

// A whole section for a push: its name and its body, split once for all
// the files of the push.
struct SettingsSection {
  const char* name;
  corvane::ProfileBody body;
};

// One PC of a push: its identity, its file paths, and whether the write of
// its settings file failed (then it gets no notice, its row stays as it
// was and its console copy is left alone).
//
// Writes are held and go out together when the PC's turn ends (Finish,
// WriteHeld, the destructor): the settings file in one write, then, only
// when that succeeded, the console's copy in one write. So the copy never
// shows values the PC's file did not get.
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

  // Into the PC's settings file (held). A failure is logged with the path
  // and marks the target failed.
  BOOL WriteSetting(const char* section, const char* key, const char* value);
  // Several keys of one section, as the same WriteSetting calls in order.
  BOOL WriteSettings(const char* section, const std::pair<const char*, const char*>* keys, size_t n);
  // Into the console's copy (held); a failure is logged with the path.
  BOOL WriteLastSetting(const char* section, const char* key, const char* value);

  // Whole sections for the settings file or the console's copy, each as the
  // single section writes in order would leave it. The sections must
  // outlive the PC's turn.
  void HoldSettingSections(std::span<const SettingsSection> sections) { AddHeld(heldSettings_, sections); }
  void HoldLastSettingSections(std::span<const SettingsSection> sections) { AddHeld(heldLast_, sections); }
  // Writes what is held: the settings file, then the copy unless the
  // settings file failed.
  void WriteHeld();

 private:
  // One held change: a whole section, or one key (a null value deletes it).
  struct Held {
    const SettingsSection* whole = nullptr;
    std::string section, key, value;
    bool hasValue = true;
  };
  static void AddHeld(std::vector<Held>& held, std::span<const SettingsSection> sections);
  static void AddKey(std::vector<Held>& held, const char* section, const char* key, const char* value);
  // The held changes of file in one write; FALSE (logged once per change,
  // as single writes would log) when it failed. Clears held.
  static BOOL WriteOut(const char* file, std::vector<Held>& held);

  std::vector<Held> heldSettings_, heldLast_;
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

// The settings push of every settings dialog: for each checked row of the
// main client list, in row order, write the dialog's keys with the PC's
// LOCAL and stamps, reset the row (image 0, column 22 "0", check cleared)
// and notify the agent. A PC the writer refuses, or whose settings file
// cannot be written, keeps its row as it was. Logs caption first; ends
// with the closing message and closes dialog as by OK (when given). Rows
// whose key number cannot name a file are left as they are.
void PushSettingsToCheckedClients(const char* caption, const SettingsWriter& writer, CDialog* dialog);

// Resets a pushed row: image 0, acknowledgement mark "0", check cleared.
void ResetPushedRow(int row);

// Writes command ("ScanNow", "UpdateNow", "BackupNow"; silent adds
// "ScannowSilent") for every checked row of list (the client list) through
// push, then resets the rows whose file was written and notifies their
// agents.
void PushCommandToCheckedClients(CSettingsPush& push, CListCtrl& list, const char* command, bool silent);
