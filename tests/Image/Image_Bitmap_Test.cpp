/*
 * Checks the 32-bit bitmap: creation from blanks, copies, images and rectangles, scaling, alpha
 * taken from a mask, and gradients. Pixels are words with alpha in the top byte, then red, green
 * and blue, while colours passed as arguments keep red in the low byte, so 0x0000FF becomes
 * 0xFFFF0000. The tests build images small enough to work out by hand. Bitmaps go back through
 * CBitmap32_Free, source images through TBitmap_Free and the bounding box through
 * MemoryManager_Free.
 */
#include "Image/Image_Bitmap.h"

#include <gtest/gtest.h>

#include "Image/Image_Colour.h"
#include "Platform/MemoryManager.h"

namespace {
// A 3 x 2 image: the bottom-left pixel's colour (0x0000FF00 green) marks the
// background wherever it appears.
TBitmap* MakeKeyedImage() {
  TBitmap* t = TBitmap_Create(3, 2);
  // The top row comes first, so the bottom-left pixel is index 3. Index 1 holds the same green
  // under another alpha (0x22 against 0x44) and must still be keyed: the match ignores alpha.
  const uint32_t px[6] = {0x11FF0000u, 0x2200FF00u, 0x330000FFu,  //
                          0x4400FF00u, 0x55FFFFFFu, 0x66000000u};
  for (int i = 0; i < 6; ++i) t->pixels[i] = px[i];
  return t;
}
}  // namespace

TEST(Bitmap, BlankAndCopyAreIndependent) {
  CBitmap32* b = CBitmap32::CreateBlank(0, -3, 0x0000FFu);  // at least 1 x 1
  ASSERT_EQ(b->GetWidth(), 1);
  ASSERT_EQ(b->GetHeight(), 1);
  EXPECT_EQ(b->GetData()[0], 0xFFFF0000u);
  CBitmap32* c = CBitmap32::CreateCopy(b);
  c->GetData()[0] = 0;
  EXPECT_EQ(b->GetData()[0], 0xFFFF0000u);
  EXPECT_EQ(CBitmap32::CreateCopy(nullptr), nullptr);
  CBitmap32_Free(b);
  CBitmap32_Free(c);
}

TEST(Bitmap, ImageConversionSettings) {
  TBitmap* t = MakeKeyedImage();
  struct Case {
    bool transparent, smooth, keepAlpha;
    uint32_t want[6];
  } cases[] = {
      {false, false, true, {0x11FF0000u, 0x2200FF00u, 0x330000FFu, 0x4400FF00u, 0x55FFFFFFu, 0x66000000u}},
      {false, false, false, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFFFFFFu, 0xFF000000u}},
      {true, false, false, {0xFFFF0000u, 0x0000FF00u, 0xFF0000FFu, 0x0000FF00u, 0xFFFFFFFFu, 0xFF000000u}},
      // Smooth: every opaque pixel that touches a keyed one drops to half.
      {true, true, false, {0x80FF0000u, 0x0000FF00u, 0x800000FFu, 0x0000FF00u, 0x80FFFFFFu, 0xFF000000u}},
  };
  // In the smooth case index 0 touches two keyed pixels yet drops just once, to 0x80. Index 5
  // meets keyed index 1 only at a corner and stays 0xFF, so diagonals do not count.
  for (const Case& c : cases) {
    CBitmap32* b = CBitmap32::CreateFromImage(t, c.transparent, c.smooth, c.keepAlpha);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(b->GetData()[i], c.want[i]) << "case " << (&c - cases) << " pixel " << i;
    CBitmap32_Free(b);
  }
  EXPECT_EQ(CBitmap32::CreateFromTBitmap(nullptr, true, true), nullptr);
  TBitmap_Free(t);
}

TEST(Bitmap, ResizeIsNearestNeighbour) {
  TBitmap* t = MakeKeyedImage();
  CBitmap32* b = CBitmap32::CreateFromImage(t, false, false, true);
  // Doubling both sides makes target (x, y) read source (x / 2, y / 2): (2, 3) comes from (1, 1),
  // the white pixel.
  ASSERT_TRUE(b->Resize(6, 4));
  EXPECT_EQ(b->ScanLine(0)[0], 0x11FF0000u);
  EXPECT_EQ(b->ScanLine(1)[1], 0x11FF0000u);
  EXPECT_EQ(b->ScanLine(0)[5], 0x330000FFu);
  EXPECT_EQ(b->ScanLine(3)[2], 0x55FFFFFFu);
  // A refused size must leave the bitmap at its earlier width.
  EXPECT_FALSE(b->Resize(0, 4));
  EXPECT_EQ(b->GetWidth(), 6);
  CBitmap32_Free(b);
  TBitmap_Free(t);
}

