// The precise collision tests of a placed sprite frame, and the masks and
// bounding boxes they read.
#include <gtest/gtest.h>

#include "Image/Image_Bitmap.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite_TestSupport.h"

namespace {
// An 8 x 4 frame, origin (0, 2), solid in column 7 only. Placed at (50, 50)
// unscaled it covers room columns 50..57 and rows 48..51; column 57 is solid.
class ColumnSprite : public testing::Test {
 protected:
  void SetUp() override { s = SpriteTest_MaskSprite(8, 4, 0, 2, 1, 1, [](int x, int) { return x == 7; }); }
  void TearDown() override { SpriteTest_Destroy(s); }
  // Right and bottom edges are inclusive: 50 to 57 are the 8 columns. The top is 50 - 2 = 48
  // because of the origin's row.
  static constexpr SpriteRect kBox{50, 48, 57, 51};
  // Far larger than the placed frame, so a miss in the point tests comes from the mapping into the
  // frame and not from the box.
  static constexpr SpriteRect kWide{0, 0, 200, 200};
  CSprite* s = nullptr;
};

struct PointCase {
  const char* name;
  float xscale, yscale, angle;
  int px, py;
  bool hit;
};
}  // namespace

TEST_F(ColumnSprite, PointTestsPlaceTheRoomPixelInTheFrame) {
  // Each room pixel is traced back to a frame column. At scale 2, 65 gives (65 - 50) / 2 = 7.5,
  // column 7, while 63 gives column 6 and 66 gives 8, past the frame. Mirrored, 43 gives -7 / -1 =
  // 7. At 90 degrees columns run upwards, so column 7 lies at y 50 - 7 = 43, and rows run to the
  // right: row 2, the origin's, at x 50 and row 3 at x 51.
  const PointCase cases[] = {
      {.name = "solid column", .xscale = 1, .yscale = 1, .angle = 0, .px = 57, .py = 50, .hit = true},
      {.name = "empty column", .xscale = 1, .yscale = 1, .angle = 0, .px = 56, .py = 50, .hit = false},
      {.name = "right of the frame", .xscale = 1, .yscale = 1, .angle = 0, .px = 58, .py = 50, .hit = false},
      {.name = "above the frame", .xscale = 1, .yscale = 1, .angle = 0, .px = 57, .py = 47, .hit = false},
      {.name = "scaled 2: both room columns of frame column 7", .xscale = 2, .yscale = 1, .angle = 0, .px = 65,
       .py = 50, .hit = true},
      {.name = "scaled 2: frame column 6", .xscale = 2, .yscale = 1, .angle = 0, .px = 63, .py = 50, .hit = false},
      {.name = "scaled 2: past the frame", .xscale = 2, .yscale = 1, .angle = 0, .px = 66, .py = 50, .hit = false},
      {.name = "mirrored", .xscale = -1, .yscale = 1, .angle = 0, .px = 43, .py = 50, .hit = true},
      {.name = "mirrored, the unmirrored place", .xscale = -1, .yscale = 1, .angle = 0, .px = 57, .py = 50,
       .hit = false},
      {.name = "quarter turn: column 7 lies above", .xscale = 1, .yscale = 1, .angle = 90, .px = 50, .py = 43,
       .hit = true},
      {.name = "quarter turn: row 3 of it", .xscale = 1, .yscale = 1, .angle = 90, .px = 51, .py = 43, .hit = true},
      {.name = "quarter turn: column 6", .xscale = 1, .yscale = 1, .angle = 90, .px = 50, .py = 44, .hit = false},
      {.name = "quarter turn: the unturned place", .xscale = 1, .yscale = 1, .angle = 90, .px = 57, .py = 50,
       .hit = false},
      {.name = "zero scale has no solid pixel", .xscale = 0, .yscale = 1, .angle = 0, .px = 50, .py = 50, .hit = false},
      {.name = "zero y scale", .xscale = 1, .yscale = 0, .angle = 0, .px = 57, .py = 50, .hit = false},
  };
  for (const PointCase& c : cases)
    EXPECT_EQ(s->CollisionPoint(0, kWide, 50, 50, c.xscale, c.yscale, c.angle, c.px, c.py), c.hit) << c.name;
}

