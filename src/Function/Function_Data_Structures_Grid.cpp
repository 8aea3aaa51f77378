// The grid built-ins. Indices and coordinates are rounded (halves to even)
// from the arguments' payloads; disk centres and radii stay real.
#include <string_view>

#include "Function/Function_Data_Structures.h"
#include "Function/Function_Data_Structures_Args.h"
#include "Support/Support_Data_Structures_Grid.h"

namespace {

using namespace dsfn;

// Where ds_grid_set and ds_grid_get sit in the built-in table, for the
// release-mode binder (-1 before registration): registration's, kept.
struct Kept {
  int setIndex = -1;
  int getIndex = -1;
};
// Written by Function_Data_Structures_Grid_Register and read by
// Function_Data_Structures_BindGridAccess, so registration has to run first for a rebinding to
// reach the two rows.
Kept kept;

// The number DsGrid_Create returns is what scripts hold as the handle. The other routines read it
// back with R, which rounds halves to even: 2.5 names grid 2 and 3.5 names grid 4.
BUILTIN(F_DsGridCreate) {
  Value_SetReal(result, DsGrid_Create(R(args, 0), R(args, 1)));
}

BUILTIN(F_DsGridDestroy) {
  DsGrid_Destroy(R(args, 0));
}

BUILTIN(F_DsGridCopy) {
  DsGrid_Copy(R(args, 0), R(args, 1));
}

// The sides are checked before rounding: 0 or less is fatal.
BUILTIN(F_DsGridResize) {
  // Rounding the sides here with R would turn 0.4 into 0 before that check sees it, so they are
  // passed as raw reals.
  DsGrid_Resize(R(args, 0), args[1].real, args[2].real);
}

BUILTIN(F_DsGridWidth) {
  Value_SetReal(result, DsGrid_Width(R(args, 0)));
}

BUILTIN(F_DsGridHeight) {
  Value_SetReal(result, DsGrid_Height(R(args, 0)));
}

BUILTIN(F_DsGridClear) {
  // The fill value is handed on by address and not read as a number here; the cell, region and
  // disk routines do the same with theirs.
  DsGrid_Clear(R(args, 0), &args[1]);
}

// ---- Single cells ------------------------------------------------------------------

BUILTIN(F_DsGridSet) {
  // The checking form, which registration places in the table. It has no argc test of its own,
  // unlike the release form below.
  DsGrid_SetChecked(R(args, 0), R(args, 1), R(args, 2), &args[3]);
}

// Release mode: no report and no message. A missing grid or a cell outside
// still writes nothing.
BUILTIN(F_DsGridSetUnchecked) {
  // A short call leaves before args[3] is touched, and does so silently, as the other release mode
  // failures do.
  if (argc < 4) return;
  DsGrid_SetUnchecked(R(args, 0), R(args, 1), R(args, 2), &args[3]);
}

BUILTIN(F_DsGridGet) {
  DsGrid_GetChecked(result, R(args, 0), R(args, 1), R(args, 2));
}

BUILTIN(F_DsGridGetUnchecked) {
  // On a short call the result keeps whatever it was preset to.
  if (argc < 3) return;
  DsGrid_GetUnchecked(result, R(args, 0), R(args, 1), R(args, 2));
}

// This and the post form pass result on as well as the value. Neither is rebound by release mode:
// only the ds_grid_set and ds_grid_get rows are switched.
BUILTIN(F_DsGridSetPre) {
  DsGrid_SetPre(result, R(args, 0), R(args, 1), R(args, 2), &args[3]);
}

BUILTIN(F_DsGridSetPost) {
  DsGrid_SetPost(result, R(args, 0), R(args, 1), R(args, 2), &args[3]);
}

// Shared by the single-cell operations: handle, two coordinates, then the operand at args[3]. The
// built-ins differ only in the op they pass.
void CellOp(DsGridOp op, const ScriptValue* args) {
  DsGrid_CellAt(op, R(args, 0), R(args, 1), R(args, 2), &args[3]);
}

BUILTIN(F_DsGridAdd) { CellOp(DS_GRID_ADD, args); }
BUILTIN(F_DsGridMultiply) { CellOp(DS_GRID_MULTIPLY, args); }

// ---- Regions, disks and grid regions ------------------------------------------------

void RegionOp(DsGridOp op, const ScriptValue* args) {
  DsGrid_RegionOp(op, R(args, 0), R(args, 1), R(args, 2), R(args, 3), R(args, 4), &args[5]);
}

BUILTIN(F_DsGridSetRegion) { RegionOp(DS_GRID_SET, args); }
BUILTIN(F_DsGridAddRegion) { RegionOp(DS_GRID_ADD, args); }
BUILTIN(F_DsGridMultiplyRegion) { RegionOp(DS_GRID_MULTIPLY, args); }

// A disk takes three numbers where a region takes four, so the operand is at args[4]. Centre and
// radius are not rounded: a radius of 1.5 stays 1.5, where R would make it 2.
void DiskOp(DsGridOp op, const ScriptValue* args) {
  DsGrid_DiskOp(op, R(args, 0), args[1].real, args[2].real, args[3].real, &args[4]);
}

BUILTIN(F_DsGridSetDisk) { DiskOp(DS_GRID_SET, args); }
BUILTIN(F_DsGridAddDisk) { DiskOp(DS_GRID_ADD, args); }
BUILTIN(F_DsGridMultiplyDisk) { DiskOp(DS_GRID_MULTIPLY, args); }

// (destination, source, x1, y1, x2, y2, xpos, ypos)
void GridRegionOp(DsGridOp op, const ScriptValue* args) {
  // There is no operand here, since the values come from the source grid. All eight arguments are
  // whole numbers, the last two being the position in the destination.
  DsGrid_GridRegionOp(op, R(args, 0), R(args, 1), R(args, 2), R(args, 3), R(args, 4), R(args, 5), R(args, 6),
                      R(args, 7));
}

BUILTIN(F_DsGridSetGridRegion) { GridRegionOp(DS_GRID_SET, args); }
BUILTIN(F_DsGridAddGridRegion) { GridRegionOp(DS_GRID_ADD, args); }
BUILTIN(F_DsGridMultiplyGridRegion) { GridRegionOp(DS_GRID_MULTIPLY, args); }

// ---- Statistics and searches ------------------------------------------------------------

void RegionStat(DsGridStat stat, ScriptValue* result, const ScriptValue* args) {
  DsGrid_RegionStat(stat, result, R(args, 0), R(args, 1), R(args, 2), R(args, 3), R(args, 4));
}

BUILTIN(F_DsGridGetSum) { RegionStat(DS_GRID_SUM, result, args); }
BUILTIN(F_DsGridGetMax) { RegionStat(DS_GRID_MAX, result, args); }
BUILTIN(F_DsGridGetMin) { RegionStat(DS_GRID_MIN, result, args); }
BUILTIN(F_DsGridGetMean) { RegionStat(DS_GRID_MEAN, result, args); }

// As DiskOp without the operand: the centre and radius again stay real, so fractions take part in
// the choice of cells.
void DiskStat(DsGridStat stat, ScriptValue* result, const ScriptValue* args) {
  DsGrid_DiskStat(stat, result, R(args, 0), args[1].real, args[2].real, args[3].real);
}

BUILTIN(F_DsGridGetDiskSum) { DiskStat(DS_GRID_SUM, result, args); }
BUILTIN(F_DsGridGetDiskMax) { DiskStat(DS_GRID_MAX, result, args); }
BUILTIN(F_DsGridGetDiskMin) { DiskStat(DS_GRID_MIN, result, args); }
BUILTIN(F_DsGridGetDiskMean) { DiskStat(DS_GRID_MEAN, result, args); }

// One search serves three built-ins; what selects whether the script receives the existence, the x
// or the y. The value looked for sits at args[5], as in RegionOp.
void RegionFind(DsGridFind what, ScriptValue* result, const ScriptValue* args) {
  DsGrid_RegionFind(what, result, R(args, 0), R(args, 1), R(args, 2), R(args, 3), R(args, 4), &args[5]);
}

BUILTIN(F_DsGridValueExists) { RegionFind(DS_GRID_FIND_EXISTS, result, args); }
BUILTIN(F_DsGridValueX) { RegionFind(DS_GRID_FIND_X, result, args); }
BUILTIN(F_DsGridValueY) { RegionFind(DS_GRID_FIND_Y, result, args); }

// The disk form of the search, with the value looked for at args[4] because a disk has one number
// fewer than a region.
void DiskFind(DsGridFind what, ScriptValue* result, const ScriptValue* args) {
  DsGrid_DiskFind(what, result, R(args, 0), args[1].real, args[2].real, args[3].real, &args[4]);
}

BUILTIN(F_DsGridValueDiskExists) { DiskFind(DS_GRID_FIND_EXISTS, result, args); }
BUILTIN(F_DsGridValueDiskX) { DiskFind(DS_GRID_FIND_X, result, args); }
BUILTIN(F_DsGridValueDiskY) { DiskFind(DS_GRID_FIND_Y, result, args); }

// ---- Whole grids ---------------------------------------------------------------------

BUILTIN(F_DsGridShuffle) {
  DsGrid_Shuffle(R(args, 0));
}

// Exactly three plain reals: grid and column truncated, ascending above 0.5;
// anything else does nothing, without a message.
BUILTIN(F_DsGridSort) {
  // The row for ds_grid_sort is marked BUILTIN_COUNT_ROUTINE, so the count is judged here, and
  // this test must stay ahead of the loop that reads three arguments.
  if (argc != 3) return;
  for (int i = 0; i < 3; ++i)
    if (args[i].kind != VALUE_REAL) return;
  // T truncates where the other grid routines round: column 1.7 is 1 here and not 2. The order
  // test is strict, so exactly 0.5 sorts descending, while ds_list_sort takes 0.5 as ascending.
  DsGrid_Sort(T(args, 0), T(args, 1), args[2].real > 0.5);
}

BUILTIN(F_DsGridWrite) {
  // For a missing grid the lookup gives null and the result stays as preset. Otherwise SetText
  // makes the new text the result's own, so it must not be freed or reused here.
  if (CDS_Grid* g = DsGrid_GetOrReport(R(args, 0))) SetText(result, g->WriteText());
}

// The grid and the legacy flag truncated through the checked integer reader.
BUILTIN(F_DsGridRead) {
  ReadArgs r = GetReadArgs(argc, args);
  CDS_Grid* g = DsGrid_GetOrReport(r.handle);
  // Reading needs both a live grid and a text argument. The arguments are read before the grid is
  // looked up, so one call can report both a wrong type and a missing grid.
  if (g && r.ok) g->ReadText(r.text, r.legacy);
}


}  // namespace

