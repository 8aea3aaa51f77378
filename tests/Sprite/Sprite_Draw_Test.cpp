// Sprite drawing on a real device: frame choice, culling against the visible
// rectangle, the drawing forms, failures, and golden images.
#include "Sprite/Sprite_Draw.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Value/Value_Error.h"
#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_3D.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Console.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite_TestSupport.h"

using vxbuilder::GameDef;
using vxbuilder::Image;
using vxbuilder::SpriteDef;

namespace {
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;  // builder rgba words
constexpr uint32_t kBlack = 0xFF000000u;

// An 8 x 8 image with four coloured quarters (red, green / blue, white) and a
// transparent pixel at its centre row, so that turns and mirrors show.
Image Quarters() {
  Image im = SpriteTest_Image(8, 8, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t c = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : 0xFFFFFFFFu);
      std::memcpy(&im.rgba[(size_t(y) * 8 + x) * 4], &c, 4);
    }
  return im;
}

// Sprites: 0 three 4 x 4 frames red, green, blue; 1 a 32 x 32 white square
// with origin (16, 16) (max radius 23); 2 the quarters with origin (4, 4);
// 3 a vector and 4 a skeleton sprite.
GameDef DrawGame() {
  GameDef g = SpriteTest_Game();
  SpriteDef rgb;
  rgb.name = "sprRGB";
  rgb.frames = {SpriteTest_Image(4, 4, kRed), SpriteTest_Image(4, 4, kGreen), SpriteTest_Image(4, 4, kBlue)};
  g.sprites.push_back(rgb);
  SpriteDef big;
  big.name = "sprBig";
  big.frames = {SpriteTest_Image(32, 32, 0xFFFFFFFFu)};
  big.originX = big.originY = 16;
  g.sprites.push_back(big);
  SpriteDef quarters;
  quarters.name = "sprQuarters";
  quarters.frames = {Quarters()};
  quarters.originX = quarters.originY = 4;
  g.sprites.push_back(quarters);
  for (int type : {1, 2}) {
    SpriteDef typed;
    typed.name = type == 1 ? "sprVector" : "sprSkeleton";
    typed.width = typed.height = 16;
    typed.typeWord = type;
    g.sprites.push_back(typed);
  }
  return g;
}

class SpriteDrawTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    game = new LoadedGame(DrawGame());
    ASSERT_TRUE(game->ok) << game->error;
    Graphics_SetVisibleRect(0, 0, kWidth - 1, kHeight - 1);
    dbg_csol.SetCapture(&console);
    BeginBlackFrame();
  }
  void TearDown() override {
    dbg_csol.SetCapture(nullptr);
    D3D_SetMode(false);
    Graphics_SetCullingOff(false);
    delete game;
    GraphicsDeviceTest::TearDown();
  }
  std::vector<uint32_t> Finish() {
    GraphicsFlush();
    std::vector<uint32_t> s = ReadScreen();
    GraphicsDevice_EndFrame(false);
    return s;
  }
  // Whether the call put vertices into the batch.
  template <class Fn>
  bool Draws(Fn fn) {
    GraphicsFlush();
    fn();
    return VertexBatch_VertexCount() > 0;
  }
  static uint32_t Screen(uint32_t rgba) {  // a builder colour as the screen reads it
    return 0xFF000000u | (rgba & 0xFF) << 16 | (rgba & 0xFF00) | (rgba >> 16 & 0xFF);
  }
  LoadedGame* game = nullptr;
  std::string console;
};
}  // namespace

TEST_F(SpriteDrawTest, FramesWrapSoMinusOneIsTheLast) {
  const CSprite* rgb = Sprite_Data(0);
  SpriteDrawSimple(rgb, -1, 0, 0);
  SpriteDrawSimple(rgb, 7, 8, 0);
  SpriteDraw(rgb, -3, 16, 0, 1, 1, 0, 0xFFFFFF, 1);
  std::vector<uint32_t> s = Finish();
  EXPECT_EQ(Pixel(s, 1, 1), Screen(kBlue));
  EXPECT_EQ(Pixel(s, 9, 1), Screen(kGreen));
  EXPECT_EQ(Pixel(s, 17, 1), Screen(kRed));
  EXPECT_EQ(Pixel(s, 5, 1), kBlack);
  EXPECT_TRUE(console.find("Error") == std::string::npos) << console;
}

