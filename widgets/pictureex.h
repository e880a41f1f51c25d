// CPictureEx: a static control that shows a picture and plays an animated
// GIF on a thread of its own, with the delays and disposal methods the GIF
// states. A picture that is not a GIF, or a one-frame GIF, is shown still.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/types.h"
#include "ui/afxwin.h"

class CPictureEx : public CStatic {
 public:
  // Resource that holds the busy animation.
  static constexpr int kGifResourceId = 203;
  static constexpr const char* kGifResourceType = "IDR_GIF";
  // Longest wait for the animation thread when stopping.
  static constexpr DWORD kStopTimeoutMs = 5000;
  // Delay of a frame without a graphic control block.
  static constexpr UINT kNoDelay = 0xFFFFFFFFu;

  struct TFrame {
    HBITMAP m_hBitmap = nullptr;  // decoded frame, owned
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLeft = 0;
    int m_nTop = 0;
    UINT m_nDelay = kNoDelay;  // hundredths of a second
    UINT m_nDisposal = 0;      // 0..7
    BOOL m_bTransparent = FALSE;  // drawn keyed on kTransparentKey
  };

  enum GIFBlockType {
    BLOCK_UNKNOWN,
    BLOCK_APPEXT,
    BLOCK_COMMEXT,
    BLOCK_CONTROLEXT,
    BLOCK_PLAINTEXT,
    BLOCK_IMAGE,
    BLOCK_TRAILER,
  };

  // The GIF block walk over raw bytes. Every read is bounded by size.
  // Type of the block at offset.
  static GIFBlockType GetNextBlock(const BYTE* data, size_t size, size_t offset);
  // Length of the run of data sub-blocks at offset including its zero
  // terminator; 0 when the run is cut off by the end of the data.
  static int GetSubBlocksLen(const BYTE* data, size_t size, size_t offset);
  // Length of the block at offset; -1 for an unknown block, 0 when the block
  // cannot be measured inside the data.
  static int GetNextBlockLen(const BYTE* data, size_t size, size_t offset);

  CPictureEx();
  ~CPictureEx() override;

  // Loads the busy animation from the program's resources.
  BOOL LoadFromResource();
  // Loads a picture from its bytes (GIF, or any image the class library
  // reads). Stops and unloads what was there.
  BOOL Load(const void* data, size_t size);
  // Shows the picture: a still picture is drawn once; an animation starts
  // its thread (and the call returns FALSE, as callers expect).
  BOOL Draw();
  // Stops the animation thread and joins it.
  void Stop();
  // Stops and frees everything; back to the state after construction.
  void UnLoad();

  BOOL IsGIF() const { return m_bIsGIF; }
  BOOL IsAnimating() const { return m_bIsPlaying.load(); }
  BOOL IsThreadRunning() const { return m_hThread != nullptr; }
  BOOL IsPrepared() const { return m_bIsInitialized; }
  size_t GetFrameCount() const { return m_arrFrames.size(); }
  const TFrame& GetFrame(size_t i) const { return m_arrFrames[i]; }
  CSize GetSize() const { return CSize(m_PictureSize.cx, m_PictureSize.cy); }
  COLORREF GetBkColor() const { return m_clrBackground; }
  UINT GetCurrentFrame() const { return m_nCurrFrame.load(); }
  // Colour of the surface at (x, y) (CLR_INVALID without a surface).
  COLORREF GetSurfacePixel(int x, int y);
  // Copies the shown part of the surface onto dc at (0, 0).
  void PaintTo(CDC* dc);

  // Wait in milliseconds for a frame delay in hundredths of a second.
  static DWORD FrameWaitMs(UINT delay);

  afx_msg void OnPaint() override;
  afx_msg void OnDestroy() override;

 protected:
  // Frames with GIF transparency are decoded over this colour and drawn
  // keyed on it.
  static constexpr COLORREF kTransparentKey = 0x00FF00FF;

  RECT m_PaintRect = {0, 0, 0, 0};
  SIZE m_PictureSize = {0, 0};
  COLORREF m_clrBackground = 0x00FFFFFF;
  std::atomic<UINT> m_nCurrFrame{0};
  UINT m_nDataSize = 0;
  UINT m_nCurrOffset = 0;
  int m_nGlobalCTSize = 0;
  BOOL m_bIsGIF = FALSE;
  std::atomic<BOOL> m_bIsPlaying{FALSE};
  std::atomic<BOOL> m_bExitThread{FALSE};
  BOOL m_bIsInitialized = FALSE;
  CDC m_MemDC;      // the surface
  CDC m_DispMemDC;  // area saved under a frame (disposal 3)
  HBITMAP m_hDispMemBM = nullptr;
  HGDIOBJ m_hDispOldBM = nullptr;
  HBITMAP m_hBitmap = nullptr;  // bitmap of the surface
  HGDIOBJ m_hOldBitmap = nullptr;
  HANDLE m_hThread = nullptr;
  HANDLE m_hExitEvent = nullptr;
  HBITMAP m_hPicture = nullptr;  // still picture
  const BYTE* m_pRawData = nullptr;  // the data while loading
  std::vector<TFrame> m_arrFrames;
  // Guards the surface: the thread draws into it while OnPaint reads it.
  std::mutex m_surfaceLock;
  // Lets a repaint queued by the thread find out whether this object still
  // exists when the GUI thread gets to it.
  struct Alive {
    explicit Alive(CPictureEx* p) : self(p) {}
    std::mutex lock;
    CPictureEx* self;
  };
  std::shared_ptr<Alive> m_alive = std::make_shared<Alive>(this);

  BOOL PrepareDC(int nWidth, int nHeight);
  // Skips the block at the current offset; FALSE when it cannot be skipped.
  BOOL SkipNextBlock();
  // Where the parts of one graphic block lie in the data.
  struct TGraphicBlock {
    UINT m_nStart = 0;    // its control block, or its data block
    UINT m_nControl = 0;  // its graphic control block; 0 = none
    UINT m_nData = 0;     // its image or plain-text block
    UINT m_nEnd = 0;      // just after it
    GIFBlockType m_nType = BLOCK_UNKNOWN;  // of the data block
  };
  // Walks one graphic block (control block, other extensions, image or
  // plain text) and leaves the offset after it; FALSE at a trailer, an
  // unknown block or the end.
  BOOL NextGraphicBlock(TGraphicBlock* block);
  BOOL SkipNextGraphicBlock() { return NextGraphicBlock(nullptr); }
  // Counts the graphic blocks from the current offset.
  UINT GetFramesCount();
  // Cuts the next frame into a one-frame GIF and decodes it.
  BOOL ExtractNextFrame(TFrame* frame);
  void ThreadAnimation();
  static DWORD WINAPI _ThreadAnimation(LPVOID param);
  // Draws bitmap into the surface at (x, y) in cx by cy; call with the lock.
  BOOL RenderLocked(HBITMAP bitmap, int x, int y, int cx, int cy, BOOL transparent);
  void FreeSaveAreaLocked();
  void RepaintAsync();

  DECLARE_MESSAGE_MAP()
};
