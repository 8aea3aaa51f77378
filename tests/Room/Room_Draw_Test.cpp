// What the room area gives the draw pass (the room's views, layers and
// tiles; its instances deepest first, the visible ones' draw events) and
// the scroll pass.
#include <gtest/gtest.h>

#include "Graphics/Graphics_View.h"
#include "Room/Room_ViewDraw.h"
#include "Object/Object_GameFixture.h"
#include "Room/Room_Draw.h"

namespace {

LinkTable s_d;
enum : int32_t { SHOWN, FOLLOWED };
CVX_EVENT_IN(s_d, objShown, Draw, 0) { LogEvent(Tag("Draw", *self)); }

class RoomDrawTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    vxbuilder::GameDef g;
    AddObject(g, "objShown", -1, {{8, 0}});
    AddObject(g, "objFollowed", -1, {});
    AddRoom(g, "rmDraw", {});
    vxbuilder::RoomDef& r = *g.rooms[0];
    r.width = 1000;
    r.height = 800;
    r.colour = 0x102030;
    r.viewsEnabled = true;
    r.views.resize(8);
    r.views[0] = {true, 0, 0, 200, 100, 0, 0, 640, 480, 50, 20, 8, -1, FOLLOWED};
    r.backgrounds.resize(8);
    r.backgrounds[1].visible = true;
    r.backgrounds[1].hspeed = 3;
    r.tiles = {{4, 5, 0, 1, 2, 16, 8, 70, 0, 1, 1, 0xFFFFFF, 0.5f}};
    Start(g, s_d);
  }
};

TEST_F(RoomDrawTest, TheDrawSeesTheRoomAndItsVisibleInstancesDeepestFirst) {
  RoomDrawInfo info;
  ASSERT_TRUE(View_GetRoom(&info));
  EXPECT_EQ(info.width, 1000);
  EXPECT_EQ(info.colour, 0x102030u);
  EXPECT_TRUE(info.viewsEnabled);
  EXPECT_EQ(info.views[0].wview, 200);
  EXPECT_EQ(info.views[0].wport, 640);
  EXPECT_TRUE(info.backgrounds[1].visible);
  ASSERT_EQ(RoomDraw_Hooks.tileCount(), 1);
  DrawTileRecord tile;
  ASSERT_TRUE(RoomDraw_Hooks.tile(0, &tile));
  EXPECT_EQ(tile.depth, 70);
  EXPECT_EQ(tile.alpha, 0.5f);

  CObjInstance* front = Make(SHOWN);
  CObjInstance* back = Make(SHOWN);
  CObjInstance* hidden = Make(SHOWN);
  CObjInstance* middle = Make(SHOWN);
  front->depth = -10;
  back->depth = 100;
  middle->depth = 5;
  for (CObjInstance* i : {front, back, middle}) Instance_SetDepth(i, i->depth + 0.5f);
  hidden->visible = false;
  UpdateActiveLists();
  Draw_RaiseEvent(DRAW_NORMAL);
  EXPECT_EQ(EventLog(), (std::vector<std::string>{Tag("Draw", back), Tag("Draw", middle), Tag("Draw", front)}));
  EXPECT_FALSE(RoomDraw_Hooks.performDrawEvent(Make(FOLLOWED), DRAW_NORMAL));  // no draw event: drawn by sprite
}

// The walk to the next instance drawn, from the deepest: hidden, destroyed
// and deactivated instances are passed over; a visible one is its own.
TEST_F(RoomDrawTest, TheNextVisibleInstancePassesOverThoseNotDrawn) {
  CObjInstance* back = Make(SHOWN);
  CObjInstance* hidden = Make(SHOWN);
  CObjInstance* destroyed = Make(SHOWN);
  CObjInstance* deactivated = Make(SHOWN);
  CObjInstance* shown = Make(SHOWN);
  CObjInstance* front = Make(SHOWN);
  float depth = 100;
  for (CObjInstance* i : {back, hidden, destroyed, deactivated, shown, front}) Instance_SetDepth(i, depth -= 10);
  UpdateActiveLists();
  hidden->visible = false;
  Instance_Destroy(destroyed);
  Instance_Deactivate(deactivated);
  const RoomDrawHooks& h = RoomDraw_Hooks;
  ASSERT_NE(h.instanceFirstVisible, nullptr);
  EXPECT_EQ(h.instanceFirst(), back);
  EXPECT_EQ(h.instanceFirstVisible(back), back);
  EXPECT_EQ(h.instanceFirstVisible(h.instanceNext(back)), shown);
  EXPECT_EQ(h.instanceFirstVisible(front), front);
  EXPECT_EQ(h.instanceFirstVisible(h.instanceNext(front)), nullptr);
  front->visible = false;
  EXPECT_EQ(h.instanceFirstVisible(front), nullptr);
}