TEST_F(SpriteDrawTest, CullingAgainstTheVisibleRectangle) {
  const CSprite* big = Sprite_Data(1);
  ASSERT_EQ(big->m_maxRadius, 23);
  Graphics_SetVisibleRect(0, 0, 639, 479);
  auto ext = [&](float x) { return Draws([&] { SpriteDraw(big, 0, x, 100, 2, 1, 0, 0xFFFFFF, 1); }); };
  auto simple = [&](float x) { return Draws([&] { SpriteDrawSimple(big, 0, x, 100); }); };
  EXPECT_TRUE(ext(-40));  // 46 >= 40
  EXPECT_FALSE(ext(-50));
  EXPECT_TRUE(ext(680));  // 46 >= 680 - 639
  EXPECT_FALSE(ext(690));
  EXPECT_TRUE(simple(-23));
  EXPECT_FALSE(simple(-24));
  D3D_SetMode(true);
  EXPECT_TRUE(ext(-50));
  EXPECT_FALSE(simple(-50));  // the plain draw does not look at 3D drawing
  D3D_SetMode(false);
  Graphics_SetCullingOff(true);
  EXPECT_TRUE(ext(-50));
  EXPECT_TRUE(simple(-50));
  Graphics_SetCullingOff(false);
  // Drawing into a surface: the plain draw is not culled, the general one is.
  GraphicsTexture* target = GraphicsTexture_Create(64, 64, nullptr);
  ASSERT_TRUE(RenderTarget_Set(0, target));
  EXPECT_TRUE(simple(-50));
  EXPECT_FALSE(ext(-50));
  // The general part draw: culled by the radius times each axis's own scale.
  auto general = [&](float x, float xscale) {
    return Draws([&] { big->DrawGeneral(0, 0, 0, 8, 8, x, 100, xscale, 1, 0, 0, 0, 0, 0, 1); });
  };
  EXPECT_TRUE(general(-50, 1));  // into a surface
  RenderTarget_Set(0, nullptr);
  Texture_Destroy(target);
  EXPECT_FALSE(general(-50, 2));
  EXPECT_TRUE(general(-46, 2));
  EXPECT_FALSE(general(-24, 1));
  // A dirty rectangle is recomputed first (through the hook).
  Graphics_SetHook(&GraphicsHooks::computeVisibleRect, [](int* l, int* t, int* r, int* b) { *l = -100, *t = 0, *r = 639, *b = 479; });
  Graphics_MarkVisibleRectDirty();
  EXPECT_TRUE(ext(-120));
  Graphics_SetHook(&GraphicsHooks::computeVisibleRect, nullptr);
  Finish();
}

