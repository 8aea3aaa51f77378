/*
 * Implements the grid object: one block of cells stored row by row, with resizing, copying,
 * shuffling, row sorting and region transfer on top of it. Whenever cells is set, width times
 * height is the number of cells in the block, and the release loops depend on that. Resize and
 * Sort build a new block and move cells into it byte for byte, so each string keeps a single
 * owner. Single-cell arithmetic lives in DsGrid_CellOp, which the region transfer calls for each
 * pair of cells.
 */
#include "Support/Support_Data_Structures_Grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/Base_Random.h"

namespace {

size_t CellBytes(int64_t w, int64_t h) { return sizeof(ScriptValue) * static_cast<size_t>(w * h); }

// Releases what the cells own but not the block; the callers then clear or free that memory.
void ReleaseCells(ScriptValue* cells, int64_t n) {
  for (int64_t i = 0; i < n; ++i) FreeValue(&cells[i]);
}

// The row order of a sort: each row's key cell reduced to a rank and a value,
// giving a total order (the plain comparison of mixed kinds and NaN is not).
struct SortKey {
  int rank;  // 0 other kinds, 1 string without text, 2 string, 3 real, 4 NaN
  double real;
  const char* text;
};

// The key borrows the cell's text pointer, so the cells must stay untouched until the sort of the
// row indices is over.
SortKey KeyOf(const ScriptValue* cell) {
  if (cell->kind == VALUE_REAL) return {std::isnan(cell->real) ? 4 : 3, cell->real, nullptr};
  if (cell->kind == VALUE_STRING) return {cell->str ? 2 : 1, 0.0, cell->str};
  return {0, 0.0, nullptr};
}

// -1, 0 or 1 in ascending order.
int CompareKeys(const SortKey& a, const SortKey& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.rank == 3) return a.real < b.real ? -1 : (b.real < a.real ? 1 : 0);
  if (a.rank == 2) {
    int c = std::strcmp(a.text, b.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Cells of other kinds, strings without text and NaN tie within their rank, which leaves their
  // rows in the order they had.
  return 0;
}

// Stable bottom-up merge sort of row indices.
void SortRows(int32_t* rows, int32_t n, const SortKey* keys, int direction) {
  auto* scratch = static_cast<int32_t*>(MEM_ALLOC_NOCLEAR(sizeof(int32_t) * static_cast<size_t>(n)));
  int32_t* from = rows;
  int32_t* to = scratch;
  // Runs of length width are merged in pairs and the two buffers swap roles after each pass. Five
  // rows take passes of width 1, 2 and 4; after the third the result lies in scratch, hence the
  // copy back below.
  for (int32_t width = 1; width < n; width *= 2) {
    for (int32_t lo = 0; lo < n; lo += 2 * width) {
      int32_t mid = std::min(lo + width, n);
      int32_t hi = std::min(lo + 2 * width, n);
      int32_t i = lo, j = mid, k = lo;
      // The right run wins only when it is strictly ahead, which keeps the sort stable. Direction
      // flips the comparison instead of the finished order, so ties stay stable when descending
      // too.
      while (i < mid && j < hi)
        to[k++] = CompareKeys(keys[from[j]], keys[from[i]]) * direction < 0 ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
    }
    std::swap(from, to);
  }
  if (from != rows) std::memcpy(rows, from, sizeof(int32_t) * static_cast<size_t>(n));
  MemoryManager_Free(scratch);
}

}  // namespace

// The product is formed in 64 bits, so two 32-bit sides cannot overflow it. 8192 x 8192 is exactly
// the limit and passes; a zero side passes as well.
bool DsGrid_SizeAllowed(int64_t w, int64_t h) { return w >= 0 && h >= 0 && w * h <= DS_GRID_MAX_CELLS; }

void DsGrid_CellOp(DsGridOp op, ScriptValue* cell, const ScriptValue* value) {
  switch (op) {
    case DS_GRID_SET:
      Value_Copy(cell, value);
      break;
    case DS_GRID_ADD:
      if (cell->kind == VALUE_REAL && value->kind == VALUE_REAL) {
        cell->real = cell->real + value->real;
      } else if (cell->kind == VALUE_STRING && value->kind == VALUE_STRING) {
        // Joined in full: no fixed-size area to overflow or cut short.
        const char* a = cell->str ? cell->str : "";
        const char* b = value->str ? value->str : "";
        size_t na = std::strlen(a), nb = std::strlen(b);
        // The joined text is complete before the cell gives up its old one, so cell and value may
        // be the same. "ab" and "cde" need 2 + 3 + 1 bytes, the last copied along with b.
        auto* joined = static_cast<char*>(MEM_ALLOC_NOCLEAR(na + nb + 1));
        std::memcpy(joined, a, na);
        std::memcpy(joined + na, b, nb + 1);
        Value_SetStringOwned(cell, joined);
      } else {
        Value_Copy(cell, value);
      }
      break;
    case DS_GRID_MULTIPLY:
      if (cell->kind == VALUE_REAL && value->kind == VALUE_REAL) cell->real = value->real * cell->real;
      break;
  }
}

CDS_Grid::CDS_Grid(int32_t w, int32_t h) {
  SetSize(w, h);
  // SetSize records 0 x 0 when a side is zero, so the requested numbers are put back: a 0 x 5 grid
  // has no cells but reports height 5.
  width = w;
  height = h;
}

void CDS_Grid::SetSize(int32_t w, int32_t h) {
  // Has to use the old width and height, so it comes before either changes. The memset below then
  // turns the released cells into real 0.
  if (cells) ReleaseCells(cells, int64_t{width} * height);
  if (w > 0 && h > 0) {
    MemoryManager_SetLength(&cells, CellBytes(w, h), __FILE__, __LINE__);
    std::memset(static_cast<void*>(cells), 0, CellBytes(w, h));
    width = w;
    height = h;
  } else {
    MemoryManager_Free(cells);
    cells = nullptr;
    width = 0;
    height = 0;
  }
}

void CDS_Grid::SetCell(int32_t x, int32_t y, const ScriptValue* value) { Value_Copy(Cell(x, y), value); }

void CDS_Grid::CopyFrom(const CDS_Grid* source) {
  // Onto itself the reset would wipe the cells before they were read.
  if (source == this) return;
  SetSize(source->width, source->height);
  // Restores the source's numbers for a grid without cells, which SetSize has just reduced to 0 x
  // 0.
  width = source->width;
  height = source->height;
  if (!cells) return;
  int64_t n = int64_t{width} * height;
  for (int64_t i = 0; i < n; ++i) Value_Copy(&cells[i], &source->cells[i]);
}

void CDS_Grid::Resize(int32_t w, int32_t h) {
  ScriptValue* old = cells;
  int32_t ow = width, oh = height;
  ScriptValue* fresh = (w > 0 && h > 0) ? static_cast<ScriptValue*>(MEM_ALLOC(CellBytes(w, h))) : nullptr;
  if (old && fresh) {
    int32_t cw = std::min(ow, w), ch = std::min(oh, h);
    for (int32_t y = 0; y < ch; ++y) {
      for (int32_t x = 0; x < cw; ++x) {
        // The index depends on the width, so cells change position. From 3 x 2 to 2 x 4, cell (1,
        // 1) goes from index 4 to index 3, column 2 is released with the old block, and rows 2 and
        // 3 are new.
        ScriptValue* from = &old[x + int64_t{y} * ow];
        fresh[x + int64_t{y} * w] = *from;  // moved: the old cell owns nothing now
        Value_Moved(&fresh[x + int64_t{y} * w], from);
        // Without this reset, ReleaseCells below would free a string that the new block now owns.
        from->v64 = 0;
        from->kind = VALUE_REAL;
      }
    }
  }
  if (old) {
    ReleaseCells(old, int64_t{ow} * oh);
    MemoryManager_Free(old);
  }
  cells = fresh;
  width = w;
  height = h;
}

void CDS_Grid::Clear(const ScriptValue* value) {
  if (!cells) return;
  ScriptValue v = Value_MakeUndefined();
  Value_Copy(&v, value);  // value may be one of our own cells
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) Value_Copy(Cell(x, y), &v);
  ReleaseValue(&v);
}

