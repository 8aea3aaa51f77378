// Maps, priority queues and grids through their built-ins.
#include <gtest/gtest.h>

#include "Function_Data_Structures_TestSupport.h"
#include "Support/Support_Data_Structures_Grid.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// The tests look for this text inside the log rather than comparing the whole log, so the heading
// printed before the message does not matter to them.
const char* const NO_STRUCTURE = "Data structure with index does not exist.";

// Adds nothing to the fixture. The separate name gives these tests their own suite in gtest, and
// every handle below comes from structures the test itself creates.
class DsMapFunctions : public DsBuiltinTest {};

}  // namespace

// Handle 99 names no map in any of these calls. The "pre" form hands back its third argument, 5,
// whether or not anything was stored, so a script cannot tell from the result that the write
// failed; the log is what shows it.
TEST_F(DsMapFunctions, SetPreGivesTheValueEvenWithoutAMap) {
  EXPECT_EQ(Real("ds_map_set_pre", {99, 0, 5}), 5);
  EXPECT_TRUE(LogHas(log, NO_STRUCTURE));
  ClearErrors();
  // The other forms preset 0 or give nothing.
  EXPECT_EQ(Real("ds_map_add", {99, 0, 5}), 0);
  EXPECT_EQ(Real("ds_map_replace", {99, 0, 5}), 0);
  // Checked through its shown text because the result is undefined, which a comparison with a
  // number could not tell apart from a real.
  EXPECT_EQ(ShowCall("ds_map_set_post", {N(99), N(0), N(5)}), "<undefined>");
}

// Follows one map through adding, replacing and deleting, then a one-entry map for key order, then
// a presized map for copying. The return values matter as much as the contents, because they tell
// the script whether the key was already there.
TEST_F(DsMapFunctions, MapsThroughTheirBuiltins) {
  double m = Real("ds_map_create", {});
  EXPECT_EQ(Real("ds_map_add", {m, 1, 10}), 1);
  // Adding to a key that is present is refused with 0 and keeps the old value. That is why the
  // set_post on key 1 further down still gives back 10 and not 11.
  EXPECT_EQ(Real("ds_map_add", {m, 1, 11}), 0);
  Call("ds_map_set", {N(m), S("1"), S("one")});  // "1" and 1 are two keys
  EXPECT_EQ(Real("ds_map_size", {m}), 2);
  EXPECT_EQ(ShowCall("ds_map_find_value", {N(m), S("1")}), "one");
  // The "post" form stores 12 and returns the value it displaced.
  EXPECT_EQ(Real("ds_map_set_post", {m, 1, 12}), 10);
  EXPECT_EQ(Real("ds_map_set_post", {m, 2, 20}), 20);  // absent: the value itself
  // Replace also inserts. The result says whether the key existed before the call: 0 here, where
  // key 3 is new, and 1 on the next call, where it is found.
  EXPECT_EQ(Real("ds_map_replace", {m, 3, 30}), 0);
  EXPECT_EQ(Real("ds_map_replace", {m, 3, 31}), 1);
  EXPECT_EQ(Real("ds_map_exists", {m, 3}), 1);
  Call("ds_map_delete", {N(m), N(3)});
  EXPECT_EQ(Real("ds_map_exists", {m, 3}), 0);
  EXPECT_EQ(ShowCall("ds_map_find_value", {N(m), S("missing")}), "<undefined>");
  // Walking the keys.
  double n = Real("ds_map_create", {});
  EXPECT_EQ(ShowCall("ds_map_find_first", {N(n)}), "<undefined>");
  Call("ds_map_add", {N(n), S("only"), N(1)});
  // A single entry is both first and last and has no neighbour on either side, so stepping from it
  // ends the walk with undefined in both directions.
  EXPECT_EQ(ShowCall("ds_map_find_first", {N(n)}), "only");
  EXPECT_EQ(ShowCall("ds_map_find_last", {N(n)}), "only");
  EXPECT_EQ(ShowCall("ds_map_find_next", {N(n), S("only")}), "<undefined>");
  EXPECT_EQ(ShowCall("ds_map_find_previous", {N(n), S("only")}), "<undefined>");
  // A sized map works; copying replaces the entries.
  double sized = Real("ds_map_create", {16});
  // The requested size is read from the map object itself, because ds_map_size counts entries and
  // would give 0 here.
  EXPECT_EQ(DsMap_Get(static_cast<int32_t>(sized))->BucketCount(), 16);
  // The destination comes first and the source second. Map m holds the keys 1, "1" and 2 by now,
  // since key 3 was deleted, hence the size of 3 afterwards.
  Call("ds_map_copy", {N(sized), N(m)});
  EXPECT_EQ(Real("ds_map_size", {sized}), 3);
  Call("ds_map_clear", {N(sized)});
  EXPECT_EQ(Real("ds_map_empty", {sized}), 1);
  EXPECT_TRUE(NoErrors()) << log;
}

