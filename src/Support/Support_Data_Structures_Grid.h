#pragma once
// Grids: two-dimensional tables of script values. The cell of column x and
// row y is cells[x + y * width]; a new or cleared cell is real 0.
//
// Single-cell reads and writes come in a checking form (missing grid and
// out-of-range coordinates reported) and a non-checking form for release
// mode, which prints nothing; the non-checking form still refuses a missing
// grid or coordinates outside it silently rather than touch foreign memory.
#include <cstdint>

#include "Support/Support_Data_Structures.h"

// Cell operations of DsGrid_CellOp and the region, disk and grid-region forms.
enum DsGridOp : int {
  DS_GRID_SET = 1,
  DS_GRID_ADD = 2,
  DS_GRID_MULTIPLY = 3,
};
enum DsGridStat : int {
  DS_GRID_SUM,
  DS_GRID_MAX,
  DS_GRID_MIN,
  DS_GRID_MEAN,
};
enum DsGridFind : int {
  DS_GRID_FIND_EXISTS,
  DS_GRID_FIND_X,
  DS_GRID_FIND_Y,
};

// Grids of more cells than this are refused (cells are 16 bytes each and one
// managed block holds them all).
constexpr int64_t DS_GRID_MAX_CELLS = int64_t{1} << 26;

class CDS_Grid : public DS_Managed {
 public:
  ScriptValue* cells = nullptr;  // null when the grid has no cells
  int32_t width = 0;
  int32_t height = 0;

  // A size with a zero side has no cells but keeps the given numbers. The
  // caller keeps the sizes within DsGrid_SizeAllowed.
  CDS_Grid(int32_t w, int32_t h);
  ~CDS_Grid() { Free(); }
  CDS_Grid(const CDS_Grid&) = delete;
  CDS_Grid& operator=(const CDS_Grid&) = delete;

  bool HasCells() const { return cells != nullptr; }
  bool Inside(int32_t x, int32_t y) const {
    return cells && static_cast<uint32_t>(x) < static_cast<uint32_t>(width) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(height);
  }
  ScriptValue* Cell(int32_t x, int32_t y) const { return &cells[x + static_cast<int64_t>(y) * width]; }

  // Releases every cell; with both sides non-zero every cell becomes real 0,
  // otherwise the storage goes and the size is 0 x 0.
  void SetSize(int32_t w, int32_t h);
  void SetCell(int32_t x, int32_t y, const ScriptValue* value);
  void Free() { SetSize(0, 0); }
  // Takes source's size and a copy of every cell; onto itself, no change.
  void CopyFrom(const CDS_Grid* source);
  // Cells inside both the old and the new size keep their values, new ones
  // read 0.
  void Resize(int32_t w, int32_t h);
  void Clear(const ScriptValue* value);
  // 8 x width x height swaps of two cells drawn x1, x2, y1, y2.
  void Shuffle();
  // Reorders whole rows by the value in column; nothing when the column is
  // outside the grid. Ascending order: cells of other kinds, strings without
  // text, strings by their bytes, reals by value (NaN last); descending is the
  // reverse; rows whose cells rank equal keep their order.
  void Sort(int32_t column, bool ascending);
  // The cell operation from source's region (x1, y1)-(x2, y2) onto this grid
  // at (xpos, ypos); overlapping rectangles of one grid read each cell before
  // it is overwritten.
  void GridRegionOp(DsGridOp op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t xpos, int32_t ypos);
  // The text form (Support_Data_Structures_Text.h).
  char* WriteText() const;
  bool ReadText(const char* text, bool legacy);
};

// Whether a grid of this size may be made: no negative side and at most
// DS_GRID_MAX_CELLS cells.
bool DsGrid_SizeAllowed(int64_t w, int64_t h);

// Set: the cell becomes a copy. Add: reals add, strings join, other pairs set.
// Multiply: reals multiply, other pairs leave the cell alone.
void DsGrid_CellOp(DsGridOp op, ScriptValue* cell, const ScriptValue* value);

// ---- Handle-level operations (indices and coordinates already integers) ----

