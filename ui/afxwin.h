// Umbrella header of the class library.
#pragma once

#include "platform/types.h"
#include "ui/app.h"
#include "ui/controls.h"
#include "ui/clipboard.h"
#include "ui/cstring.h"
#include "ui/dialog.h"
#include "ui/dlgtemplate.h"
#include "ui/filedlg.h"
#include "ui/guithread.h"
#include "ui/imagelist.h"
#include "ui/listctrl.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/msgmap.h"
#include "ui/types.h"
#include "ui/wnd.h"
#if __has_include("ui/gdi.h")
#include "ui/gdi.h"
#endif
#include "ui/findwindow.h"