TEST(SpriteCollision, PointAtTheOriginCornerOfTheFrame) {
  // With the origin at (16, 16) and the sprite at (100, 100), frame pixel (0, 0) lies at 100 - 16
  // = 84. Room column 83 would be frame column -1 and must not count as column 0.
  CSprite* s = SpriteTest_MaskSprite(32, 32, 16, 16, 1, 1, [](int x, int y) { return x == 0 && y == 0; });
  const SpriteRect box{84, 84, 115, 115};
  EXPECT_TRUE(s->CollisionPoint(0, box, 100, 100, 1, 1, 0, 84, 84));
  EXPECT_FALSE(s->CollisionPoint(0, box, 100, 100, 1, 1, 0, 83, 84));
  EXPECT_FALSE(s->CollisionPoint(0, box, 100, 100, 1, 1, 0, 85, 84));
  SpriteTest_Destroy(s);
}

TEST(SpriteCollision, FramesUseTheirMaskModuloTheMaskCount) {
  // Mask m is solid at pixel (m, 0) only.
  CSprite* s = SpriteTest_MaskSprite(4, 1, 0, 0, 10, 3, nullptr);
  // A mask has one byte per pixel, row after row. With a single row the index is the column, so
  // each mask can be recognised by the column that hits.
  for (int m = 0; m < 3; ++m) s->m_masks[m].bytes[m] = 1;
  const SpriteRect box{0, 0, 3, 0};
  auto solidAt = [&](int frame, int x) { return s->CollisionPoint(frame, box, 0, 0, 1, 1, 0, x, 0); };
  EXPECT_TRUE(solidAt(7, 1));  // 7 mod 3 = 1
  EXPECT_FALSE(solidAt(7, 0));
  // In C++ -1 % 3 is -1, which would index in front of the masks, so the count has to be added.
  EXPECT_TRUE(solidAt(-1, 2));  // -1 mod 3 + 3 = 2
  EXPECT_TRUE(solidAt(12, 0));  // frames past the count still pick a mask
  s->m_maskCount = 1;           // one mask serves every frame
  EXPECT_TRUE(solidAt(7, 0));
  EXPECT_FALSE(solidAt(7, 1));
  // Puts the count back to the three masks that were made before the sprite is destroyed.
  s->m_maskCount = 3;
  SpriteTest_Destroy(s);
}

