// Qt side of the windows of the class library; ui/*.cpp only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/dlgtemplate.h"
#include "ui/guithread.h"
#include "ui/wnd.h"

class QTimer;
class QWindow;
class QPainter;

namespace corvane::ui {

// What kind of Qt widget backs a window.
enum class Kind { Window, Dialog, Button, Static, Edit, Combo, List, IpAddress, Progress, Tab, DateTime, Tree, ListBox, Tooltip, ScrollBar };

// One per window: lives as a child object of its widget, so it goes with it.
class WindowPeer : public QObject {
 public:
  WindowPeer(QWidget* widget, Kind kind, CWnd* owner, int id, DWORD style, DWORD exStyle);
  ~WindowPeer() override;

  static WindowPeer* Of(const QObject* widget);         // the widget's own peer
  static WindowPeer* Nearest(const QObject* widget);    // walking up the parents

  QWidget* widget;
  Kind kind;
  CWnd* owner;                         // receives the handlers
  std::unique_ptr<CWnd> placeholder;   // object made by the dialog for a template control
  int id;
  DWORD style;
  DWORD exStyle;
  std::string text;                    // the program's bytes of the window text
  WindowPeer* parentPeer = nullptr;
  std::vector<WindowPeer*> children;   // creation order (GetDlgItem)
  std::map<UINT_PTR, QTimer*> timers;
  HICON icons[2] = {nullptr, nullptr};
  HCURSOR cursor = nullptr;
  HFONT font = nullptr;
  DWORD trackFlags = 0;
  int hoverMs = 1;
  bool pressed = false;                // owner-draw buttons: mouse held inside
  bool programChange = false;          // set while the program changes a control
  bool dying = false;
  std::unique_ptr<CFont> templateFont; // dialogs: the template's font
  const DlgTemplate* tmpl = nullptr;
  CSize baseUnits{6, 13};
  HBRUSH classBrush = nullptr;         // background of the window class (AfxRegisterWndClass)
  // Scroll bars: the program's values; the Qt bar only shows them.
  int scrollMin = 0, scrollMax = 100, scrollPos = 0, scrollTrack = 0;
  UINT scrollPage = 0;

  CWnd* Parent() const { return parentPeer ? parentPeer->owner : nullptr; }
  bool eventFilter(QObject* obj, QEvent* ev) override;
  // Edits, buttons and list boxes: the colours the parent gives in
  // OnCtlColor, asked before each paint. True when the widget's background
  // is to be filled with the Window colour (it paints none itself).
  bool ApplyCtlColor();
  std::optional<QPalette> ownPalette;  // the palette before any OnCtlColor colours
  // Rebinds the peer to another object (DDX_Control / SubclassDlgItem).
  void Rebind(CWnd* newOwner);

 private:
  bool Paint(QEvent* ev);
};

// The program's 8-bit text <-> Qt.
QString Q(const char* text);
QString Q(const std::string& text);
std::string A(const QString& text);

// Sends a control notification (WM_COMMAND) to the control's parent.
void NotifyCommand(WindowPeer* ctrl, UINT code);
// Sends a WM_NOTIFY to the control's parent; returns the handler's result.
LRESULT NotifyParent(WindowPeer* ctrl, NMHDR* hdr);
// Creates the widget and peer of a control (controls.cpp), owned by parent.
WindowPeer* CreateControl(WindowPeer* parent, const char* className, int id, const char* text,
                          DWORD style, DWORD exStyle, const QRect& px);
// Control text in and out (controls.cpp).
void SetControlText(WindowPeer* p, const std::string& text);
std::string GetControlText(WindowPeer* p);
// Builds the key message for a Qt key and walks PreTranslateMessage from the
// window up to its top-level; then Enter/Escape go to the dialog.
bool HandleKeyPress(QWidget* target, int qtKey, Qt::KeyboardModifiers mods);
UINT VirtualKeyOf(int qtKey);
int QtKeyOf(UINT vk);
// Window-title registration for FindWindowA (findwindow.cpp).
void TitleChanged(CWnd* wnd);
// The list control's Qt view (listctrl.cpp).
QWidget* CreateListWidget(QWidget* parent, WindowPeer** peerOut, CWnd* owner, int id, DWORD style, DWORD exStyle);
// The list control's view takes a style change (ModifyStyle).
void ListStyleChanged(WindowPeer* list);
// A static without SS_NOTIFY lets the mouse through to what lies under it
// (HTTRANSPARENT); set on creation and on each style change (controls.cpp).
void StaticMouseFromStyle(WindowPeer* p);

// True while a modal run disables the window (its owner): it takes no input.
bool IsInputBlocked(const QWindow* window);
// The innermost modal run that disables window; null when none.
QWidget* BlockingModal(const QWindow* window);

// Enter/Escape and manual window drags, once per application.
void InstallAppFilter();

// Runs f on the GUI thread (blocking) and returns its result.
template <class F>
auto OnGui(F&& f) -> decltype(f()) {
  using R = decltype(f());
  if (IsGuiThread()) return f();
  if constexpr (std::is_void_v<R>) {
    RunOnGuiThread([&] { f(); });
  } else {
    std::optional<R> r;
    RunOnGuiThread([&] { r.emplace(f()); });
    return std::move(*r);
  }
}

}  // namespace corvane::ui

class CImageList;
namespace corvane::ui {
// Image i of an image list, null when out of range (imagelist.cpp).
QImage ImageListImage(const CImageList* list, int i);
}  // namespace corvane::ui
