// The collision built-ins on builder-made sprites: boxes, masks, the move
// built-ins against a solid block, place_meeting's flooring, the shape
// queries with and without precise checking, their search order, and
// distance_to_object.
#include <gtest/gtest.h>

#include <limits>

#include "Motion/Motion_Collision.h"
#include "Motion/Motion_TestSupport.h"

namespace {

// The tests stand a few instances at chosen pixels, call the collision built-ins, mostly by name
// with an instance as self, and check the position, id, distance or box edge that comes back. The
// expected numbers follow from inclusive boxes: an 8 pixel sprite at x covers x..x+7, so two boxes
// touch without meeting when one ends on the pixel before the other starts. SetUp gives every test
// the same sprites and objects, and the instances are made per test.
LinkTable s_c;
// Both enums follow the order of the AddObject and AddSprite calls in SetUp, which use the values
// as indices.
enum : int32_t { OBJ_MOVER, OBJ_BLOCK, OBJ_HALF, OBJ_NONE, OBJ_TURNED };
enum : int32_t { SPR_BOX, SPR_HALF, SPR_WIDE };

// Fills columns 0..3 of 8, so the mask covers half of a box that stays 8 pixels wide. That gap
// separates answers from boxes and answers from masks.
bool LeftHalf(int x, int) { return x < 4; }

class CollisionBuiltinTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    vxbuilder::GameDef g;
    AddSprite(g, "sprBox", 8, 8);
    AddSprite(g, "sprHalf", 8, 8, 0, 0, true, LeftHalf);  // solid where x < 4
    AddSprite(g, "sprWide", 16, 4, 8, 2);
    AddObject(g, "objMover", -1, {});
    // This is the one solid object, so it alone stops or frees the movers and makes place_free
    // fail.
    AddObject(g, "objBlock", -1, {}, 2 | 1);  // visible, solid
    AddObject(g, "objHalf", -1, {});
    AddObject(g, "objNone", -1, {});
    AddObject(g, "objTurned", -1, {});
    g.objects[OBJ_MOVER]->sprite = SPR_BOX;
    g.objects[OBJ_BLOCK]->sprite = SPR_BOX;
    g.objects[OBJ_HALF]->sprite = SPR_HALF;
    // OBJ_NONE is given no sprite, for the cases of an instance that has no box to speak of.
    g.objects[OBJ_TURNED]->sprite = SPR_WIDE;
    AddRoom(g, "rmTest", {});
    StartAll(g, s_c);
  }
};

struct MoveCase {
  float startX;
  double direction, maximum;
  float endX;
};

// From the left the mover stops at 12, since at 13 its box 13..20 would share column 20 with the
// block. Coming from 40 towards the left it stops at 28, one pixel past the block's last column
// 27.
TEST_F(CollisionBuiltinTest, MoveContactSolidStopsBeforeTheBlock) {
  Make(OBJ_BLOCK, 20, 0);  // box 20..27
  const MoveCase cases[] = {
      {0, 0, 100, 12},  // stops touching: box 12..19
      {0, 0, 5.4, 5},   // the maximum rounded
      {0, 0, 5.5, 6},   // halves to even
      {0, 0, 4.5, 4},
      {0, 0, 0, 12},    // 0 or below: 1000 steps
      {0, 0, -3, 12},
      {15, 0, 100, 15}, // already overlapping: no move
      {40, 180, 100, 28},
  };
  for (const MoveCase& c : cases) {
    CObjInstance* m = Make(OBJ_MOVER, c.startX, 0);
    Call("move_contact_solid", {c.direction, c.maximum}, m);
    // Along 0 and 180 degrees each step changes x by exactly one, so x can be compared exactly.
    EXPECT_EQ(m->x, c.endX) << c.startX << " along " << c.direction << " at most " << c.maximum;
    // The unit step is (cos, -sin) in single precision: sin(180) leaves a
    // trace in y.
    EXPECT_NEAR(m->y, 0.0f, 1e-5);
    Instance_Free(m);
  }
}