TEST_F(SpriteDrawTest, AFrameWhosePageNeverLoadedSaysSoOncePerCall) {
  delete game;
  std::vector<uint8_t> bytes = SpriteTest_Build(DrawGame());
  const uint32_t txtr = SpriteTest_Entry(bytes, "TXTR", 0);
  uint32_t png;
  std::memcpy(&png, &bytes[txtr + 8], 4);
  bytes[png + 1] = 'X';  // no PNG any more
  game = new LoadedGame(bytes);
  ASSERT_TRUE(game->ok) << game->error;
  SpriteDraw(Sprite_Data(0), 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  SpriteDrawSimple(Sprite_Data(0), 0, 10, 10);
  Sprite_Data(0)->DrawStretched(0, 10, 10, 5, 5, 0xFFFFFF, 1);
  // The broken page is an error the player sees, not a quiet blank.
  ASSERT_NE(Code_LastError, nullptr);
  EXPECT_NE(std::string(Code_LastError).find("Texture page 0 of the game data cannot be made"), std::string::npos)
      << Code_LastError;
  const std::string line = "Error attempting to draw sprite sprRGB\n";
  size_t count = 0;
  for (size_t at = console.find(line); at != std::string::npos; at = console.find(line, at + 1)) ++count;
  EXPECT_EQ(count, 3u) << console;
  Finish();
}

TEST_F(SpriteDrawTest, StretchedPartAndTiledForms) {
  const CSprite* big = Sprite_Data(1);
  const CSprite* quarters = Sprite_Data(2);
  // Stretched: the frame's top-left lands on (x, y), whatever the origin.
  big->DrawStretched(0, 10, 10, 16, 8, 0xFFFFFF, 1);
  big->DrawStretched(0, 40, 40, 0, 8, 0xFFFFFF, 1);  // nothing for a width of 0
  // Part: frame pixels (4, 0)..(7, 3), the green quarter, at (40, 10); no origin.
  quarters->DrawPart(0, 4, 0, 4, 4, 40, 10, 1, 1, 0xFFFFFF, 1);
  // Tiled across a strip: the quarters every 8 pixels from x = 4 - origin.
  quarters->DrawTiled(0, 4, 30, 1, 1, true, false, 0, 0, 64, 64, 0xFFFFFF, 1);
  // Four corners: the frame mapped onto a square of 16.
  quarters->DrawQuad(0, 40, 44, 56, 44, 56, 60, 40, 60, 0xFFFFFF, 1);
  std::vector<uint32_t> s = Finish();
  EXPECT_EQ(Pixel(s, 10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(s, 25, 17), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(s, 9, 10), kBlack);
  EXPECT_EQ(Pixel(s, 26, 10), kBlack);
  EXPECT_EQ(Pixel(s, 10, 18), kBlack);
  EXPECT_EQ(Pixel(s, 40, 10), Screen(kGreen));
  EXPECT_EQ(Pixel(s, 43, 13), Screen(kGreen));
  EXPECT_EQ(Pixel(s, 44, 10), kBlack);
  for (int x : {0, 8, 16, 48, 56}) EXPECT_EQ(Pixel(s, x, 26), Screen(kRed)) << x;
  for (int x : {4, 12, 60}) EXPECT_EQ(Pixel(s, x, 26), Screen(kGreen)) << x;
  EXPECT_EQ(Pixel(s, 0, 25), kBlack);
  EXPECT_EQ(Pixel(s, 41, 45), Screen(kRed));
  EXPECT_EQ(Pixel(s, 54, 58), 0xFFFFFFFFu);
  EXPECT_TRUE(console.empty()) << console;
}

TEST_F(SpriteDrawTest, VectorAndSkeletonSpritesDrawNothingYetAndSayNothing) {
  for (int index : {3, 4}) {
    const CSprite* s = Sprite_Data(index);
    EXPECT_FALSE(Draws([&] { SpriteDraw(s, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1); })) << index;
    EXPECT_FALSE(Draws([&] { SpriteDrawSimple(s, 0, 10, 10); })) << index;
    EXPECT_FALSE(Draws([&] { s->DrawPart(0, 0, 0, 4, 4, 10, 10, 1, 1, 0xFFFFFF, 1); })) << index;
    EXPECT_FALSE(Draws([&] { s->DrawGeneral(0, 0, 0, 4, 4, 10, 10, 1, 1, 0, 0, 0, 0, 0, 1); })) << index;
    EXPECT_FALSE(Draws([&] { s->DrawStretched(0, 10, 10, 4, 4, 0xFFFFFF, 1); })) << index;
    EXPECT_FALSE(Draws([&] { s->DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1); })) << index;
    EXPECT_FALSE(Draws([&] { s->DrawQuad(0, 0, 0, 4, 0, 4, 4, 0, 4, 0xFFFFFF, 1); })) << index;
  }
  EXPECT_TRUE(console.empty()) << console;
  Finish();
}

TEST_F(SpriteDrawTest, ExtendedDrawMatchesItsGolden) {
  const CSprite* q = Sprite_Data(2);
  SpriteDraw(q, 0, 8, 8, 1, 1, 0, 0xFFFFFF, 1);
  SpriteDraw(q, 0, 28, 10, 2, 1.5f, 0, 0xFFFFFF, 1);
  SpriteDraw(q, 0, 52, 12, -1, 1, 0, 0xFFFFFF, 1);  // mirrored
  SpriteDraw(q, 0, 12, 34, 2, 2, 30, 0xFFFFFF, 1);   // turned 30 degrees
  SpriteDraw(q, 0, 36, 36, 1, 1, 90, 0x0000FF, 1);   // a quarter turn, tinted red
  SpriteDraw(q, 0, 52, 52, 1.5f, 1.5f, 0, 0xFFFFFF, 0.5f);
  std::vector<uint32_t> s = Finish();
  // The plain placement: origin (4, 4) on (8, 8).
  EXPECT_EQ(Pixel(s, 4, 4), Screen(kRed));
  EXPECT_EQ(Pixel(s, 11, 11), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(s, 3, 4), kBlack);
  // Mirrored: green on the left.
  EXPECT_EQ(Pixel(s, 48, 8), Screen(kGreen));
  // A quarter turn counter-clockwise brings the white quarter to the top
  // right, tinted red; the green one (tinted black) to the top left.
  EXPECT_EQ(Pixel(s, 38, 33), Screen(kRed));
  EXPECT_EQ(Pixel(s, 33, 33), kBlack);
  EXPECT_TRUE(console.empty()) << console;
  SpriteTest_ExpectGolden("Sprite", "sprite_draw_ext", s, kWidth, kHeight);
}

TEST_F(SpriteDrawTest, DuplicatesDrawFromTheirOwnTexturesLikeTheOriginal) {
  const int copy = Sprite_Duplicate(2);
  ASSERT_GE(copy, 0);
  const CSprite* c = Sprite_Data(copy);
  EXPECT_STREQ(Sprite_GetName(copy), ("__newsprite" + std::to_string(copy)).c_str());
  EXPECT_EQ(c->m_bitmapCount, 1);
  EXPECT_TRUE(c->m_localEntries);
  EXPECT_FALSE(c->FramesFromDataFile());
  EXPECT_EQ(c->m_maskCount, 0);
  EXPECT_GE(c->GetTexture(0), 0);
  EXPECT_LE(c->GetTexture(0), TEXTURE_ARGUMENT_MAX_INDEX);  // its own texture's index
  SpriteDraw(Sprite_Data(2), 0, 8, 8, 1, 1, 0, 0xFFFFFF, 1);
  SpriteDraw(c, 0, 40, 8, 1, 1, 0, 0xFFFFFF, 1);
  // A sprite drawing from its own textures, without page entries.
  CSprite* own = SpriteTest_MaskSprite(8, 8, 4, 4, 1, 0, nullptr);
  SpriteTest_SetBitmaps(own, 1, [](int, int x, int y) {
    return y < 4 ? (x < 4 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 4 ? 0xFF0000FFu : 0xFFFFFFFFu);
  });
  own->CreateTextures();
  ASSERT_EQ(own->m_frameEntries, nullptr);
  SpriteDraw(own, 0, 8, 40, 1, 1, 0, 0xFFFFFF, 1);
  std::vector<uint32_t> s = Finish();
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) {
      EXPECT_EQ(Pixel(s, x + 32, y), Pixel(s, x, y)) << x << ", " << y;
      EXPECT_EQ(Pixel(s, x, y + 32), Pixel(s, x, y)) << x << ", " << y;
    }
  EXPECT_TRUE(console.empty()) << console;
  SpriteTest_Destroy(own);
}

TEST(SpriteSubImage, BelowZeroMeansTheInstancesFrame) {
  const struct {
    double subimage;
    float imageIndex;
    int frame;
  } cases[] = {{2.9, 0, 2}, {-1, 2.7f, 2}, {-0.5, 3.2f, 3}, {0, 5, 0}, {-1, -1.5f, -2}, {1e300, 0, INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(Sprite_SubImage(c.subimage, c.imageIndex), c.frame) << c.subimage;
}