// The nested forms check the value before storing it: it must be a number that names an existing
// structure of the right kind. A refused value gives 0 and a message of its own, not the general
// one about missing structures.
TEST_F(DsMapFunctions, NestedValuesNeedALiveStructureOfTheirKind) {
  double m = Real("ds_map_create", {});
  EXPECT_EQ(Real("ds_map_add_list", {m, 0, 3}), 0);
  EXPECT_TRUE(LogHas(log, "Invalid list index for value"));
  ClearErrors();
  EXPECT_EQ(Real("ds_map_add_list", {m, 0, 0}), 0);  // no list 0 yet either
  ClearErrors();
  Call("ds_list_create", {});
  // The same call that failed before now succeeds, because list 0 exists and key 0 was left free
  // by the refused attempts.
  EXPECT_EQ(Real("ds_map_add_list", {m, 0, 0}), 1);
  // List 0 is alive at this point, so it is the string type of the value that gets it refused.
  Call("ds_map_add_list", {N(m), N(1), S("0")});
  EXPECT_TRUE(LogHas(log, "Invalid list index for value"));
  ClearErrors();
  EXPECT_EQ(Real("ds_map_add_map", {m, 2, 9}), 0);
  EXPECT_TRUE(LogHas(log, "Invalid map index for value"));
  ClearErrors();
  // find_value drops the mark.
  const ScriptValue& v = Call("ds_map_find_value", {N(m), N(0)});
  EXPECT_EQ(v.kind, VALUE_REAL);
  // Destroying the holder destroys the list it names.
  Call("ds_map_destroy", {N(m)});
  // The second argument of ds_exists selects the kind of structure; 2 stands for lists, as 1 does
  // for maps in the next test.
  EXPECT_EQ(Real("ds_exists", {0, 2}), 0);
}

// The handles are picked so that lists and maps cannot be confused. The nested map is number 1 and
// there is no list 1, so a check or a cleanup that looked among the lists would fail one of the
// expectations.
TEST_F(DsMapFunctions, ReplaceMapTakesAMapHandleAndMarksItAsAMap) {
  // List 0 and map 1 exist; the holder is map 0.
  double holder = Real("ds_map_create", {});
  double nested = Real("ds_map_create", {});
  double list = Real("ds_list_create", {});
  // These two must stop the test on failure, because the rest relies on the exact numbers.
  ASSERT_EQ(list, 0);
  ASSERT_EQ(nested, 1);
  EXPECT_EQ(Real("ds_map_replace_map", {holder, 0, nested}), 0);  // added
  EXPECT_TRUE(NoErrors()) << log;
  ScriptValue key = N(0);
  // Reads the stored entry directly, since ds_map_find_value drops the mark from what it returns.
  // The mark is an extra bit combined with VALUE_REAL, so code comparing the kind of a stored
  // entry must allow for it.
  const DsMapEntry* e = DsMap_Get(0)->Find(&key);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->value.kind, VALUE_REAL | DS_MARK_MAP);
  EXPECT_EQ(Real("ds_map_replace_map", {holder, 0, nested}), 1);  // replaced
  EXPECT_EQ(Real("ds_map_replace_map", {holder, 1, 7}), 0);
  EXPECT_TRUE(LogHas(log, "Invalid map index for value"));
  ClearErrors();
  // The holder takes the nested map with it and leaves the unrelated list 0.
  Call("ds_map_destroy", {N(holder)});
  EXPECT_EQ(Real("ds_exists", {nested, 1}), 0);
  EXPECT_EQ(Real("ds_exists", {list, 2}), 1);
}