// A new grid in the lowest free grid slot, or -1 (reported) for a negative or
// oversized side.
int32_t DsGrid_Create(int32_t w, int32_t h);
CDS_Grid* DsGrid_Get(int32_t index);
CDS_Grid* DsGrid_GetOrReport(int32_t index);
void DsGrid_Destroy(int32_t index);
void DsGrid_Copy(int32_t destination, int32_t source);
// Sides are compared before rounding: 0 or less is the fatal error "Error: Can
// not resize a grid with a dimension of 0\n".
void DsGrid_Resize(int32_t index, double w, double h);
int32_t DsGrid_Width(int32_t index);   // 0 when missing
int32_t DsGrid_Height(int32_t index);  // 0 when missing
void DsGrid_Clear(int32_t index, const ScriptValue* value);

// The run-wide checking flag (initially on); release mode turns it off.
void DsGrid_SetChecking(bool on);
bool DsGrid_Checking();

// ds_grid_set, checking: a missing grid is reported; coordinates outside
// print "Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n" on
// the user console and change nothing.
void DsGrid_SetChecked(int32_t index, int32_t x, int32_t y, const ScriptValue* value);
void DsGrid_SetUnchecked(int32_t index, int32_t x, int32_t y, const ScriptValue* value);
// ds_grid_get, checking: a missing grid is reported (result left as passed);
// coordinates outside give real 0 silently.
void DsGrid_GetChecked(ScriptValue* result, int32_t index, int32_t x, int32_t y);
void DsGrid_GetUnchecked(ScriptValue* result, int32_t index, int32_t x, int32_t y);
// ds_grid_set_pre (result = the new value) and ds_grid_set_post (result = the
// old value), checking; on failure result is left as passed.
void DsGrid_SetPre(ScriptValue* result, int32_t index, int32_t x, int32_t y, const ScriptValue* value);
void DsGrid_SetPost(ScriptValue* result, int32_t index, int32_t x, int32_t y, const ScriptValue* value);
// ds_grid_add / ds_grid_multiply on one cell, checking like ds_grid_set.
void DsGrid_CellAt(DsGridOp op, int32_t index, int32_t x, int32_t y, const ScriptValue* value);

// The compiled scripts' accessors; they follow the checking flag. Reading
// outside the grid prints "Grid %d, index out of bounds reading [%d,%d] - size
// is [%d,%d]\n" and gives cell (0, 0), or a real 0 of its own when the grid
// has no cells; a missing grid is reported and gives null.
ScriptValue* DsGrid_GetCell(int32_t index, int32_t x, int32_t y);
void DsGrid_Set(int32_t index, int32_t x, int32_t y, const ScriptValue* value);

// Regions are (x1, y1)-(x2, y2), corners in either order, both ends included,
// clipped to the grid, visited x outer, y inner. Disks cover the cells with
// r * r >= (x - xm)^2 + (y - ym)^2.
void DsGrid_RegionOp(DsGridOp op, int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const ScriptValue* value);
void DsGrid_DiskOp(DsGridOp op, int32_t index, double xm, double ym, double r, const ScriptValue* value);
// Either grid missing is reported.
void DsGrid_GridRegionOp(DsGridOp op, int32_t destination, int32_t source, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2, int32_t xpos, int32_t ypos);
// Sum and mean over the real cells (0 when none); max and min among the cells
// of the first visited cell's kind (an empty area leaves result as passed).
void DsGrid_RegionStat(DsGridStat stat, ScriptValue* result, int32_t index, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2);
void DsGrid_DiskStat(DsGridStat stat, ScriptValue* result, int32_t index, double xm, double ym, double r);
// The first cell (visiting order) that DS_CompareValues finds equal: exists
// 1 / 0, its x or y / -1.
void DsGrid_RegionFind(DsGridFind what, ScriptValue* result, int32_t index, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, const ScriptValue* value);
void DsGrid_DiskFind(DsGridFind what, ScriptValue* result, int32_t index, double xm, double ym, double r,
                     const ScriptValue* value);
void DsGrid_Shuffle(int32_t index);
void DsGrid_Sort(int32_t index, int32_t column, bool ascending);

CDS_Grid** DS_GetGrids(int32_t* count);
void DsGrid_FreeAll();
