// The drawing scripts: sprite quads by their slices, trail strips by their
// points, and the motion blur's copies.
#include <algorithm>
#include <cmath>

#include "Game/Effects_TestSupport.h"
#include "Graphics/Graphics_DrawCapture.h"
#include "Graphics/Graphics_DrawPrimitive.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"

namespace {

using namespace cvx;
using namespace game;

class EffectsDrawingTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    StartGame();
  }
  void Quad(double slices) {
    Run(cvx_Script_draw_sprite_quad, sprite::sprRing, 0, 0, 0, 100, 0, 0, 50, 100, 50, 16777215, 1, slices);
  }
  void MoveTo(double x, double y) {
    Var(caller, vxv_x) = x;
    Var(caller, vxv_y) = y;
  }
  double GridWidth() { return Num(Run(cvx_Script_GridWidthProbe)); }
  static ScriptValue* cvx_Script_GridWidthProbe(CObjInstance** self, CObjInstance** other, ScriptValue* res, int,
                                                ScriptValue**) {
    return Return(res, Builtin(self, other, vxf_ds_grid_width, Slot(*self, instance::GridTrail)));
  }
};

// Slices: pairs from the right edge to the left; trunc(slices + 1) pairs,
// none at -1 or below, at most 1,001 vertices.
TEST_F(EffectsDrawingTest, SpriteQuadSlices) {
  struct Case {
    double slices;
    int vertices;
    std::vector<float> xs;  // x of each pair, right to left
  };
  const Case cases[] = {
      {1, 4, {100, 0}}, {0, 2, {100}}, {-1, 0, {}}, {-0.5, 0, {}}, {2.5, 6, {100, 60, 20}}, {500, 1001, {}}};
  for (const Case& c : cases) {
    Quad(c.slices);
    ASSERT_EQ(Draw_Primitive.count, c.vertices) << c.slices;
    EXPECT_EQ(Draw_Primitive.kind, 5);
    for (size_t k = 0; k < c.xs.size(); ++k) {
      EXPECT_NEAR(Draw_Primitive.vertices[2 * k].x, c.xs[k], 1e-3) << c.slices;
      EXPECT_NEAR(Draw_Primitive.vertices[2 * k].y, 0, 1e-3);
      EXPECT_NEAR(Draw_Primitive.vertices[2 * k + 1].x, c.xs[k], 1e-3);
      EXPECT_NEAR(Draw_Primitive.vertices[2 * k + 1].y, 50, 1e-3);
    }
  }
  // The 1,001st vertex is the top of pair 501 (x = 100 - 500 x 0.2); the rest
  // is dropped.
  EXPECT_NEAR(Draw_Primitive.vertices[1000].x, 0, 1e-3);
  // The whole frame once: u runs from the frame's right to its left; 2.5
  // slices stop at 0.2 of the width.
  Quad(1);
  const float right = Draw_Primitive.vertices[0].u, left = Draw_Primitive.vertices[2].u;
  EXPECT_GT(right, left);
  EXPECT_EQ(Draw_Primitive.vertices[0].v, Draw_Primitive.vertices[2].v);
  EXPECT_GT(Draw_Primitive.vertices[1].v, Draw_Primitive.vertices[0].v);
  Quad(2.5);
  EXPECT_NEAR((Draw_Primitive.vertices[4].u - left) / (right - left), 0.2, 1e-4);
  EXPECT_EQ(errors, "");
}

