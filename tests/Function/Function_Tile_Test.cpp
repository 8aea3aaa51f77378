/*
 * Runs the tile built-ins by name against a fresh room and checks both what they return and what
 * they log. The fixture makes that room current and adds one empty background before a test, then
 * puts the former room back. Tiles made with Add give ids that the later calls take as their first
 * argument. Call, Real and Do all write the same m_result, so a returned reference holds only
 * until the next call, and log keeps growing until ClearErrors empties it.
 */
#include "Function/Function_Tile.h"

#include <gtest/gtest.h>

#include <vector>

#include "Background/Background_Main.h"
#include "Function/Function_TestSupport.h"
#include "Room/Room_Main.h"

namespace {

class TileBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // The base TearDown frees the function table, so the names have to be registered again for
    // each test before a lookup by name can work.
    Function_Tile_Register();
    Background_Init();
    m_background = Background_AddEmpty();
    m_room = new CGameRoom();
    m_savedRoom = Run_Room;
    Run_SetRoom(m_room);
  }
  void TearDown() override {
    // The saved room becomes current again before the delete, so the current room is not one that
    // has been freed.
    Run_SetRoom(m_savedRoom);
    delete m_room;
    Background_Free();
    BuiltinTest::TearDown();
  }
  // tile_add(background, 0, 0, w, h, x, y, depth): the new id.
  double Add(double x, double y, double w, double h, double depth) {
    // The cast is required: a braced list of doubles rejects an int variable as narrowing.
    return Real("tile_add", {double(m_background), 0, 0, w, h, x, y, depth});
  }
  // Calls a built-in with real arguments whatever its result.
  const ScriptValue& Do(const char* name, std::initializer_list<double> reals) {
    // Unlike Real, this does not expect a real result, so it suits setters. The pointers are taken
    // only once values is full, because a growing vector moves its elements.
    std::vector<ScriptValue> values;
    for (double d : reals) values.push_back(Value_MakeReal(d));
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    return m_result;
  }
  // Reads row 0 only. A result that is not an array gives an empty list, which then fails the
  // comparison with the expected ids.
  std::vector<double> Ids(const ScriptValue& v) {
    std::vector<double> out;
    if (v.Kind() != VALUE_ARRAY) return out;
    for (int i = 0; i < v.arr->rows[0].count; ++i) out.push_back(v.arr->rows[0].values[i].real);
    return out;
  }
  int m_background = -1;
  CGameRoom* m_room = nullptr;
  CGameRoom* m_savedRoom = nullptr;
};

TEST_F(TileBuiltins, AddReadChangeAndDelete) {
  EXPECT_EQ(Call("tile_get_ids", {}).Kind(), VALUE_UNDEFINED);  // no tiles: no result
  const double a = Add(10, 20, 16, 8, 100);
  EXPECT_GE(a, 10000000);
  // The newest tile has the last index, count - 1.
  EXPECT_EQ(Real("tile_get_id", {Real("tile_get_count", {}) - 1}), a);
  EXPECT_EQ(Real("tile_get_x", {a}), 10);
  EXPECT_EQ(Real("tile_get_width", {a}), 16);
  EXPECT_EQ(Real("tile_get_depth", {a}), 100);
  EXPECT_EQ(Real("tile_get_xscale", {a}), 1);
  EXPECT_EQ(Real("tile_get_blend", {a}), 0xFFFFFF);
  EXPECT_EQ(Real("tile_get_visible", {a}), 1);
  EXPECT_EQ(Real("tile_get_background", {a}), m_background);

  Do("tile_set_position", {a, 1.5, 2.5});
  EXPECT_EQ(Real("tile_get_y", {a}), 2.5);
  // Width 2.5 is the telling case: it becomes 2, where rounding halves up would give 3. Height 3.5
  // becomes 4 either way.
  Call("tile_set_region", {Value_MakeReal(a), Value_MakeReal(1), Value_MakeReal(2), Value_MakeReal(2.5),
                           Value_MakeReal(3.5)});
  EXPECT_EQ(Real("tile_get_width", {a}), 2);  // halves to even
  EXPECT_EQ(Real("tile_get_height", {a}), 4);
  // 0.4 is not zero and still reads back as 0, so visibility is not a plain test for non-zero.
  Call("tile_set_visible", {Value_MakeReal(a), Value_MakeReal(0.4)});
  EXPECT_EQ(Real("tile_get_visible", {a}), 0);

  // The depth changes in place: the tile keeps its index.
  const double b = Add(0, 0, 4, 4, 50);
  Call("tile_set_depth", {Value_MakeReal(a), Value_MakeReal(7)});
  EXPECT_EQ(Ids(Call("tile_get_ids", {})), (std::vector<double>{a, b}));
  EXPECT_TRUE(log.empty()) << log;

  Call("tile_delete", {Value_MakeReal(a)});
  EXPECT_EQ(Real("tile_exists", {a}), 0);
  EXPECT_TRUE(log.empty()) << log;  // tile_exists says nothing
  // Clearing inside the loop makes each getter log the message itself.
  for (const char* getter : {"tile_get_x", "tile_get_alpha", "tile_get_background"}) {
    SCOPED_TRACE(getter);
    EXPECT_EQ(Real(getter, {a}), 0);
    EXPECT_TRUE(LogHas(log, "Tile does not exist.")) << log;
    ClearErrors();
  }
  Call("tile_set_alpha", {Value_MakeReal(a), Value_MakeReal(0.5)});
  EXPECT_TRUE(LogHas(log, "Tile does not exist.")) << log;
  ClearErrors();
  // Deleting a closes the gap: b moves from index 1 to 0, and index 1 is now past the end.
  EXPECT_EQ(Real("tile_get_id", {0}), b);
  EXPECT_EQ(Real("tile_get_id", {1}), -1);

  EXPECT_EQ(Real("tile_add", {double(m_background + 1), 0, 0, 1, 1, 0, 0, 0}), -1);
  EXPECT_TRUE(LogHas(log, "Background does not exist.")) << log;
}

