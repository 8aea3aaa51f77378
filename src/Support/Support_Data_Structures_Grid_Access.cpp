// Grid handles and the operations the grid built-ins and the compiled scripts
// call: single cells (checking and non-checking), regions, disks, searches.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/Console.h"
#include "Support/Support_Data_Structures_Grid.h"

namespace {

struct State {
  DS_SlotTable<CDS_Grid> grids{};
  // What an accessor hands out when there is no cell to point to. Reset on
  // every use in case a caller wrote through the pointer.
  ScriptValue noCell{};
};
State s;
// The game's choice of checked access outlives a restart, as the grids do.
struct Kept {
  bool checking = true;
};
Kept kept;

// There is one such cell for all callers, so a pointer from an earlier call sees this reset too.
// The old content is freed first because a caller may have stored a string in it.
ScriptValue* NoCell() {
  FreeValue(&s.noCell);
  s.noCell.v64 = 0;
  s.noCell.kind = VALUE_REAL;
  return &s.noCell;
}

// Goes straight to the console and not through DS_Error, so an installed error reporter does not
// receive it.
void PrintOutOfBounds(const char* verb, int32_t index, int32_t x, int32_t y, const CDS_Grid* grid) {
  rel_csol.Output("Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", index, verb, x, y, grid->width,
                  grid->height);
}

// The cell to write for the checking routines, or null after reporting.
ScriptValue* WritableCell(int32_t index, int32_t x, int32_t y) {
  CDS_Grid* grid = DsGrid_GetOrReport(index);
  if (!grid) return nullptr;
  if (!grid->Inside(x, y)) {
    PrintOutOfBounds("writing", index, x, y, grid);
    return nullptr;
  }
  // The pointer leads into the grid's own block and goes stale once the grid is resized, sorted or
  // destroyed, so callers use it at once.
  return grid->Cell(x, y);
}

struct Area {
  int32_t x0, x1, y0, y1;  // inclusive; empty when x0 > x1 or y0 > y1
};

Area RegionOf(const CDS_Grid* g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!g->cells) return {0, -1, 0, -1};
  // On a grid 4 wide, x1 = 6 and x2 = 1 give columns 1 to 3. A region wholly to the left, -5 to
  // -2, gives 0 to -2, which the loops treat as empty.
  return {std::max(std::min(x1, x2), 0), std::min(std::max(x1, x2), g->width - 1), std::max(std::min(y1, y2), 0),
          std::min(std::max(y1, y2), g->height - 1)};
}

// The columns (or rows) from floor(m - r) to ceil(m + r) within 0 .. size-1.
bool DiskSpan(double m, double r, int32_t size, int32_t* lo, int32_t* hi) {
  // The span may be wider than the disk, as ForDisk tests each cell exactly: centre 2.5 with
  // radius 1 gives columns 1 to 4.
  double a = std::floor(m - r), b = std::ceil(m + r);
  if (std::isnan(a) || std::isnan(b)) return false;
  // Clamping while still in doubles keeps the casts below in range even for a huge or infinite
  // radius.
  a = std::max(a, 0.0);
  b = std::min(b, static_cast<double>(size) - 1.0);
  if (a > b) return false;
  *lo = static_cast<int32_t>(a);
  *hi = static_cast<int32_t>(b);
  return true;
}

// The visitor returns false to end the whole walk, not just the column. Columns are the outer
// loop, so (0, 0)-(1, 1) is visited as (0,0), (0,1), (1,0), (1,1); searches depend on this order
// for which match comes first.
template <class Visit>
void ForRegion(CDS_Grid* g, const Area& a, Visit visit) {
  for (int32_t x = a.x0; x <= a.x1; ++x)
    for (int32_t y = a.y0; y <= a.y1; ++y)
      if (!visit(x, y, g->Cell(x, y))) return;
}

template <class Visit>
void ForDisk(CDS_Grid* g, double xm, double ym, double r, Visit visit) {
  if (!g->cells) return;
  int32_t x0, x1, y0, y1;
  if (!DiskSpan(xm, r, g->width, &x0, &x1) || !DiskSpan(ym, r, g->height, &y0, &y1)) return;
  double rr = r * r;
  for (int32_t x = x0; x <= x1; ++x) {
    for (int32_t y = y0; y <= y1; ++y) {
      double dx = x - xm, dy = y - ym;
      // Measured from the cell's integer coordinates. Around (2, 2) with radius 1, the centre and
      // its four direct neighbours qualify, while (1, 1) has squared distance 2 and does not. The
      // visitor runs only for cells that pass.
      if (rr >= dx * dx + dy * dy && !visit(x, y, g->Cell(x, y))) return;
    }
  }
}

