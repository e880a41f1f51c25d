// Draws every image the console loads by resource id: window skins, view
// banners, three-frame button strips, icons, the hand cursor and the busy
// animation. Nothing here is copied from anywhere; the pictures are painted
// from the table below so the whole set shares one palette and one font.
//
//   corvane-resgen OUTDIR            write OUTDIR/{bitmap,icon,cursor,raw}/... and OUTDIR/res.qrc
//   corvane-resgen OUTDIR --sheet F  also write a contact sheet PNG to F
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Palette and type
// ---------------------------------------------------------------------------
namespace pal {
const QColor kHeader(0x1d, 0x2d, 0x3a);      // dark ink; bands of the white pages
const QColor kPane(0x22, 0x35, 0x45);        // left navigation band
const QColor kContent(0x2b, 0x41, 0x53);     // dark end of the navigation gradients
const QColor kLine(0x3a, 0x55, 0x6a);        // hairlines on dark
// The main window's own texts stand straight on the skin in white (header
// lines, "IP Filter", "Full Screen : F11", "Select All") and amber (the
// welcome line): header band and content area are dark.
const QColor kBand(0x1f, 0x31, 0x40);        // header band of the main window
const QColor kCanvas(0x28, 0x3d, 0x4e);      // content area around the lists
const QColor kLightLine(0xd5, 0xde, 0xe4);   // hairlines on light
const QColor kNav(0x2f, 0x4a, 0x5f);         // navigation button
const QColor kAccent(0x2a, 0x9d, 0x8f);      // selected view, highlights
const QColor kCommand(0x3d, 0x6f, 0x8e);     // command buttons on the dark skin
const QColor kDialogBtn(0x4a, 0x7c, 0x9b);   // buttons on white dialogs
const QColor kText(0xee, 0xf3, 0xf6);        // text on dark
const QColor kWindowBtn(0x99, 0x9a, 0x9a);   // exit/minimise (their CtlColor grey)
const QColor kPage(0xf4, 0xf7, 0xf9);        // light pages
const QColor kAmber(0xfe, 0xe1, 0x8b);       // badge amber, welcome line
const QColor kWarn(0xe0, 0x9a, 0x2c);
const QColor kOk(0x3c, 0xa5, 0x5c);
const QColor kSent(0x3b, 0x82, 0xc4);
}  // namespace pal

const char* const kFamily = "DejaVu Sans";

