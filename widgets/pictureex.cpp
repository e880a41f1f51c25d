/*
 * Decodes a picture from memory or from a resource into an off-screen memory DC the size of the
 * picture, and paints that surface into the static control. Non-GIF data and one-frame GIFs are
 * decoded into a single bitmap that Draw renders once. For a GIF with several frames the block
 * walk finds each frame, rebuilds it as a standalone one-frame GIF and decodes it to its own
 * bitmap; Draw then starts a worker thread that composites frames onto the surface in a loop,
 * honouring delays and disposal. m_surfaceLock guards the surface shared by that thread and the
 * paint path, Stop joins the thread, and UnLoad stops and frees everything; Load and the
 * destructor both begin with it.
 */
#include "widgets/pictureex.h"

#include <cstring>
#include <string>

#include "platform/sync.h"
#include "platform/thread.h"
#include "ui/guithread.h"
#include "ui/resload.h"

namespace {

constexpr BYTE kExtensionIntroducer = 0x21;
constexpr BYTE kImageSeparator = 0x2C;
constexpr BYTE kTrailer = 0x3B;
// The screen width and height sit at offsets 6 and 8 of these 13 bytes and the packed flags byte
// at offset 10.
constexpr size_t kHeaderSize = 13;  // signature, version, logical screen descriptor

// Little-endian read: the bytes 0x2C 0x01 give 300.
UINT Le16(const BYTE* p) { return UINT(p[0]) | (UINT(p[1]) << 8); }

void PutLe16(BYTE* p, UINT v) {
  p[0] = BYTE(v & 0xFF);
  p[1] = BYTE((v >> 8) & 0xFF);
}

// Bytes of a colour table announced by a packed byte (bit 7 set).
int ColorTableSize(BYTE packed) { return (packed & 0x80) ? 3 * (1 << ((packed & 7) + 1)) : 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CPictureEx, CStatic)
  ON_WM_DESTROY()
  ON_WM_PAINT()
END_MESSAGE_MAP()

// ---- the GIF block walk ----------------------------------------------------

CPictureEx::GIFBlockType CPictureEx::GetNextBlock(const BYTE* data, size_t size, size_t offset) {
  // Null data or an offset at the end reads as BLOCK_UNKNOWN, which ends every walk.
  if (!data || offset >= size) return BLOCK_UNKNOWN;
  switch (data[offset]) {
    case kExtensionIntroducer:
      if (offset + 1 >= size) return BLOCK_UNKNOWN;
      switch (data[offset + 1]) {
        case 0x01: return BLOCK_PLAINTEXT;
        case 0xF9: return BLOCK_CONTROLEXT;
        case 0xFE: return BLOCK_COMMEXT;
        case 0xFF: return BLOCK_APPEXT;
        default: return BLOCK_UNKNOWN;
      }
    case kImageSeparator: return BLOCK_IMAGE;
    case kTrailer: return BLOCK_TRAILER;
    default: return BLOCK_UNKNOWN;
  }
}

// A chain is length-prefixed pieces ended by a zero length byte: 03 a b c 00 counts 4 + 1 = 5
// bytes. A chain running past the data returns 0, which callers treat as failure.
int CPictureEx::GetSubBlocksLen(const BYTE* data, size_t size, size_t offset) {
  if (!data) return 0;
  size_t pos = offset;
  size_t len = 0;
  for (;;) {
    if (pos >= size) return 0;  // cut off before its terminator
    const size_t n = data[pos];
    len += 1 + n;
    pos += 1 + n;
    if (n == 0) break;
  }
  // A total beyond int range is also reported as 0.
  return len > size_t(INT32_MAX) ? 0 : int(len);
}

// Gives the full byte length of the block at offset, 0 when it is cut off and -1 when the byte
// there starts no known block; SkipNextBlock rejects both.
int CPictureEx::GetNextBlockLen(const BYTE* data, size_t size, size_t offset) {
  // Header bytes before a run of sub-blocks.
  auto withSubBlocks = [&](size_t head) -> int {
    const int sub = GetSubBlocksLen(data, size, offset + head);
    return sub > 0 ? int(head) + sub : 0;
  };
  switch (GetNextBlock(data, size, offset)) {
    // Introducer, label, block-size byte and eleven fixed bytes make the 14 bytes before the
    // sub-blocks.
    case BLOCK_APPEXT: return withSubBlocks(14);
    case BLOCK_COMMEXT: return withSubBlocks(2);
    // The fixed 8 bytes are not checked against size here; SkipNextBlock refuses a block that
    // would end past the data.
    case BLOCK_CONTROLEXT: return 8;
    case BLOCK_PLAINTEXT: return withSubBlocks(15);
    case BLOCK_IMAGE: {
      // The image descriptor's packed byte sits at offset 9, so it must exist before the local
      // table size is read.
      if (offset + 9 >= size) return 0;
      // Eleven bytes are the ten-byte descriptor plus the code-size byte before the data; example:
      // a packed byte of 0x81 adds a 12-byte local table, so 23 header bytes precede the
      // sub-blocks.
      return withSubBlocks(11 + size_t(ColorTableSize(data[offset + 9])));
    }
    case BLOCK_TRAILER: return 1;
    case BLOCK_UNKNOWN: return -1;
  }
  return -1;
}

// Delays count hundredths of a second: 8 gives 80 ms, while 0 to 4 give 100 ms.
DWORD CPictureEx::FrameWaitMs(UINT delay) {
  // 32-bit arithmetic on purpose: a frame without a delay rests for the
  // wrapped value (0xFFFFFFFF x 10) until it is stopped.
  return delay < 5 ? 100 : DWORD(delay * 10u);
}

// ---- construction ----------------------------------------------------------

CPictureEx::CPictureEx() { m_hExitEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr); }