// Covers the written form of a map, the refusal of bad text and the way the handle is taken.
TEST_F(DsMapFunctions, MapTextForms) {
  double m = Real("ds_map_create", {});
  Call("ds_map_add", {N(m), S("a"), N(2.5)});
  // The key and the value are hexadecimal: 61 is the byte of "a", and 2.5 as a double is 4004
  // followed by twelve zeros, which are left off. A change to this text would break maps that were
  // saved earlier.
  EXPECT_EQ(Written("ds_map_write", m), "1:61:4004");
  double back = Real("ds_map_create", {});
  Call("ds_map_read", {N(back), S("1:6B:3FB999999999999A"), N(1)});  // legacy: no effect
  EXPECT_EQ(ShowCall("ds_map_find_value", {N(back), S("k")}), "0.1");
  // A malformed text leaves the map as it was.
  Call("ds_map_read", {N(back), S("9:zz")});
  EXPECT_EQ(Real("ds_map_size", {back}), 1);
  // The handle is rounded from the payload; its checked integer only names
  // the wrong type.
  Call("ds_map_read", {N(0.6), S("0::")});
  EXPECT_EQ(Real("ds_map_size", {1}), 1);
  EXPECT_TRUE(NoErrors()) << log;
  EXPECT_EQ(Real("ds_map_find_value", {1, 0}), 0);
}

// Until routines are installed, saving gives 0 and loading gives -1, without touching any map.
TEST_F(DsMapFunctions, SecureMapsGoThroughTheInstalledRoutines) {
  EXPECT_EQ(Real("ds_map_secure_save", {0, 0}), 0);
  EXPECT_EQ(Real("ds_map_secure_load", {0}), -1);
  // The lambdas capture nothing, so they can serve as plain function pointers. The first stands in
  // for saving and the second for loading; the second returns its argument count to show that the
  // count reaches the routine.
  Function_Data_Structures_SetSecureMapRoutines(
      [](ScriptValue* r, CObjInstance*, CObjInstance*, int, ScriptValue*) { Value_SetReal(r, 42); },
      [](ScriptValue* r, CObjInstance*, CObjInstance*, int argc, ScriptValue*) { Value_SetReal(r, argc); });
  EXPECT_EQ(Real("ds_map_secure_save", {0, 0}), 42);
  EXPECT_EQ(Real("ds_map_secure_load", {0}), 1);
}

// The argument order is queue, value, priority. The three values get the priorities 2, 1 and 3, so
// value 2 is the minimum and value 3 the maximum, and a mix-up of value and priority shows at
// once.
TEST_F(DsMapFunctions, PriorityQueues) {
  double q = Real("ds_priority_create", {});
  EXPECT_EQ(ShowCall("ds_priority_find_min", {N(q)}), "<undefined>");
  // On an empty queue the delete forms give 0 while the find forms give undefined.
  EXPECT_EQ(Real("ds_priority_delete_min", {q}), 0);
  Call("ds_priority_add", {N(q), N(1), N(2)});
  Call("ds_priority_add", {N(q), N(2), N(1)});
  Call("ds_priority_add", {N(q), N(3), N(3)});
  EXPECT_EQ(Real("ds_priority_find_min", {q}), 2);
  EXPECT_EQ(Real("ds_priority_find_max", {q}), 3);
  EXPECT_EQ(Real("ds_priority_find_priority", {q, 1}), 2);
  EXPECT_EQ(ShowCall("ds_priority_find_priority", {N(q), N(9)}), "<undefined>");
  // Lowering the priority of value 3 from 3 to 0 moves it from the maximum to the minimum.
  Call("ds_priority_change_priority", {N(q), N(3), N(0)});
  EXPECT_EQ(Real("ds_priority_find_min", {q}), 3);
  Call("ds_priority_delete_value", {N(q), N(3)});
  EXPECT_EQ(Real("ds_priority_size", {q}), 2);
  std::string text = Written("ds_priority_write", q);
  double q2 = Real("ds_priority_create", {});
  Call("ds_priority_read", {N(q2), S(text.c_str())});
  // After value 3 is gone, 1 has priority 2 and 2 has priority 1, so the restored queue must give
  // 1 first.
  EXPECT_EQ(Real("ds_priority_delete_max", {q2}), 1);
  EXPECT_EQ(Real("ds_priority_delete_max", {q2}), 2);
  EXPECT_EQ(Real("ds_priority_empty", {q2}), 1);
  Call("ds_priority_copy", {N(q2), N(q)});
  EXPECT_EQ(Real("ds_priority_size", {q2}), 2);
  Call("ds_priority_clear", {N(q)});
  Call("ds_priority_destroy", {N(q)});
  // The second destroy meets an emptied slot and is reported.
  Call("ds_priority_destroy", {N(q)});
  EXPECT_TRUE(LogHas(log, NO_STRUCTURE));
}