// An unbounded maximum with nothing in the way ends past the room instead
// of stepping 2^31 times.
TEST_F(CollisionBuiltinTest, MoveContactSolidWithNoEndStopsPastTheRoom) {
  CObjInstance* m = Make(OBJ_MOVER, 0, 0);
  Call("move_contact_solid", {90.0, std::numeric_limits<double>::infinity()}, m);
  // Up is towards negative y. The two bounds are loose on purpose of the check: the mover must
  // have left the room and must have stopped after a limited number of steps.
  EXPECT_LT(m->y, -100.0f);
  EXPECT_GT(m->y, -100000.0f);
  Instance_Free(m);
}

TEST_F(CollisionBuiltinTest, MoveOutsideSolidLeavesTheBlock) {
  Make(OBJ_BLOCK, 20, 0);
  // From 15 the box 15..22 overlaps the block, and three steps left bring it to 12..19, just free.
  // A maximum of 2 ends at 13, still overlapping; a maximum of 0 does not hold the mover back; one
  // that starts free at 0 stays there.
  const MoveCase cases[] = {{15, 180, 100, 12}, {15, 180, 2, 13}, {15, 180, 0, 12}, {0, 180, 100, 0}};
  for (const MoveCase& c : cases) {
    CObjInstance* m = Make(OBJ_MOVER, c.startX, 0);
    Call("move_outside_solid", {c.direction, c.maximum}, m);
    EXPECT_EQ(m->x, c.endX) << c.startX << " at most " << c.maximum;
    Instance_Free(m);
  }
}

TEST_F(CollisionBuiltinTest, PlaceMeetingFloorsThePositionAndPutsTheInstanceBack) {
  CObjInstance* block = Make(OBJ_BLOCK, 20, 0);
  CObjInstance* m = Make(OBJ_MOVER, 0.25f, 0);
  // 12.99 floors to 12, box 12..19, just short of the block at 20. Rounding to nearest would give
  // 13 and a meeting.
  EXPECT_EQ(Call("place_meeting", {12.99, 0, OBJ_BLOCK}, m), 0);
  EXPECT_EQ(Call("place_meeting", {13, 0, OBJ_BLOCK}, m), 1);
  EXPECT_EQ(Call("place_meeting", {13, 0, double(block->id)}, m), 1);
  EXPECT_EQ(Call("place_meeting", {13, 0, TARGET_ALL}, m), 1);
  // Rows 8..15 start right below the block's 0..7, so the boxes touch without sharing a pixel.
  EXPECT_EQ(Call("place_meeting", {13, 8, OBJ_BLOCK}, m), 0);
  EXPECT_EQ(Call("instance_place", {13, 0, OBJ_BLOCK}, m), block->id);
  EXPECT_EQ(Call("instance_place", {0, 0, OBJ_BLOCK}, m), TARGET_NOONE);
  // The queries try other positions with the same instance, so both its fraction of a pixel and
  // its box must be as they were.
  EXPECT_EQ(m->x, 0.25f);
  EXPECT_EQ(Collision_Box(m).left, 0);
  EXPECT_EQ(Call("place_free", {12, 0}, m), 1);
  EXPECT_EQ(Call("place_free", {13, 0}, m), 0);
  // An instance never meets itself.
  EXPECT_EQ(Call("place_meeting", {0, 0, OBJ_MOVER}, m), 0);
  // Nor does one without a sprite meet anything.
  CObjInstance* none = Make(OBJ_NONE, 20, 0);
  // It stands exactly on the block, so the position cannot be what makes the answer 0.
  EXPECT_EQ(Call("place_meeting", {20, 0, OBJ_BLOCK}, none), 0);
}

TEST_F(CollisionBuiltinTest, MasksDecideAfterTheBoxes) {
  CObjInstance* half = Make(OBJ_HALF, 20, 0);  // solid pixels 20..23
  CObjInstance* m = Make(OBJ_MOVER, 0, 0);
  EXPECT_EQ(Call("place_meeting", {24, 0, OBJ_HALF}, m), 0) << "boxes overlap, masks do not";
  EXPECT_EQ(Call("place_meeting", {23, 0, OBJ_HALF}, m), 1);
  // The pair test itself accepts an instance against itself; leaving the caller out is the work of
  // the searches built on it.
  EXPECT_TRUE(Collision_Instances(half, half));
}