void CDS_Grid::Shuffle() {
  if (!cells) return;
  int64_t swaps = int64_t{8} * width * height;
  for (int64_t n = 0; n < swaps; ++n) {
    // All four draws happen even when the pair turns out to be one cell, so a 3 x 2 grid makes 48
    // rounds and 192 draws whatever comes up. Reordering the draws changes the result for a given
    // random sequence.
    int32_t x1 = Random_Int(width);
    int32_t x2 = Random_Int(width);
    int32_t y1 = Random_Int(height);
    int32_t y2 = Random_Int(height);
    if (x1 == x2 && y1 == y2) continue;
    Value_Swap(Cell(x1, y1), Cell(x2, y2));
  }
}

void CDS_Grid::Sort(int32_t column, bool ascending) {
  if (!cells || column < 0 || column >= width) return;
  auto* keys = static_cast<SortKey*>(MEM_ALLOC_NOCLEAR(sizeof(SortKey) * static_cast<size_t>(height)));
  auto* rows = static_cast<int32_t*>(MEM_ALLOC_NOCLEAR(sizeof(int32_t) * static_cast<size_t>(height)));
  for (int32_t y = 0; y < height; ++y) {
    keys[y] = KeyOf(Cell(column, y));
    rows[y] = y;
  }
  SortRows(rows, height, keys, ascending ? 1 : -1);
  // Rows move whole: ownership of each cell goes with its bytes.
  auto* sorted = static_cast<ScriptValue*>(MEM_ALLOC_NOCLEAR(CellBytes(width, height)));
  size_t rowBytes = sizeof(ScriptValue) * static_cast<size_t>(width);
  for (int32_t y = 0; y < height; ++y) {
    // rows[y] is the old row that ends up at y: key values 3, 1, 2 in ascending order give rows 1,
    // 2, 0.
    std::memcpy(static_cast<void*>(&sorted[int64_t{y} * width]), Cell(0, rows[y]), rowBytes);
    for (int32_t x = 0; x < width; ++x) Value_Moved(&sorted[int64_t{y} * width + x], Cell(x, rows[y]));
  }
  // Frees only the block. Releasing the cells here would destroy strings that sorted has taken
  // over.
  MemoryManager_Free(cells);
  cells = sorted;
  MemoryManager_Free(rows);
  MemoryManager_Free(keys);
}