// Works on one grid of 3 by 2 cells whose contents build up from step to step, so a changed write
// early on alters the sums and searches after it.
TEST_F(DsMapFunctions, GridCellsRegionsAndSearches) {
  double g = Real("ds_grid_create", {3, 2});
  EXPECT_EQ(Real("ds_grid_width", {g}), 3);
  EXPECT_EQ(Real("ds_grid_height", {g}), 2);
  Call("ds_grid_set", {N(g), N(2), N(1), N(8)});
  EXPECT_EQ(Real("ds_grid_get", {g, 2, 1}), 8);
  EXPECT_EQ(Real("ds_grid_get", {g, 3, 0}), 0);  // outside: 0, no message
  EXPECT_TRUE(NoErrors()) << log;
  Call("ds_grid_set", {N(g), N(3), N(0), N(1)});
  EXPECT_EQ(log, "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n");
  log.clear();
  EXPECT_EQ(Real("ds_grid_set_pre", {g, 0, 0, 4}), 4);
  // The post form returns the 4 stored just before and leaves 5 in the cell; adding 1 and
  // multiplying by 2 then makes 12.
  EXPECT_EQ(Real("ds_grid_set_post", {g, 0, 0, 5}), 4);
  Call("ds_grid_add", {N(g), N(0), N(0), N(1)});
  Call("ds_grid_multiply", {N(g), N(0), N(0), N(2)});
  EXPECT_EQ(Real("ds_grid_get", {g, 0, 0}), 12);
  // The corners are put in order and cut to the grid: x from -2 to 5 becomes 0 to 2, and y from 1
  // to 5 becomes 1. The whole of row 1 is set to 1, including the cell that held 8.
  Call("ds_grid_set_region", {N(g), N(5), N(5), N(-2), N(1), N(1)});  // corners in either order
  EXPECT_EQ(Real("ds_grid_get_sum", {g, 0, 0, 2, 1}), 12 + 3);
  EXPECT_EQ(Real("ds_grid_get_max", {g, 0, 0, 2, 1}), 12);
  EXPECT_EQ(Real("ds_grid_get_mean", {g, 0, 1, 2, 1}), 1);
  // Radius 1 around (1,1) reaches that cell, its left and right neighbours and the one above, four
  // cells in all. Row 0 becomes 12, 10, 0 and row 1 becomes 11, 11, 11, so the disk sums to 43.
  Call("ds_grid_add_disk", {N(g), N(1), N(1), N(1), N(10)});
  EXPECT_EQ(Real("ds_grid_get_disk_sum", {g, 1, 1, 1}), 3 + 40);
  EXPECT_EQ(Real("ds_grid_value_x", {g, 0, 0, 2, 1, 11}), 0);
  EXPECT_EQ(Real("ds_grid_value_y", {g, 0, 0, 2, 1, 11}), 1);
  EXPECT_EQ(Real("ds_grid_value_exists", {g, 0, 0, 2, 1, 99}), 0);
  // The radius of 0.5 covers just the centre cell, which holds 10, so the search for 12 fails and
  // gives -1.
  EXPECT_EQ(Real("ds_grid_value_disk_x", {g, 1, 0, 0.5, 12}), -1);
  EXPECT_EQ(Real("ds_grid_value_disk_exists", {g, 0, 0, 0.5, 12}), 1);
  // Grid regions onto another grid.
  double h = Real("ds_grid_create", {3, 2});
  // After the two grids come the source corners (0,0) and (0,1), then the target position (2,0).
  // Column 0 of g lands in column 2 of h, which puts 11 at (2,1).
  Call("ds_grid_set_grid_region", {N(h), N(g), N(0), N(0), N(0), N(1), N(2), N(0)});
  EXPECT_EQ(Real("ds_grid_get", {h, 2, 1}), 11);
  Call("ds_grid_set_grid_region", {N(h), N(9), N(0), N(0), N(0), N(1), N(2), N(0)});
  EXPECT_TRUE(LogHas(log, NO_STRUCTURE));
  ClearErrors();
  Call("ds_grid_clear", {N(h), S("s")});
  EXPECT_EQ(ShowCall("ds_grid_get", {N(h), N(1), N(1)}), "s");
  Call("ds_grid_copy", {N(h), N(g)});
  EXPECT_EQ(Real("ds_grid_get", {h, 0, 0}), 12);
  EXPECT_TRUE(NoErrors()) << log;
}