// Sum / mean / max / min over the cells a walker visits.
template <class Walk>
void Stat(DsGridStat stat, ScriptValue* result, Walk walk) {
  if (stat == DS_GRID_SUM || stat == DS_GRID_MEAN) {
    double sum = 0.0;
    int64_t n = 0;
    // Cells that are not plain reals add neither to the sum nor to the count, so 2, 4 and a string
    // have the mean 6 / 2 = 3.
    walk([&](int32_t, int32_t, ScriptValue* c) {
      if (c->kind == VALUE_REAL) {
        sum += c->real;
        ++n;
      }
      return true;
    });
    if (stat == DS_GRID_MEAN) sum = n > 0 ? sum / static_cast<double>(n) : 0.0;
    Value_SetReal(result, sum);
    return;
  }
  bool wantMax = stat == DS_GRID_MAX;
  const ScriptValue* best = nullptr;
  walk([&](int32_t, int32_t, ScriptValue* c) {
    // The first visited cell fixes the kind that competes: among "b", 7 and "c" the maximum is "c"
    // and 7 is ignored. The comparisons are strict, so the earliest of equal cells is kept.
    if (!best) {
      best = c;
    } else if (c->kind == best->kind) {
      if (c->kind == VALUE_REAL) {
        if (wantMax ? c->real > best->real : c->real < best->real) best = c;
      } else if (c->kind == VALUE_STRING && c->str && best->str) {
        int cmp = std::strcmp(c->str, best->str);
        if (wantMax ? cmp > 0 : cmp < 0) best = c;
      }
    }
    return true;
  });
  // best points into the grid, so nothing is copied until the winner is known.
  if (best) Value_Copy(result, best);
}

template <class Walk>
void Search(DsGridFind what, ScriptValue* result, const ScriptValue* value, Walk walk) {
  // These starting values double as the answer for an x or y search that finds nothing.
  int32_t fx = -1, fy = -1;
  bool found = false;
  walk([&](int32_t x, int32_t y, ScriptValue* c) {
    // Zero comes back only for two plain reals within the precision or two equal strings, so a
    // value of another kind is never found.
    if (DS_CompareValues(c, value) != 0) return true;
    found = true;
    fx = x;
    fy = y;
    return false;
  });
  double r = what == DS_GRID_FIND_EXISTS ? (found ? 1.0 : 0.0) : (what == DS_GRID_FIND_X ? fx : fy);
  Value_SetReal(result, r);
}

}  // namespace

// ---- Handles ----------------------------------------------------------------

int32_t DsGrid_Create(int32_t w, int32_t h) {
  // Checked before anything is allocated, so a refused size takes no handle. Zero sides are
  // accepted here, unlike in DsGrid_Resize.
  if (!DsGrid_SizeAllowed(w, h)) {
    char text[96];
    std::snprintf(text, sizeof text, "Error: Can not create a grid of size [%d,%d]", w, h);
    DS_Error(text);
    return -1;
  }
  return s.grids.Take(new CDS_Grid(w, h));
}

CDS_Grid* DsGrid_Get(int32_t index) { return s.grids.Get(index); }

CDS_Grid* DsGrid_GetOrReport(int32_t index) { return s.grids.GetOrReport(index); }

void DsGrid_Destroy(int32_t index) { s.grids.DestroyOrReport(index); }

void DsGrid_Copy(int32_t destination, int32_t source) {
  // Both lookups are silent, so a call with two missing grids gives one error and not two.
  CDS_Grid* d = s.grids.Get(destination);
  CDS_Grid* src = s.grids.Get(source);
  if (!d || !src) {
    DS_ErrorNoStructure();
    return;
  }
  d->CopyFrom(src);
}

