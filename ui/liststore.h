// The row store of the list control, shared by CListCtrl and its view
// (ui/listctrl.cpp only).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/listctrl.h"

namespace corvane::ui {

// Rows of a list control. The cells of a row live in one block: the end
// offset of each cell, then the texts back to back. A row of 57 mostly
// short cells costs one allocation, and a read of a cell touches one block.
class ListStore {
 public:
  class Cells {
   public:
    Cells() = default;
    Cells(Cells&& o) noexcept { *this = std::move(o); }
    Cells& operator=(Cells&& o) noexcept {
      block_ = std::move(o.block_);
      count_ = std::exchange(o.count_, 0);
      slots_ = std::exchange(o.slots_, 0);
      room_ = std::exchange(o.room_, 0);
      return *this;
    }
    Cells(const Cells& o) { *this = o; }
    Cells& operator=(const Cells& o) {
      if (this != &o) Rebuild(o.count_, [&](size_t i) { return o.Cell(i); });
      return *this;
    }
    size_t Count() const { return count_; }
    std::string_view Cell(size_t col) const {
      if (col >= count_) return {};
      const uint32_t b = col ? Ends()[col - 1] : 0;
      return std::string_view(Text() + b, Ends()[col] - b);
    }
    void SetCell(size_t col, std::string_view v) {
      uint32_t* ends = Ends();
      const uint32_t size = count_ ? ends[count_ - 1] : 0;
      if (col < count_) {
        const uint32_t b = col ? ends[col - 1] : 0, e = ends[col];
        if (v.size() == e - b) {
          // Same length (a renumbered row mostly): written in place.
          if (!v.empty()) std::memmove(Text() + b, v.data(), v.size());
          return;
        }
        // Within the block's room: the later texts move, nothing is allocated.
        if (size - (e - b) + v.size() <= room_ && !Views(v)) {
          char* text = Text();
          std::memmove(text + b + v.size(), text + e, size - e);
          if (!v.empty()) std::memcpy(text + b, v.data(), v.size());
          for (size_t k = col; k < count_; ++k) ends[k] = ends[k] - (e - b) + static_cast<uint32_t>(v.size());
          return;
        }
      } else if (col < slots_ && size + v.size() <= room_ && !Views(v)) {
        // A cell past the last (a row filled cell by cell): appended.
        if (!v.empty()) std::memcpy(Text() + size, v.data(), v.size());
        for (size_t k = count_; k < col; ++k) ends[k] = size;
        ends[col] = size + static_cast<uint32_t>(v.size());
        count_ = static_cast<uint32_t>(col + 1);
        return;
      }
      // A new block with room to grow: a row filled or rewritten cell by
      // cell seldom needs another.
      const size_t count = std::max<size_t>(count_, col + 1);
      const size_t grown = size - Cell(col).size() + v.size();
      Rebuild(count, [&](size_t i) { return i == col ? v : Cell(i); }, std::max<size_t>(count, 2 * slots_),
              std::max<size_t>(grown + kSpare, 2 * room_));
    }
    // Cells first.. first+count-1 from cell(i), the block rebuilt once.
    template <class CellAt>
    void SetCells(size_t first, size_t count, CellAt cell) {
      if (!count) return;
      Rebuild(std::max<size_t>(count_, first + count),
              [&](size_t i) { return i >= first && i < first + count ? std::string_view(cell(i - first)) : Cell(i); });
    }
    // An empty cell put before col (later cells move right); nothing when
    // the row has no cell at col.
    void InsertEmpty(size_t col) {
      if (col >= count_) return;
      Rebuild(count_ + 1, [&](size_t i) { return i < col ? Cell(i) : i == col ? std::string_view() : Cell(i - 1); });
    }
    // Cell col taken out (later cells move left).
    void Erase(size_t col) {
      if (col >= count_) return;
      Rebuild(count_ - 1, [&](size_t i) { return Cell(i < col ? i : i + 1); });
    }
    // Cells 0..count-1 from cell(i) in place of the present ones, in a new
    // block with places for at least count offsets and room for at least their
    // texts. cell may view the present block: it is freed only when the new
    // one is done.
    template <class CellAt>
    void Rebuild(size_t count, CellAt cell, size_t places = 0, size_t room = 0) {
      size_t size = 0;
      for (size_t i = 0; i < count; ++i) size += cell(i).size();
      places = std::max(places, count);
      room = std::max(room, size);
      std::unique_ptr<char[]> block(places ? new char[places * sizeof(uint32_t) + room] : nullptr);
      char* text = block.get() + places * sizeof(uint32_t);
      uint32_t at = 0;
      for (size_t i = 0; i < count; ++i) {
        const std::string_view c = cell(i);
        if (!c.empty()) std::memcpy(text + at, c.data(), c.size());
        at += static_cast<uint32_t>(c.size());
        std::memcpy(block.get() + i * sizeof(uint32_t), &at, sizeof at);
      }
      block_ = std::move(block);
      count_ = static_cast<uint32_t>(count);
      slots_ = static_cast<uint32_t>(places);
      room_ = static_cast<uint32_t>(room);
    }