struct QueryCase {
  const char* name;
  std::vector<double> shape;  // the arguments before object, precise, notme
  double precise;
  bool hits;
};

// The same shapes are put to the box 20..27 and to the solid columns 20..23. The circle at x = 30
// with radius 3 reaches the box's right side at 28, two away, but not the mask's at 24, six away;
// with radius 1.5 it misses even the box.
TEST_F(CollisionBuiltinTest, ShapeQueriesWithAndWithoutPreciseChecking) {
  CObjInstance* half = Make(OBJ_HALF, 20, 0);  // box 20..27, solid 20..23
  CObjInstance* caller = Make(OBJ_MOVER, 100, 100);
  const QueryCase cases[] = {
      {"collision_point", {25, 2}, 0, true},
      {"collision_point", {25, 2}, 1, false},
      {"collision_point", {21, 2}, 0.5, true},
      {"collision_point", {28, 2}, 0, false},
      {"collision_rectangle", {27, 7, 24, 0}, 0, true},  // corners in any order
      {"collision_rectangle", {27, 7, 24, 0}, 1, false},
      {"collision_rectangle", {0, 0, 20, 1}, 1, true},
      {"collision_circle", {30, 4, 3}, 0, true},  // the box reaches 28
      {"collision_circle", {30, 4, 1.5}, 0, false},
      {"collision_circle", {30, 4, 3}, 1, false},
      {"collision_circle", {18, 4, 3}, 1, true},
      {"collision_line", {24, 4, 40, 4}, 0, true},
      {"collision_line", {24, 4, 40, 4}, 1, false},
      {"collision_line", {40, 4, 0, 4}, 1, true},
      {"collision_line", {0, 20, 40, 20}, 0, false},
  };
  for (const QueryCase& c : cases) {
    std::vector<double> args = c.shape;
    args.insert(args.end(), {OBJ_HALF, c.precise, 0});
    int index = -1;
    ASSERT_TRUE(Code_Function_Find(c.name, &index));
    std::vector<ScriptValue> values;
    for (double d : args) values.push_back(Value_MakeReal(d));
    ScriptValue result = Value_MakeUndefined();
    Code_Function_Get(index)->routine(&result, caller, caller, int(values.size()), values.data());
    EXPECT_EQ(result.real, c.hits ? half->id : TARGET_NOONE) << c.name << " " << ::testing::PrintToString(c.shape)
                                                             << " precise " << c.precise;
  }
  // notme leaves the caller out.
  EXPECT_EQ(Call("collision_point", {21, 2, OBJ_HALF, 1, 1}, half), TARGET_NOONE);
  // The same query with notme off finds the caller, which shows that notme alone made the one
  // before it miss.
  EXPECT_EQ(Call("collision_point", {21, 2, OBJ_HALF, 1, 0}, half), half->id);
}

TEST_F(CollisionBuiltinTest, QueriesSearchTheObjectListThenTheActiveListForAll) {
  CObjInstance* first = Make(OBJ_BLOCK, 0, 0);
  CObjInstance* second = Make(OBJ_BLOCK, 4, 0);
  // The lower depth moves second to the front of the active list once UpdateActiveLists has run.
  // The object's own list keeps first ahead, so a rectangle meeting both boxes tells the two
  // orders apart.
  Set(second, "depth", -10);
  UpdateActiveLists();
  EXPECT_EQ(Call("collision_rectangle", {0, 0, 10, 10, OBJ_BLOCK, 0, 0}), first->id);
  EXPECT_EQ(Call("collision_rectangle", {0, 0, 10, 10, TARGET_ALL, 0, 0}), second->id);
  EXPECT_EQ(Call("collision_rectangle", {0, 0, 10, 10, double(second->id), 0, 0}), second->id);
  Instance_Deactivate(second);
  EXPECT_EQ(Call("collision_rectangle", {5, 0, 10, 10, OBJ_BLOCK, 0, 0}), first->id);
  Instance_Destroy(first);
  // Neither is found now: first drops out as soon as it is destroyed, without waiting for
  // UpdateActiveLists, and second is deactivated.
  EXPECT_EQ(Call("collision_rectangle", {5, 0, 10, 10, OBJ_BLOCK, 0, 0}), TARGET_NOONE);
}