TEST(Bitmap, SetAlphaFromTakesTheSmallerOfOwnAlphaAndOtherBrightness) {
  CBitmap32* b = CBitmap32::CreateBlank(2, 1, 0);
  b->GetData()[1] = 0x10000000u;
  CBitmap32* mask = CBitmap32::CreateBlank(2, 1, 0);
  mask->GetData()[0] = 0xFF306090u;  // average (48 + 96 + 144) / 3 = 96
  mask->GetData()[1] = 0xFFFFFFFFu;
  // Pixel 0 starts opaque, so the mask's 96 wins; pixel 1 keeps its own 16 against the mask's 255.
  ASSERT_TRUE(b->SetAlphaFrom(mask));
  EXPECT_EQ(b->GetData()[0] >> 24, 96u);
  EXPECT_EQ(b->GetData()[1] >> 24, 0x10u);
  CBitmap32* other = CBitmap32::CreateBlank(3, 1, 0);
  EXPECT_FALSE(b->SetAlphaFrom(other));
  CBitmap32_Free(b);
  CBitmap32_Free(mask);
  CBitmap32_Free(other);
}

TEST(Bitmap, BoundingBoxRectCopyAndTBitmap) {
  CBitmap32* b = CBitmap32::CreateBlank(5, 4, 0);
  // A blank bitmap is opaque, so it has to be cleared before the box can be empty.
  for (int i = 0; i < 20; ++i) b->GetData()[i] = 0;
  EXPECT_EQ(b->GetBoundingBox(), nullptr);
  // Alpha 1 on black is already enough to count. The box's right and bottom are inclusive, hence 3
  // and 2 below.
  b->ScanLine(1)[1] = 0x01000000u;
  b->ScanLine(2)[3] = 0xFF123456u;
  BitmapRect* r = b->GetBoundingBox();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->left, 1);
  EXPECT_EQ(r->top, 1);
  EXPECT_EQ(r->right, 3);
  EXPECT_EQ(r->bottom, 2);
  MemoryManager_Free(r);

  CBitmap32* part = CBitmap32::CreateFromRect(b, 2, 1, 10, 10);  // clipped to 3 x 3
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetWidth(), 3);
  EXPECT_EQ(part->GetHeight(), 3);
  // Part (1, 1) is source (2 + 1, 1 + 1), the pixel set above.
  EXPECT_EQ(part->ScanLine(1)[1], 0xFF123456u);
  EXPECT_EQ(CBitmap32::CreateFromRect(b, 5, 0, 2, 2), nullptr);

  TBitmap* t = b->ToTBitmap();
  EXPECT_EQ(t->ScanLine(2)[3], 0xFF123456u);
  TBitmap_Free(t);
  CBitmap32_Free(part);
  CBitmap32_Free(b);
}

TEST(Bitmap, GradientKinds) {
  const uint32_t black = 0, white = 0xFFFFFF;
  // Both end colours are grey, so the low byte alone gives the brightness.
  auto grey = [](CBitmap32* b, int x, int y) { return static_cast<int>(b->ScanLine(y)[x] & 0xFF); };
  CBitmap32* h = CBitmap32::CreateGradient(4, 2, black, white, 0);
  EXPECT_EQ(grey(h, 0, 0), 0);
  EXPECT_EQ(grey(h, 2, 1), 128);  // 255 x 0.5 = 127.5 -> 128
  EXPECT_EQ(h->ScanLine(0)[3] >> 24, 255u);
  CBitmap32* v = CBitmap32::CreateGradient(2, 4, black, white, 1);
  EXPECT_EQ(grey(v, 1, 1), 64);  // 63.75
  CBitmap32* edge = CBitmap32::CreateGradient(5, 5, black, white, 2);
  EXPECT_EQ(grey(edge, 0, 2), 0);
  EXPECT_EQ(grey(edge, 2, 2), 204);  // distance 2 over half side 2.5
  CBitmap32* ellipse = CBitmap32::CreateGradient(8, 8, black, white, 3);
  EXPECT_LT(grey(ellipse, 0, 0), grey(ellipse, 2, 2));
  EXPECT_GT(grey(ellipse, 3, 3), 200);
  // Kinds 4 and 5 rise from both edges towards the middle: of four columns, column 1 is 1 / 2 of
  // the way and column 3 is back at 0.
  CBitmap32* cols = CBitmap32::CreateGradient(4, 1, black, white, 4);
  EXPECT_EQ(grey(cols, 1, 0), 128);
  EXPECT_EQ(grey(cols, 3, 0), 0);
  CBitmap32* rows = CBitmap32::CreateGradient(1, 4, black, white, 5);
  EXPECT_EQ(grey(rows, 0, 2), 128);
  // An unknown kind gives opaque black even though both colours are white, and a zero size becomes
  // 1 x 1.
  CBitmap32* other = CBitmap32::CreateGradient(0, 0, white, white, 9);
  EXPECT_EQ(other->GetWidth(), 1);
  EXPECT_EQ(other->GetData()[0], 0xFF000000u);
  for (CBitmap32* b : {h, v, edge, ellipse, cols, rows, other}) CBitmap32_Free(b);
}