// Clearing self under the token's lock makes a repaint queued by RepaintAsync do nothing once it
// runs, and waits out one already running.
CPictureEx::~CPictureEx() {
  UnLoad();
  {
    std::lock_guard<std::mutex> lock(m_alive->lock);
    m_alive->self = nullptr;
  }
  // The exit event is closed last, after UnLoad's Stop has joined any thread waiting on it.
  if (m_hExitEvent) CloseHandle(m_hExitEvent);
  m_hExitEvent = nullptr;
}

// ---- loading ---------------------------------------------------------------

BOOL CPictureEx::LoadFromResource() {
  std::string bytes;
  // The bytes live only in this local string; that holds up because Load clears m_pRawData on
  // every path after setting it, and frames are decoded into their own bitmaps.
  if (!corvane::ui::LoadResourceBytes(kGifResourceType, kGifResourceId, &bytes)) return FALSE;
  return Load(bytes.data(), bytes.size());
}

// Moves m_nCurrOffset past one block, or returns FALSE with the offset unchanged when the block is
// unknown, cut off or would end past the data.
BOOL CPictureEx::SkipNextBlock() {
  if (!m_pRawData) return FALSE;
  const int len = GetNextBlockLen(m_pRawData, m_nDataSize, m_nCurrOffset);
  if (len <= 0 || size_t(m_nCurrOffset) + size_t(len) > m_nDataSize) return FALSE;
  m_nCurrOffset += UINT(len);
  return TRUE;
}

// Gathers the blocks of one picture: an optional control extension, any blocks up to the next
// image or plain-text block, then that block. Offsets are recorded for start, control, data and
// end; m_nControl stays 0 when absent, which no control block can have since the header occupies
// offset 0.
BOOL CPictureEx::NextGraphicBlock(TGraphicBlock* out) {
  if (!m_pRawData) return FALSE;
  auto type = [this] { return GetNextBlock(m_pRawData, m_nDataSize, m_nCurrOffset); };
  TGraphicBlock found;
  // Extensions that are not part of a picture (application, comment).
  GIFBlockType block = type();
  while (block == BLOCK_APPEXT || block == BLOCK_COMMEXT) {
    if (!SkipNextBlock()) return FALSE;
    block = type();
  }
  // The trailer ends the walk normally; an unknown byte ends it too, so frames after it are never
  // found.
  if (block == BLOCK_UNKNOWN || block == BLOCK_TRAILER) return FALSE;
  found.m_nStart = m_nCurrOffset;
  if (block == BLOCK_CONTROLEXT) {
    found.m_nControl = m_nCurrOffset;
    if (!SkipNextBlock()) return FALSE;
    block = type();
    // Any other extension here, including a second control extension, is skipped.
    while (block != BLOCK_IMAGE && block != BLOCK_PLAINTEXT) {
      if (block == BLOCK_UNKNOWN || block == BLOCK_TRAILER) return FALSE;
      if (!SkipNextBlock()) return FALSE;
      block = type();
    }
  }
  found.m_nData = m_nCurrOffset;
  found.m_nType = block;
  // A picture whose data sub-blocks are cut off fails here, so a truncated last frame is not
  // counted.
  if (!SkipNextBlock()) return FALSE;
  found.m_nEnd = m_nCurrOffset;
  if (out) *out = found;
  return TRUE;
}

