// The frame every settings dialog derives from: Save and Cancel hover
// buttons, the dialog's icon, the machine-count line, pre-setting from the
// console's copy of the settings file when fewer than two PCs are checked,
// the white look and hand cursor over the dialog's own controls, and the
// push of the dialog's keys to every checked PC of the main client list.
//
// A derived dialog gives its template, icon and Save caption to the
// constructor and overrides the pre-set and write hooks; the frame does the
// rest.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "services/settingspush.h"
#include "platform/types.h"
#include "ui/afxwin.h"
#include "widgets/hoverbtn.h"

// What the per-PC step of a push sees and writes through.
class CSettingsContext {
 public:
  CSettingsContext(CSettingsTarget& target, const char* stamp) : target_(target), stamp_(stamp) {}

  const char* KeyNo() const { return target_.keyNo; }
  const char* Ip() const { return target_.ip; }
  const char* SettingsFile() const { return target_.settingsFile; }  // read by the agent
  const char* MirrorFile() const { return target_.lastSettingsFile; }  // the console's copy
  const char* Stamp() const { return stamp_; }  // one stamp for every PC of the push
  int Row() const { return target_.row; }

  // Into the PC's settings file. A failed write keeps the PC from being
  // notified and is reported after the push.
  BOOL WriteSetting(const char* section, const char* key, const char* value) {
    return target_.WriteSetting(section, key, value);
  }
  // Into the console's copy; it goes out only when the PC's settings file
  // was written.
  BOOL WriteMirror(const char* section, const char* key, const char* value) {
    return target_.WriteLastSetting(section, key, value);
  }
  // Whole sections, each as the single section write in that order would
  // leave it (an empty list leaves the section empty; a list reaches the PC
  // as it is, not merged with the entries of an earlier push). They go out
  // with the PC's stamps, in one write of each file, so they must outlive
  // the PC's turn; a failure is counted then as a failed write.
  using Section = SettingsSection;
  void ReplaceSettingSections(std::span<const Section> sections) { target_.HoldSettingSections(sections); }
  void ReplaceMirrorSections(std::span<const Section> sections) { target_.HoldLastSettingSections(sections); }

  // The local time the push stamps its PCs with; schedules that count from
  // "now" take it so that they agree with the stamp.
  SYSTEMTIME Moment() const;

  // Leaves this PC out: nothing more is written for it (sections replaced
  // before go out now), its row stays as it is (checked), it is neither
  // stamped nor notified, and the push goes on.
  void SkipPc() {
    target_.WriteHeld();
    skipped_ = true;
  }
  bool Skipped() const { return skipped_; }

 private:
  CSettingsTarget& target_;
  const char* stamp_;
  bool skipped_ = false;
};

// A control drawn with its own text colour on the white background.
struct ControlTextColour {
  int id;
  COLORREF text;
};

// The white look of the settings dialogs: the machine-count line green on
// white, the listed controls white (with their own text colour where
// given), the dialog's background white, anything else the default brush.
HBRUSH SettingsCtlColor(CDialog& dlg, CDC* dc, CWnd* wnd, UINT ctlColor, int countLineId,
                        std::span<const int> whiteIds, std::span<const ControlTextColour> colouredIds);
// The hand cursor over the listed controls: TRUE when it was set.
BOOL SettingsHandCursor(CDialog& dlg, CWnd* wnd, std::span<const int> cursorIds);

// A push run from a worker thread over the rows checked when it starts:
// each PC's keys first, then its LOCAL and stamps; the rows of the PCs
// written are reset afterwards, found again by their key in case the list
// moved meanwhile; then the stamp file and the notices (push.Complete()).
// A PC whose file could not be written keeps its row. Returns the number
// of PCs handled (written or failed); the closing message is the caller's
// (on the user interface thread).
int PushToCheckedRowsFromWorker(CSettingsPush& push, const std::function<void(CSettingsContext&)>& write);

