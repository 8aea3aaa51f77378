/*
 * Checks the grid both through the DsGrid_ functions, which take a grid index, and directly on the
 * CDS_Grid behind it. The tests build small grids, run an operation and compare cells, console
 * text and the error list. A cell outside a grid is reported on the console, while a missing grid
 * or a refused size goes to the error list. TakeErrors hands over the errors and empties the list,
 * whereas console text builds up until it is cleared, so the order of checks within a test
 * matters.
 */
#include "Support/Support_Data_Structures_Grid.h"

#include <cmath>
#include <set>
#include <string>

#include "Base/Base_Random.h"
#include "Support_Data_Structures_TestUtil.h"

namespace {

class DsGrid : public DsTest {
 protected:
  // Points grid at the newest grid made. A test that needs a second grid but wants to keep this
  // pointer calls DsGrid_Create directly.
  int32_t Make(int32_t w, int32_t h) {
    int32_t i = DsGrid_Create(w, h);
    grid = DsGrid_Get(i);
    return i;
  }
  // Cells that are not real 0, as "x,y" strings.
  std::set<std::string> Touched() const {
    std::set<std::string> out;
    for (int32_t x = 0; x < grid->width; ++x)
      for (int32_t y = 0; y < grid->height; ++y)
        if (!IsReal(grid->Cell(x, y), 0)) out.insert(std::to_string(x) + "," + std::to_string(y));
    return out;
  }
  CDS_Grid* grid = nullptr;
};

}  // namespace

TEST_F(DsGrid, CellsAreRowMajorAndCheckedAccessReportsOutOfBounds) {
  int32_t g = Make(3, 2);
  // Row-major order puts cell (2,1) of a grid 3 wide at 2 + 1 * 3 = 5.
  DsGrid_SetChecked(g, 2, 1, &Val(8.0));
  EXPECT_TRUE(IsReal(&grid->cells[5], 8));
  Val out("untouched");
  // An outside read through this function gives a real 0 and prints nothing; only the outside
  // writes below are reported.
  DsGrid_GetChecked(&out, g, 3, 0);
  EXPECT_TRUE(IsReal(&out, 0));
  EXPECT_EQ(console, "");
  DsGrid_SetChecked(g, 3, 0, &Val(1.0));
  DsGrid_SetChecked(g, -1, 0, &Val(1.0));
  EXPECT_EQ(console,
            "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n"
            "Grid 0, index out of bounds writing [-1,0] - size is [3,2]\n");
  EXPECT_EQ(Touched(), std::set<std::string>{"2,1"});

  DsGrid_GetChecked(&out, 7, 0, 0);
  DsGrid_SetChecked(7, 0, 0, &Val(1.0));
  EXPECT_EQ(TakeErrors(), std::vector<std::string>(2, DS_ERROR_NO_STRUCTURE));
  EXPECT_TRUE(IsReal(&out, 0));  // left as it was
}

TEST_F(DsGrid, SetPrePostAddAndMultiplyOnOneCell) {
  int32_t g = Make(2, 2);
  Val out;
  // SetPost gives back the old value and SetPre the new one, hence 0 and then 6. The cell then
  // goes through (6 + 1.5) * 2 = 15.
  DsGrid_SetPost(&out, g, 0, 0, &Val(5.0));
  EXPECT_TRUE(IsReal(&out, 0));
  DsGrid_SetPre(&out, g, 0, 0, &Val(6.0));
  EXPECT_TRUE(IsReal(&out, 6));
  DsGrid_CellAt(DS_GRID_ADD, g, 0, 0, &Val(1.5));
  DsGrid_CellAt(DS_GRID_MULTIPLY, g, 0, 0, &Val(2.0));
  EXPECT_TRUE(IsReal(grid->Cell(0, 0), 15));

  DsGrid_SetChecked(g, 1, 0, &Val("ab"));
  DsGrid_CellAt(DS_GRID_ADD, g, 1, 0, &Val("cd"));
  EXPECT_TRUE(IsText(grid->Cell(1, 0), "abcd"));
  // Multiplying a text by a number leaves the text alone, while adding a number to it below
  // replaces the text with that number.
  DsGrid_CellAt(DS_GRID_MULTIPLY, g, 1, 0, &Val(3.0));
  EXPECT_TRUE(IsText(grid->Cell(1, 0), "abcd"));
  DsGrid_CellAt(DS_GRID_ADD, g, 1, 0, &Val(1.0));
  EXPECT_TRUE(IsReal(grid->Cell(1, 0), 1));

  // Joined texts are not cut at any fixed length.
  std::string big(1500, 'x');
  DsGrid_SetChecked(g, 0, 1, &Val(big.c_str()));
  DsGrid_CellAt(DS_GRID_ADD, g, 0, 1, &Val(big.c_str()));
  EXPECT_EQ(std::string(grid->Cell(0, 1)->str), big + big);

  DsGrid_SetPost(&out, g, 5, 5, &Val(1.0));
  DsGrid_CellAt(DS_GRID_ADD, g, 5, 5, &Val(1.0));
  EXPECT_TRUE(IsReal(&out, 6));  // left as it was
  EXPECT_EQ(console,
            "Grid 0, index out of bounds writing [5,5] - size is [2,2]\n"
            "Grid 0, index out of bounds writing [5,5] - size is [2,2]\n");
}