QFont Font(int px, bool bold = false) {
  QFont f(kFamily);
  f.setPixelSize(px);
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------
// Picture: a glyph drawn as an icon is, loaded as a bitmap.
enum class Kind { Skin, Banner, Strip, Icon, Cursor, Picture };
// Command: on the light content area; PaneCommand: on the dark navigation band.
enum class Look { None, MainSkin, HomePage, DialogSkin, Nav, NavSelected, Command, PaneCommand, DialogCmd, Tool,
                  Window };
enum class Glyph { None, Close, Minimise, Help, Key, Groups, Monitor, MonitorAlert, Support, Warning, Search,
                   Arrow, Plus, Gear, Report, Shield, Update, Scan, Backup, Network, Printer, Lock, Check,
                   Clock, Dot, Hand, Chart, Device, Calendar, Globe, Apps, Windows, Grid, Refresh, Share,
                   Dots };

struct Res {
  int id;
  Kind kind;
  int w, h;       // strips: one frame; the image is 3*w wide
  Look look;
  Glyph glyph;
  const char* label;
};

// Frame sizes follow the main window's layout on a 1366 x 728 work area:
// navigation buttons W/7 by H/19, lower-bar slots 104 by 30, tall ones 40,
// exit/minimise W/25 by 25, "LAN Scan" and "Printers" W/13 by 30. The hover
// button copies one frame-sized block without stretching: a frame wider or
// taller than its place is cut, so no frame may exceed the box it is laid in.
constexpr int kNavW = 195, kNavH = 38;
constexpr int kCmdW = 104, kCmdH = 30;
constexpr int kToolW = 36, kToolH = 30;
constexpr int kDlgW = 84, kDlgH = 26;
constexpr int kPaneCmdW = 1366 / 13;

const std::vector<Res>& Table() {
  static const std::vector<Res> t = {
      // Skins (stretched over their window)
      {147, Kind::Skin, 1021, 722, Look::MainSkin, Glyph::None, ""},
      {168, Kind::Skin, 1000, 520, Look::HomePage, Glyph::None, ""},
      {152, Kind::Skin, 480, 400, Look::DialogSkin, Glyph::None, "PCs without protection"},
      {153, Kind::Skin, 900, 600, Look::DialogSkin, Glyph::None, "Threat reports"},
      {229, Kind::Skin, 1021, 730, Look::DialogSkin, Glyph::None, ""},  // hardware inventory: titled by the page
      {365, Kind::Skin, 508, 323, Look::DialogSkin, Glyph::None, "Password Management"},
      {370, Kind::Skin, 525, 410, Look::DialogSkin, Glyph::None, "Common User Password"},
      // View banners
      {132, Kind::Banner, 541, 71, Look::None, Glyph::Chart, "Home"},
      {135, Kind::Banner, 541, 62, Look::None, Glyph::Update, "Update"},
      {133, Kind::Banner, 541, 62, Look::None, Glyph::Scan, "Scan"},
      {172, Kind::Banner, 541, 62, Look::None, Glyph::Shield, "Shield"},
      {174, Kind::Banner, 541, 62, Look::None, Glyph::Device, "Device Control"},
      {173, Kind::Banner, 541, 62, Look::None, Glyph::Calendar, "Schedule"},
      {134, Kind::Banner, 541, 62, Look::None, Glyph::Grid, "Consolidated View"},
      {227, Kind::Banner, 541, 62, Look::None, Glyph::Backup, "Data Backup"},
      {244, Kind::Banner, 541, 62, Look::None, Glyph::Globe, "Web Shield"},
      {245, Kind::Banner, 541, 62, Look::None, Glyph::Apps, "Application Control"},
      {328, Kind::Banner, 541, 62, Look::None, Glyph::Windows, "Windows Updates"},
      {363, Kind::Banner, 541, 62, Look::None, Glyph::Network, "Local Network PCs"},
      {378, Kind::Banner, 541, 62, Look::None, Glyph::Printer, "Printer Activity"},
      // Window buttons
      {148, Kind::Strip, 54, 25, Look::Window, Glyph::Minimise, ""},
      {149, Kind::Strip, 54, 25, Look::Window, Glyph::Close, ""},
      {167, Kind::Strip, 25, 25, Look::Window, Glyph::Close, ""},
      // Navigation pairs (normal / selected)
      {169, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Chart, "Home"},
      {170, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Chart, "Home"},
      {165, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Update, "Update"},
      {166, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Update, "Update"},
      {157, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Scan, "Scan"},
      {158, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Scan, "Scan"},
      {161, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Shield, "Shield"},
      {162, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Shield, "Shield"},
      {163, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Device, "Device Control"},
      {164, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Device, "Device Control"},
      {159, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Calendar, "Schedule"},
      {160, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Calendar, "Schedule"},
      {150, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Grid, "Consolidated View"},
      {151, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Grid, "Consolidated View"},
      {223, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Backup, "Data Backup"},
      {224, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Backup, "Data Backup"},
      {225, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Device, "Hardware Inventory"},
      {242, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Globe, "Web Shield"},
      {243, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Globe, "Web Shield"},
      {240, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Apps, "Application Control"},
      {241, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Apps, "Application Control"},
      {326, Kind::Strip, kNavW, kNavH, Look::Nav, Glyph::Windows, "Windows Updates"},
      {325, Kind::Strip, kNavW, kNavH, Look::NavSelected, Glyph::Windows, "Windows Updates"},
      // Header tool buttons
      {297, Kind::Strip, kToolW, kToolH, Look::Tool, Glyph::Help, ""},
      {299, Kind::Strip, kToolW, kToolH, Look::Tool, Glyph::Key, ""},
      {300, Kind::Strip, kToolW, kToolH, Look::Tool, Glyph::Groups, ""},
      {298, Kind::Strip, kToolW, kToolH, Look::Tool, Glyph::Monitor, ""},
      {341, Kind::Strip, kToolW, kToolH, Look::Tool, Glyph::MonitorAlert, ""},
      {321, Kind::Strip, kToolW, kToolH, Look::Tool, Glyph::Support, ""},
      {322, Kind::Strip, kToolW, kToolH, Look::Tool, Glyph::Warning, ""},
      {362, Kind::Strip, kPaneCmdW, kCmdH, Look::PaneCommand, Glyph::Network, "LAN Scan"},
      {377, Kind::Strip, kPaneCmdW, kCmdH, Look::PaneCommand, Glyph::Printer, "Printers"},
      // Lower bars and side pane
      {207, Kind::Strip, 100, 40, Look::Command, Glyph::Report, "Export"},
      {175, Kind::Strip, 100, 40, Look::Command, Glyph::Monitor, "Remote"},
      {180, Kind::Strip, 32, 20, Look::Command, Glyph::Search, ""},
      {234, Kind::Strip, 36, 25, Look::Command, Glyph::Arrow, ""},  // placed 40 x 25 and 36 x 30
      {292, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Check, "Apply"},
      {293, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Gear, "Edit"},
      {294, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Plus, "Create"},
      {319, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Gear, "Settings"},
      {318, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Report, "Reports"},
      {330, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Arrow, "Run"},
      {331, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Scan, "Scan Now"},
      {332, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Update, "Update Now"},
      {333, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Backup, "Backup Now"},
      {351, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Share, "SMB"},
      {364, Kind::Strip, kToolW, 32, Look::Command, Glyph::Refresh, ""},  // placed 36 x 32
      {375, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Shield, "OS Protection"},
      {376, Kind::Strip, kCmdW, kCmdH, Look::Command, Glyph::Lock, "Lock Down"},
      // Buttons of the white dialogs
      {198, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Cancel"},
      {199, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Save"},
      {231, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Assign"},
      {232, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Create"},
      {233, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Delete"},
      {235, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Export"},
      {309, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Send Now"},
      {356, Kind::Strip, 96, kDlgH, Look::DialogCmd, Glyph::None, "Set Password"},
      {238, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Add"},
      {239, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Remove"},
      {317, Kind::Strip, 30, kDlgH, Look::DialogCmd, Glyph::Dots, ""},
      // Icons
      {128, Kind::Icon, 64, 64, Look::None, Glyph::Shield, ""},
      {204, Kind::Icon, 16, 16, Look::None, Glyph::Dot, ""},    // row image 0: push just written
      {205, Kind::Icon, 16, 16, Look::None, Glyph::Clock, ""},  // row image 1: not acknowledged yet
      {206, Kind::Icon, 16, 16, Look::None, Glyph::Check, ""},  // row image 2: acknowledged
      {274, Kind::Icon, 20, 20, Look::None, Glyph::Gear, ""},   // settings chooser
      {275, Kind::Icon, 20, 20, Look::None, Glyph::Report, ""}, // reports chooser
      {276, Kind::Icon, 16, 16, Look::None, Glyph::Globe, ""},  // advertise blocker dialog
      {291, Kind::Icon, 20, 20, Look::None, Glyph::Groups, ""}, // group filter
      {248, Kind::Icon, 16, 16, Look::None, Glyph::Report, ""}, // inventory row image 0: has a note
      {249, Kind::Icon, 16, 16, Look::None, Glyph::None, ""},   // inventory row image 1: no note
      // Cursor
      {129, Kind::Cursor, 32, 32, Look::None, Glyph::Hand, ""},
  };
  return t;
}

// The report viewer's buttons and the commands dialog's icon.
const std::vector<Res>& ReportsTable() {
  static const std::vector<Res> t = {
      {196, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "<<"},
      {197, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, ">>"},
      {324, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Refresh"},
      {279, Kind::Icon, 16, 16, Look::None, Glyph::Arrow, ""},  // commands dialog
  };
  return t;
}

// The settings dialogs' own images: their small icons, the "Default"
// button of the backup settings and the pictures beside the device
// settings.
const std::vector<Res>& SettingsDialogImages() {
  static const std::vector<Res> t = {
      {277, Kind::Icon, 16, 16, Look::None, Glyph::Backup, ""},  // backup settings
      {286, Kind::Icon, 16, 16, Look::None, Glyph::Scan, ""},    // scan settings
      {290, Kind::Icon, 16, 16, Look::None, Glyph::Shield, ""},  // shield and web shield settings
      {247, Kind::Strip, kDlgW, kDlgH, Look::DialogCmd, Glyph::None, "Default"},
      {344, Kind::Picture, 32, 32, Look::None, Glyph::Device, ""},   // USB removable drives
      {345, Kind::Picture, 32, 32, Look::None, Glyph::Monitor, ""},  // mobile devices
      {353, Kind::Picture, 32, 32, Look::None, Glyph::Lock, ""},     // beside the lock-down choice
      {282, Kind::Icon, 16, 16, Look::None, Glyph::Apps, ""},        // software installation
      {283, Kind::Icon, 16, 16, Look::None, Glyph::Network, ""},     // LAN monitor settings
      {354, Kind::Icon, 16, 16, Look::None, Glyph::Lock, ""},        // lock-down and OS protection
  };
  return t;
}

// ---------------------------------------------------------------------------
// Glyphs: simple line drawings in a box, stroked with the current pen colour
// ---------------------------------------------------------------------------
void DrawGlyph(QPainter& p, Glyph g, const QRectF& r, const QColor& c, const QColor& back) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = std::min(r.width(), r.height());
  const QPointF ctr = r.center();
  const qreal lw = std::max<qreal>(1.2, s / 11.0);
  QPen pen(c, lw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  auto box = [&](qreal fx, qreal fy, qreal fw, qreal fh) {
    return QRectF(ctr.x() - s / 2 + fx * s, ctr.y() - s / 2 + fy * s, fw * s, fh * s);
  };
  auto pt = [&](qreal fx, qreal fy) { return QPointF(ctr.x() - s / 2 + fx * s, ctr.y() - s / 2 + fy * s); };
  switch (g) {
    case Glyph::None:
      break;
    case Glyph::Close:
      p.drawLine(pt(0.3, 0.3), pt(0.7, 0.7));
      p.drawLine(pt(0.7, 0.3), pt(0.3, 0.7));
      break;
    case Glyph::Minimise:
      p.drawLine(pt(0.3, 0.62), pt(0.7, 0.62));
      break;
    case Glyph::Help: {
      p.drawEllipse(box(0.12, 0.12, 0.76, 0.76));
      QFont f = Font(int(s * 0.5), true);
      p.setFont(f);
      p.drawText(box(0.12, 0.12, 0.76, 0.76), Qt::AlignCenter, "?");
      break;
    }
    case Glyph::Key:
      p.drawEllipse(box(0.14, 0.3, 0.34, 0.34));
      p.drawLine(pt(0.48, 0.47), pt(0.86, 0.47));
      p.drawLine(pt(0.76, 0.47), pt(0.76, 0.62));
      p.drawLine(pt(0.86, 0.47), pt(0.86, 0.58));
      break;
    case Glyph::Groups:
      p.drawEllipse(box(0.22, 0.16, 0.22, 0.22));
      p.drawArc(box(0.12, 0.44, 0.42, 0.5), 0, 180 * 16);
      p.drawEllipse(box(0.56, 0.16, 0.22, 0.22));
      p.drawArc(box(0.46, 0.44, 0.42, 0.5), 0, 180 * 16);
      break;
    case Glyph::Monitor:
    case Glyph::MonitorAlert:
      p.drawRoundedRect(box(0.14, 0.2, 0.72, 0.46), s * 0.04, s * 0.04);
      p.drawLine(pt(0.5, 0.66), pt(0.5, 0.78));
      p.drawLine(pt(0.34, 0.8), pt(0.66, 0.8));
      if (g == Glyph::MonitorAlert) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal::kAmber);
        p.drawEllipse(box(0.64, 0.06, 0.3, 0.3));
      }
      break;
    case Glyph::Support:
      p.drawEllipse(box(0.16, 0.16, 0.68, 0.68));
      p.drawEllipse(box(0.34, 0.34, 0.32, 0.32));
      p.drawLine(pt(0.26, 0.26), pt(0.38, 0.38));
      p.drawLine(pt(0.74, 0.26), pt(0.62, 0.38));
      p.drawLine(pt(0.26, 0.74), pt(0.38, 0.62));
      p.drawLine(pt(0.74, 0.74), pt(0.62, 0.62));
      break;
    case Glyph::Warning: {
      QPainterPath tri;
      tri.moveTo(pt(0.5, 0.14));
      tri.lineTo(pt(0.88, 0.82));
      tri.lineTo(pt(0.12, 0.82));
      tri.closeSubpath();
      p.drawPath(tri);
      p.drawLine(pt(0.5, 0.4), pt(0.5, 0.6));
      p.drawPoint(pt(0.5, 0.71));
      break;
    }
    case Glyph::Search:
      p.drawEllipse(box(0.2, 0.16, 0.44, 0.44));
      p.drawLine(pt(0.58, 0.56), pt(0.8, 0.8));
      break;
    case Glyph::Arrow:
      p.drawLine(pt(0.22, 0.5), pt(0.78, 0.5));
      p.drawLine(pt(0.56, 0.3), pt(0.78, 0.5));
      p.drawLine(pt(0.56, 0.7), pt(0.78, 0.5));
      break;
    case Glyph::Plus:
      p.drawLine(pt(0.5, 0.24), pt(0.5, 0.76));
      p.drawLine(pt(0.24, 0.5), pt(0.76, 0.5));
      break;
    case Glyph::Gear: {
      const int teeth = 8;
      for (int i = 0; i < teeth; ++i) {
        qreal a = i * 2 * M_PI / teeth;
        QPointF d(std::cos(a), std::sin(a));
        p.drawLine(ctr + d * (s * 0.28), ctr + d * (s * 0.42));
      }
      p.drawEllipse(ctr, s * 0.27, s * 0.27);
      p.drawEllipse(ctr, s * 0.1, s * 0.1);
      break;
    }
    case Glyph::Report:
      p.drawRoundedRect(box(0.22, 0.12, 0.56, 0.76), s * 0.05, s * 0.05);
      p.drawLine(pt(0.34, 0.34), pt(0.66, 0.34));
      p.drawLine(pt(0.34, 0.5), pt(0.66, 0.5));
      p.drawLine(pt(0.34, 0.66), pt(0.56, 0.66));
      break;
    case Glyph::Shield: {
      QPainterPath sh;
      sh.moveTo(pt(0.5, 0.1));
      sh.cubicTo(pt(0.66, 0.18), pt(0.76, 0.2), pt(0.84, 0.2));
      sh.cubicTo(pt(0.84, 0.56), pt(0.72, 0.78), pt(0.5, 0.9));
      sh.cubicTo(pt(0.28, 0.78), pt(0.16, 0.56), pt(0.16, 0.2));
      sh.cubicTo(pt(0.24, 0.2), pt(0.34, 0.18), pt(0.5, 0.1));
      p.drawPath(sh);
      p.drawLine(pt(0.36, 0.5), pt(0.46, 0.6));
      p.drawLine(pt(0.46, 0.6), pt(0.66, 0.38));
      break;
    }
    case Glyph::Update:
    case Glyph::Refresh:
      p.drawArc(box(0.2, 0.2, 0.6, 0.6), 30 * 16, 300 * 16);
      p.drawLine(pt(0.76, 0.3), pt(0.78, 0.44));
      p.drawLine(pt(0.76, 0.3), pt(0.63, 0.33));
      if (g == Glyph::Update) p.drawLine(pt(0.5, 0.36), pt(0.5, 0.62));
      break;
    case Glyph::Scan:
      p.drawRoundedRect(box(0.16, 0.16, 0.68, 0.68), s * 0.08, s * 0.08);
      p.drawLine(pt(0.24, 0.5), pt(0.76, 0.5));
      break;
    case Glyph::Backup:
      p.drawEllipse(box(0.2, 0.14, 0.6, 0.2));
      p.drawLine(pt(0.2, 0.24), pt(0.2, 0.76));
      p.drawLine(pt(0.8, 0.24), pt(0.8, 0.76));
      p.drawArc(box(0.2, 0.66, 0.6, 0.2), 180 * 16, 180 * 16);
      p.drawArc(box(0.2, 0.4, 0.6, 0.2), 180 * 16, 180 * 16);
      break;
    case Glyph::Network:
      p.drawRect(box(0.38, 0.12, 0.24, 0.2));
      p.drawRect(box(0.1, 0.66, 0.24, 0.2));
      p.drawRect(box(0.66, 0.66, 0.24, 0.2));
      p.drawLine(pt(0.5, 0.32), pt(0.5, 0.5));
      p.drawLine(pt(0.22, 0.5), pt(0.78, 0.5));
      p.drawLine(pt(0.22, 0.5), pt(0.22, 0.66));
      p.drawLine(pt(0.78, 0.5), pt(0.78, 0.66));
      break;
    case Glyph::Printer:
      p.drawRect(box(0.3, 0.14, 0.4, 0.22));
      p.drawRoundedRect(box(0.14, 0.36, 0.72, 0.32), s * 0.04, s * 0.04);
      p.drawRect(box(0.3, 0.56, 0.4, 0.3));
      break;
    case Glyph::Lock:
      p.drawRoundedRect(box(0.22, 0.44, 0.56, 0.42), s * 0.05, s * 0.05);
      p.drawArc(box(0.32, 0.14, 0.36, 0.5), 0, 180 * 16);
      p.drawLine(pt(0.32, 0.39), pt(0.32, 0.44));
      p.drawLine(pt(0.68, 0.39), pt(0.68, 0.44));
      break;
    case Glyph::Check:
      p.drawLine(pt(0.22, 0.52), pt(0.42, 0.72));
      p.drawLine(pt(0.42, 0.72), pt(0.78, 0.3));
      break;
    case Glyph::Clock:
      p.drawEllipse(box(0.14, 0.14, 0.72, 0.72));
      p.drawLine(pt(0.5, 0.5), pt(0.5, 0.28));
      p.drawLine(pt(0.5, 0.5), pt(0.66, 0.58));
      break;
    case Glyph::Dot:
      p.drawEllipse(box(0.14, 0.14, 0.72, 0.72));
      p.setBrush(c);
      p.drawEllipse(box(0.34, 0.34, 0.32, 0.32));
      break;
    case Glyph::Chart:
      p.drawLine(pt(0.16, 0.84), pt(0.84, 0.84));
      p.drawLine(pt(0.28, 0.84), pt(0.28, 0.56));
      p.drawLine(pt(0.5, 0.84), pt(0.5, 0.28));
      p.drawLine(pt(0.72, 0.84), pt(0.72, 0.44));
      break;
    case Glyph::Device:
      p.drawRoundedRect(box(0.2, 0.28, 0.6, 0.44), s * 0.05, s * 0.05);
      p.drawLine(pt(0.32, 0.28), pt(0.32, 0.16));
      p.drawLine(pt(0.5, 0.28), pt(0.5, 0.16));
      p.drawLine(pt(0.68, 0.28), pt(0.68, 0.16));
      p.drawLine(pt(0.32, 0.72), pt(0.32, 0.84));
      p.drawLine(pt(0.5, 0.72), pt(0.5, 0.84));
      p.drawLine(pt(0.68, 0.72), pt(0.68, 0.84));
      break;
    case Glyph::Calendar:
      p.drawRoundedRect(box(0.16, 0.2, 0.68, 0.64), s * 0.05, s * 0.05);
      p.drawLine(pt(0.16, 0.38), pt(0.84, 0.38));
      p.drawLine(pt(0.34, 0.12), pt(0.34, 0.26));
      p.drawLine(pt(0.66, 0.12), pt(0.66, 0.26));
      break;
    case Glyph::Globe:
      p.drawEllipse(box(0.14, 0.14, 0.72, 0.72));
      p.drawEllipse(box(0.34, 0.14, 0.32, 0.72));
      p.drawLine(pt(0.14, 0.5), pt(0.86, 0.5));
      break;
    case Glyph::Apps:
      p.drawRoundedRect(box(0.16, 0.16, 0.28, 0.28), s * 0.04, s * 0.04);
      p.drawRoundedRect(box(0.56, 0.16, 0.28, 0.28), s * 0.04, s * 0.04);
      p.drawRoundedRect(box(0.16, 0.56, 0.28, 0.28), s * 0.04, s * 0.04);
      p.drawRoundedRect(box(0.56, 0.56, 0.28, 0.28), s * 0.04, s * 0.04);
      break;
    case Glyph::Windows:
      p.drawRect(box(0.16, 0.2, 0.3, 0.28));
      p.drawRect(box(0.54, 0.2, 0.3, 0.28));
      p.drawRect(box(0.16, 0.54, 0.3, 0.28));
      p.drawRect(box(0.54, 0.54, 0.3, 0.28));
      break;
    case Glyph::Grid:
      p.drawRect(box(0.16, 0.2, 0.68, 0.6));
      p.drawLine(pt(0.16, 0.4), pt(0.84, 0.4));
      p.drawLine(pt(0.16, 0.6), pt(0.84, 0.6));
      p.drawLine(pt(0.4, 0.2), pt(0.4, 0.8));
      break;
    case Glyph::Share:
      p.drawEllipse(box(0.14, 0.4, 0.2, 0.2));
      p.drawEllipse(box(0.66, 0.14, 0.2, 0.2));
      p.drawEllipse(box(0.66, 0.66, 0.2, 0.2));
      p.drawLine(pt(0.32, 0.46), pt(0.68, 0.28));
      p.drawLine(pt(0.32, 0.54), pt(0.68, 0.72));
      break;
    case Glyph::Dots:
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      for (qreal fx : {0.3, 0.5, 0.7}) p.drawEllipse(pt(fx, 0.56), s * 0.06, s * 0.06);
      break;
    case Glyph::Hand:
      break;  // the cursor has its own drawing
  }
  (void)back;
  p.restore();
}

// ---------------------------------------------------------------------------
// Button strips
// ---------------------------------------------------------------------------
enum class State { Normal, Pressed, Hovered };

// Order of the frames in a strip: what the hover button cuts at x = 0, w, 2w.
constexpr State kStripOrder[3] = {State::Normal, State::Pressed, State::Hovered};

QColor BaseColour(Look look) {
  switch (look) {
    case Look::Nav: return pal::kNav;
    case Look::NavSelected: return pal::kAccent;
    case Look::Command:
    case Look::PaneCommand: return pal::kCommand;
    case Look::DialogCmd: return pal::kDialogBtn;
    case Look::Tool: return pal::kNav;
    case Look::Window: return pal::kWindowBtn;
    default: return pal::kCommand;
  }
}

// What lies behind the button in its window: the frame's corners show it.
QColor BehindColour(Look look) {
  switch (look) {
    case Look::Nav:
    case Look::NavSelected:
    case Look::PaneCommand: return pal::kPane;
    case Look::DialogCmd: return Qt::white;
    case Look::Window: return pal::kWindowBtn;
    case Look::Tool: return pal::kBand;
    default: return pal::kCanvas;
  }
}

void DrawFrame(QPainter& p, const Res& r, State st, int x0) {
  const QRect cell(x0, 0, r.w, r.h);
  p.fillRect(cell, BehindColour(r.look));
  QColor base = BaseColour(r.look);
  if (st == State::Pressed) base = base.darker(125);
  if (st == State::Hovered) base = base.lighter(118);
  const int shift = st == State::Pressed ? 1 : 0;

  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(cell);
  QRectF face = QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5);
  const qreal radius = std::min<qreal>(5.0, r.h / 4.0);
  if (r.look == Look::Window) {
    // Exit and minimise sit flush on a grey block: only a hover shows a face.
    if (st != State::Normal) {
      p.setPen(Qt::NoPen);
      p.setBrush(st == State::Pressed ? base : base.lighter(112));
      p.drawRoundedRect(face, radius, radius);
    }
  } else {
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, base.lighter(106));
    g.setColorAt(1, base.darker(106));
    p.setPen(QPen(base.darker(135), 1));
    p.setBrush(g);
    p.drawRoundedRect(face, radius, radius);
  }
  if (r.look == Look::NavSelected) {
    // a light mark on the left says "this view"
    p.setPen(Qt::NoPen);
    p.setBrush(pal::kText);
    p.drawRoundedRect(QRectF(x0 + 5 + shift, r.h * 0.28 + shift, 3, r.h * 0.44), 1.5, 1.5);
  }
  p.restore();

  const QColor ink = r.look == Look::Window ? QColor(0x1d, 0x2d, 0x3a) : pal::kText;
  const bool nav = r.look == Look::Nav || r.look == Look::NavSelected;
  const bool hasText = r.label && *r.label;
  const int gs = std::min(r.h - (hasText ? 12 : 8), 18);  // glyph box; a glyph alone may fill more
  p.save();
  p.translate(shift, shift);
  if (!hasText) {
    DrawGlyph(p, r.glyph, QRectF(x0 + (r.w - gs) / 2.0, (r.h - gs) / 2.0, gs, gs), ink, base);
  } else {
    QFont f = Font(nav ? 13 : 12, nav && r.look == Look::NavSelected);
    p.setFont(f);
    p.setPen(ink);
    QFontMetrics fm(f);
    const int tw = fm.horizontalAdvance(QString::fromUtf8(r.label));
    const bool glyph = r.glyph != Glyph::None;
    if (nav) {
      int gx = x0 + 16;
      if (glyph) DrawGlyph(p, r.glyph, QRectF(gx, (r.h - gs) / 2.0, gs, gs), ink, base);
      p.drawText(QRect(gx + gs + 10, 0, r.w - (gs + 30), r.h), Qt::AlignVCenter | Qt::AlignLeft,
                 QString::fromUtf8(r.label));
    } else {
      // A label that leaves no room for its glyph keeps the label alone.
      const bool fits = !glyph || (gs - 2) + 6 + tw <= r.w - 8;
      const int gap = glyph && fits ? 6 : 0;
      const int gw = glyph && fits ? gs - 2 : 0;
      int total = gw + gap + tw;
      int sx = x0 + (r.w - total) / 2;
      if (gw > 0) DrawGlyph(p, r.glyph, QRectF(sx, (r.h - gw) / 2.0, gw, gw), ink, base);
      p.drawText(QRect(sx + gw + gap, 0, tw + 2, r.h), Qt::AlignVCenter | Qt::AlignLeft,
                 QString::fromUtf8(r.label));
    }
  }
  p.restore();
}

QImage DrawStrip(const Res& r) {
  QImage img(r.w * 3, r.h, QImage::Format_RGB32);
  QPainter p(&img);
  for (int i = 0; i < 3; ++i) DrawFrame(p, r, kStripOrder[i], i * r.w);
  return img;
}

// ---------------------------------------------------------------------------
// Skins and banners
// ---------------------------------------------------------------------------
QImage DrawMainSkin(int w, int h) {
  // Proportions of the main window on a 1366 x 728 work area: header down to
  // where the banner starts (H/6), navigation pane left of the list (W/5).
  // Header, content and navigation band are dark: the window's own texts on
  // them are white or amber; lists, charts and banners bring their own light.
  const double sx = w / 1366.0, sy = h / 728.0;
  const int headerH = int((728 / 6 - 10) * sy);
  const int paneW = int((1366 / 5 - 14) * sx);
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient hg(0, 0, 0, headerH);
  hg.setColorAt(0, pal::kBand.lighter(115));
  hg.setColorAt(1, pal::kBand);
  p.fillRect(QRect(0, 0, w, headerH), hg);
  p.fillRect(QRect(0, headerH, paneW, h - headerH), pal::kPane);
  p.fillRect(QRect(paneW, headerH, w - paneW, h - headerH), pal::kCanvas);
  // a thin accent under the header, and a framed panel where lists and charts sit
  p.fillRect(QRect(0, headerH - 2, w, 2), pal::kAccent);
  p.setPen(QPen(pal::kLine, 1));
  p.drawLine(paneW, headerH, paneW, h);
  QRectF panel(paneW + 10 * sx, headerH + 10 * sy, w - paneW - 20 * sx, h - headerH - 20 * sy);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(panel, 6, 6);
  // the product mark at the top left, before the welcome line
  const int m = int(headerH * 0.5);
  DrawGlyph(p, Glyph::Shield, QRectF(16 * sx, (headerH - m) / 2.0 - 8 * sy, m, m), pal::kAccent, pal::kBand);
  // the grey block behind exit and minimise (their own brush colour)
  // (buttons at y = H/45, 25 high; the block leaves a few pixels around them)
  const int bw = int((2 * 1366 / 25 + 10) * sx), bh = int(35 * sy);
  p.setPen(Qt::NoPen);
  p.setBrush(pal::kWindowBtn);
  p.drawRoundedRect(QRectF(w - bw - 2 * sx, (728 / 45 - 5) * sy, bw, bh), 4, 4);
  return img;
}

QImage DrawPage(int w, int h, const char* title) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(img.rect(), pal::kPage);
  const int band = std::max(28, h / 14);
  QLinearGradient g(0, 0, 0, band);
  g.setColorAt(0, pal::kHeader.lighter(108));
  g.setColorAt(1, pal::kHeader);
  p.fillRect(QRect(0, 0, w, band), g);
  p.fillRect(QRect(0, band - 2, w, 2), pal::kAccent);
  if (title && *title) {
    p.setPen(pal::kText);
    p.setFont(Font(13, true));
    p.drawText(QRect(14, 0, w - 28, band - 2), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(title));
  }
  p.setPen(QPen(QColor(0xd5, 0xde, 0xe4), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  return img;
}

// ---- home page (168): a page whose pure green upper part is keyed out, so
// the dashboard chart of the main window and the view's banner show through
// it. The chart covers the page from 45 px below its top to about 93 % of
// its height on every work area; the page is stretched, so a fixed 45 px
// cannot be drawn here: the key starts at the page's top, and the banner
// above the chart shows through it too.
QImage DrawHomePage(int w, int h) {
  QImage img = DrawPage(w, h, nullptr);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  const int bottom = h * 93 / 100;
  p.fillRect(QRect(0, 0, w, bottom), QColor(0, 255, 0));
  p.setPen(pal::kHeader);
  p.setFont(Font(11));
  p.drawText(QRect(14, bottom, w - 28, h - bottom), Qt::AlignVCenter | Qt::AlignLeft,
             "Counts of the client PCs in the chosen group");
  return img;
}
// ---- end home page

QImage DrawBanner(const Res& r) {
  // A light card on the dark content area, dark title.
  QImage img(r.w, r.h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, r.w, 0);
  g.setColorAt(0, pal::kPage);
  g.setColorAt(1, Qt::white);
  p.fillRect(img.rect(), g);
  p.fillRect(QRect(0, 0, 4, r.h), pal::kAccent);
  const int gs = r.h - 26;
  DrawGlyph(p, r.glyph, QRectF(20, (r.h - gs) / 2.0, gs, gs), pal::kAccent, Qt::white);
  const bool home = r.id == 132;
  p.setPen(pal::kHeader);
  p.setFont(Font(home ? 22 : 20, true));
  const int tx = 20 + gs + 16;
  if (home) {
    p.drawText(QRect(tx, 8, r.w - tx - 10, 30), Qt::AlignVCenter | Qt::AlignLeft, "Halvorn Dunmark");
    p.setPen(pal::kCommand);
    p.setFont(Font(13));
    p.drawText(QRect(tx, 38, r.w - tx - 10, 22), Qt::AlignVCenter | Qt::AlignLeft, "Dashboard");
  } else {
    p.drawText(QRect(tx, 0, r.w - tx - 10, r.h), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(r.label));
  }
  QLinearGradient line(0, 0, r.w, 0);
  line.setColorAt(0, pal::kLightLine);
  line.setColorAt(1, Qt::white);
  p.fillRect(QRect(0, r.h - 1, r.w, 1), line);
  return img;
}

// ---------------------------------------------------------------------------
// Icons and the cursor
// ---------------------------------------------------------------------------
QImage DrawIcon(const Res& r) {
  QImage img(r.w, r.h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF all(0, 0, r.w, r.h);
  switch (r.id) {
    case 128: {
      p.setPen(Qt::NoPen);
      p.setBrush(pal::kHeader);
      p.drawRoundedRect(all.adjusted(2, 2, -2, -2), 12, 12);
      QPainterPath sh;
      auto pt = [&](qreal fx, qreal fy) { return QPointF(fx * r.w, fy * r.h); };
      sh.moveTo(pt(0.5, 0.16));
      sh.cubicTo(pt(0.64, 0.23), pt(0.73, 0.25), pt(0.8, 0.25));
      sh.cubicTo(pt(0.8, 0.57), pt(0.7, 0.76), pt(0.5, 0.86));
      sh.cubicTo(pt(0.3, 0.76), pt(0.2, 0.57), pt(0.2, 0.25));
      sh.cubicTo(pt(0.27, 0.25), pt(0.36, 0.23), pt(0.5, 0.16));
      p.setBrush(pal::kAccent);
      p.drawPath(sh);
      p.setPen(QPen(Qt::white, r.w / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(pt(0.37, 0.5), pt(0.46, 0.6));
      p.drawLine(pt(0.46, 0.6), pt(0.64, 0.4));
      break;
    }
    case 204:
    case 205:
    case 206: {
      const QColor c = r.id == 204 ? pal::kSent : r.id == 205 ? pal::kWarn : pal::kOk;
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawEllipse(all.adjusted(1, 1, -1, -1));
      DrawGlyph(p, r.id == 204 ? Glyph::Arrow : r.glyph, all.adjusted(1, 1, -1, -1), Qt::white, c);
      break;
    }
    default:
      DrawGlyph(p, r.glyph, all, pal::kCommand.darker(115), Qt::white);
      break;
  }
  return img;
}

// ---------------------------------------------------------------------------
// Icons of the remote tools: folder and file rows of the directory browser,
// the task manager's window, the file transfer dialog's window
// ---------------------------------------------------------------------------
const std::vector<Res>& RemoteTable() {
  static const std::vector<Res> t = {
      {253, Kind::Icon, 16, 16, Look::None, Glyph::None, ""},  // folder row
      {254, Kind::Icon, 16, 16, Look::None, Glyph::None, ""},  // file row
      {266, Kind::Icon, 16, 16, Look::None, Glyph::None, ""},  // task manager
      {222, Kind::Icon, 16, 16, Look::None, Glyph::None, ""},  // file transfer
  };
  return t;
}

bool IsRemoteIcon(int id) {
  for (const Res& r : RemoteTable())
    if (r.id == id) return true;
  return false;
}

QImage DrawRemoteIcon(const Res& r) {
  QImage img(r.w, r.h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = pal::kCommand.darker(115);
  switch (r.id) {
    case 253: {  // folder: tab and body
      p.setPen(QPen(ink.darker(120), 1));
      p.setBrush(QColor(0xf2, 0xc1, 0x4e));
      QPainterPath f;
      f.moveTo(1.5, 3.5);
      f.lineTo(6, 3.5);
      f.lineTo(7.5, 5);
      f.lineTo(14.5, 5);
      f.lineTo(14.5, 13.5);
      f.lineTo(1.5, 13.5);
      f.closeSubpath();
      p.drawPath(f);
      p.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
      break;
    }
    case 254: {  // file: page with a folded corner and lines
      p.setPen(QPen(ink, 1));
      p.setBrush(Qt::white);
      QPainterPath f;
      f.moveTo(3.5, 1.5);
      f.lineTo(10, 1.5);
      f.lineTo(12.5, 4);
      f.lineTo(12.5, 14.5);
      f.lineTo(3.5, 14.5);
      f.closeSubpath();
      p.drawPath(f);
      for (int y = 6; y <= 12; y += 2) p.drawLine(QPointF(5.5, y + 0.5), QPointF(10.5, y + 0.5));
      break;
    }
    case 266: {  // task manager: a window with a load graph
      p.setPen(QPen(ink, 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 2.5, 13, 11));
      p.fillRect(QRectF(2, 3, 12, 2), ink);
      p.setPen(QPen(pal::kOk.darker(110), 1.4));
      const QPointF g[] = {{3, 12}, {5.5, 9}, {7.5, 10.5}, {10, 6.5}, {13, 8}};
      p.drawPolyline(g, 5);
      break;
    }
    case 222: {  // file transfer: two opposite arrows
      p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(QPointF(2, 5), QPointF(13, 5));
      p.drawLine(QPointF(10, 2), QPointF(13, 5));
      p.drawLine(QPointF(10, 8), QPointF(13, 5));
      p.setPen(QPen(pal::kAccent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(QPointF(14, 11), QPointF(3, 11));
      p.drawLine(QPointF(6, 8), QPointF(3, 11));
      p.drawLine(QPointF(6, 14), QPointF(3, 11));
      break;
    }
    default: break;
  }
  return img;
}

// ---------------------------------------------------------------------------
// Menu item pictures and the list header's sort arrows (bitmaps on the
// 3-D face colour, as loaded with mapped 3-D colours)
// ---------------------------------------------------------------------------
const QColor kFace3D(0xf0, 0xf0, 0xf0);   // COLOR_3DFACE
const QColor kArrowInk(0x5a, 0x5a, 0x5a);

// Sort arrow: a filled triangle 7 wide and 4 high in an 11 x 8 bitmap,
// pointing up (ascending, 146) or down (descending, 145). Drawn without
// antialiasing so its pixels are exact.
QImage DrawSortArrow(bool up) {
  QImage img(11, 8, QImage::Format_RGB32);
  img.fill(kFace3D);
  for (int row = 0; row < 4; ++row) {
    const int half = up ? row : 3 - row;  // 0..3: widths 1, 3, 5, 7
    for (int x = 5 - half; x <= 5 + half; ++x) img.setPixel(x, 2 + row, kArrowInk.rgb());
  }
  return img;
}

QImage DrawMenuPicture(Glyph g, const QColor& ink) {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  DrawGlyph(p, g, QRectF(0, 0, 16, 16), ink, Qt::white);
  return img;
}

std::vector<std::pair<int, QImage>> MenuAndHeaderBitmaps() {
  const QColor ink = pal::kCommand.darker(115);
  return {
      {145, DrawSortArrow(false)},
      {146, DrawSortArrow(true)},
      {260, DrawMenuPicture(Glyph::Device, ink)},     // Show Hardware Change
      {262, DrawMenuPicture(Glyph::Backup, ink)},     // disk information
      {263, DrawMenuPicture(Glyph::Close, pal::kWarn)},  // Remove Note
      {355, DrawMenuPicture(Glyph::Key, ink)},        // password items
      {380, DrawMenuPicture(Glyph::Groups, ink)},     // Set Group
      {381, DrawMenuPicture(Glyph::Minimise, ink)},   // Ungroup PC
      {382, DrawMenuPicture(Glyph::Network, ink)},    // Check Connectivity
      {383, DrawMenuPicture(Glyph::Close, pal::kWarn)},  // Remove PC
      {384, DrawMenuPicture(Glyph::Grid, ink)},       // Directory Browser
      {385, DrawMenuPicture(Glyph::Apps, ink)},       // Task Manager
      {386, DrawMenuPicture(Glyph::Chart, ink)},      // Traffic Monitor
      {387, DrawMenuPicture(Glyph::Refresh, ink)},    // Update Status
  };
}

// Hand pointing up; the hotspot is the tip of the index finger.
QImage DrawHandCursor(int w, int h, QPoint* hot) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal u = w / 32.0;
  QPainterPath hand;
  // index finger
  hand.addRoundedRect(QRectF(10 * u, 1 * u, 5 * u, 17 * u), 2.5 * u, 2.5 * u);
  // the folded fingers and the palm
  hand.addRoundedRect(QRectF(14.5 * u, 9 * u, 4.5 * u, 10 * u), 2.2 * u, 2.2 * u);
  hand.addRoundedRect(QRectF(18.5 * u, 10 * u, 4.5 * u, 9 * u), 2.2 * u, 2.2 * u);
  hand.addRoundedRect(QRectF(22.5 * u, 11.5 * u, 4.5 * u, 8 * u), 2.2 * u, 2.2 * u);
  hand.addRoundedRect(QRectF(8.5 * u, 14 * u, 18.5 * u, 14 * u), 5 * u, 5 * u);
  // thumb
  QPainterPath thumb;
  thumb.moveTo(10.5 * u, 22 * u);
  thumb.lineTo(4.5 * u, 15.5 * u);
  thumb.cubicTo(3 * u, 14 * u, 5 * u, 12 * u, 6.8 * u, 13.6 * u);
  thumb.lineTo(11 * u, 17 * u);
  thumb.closeSubpath();
  hand = hand.united(thumb).simplified();
  p.setPen(QPen(Qt::black, 1.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(hand);
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 0.8 * u));
  p.drawLine(QPointF(14.5 * u, 14 * u), QPointF(14.5 * u, 18 * u));
  p.drawLine(QPointF(18.5 * u, 14 * u), QPointF(18.5 * u, 18 * u));
  p.drawLine(QPointF(22.5 * u, 14 * u), QPointF(22.5 * u, 18 * u));
  *hot = QPoint(int(12.5 * u), int(1 * u) + 1);
  return img;
}

// ---------------------------------------------------------------------------
// Busy animation: a small GIF89a encoder (global palette, LZW, looping)
// ---------------------------------------------------------------------------
class BitWriter {
 public:
  void Put(unsigned code, int bits) {
    acc_ |= static_cast<unsigned long long>(code) << nbits_;
    nbits_ += bits;
    while (nbits_ >= 8) {
      bytes_.push_back(char(acc_ & 0xff));
      acc_ >>= 8;
      nbits_ -= 8;
    }
  }
  std::string Finish() {
    if (nbits_ > 0) bytes_.push_back(char(acc_ & 0xff));
    acc_ = 0;
    nbits_ = 0;
    return std::move(bytes_);
  }

 private:
  unsigned long long acc_ = 0;
  int nbits_ = 0;
  std::string bytes_;
};

// LZW as GIF wants it: codes grow from minCode+1 bits to 12, and the table is
// cleared when it fills. The code width follows the decoder, which adds its
// entry one code later than we do, so the width is bumped when the entry that
// the decoder is about to make reaches the next power of two.
std::string LzwEncode(const std::vector<unsigned char>& px, int minCode) {
  const unsigned clear = 1u << minCode, eoi = clear + 1;
  BitWriter out;
  std::map<std::pair<unsigned, unsigned char>, unsigned> dict;
  unsigned next = eoi + 1;
  int width = minCode + 1;
  auto reset = [&] {
    dict.clear();
    next = eoi + 1;
    width = minCode + 1;
  };
  out.Put(clear, width);
  if (px.empty()) {
    out.Put(eoi, width);
    return out.Finish();
  }
  unsigned prefix = px[0];
  for (size_t i = 1; i < px.size(); ++i) {
    const unsigned char c = px[i];
    auto it = dict.find({prefix, c});
    if (it != dict.end()) {
      prefix = it->second;
      continue;
    }
    out.Put(prefix, width);
    if (next < 4096) {
      dict[{prefix, c}] = next++;
      if (next - 1 == (1u << width) && width < 12) ++width;
    }
    if (next == 4096) {
      out.Put(clear, width);
      reset();
    }
    prefix = c;
  }
  out.Put(prefix, width);
  // The decoder makes one more entry after reading the last code; keep in step.
  if (next < 4096) {
    ++next;
    if (next - 1 == (1u << width) && width < 12) ++width;
  }
  out.Put(eoi, width);
  return out.Finish();
}

void Le16(std::string& s, unsigned v) {
  s.push_back(char(v & 0xff));
  s.push_back(char((v >> 8) & 0xff));
}

void SubBlocks(std::string& s, const std::string& data) {
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    s.push_back(char(n));
    s.append(data, i, n);
  }
  s.push_back(0);
}

struct GifFrames {
  int w = 0, h = 0;
  std::vector<QRgb> palette;                     // power of two, 2..256 entries
  std::vector<std::vector<unsigned char>> frames;  // indexes, w*h each
  unsigned delay = 8;                            // hundredths of a second
};

std::string EncodeGif(const GifFrames& g) {
  int bits = 1;
  while ((1u << bits) < g.palette.size()) ++bits;
  std::string s = "GIF89a";
  Le16(s, g.w);
  Le16(s, g.h);
  s.push_back(char(0x80 | ((bits - 1) << 4) | (bits - 1)));  // global table, colour resolution, size
  s.push_back(0);                                          // background index
  s.push_back(0);                                          // aspect
  for (size_t i = 0; i < (1u << bits); ++i) {
    const QRgb c = i < g.palette.size() ? g.palette[i] : 0;
    s.push_back(char(qRed(c)));
    s.push_back(char(qGreen(c)));
    s.push_back(char(qBlue(c)));
  }
  // loop for ever
  s += "\x21\xff\x0b" "NETSCAPE2.0";
  s += std::string("\x03\x01\x00\x00\x00", 5);
  const int minCode = std::max(2, bits);
  for (const auto& f : g.frames) {
    s += "\x21\xf9\x04";
    s.push_back(char(1 << 2));  // disposal 1: leave the frame, no transparency
    Le16(s, g.delay);
    s.push_back(0);
    s.push_back(0);
    s.push_back(0x2c);
    Le16(s, 0);
    Le16(s, 0);
    Le16(s, g.w);
    Le16(s, g.h);
    s.push_back(0);  // no local table, not interlaced
    s.push_back(char(minCode));
    SubBlocks(s, LzwEncode(f, minCode));
  }
  s.push_back(0x3b);
  return s;
}

// Twelve frames of a ring of twelve dots whose brightness trails the head.
GifFrames MakeSpinner(int size, int count) {
  GifFrames g;
  g.w = g.h = size;
  const QColor bg = pal::kPage, fg = pal::kAccent;
  const int levels = 64;
  for (int i = 0; i < levels; ++i) {
    const double t = double(i) / (levels - 1);
    g.palette.push_back(qRgb(int(bg.red() + (fg.red() - bg.red()) * t + 0.5),
                             int(bg.green() + (fg.green() - bg.green()) * t + 0.5),
                             int(bg.blue() + (fg.blue() - bg.blue()) * t + 0.5)));
  }
  for (int f = 0; f < count; ++f) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(bg);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF c(size / 2.0, size / 2.0);
    const qreal ring = size * 0.34, dot = size * 0.075;
    for (int k = 0; k < 12; ++k) {
      const int age = (f - k + 12 * 4) % 12;  // 0 = head
      const double strength = 1.0 - age / 12.0;
      const qreal a = k * 2 * M_PI / 12 - M_PI / 2;
      QColor col = fg;
      col.setAlphaF(0.12 + 0.88 * strength * strength);
      p.setBrush(col);
      p.drawEllipse(c + QPointF(std::cos(a) * ring, std::sin(a) * ring), dot, dot);
    }
    p.end();
    std::vector<unsigned char> idx(size_t(size) * size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb px = img.pixel(x, y);
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < levels; ++i) {
          const int dr = qRed(px) - qRed(g.palette[i]), dg = qGreen(px) - qGreen(g.palette[i]),
                    db = qBlue(px) - qBlue(g.palette[i]);
          const int d = dr * dr + dg * dg + db * db;
          if (d < bestD) bestD = d, best = i;
        }
        idx[size_t(y) * size + x] = (unsigned char)best;
      }
    g.frames.push_back(std::move(idx));
  }
  return g;
}

// Decode what we wrote and compare every pixel: an encoder slip must stop the
// build, not ship a garbled animation.
bool VerifyGif(const std::string& bytes, const GifFrames& g) {
  QByteArray data(bytes.data(), int(bytes.size()));
  QBuffer buf(&data);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "gif");
  for (size_t f = 0; f < g.frames.size(); ++f) {
    QImage img = reader.read();
    if (img.isNull() || img.width() != g.w || img.height() != g.h) {
      std::fprintf(stderr, "resgen: GIF frame %zu does not decode\n", f);
      return false;
    }
    img = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x)
        if ((img.pixel(x, y) & 0xffffff) != (g.palette[g.frames[f][size_t(y) * g.w + x]] & 0xffffff)) {
          std::fprintf(stderr, "resgen: GIF frame %zu differs at %d,%d\n", f, x, y);
          return false;
        }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------
bool Save(const QImage& img, const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  if (!img.save(path, "PNG")) {
    std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

constexpr int kSheetMaxW = 520;

QImage ContactSheet(const std::vector<std::pair<QString, QImage>>& items) {
  const int width = 1100, pad = 12;
  // first pass: layout
  int x = pad, y = pad, rowH = 0;
  std::vector<QPoint> at;
  for (const auto& [name, img] : items) {
    QSize s = img.size();
    if (s.width() > kSheetMaxW) s.scale(kSheetMaxW, 10000, Qt::KeepAspectRatio);
    const int cellW = std::max(s.width(), 60), cellH = s.height() + 16;
    if (x + cellW > width - pad) {
      x = pad;
      y += rowH + pad;
      rowH = 0;
    }
    at.push_back(QPoint(x, y));
    x += cellW + pad;
    rowH = std::max(rowH, cellH);
  }
  QImage sheet(width, y + rowH + pad, QImage::Format_RGB32);
  sheet.fill(QColor(0xcc, 0xd3, 0xd8));
  QPainter p(&sheet);
  p.setFont(Font(10));
  for (size_t i = 0; i < items.size(); ++i) {
    QImage img = items[i].second;
    if (img.width() > kSheetMaxW) img = img.scaledToWidth(kSheetMaxW, Qt::SmoothTransformation);
    p.drawImage(at[i], img);
    p.setPen(Qt::black);
    p.drawText(at[i].x(), at[i].y() + img.height() + 12, items[i].first);
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [--sheet FILE]\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QString sheetPath;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--sheet") sheetPath = QString::fromLocal8Bit(argv[i + 1]);

  if (QFontInfo(Font(12)).family() != kFamily) {
    std::fprintf(stderr, "resgen: font \"%s\" is not installed (fonts-dejavu-core)\n", kFamily);
    return 1;
  }

  std::vector<QString> files;  // relative to out, for the .qrc
  std::vector<std::pair<QString, QImage>> sheet;
  bool ok = true;
  std::vector<Res> all = Table();
  all.insert(all.end(), ReportsTable().begin(), ReportsTable().end());
  all.insert(all.end(), RemoteTable().begin(), RemoteTable().end());
  all.insert(all.end(), SettingsDialogImages().begin(), SettingsDialogImages().end());
  for (const Res& r : all) {
    QImage img;
    QString rel;
    switch (r.kind) {
      case Kind::Skin:
        img = r.look == Look::MainSkin   ? DrawMainSkin(r.w, r.h)
              : r.look == Look::HomePage ? DrawHomePage(r.w, r.h)
                                         : DrawPage(r.w, r.h, r.label);
        rel = QString("bitmap/%1.png").arg(r.id);
        break;
      case Kind::Banner:
        img = DrawBanner(r);
        rel = QString("bitmap/%1.png").arg(r.id);
        break;
      case Kind::Strip:
        img = DrawStrip(r);
        rel = QString("bitmap/%1.png").arg(r.id);
        break;
      case Kind::Icon:
        img = IsRemoteIcon(r.id) ? DrawRemoteIcon(r) : DrawIcon(r);
        rel = QString("icon/%1.png").arg(r.id);
        break;
      case Kind::Picture: {
        // A bitmap has no transparency: the glyph stands on the white of
        // the dialogs that show it.
        img = QImage(r.w, r.h, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.drawImage(0, 0, DrawIcon(r));
        rel = QString("bitmap/%1.png").arg(r.id);
        break;
      }
      case Kind::Cursor: {
        QPoint hot;
        img = DrawHandCursor(r.w, r.h, &hot);
        rel = QString("cursor/%1.png").arg(r.id);
        const QString hotRel = QString("cursor/%1.hot").arg(r.id);
        ok &= WriteFile(out + "/" + hotRel, QString("%1 %2\n").arg(hot.x()).arg(hot.y()).toLatin1());
        files.push_back(hotRel);
        break;
      }
    }
    ok &= Save(img, out + "/" + rel);
    files.push_back(rel);
    sheet.emplace_back(QString::number(r.id), img);
  }

  for (const auto& [id, img] : MenuAndHeaderBitmaps()) {
    const QString rel = QString("bitmap/%1.png").arg(id);
    ok &= Save(img, out + "/" + rel);
    files.push_back(rel);
    sheet.emplace_back(QString::number(id), img);
  }

  const GifFrames spinner = MakeSpinner(64, 12);
  const std::string gif = EncodeGif(spinner);
  if (!VerifyGif(gif, spinner)) return 1;
  ok &= WriteFile(out + "/raw/IDR_GIF/203", QByteArray(gif.data(), int(gif.size())));
  files.push_back("raw/IDR_GIF/203");
  for (size_t f = 0; f < spinner.frames.size(); f += 3) {
    QImage img(spinner.w, spinner.h, QImage::Format_RGB32);
    for (int y = 0; y < spinner.h; ++y)
      for (int x = 0; x < spinner.w; ++x)
        img.setPixel(x, y, spinner.palette[spinner.frames[f][size_t(y) * spinner.w + x]]);
    sheet.emplace_back(QString("203/%1").arg(f), img);
  }

  QString qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/res\">\n";
  for (const QString& f : files) qrc += QString("  <file>%1</file>\n").arg(f);
  qrc += "</qresource>\n</RCC>\n";
  ok &= WriteFile(out + "/res.qrc", qrc.toUtf8());

  if (!sheetPath.isEmpty()) ok &= Save(ContactSheet(sheet), sheetPath);
  return ok ? 0 : 1;
}