// Sorting moves whole rows by one column, and the text form must carry both size and cells.
TEST_F(DsMapFunctions, GridResizeSortAndTextForm) {
  double g = Real("ds_grid_create", {2, 4});
  const double column[] = {2, -1, 1, -2};
  for (int y = 0; y < 4; ++y) Call("ds_grid_set", {N(g), N(0), N(y), N(column[y])});
  // The strings overwrite -1 and -2, leaving 2, "B", 1, "A" in column 0.
  Call("ds_grid_set", {N(g), N(0), N(1), S("B")});
  Call("ds_grid_set", {N(g), N(0), N(3), S("A")});
  Call("ds_grid_set", {N(g), N(1), N(0), N(20)});  // travels with its row
  // Only exactly three plain reals sort; anything else is ignored silently.
  Call("ds_grid_sort", {N(g), N(0)});
  Call("ds_grid_sort", {N(g), S("0"), N(1)});
  EXPECT_EQ(Real("ds_grid_get", {g, 0, 0}), 2);
  Call("ds_grid_sort", {N(g), N(0.9), N(1)});  // column truncated to 0
  std::string order;
  for (int y = 0; y < 4; ++y) order += ShowCall("ds_grid_get", {N(g), N(0), N(y)}) + " ";
  // Ascending order puts strings before numbers here, the reverse of ds_list_sort. The row that
  // began with 2 ends up last, taking its 20 to row 3.
  EXPECT_EQ(order, "A B 1 2 ");
  EXPECT_EQ(Real("ds_grid_get", {g, 1, 3}), 20);
  EXPECT_TRUE(NoErrors()) << log;

  std::string text = Written("ds_grid_write", g);
  double h = Real("ds_grid_create", {1, 1});
  Call("ds_grid_read", {N(h), S(text.c_str())});
  EXPECT_EQ(Written("ds_grid_write", h), text);
  Call("ds_grid_read", {N(h), S("59020000")});  // refused: unchanged
  EXPECT_EQ(Real("ds_grid_width", {h}), 2);

  // Cells inside both the old and the new size keep their values.
  Call("ds_grid_resize", {N(g), N(3), N(1)});
  EXPECT_EQ(Real("ds_grid_width", {g}), 3);
  EXPECT_EQ(ShowCall("ds_grid_get", {N(g), N(0), N(0)}), "A");
  // A zero dimension aborts the run, so this comes last in the test.
  Call("ds_grid_resize", {N(g), N(0), N(1)});
  EXPECT_TRUE(LogHas(log, "FATAL ERROR\n\nError: Can not resize a grid with a dimension of 0\n"));
  EXPECT_TRUE(Value_Error_RunAborted());
}

// Passing false turns the checks off for ds_grid_set and ds_grid_get. Writes outside the grid or
// to a missing grid are then dropped in silence.
TEST_F(DsMapFunctions, ReleaseModeRebindsTheGridAccessors) {
  double g = Real("ds_grid_create", {2, 2});
  Run_SetReleaseMode(false);
  EXPECT_FALSE(DsGrid_Checking());
  Call("ds_grid_set", {N(g), N(5), N(5), N(1)});
  EXPECT_EQ(Real("ds_grid_get", {g, 5, 5}), 0);
  Call("ds_grid_set", {N(9), N(0), N(0), N(1)});
  Call("ds_grid_set", {N(g), N(1), N(1), N(6)});
  EXPECT_EQ(Real("ds_grid_get", {g, 1, 1}), 6);
  EXPECT_TRUE(NoErrors()) << log;  // no checks, no messages, no harm
  // The other single-cell forms keep checking.
  Call("ds_grid_set_pre", {N(g), N(5), N(5), N(1)});
  EXPECT_EQ(log, "Grid 0, index out of bounds writing [5,5] - size is [2,2]\n");
  log.clear();
  // Passing true brings the checks back, and the missing grid 9 is reported again.
  Run_SetReleaseMode(true);
  EXPECT_TRUE(DsGrid_Checking());
  Call("ds_grid_get", {N(9), N(0), N(0)});
  EXPECT_TRUE(LogHas(log, NO_STRUCTURE));
}