TEST_F(DsGrid, SizesWithAZeroSideKeepTheirNumbersAndNoCells) {
  int32_t g = Make(0, 5);
  EXPECT_EQ(DsGrid_Width(g), 0);
  EXPECT_EQ(DsGrid_Height(g), 5);
  EXPECT_FALSE(grid->HasCells());
  // A grid may have a height and still no cells, so each operation here must cope without touching
  // cell memory.
  DsGrid_RegionOp(DS_GRID_SET, g, 0, 0, 10, 10, &Val(1.0));
  DsGrid_DiskOp(DS_GRID_SET, g, 0, 0, 10, &Val(1.0));
  Val out;
  // -1 means not found, which a position in the grid can never be.
  DsGrid_RegionFind(DS_GRID_FIND_X, &out, g, 0, 0, 10, 10, &Val(0.0));
  EXPECT_TRUE(IsReal(&out, -1));
  grid->Shuffle();
  grid->Sort(0, true);
  // The accessor has no cell (0, 0) to give: it gives a real 0 of its own.
  ScriptValue* cell = DsGrid_GetCell(g, 0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(IsReal(cell, 0));
  EXPECT_EQ(console, "Grid 0, index out of bounds reading [0,0] - size is [0,5]\n");
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DsGrid, NegativeOrHugeSizesAreRefused) {
  EXPECT_EQ(DsGrid_Create(-1, 4), -1);
  // The product is 10,000,000,000 cells, more than a 32-bit integer can hold.
  EXPECT_EQ(DsGrid_Create(100000, 100000), -1);
  EXPECT_EQ(TakeErrors().size(), 2u);
  int32_t g = Make(2, 2);
  // The refused sizes used up no index.
  EXPECT_EQ(g, 0);
  DsGrid_Resize(g, 1e9, 1e9);
  // NaN compares false with every limit, so it needs its own check on the way in.
  DsGrid_Resize(g, std::nan(""), 2);
  EXPECT_EQ(TakeErrors().size(), 2u);
  EXPECT_EQ(grid->width, 2);
  EXPECT_TRUE(grid->HasCells());
}

TEST_F(DsGrid, RegionsTakeCornersInEitherOrderAndClip) {
  int32_t g = Make(4, 4);
  // The corners give x from -2 to 5 and y from 1 to 5, which clip to columns 0 to 3 and rows 1 to
  // 3: 12 cells.
  DsGrid_RegionOp(DS_GRID_SET, g, 5, 5, -2, 1, &Val(1.0));
  std::set<std::string> expected;
  for (int x = 0; x < 4; ++x)
    for (int y = 1; y < 4; ++y) expected.insert(std::to_string(x) + "," + std::to_string(y));
  EXPECT_EQ(Touched(), expected);
  // Works on column 0 only. Cell (0,0) goes from 0 to (0 + 2) * 10 = 20, and (0,3) from 1 to (1 +
  // 2) * 10 = 30.
  DsGrid_RegionOp(DS_GRID_ADD, g, 0, 0, 0, 3, &Val(2.0));
  DsGrid_RegionOp(DS_GRID_MULTIPLY, g, 0, 0, 0, 3, &Val(10.0));
  EXPECT_TRUE(IsReal(grid->Cell(0, 0), 20));
  EXPECT_TRUE(IsReal(grid->Cell(0, 3), 30));
  expected.insert("0,0");
  DsGrid_RegionOp(DS_GRID_SET, g, 10, 10, 20, 20, &Val(9.0));  // wholly outside: nothing
  EXPECT_EQ(Touched(), expected);
}

TEST_F(DsGrid, DisksIncludeTheirBoundary) {
  int32_t g = Make(5, 5);
  // Cells exactly 1 away count, but the diagonal ones, about 1.41 away, do not. Radius 1.5 below
  // takes them in and fills the 3 by 3 block.
  DsGrid_DiskOp(DS_GRID_SET, g, 2, 2, 1, &Val(1.0));
  EXPECT_EQ(Touched(), (std::set<std::string>{"2,2", "1,2", "3,2", "2,1", "2,3"}));
  DsGrid_DiskOp(DS_GRID_SET, g, 2, 2, 1.5, &Val(1.0));
  EXPECT_EQ(Touched().size(), 9u);
  // Adds (0,0), (1,0) and (0,1) to the nine cells. (1,1) is too far away and keeps its 1, so the
  // sum below is still 9.
  DsGrid_DiskOp(DS_GRID_SET, g, 0, 0, 1, &Val(2.0));  // clipped at the corner
  EXPECT_EQ(Touched().size(), 12u);
  Val out;
  DsGrid_DiskStat(DS_GRID_SUM, &out, g, 2, 2, 1.5);
  EXPECT_TRUE(IsReal(&out, 9));
  // Radius 0.9 reaches only (4,4) itself, which still holds 0.
  DsGrid_DiskFind(DS_GRID_FIND_EXISTS, &out, g, 4, 4, 0.9, &Val(1.0));
  EXPECT_TRUE(IsReal(&out, 0));
  DsGrid_DiskFind(DS_GRID_FIND_Y, &out, g, 2, 2, 1.5, &Val(1.0));
  EXPECT_TRUE(IsReal(&out, 1));
}

TEST_F(DsGrid, StatisticsFollowTheFirstCellsKind) {
  int32_t g = Make(3, 1);
  Val out;
  // Cells of another kind than the first are skipped: 3, "s" and 7 have the maximum 7, but "s", 3
  // and 7 have "s". The mean divides by the reals alone, (3 + 7) / 2 = 5, and a mean led by a text
  // is 0.
  struct Case {
    Val a, b, c;
    DsGridStat stat;
    Val expected;
  } cases[] = {
      {Val(3.0), Val("s"), Val(7.0), DS_GRID_MAX, Val(7.0)},
      {Val("s"), Val(3.0), Val(7.0), DS_GRID_MAX, Val("s")},
      {Val("b"), Val("c"), Val("a"), DS_GRID_MIN, Val("a")},
      {Val(3.0), Val("s"), Val(7.0), DS_GRID_MIN, Val(3.0)},
      {Val(3.0), Val("s"), Val(7.0), DS_GRID_SUM, Val(10.0)},
      {Val(3.0), Val("s"), Val(7.0), DS_GRID_MEAN, Val(5.0)},
      {Val("a"), Val("s"), Val("b"), DS_GRID_MEAN, Val(0.0)},
  };
  for (const Case& c : cases) {
    grid->SetCell(0, 0, &c.a);
    grid->SetCell(1, 0, &c.b);
    grid->SetCell(2, 0, &c.c);
    DsGrid_RegionStat(c.stat, &out, g, 0, 0, 2, 0);
    // The pointer difference prints the index of the failing case.
    EXPECT_EQ(DS_CompareValues(&out, &c.expected), 0) << &c - cases;
  }
  Val keep("kept");
  DsGrid_RegionStat(DS_GRID_MAX, &keep, g, 5, 5, 6, 6);  // empty region: left as passed
  EXPECT_TRUE(IsText(&keep, "kept"));
}

TEST_F(DsGrid, SearchFindsTheSmallestXThenY) {
  int32_t g = Make(3, 6);
  // Going row by row would meet (2,0) first; going by x first must give (1,5).
  grid->SetCell(2, 0, &Val(4.0));
  grid->SetCell(1, 5, &Val(4.0));
  Val out;
  DsGrid_RegionFind(DS_GRID_FIND_X, &out, g, 0, 0, 2, 5, &Val(4.0));
  EXPECT_TRUE(IsReal(&out, 1));
  DsGrid_RegionFind(DS_GRID_FIND_Y, &out, g, 0, 0, 2, 5, &Val(4.0));
  EXPECT_TRUE(IsReal(&out, 5));
  // A difference of 1e-10 still counts as equal, but the text "4" below does not match the real 4.
  DsGrid_RegionFind(DS_GRID_FIND_EXISTS, &out, g, 0, 0, 2, 5, &Val(4.0000000001));
  EXPECT_TRUE(IsReal(&out, 1));
  DsGrid_RegionFind(DS_GRID_FIND_Y, &out, g, 0, 0, 2, 5, &Val("4"));
  EXPECT_TRUE(IsReal(&out, -1));
}

TEST_F(DsGrid, GridRegionOntoItselfReadsBeforeItWrites) {
  // Each cell gets a different number, so a wrongly copied cell shows. The source and target
  // overlap, and a plain forward copy would read cells it had already overwritten; the second move
  // covers the opposite direction.
  int32_t g = Make(5, 3);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 3; ++y) grid->SetCell(x, y, &Val(x * 10.0 + y));
  // Right by one and down by one, then left by one and up by one.
  DsGrid_GridRegionOp(DS_GRID_SET, g, g, 0, 0, 3, 1, 1, 1);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_TRUE(IsReal(grid->Cell(x + 1, y + 1), x * 10.0 + y)) << x << "," << y;
  // A snapshot of the expected values, since the next move overwrites the grid it reads from.
  int32_t copy = DsGrid_Create(5, 3);
  DsGrid_Get(copy)->CopyFrom(grid);
  DsGrid_GridRegionOp(DS_GRID_SET, g, g, 1, 1, 4, 2, 0, 0);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_TRUE(IsReal(grid->Cell(x, y), DsGrid_Get(copy)->Cell(x + 1, y + 1)->real));
}

