// Backgrounds: the chunk and the table, copies, backgrounds made from a
// colour, a gradient or image bytes, and drawing (with a golden image of a
// tiled background).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Image/Image_Bitmap.h"
#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Variables.h"
#include "Sprite/Sprite_TestSupport.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_State.h"

using vxbuilder::BackgroundDef;
using vxbuilder::GameDef;

namespace {
BackgroundDef Background(const char* name, int w, int h, uint32_t rgba = 0xFF00FF00u) {
  BackgroundDef b;
  b.name = name;
  b.image = SpriteTest_Image(w, h, rgba);
  return b;
}

// An 8 x 8 image: a red top row, a blue left column, green elsewhere.
vxbuilder::Image Tile() {
  vxbuilder::Image im = SpriteTest_Image(8, 8, 0xFF00FF00u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t c = y == 0 ? 0xFF0000FFu : x == 0 ? 0xFFFF0000u : 0xFF00FF00u;
      std::memcpy(&im.rgba[(size_t(y) * 8 + x) * 4], &c, 4);
    }
  return im;
}

// Bytes of a PNG file of w x h pixels of one colour (bytes r, g, b, a).
std::vector<uint8_t> PngBytes(int w, int h, uint32_t rgba) {
  std::vector<uint32_t> px(size_t(w) * h, rgba);
  size_t size = 0;
  uint8_t* png = PNG_Encode(px.data(), w, h, &size);
  std::vector<uint8_t> out(png, png + size);
  MemoryManager_Free(png);
  return out;
}

class ConsoleCapture {
 public:
  ConsoleCapture() { dbg_csol.SetCapture(&text); }
  ~ConsoleCapture() { dbg_csol.SetCapture(nullptr); }
  std::string text;
};
}  // namespace

TEST(BackgroundChunk, TableReadsEntriesAndFollowsTheTableRules) {
  GameDef g = SpriteTest_Game();
  BackgroundDef sky = Background("bgSky", 32, 32);
  sky.transparent = true, sky.smooth = true, sky.preload = false;
  g.backgrounds.push_back(sky);
  g.backgrounds.push_back(std::nullopt);
  g.backgrounds.push_back(Background("bgSky", 20, 10));
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  ASSERT_EQ(Background_Count(), 3);
  const CBackground* b = Background_Data(0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetWidth(), 32);  // the page entry's bounding size
  EXPECT_EQ(b->GetHeight(), 32);
  EXPECT_TRUE(b->GetTransparent());
  EXPECT_TRUE(b->GetSmooth());
  EXPECT_FALSE(b->GetPreload());
  EXPECT_EQ(b->m_bitmap, nullptr);
  EXPECT_EQ(b->GetTexture(), reinterpret_cast<TextureArgument>(b->m_pageEntry));
  EXPECT_EQ(Background_Data(2)->GetWidth(), 20);
  EXPECT_FALSE(Background_Exists(1));
  EXPECT_EQ(Background_Data(1), nullptr);
  EXPECT_STREQ(Background_GetName(1), "<undefined>");
  EXPECT_STREQ(Background_GetName(3), "<undefined>");
  EXPECT_EQ(Background_Data(3), nullptr);
  EXPECT_EQ(Background_Find("bgSky"), 0);  // the lower of equal names
  EXPECT_EQ(Background_Find("bgsky"), -1);

  ASSERT_EQ(Background_AddEmpty(), 3);
  EXPECT_STREQ(Background_GetName(3), "__newbackground3");
  EXPECT_EQ(Background_Data(3)->GetWidth(), 0);
  EXPECT_EQ(Background_Data(3)->GetTexture(), -1);
  EXPECT_TRUE(Background_Delete(0));
  EXPECT_FALSE(Background_Delete(0));
  EXPECT_FALSE(Background_Delete(7));
  EXPECT_EQ(Background_Find("bgSky"), 2);
  EXPECT_EQ(Background_AddEmpty(), 4);
}

TEST(BackgroundChunk, AnEntryOutsideItsChunkIsRefused) {
  GameDef g = SpriteTest_Game();
  g.backgrounds.push_back(Background("bgSky", 8, 8));
  std::vector<uint8_t> bytes = SpriteTest_Build(g);
  SpriteTest_Put(bytes, SpriteTest_Body(bytes, "BGND") + 4, SpriteTest_Entry(bytes, "TPAG", 0));
  LoadedGame game(bytes);
  EXPECT_FALSE(game.ok);
  EXPECT_NE(game.error.find("outside its chunk"), std::string::npos) << game.error;
}