// Several instances given the same new depth in one pass (a widget tree
// laid out in front of its window) all leave the instances behind them.
TEST_F(RoomDrawTest, ManyDepthChangesInOnePassKeepTheDrawOrder) {
  CObjInstance* stay = Make(SHOWN);
  CObjInstance* window = Make(SHOWN);
  std::vector<CObjInstance*> children = {Make(SHOWN), Make(SHOWN), Make(SHOWN)};
  CObjInstance* grandchild = Make(SHOWN);
  UpdateActiveLists();
  Instance_SetDepth(window, -100);
  for (CObjInstance* c : children) Instance_SetDepth(c, -101);
  Instance_SetDepth(grandchild, -102);
  UpdateActiveLists();
  EventLog().clear();
  Draw_RaiseEvent(DRAW_NORMAL);
  // Equal depths draw as the active list has them (the later one first).
  EXPECT_EQ(EventLog(), (std::vector<std::string>{Tag("Draw", stay), Tag("Draw", window), Tag("Draw", children[2]),
                                                  Tag("Draw", children[1]), Tag("Draw", children[0]),
                                                  Tag("Draw", grandchild)}));
}

TEST_F(RoomDrawTest, ScrollingMovesLayersAndFollowsTheViewsObject) {
  Make(FOLLOWED, 400, 50);
  Room_Scroll();
  RoomView& v = Run_Room->m_views[0];
  EXPECT_EQ(Run_Room->m_backgrounds[1].x, 3);
  EXPECT_EQ(v.xview, 8);  // at most 8 a step toward keeping 50 pixels of border
  EXPECT_EQ(v.yview, 0);  // inside the border already
  for (int i = 0; i < 100; ++i) Room_Scroll();
  EXPECT_EQ(v.xview, 400 + 50 - 200);  // the instance 50 from the right edge
  Make(FOLLOWED, 990, 790);  // the first instance is followed
  Room_Scroll();
  EXPECT_EQ(v.xview, 250);
}

// A fractional speed is kept as typed and moves the layer by the pixels it
// adds up to: 0.5 a pixel every second step, -0.25 one back every fourth.
TEST_F(RoomDrawTest, FractionalLayerSpeedsAddUpOverSteps) {
  RoomBackground& b = Run_Room->m_backgrounds[2];
  b.x = 10;
  b.y = 10;
  b.hspeed = 0.5f;
  b.vspeed = -0.25f;
  const int32_t xs[] = {10, 11, 11, 12, 12, 13, 13, 14};
  const int32_t ys[] = {9, 9, 9, 9, 8, 8, 8, 8};
  for (int i = 0; i < 8; ++i) {
    Room_Scroll();
    EXPECT_EQ(b.x, xs[i]) << i;
    EXPECT_EQ(b.y, ys[i]) << i;
  }
  EXPECT_EQ(b.hspeed, 0.5f);
}

TEST_F(RoomDrawTest, HugeLayerSpeedsWrapInsteadOfOverflowing) {
  RoomBackground& b = Run_Room->m_backgrounds[0];
  b.x = INT32_MAX - 1;
  b.hspeed = 3;
  b.y = INT32_MIN + 1;
  b.vspeed = -2;
  Room_Scroll();
  EXPECT_EQ(b.x, INT32_MIN + 1);
  EXPECT_EQ(b.y, INT32_MAX);
}

}  // namespace