TEST_F(DsGrid, GridRegionClipsANegativeTargetAndTheDestination) {
  int32_t src = Make(4, 4);
  // The + 1 keeps each source cell different from 0, so Touched can count what arrived.
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) grid->SetCell(x, y, &Val(x * 10.0 + y + 1));
  // From here on grid is the destination.
  int32_t dst = Make(3, 3);
  DsGrid_GridRegionOp(DS_GRID_ADD, dst, src, 0, 0, 3, 3, -1, 1);
  // Source column 1 lands in column 0; rows 0..1 land in rows 1..2.
  EXPECT_EQ(Touched().size(), 6u);
  // Columns move by -1 and rows by +1, so (0,1) receives source (1,0), which is 11, and (2,2)
  // receives source (3,1), which is 32.
  EXPECT_TRUE(IsReal(grid->Cell(0, 1), 11));
  EXPECT_TRUE(IsReal(grid->Cell(2, 2), 32));
  DsGrid_GridRegionOp(DS_GRID_SET, dst, 9, 0, 0, 1, 1, 0, 0);
  EXPECT_EQ(TakeErrors(), kNoStructure);
}

TEST_F(DsGrid, ResizeKeepsTheOverlapAndZeroSidesAreFatal) {
  int32_t g = Make(2, 2);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y) grid->SetCell(x, y, &Val("cell"));
  // Row 0 survives, row 1 is dropped and the new third column starts as a real 0.
  DsGrid_Resize(g, 3, 1);
  EXPECT_EQ(grid->width, 3);
  EXPECT_EQ(grid->height, 1);
  EXPECT_TRUE(IsText(grid->Cell(0, 0), "cell"));
  EXPECT_TRUE(IsText(grid->Cell(1, 0), "cell"));
  EXPECT_TRUE(IsReal(grid->Cell(2, 0), 0));
  DsGrid_Resize(g, 0, 4);
  DsGrid_Resize(g, 4, -1);
  EXPECT_EQ(TakeErrors(), std::vector<std::string>(2, "Error: Can not resize a grid with a dimension of 0\n"));
  EXPECT_EQ(grid->width, 3);
  DsGrid_Resize(g, 0.3, 4);  // passes the check, rounds to no cells
  EXPECT_TRUE(TakeErrors().empty());
  EXPECT_FALSE(grid->HasCells());
  EXPECT_EQ(grid->width, 0);
  // The missing grid is reported and the zero sides are not, so the index is checked first.
  DsGrid_Resize(9, 0, 0);
  EXPECT_EQ(TakeErrors(), kNoStructure);
}