void DsGrid_Resize(int32_t index, double w, double h) {
  CDS_Grid* g = DsGrid_GetOrReport(index);
  if (!g) return;
  // Tested on the unrounded sides: 0.4 gets past this and becomes 0 below. NaN gets past it too,
  // but rounds to INT32_MIN and is refused as a negative side.
  if (w <= 0.0 || h <= 0.0) {
    DS_FatalError("Error: Can not resize a grid with a dimension of 0\n");
    return;
  }
  int32_t iw = DS_RoundToInt(w), ih = DS_RoundToInt(h);
  if (!DsGrid_SizeAllowed(iw, ih)) {
    char text[96];
    std::snprintf(text, sizeof text, "Error: Can not resize a grid to [%d,%d]", iw, ih);
    DS_Error(text);
    return;
  }
  g->Resize(iw, ih);
}

int32_t DsGrid_Width(int32_t index) {
  CDS_Grid* g = DsGrid_GetOrReport(index);
  return g ? g->width : 0;
}

int32_t DsGrid_Height(int32_t index) {
  CDS_Grid* g = DsGrid_GetOrReport(index);
  return g ? g->height : 0;
}

void DsGrid_Clear(int32_t index, const ScriptValue* value) {
  if (CDS_Grid* g = DsGrid_GetOrReport(index)) g->Clear(value);
}

// ---- Single cells ---------------------------------------------------------------

void DsGrid_SetChecking(bool on) { kept.checking = on; }
bool DsGrid_Checking() { return kept.checking; }

void DsGrid_SetChecked(int32_t index, int32_t x, int32_t y, const ScriptValue* value) {
  if (ScriptValue* cell = WritableCell(index, x, y)) Value_Copy(cell, value);
}

void DsGrid_SetUnchecked(int32_t index, int32_t x, int32_t y, const ScriptValue* value) {
  // Uses the silent lookup, so a missing grid and a position outside it both end without a
  // message.
  CDS_Grid* g = s.grids.Get(index);
  if (g && g->Inside(x, y)) Value_Copy(g->Cell(x, y), value);
}

void DsGrid_GetChecked(ScriptValue* result, int32_t index, int32_t x, int32_t y) {
  CDS_Grid* g = DsGrid_GetOrReport(index);
  if (!g) return;
  if (g->Inside(x, y))
    Value_Copy(result, g->Cell(x, y));
  else
    Value_SetReal(result, 0.0);
}

void DsGrid_GetUnchecked(ScriptValue* result, int32_t index, int32_t x, int32_t y) {
  CDS_Grid* g = s.grids.Get(index);
  if (g && g->Inside(x, y))
    Value_Copy(result, g->Cell(x, y));
  else
    Value_SetReal(result, 0.0);
}

void DsGrid_SetPre(ScriptValue* result, int32_t index, int32_t x, int32_t y, const ScriptValue* value) {
  if (ScriptValue* cell = WritableCell(index, x, y)) {
    Value_Copy(cell, value);
    // Reads the result back from the cell, so it shows what was actually stored.
    Value_Copy(result, cell);
  }
}

void DsGrid_SetPost(ScriptValue* result, int32_t index, int32_t x, int32_t y, const ScriptValue* value) {
  if (ScriptValue* cell = WritableCell(index, x, y)) {
    // The old value must be saved before the cell is overwritten. result and value must be
    // different objects, or this copy replaces the new value before it is stored.
    Value_Copy(result, cell);
    Value_Copy(cell, value);
  }
}

void DsGrid_CellAt(DsGridOp op, int32_t index, int32_t x, int32_t y, const ScriptValue* value) {
  if (ScriptValue* cell = WritableCell(index, x, y)) DsGrid_CellOp(op, cell, value);
}

// Without checking, the pointer is never null; with checking, null means the grid is missing, so
// callers must test for it.
ScriptValue* DsGrid_GetCell(int32_t index, int32_t x, int32_t y) {
  CDS_Grid* g = s.grids.Get(index);
  if (!kept.checking) return (g && g->Inside(x, y)) ? g->Cell(x, y) : NoCell();
  if (!g) {
    DS_ErrorNoStructure();
    return nullptr;
  }
  if (g->Inside(x, y)) return g->Cell(x, y);
  PrintOutOfBounds("reading", index, x, y, g);
  // This is the grid's real cell (0, 0), so writing through the pointer changes the grid. Only a
  // grid without cells yields the shared stand-alone one.
  return g->cells ? g->Cell(0, 0) : NoCell();
}

void DsGrid_Set(int32_t index, int32_t x, int32_t y, const ScriptValue* value) {
  if (kept.checking)
    DsGrid_SetChecked(index, x, y, value);
  else
    DsGrid_SetUnchecked(index, x, y, value);
}