UINT CPictureEx::GetFramesCount() {
  UINT count = 0;
  while (SkipNextGraphicBlock()) ++count;
  return count;
}

BOOL CPictureEx::ExtractNextFrame(TFrame* frame) {
  if (!frame) return FALSE;
  *frame = TFrame{};
  TGraphicBlock gb;
  if (!NextGraphicBlock(&gb)) return FALSE;
  if (gb.m_nControl) {
    const BYTE* gce = m_pRawData + gb.m_nControl;  // 8 bytes, checked by the walk
    // Delay sits at bytes 4 and 5, the packed byte at 3: disposal is bits 2 to 4 and transparency
    // bit 0, so a packed byte of 0x09 gives disposal 2 with transparency.
    frame->m_nDelay = Le16(gce + 4);
    frame->m_nDisposal = (gce[3] >> 2) & 7;
    frame->m_bTransparent = (gce[3] & 1) ? TRUE : FALSE;
  }
  const UINT start = gb.m_nStart, imageAt = gb.m_nData, end = gb.m_nEnd;

  // TRUE without a bitmap keeps Load's loop going; such frames are never stored.
  if (gb.m_nType != BLOCK_IMAGE) return TRUE;  // plain text: nothing to decode, dropped
  const BYTE* desc = m_pRawData + imageAt;
  frame->m_nLeft = int(Le16(desc + 1));
  frame->m_nTop = int(Le16(desc + 3));
  frame->m_nWidth = int(Le16(desc + 5));
  frame->m_nHeight = int(Le16(desc + 7));
  if (frame->m_nWidth <= 0 || frame->m_nHeight <= 0) return TRUE;

  // A one-frame GIF: header and global table, the frame's blocks, trailer.
  // Its screen is the frame itself, so the decoded picture is frame-sized
  // and lands at (left, top) when rendered.
  const size_t head = kHeaderSize + size_t(m_nGlobalCTSize);
  std::string gif;
  gif.reserve(head + (end - start) + 1);
  gif.append(reinterpret_cast<const char*>(m_pRawData), head);
  gif.append(reinterpret_cast<const char*>(m_pRawData) + start, end - start);
  gif.push_back(char(kTrailer));
  BYTE* bytes = reinterpret_cast<BYTE*>(gif.data());
  // Example: a 30 by 40 frame at (10, 20) becomes a GIF whose screen is 30 by 40 with the image at
  // (0, 0); ThreadAnimation then draws it at (10, 20).
  PutLe16(bytes + 6, UINT(frame->m_nWidth));
  PutLe16(bytes + 8, UINT(frame->m_nHeight));
  BYTE* copyDesc = bytes + head + (imageAt - start);
  PutLe16(copyDesc + 1, 0);
  PutLe16(copyDesc + 3, 0);

  // kTransparentKey is the same key RenderLocked passes to TransparentBlt for transparent frames.
  frame->m_hBitmap = corvane::ui::LoadBitmapFromBytes(
      gif.data(), gif.size(), frame->m_bTransparent ? kTransparentKey : m_clrBackground);
  return TRUE;
}