TEST_F(DsGrid, CopyTakesTheSourceSizeAndOntoItselfChangesNothing) {
  int32_t a = Make(2, 3);
  grid->SetCell(1, 2, &Val("v"));
  int32_t b = DsGrid_Create(5, 5);
  DsGrid_Copy(b, a);
  CDS_Grid* copy = DsGrid_Get(b);
  EXPECT_EQ(copy->width, 2);
  EXPECT_EQ(copy->height, 3);
  EXPECT_TRUE(IsText(copy->Cell(1, 2), "v"));
  // The texts must be equal but stored apart, so that each grid can free its own.
  EXPECT_NE(copy->Cell(1, 2)->str, grid->Cell(1, 2)->str);
  // A copy that cleared the target first would lose the source here.
  DsGrid_Copy(a, a);
  EXPECT_TRUE(IsText(grid->Cell(1, 2), "v"));
  DsGrid_Copy(a, 9);
  EXPECT_EQ(TakeErrors(), kNoStructure);
}

TEST_F(DsGrid, ClearFromOneOfItsOwnCells) {
  int32_t g = Make(3, 3);
  grid->SetCell(2, 2, &Val("fill"));
  // The fill value lives in a cell that gets overwritten, so its text must not be released while
  // it is still needed.
  DsGrid_Clear(g, grid->Cell(2, 2));
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_TRUE(IsText(grid->Cell(x, y), "fill"));
}

