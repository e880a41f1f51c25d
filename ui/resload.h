// Images and raw data of the program's resources, by numeric id. They come
// from the Qt resources built into corvane_resources:
//   :/res/bitmap/<id>.png  :/res/icon/<id>.png  :/res/cursor/<id>.png
//   (+ optional :/res/cursor/<id>.hot holding "x y")  :/res/raw/<TYPE>/<id>
// A missing resource gives a null handle and last error 1814.
#pragma once

#include <string>

#include "ui/gdi.h"

#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

#ifndef MAKEINTRESOURCEA
#define MAKEINTRESOURCEA(i) ((LPSTR)((uintptr_t)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)
#endif

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000u
#define LR_LOADMAP3DCOLORS 0x1000u
#define LR_DEFAULTSIZE 0x0040u
#define LR_SHARED 0x8000u

// System cursors and icons (LoadCursorA / LoadIconA with a NULL instance).
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_ERROR MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_WARNING MAKEINTRESOURCEA(32515)
#define IDI_INFORMATION MAKEINTRESOURCEA(32516)

namespace corvane::ui {

HICON LoadIconById(int id);
HCURSOR LoadCursorById(int id);
HBITMAP LoadBitmapById(int id);
// Raw bytes of a custom resource, e.g. ("IDR_GIF", 203).
bool LoadResourceBytes(const char* type, int id, std::string* out);
// Decodes an image held in memory (BMP, PNG, GIF: its first frame, ...)
// into a new bitmap the caller owns; transparent pixels come out in matte.
// NULL when the bytes are not an image.
HBITMAP LoadBitmapFromBytes(const void* data, size_t size, COLORREF matte = 0x00FFFFFF);

}  // namespace corvane::ui

// Win32-style entry points. The instance is ignored except that a NULL
// instance with LoadCursorA/LoadIconA names a system cursor or icon.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
// Numeric names only; the size and flags are accepted and ignored.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
