// The object and room resource built-ins over a loaded game.
#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "Function/Function_Resource.h"
#include "Function/Function_TestSupport.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_TestSupport.h"

namespace {

// Loads a small game built in memory: four objects, one room and one background. The tests refer
// to these by index, so the order in which they are added matters.
class ObjectResources : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Resource_RegisterObject();
    Function_Resource_RegisterRoom();
    vxbuilder::GameDef g = SpriteTest_Game();
    // objBase <- objMid <- objLeaf; objOther alone.
    const char* names[] = {"objBase", "objMid", "objLeaf", "objOther"};
    // Parents are given as indices into the same list, with -1 for none.
    const int parents[] = {-1, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
      vxbuilder::ObjectDef o;
      o.name = names[i];
      o.parent = parents[i];
      // Depths are 0, 10, 20 and 30, so a getter that used the wrong index would give a visibly
      // wrong number.
      o.depth = 10 * i;
      o.sprite = i == 3 ? 5 : -1;
      g.objects.push_back(o);
    }
    vxbuilder::RoomDef room;
    room.name = "rmOne";
    g.rooms.push_back(room);
    vxbuilder::BackgroundDef bg;
    bg.name = "bgTiles";
    bg.image = SpriteTest_Image(8, 8, 0xFFFFFFFF);
    g.backgrounds.push_back(bg);
    m_game = std::make_unique<LoadedGame>(g);
    ASSERT_TRUE(m_game->ok) << m_game->error;
    // Turns the parent indices into pointers, which can happen only once all the objects are
    // loaded.
    Object_LinkParents();
  }
  void TearDown() override {
    // Rooms and objects are dropped before the loaded game they came from.
    Room_Reset();
    Object_Free();
    m_game.reset();
    BuiltinTest::TearDown();
  }
  // Calls a built-in with real arguments whatever its result.
  const ScriptValue& Do(const char* name, std::initializer_list<double> reals) {
    // Handy for calls with many reals; the result is m_result and lasts until the next call.
    std::vector<ScriptValue> values;
    for (double d : reals) values.push_back(Value_MakeReal(d));
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    return m_result;
  }
  std::unique_ptr<LoadedGame> m_game;
};