BOOL CPictureEx::Load(const void* data, size_t size) {
  UnLoad();
  // The limit keeps the size within the UINT offsets and int lengths used by the block walk.
  if (!data || size == 0 || size > 0x7FFFFFFFu) return FALSE;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  m_nDataSize = UINT(size);

  // Only a leading "GIF" signature selects the frame walk; any other data is decoded as one
  // bitmap.
  const bool isGif = size >= 3 && std::memcmp(bytes, "GIF", 3) == 0;
  if (!isGif) {
    m_hPicture = corvane::ui::LoadBitmapFromBytes(data, size);
    if (!m_hPicture) return FALSE;
    BITMAP bm{};
    ::GetObject(m_hPicture, sizeof(bm), &bm);
    m_PictureSize.cx = bm.bmWidth;
    m_PictureSize.cy = bm.bmHeight;
    return PrepareDC(m_PictureSize.cx, m_PictureSize.cy);
  }

  m_bIsGIF = TRUE;
  if (size < kHeaderSize) return FALSE;
  const BYTE packed = bytes[10];
  // Example: packed low bits 7 give 3 x 256 = 768 bytes of table, low bits 0 give 6.
  m_nGlobalCTSize = ColorTableSize(packed);
  if (kHeaderSize + size_t(m_nGlobalCTSize) > size) return FALSE;
  // The background index may point past a small table: such a colour is
  // not in the file, so the default stays.
  if ((packed & 0x80) && 3 * size_t(bytes[11]) + 3 <= size_t(m_nGlobalCTSize)) {
    const BYTE* entry = bytes + kHeaderSize + 3 * size_t(bytes[11]);
    m_clrBackground = RGB(entry[0], entry[1], entry[2]);
  }
  m_PictureSize.cx = LONG(Le16(bytes + 6));
  m_PictureSize.cy = LONG(Le16(bytes + 8));

  // m_pRawData points into the caller's buffer, so it is valid only while Load runs.
  m_pRawData = bytes;
  m_nCurrOffset = UINT(kHeaderSize + m_nGlobalCTSize);
  const UINT frames = GetFramesCount();
  if (frames == 0) {
    m_pRawData = nullptr;
    return FALSE;
  }
  // One frame needs no animation, so the whole file is decoded directly and Draw renders it once.
  if (frames == 1) {
    m_pRawData = nullptr;
    m_hPicture = corvane::ui::LoadBitmapFromBytes(data, size);
    if (!m_hPicture) return FALSE;
    return PrepareDC(m_PictureSize.cx, m_PictureSize.cy);
  }

  // The count walked to the end, so the offset goes back to the first block before extraction.
  m_nCurrOffset = UINT(kHeaderSize + m_nGlobalCTSize);
  TFrame frame;
  while (ExtractNextFrame(&frame)) {
    // Frames without a bitmap, such as plain text, empty frames or failed decodes, are dropped
    // here.
    if (frame.m_hBitmap) m_arrFrames.push_back(frame);
  }
  m_pRawData = nullptr;
  if (m_arrFrames.empty()) return FALSE;
  return PrepareDC(m_PictureSize.cx, m_PictureSize.cy);
}

// Sizes the control to the picture, then builds the surface: a memory DC with a bitmap of that
// size selected into it.
BOOL CPictureEx::PrepareDC(int nWidth, int nHeight) {
  if (nWidth <= 0 || nHeight <= 0) return FALSE;
  if (GetSafeHwnd()) SetWindowPos(nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER);
  std::lock_guard<std::mutex> lock(m_surfaceLock);
  if (!m_MemDC.CreateCompatibleDC(nullptr)) return FALSE;
  m_hBitmap = ::CreateCompatibleBitmap(m_MemDC.GetSafeHdc(), nWidth, nHeight);
  if (!m_hBitmap) {
    m_MemDC.DeleteDC();
    return FALSE;
  }
  // The displaced bitmap is kept so UnLoad can put it back before deleting the DC.
  m_hOldBitmap = m_MemDC.SelectObject(static_cast<HGDIOBJ>(m_hBitmap));
  // This colour is used from now on by disposal 2 and by the clear when the animation wraps.
  m_clrBackground = GetSysColor(COLOR_BTNFACE);
  // The surface starts in the menu colour (brush value COLOR_MENU + 1).
  m_MemDC.FillSolidRect(0, 0, nWidth, nHeight, GetSysColor(COLOR_MENU));
  // Draw does nothing until this flag is set.
  m_bIsInitialized = TRUE;
  return TRUE;
}

// ---- drawing ---------------------------------------------------------------