struct DistanceCase {
  float x, y;
  double distance;
};

// The distance counts the pixels strictly between the boxes on each axis and joins them by
// Pythagoras. For a block at (11, 12), columns 8..10 and rows 8..11 lie between, so it is the root
// of 9 + 16, which is 5.
TEST_F(CollisionBuiltinTest, DistanceToObjectMeasuresTheGapBetweenBoxes) {
  CObjInstance* m = Make(OBJ_MOVER, 0, 0);  // box 0..7
  const DistanceCase cases[] = {
      {18, 0, 10},   // pixels 8..17 lie between
      {8, 0, 0},     // side by side
      {4, 4, 0},     // overlapping
      {11, 12, 5},   // 3 across, 4 down
      {-20, 0, 12},  // to the left: box -20..-13
  };
  for (const DistanceCase& c : cases) {
    CObjInstance* b = Make(OBJ_BLOCK, c.x, c.y);
    EXPECT_EQ(Call("distance_to_object", {double(b->id)}, m), c.distance) << c.x << "," << c.y;
    // A block left over from the loop would be nearer than the two made below and change the
    // answer to the query by object.
    Instance_Free(b);
  }
  // The nearest instance of an object; self and nothing give 1000000.
  Make(OBJ_BLOCK, 40, 0);
  // The nearer block is made last: stopping at the first one found would give 32 instead of 12.
  Make(OBJ_BLOCK, 20, 0);
  EXPECT_EQ(Call("distance_to_object", {OBJ_BLOCK}, m), 12);
  EXPECT_EQ(Call("distance_to_object", {TARGET_SELF}, m), 1000000);
  EXPECT_EQ(Call("distance_to_object", {double(m->id)}, m), 1000000);
  EXPECT_EQ(Call("distance_to_object", {OBJ_HALF}, m), 1000000);
  EXPECT_EQ(Call("distance_to_object", {OBJ_MOVER}, m), 1000000);
}

TEST_F(CollisionBuiltinTest, TheBoxFollowsScaleAndAngle) {
  CObjInstance* t = Make(OBJ_TURNED, 100, 50);  // 16 x 4, origin (8, 2)
  EXPECT_EQ(Get(t, "bbox_left"), 92);
  EXPECT_EQ(Get(t, "bbox_right"), 107);
  EXPECT_EQ(Get(t, "bbox_top"), 48);
  EXPECT_EQ(Get(t, "bbox_bottom"), 51);
  // A quarter turn swaps the extents around the origin: 4 columns at 98..101 and 16 rows at
  // 42..57.
  Set(t, "image_angle", 90);
  EXPECT_EQ(Get(t, "bbox_left"), 98);
  EXPECT_EQ(Get(t, "bbox_right"), 101);
  EXPECT_EQ(Get(t, "bbox_top"), 42);
  EXPECT_EQ(Get(t, "bbox_bottom"), 57);
  Set(t, "image_angle", 0);
  // The angle is back at 0, so the scale acts along x: 32 columns, mirrored about x = 100, give
  // 84..115. The edges stay in order although the scale is negative.
  Set(t, "image_xscale", -2);
  EXPECT_EQ(Get(t, "bbox_left"), 84);
  EXPECT_EQ(Get(t, "bbox_right"), 115);
  // The position is rounded to the nearest pixel.
  Set(t, "image_xscale", 1);
  // 100.9 rounds to 101, less the origin's 8 gives 93; cutting off the fraction would give 92.
  Set(t, "x", 100.9);
  EXPECT_EQ(Get(t, "bbox_left"), 93);
  // No sprite: the box is the position.
  CObjInstance* none = Make(OBJ_NONE, 5, 6);
  EXPECT_EQ(Get(none, "bbox_left"), 5);
  EXPECT_EQ(Get(none, "bbox_bottom"), 6);
}

}  // namespace