TEST_F(ObjectResources, ObjectGettersSettersAndAncestry) {
  EXPECT_EQ(Real("object_get_sprite", {3}), 5);
  EXPECT_EQ(Real("object_get_depth", {2}), 20);
  EXPECT_EQ(Real("object_get_parent", {2}), 1);
  EXPECT_EQ(Real("object_get_visible", {0}), 1);
  EXPECT_EQ(Real("object_get_solid", {0}), 0);
  EXPECT_EQ(Real("object_get_parent", {9}), -1);
  EXPECT_STREQ(Call("object_name", {Value_MakeReal(2)}).str, "objLeaf");

  // Depth and index truncated toward 0.
  Call("object_set_depth", {Value_MakeReal(3.9), Value_MakeReal(-2.7)});
  EXPECT_EQ(Real("object_get_depth", {3}), -2);
  // Flags turn on from 0.5, so 0.49 below leaves visible off.
  Call("object_set_solid", {Value_MakeReal(3), Value_MakeReal(0.5)});
  EXPECT_EQ(Real("object_get_solid", {3}), 1);
  Call("object_set_visible", {Value_MakeReal(3), Value_MakeReal(0.49)});
  EXPECT_EQ(Real("object_get_visible", {3}), 0);
  Call("object_set_mask", {Value_MakeReal(3), Value_MakeReal(77)});  // not checked
  EXPECT_EQ(Real("object_get_mask", {3}), 77);

  // The search follows the whole chain, 2 to 1 to 0, and starts above the object itself.
  EXPECT_EQ(Real("object_is_ancestor", {2, 0}), 1);  // the parent's parent
  EXPECT_EQ(Real("object_is_ancestor", {2, 2}), 0);  // not its own ancestor
  EXPECT_EQ(Real("object_is_ancestor", {0, 2}), 0);
  // A missing object answers -1, which keeps it apart from a plain no.
  EXPECT_EQ(Real("object_is_ancestor", {9, 0}), -1);
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(ObjectResources, ParentChanges) {
  Call("object_set_parent", {Value_MakeReal(1), Value_MakeReal(1)});  // itself: nothing
  EXPECT_EQ(Real("object_get_parent", {1}), 0);
  EXPECT_TRUE(log.empty()) << log;

  // Object 2 descends from 0 through 1, so this would close a loop and any walk up the parents
  // would never end. It is refused and the parent stays -1.
  Call("object_set_parent", {Value_MakeReal(0), Value_MakeReal(2)});  // 0 is an ancestor of 2
  EXPECT_TRUE(LogHas(log, "Creating a cycle in the parent relation.")) << log;
  EXPECT_EQ(Real("object_get_parent", {0}), -1);
  ClearErrors();
  Call("object_set_parent", {Value_MakeReal(0), Value_MakeReal(40)});
  EXPECT_TRUE(LogHas(log, "Setting a non-existing parent.")) << log;
  ClearErrors();

  Call("object_set_parent", {Value_MakeReal(3), Value_MakeReal(2)});
  EXPECT_EQ(Real("object_is_ancestor", {3, 0}), 1);
  // The pointer must follow the index at once, without linking all the objects again.
  EXPECT_EQ(Object_Get(3)->m_parentObject, Object_Get(2));
  // A negative parent means none: it is stored as -1, the pointer is cleared and nothing is
  // reported.
  Call("object_set_parent", {Value_MakeReal(3), Value_MakeReal(-5)});
  EXPECT_EQ(Real("object_get_parent", {3}), -1);
  EXPECT_EQ(Object_Get(3)->m_parentObject, nullptr);
  EXPECT_TRUE(log.empty()) << log;

  const double added = Real("object_add", {});
  // Indices 0 to 3 are taken, so the new object gets 4, and its default name carries that number.
  EXPECT_EQ(added, 4);
  EXPECT_STREQ(Call("object_get_name", {Value_MakeReal(added)}).str, "__newobject4");
  EXPECT_EQ(Real("object_delete", {added}), 1);
  // The slot is already empty, so the second delete answers 0 and is reported.
  EXPECT_EQ(Real("object_delete", {added}), 0);
  EXPECT_TRUE(LogHas(log, "Trying to delete non-existing object.")) << log;
}

TEST_F(ObjectResources, RoomDefinitions) {
  CGameRoom* room = Room_Get(0);
  ASSERT_NE(room, nullptr);
  Call("room_set_width", {Value_MakeReal(0), Value_MakeReal(1024)});
  EXPECT_EQ(room->m_width, 1024);
  ScriptValue caption = MakeString("Hello");
  Call("room_set_caption", {Value_MakeReal(0), caption});
  EXPECT_STREQ(room->m_caption, "Hello");
  ReleaseValue(&caption);

  // The first two numbers are the room and the view, followed by the view's settings in order.
  // Positions are rounded, not truncated: 10.4 becomes 10 and 20.6 becomes 21.
  std::initializer_list<double> view = {0, 3, 1, 10.4, 20.6, 300, 200, 1, 2, 640, 480, 32, 32, -1, -1, 2};
  Do("room_set_view", view);
  EXPECT_TRUE(room->m_views[3].visible);
  EXPECT_EQ(room->m_views[3].xview, 10);
  EXPECT_EQ(room->m_views[3].yview, 21);
  EXPECT_EQ(room->m_views[3].wport, 640);
  EXPECT_EQ(room->m_views[3].object, 2);
  // View 7 is the last one, so a write for view 8 that was not refused could damage what lies next
  // to it; the copy shows that view 7 is untouched.
  const RoomView before = room->m_views[7];
  Do("room_set_view", {0, 8, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});  // view 8 does not exist
  EXPECT_EQ(std::memcmp(&before, &room->m_views[7], sizeof before), 0);

  // The background is checked first, even when the room does not exist.
  EXPECT_EQ(Real("room_tile_add", {9, 4, 0, 0, 8, 8, 0, 0, 100}), -1);
  EXPECT_TRUE(LogHas(log, "Background does not exist.")) << log;
  ClearErrors();
  // With a background that exists, the missing room still gives -1, but without a report.
  EXPECT_EQ(Real("room_tile_add", {9, 0, 0, 0, 8, 8, 0, 0, 100}), -1);
  EXPECT_TRUE(log.empty()) << log;
  const double id = Real("room_tile_add_ext", {0, 0, 0, 0, 8, 8, 16, 32, 100, 2, 3, 0.5});
  // Tile ids start at 10000000 and instance ids, checked below, at 100000.
  EXPECT_GE(id, 10000000);
  ASSERT_EQ(room->m_tileEntryCount, 1);
  // Alpha 0.5 becomes 0.5 * 255 = 127.5, cut to 127, which is 7F in the top byte above the white.
  EXPECT_EQ(room->m_tileEntries[0].blend, 0x7FFFFFFFu);  // white with alpha 127
  EXPECT_EQ(room->m_tileEntries[0].xscale, 2);
  Call("room_tile_clear", {Value_MakeReal(0)});
  EXPECT_EQ(room->m_tileEntryCount, 0);

  EXPECT_EQ(Real("room_instance_add", {9, 0, 0, 0}), -1);
  EXPECT_GE(Real("room_instance_add", {0, 4, 5, 1}), 100000);
  EXPECT_EQ(room->m_instanceEntryCount, 1);

  const double copy = Real("room_duplicate", {0});
  EXPECT_EQ(copy, 1);
  // The width set at the start of the test was copied, so the duplicate reflects the room's
  // current state and not the one it was loaded with.
  EXPECT_EQ(Room_Get(1)->m_width, 1024);
  // Room 5 does not exist, so the assignment is reported.
  Call("room_assign", {Value_MakeReal(5), Value_MakeReal(0)});
  EXPECT_TRUE(LogHas(log, "Error assigning a room.")) << log;
}

}  // namespace