TEST(BackgroundTable, AssignCopiesAndNeverFreesItsOwnSource) {
  GameDef g = SpriteTest_Game();
  g.backgrounds.push_back(Background("bgSky", 8, 8));
  g.backgrounds.push_back(std::nullopt);
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  const int made = Background_AddEmpty();
  Background_Data(made)->CreateFromColour(3, 2, 0x0000FF, true);
  const CBitmap32* bitmap = Background_Data(made)->m_bitmap;
  ASSERT_NE(bitmap, nullptr);
  // Onto itself: nothing changes (and nothing is freed first).
  EXPECT_TRUE(Background_Assign(made, made));
  EXPECT_EQ(Background_Data(made)->m_bitmap, bitmap);
  Background_Data(made)->Assign(Background_Data(made));
  EXPECT_EQ(Background_Data(made)->m_bitmap, bitmap);
  EXPECT_EQ(bitmap->ScanLine(1)[2], 0xFFFF0000u);
  // Into the empty slot: a record of its own with a copy of the bitmap.
  EXPECT_TRUE(Background_Assign(1, made));
  ASSERT_TRUE(Background_Exists(1));
  EXPECT_NE(Background_Data(1)->m_bitmap, bitmap);
  EXPECT_EQ(Background_Data(1)->m_bitmap->ScanLine(1)[2], 0xFFFF0000u);
  EXPECT_EQ(Background_Data(1)->GetWidth(), 3);
  // A data-file background shares its page entry.
  EXPECT_TRUE(Background_Assign(made, 0));
  EXPECT_EQ(Background_Data(made)->m_pageEntry, Background_Data(0)->m_pageEntry);
  EXPECT_EQ(Background_Data(made)->m_bitmap, nullptr);
  EXPECT_FALSE(Background_Assign(made + 1, 0));  // past the end: nothing changes
  EXPECT_EQ(Background_Count(), made + 1);
  EXPECT_FALSE(Background_Assign(-1, 0));
  EXPECT_FALSE(Background_Assign(0, 5));
  EXPECT_TRUE(Background_Delete(1));
  EXPECT_FALSE(Background_Assign(0, 1));  // an empty source
  EXPECT_EQ(Background_Duplicate(1), -1);
}

TEST(BackgroundRecord, ColourGradientAndAlphaFrom) {
  CBackground a, b;
  a.CreateFromColour(0, -4, 0x336699, false);  // at least 1 x 1
  EXPECT_EQ(a.GetWidth(), 1);
  EXPECT_EQ(a.GetHeight(), 1);
  EXPECT_EQ(a.m_bitmap->ScanLine(0)[0], 0xFF996633u);
  EXPECT_FALSE(a.GetTransparent());
  b.CreateGradient(4, 2, 0x000000, 0xFFFFFF, 0, true);  // left to right
  EXPECT_EQ(b.GetWidth(), 4);
  EXPECT_EQ(b.m_bitmap->ScanLine(0)[0], 0xFF000000u);
  EXPECT_EQ(b.m_bitmap->ScanLine(1)[2], 0xFF808080u);
  EXPECT_TRUE(b.GetPreload());
  // Alpha from another bitmap of the same size: the average of its colour.
  CBackground c;
  c.CreateFromColour(4, 2, 0xFFFFFF, false);
  c.SetAlphaFrom(&b);
  EXPECT_EQ(c.m_bitmap->ScanLine(1)[0] >> 24, 0u);
  EXPECT_EQ(c.m_bitmap->ScanLine(1)[2] >> 24, 0x80u);
  ConsoleCapture console;
  CBackground empty;
  c.SetAlphaFrom(&empty);
  EXPECT_EQ(console.text, "Both bitmaps need to be duplicated first\n");
  EXPECT_EQ(c.m_bitmap->ScanLine(1)[2] >> 24, 0x80u);
}