TEST_F(TileBuiltins, LayersAndTheNearestCentre) {
  const double a = Add(0, 0, 10, 10, 5);   // centre (5, 5)
  const double b = Add(4, 4, 10, 10, 5);   // centre (9, 9)
  const double c = Add(0, 0, 10, 10, 6);   // another layer
  const double d = Add(-6, 0, 10, 10, 5);  // centre (-1, 5)

  EXPECT_EQ(Ids(Call("tile_get_ids_at_depth", {Value_MakeReal(5)})), (std::vector<double>{a, b, d}));
  // An empty layer gives an array holding a single 0, whereas tile_get_ids without tiles gives
  // undefined.
  EXPECT_EQ(Ids(Call("tile_get_ids_at_depth", {Value_MakeReal(99)})), (std::vector<double>{0}));
  // (8, 8) lies in both a and b; the squared distances to their centres are 18 and 2.
  EXPECT_EQ(Real("tile_layer_find", {5, 8, 8}), b);   // nearer to (9, 9)
  EXPECT_EQ(Real("tile_layer_find", {5, 2, 5}), a);   // (5, 5) and (-1, 5) are both 3 away: the first wins
  EXPECT_EQ(Real("tile_layer_find", {5, 20, 20}), -1);
  EXPECT_EQ(Real("tile_layer_find", {6, 10, 5}), -1);  // x + width is outside

  // Moves a to (1, 2), b to (5, 6) and d to (-5, 2); c is on depth 6 and stays.
  Call("tile_layer_shift", {Value_MakeReal(5), Value_MakeReal(1), Value_MakeReal(2)});
  EXPECT_EQ(Real("tile_get_x", {b}), 5);
  EXPECT_EQ(Real("tile_get_y", {c}), 0);
  Call("tile_layer_hide", {Value_MakeReal(5)});
  EXPECT_EQ(Real("tile_get_visible", {a}), 0);
  EXPECT_EQ(Real("tile_get_visible", {c}), 1);
  Call("tile_layer_depth", {Value_MakeReal(6), Value_MakeReal(5)});
  // c has just joined depth 5. The point (2, 3) is left of and above b at (5, 6), so b alone
  // survives. That a is hidden does not spare it.
  Call("tile_layer_delete_at", {Value_MakeReal(5), Value_MakeReal(2), Value_MakeReal(3)});
  EXPECT_EQ(Ids(Call("tile_get_ids", {})), (std::vector<double>{b}));  // a, c and d held the point
  Call("tile_layer_delete", {Value_MakeReal(5)});
  EXPECT_EQ(Real("tile_get_count", {}), 0);
  EXPECT_TRUE(log.empty()) << log;

  // Argument checks of the id lists.
  Call("tile_get_ids", {Value_MakeReal(1)});
  EXPECT_TRUE(LogHas(log, "Incorrect argument count")) << log;
  ClearErrors();
  ScriptValue text = MakeString("5");
  Call("tile_get_ids_at_depth", {text});
  EXPECT_TRUE(LogHas(log, "Incorrect arguments")) << log;
  ClearErrors();
  Call("tile_get_id", {text});
  EXPECT_TRUE(LogHas(log, "Incorrect argument type")) << log;
  // Arguments are borrowed by the calls, so the string is released here by its owner.
  ReleaseValue(&text);
}

}  // namespace