// How Save runs.
enum class SaveShape {
  // Every checked row is written, stamped, reset and notified; the
  // closing message always follows.
  NoValidation,
  // ValidateSettings runs once before anything is written for any PC; a
  // refusal leaves every file, row and control as it was and the dialog
  // open. Then each PC is written before its row is reset; the closing
  // message follows when at least one PC was handled.
  Refusable,
};

// Where the frame's members differ from each other.
struct FrameOptions {
  // LOCAL and the stamps are written before the dialog's keys (they follow
  // them otherwise).
  bool stampsFirst = false;
  // Without validation: the closing message only when a PC was handled
  // (otherwise always).
  bool closingOnlyWhenHandled = false;
  // "Settings will be applied to %d machine(s)" for any count.
  bool countLineAnyCount = false;
  // LastSettingTime also into the console's copy (orders that are no
  // setting leave the copy alone).
  bool stampCopy = true;
};

class CSettingsFrame : public CDialog {
 public:
  // templateId: the dialog's template; iconId: its small icon (0: none);
  // saveCaption: the log line of Save; countLineId: the machine-count
  // static (1045 unless the dialog's template says otherwise).
  CSettingsFrame(UINT templateId, UINT iconId, const char* saveCaption, SaveShape shape, CWnd* parent = nullptr,
                 int countLineId = 1045, FrameOptions options = {});

  // "Settings will be applied to 1 machine" below two PCs, else
  // "Settings will be applied to %d machines"; with anyCount always
  // "Settings will be applied to %d machine(s)".
  static void FormatMachineCountLine(char* out, size_t size, int checkedCount, bool anyCount = false);

  // The key number of the first checked row of the main client list, or
  // FALSE when no row is checked or its key cannot name a file.
  static BOOL FirstCheckedKeyNo(char* out, size_t size);

  BOOL OnInitDialog() override;
  // Save: the dialog's push.
  afx_msg void OnOK() override;
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

  // Whether the mirror was read at initialisation (tests and derived
  // dialogs with their own pre-set rules look at it).
  BOOL PresetFromCopy() const { return m_bPresetFromCopy; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  // After the controls are bound and before they are pre-set: the
  // dialog's own set-up (list items, styles, bitmaps).
  virtual void InitControls() {}
  // One PC checked (or none): the dialog's controls from its own section of
  // mirrorFile, every missing value taking the dialog's default.
  virtual void PresetFromMirror(const char* mirrorFile) = 0;
  // The same with the PC's key number, for dialogs that pre-set from other
  // files of that PC.
  virtual void PresetForPc(const char* /*keyNo*/, const char* mirrorFile) { PresetFromMirror(mirrorFile); }
  // Two or more PCs: the dialog's defaults; no file is read.
  virtual void PresetDefaults() = 0;
  // Refusable dialogs: checks the controls for every PC at once. A refusal
  // shows its warning, puts the focus where it belongs and returns FALSE.
  virtual BOOL ValidateSettings() { return TRUE; }
  // The dialog's keys for one PC, into its settings file and its section of
  // the mirror. The frame writes LOCAL and the stamps afterwards (before,
  // with stampsFirst). ctx.SkipPc() leaves the PC out.
  virtual void WriteSettings(CSettingsContext& ctx) = 0;
  // Controls painted white by the colour handler (group boxes, radio
  // buttons, check boxes, labels), and those showing the hand cursor.
  virtual std::span<const int> ColourControls() const = 0;
  virtual std::span<const int> CursorControls() const = 0;
  // Controls painted white with a text colour of their own.
  virtual std::span<const ControlTextColour> ColouredTextControls() const { return {}; }

  CHoverBtn m_btnSave;    // 1
  CHoverBtn m_btnCancel;  // 2
  CStatic m_stcMachines;  // the machine-count line

 private:
  // Pushes to the checked rows; returns the number of PCs handled.
  int PushToCheckedRows();

  UINT m_nIconId;
  const char* m_pszSaveCaption;
  SaveShape m_shape;
  int m_nCountLineId;
  FrameOptions m_options;
  BOOL m_bPresetFromCopy = FALSE;
};