TEST(BackgroundRecord, ImageBytesDecodeOrSayWhyNot) {
  ConsoleCapture console;
  CBackground b;
  const std::vector<uint8_t> png = PngBytes(3, 2, 0x80FF0000u);  // half-transparent blue
  EXPECT_TRUE(b.LoadFromData("blue.png", png.data(), png.size(), false, false, true, true));
  EXPECT_EQ(b.GetWidth(), 3);
  EXPECT_EQ(b.GetHeight(), 2);
  EXPECT_EQ(b.m_bitmap->ScanLine(0)[0], 0x800000FFu);  // alpha kept
  EXPECT_TRUE(b.LoadFromData("blue.png", png.data(), png.size(), false, false, true, false));
  EXPECT_EQ(b.m_bitmap->ScanLine(0)[0], 0xFF0000FFu);  // made opaque
  EXPECT_TRUE(console.text.empty()) << console.text;

  const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(b.LoadFromData("junk.png", junk, sizeof junk, false, false, true, true));
  EXPECT_FALSE(b.LoadFromData("none", nullptr, 0, false, false, true, true));
  EXPECT_EQ(console.text, "Failed to decode background data in junk.png\nFailed to decode background data in none\n");
  EXPECT_EQ(b.GetWidth(), 3);  // the record keeps its other fields

  console.text.clear();
  const std::vector<uint8_t> wide = PngBytes(5000, 100, 0xFFFFFFFFu);
  EXPECT_TRUE(b.LoadFromData("wide.png", wide.data(), wide.size(), false, false, true, true));
  EXPECT_EQ(b.GetWidth(), 4096);
  EXPECT_EQ(b.GetHeight(), 100);
  EXPECT_EQ(b.m_bitmap->ScanLine(99)[4095], 0xFFFF0000u);  // opaque red in its place
  EXPECT_EQ(console.text,
            "Error creating background: image width or height exceeds maximum texture size of 4096\n");
}

namespace {
class BackgroundDrawTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    GameDef g = SpriteTest_Game();
    BackgroundDef tile;
    tile.name = "bgTile";
    tile.image = Tile();
    g.backgrounds.push_back(tile);
    game = new LoadedGame(g);
    ASSERT_TRUE(game->ok) << game->error;
    BeginBlackFrame();
  }
  void TearDown() override {
    delete game;
    GraphicsDeviceTest::TearDown();
  }
  std::vector<uint32_t> Finish() {
    GraphicsFlush();
    std::vector<uint32_t> s = ReadScreen();
    GraphicsDevice_EndFrame(false);
    return s;
  }
  LoadedGame* game = nullptr;
};
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;
}  // namespace

TEST_F(BackgroundDrawTest, DuplicatesDrawLikeTheirDataFileOriginal) {
  const int copy = Background_Duplicate(0);
  ASSERT_GE(copy, 0);
  const CBackground* b = Background_Data(copy);
  EXPECT_STREQ(Background_GetName(copy), "__newbackground1");
  EXPECT_EQ(b->m_pageEntry, nullptr);
  ASSERT_NE(b->m_bitmap, nullptr);
  EXPECT_EQ(b->GetWidth(), 8);
  EXPECT_GE(b->GetTexture(), 0);
  EXPECT_TRUE(Background_Data(0)->Draw(0, 0));
  EXPECT_TRUE(b->Draw(16, 0));
  // The data-file background has no bitmap to take alpha from.
  ConsoleCapture console;
  Background_Data(0)->SetAlphaFrom(b);
  EXPECT_EQ(console.text, "Both bitmaps need to be duplicated first\n");
  std::vector<uint32_t> s = Finish();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(s, x + 16, y), Pixel(s, x, y)) << x << ", " << y;
  EXPECT_EQ(Pixel(s, 0, 0), kRed);
  EXPECT_EQ(Pixel(s, 0, 1), kBlue);
  EXPECT_EQ(Pixel(s, 1, 1), kGreen);
}