TEST_F(DsGrid, SortMovesWholeRowsInATotalOrder) {
  int32_t g = Make(2, 4);
  const Val keys[] = {Val(2.0), Val("B"), Val(1.0), Val("A")};
  for (int y = 0; y < 4; ++y) {
    grid->SetCell(0, y, &keys[y]);
    // Column 1 records the row each key started in, which shows whether whole rows move.
    grid->SetCell(1, y, &Val(static_cast<double>(y)));
  }
  // Texts sort before reals, which gives "A", "B", 1, 2.
  DsGrid_Sort(g, 0, true);
  EXPECT_TRUE(IsText(grid->Cell(0, 0), "A"));
  EXPECT_TRUE(IsText(grid->Cell(0, 1), "B"));
  EXPECT_TRUE(IsReal(grid->Cell(0, 2), 1));
  EXPECT_TRUE(IsReal(grid->Cell(0, 3), 2));
  EXPECT_TRUE(IsReal(grid->Cell(1, 0), 3));  // the row came along
  EXPECT_TRUE(IsReal(grid->Cell(1, 3), 0));
  DsGrid_Sort(g, 0, false);
  EXPECT_TRUE(IsReal(grid->Cell(0, 0), 2));
  EXPECT_TRUE(IsText(grid->Cell(0, 3), "A"));
  DsGrid_Sort(g, 2, true);  // no such column: nothing
  EXPECT_TRUE(IsReal(grid->Cell(0, 0), 2));
}