    // Memory hints for a coming read of cell col: its offsets, then (once
    // those are likely in) its text.
    void PrefetchEnds(size_t col) const {
      if (col >= count_) return;
      if (col) Prefetch(Ends() + col - 1);
      Prefetch(Ends() + col);
    }
    void PrefetchText(size_t col) const {
      if (col >= count_) return;
      Prefetch(Text() + (col ? Ends()[col - 1] : 0));
    }
    // The compiler drops a plain __builtin_prefetch here as dead code.
    static void Prefetch(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
      asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
      __builtin_prefetch(p);
#endif
    }

   private:
    static constexpr size_t kSpare = 8;
    // The block comes from new[]: aligned for the offsets at its start.
    uint32_t* Ends() const { return reinterpret_cast<uint32_t*>(block_.get()); }
    char* Text() const { return block_.get() + slots_ * sizeof(uint32_t); }
    // v is a view of this block (moving texts in place would change it).
    bool Views(std::string_view v) const {
      const std::less<const char*> before;
      return !before(v.data(), block_.get()) && before(v.data(), Text() + room_);
    }
    std::unique_ptr<char[]> block_;
    uint32_t count_ = 0;  // cells
    uint32_t slots_ = 0;  // offsets the block has place for
    uint32_t room_ = 0;   // bytes the texts may take
  };
  struct Row {
    Cells cells;
    std::vector<int> subImages;     // per column, only when set
    int image = 0;
    bool checked = false;
    UINT state = 0;                 // LVIS_SELECTED | LVIS_FOCUSED
    DWORD_PTR data = 0;

    std::string_view Cell(size_t col) const { return cells.Cell(col); }
    void SetCell(size_t col, std::string_view v) { cells.SetCell(col, v); }
    template <class CellAt>
    void SetCells(size_t first, size_t count, CellAt cell) {
      cells.SetCells(first, count, cell);
    }
    // A new row of cells 0..count-1.
    template <class CellAt>
    static Row WithCells(size_t count, CellAt cell) {
      Row r;
      r.cells.Rebuild(count, [&](size_t i) { return std::string_view(cell(i)); });
      return r;
    }
  };
  struct Column {
    std::string text;
    int fmt = LVCFMT_LEFT;
    int width = 60;
    HBITMAP hbm = nullptr;  // HDF_BITMAP picture (the caller's)
  };

  mutable std::recursive_mutex mutex;
  std::vector<Row> rows;
  std::vector<Column> cols;
  DWORD exStyle = 0;
  DWORD style = 0;
  int selectionMark = -1;
  CImageList* small = nullptr;
  COLORREF bk = 0xFFFFFF, textBk = 0xFFFFFF, textColour = 0;

  // Set by writers, consumed by the GUI-thread flush.
  bool rowsChanged = false;     // row count or order
  bool appendOnly = true;       // ... and only appends since the last flush
  bool colsChanged = false;
  bool stateChanged = false;    // selection / focus set by the program
  std::atomic<bool> flushPending{false};
  std::function<void()> post;   // queues a flush on the GUI thread

  void Touch() {
    if (post && !flushPending.exchange(true)) post();
  }
  bool Valid(int row) const { return row >= 0 && row < static_cast<int>(rows.size()); }
  // Rows are mostly walked in order (sorts, searches, exports): the same
  // cell of the rows a few ahead is fetched while this one is worked on,
  // as each row's block lies anywhere in memory.
  void Ahead(int row, int col) const {
    const size_t near = static_cast<size_t>(row) + 4, far = static_cast<size_t>(row) + 8;
    if (far < rows.size()) rows[far].cells.PrefetchEnds(static_cast<size_t>(col));
    if (near < rows.size()) rows[near].cells.PrefetchText(static_cast<size_t>(col));
  }
};

}  // namespace corvane::ui
