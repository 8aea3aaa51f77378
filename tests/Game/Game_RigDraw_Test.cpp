// Part drawing on recorded vertices: the deformed quad about the pivot,
// mirroring, the motion blur's ghosts and the editors' outlines.
#include <algorithm>
#include <cmath>

#include "Game/Game_RigFixture.h"
#include "Graphics/Graphics_DrawCapture.h"

namespace {

using namespace cvx;
using namespace game;

class RigDrawTest : public RigTest {
 protected:
  // A one-part rig at (100, 200) drawn with sprMask (32 x 64, origin 16, 32).
  CObjInstance* OnePart(double frip) {
    MakeRig("one", {{-4, double(sprite::sprMask)}}, {{0, 4}});
    CObjInstance* a = Rig(CreateRig(100, 200, "one"));
    Slot(a, instance::Frip) = frip;
    return Part(a, 0);
  }
  std::vector<CapturedBatch> Draw(CObjInstance* part) {
    BatchCapture capture;
    Run(cvx_Script_draw_parts, part);
    return capture.Take();
  }
  static size_t Vertices(const std::vector<CapturedBatch>& b) {
    size_t n = 0;
    for (const CapturedBatch& x : b) n += x.v.size();
    return n;
  }
};

TEST_F(RigDrawTest, TheQuadIsTheSpriteBoxAboutThePivotMirroredWithTheRig) {
  Begin();
  CObjInstance* p = OnePart(1);
  std::vector<CapturedBatch> b = Draw(p);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].kind, 5);  // a triangle strip from the right edge to the left
  const std::vector<XYC> want = {{116, 168, 0xFFFFFFFFu}, {116, 232, 0xFFFFFFFFu}, {84, 168, 0xFFFFFFFFu},
                                 {84, 232, 0xFFFFFFFFu}};
  EXPECT_EQ(Positions(b[0]), want);
  // Mirrored: corner 1 (the image's left) on the right of the pivot.
  Slot(Rig(N(p, instance::Root)), instance::Frip) = -1;
  EXPECT_EQ(Positions(Draw(p)[0])[0], (XYC{84, 168, 0xFFFFFFFFu}));
  // A positive angle turns a mirrored part the other way: corner 4 of an
  // unmirrored part turned 90 lies up-right, mirrored up-left.
  Var(p, vxv_image_angle) = 90;
  const XYC m = Positions(Draw(p)[0])[1];  // corner 4
  EXPECT_NEAR(m.x, 100 - 32, 1e-3);
  EXPECT_NEAR(m.y, 200 - 16, 1e-3);
  // DollScale 2 doubles the extents; a corner scale multiplies on top.
  Var(p, vxv_image_angle) = 0;
  Slot(Rig(N(p, instance::Root)), instance::Frip) = 1;
  Slot(Rig(N(p, instance::Root)), instance::DollScale) = 2;
  Slot(p, instance::DrawScaleX2) = 1.5;
  EXPECT_EQ(Positions(Draw(p)[0])[0], (XYC{100 + 48, 200 - 64, 0xFFFFFFFFu}));
  // No image, or no rig: nothing drawn.
  Slot(p, instance::Sprite) = 0;
  EXPECT_TRUE(Draw(p).empty());
}

TEST_F(RigDrawTest, MotionBlurDrawsGhostsByDistanceAndTurn) {
  Begin();
  CObjInstance* p = OnePart(1);
  Slot(p, instance::Blur) = 1;
  auto quads = [&](double moved, double turned) {
    p->xprevious = 100, p->yprevious = 200;
    p->x = static_cast<float>(100 + moved);
    Slot(p, instance::AngleSpeed) = turned;
    return Vertices(Draw(p)) / 4;
  };
  EXPECT_EQ(quads(10.5, 0), 11u + 1);  // c = 10.5, 9.5, ..., 0.5, then the part
  EXPECT_EQ(quads(0, 90), 45u + 1);    // 2 degrees apart
  EXPECT_EQ(quads(32, 0), 1u);         // a jump: no blur
  EXPECT_EQ(quads(1, 1), 1u);          // hardly moved or turned
  // The first ghost stands on the previous pose at a fraction of the alpha.
  p->x = 110.5f;
  Slot(p, instance::AngleSpeed) = 0;
  std::vector<CapturedBatch> b = Draw(p);
  EXPECT_NEAR(Positions(b[0])[0].x, 116 - 10.5, 1e-3);
  EXPECT_EQ(b[0].v[0].colour >> 24, uint32_t(std::lround(255 / 10.5)));
  EXPECT_EQ(b.back().v[0].colour >> 24, 255u);
}

TEST_F(RigDrawTest, OutlinesAreFaintGreenOrRedAndLeaveAlphaAtOne) {
  Begin();
  CObjInstance* p = OnePart(1);
  for (int highlighted = 0; highlighted < 2; ++highlighted) {
    BatchCapture capture;
    Run(cvx_Script_draw_parts_outline, p, highlighted);
    std::vector<CapturedBatch> b = capture.Take();
    size_t lines = Vertices(b) / 2;
    EXPECT_EQ(lines, 4u);
    const uint32_t c = b[0].v[0].colour;
    EXPECT_EQ(c & 0xFFFFFF, highlighted ? 0xFF0000u : 0x008000u);  // red, or green (vertex colours hold red high)
    EXPECT_NEAR(double(c >> 24), highlighted ? 191 : 25.5, 1);
    EXPECT_DOUBLE_EQ(Num(Fn(vxf_draw_get_alpha)), 1);
  }
}

// The stage editor's outline of any instance's rotated, scaled sprite box.
TEST_F(RigDrawTest, TheSpriteOutlineFollowsScaleAndAngle) {
  Begin();
  CObjInstance* inst = Rig(Num(Fn(vxf_instance_create, 100, 200, object::objRadar)));
  Var(inst, vxv_sprite_index) = sprite::sprMask;  // 32 x 64, origin 16, 32
  Var(inst, vxv_image_xscale) = 2;
  BatchCapture capture;
  Run(cvx_Script_draw_sprite_outline, inst, 255, 1);
  std::vector<CapturedBatch> b = capture.Take();
  ASSERT_FALSE(b.empty());
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const CapturedBatch& x : b)
    for (const XYC& v : Positions(x)) {
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
  // Lines of width 1 about the box from (68, 168) to (132, 232) (the runner's
  // lines reach a pixel past their end).
  EXPECT_NEAR(minX, 68, 2);
  EXPECT_NEAR(maxX, 132, 2);
  EXPECT_NEAR(minY, 168, 2);
  EXPECT_NEAR(maxY, 232, 2);
}

}  // namespace