TEST_F(DsGrid, SortWithNaNMixedKindsAndTiesIsStable) {
  int32_t g = Make(2, 7);
  const Val keys[] = {Val(std::nan("")), Val(1.0), Val::Int64(5), Val::NoText(), Val(1.0), Val("x"), Val::Int64(2)};
  for (int y = 0; y < 7; ++y) {
    grid->SetCell(0, y, &keys[y]);
    grid->SetCell(1, y, &Val(static_cast<double>(y)));
  }
  // The two Int64 keys, 5 and 2, tie as other kinds and keep rows 2 and 6 in that order, whatever
  // their values.
  DsGrid_Sort(g, 0, true);
  // Other kinds, the string without text, strings, reals, NaN; ties keep order.
  const double rowsAscending[] = {2, 6, 3, 5, 1, 4, 0};
  for (int y = 0; y < 7; ++y) EXPECT_TRUE(IsReal(grid->Cell(1, y), rowsAscending[y])) << y;
  DsGrid_Sort(g, 0, false);
  // Not simply the ascending list reversed: the ties 1, 4 and 2, 6 keep their original order in
  // this direction too.
  const double rowsDescending[] = {0, 1, 4, 5, 3, 2, 6};
  for (int y = 0; y < 7; ++y) EXPECT_TRUE(IsReal(grid->Cell(1, y), rowsDescending[y])) << y;
}

TEST_F(DsGrid, ShuffleDrawsXXYYAndKeepsEveryValue) {
  int32_t g = Make(3, 2);
  for (int i = 0; i < 6; ++i) grid->cells[i] = Value_MakeReal(i);
  // Seeding twice with the same value lets the loop below replay the draws and work out the
  // expected cells.
  Random_Seed(11);
  DsGrid_Shuffle(g);
  Random_Seed(11);
  double expect[6] = {0, 1, 2, 3, 4, 5};
  for (int n = 0; n < 48; ++n) {
    // The order of the draws is part of what is tested: both x values, then both y values. One
    // swapped pair would give another layout.
    int x1 = Random_Int(3), x2 = Random_Int(3), y1 = Random_Int(2), y2 = Random_Int(2);
    std::swap(expect[x1 + y1 * 3], expect[x2 + y2 * 3]);
  }
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(IsReal(&grid->cells[i], expect[i])) << i;
}

TEST_F(DsGrid, AccessorsFollowTheCheckingFlag) {
  int32_t g = Make(2, 2);
  grid->SetCell(0, 0, &Val(1.0));
  grid->SetCell(1, 1, &Val(4.0));
  EXPECT_TRUE(IsReal(DsGrid_GetCell(g, 1, 1), 4));
  // With checking on, an outside read is reported and gives the first cell; a missing grid gives
  // null.
  EXPECT_EQ(DsGrid_GetCell(g, 2, 0), grid->Cell(0, 0));
  EXPECT_EQ(DsGrid_GetCell(g, 0, -1), grid->Cell(0, 0));
  EXPECT_EQ(DsGrid_GetCell(5, 0, 0), nullptr);
  DsGrid_Set(g, 0, 2, &Val(9.0));
  EXPECT_EQ(console,
            "Grid 0, index out of bounds reading [2,0] - size is [2,2]\n"
            "Grid 0, index out of bounds reading [0,-1] - size is [2,2]\n"
            "Grid 0, index out of bounds writing [0,2] - size is [2,2]\n");
  EXPECT_EQ(TakeErrors(), kNoStructure);

  console.clear();
  // The switch takes no grid index, so it holds for all grids and must be turned back on at the
  // end.
  DsGrid_SetChecking(false);
  DsGrid_Set(g, 1, 0, &Val(2.0));
  EXPECT_TRUE(IsReal(DsGrid_GetCell(g, 1, 0), 2));
  // Outside the grid or with no grid: silent, and nothing outside is touched.
  DsGrid_Set(g, 2, 0, &Val(9.0));
  DsGrid_SetUnchecked(7, 0, 0, &Val(9.0));
  // Cell (0,0) holds 1, so a result of 0 shows that the unchecked read does not fall back to the
  // first cell as the checked one does.
  EXPECT_TRUE(IsReal(DsGrid_GetCell(g, 5, 5), 0));
  EXPECT_TRUE(IsReal(DsGrid_GetCell(7, 0, 0), 0));
  Val out;
  DsGrid_GetUnchecked(&out, g, 1, 1);
  EXPECT_TRUE(IsReal(&out, 4));
  DsGrid_GetUnchecked(&out, g, 9, 9);
  EXPECT_TRUE(IsReal(&out, 0));
  EXPECT_EQ(console, "");
  EXPECT_TRUE(TakeErrors().empty());
  DsGrid_SetChecking(true);
}