TEST_F(BackgroundDrawTest, DrawingFormsPlaceTheImageFromItsTopLeft) {
  const CBackground* page = Background_Data(0);
  CBackground own;
  own.Assign(page);
  ASSERT_TRUE(own.MakeBitmapFromPage());
  for (const CBackground* b : {page, static_cast<const CBackground*>(&own)}) {
    const float dy = b == page ? 0.0f : 32.0f;
    EXPECT_TRUE(b->DrawExt(10, 2 + dy, 2, 1, 0, 0xFFFFFF, 1));  // 16 x 8 from (10, 2)
    EXPECT_TRUE(b->DrawStretched(28, 2 + dy, 8, 16, 0xFFFFFF, 1));
    EXPECT_TRUE(b->DrawStretched(28, 20 + dy, 0, 16, 0xFFFFFF, 1));  // nothing, no failure
    EXPECT_TRUE(b->DrawPart(1, 1, 3, 3, 40, 2 + dy, 1, 1, 0xFFFFFF, 1));
    EXPECT_TRUE(b->DrawGeneral(0, 0, 8, 1, 50, 2 + dy, 1, 1, 0, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 1));
  }
  std::vector<uint32_t> s = Finish();
  for (int dy : {0, 32}) {
    EXPECT_EQ(Pixel(s, 10, 2 + dy), kRed) << dy;
    EXPECT_EQ(Pixel(s, 25, 3 + dy), kGreen) << dy;
    EXPECT_EQ(Pixel(s, 11, 3 + dy), kBlue) << dy;  // the left column, twice as wide
    EXPECT_EQ(Pixel(s, 26, 3 + dy), kBlack) << dy;
    EXPECT_EQ(Pixel(s, 28, 3 + dy), kRed) << dy;  // stretched 8 x 16: the top row is 2 tall
    EXPECT_EQ(Pixel(s, 28, 4 + dy), kBlue) << dy;
    EXPECT_EQ(Pixel(s, 35, 17 + dy), kGreen) << dy;
    EXPECT_EQ(Pixel(s, 36, 4 + dy), kBlack) << dy;
    EXPECT_EQ(Pixel(s, 28, 20 + dy), kBlack) << dy;
    EXPECT_EQ(Pixel(s, 40, 2 + dy), kGreen) << dy;  // the part from (1, 1)
    EXPECT_EQ(Pixel(s, 43, 2 + dy), kBlack) << dy;
    EXPECT_EQ(Pixel(s, 57, 2 + dy), kRed) << dy;  // the red row, tinted red
  }
}

TEST_F(BackgroundDrawTest, TiledBackgroundMatchesItsGolden) {
  const CBackground* b = Background_Data(0);
  // Tiled both ways over the whole screen from (3, 5), then one row of half
  // size tiles across a strip, then a refused scale.
  EXPECT_TRUE(b->DrawTiled(3, 5, 1, 1, true, true, 0, 0, 64, 40, 0xFFFFFF, 1));
  EXPECT_TRUE(b->DrawTiled(0, 44, 0.5f, 2, true, false, 8, 0, 48, 64, 0x00FFFF, 0.75f));
  EXPECT_FALSE(b->DrawTiled(0, 0, 0, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1));
  std::vector<uint32_t> s = Finish();
  // Tiles at x = 3 - 8k and y = 5 - 8k: red rows at y = 5, 13, ..., blue columns at x = 3, 11, ...
  EXPECT_EQ(Pixel(s, 4, 5), kRed);
  EXPECT_EQ(Pixel(s, 4, 37), kRed);
  EXPECT_EQ(Pixel(s, 3, 6), kBlue);
  EXPECT_EQ(Pixel(s, 59, 38), kBlue);
  EXPECT_EQ(Pixel(s, 1, 1), kGreen);  // the tile before the area's left and top edges
  EXPECT_EQ(Pixel(s, 6, 7), kGreen);
  SpriteTest_ExpectGolden("Background", "background_tiled", s, kWidth, kHeight);
}

// background_width and background_height: read-only arrays by background
// index, 0 where the index names no background.
TEST(BackgroundVariables, SizeByBackgroundIndex) {
  GameDef g = SpriteTest_Game();
  g.backgrounds.push_back(Background("bgWide", 37, 21));
  g.backgrounds.push_back(std::nullopt);
  g.backgrounds.push_back(Background("bgTall", 5, 40));
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  Variable_Reset();
  Room_Variables_Register();
  auto read = [](const char* name, int32_t index) {
    const BuiltinVariable* v = Variable_BuiltIn_Get(Variable_BuiltIn_Find(name));
    EXPECT_NE(v, nullptr) << name;
    if (!v) return -1.0;
    EXPECT_EQ(v->set, nullptr) << name << " is read-only";
    ScriptValue out = Value_MakeUndefined();
    EXPECT_TRUE(v->get(nullptr, index, &out)) << name;
    return out.Kind() == VALUE_REAL ? out.real : -1.0;
  };
  const struct {
    int32_t index;
    double width, height;
  } cases[] = {{0, 37, 21}, {2, 5, 40}, {1, 0, 0}, {3, 0, 0}, {-4, 0, 0}, {ARRAY_INDEX_NONE, 37, 21}};
  for (const auto& c : cases) {
    EXPECT_EQ(read("background_width", c.index), c.width) << c.index;
    EXPECT_EQ(read("background_height", c.index), c.height) << c.index;
  }
  Variable_Reset();
}