// ---- Regions, disks, searches ------------------------------------------------

void DsGrid_RegionOp(DsGridOp op, int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const ScriptValue* value) {
  CDS_Grid* g = DsGrid_GetOrReport(index);
  if (!g) return;
  ScriptValue v = Value_MakeUndefined();
  Value_Copy(&v, value);  // value may be one of the cells about to change
  ForRegion(g, RegionOf(g, x1, y1, x2, y2), [&](int32_t, int32_t, ScriptValue* c) {
    DsGrid_CellOp(op, c, &v);
    return true;
  });
  ReleaseValue(&v);
}

void DsGrid_DiskOp(DsGridOp op, int32_t index, double xm, double ym, double r, const ScriptValue* value) {
  CDS_Grid* g = DsGrid_GetOrReport(index);
  if (!g) return;
  ScriptValue v = Value_MakeUndefined();
  // Copied because value may be a cell inside the disk: adding a cell that holds 2 would turn it
  // into 4, and the cells after it would then gain 4 instead of 2.
  Value_Copy(&v, value);
  ForDisk(g, xm, ym, r, [&](int32_t, int32_t, ScriptValue* c) {
    DsGrid_CellOp(op, c, &v);
    return true;
  });
  ReleaseValue(&v);
}

void DsGrid_GridRegionOp(DsGridOp op, int32_t destination, int32_t source, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2, int32_t xpos, int32_t ypos) {
  CDS_Grid* d = s.grids.Get(destination);
  CDS_Grid* src = s.grids.Get(source);
  if (!d || !src) {
    DS_ErrorNoStructure();
    return;
  }
  // Both handles may name the same grid; the method picks its walking direction to suit
  // overlapping areas.
  d->GridRegionOp(op, src, x1, y1, x2, y2, xpos, ypos);
}

void DsGrid_RegionStat(DsGridStat stat, ScriptValue* result, int32_t index, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2) {
  CDS_Grid* g = DsGrid_GetOrReport(index);
  if (!g) return;
  Area a = RegionOf(g, x1, y1, x2, y2);
  // Stat knows nothing of shapes: it passes its visitor to this lambda, which supplies the walk.
  // DsGrid_DiskStat differs only in the walker it passes.
  Stat(stat, result, [&](auto visit) { ForRegion(g, a, visit); });
}

void DsGrid_DiskStat(DsGridStat stat, ScriptValue* result, int32_t index, double xm, double ym, double r) {
  CDS_Grid* g = DsGrid_GetOrReport(index);
  if (!g) return;
  Stat(stat, result, [&](auto visit) { ForDisk(g, xm, ym, r, visit); });
}

void DsGrid_RegionFind(DsGridFind what, ScriptValue* result, int32_t index, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, const ScriptValue* value) {
  CDS_Grid* g = DsGrid_GetOrReport(index);
  if (!g) return;
  // The clipped area is worked out once; the coordinates that Search reports are those of the
  // grid, not relative to the region.
  Area a = RegionOf(g, x1, y1, x2, y2);
  Search(what, result, value, [&](auto visit) { ForRegion(g, a, visit); });
}

void DsGrid_DiskFind(DsGridFind what, ScriptValue* result, int32_t index, double xm, double ym, double r,
                     const ScriptValue* value) {
  CDS_Grid* g = DsGrid_GetOrReport(index);
  if (!g) return;
  Search(what, result, value, [&](auto visit) { ForDisk(g, xm, ym, r, visit); });
}

void DsGrid_Shuffle(int32_t index) {
  if (CDS_Grid* g = DsGrid_GetOrReport(index)) g->Shuffle();
}

void DsGrid_Sort(int32_t index, int32_t column, bool ascending) {
  if (CDS_Grid* g = DsGrid_GetOrReport(index)) g->Sort(column, ascending);
}

// Hands out the live table: entries of destroyed grids are null, and the array may move when a
// later creation makes it grow. count may be null.
CDS_Grid** DS_GetGrids(int32_t* count) {
  if (count) *count = s.grids.count;
  return s.grids.slots;
}

void DsGrid_FreeAll() {
  s.grids.FreeAll();
  // Has to come before the reset below, which would otherwise overwrite the pointer to a string a
  // caller had stored there. The checking flag is held in kept and so survives.
  FreeValue(&s.noCell);
  s = {};
}
