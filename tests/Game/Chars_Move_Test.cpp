// Stepwise movement against blocks and pass-through floors, one row per
// situation: the mover starts standing on the line G (its feet one pixel
// above it) at x X0; blocks are given relative to (X0, G) and to the
// mover's extents; every block is active again after the call.
#include <functional>

#include "Game/Chars_TestSupport.h"

using namespace cvx;
using namespace game;

namespace {

// Measures the mover once per test from a probe's bounding box, so that blocks can be placed to
// the pixel against its edges and the expected distances hold for whatever size the box has.
class CharsMoveTest : public CharsTest {
 protected:
  void SetUp() override {
    CharsTest::SetUp();
    Begin();
    CObjInstance* probe = Make(X0, 0, object::objDoll);
    // L and R count from the origin to the outermost pixel columns the box still covers, so the
    // first free column on the right is X0 + R + 1. Block positions such as r + 1 rely on this.
    L = X0 - Num(Var(probe, vxv_bbox_left));
    R = Num(Var(probe, vxv_bbox_right)) - X0;
    // The probe stands at y 0, so its bottom is already an offset. The added 1 makes F point to
    // the row below the feet: a mover at y = G - F has its lowest pixel on G - 1.
    F = Num(Var(probe, vxv_bbox_bottom)) - 0 + 1;  // origin to just below the feet
    H = F - Num(Var(probe, vxv_bbox_top));         // height in pixels
    // Switched off once measured, so that the probe is no active instance at the spot where the
    // tests place their mover.
    Fn(vxf_instance_deactivate_object, probe->id);
  }
  static constexpr double X0 = 320, G = 400;
  double L = 0, R = 0, F = 0, H = 0;
};

// The position is an offset from (X0, G), with y growing downward: a y of 0 puts the top on the
// standing line and -3 makes a rise of three pixels.
struct Box {
  double x, y, w, h;
  bool through;
};

// One call of the step: the start state, then the expected result. dx and dy count from where the
// mover was put, dy0 included, not from the line G.
struct Row {
  const char* what;
  // Blocks and the start, given the mover's extents (l, r, h).
  std::function<std::vector<Box>(double l, double r, double h)> blocks;
  // Negative is higher: -5 leaves five free rows between the feet and G.
  double dy0;  // start offset of the mover from standing on G
  double xs, ys, grav, isThrough, scale;
  double dx, dy, xsAfter, ysAfter, air;
};

// Each row builds its own blocks and mover, runs the step once and clears both away, so rows don't
// depend on their order.
TEST_F(CharsMoveTest, MoveStepTable) {
  auto floor = [](double, double, double) { return std::vector<Box>{{-200, 0, 400, 32, false}}; };
  const Row rows[] = {
      {.what = "standing still", .blocks = floor, .dy0 = 0, .xs = 0, .ys = 0, .grav = 1, .isThrough = 0, .scale = 1,
       .dx = 0, .dy = 0, .xsAfter = 0, .ysAfter = 0, .air = 0},
      {.what = "xspeed below 0.5 rounds to no pass", .blocks = floor, .dy0 = 0, .xs = 0.4, .ys = 0, .grav = 1,
       .isThrough = 0, .scale = 1, .dx = 0, .dy = 0, .xsAfter = 0.4, .ysAfter = 0, .air = 0},
      {.what = "yspeed 0.3 moves one pixel down (ceil)",
       .blocks = [](double, double, double) { return std::vector<Box>{}; }, .dy0 = 0, .xs = 0, .ys = 0.3, .grav = 0,
       .isThrough = 0, .scale = 1, .dx = 0, .dy = 1, .xsAfter = 0, .ysAfter = 0.3, .air = 1},
      {.what = "wall 5 pixels away at xspeed 12",
       .blocks = [](double, double r, double) {
         // The box ends at column r and the wall begins at r + 6, which leaves five free columns.
         // Of the 12 pixels asked for, 5 are walked, then the speed is zeroed.
         return std::vector<Box>{{-200, 0, 400, 32, false}, {r + 6, -64, 32, 64, false}};
       },
       .dy0 = 0, .xs = 12, .ys = 0, .grav = 1, .isThrough = 0, .scale = 1, .dx = 5, .dy = 0, .xsAfter = 0, .ysAfter = 0,
       .air = 0},
      {.what = "rise of 3 climbed",
       .blocks = [](double, double r, double) {
         return std::vector<Box>{{-200, 0, 400, 32, false}, {r + 1, -3, 64, 3, false}};
       },
       .dy0 = 0, .xs = 1, .ys = 0, .grav = 1, .isThrough = 0, .scale = 1, .dx = 1, .dy = -3, .xsAfter = 1, .ysAfter = 0,
       .air = 0},
      {.what = "rise of 4 stops",
       .blocks = [](double, double r, double) {
         // One pixel above the climbable height of 3: the rise acts as a wall, so the mover stays
         // and loses its xspeed.
         return std::vector<Box>{{-200, 0, 400, 32, false}, {r + 1, -4, 64, 4, false}};
       },
       .dy0 = 0, .xs = 1, .ys = 0, .grav = 1, .isThrough = 0, .scale = 1, .dx = 0, .dy = 0, .xsAfter = 0, .ysAfter = 0,
       .air = 0},
      {.what = "drop of 3 followed",
       .blocks = [](double l, double, double) {
         // The upper floor's last column is -l, right under the mover's left edge, so a single
         // pixel to the right takes the whole box off it and the lower floor decides.
         return std::vector<Box>{{-200, 0, 200 - l + 1, 32, false}, {-l + 1, 3, 200, 32, false}};
       },
       .dy0 = 0, .xs = 1, .ys = 0, .grav = 1, .isThrough = 0, .scale = 1, .dx = 1, .dy = 3, .xsAfter = 1, .ysAfter = 0,
       .air = 0},
      {.what = "drop of 4 walked off",
       .blocks = [](double l, double, double) {
         // With a drop of 4 the mover keeps its height and ends in the air. Gravity is 0 here, so
         // yspeed stays 0.
         return std::vector<Box>{{-200, 0, 200 - l + 1, 32, false}, {-l + 1, 4, 200, 32, false}};
       },
       .dy0 = 0, .xs = 1, .ys = 0, .grav = 0, .isThrough = 0, .scale = 1, .dx = 1, .dy = 0, .xsAfter = 1, .ysAfter = 0,
       .air = 1},
      {.what = "jumping up through a pass-through floor",
       .blocks = [](double, double, double h) {
         // The floor covers the rows from 21 to 6 above the head, so a rise of 20 ends with the
         // head still inside it. Neither the distance nor the speed may be cut.
         return std::vector<Box>{{-100, -h - 21, 200, 16, true}};
       },
       .dy0 = 0, .xs = 0, .ys = -20, .grav = 0, .isThrough = 0, .scale = 1, .dx = 0, .dy = -20, .xsAfter = 0,
       .ysAfter = -20, .air = 1},
      {.what = "falling onto a pass-through floor lands",
       .blocks = [](double, double, double) {
         return std::vector<Box>{{-100, 0, 200, 16, true}};
       },
       .dy0 = -5, .xs = 0, .ys = 10, .grav = 0, .isThrough = 0, .scale = 1, .dx = 0, .dy = 5, .xsAfter = 0,
       .ysAfter = 0, .air = 0},
      {.what = "IsThrough 1 falls through",
       .blocks = [](double, double, double) {
         return std::vector<Box>{{-100, 0, 200, 16, true}};
       },
       .dy0 = -5, .xs = 0, .ys = 10, .grav = 0, .isThrough = 1, .scale = 1, .dx = 0, .dy = 10, .xsAfter = 0,
       .ysAfter = 10, .air = 1},
      {.what = "IsThrough 0.7 does not",
       .blocks = [](double, double, double) {
         // A fraction above one half still lands, so IsThrough must not be rounded or tested as a
         // plain truth value.
         return std::vector<Box>{{-100, 0, 200, 16, true}};
       },
       .dy0 = -5, .xs = 0, .ys = 10, .grav = 0, .isThrough = 0.7, .scale = 1, .dx = 0, .dy = 5, .xsAfter = 0,
       .ysAfter = 0, .air = 0},
      {.what = "pass-through side higher than 3: walked through",
       .blocks = [](double, double r, double) {
         // Too high to climb, yet no wall either: unlike the solid rise of 4, a pass-through side
         // leaves both the walk and the speed whole. At 3 pixels, in the next row, it is climbed
         // like a solid one.
         return std::vector<Box>{{-200, 0, 400, 32, false}, {r + 1, -10, 32, 10, true}};
       },
       .dy0 = 0, .xs = 4, .ys = 0, .grav = 1, .isThrough = 0, .scale = 1, .dx = 4, .dy = 0, .xsAfter = 4, .ysAfter = 0,
       .air = 0},
      {.what = "pass-through side of 3: climbed",
       .blocks = [](double, double r, double) {
         return std::vector<Box>{{-200, 0, 400, 32, false}, {r + 1, -3, 64, 3, true}};
       },
       .dy0 = 0, .xs = 1, .ys = 0, .grav = 1, .isThrough = 0, .scale = 1, .dx = 1, .dy = -3, .xsAfter = 1, .ysAfter = 0,
       .air = 0},
      {.what = "feet inside a pass-through floor: no landing this step",
       .blocks = [](double, double, double) {
         // The feet start on row -1, already below the floor's top at -4. Landing needs the feet
         // to come from above the top, so the fall goes on by its full 2 pixels.
         return std::vector<Box>{{-100, -4, 200, 32, true}};
       },
       .dy0 = 0, .xs = 0, .ys = 2, .grav = 0, .isThrough = 0, .scale = 1, .dx = 0, .dy = 2, .xsAfter = 0, .ysAfter = 2,
       .air = 1},
      {.what = "time scale 0.5 halves the walk", .blocks = floor, .dy0 = 0, .xs = 8, .ys = 0, .grav = 1,
       .isThrough = 0, .scale = 0.5, .dx = 4, .dy = 0, .xsAfter = 8, .ysAfter = 0, .air = 0},
      {.what = "time scale 0.5 halves gravity", .blocks = [](double, double, double) { return std::vector<Box>{}; },
       .dy0 = 0, .xs = 0, .ys = 0, .grav = 1, .isThrough = 0, .scale = 0.5, .dx = 0, .dy = 0, .xsAfter = 0,
       .ysAfter = 0.5, .air = 1},
      {.what = "time scale 0: back at the start, blocked speed still zeroed",
       .blocks = [](double, double r, double) {
         // The wall touches the mover's right edge. Scale 0 cancels the movement and the gravity,
         // but the collision is still seen and clears xspeed.
         return std::vector<Box>{{r + 1, -64, 32, 64, false}};
       },
       .dy0 = 0, .xs = 3, .ys = 0, .grav = 1, .isThrough = 0, .scale = 0, .dx = 0, .dy = 0, .xsAfter = 0, .ysAfter = 0,
       .air = 1},
      {.what = "inside a solid with yspeed 0: not pushed out",
       .blocks = [](double, double, double h) {
         // The solid covers the mover from 10 above its head to 30 below G. It counts as ground,
         // so isAir is 0 and gravity adds nothing.
         return std::vector<Box>{{-100, -h - 10, 200, h + 40, false}};
       },
       .dy0 = 0, .xs = 0, .ys = 0, .grav = 1, .isThrough = 0, .scale = 1, .dx = 0, .dy = 0, .xsAfter = 0, .ysAfter = 0,
       .air = 0},
      {.what = "the ground probe finds a floor one pixel below",
       .blocks = [](double, double, double) {
         // The feet are on row -1 and the floor starts at 1, so row 0 is empty. The mover still
         // counts as standing and is not pulled down to close the gap.
         return std::vector<Box>{{-100, 1, 200, 32, false}};
       },
       .dy0 = 0, .xs = 0, .ys = 0, .grav = 1, .isThrough = 0, .scale = 1, .dx = 0, .dy = 0, .xsAfter = 0, .ysAfter = 0,
       .air = 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<CObjInstance*> made;
    for (const Box& b : row.blocks(L, R, H)) made.push_back(Block(X0 + b.x, G + b.y, b.w, b.h, b.through));
    CObjInstance* m = Make(X0, G - F + row.dy0, object::objDoll);
    // Taken before the step, since the start height differs by dy0 from row to row.
    const double y0 = m->y;
    Slot(m, instance::xspeed) = row.xs;
    Slot(m, instance::yspeed) = row.ys;
    Slot(m, instance::grav) = row.grav;
    Slot(m, instance::IsThrough) = row.isThrough;
    Slot(m, instance::HP) = 100;
    Run(cvx_Script_move_step, m, row.scale);
    EXPECT_DOUBLE_EQ(m->x - X0, row.dx);
    EXPECT_DOUBLE_EQ(m->y - y0, row.dy);
    EXPECT_DOUBLE_EQ(N(m, instance::xspeed), row.xsAfter);
    EXPECT_NEAR(N(m, instance::yspeed), row.ysAfter, 1e-6);
    EXPECT_EQ(N(m, instance::isAir), row.air);
    // The step must hand back each block active, or later movers would fall through the stage.
    for (CObjInstance* b : made) EXPECT_FALSE(b->deactivated);
    // The mover is switched off like the probe and the blocks are destroyed, so the next row meets
    // only its own.
    Fn(vxf_instance_deactivate_object, m->id);
    for (CObjInstance* b : made) Instance_Destroy(b);
  }
}

TEST_F(CharsMoveTest, AFloorFoundByEveryScanIsActiveAfterwards) {
  // Overlapped now, ahead and above, and passed through as the mover rises.
  CObjInstance* f = Block(X0 - 100, G - H - 40, 400, H + 80, true);
  // The block reaches 40 pixels past the mover both above and below, so the mover begins inside it
  // and is still inside after moving 3 right and 2 up.
  CObjInstance* m = Make(X0, G - F, object::objDoll);
  Slot(m, instance::xspeed) = 3;
  Slot(m, instance::yspeed) = -2;
  Slot(m, instance::grav) = 1;
  Run(cvx_Script_move_step, m, 1);
  EXPECT_FALSE(f->deactivated);
  EXPECT_EQ(m->x - X0, 3);
  // Counts active instances, so it would drop to 0 if the floor stayed switched off.
  EXPECT_EQ(Fn(vxf_instance_number, object::objBlock).Value().real, 1);
  EXPECT_TRUE(Truth(Fn(vxf_instance_exists, f->id)));
}

TEST_F(CharsMoveTest, AFallBelowTheStageIsADeathAndStopsTheWalk) {
  const double bottom = Num(Var(caller, vxv_room_height));
  CObjInstance* m = Make(X0, bottom + 500, object::objDoll);
  // A speed this large shows that the fall is cut off: y must stay at the start value instead of
  // growing by the speed.
  Slot(m, instance::yspeed) = 1e9;
  Slot(m, instance::grav) = 1;
  Slot(m, instance::HP) = 40;
  Slot(m, instance::DeadMotion) = 18;
  Listen();
  Run(cvx_Script_move_step, m, 1);
  EXPECT_EQ(m->y, float(bottom + 500));
  EXPECT_EQ(N(m, instance::yspeed), 0);
  EXPECT_EQ(N(m, instance::HP), 0);
  // Its dead motion starts once; a rig without one only loses its HP.
  Run(cvx_Script_move_step, m, 1);
  // Two steps have run by now, but the second found HP already at 0 and added no further entry.
  EXPECT_EQ(s_log, (std::vector<std::string>{"changeMotion(18, 0, 1)"}));
  // HP has to be above 0 again, or the missing motion would prove nothing about the empty
  // DeadMotion.
  Slot(m, instance::HP) = 5;
  Slot(m, instance::DeadMotion) = game::c_NULL;
  s_log.clear();
  Run(cvx_Script_move_step, m, 1);
  EXPECT_EQ(N(m, instance::HP), 0);
  EXPECT_TRUE(s_log.empty());
}

TEST_F(CharsMoveTest, OlderMovementAndLowestBlockOverlap) {
  // Falling at 10 onto a floor 4 below: sinks, pushed up, stands.
  CObjInstance* floor = Block(X0 - 100, G, 200, 32);
  // Starts 4 above the floor, so a fall of 10 sinks 6 pixels in before the push back up to G - F.
  CObjInstance* m = Make(X0, G - F - 4, object::objDoll);
  Slot(m, instance::yspeed) = 10;
  Slot(m, instance::grav) = 1;
  Run(cvx_Script_move_step_org, m, 1);
  EXPECT_EQ(m->y, float(G - F));
  EXPECT_EQ(N(m, instance::yspeed), 0);
  EXPECT_EQ(N(m, instance::isAir), 0);
  // A pass-through floor stops it like any block.
  Slot(floor, instance::ThroughFloor) = 1;
  Var(m, vxv_y) = G - F - 4;
  Slot(m, instance::yspeed) = 10;
  // Both flags that let the newer step fall through are set here, and this one must land all the
  // same.
  Slot(m, instance::IsThrough) = 1;
  Run(cvx_Script_move_step_org, m, 1);
  EXPECT_EQ(m->y, float(G - F));

  // isOverlapBlock: the lowest block within reach decides.
  Local list = Fn(vxf_ds_list_create);
  // Without speed the reach is nil: the floor directly under the feet is not listed.
  Slot(m, instance::yspeed) = 0;
  EXPECT_EQ(Num(Run(cvx_Script_isOverlapBlock, m, list)), 0);
  EXPECT_EQ(Num(Fn(vxf_ds_list_size, list)), 0);
  // A reach of 40 takes in the floor at G and the one at G + 20, so the list holds two.
  Slot(m, instance::yspeed) = 40;
  Block(X0 - 100, G + 20, 200, 32);
  EXPECT_EQ(Num(Run(cvx_Script_isOverlapBlock, m, list)), 0);  // the lower block is not overlapped now
  EXPECT_EQ(Num(Fn(vxf_ds_list_size, list)), 2);
  // The feet are now on row G + 21, two rows into the lower block, which turns the answer to 1.
  Var(m, vxv_y) = G - F + 22;
  EXPECT_EQ(Num(Run(cvx_Script_isOverlapBlock, m, list)), 1);
  Fn(vxf_ds_list_destroy, list);
}

}  // namespace