// A grid trail: one column per call, path lengths counted from the second
// point, a ribbon of width 32 across the path, alpha twice the argument at
// the newest point, falling toward the old end.
TEST_F(EffectsDrawingTest, GridTrailRecordsAndDraws) {
  Run(cvx_Script_trail_init);
  MoveTo(0, 100);
  Run(cvx_Script_trail_calculate, 16);
  Run(cvx_Script_draw_trail_ext, 32, 16777215, -1, 0, 1);
  EXPECT_EQ(Draw_Primitive.count, 0) << "one point: nothing";
  MoveTo(10, 100);
  Run(cvx_Script_trail_calculate, 16);
  Run(cvx_Script_draw_trail_ext, 32, 16777215, -1, 0, 1);
  EXPECT_EQ(Draw_Primitive.count, 2) << "two points: one pair";
  for (double x : {20, 30}) {
    MoveTo(x, 100);
    Run(cvx_Script_trail_calculate, 16);
  }
  EXPECT_EQ(GridWidth(), 4);
  CObjInstance* self = caller;
  CObjInstance* other = caller;
  const Local grid = Slot(caller, instance::GridTrail);
  const double lens[] = {20, 10, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Num(Builtin(&self, &other, vxf_ds_grid_get, grid, i, 0)), 30 - 10 * i);
    EXPECT_EQ(Num(Builtin(&self, &other, vxf_ds_grid_get, grid, i, 2)), lens[i]) << i;
  }
  // Width 32, no taper, alpha 1: three pairs 16 below and above the path
  // (the direction points back at the older point, 180 degrees), alpha
  // 2, 4/3 and 2/3 clamped.
  Run(cvx_Script_draw_trail_ext, 32, 255, -1, 0, 1);
  ASSERT_EQ(Draw_Primitive.count, 6);
  const unsigned alphas[] = {255, 255, 170};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(Draw_Primitive.vertices[2 * i].x, 30 - 10 * i, 1e-3);
    EXPECT_NEAR(Draw_Primitive.vertices[2 * i].y, 116, 1e-3);
    EXPECT_NEAR(Draw_Primitive.vertices[2 * i + 1].y, 84, 1e-3);
    EXPECT_EQ(Draw_Primitive.vertices[2 * i].colour >> 24, alphas[i]) << i;
    EXPECT_EQ(Draw_Primitive.vertices[2 * i].colour & 0xFFFFFF, 0xFF0000u) << "red";
  }
  // Taper 1: the oldest drawn pair has no width, the newest 16 x (1 - 1/3).
  Run(cvx_Script_draw_trail_ext, 32, 255, -1, 1, 0.5);
  EXPECT_NEAR(Draw_Primitive.vertices[0].y, 100 + 16 * (2.0 / 3), 1e-3);
  EXPECT_NEAR(Draw_Primitive.vertices[4].y, 100, 1e-3);
  EXPECT_EQ(Draw_Primitive.vertices[0].colour >> 24, 255u) << "alpha 0.5 x 2";
  // The grid stops growing at length + 1 columns.
  for (int k = 0; k < 30; ++k) {
    MoveTo(40 + k, 100);
    Run(cvx_Script_trail_calculate, 16);
  }
  EXPECT_EQ(GridWidth(), 17);
  EXPECT_EQ(errors, "");
}

// Length 0 keeps one column; a negative length on a fresh trail is length 0;
// trail_destroy frees the grid and forgets its index, so a grid that later
// takes the index is not the trail's.
TEST_F(EffectsDrawingTest, TrailLengthsAndDestroy) {
  Run(cvx_Script_trail_init);
  for (int k = 0; k < 3; ++k) Run(cvx_Script_trail_calculate, 0);
  EXPECT_EQ(GridWidth(), 1);
  Run(cvx_Script_trail_destroy);
  Run(cvx_Script_trail_init);
  Run(cvx_Script_trail_calculate, -3);
  Run(cvx_Script_trail_calculate, -3);
  EXPECT_EQ(GridWidth(), 1);
  EXPECT_EQ(errors, "");

  CObjInstance* self = caller;
  CObjInstance* other = caller;
  const double old = Num(Slot(caller, instance::GridTrail));
  Run(cvx_Script_trail_destroy);
  EXPECT_EQ(Num(Slot(caller, instance::GridTrail)), -1);
  EXPECT_FALSE(Truth(Builtin(&self, &other, vxf_ds_exists, old, 5)));
  const double someone = Num(Builtin(&self, &other, vxf_ds_grid_create, 2, 2));
  EXPECT_EQ(someone, old) << "the index is given again";
  Run(cvx_Script_trail_destroy);  // a second end does nothing
  EXPECT_TRUE(Truth(Builtin(&self, &other, vxf_ds_exists, someone, 5)));
  Run(cvx_Script_draw_trail_ext, 32, 255, -1, 0, 1);
  EXPECT_EQ(Draw_Primitive.count, 0) << "nothing of the other grid";
  Run(cvx_Script_trail_calculate, 16);
  EXPECT_EQ(Num(Builtin(&self, &other, vxf_ds_grid_width, someone)), 2) << "the other grid untouched";
  EXPECT_NE(Num(Slot(caller, instance::GridTrail)), someone);
}