TEST_F(ColumnSprite, RectanglesScanOnlyTheOverlapWithTheBox) {
  // Only pixels in both the box and the rectangle are looked at. In the third case the box ends at
  // 56 and the rectangle starts at 57, so the solid column is never reached. At scale 2, column 7
  // fills room columns 64 and 65, and the one-pixel rectangle at 64 hits. In the quarter turn the
  // column lies on room row 43, so a rectangle from 44 down misses it.
  const struct {
    const char* name;
    SpriteRect box, rect;
    float xscale, angle;
    bool hit;
  } cases[] = {
      {"touches the solid column", kBox, {57, 40, 60, 60}, 1, 0, true},
      {"stops before it", kBox, {40, 40, 56, 60}, 1, 0, false},
      {"a box that leaves the column out", {50, 48, 56, 51}, {57, 40, 60, 60}, 1, 0, false},
      {"no overlap", kBox, {70, 70, 80, 80}, 1, 0, false},
      {"scaled 2", {50, 48, 65, 51}, {64, 50, 64, 50}, 2, 0, true},
      {"quarter turn", {50, 43, 53, 50}, {48, 43, 52, 43}, 1, 90, true},
      {"quarter turn, below the column", {50, 43, 53, 50}, {48, 44, 52, 50}, 1, 90, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(s->CollisionRectangle(0, c.box, 50, 50, c.xscale, 1, c.angle, c.rect), c.hit) << c.name;
}

TEST_F(ColumnSprite, EllipsesCountOnlyPixelsInsideAndThinOnesAreTheirCentreLine) {
  // In the corner case the centre is (62, 52) with a radius of 5, so the ellipse reaches column 57
  // only on row 52, one below the frame. For a rectangle two columns wide the centre is cut to a
  // whole number: (57 + 58) / 2 gives 57 and hits, (56 + 57) / 2 gives 56 and misses.
  const struct {
    const char* name;
    SpriteRect rect;
    bool hit;
  } cases[] = {
      {"centre on the column", {50, 40, 64, 60}, true},
      {"corner of the rectangle on the column, outside the ellipse", {57, 47, 67, 57}, false},
      {"one row tall: the row from 55 to 59", {55, 49, 59, 49}, true},
      {"one column wide: the centre column 57", {57, 40, 58, 60}, true},
      {"one column wide: the centre column 56", {56, 40, 57, 60}, false},
      {"a single pixel on the column", {57, 50, 57, 50}, true},
      {"a single pixel beside it", {56, 50, 56, 50}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(s->CollisionEllipse(0, kBox, 50, 50, 1, 1, 0, c.rect), c.hit) << c.name;
  // The rectangle test sees what the ellipse leaves out.
  EXPECT_TRUE(s->CollisionRectangle(0, kBox, 50, 50, 1, 1, 0, SpriteRect{57, 47, 67, 57}));
}

TEST_F(ColumnSprite, LinesHitTheSamePixelsWhicheverEndComesFirst) {
  // The shallow line rises one row per column and passes (57, 49), inside rows 48 to 51. The steep
  // one moves a single column over 20 rows and is still on 57 when it enters the frame at row 48.
  // The last one ends at column 56, short of the solid column.
  const struct {
    const char* name;
    int x1, y1, x2, y2;
    bool hit;
  } cases[] = {
      {"horizontal across", 40, 49, 60, 49, true},
      {"horizontal, short of it", 40, 49, 56, 49, false},
      {"vertical on it", 57, 0, 57, 100, true},
      {"vertical beside it", 56, 0, 56, 100, false},
      {"shallow diagonal", 55, 47, 59, 51, true},
      {"steep diagonal", 57, 40, 58, 60, true},
      {"diagonal that misses", 40, 40, 56, 60, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(s->CollisionLine(0, kBox, 50, 50, 1, 1, 0, c.x1, c.y1, c.x2, c.y2), c.hit) << c.name;
    // The ends are swapped and the same answer is expected, so the result must not depend on the
    // end from which the line is walked.
    EXPECT_EQ(s->CollisionLine(0, kBox, 50, 50, 1, 1, 0, c.x2, c.y2, c.x1, c.y1), c.hit) << c.name << ", reversed";
  }
}

TEST(SpriteCollision, WithoutMasksTheBoxStandsAndWithoutFramesNothingHits) {
  // The last two numbers are the frame count and the mask count: one frame without masks here, no
  // frame but one mask further down.
  CSprite* noMasks = SpriteTest_MaskSprite(4, 4, 0, 0, 1, 0, nullptr);
  const SpriteRect box{0, 0, 3, 3}, far{100, 100, 110, 110};
  // Without masks the box given is not consulted either: a point at (500, 500) counts as a hit.
  // Whoever calls these tests has to compare the boxes first.
  EXPECT_TRUE(noMasks->CollisionPoint(0, box, 0, 0, 1, 1, 0, 500, 500));
  EXPECT_TRUE(noMasks->CollisionRectangle(0, box, 0, 0, 1, 1, 0, far));
  EXPECT_TRUE(noMasks->CollisionEllipse(0, box, 0, 0, 0, 0, 0, far));
  EXPECT_TRUE(noMasks->CollisionLine(0, box, 0, 0, 1, 1, 0, 100, 100, 200, 300));
  // Its mask is solid everywhere, so only the missing frame can make the answers false. The frame
  // count is therefore decided before the masks, also when the other sprite has no masks and would
  // count as solid.
  CSprite* noFrames = SpriteTest_MaskSprite(4, 4, 0, 0, 0, 1, [](int, int) { return true; });
  EXPECT_FALSE(noFrames->CollisionPoint(0, box, 0, 0, 1, 1, 0, 1, 1));
  EXPECT_FALSE(noFrames->CollisionRectangle(0, box, 0, 0, 1, 1, 0, box));
  EXPECT_FALSE(noFrames->PreciseCollision(0, box, 0, 0, 1, 1, 0, noMasks, 0, box, 0, 0, 1, 1, 0));
  SpriteTest_Destroy(noMasks);
  SpriteTest_Destroy(noFrames);
}

namespace {
// Two 4 x 4 sprites with origin (0, 0): a solid at (3, 3), b at (0, 0);
// c has no masks; d is solid but for row 0.
class TwoSprites : public testing::Test {
 protected:
  void SetUp() override {
    a = SpriteTest_MaskSprite(4, 4, 0, 0, 1, 1, [](int x, int y) { return x == 3 && y == 3; });
    b = SpriteTest_MaskSprite(4, 4, 0, 0, 1, 1, [](int x, int y) { return x == 0 && y == 0; });
    c = SpriteTest_MaskSprite(1, 1, 0, 0, 1, 0, nullptr);
    d = SpriteTest_MaskSprite(4, 4, 0, 0, 1, 1, [](int, int y) { return y > 0; });
  }
  void TearDown() override {
    for (CSprite* s : {a, b, c, d}) SpriteTest_Destroy(s);
  }
  // Takes a size and makes inclusive edges from it: Box(10, 10, 4, 4) ends at 13, not 14.
  static SpriteRect Box(int x, int y, int w, int h) { return SpriteRect{x, y, x + w - 1, y + h - 1}; }
  CSprite *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};
}  // namespace

TEST_F(TwoSprites, PreciseCollisionNeedsAPixelSolidInBoth) {
  // a's solid pixel (3, 3) lies at 10 + 3 = 13 in both directions, and b's (0, 0) lies at 13 as
  // well. One step back, with b at 12, the boxes overlap in four pixels but the two solid ones
  // differ.
  EXPECT_TRUE(a->PreciseCollision(0, Box(10, 10, 4, 4), 10, 10, 1, 1, 0, b, 0, Box(13, 13, 4, 4), 13, 13, 1, 1, 0));
  EXPECT_FALSE(a->PreciseCollision(0, Box(10, 10, 4, 4), 10, 10, 1, 1, 0, b, 0, Box(12, 12, 4, 4), 12, 12, 1, 1, 0));
  // The order of the two sprites does not matter.
  EXPECT_TRUE(b->PreciseCollision(0, Box(13, 13, 4, 4), 13, 13, 1, 1, 0, a, 0, Box(10, 10, 4, 4), 10, 10, 1, 1, 0));
  // A sprite without masks is solid wherever its frame lies.
  EXPECT_TRUE(c->PreciseCollision(0, Box(13, 13, 1, 1), 13, 13, 1, 1, 0, a, 0, Box(10, 10, 4, 4), 10, 10, 1, 1, 0));
  // The single pixel of c is inside a's box but over an empty pixel of a. Being solid throughout
  // does not help c when the other sprite has nothing there.
  EXPECT_FALSE(c->PreciseCollision(0, Box(12, 13, 1, 1), 12, 13, 1, 1, 0, a, 0, Box(10, 10, 4, 4), 10, 10, 1, 1, 0));
  // Scaled by 2, a's solid pixel covers room columns 16 and 17 of row 16..17.
  EXPECT_TRUE(a->PreciseCollision(0, Box(10, 10, 8, 8), 10, 10, 2, 2, 0, b, 0, Box(17, 17, 4, 4), 17, 17, 1, 1, 0));
  // b's solid pixel is at (15, 15), inside a's enlarged box but just before the 16 to 17 square of
  // its scaled pixel.
  EXPECT_FALSE(a->PreciseCollision(0, Box(10, 10, 8, 8), 10, 10, 2, 2, 0, b, 0, Box(15, 15, 4, 4), 15, 15, 1, 1, 0));
  // A quarter turn puts d's empty row 0 on room column 10, its frame above y 10.
  EXPECT_TRUE(d->PreciseCollision(0, Box(10, 7, 4, 4), 10, 10, 1, 1, 90, c, 0, Box(11, 8, 1, 1), 11, 8, 1, 1, 0));
  // Room column 10 is d's row 0, the empty one. One column to the right, as in the check before,
  // is row 1, which is solid.
  EXPECT_FALSE(d->PreciseCollision(0, Box(10, 7, 4, 4), 10, 10, 1, 1, 90, c, 0, Box(10, 8, 1, 1), 10, 8, 1, 1, 0));
  // Zero scale: no solid pixel, no division.
  EXPECT_FALSE(a->PreciseCollision(0, Box(10, 10, 4, 4), 10, 10, 0, 1, 0, c, 0, Box(13, 13, 1, 1), 13, 13, 1, 1, 0));
  // Here the second sprite has the zero scale, in y and together with a turn, so both sides of the
  // test and both axes are covered.
  EXPECT_FALSE(c->PreciseCollision(0, Box(13, 13, 1, 1), 13, 13, 1, 1, 0, a, 0, Box(10, 10, 4, 4), 10, 10, 1, 0, 45));
  // Boxes that do not meet.
  EXPECT_FALSE(c->PreciseCollision(0, Box(0, 0, 1, 1), 0, 0, 1, 1, 0, a, 0, Box(10, 10, 4, 4), 10, 10, 1, 1, 0));
}

namespace {
uint32_t AlphaRamp(int, int x, int) {
  // The values lie on either side of the tolerance of 128 used below, with the two extremes around
  // them. Alpha goes into the top byte; the colour is white throughout and plays no part.
  static const uint32_t alphas[] = {0, 128, 129, 255};
  return alphas[x] << 24 | 0xFFFFFF;
}
// Frame 0 opaque on the left half, frame 1 on the right half.
uint32_t Halves(int frame, int x, int) {
  const bool left = x < 2;
  // The comparison flips the half for the second frame: frame 0 is opaque where left is true, any
  // other frame where it is false.
  return (left == (frame == 0)) ? 0xFF000000u : 0u;
}
}  // namespace

TEST(SpriteMasks, AlphaToleranceDecidesWhatIsSolid) {
  CSprite* s = SpriteTest_MaskSprite(4, 1, 0, 0, 1, 0, nullptr);
  SpriteTest_SetBitmaps(s, 1, AlphaRamp);
  // A pixel is solid when its alpha is above the tolerance, not equal to it: with 128, alpha 128
  // stays empty and 129 is solid.
  s->CreateCollisionMask(true, BBOX_MODE_FULL, SpriteRect{}, MASK_KIND_PRECISE, 128);
  ASSERT_EQ(s->m_maskCount, 1);
  const uint8_t expect[] = {0, 0, 1, 1};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s->m_masks[0].bytes[x], expect[x]) << x;
  EXPECT_TRUE(s->m_masksPresent);
  // Masks made from the pixels themselves: any alpha above 0.
  s->CreateMasks();
  const uint8_t fromAlpha[] = {0, 1, 1, 1};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s->m_masks[0].bytes[x], fromAlpha[x]) << x;
  // Not precise: no masks, and a change of the flag builds or drops them.
  s->SetPrecise(false);
  EXPECT_EQ(s->m_maskCount, 0);
  EXPECT_FALSE(s->m_masksPresent);
  s->SetPrecise(true);
  EXPECT_EQ(s->m_maskCount, 1);
  // Without transparency the alpha says nothing about the shape, so CreateMasks leaves no mask
  // even though the sprite is still precise.
  s->m_transparent = false;
  s->CreateMasks();
  EXPECT_EQ(s->m_maskCount, 0);
  SpriteTest_Destroy(s);
}

TEST(SpriteMasks, KindsFillTheBoxAsRectangleEllipseOrDiamond) {
  CSprite* s = SpriteTest_MaskSprite(32, 32, 0, 0, 1, 0, nullptr);
  // All pixels are transparent, so whatever is solid below comes from the shape and not from the
  // image.
  SpriteTest_SetBitmaps(s, 1, [](int, int, int) { return 0u; });
  // Looks m_masks up on each call, so it goes on working after CreateCollisionMask has built new
  // masks.
  auto at = [&](int x, int y) { return s->m_masks[0].bytes[y * 32 + x]; };
  // The box 0 to 31 has its centre at 15 after the cut and a radius of 15.5. Column 30 is 15 away
  // and inside, column 31 is 16 away and outside, so the shape is not symmetric in the frame. The
  // corner (0, 0) is 15 away both ways, about 21 in all.
  s->CreateCollisionMask(true, BBOX_MODE_FULL, SpriteRect{}, MASK_KIND_ELLIPSE, 0);
  EXPECT_EQ(at(31, 15), 0);  // centre 15, radius 15.5
  EXPECT_EQ(at(30, 15), 1);
  EXPECT_EQ(at(15, 0), 1);
  EXPECT_EQ(at(0, 0), 0);
  // In the diamond the two distances are added: (22, 22) gives 7 + 7 = 14, within 15.5, and (23,
  // 23) gives 8 + 8 = 16, outside.
  s->CreateCollisionMask(true, BBOX_MODE_FULL, SpriteRect{}, MASK_KIND_DIAMOND, 0);
  EXPECT_EQ(at(30, 15), 1);
  EXPECT_EQ(at(31, 15), 0);
  EXPECT_EQ(at(23, 23), 0);
  EXPECT_EQ(at(22, 22), 1);
  // A manual box is clamped to the frame and kept; the rectangle fills it.
  s->CreateCollisionMask(true, BBOX_MODE_MANUAL, SpriteRect{4, -3, 40, 8}, MASK_KIND_RECTANGLE, 0);
  EXPECT_EQ(s->m_bboxLeft, 4);
  EXPECT_EQ(s->m_bboxTop, 0);
  EXPECT_EQ(s->m_bboxRight, 31);
  EXPECT_EQ(s->m_bboxBottom, 8);
  EXPECT_EQ(at(4, 0), 1);
  EXPECT_EQ(at(31, 8), 1);
  EXPECT_EQ(at(3, 0), 0);
  EXPECT_EQ(at(4, 9), 0);
  EXPECT_EQ(s->m_bboxMode, BBOX_MODE_AUTOMATIC);  // the stored mode is not changed
  // 9 is not one of the kinds. A mask is made all the same, but with no solid pixel, which differs
  // from having no masks: such a sprite never hits, while one without masks always does.
  s->CreateCollisionMask(true, BBOX_MODE_FULL, SpriteRect{}, 9, 0);
  for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(s->m_masks[0].bytes[i], 0);
  SpriteTest_Destroy(s);
}

TEST(SpriteMasks, SeparateOrJoinedWithFrameZero) {
  CSprite* s = SpriteTest_MaskSprite(4, 1, 0, 0, 2, 0, nullptr);
  SpriteTest_SetBitmaps(s, 2, Halves);
  const uint8_t frame0[] = {1, 1, 0, 0}, frame1[] = {0, 0, 1, 1}, both[] = {1, 1, 1, 1};
  s->CreateCollisionMask(true, BBOX_MODE_FULL, SpriteRect{}, MASK_KIND_PRECISE, 0);
  ASSERT_EQ(s->m_maskCount, 2);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(s->m_masks[0].bytes[x], frame0[x]);
    EXPECT_EQ(s->m_masks[1].bytes[x], frame1[x]);
  }
  // With false there are still two masks. Frame 0 keeps its own shape, and frame 1 gets frame 0's
  // pixels added to its own, so the left half and the right half together fill the row.
  s->CreateCollisionMask(false, BBOX_MODE_FULL, SpriteRect{}, MASK_KIND_PRECISE, 0);
  ASSERT_EQ(s->m_maskCount, 2);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(s->m_masks[0].bytes[x], frame0[x]);
    EXPECT_EQ(s->m_masks[1].bytes[x], both[x]);
  }
  SpriteTest_Destroy(s);
}

TEST(SpriteMasks, SpritesWithoutBitmapsOrFramesGetNoMasks) {
  // Frames of the data file: no pixels to build from, so tests answer true.
  CSprite* s = SpriteTest_MaskSprite(4, 4, 0, 0, 1, 1, [](int, int) { return false; });
  s->m_frameEntries = static_cast<TPageEntry**>(MEM_ALLOC(sizeof(TPageEntry*)));
  s->CreateCollisionMask(true, BBOX_MODE_FULL, SpriteRect{}, MASK_KIND_RECTANGLE, 0);
  EXPECT_EQ(s->m_maskCount, 0);
  EXPECT_TRUE(s->CollisionPoint(0, SpriteRect{0, 0, 3, 3}, 0, 0, 1, 1, 0, 1, 1));
  SpriteTest_Destroy(s);
  CSprite* empty = SpriteTest_MaskSprite(4, 4, 0, 0, 0, 0, nullptr);
  empty->CreateCollisionMask(true, BBOX_MODE_FULL, SpriteRect{}, MASK_KIND_RECTANGLE, 0);
  EXPECT_EQ(empty->m_maskCount, 0);
  // The vector sprite is given a frame, so the missing mask comes from the type and not from the
  // frame count as in the check before.
  empty->m_type = SPRITE_TYPE_VECTOR;
  empty->m_frameCount = 1;
  empty->CreateCollisionMask(true, BBOX_MODE_FULL, SpriteRect{}, MASK_KIND_RECTANGLE, 0);
  EXPECT_EQ(empty->m_maskCount, 0);
  SpriteTest_Destroy(empty);
}

TEST(SpriteMasks, BoundingBoxFollowsItsMode) {
  // 8 x 8, opaque only in the 2 x 3 block at (2, 1) of frame 0 and (5, 5) of frame 1.
  CSprite* s = SpriteTest_MaskSprite(8, 8, 4, 4, 2, 0, nullptr);
  // The union spans both frames: left 2 and top 1 come from frame 0, right 5 and bottom 5 from the
  // single pixel of frame 1.
  SpriteTest_SetBitmaps(s, 2, [](int f, int x, int y) {
    const bool on = f == 0 ? (x >= 2 && x <= 3 && y >= 1 && y <= 3) : (x == 5 && y == 5);
    return on ? 0xFF000000u : 0u;
  });
  // The origin is written straight into the field, so the radius is out of date until
  // CalcBoundingBox works it out again.
  s->m_originX = 0;
  s->CalcBoundingBox();  // automatic: the union of the frames' pixels
  EXPECT_EQ(s->m_maxRadius, 9);  // recomputed for the new origin: ceil(sqrt(8^2 + 4^2))
  EXPECT_EQ(s->m_bboxLeft, 2);
  EXPECT_EQ(s->m_bboxTop, 1);
  EXPECT_EQ(s->m_bboxRight, 5);
  EXPECT_EQ(s->m_bboxBottom, 5);
  s->SetBoundingBoxMode(BBOX_MODE_FULL);
  EXPECT_EQ(s->m_bboxLeft, 0);
  EXPECT_EQ(s->m_bboxRight, 7);
  EXPECT_EQ(s->m_bboxBottom, 7);
  // In full mode the call changes nothing: the right edge stays 7 and does not become 2.
  s->SetBoundingBox(1, 1, 2, 2);  // only in manual mode
  EXPECT_EQ(s->m_bboxRight, 7);
  s->SetBoundingBoxMode(7);  // not a mode
  EXPECT_EQ(s->m_bboxMode, BBOX_MODE_FULL);
  s->SetBoundingBoxMode(BBOX_MODE_MANUAL);
  // Unlike the manual box of CreateCollisionMask, this one is not clamped to the frame, so -5 and
  // 100 stay although the sprite is 8 wide.
  s->SetBoundingBox(-5, 1, 100, 2);  // stored as given
  EXPECT_EQ(s->m_bboxLeft, -5);
  EXPECT_EQ(s->m_bboxRight, 100);
  s->SetBoundingBoxMode(BBOX_MODE_AUTOMATIC);
  s->m_transparent = false;  // without transparency the box is the frame
  s->CalcBoundingBox();
  EXPECT_EQ(s->m_bboxLeft, 0);
  EXPECT_EQ(s->m_bboxBottom, 7);
  SpriteTest_Destroy(s);

  // Frames without bitmaps keep the stored box.
  CSprite* data = SpriteTest_MaskSprite(8, 8, 0, 0, 1, 0, nullptr);
  data->m_bboxLeft = 3;
  data->CalcBoundingBox();
  EXPECT_EQ(data->m_bboxLeft, 3);
  // The search starts from an inverted box, left at width - 1 = 7 and right at 0, which solid
  // pixels would pull apart. With no frame it stays that way, so a left edge beyond the right one
  // means an empty box.
  data->m_frameCount = 0;  // no frames: nothing widens the empty box
  data->CalcBoundingBox();
  EXPECT_EQ(data->m_bboxLeft, 7);
  EXPECT_EQ(data->m_bboxRight, 0);
  SpriteTest_Destroy(data);
}
