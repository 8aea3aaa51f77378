// The motion pass: friction, then gravity, then the path, then the
// position; the other-event pass (outside the room, boundary).
#include <gtest/gtest.h>

#include <cmath>

#include "Motion/Motion_TestSupport.h"
#include "Object/Object_Motion.h"
#include "Path/Path_Class.h"
#include "Motion/Motion_PathFollow.h"

namespace {

// Builds a small game of two objects, a box sprite, a straight path and a 100 by 100 room, then
// runs single movement or other-event passes by hand and checks the instances' fields or the event
// log. The event bodies below write that log; they reach the game through the link table handed
// over at start.
LinkTable s_p;
// Indexes into the game's object list, so their order must match the AddObject calls in SetUp.
enum : int32_t { OBJ_A, OBJ_EDGE };
enum : int32_t { SPR_BOX };

CVX_EVENT_IN(s_p, objEdge, Other, 0) { LogEvent(Tag("Outside", *self)); }
CVX_EVENT_IN(s_p, objEdge, Other, 1) { LogEvent(Tag("Boundary", *self)); }

class MotionPassTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    vxbuilder::GameDef g;
    AddSprite(g, "sprBox", 8, 8);
    AddObject(g, "objA", -1, {});
    AddObject(g, "objEdge", -1, {{7, 0}, {7, 1}});
    g.objects[OBJ_EDGE]->sprite = SPR_BOX;
    vxbuilder::PathDef p;
    p.name = "pathLine";
    p.points = {{100, 100, 100}, {200, 100, 100}};
    g.paths.push_back(p);
    AddRoom(g, "rmTest", {});
    g.rooms[0]->width = 100;
    g.rooms[0]->height = 100;
    StartAll(g, s_p);
  }
};

TEST_F(MotionPassTest, FrictionThenGravityThenPosition) {
  CObjInstance* a = Make(OBJ_A, 10, 20);
  Set(a, "speed", 3);
  Set(a, "friction", 1);
  Set(a, "gravity", 0.5);
  HandleInstanceMovement(false);
  // Friction first: speed 2 along 0; then gravity adds 0.5 downward.
  EXPECT_EQ(a->hspeed, 2.0f);
  EXPECT_EQ(a->vspeed, 0.5f);
  EXPECT_EQ(a->x, 12.0f);
  EXPECT_EQ(a->y, 20.5f);
  // Speed is derived again from the new components: the root of 2 x 2 + 0.5 x 0.5.
  EXPECT_EQ(a->speed, float(std::sqrt(4.25)));
}

TEST_F(MotionPassTest, FrictionStopsAtZero) {
  CObjInstance* a = Make(OBJ_A, 10, 20);
  Set(a, "direction", 180);
  Set(a, "speed", 0.5);
  Set(a, "friction", 2);
  HandleInstanceMovement(false);
  // 0.5 less 2 would be -1.5 and push the instance backwards; it is held at 0 instead, so x stays
  // at 10.
  EXPECT_EQ(a->speed, 0.0f);
  EXPECT_EQ(a->x, 10.0f);
  // A negative speed is brought up to 0 the same way.
  Set(a, "speed", -0.5);
  HandleInstanceMovement(false);
  EXPECT_EQ(a->speed, 0.0f);
}

TEST_F(MotionPassTest, ThePathComesBeforeTheSpeeds) {
  CObjInstance* a = Make(OBJ_A, 0, 0);
  Path_Start(a, 0, 10, PATH_END_STOP, true);
  EXPECT_EQ(a->x, 100.0f);
  Set(a, "hspeed", 1);
  HandleInstanceMovement(false);
  // The path puts it at 110, then hspeed moves it on by 1.
  EXPECT_EQ(a->x, 111.0f);
  EXPECT_EQ(a->y, 100.0f);
}

TEST_F(MotionPassTest, RemovedAndDeactivatedInstancesDoNotMove) {
  CObjInstance* a = Make(OBJ_A, 0, 0);
  CObjInstance* b = Make(OBJ_A, 0, 0);
  Set(a, "hspeed", 1);
  Set(b, "hspeed", 1);
  Instance_Destroy(a);
  Instance_Deactivate(b);
  HandleInstanceMovement(false);
  EXPECT_EQ(a->x, 0.0f);
  EXPECT_EQ(b->x, 0.0f);
}

TEST_F(MotionPassTest, OutsideAndBoundaryEventsFollowTheBox) {
  CObjInstance* in = Make(OBJ_EDGE, 10, 10);
  CObjInstance* across = Make(OBJ_EDGE, 96, 10);  // box 96..103 of a room 100 wide
  // Its box starts at 100, just past the room's last column at 99, so no part of it is inside.
  CObjInstance* out = Make(OBJ_EDGE, 100, 10);
  CObjInstance* above = Make(OBJ_EDGE, 10, -8);  // box -8..-1
  (void)in;
  HandleOther();
  // One event is finished for all instances before the next begins: across was made before out,
  // yet its entry comes last.
  EXPECT_EQ(EventLog(), (std::vector<std::string>{Tag("Outside", out), Tag("Outside", above), Tag("Boundary", across)}));
  EventLog().clear();
  HandleOther();
  EXPECT_EQ(EventLog().size(), 3u) << "raised in every step in which it holds";
}

}  // namespace