void CDS_Grid::GridRegionOp(DsGridOp op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t xpos, int32_t ypos) {
  if (!cells || !source->cells) return;
  // Clipping to the source does not shift the target: with x1 = -2 and xpos = 0, source column 0
  // still lands in column 0.
  int64_t g = std::max<int64_t>(std::min(x1, x2), 0);
  int64_t end = std::min<int64_t>(std::max(x1, x2), source->width - 1);
  int64_t l = std::max<int64_t>(std::min(y1, y2), 0);
  int64_t last = std::min<int64_t>(std::max(y1, y2), source->height - 1);
  int64_t xp = xpos, yp = ypos;
  // A negative target position skips the source cells that would fall outside: x1 = 1 with xpos =
  // -2 starts reading at column 3 and writes it to column 0.
  if (xp < 0) {
    g -= xp;
    xp = 0;
  }
  if (yp < 0) {
    l -= yp;
    yp = 0;
  }
  // Limits the region to the room left in the target. With width 5 and xp 3, only two columns from
  // g on fit; a position past the edge leaves nothing and returns below.
  end = std::min(end, g + (width - 1 - xp));
  last = std::min(last, l + (height - 1 - yp));
  if (g > end || l > last) return;
  // Walk away from the target so that, within one grid, every source cell is
  // read before anything is written over it.
  bool columnsDown = g < xp;
  bool rowsDown = l < yp;
  for (int64_t ci = 0; ci <= end - g; ++ci) {
    int64_t i = columnsDown ? end - ci : g + ci;
    for (int64_t ri = 0; ri <= last - l; ++ri) {
      int64_t j = rowsDown ? last - ri : l + ri;
      int64_t dx = xp + i - g, dy = yp + j - l;
      if (dx < 0 || dx >= width || dy < 0 || dy >= height) continue;
      DsGrid_CellOp(op, &cells[dx + dy * width], &source->cells[i + j * source->width]);
    }
  }
}