// The array trail records, draws and ages in one call, its path length
// counting from the first point.
TEST_F(EffectsDrawingTest, ArrayTrail) {
  for (double x : {0, 10, 20, 30}) {
    MoveTo(x, 50);
    Run(cvx_Script_draw_trail, 2, 8, 16777215, -1, 0, 1);
  }
  ASSERT_EQ(Draw_Primitive.count, 4) << "two pairs at length 2";
  EXPECT_NEAR(Draw_Primitive.vertices[0].x, 30, 1e-3);
  EXPECT_NEAR(Draw_Primitive.vertices[2].x, 20, 1e-3);
  EXPECT_EQ(Real(caller, "ArrayTrail", 0), 30);  // row 0, column 0
  EXPECT_EQ(errors, "");
}

// The motion blur: copies, their alpha and place.
TEST_F(EffectsDrawingTest, MotionBlurCopies) {
  struct Case {
    double distance, rotation;
    size_t copies;
    unsigned alpha;  // of each copy (alpha argument 1), in whole 255ths
  };
  const Case cases[] = {{150, 0, 150, 3},   {150.5, 90, 1, 255}, {1, 1, 1, 255},  {1, -1, 1, 255}, {10, 0, 10, 51},
                        {0, -40, 20, 25},   {5, 40, 20, 25},     {2.5, 0, 3, 204}, {-5, 10, 5, 102}};
  for (const Case& c : cases) {
    BatchCapture capture;
    Run(cvx_Script_draw_sprite_blur, sprite::sprParticleLight, 0, 200, 200, 1, 1, 0, 16777215, 1, c.distance, 0,
        c.rotation);
    std::vector<Vertex24> v;
    for (const CapturedBatch& b : capture.Take()) v.insert(v.end(), b.v.begin(), b.v.end());
    EXPECT_EQ(v.size(), 6 * c.copies) << c.distance << " " << c.rotation;
    if (v.size() != 6 * c.copies) continue;
    for (const Vertex24& x : v) ASSERT_EQ(x.colour >> 24, c.alpha) << c.distance << " " << c.rotation;
  }
  // Distance 10 to the right: copies at 10, 9, ..., 1 pixels, farthest first.
  BatchCapture capture;
  Run(cvx_Script_draw_sprite_blur, sprite::sprParticleLight, 0, 200, 200, 1, 1, 0, 16777215, 1, 10, 0, 0);
  std::vector<Vertex24> v;
  for (const CapturedBatch& b : capture.Take()) v.insert(v.end(), b.v.begin(), b.v.end());
  for (int k = 0; k < 10; ++k) {
    float lo = 1e9f, hi = -1e9f;
    for (int j = 0; j < 6; ++j) lo = std::min(lo, v[6 * k + j].x), hi = std::max(hi, v[6 * k + j].x);
    EXPECT_NEAR((lo + hi) / 2, 200 + 10 - k, 1e-3) << k;
  }
  EXPECT_EQ(errors, "");
}

}  // namespace