// Runs at the end of Function_Data_Structures_Register with the mode then in force, and again as
// the binder given to release mode. The checking flag and the two table rows are switched together
// so that they agree.
void Function_Data_Structures_BindGridAccess(bool checking) {
  DsGrid_SetChecking(checking);
  // The table may have been freed and rebuilt since registration: only an
  // entry that still carries the name is rebound.
  Code_Function_Rebind(kept.setIndex, "ds_grid_set", checking ? F_DsGridSet : F_DsGridSetUnchecked);
  Code_Function_Rebind(kept.getIndex, "ds_grid_get", checking ? F_DsGridGet : F_DsGridGetUnchecked);
}

// The rows for set and get always start with the checking routines. The loop at the end matches on
// those routines, so putting the unchecked ones in the table would leave the kept indices unset.
void Function_Data_Structures_Grid_Register() {
  static const BuiltinEntry entries[] = {
      {"ds_grid_create", F_DsGridCreate, 2},
      {"ds_grid_destroy", F_DsGridDestroy, 1},
      {"ds_grid_copy", F_DsGridCopy, 2},
      {"ds_grid_resize", F_DsGridResize, 3},
      {"ds_grid_width", F_DsGridWidth, 1},
      {"ds_grid_height", F_DsGridHeight, 1},
      {"ds_grid_clear", F_DsGridClear, 2},
      {"ds_grid_set", F_DsGridSet, 4},
      {"ds_grid_set_pre", F_DsGridSetPre, 4},
      {"ds_grid_set_post", F_DsGridSetPost, 4},
      {"ds_grid_add", F_DsGridAdd, 4},
      {"ds_grid_multiply", F_DsGridMultiply, 4},
      {"ds_grid_set_region", F_DsGridSetRegion, 6},
      {"ds_grid_add_region", F_DsGridAddRegion, 6},
      {"ds_grid_multiply_region", F_DsGridMultiplyRegion, 6},
      {"ds_grid_set_disk", F_DsGridSetDisk, 5},
      {"ds_grid_add_disk", F_DsGridAddDisk, 5},
      {"ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5},
      {"ds_grid_set_grid_region", F_DsGridSetGridRegion, 8},
      {"ds_grid_add_grid_region", F_DsGridAddGridRegion, 8},
      {"ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8},
      {"ds_grid_get", F_DsGridGet, 3},
      {"ds_grid_get_sum", F_DsGridGetSum, 5},
      {"ds_grid_get_max", F_DsGridGetMax, 5},
      {"ds_grid_get_min", F_DsGridGetMin, 5},
      {"ds_grid_get_mean", F_DsGridGetMean, 5},
      {"ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4},
      {"ds_grid_get_disk_max", F_DsGridGetDiskMax, 4},
      {"ds_grid_get_disk_min", F_DsGridGetDiskMin, 4},
      {"ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4},
      {"ds_grid_value_exists", F_DsGridValueExists, 6},
      {"ds_grid_value_x", F_DsGridValueX, 6},
      {"ds_grid_value_y", F_DsGridValueY, 6},
      {"ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5},
      {"ds_grid_value_disk_x", F_DsGridValueDiskX, 5},
      {"ds_grid_value_disk_y", F_DsGridValueDiskY, 5},
      {"ds_grid_shuffle", F_DsGridShuffle, 1},
      {"ds_grid_write", F_DsGridWrite, 1},
      {"ds_grid_read", F_DsGridRead, 2, 2, 3},  // the legacy flag is optional
      BuiltinCountBy({"ds_grid_sort", F_DsGridSort, 3}, BUILTIN_COUNT_ROUTINE),
  };
  // first is the table index of the first row, and the others follow in order. If first is 100,
  // ds_grid_set in row 7 is kept as 107 and ds_grid_get in row 21 as 121.
  const int first = Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
  // The accessors rebound by release mode keep the indices of their rows.
  for (int i = 0; i < static_cast<int>(std::size(entries)); ++i) {
    // Matching by routine and not by a fixed row number lets rows be added or moved without
    // touching this loop.
    if (entries[i].routine == F_DsGridSet) kept.setIndex = first + i;
    if (entries[i].routine == F_DsGridGet) kept.getIndex = first + i;
  }
}