BOOL CPictureEx::RenderLocked(HBITMAP bitmap, int x, int y, int cx, int cy, BOOL transparent) {
  // Callers hold m_surfaceLock. The whole source bitmap is stretched into the target rectangle,
  // with the key colour left out when transparent is set.
  if (!bitmap || !m_MemDC.GetSafeHdc()) return FALSE;
  BITMAP bm{};
  if (::GetObject(bitmap, sizeof(bm), &bm) == 0) return FALSE;
  CDC src;
  if (!src.CreateCompatibleDC(&m_MemDC)) return FALSE;
  HGDIOBJ old = src.SelectObject(static_cast<HGDIOBJ>(bitmap));
  BOOL ok = transparent
                ? m_MemDC.TransparentBlt(x, y, cx, cy, &src, 0, 0, bm.bmWidth, bm.bmHeight, kTransparentKey)
                : m_MemDC.StretchBlt(x, y, cx, cy, &src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  if (old) src.SelectObject(old);
  src.DeleteDC();
  return ok;
}

void CPictureEx::RepaintAsync() {
  if (corvane::ui::IsGuiThread()) {
    // On the GUI thread the window can be invalidated directly, without erasing.
    if (m_hWnd) Invalidate(FALSE);
    return;
  }
  // From the animation thread only a queued repaint: the GUI thread may be
  // waiting for it in Stop, and the window may be torn down with its dialog
  // at any moment, so it is looked at on the GUI thread alone. The token
  // tells the queued call whether this object still exists.
  std::shared_ptr<Alive> alive = m_alive;
  // The lambda holds its own copy of the token, so the token outlives this object.
  corvane::ui::PostToGuiThread([alive] {
    std::lock_guard<std::mutex> lock(alive->lock);
    if (alive->self && alive->self->m_hWnd) alive->self->Invalidate(FALSE);
  });
}

// A still picture is rendered once and the result returned; for an animation this only starts the
// thread and returns FALSE whether it started or was already playing.
BOOL CPictureEx::Draw() {
  if (!m_bIsInitialized) return FALSE;
  if (m_hPicture) {
    BOOL ok;
    {
      std::lock_guard<std::mutex> lock(m_surfaceLock);
      ok = RenderLocked(m_hPicture, 0, 0, m_PictureSize.cx, m_PictureSize.cy, FALSE);
    }
    if (ok) RepaintAsync();
    return ok;
  }
  if (m_arrFrames.size() >= 2) {
    if (m_hThread) return FALSE;  // already playing
    // Flag and event are cleared so a new thread does not see a leftover stop request.
    m_bExitThread = FALSE;
    ResetEvent(m_hExitEvent);
    // The thread uses this object, so it must be joined before the object goes away; UnLoad and
    // OnDestroy both do so through Stop.
    m_hThread = CreateThread(nullptr, 0, &CPictureEx::_ThreadAnimation, this, 0, nullptr);
  }
  return FALSE;
}

DWORD WINAPI CPictureEx::_ThreadAnimation(LPVOID param) {
  static_cast<CPictureEx*>(param)->ThreadAnimation();
  return 0;
}

// Callers hold m_surfaceLock. Frees the area saved for disposal 3, putting its old bitmap back
// before the DC is deleted.
void CPictureEx::FreeSaveAreaLocked() {
  if (m_DispMemDC.GetSafeHdc()) {
    if (m_hDispOldBM) m_DispMemDC.SelectObject(m_hDispOldBM);
    m_DispMemDC.DeleteDC();
  }
  if (m_hDispMemBM) ::DeleteObject(m_hDispMemBM);
  m_hDispMemBM = nullptr;
  m_hDispOldBM = nullptr;
}

// Each pass saves the area under a disposal-3 frame, draws the frame, asks for a repaint, waits
// for its delay, applies its disposal and moves on; after the last frame the surface is cleared
// and play restarts at frame 0.
void CPictureEx::ThreadAnimation() {
  m_bIsPlaying = TRUE;
  while (!m_bExitThread) {
    // The reference stays valid because the frame list changes only in UnLoad, after Stop has
    // joined this thread.
    const TFrame& frame = m_arrFrames[m_nCurrFrame];
    if (frame.m_hBitmap) {
      BOOL drawn;
      {
        std::lock_guard<std::mutex> lock(m_surfaceLock);
        // Disposal 3 restores what lay under the frame, so that area is copied before drawing over
        // it.
        if (frame.m_nDisposal == 3) {
          FreeSaveAreaLocked();
          if (m_DispMemDC.CreateCompatibleDC(&m_MemDC)) {
            m_hDispMemBM = ::CreateCompatibleBitmap(m_MemDC.GetSafeHdc(), frame.m_nWidth, frame.m_nHeight);
            if (m_hDispMemBM) {
              m_hDispOldBM = m_DispMemDC.SelectObject(static_cast<HGDIOBJ>(m_hDispMemBM));
              m_DispMemDC.BitBlt(0, 0, frame.m_nWidth, frame.m_nHeight, &m_MemDC, frame.m_nLeft, frame.m_nTop,
                                 SRCCOPY);
            }
          }
        }
        drawn = RenderLocked(frame.m_hBitmap, frame.m_nLeft, frame.m_nTop, frame.m_nWidth, frame.m_nHeight,
                             frame.m_bTransparent);
      }
      if (drawn) RepaintAsync();
    }
    if (m_bExitThread) break;
    // Stop sets the event, so a long delay does not hold up the join.
    WaitForSingleObject(m_hExitEvent, FrameWaitMs(frame.m_nDelay));
    if (m_bExitThread) break;

    {
      std::lock_guard<std::mutex> lock(m_surfaceLock);
      if (frame.m_nDisposal == 2) {
        m_MemDC.FillSolidRect(frame.m_nLeft, frame.m_nTop, frame.m_nWidth, frame.m_nHeight, m_clrBackground);
      } else if (frame.m_nDisposal == 3 && m_hDispMemBM) {
        m_MemDC.BitBlt(frame.m_nLeft, frame.m_nTop, frame.m_nWidth, frame.m_nHeight, &m_DispMemDC, 0, 0,
                       SRCCOPY);
        FreeSaveAreaLocked();
      }
    }

    UINT next = m_nCurrFrame + 1;
    // Example with three frames: 0, 1, 2, then back to 0 on a freshly cleared surface.
    if (next >= m_arrFrames.size()) {
      next = 0;
      std::lock_guard<std::mutex> lock(m_surfaceLock);
      m_MemDC.FillSolidRect(0, 0, m_PictureSize.cx, m_PictureSize.cy, m_clrBackground);
    }
    m_nCurrFrame = next;
  }
  m_bIsPlaying = FALSE;
}

void CPictureEx::Stop() {
  m_bIsPlaying = FALSE;
  // The flag is set before the event, so the thread sees it once woken.
  m_bExitThread = TRUE;
  if (m_hExitEvent) SetEvent(m_hExitEvent);
  if (m_hThread) {
    // The thread only waits on the exit event and the surface lock, so it
    // ends at once; it is joined in any case, as it draws on this object.
    if (WaitForSingleObject(m_hThread, kStopTimeoutMs) != WAIT_OBJECT_0) {
      WaitForSingleObject(m_hThread, INFINITE);
    }
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  // Cleared so a later Draw can start a new thread.
  if (m_hExitEvent) ResetEvent(m_hExitEvent);
  m_bExitThread = FALSE;
}

void CPictureEx::UnLoad() {
  // The thread is stopped first, so nothing draws with frames or surface while they are freed.
  Stop();
  if (m_hPicture) ::DeleteObject(m_hPicture);
  m_hPicture = nullptr;
  // Frame bitmaps belong to the control.
  for (TFrame& f : m_arrFrames) {
    if (f.m_hBitmap) ::DeleteObject(f.m_hBitmap);
  }
  m_arrFrames.clear();
  {
    std::lock_guard<std::mutex> lock(m_surfaceLock);
    FreeSaveAreaLocked();
    if (m_MemDC.GetSafeHdc()) {
      if (m_hOldBitmap) m_MemDC.SelectObject(m_hOldBitmap);
      m_MemDC.DeleteDC();
    }
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
  }
  m_PaintRect = RECT{0, 0, 0, 0};
  m_PictureSize = SIZE{0, 0};
  m_clrBackground = 0x00FFFFFF;
  m_nCurrFrame = 0;
  m_nDataSize = 0;
  m_nCurrOffset = 0;
  m_nGlobalCTSize = 0;
  m_bIsGIF = FALSE;
  m_bIsPlaying = FALSE;
  m_bExitThread = FALSE;
  m_bIsInitialized = FALSE;
  m_pRawData = nullptr;
}

// Returns CLR_INVALID when no surface exists.
COLORREF CPictureEx::GetSurfacePixel(int x, int y) {
  std::lock_guard<std::mutex> lock(m_surfaceLock);
  if (!m_MemDC.GetSafeHdc()) return CLR_INVALID;
  return m_MemDC.GetPixel(x, y);
}

void CPictureEx::PaintTo(CDC* dc) {
  if (!dc) return;
  std::lock_guard<std::mutex> lock(m_surfaceLock);
  if (!m_MemDC.GetSafeHdc()) return;
  const CRect pr(m_PaintRect);
  // An empty m_PaintRect copies the whole picture; otherwise only that part goes to the origin:
  // (10, 10, 60, 40) copies 50 by 30 pixels from (10, 10).
  if (pr.IsRectEmpty()) {
    dc->BitBlt(0, 0, m_PictureSize.cx, m_PictureSize.cy, &m_MemDC, 0, 0, SRCCOPY);
  } else {
    dc->BitBlt(0, 0, pr.Width(), pr.Height(), &m_MemDC, pr.left, pr.top, SRCCOPY);
  }
}

void CPictureEx::OnPaint() {
  CPaintDC dc(this);
  PaintTo(&dc);
}

void CPictureEx::OnDestroy() {
  // The thread is stopped when the window goes away; the surface and frames stay until UnLoad.
  Stop();
  CStatic::OnDestroy();
}
