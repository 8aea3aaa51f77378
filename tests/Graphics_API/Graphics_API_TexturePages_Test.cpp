// The texture pages of a builder-made game: page textures made at load (or
// later, once the device exists), entries pointed at them, and page handles
// that scripts may hold checked before they are read.
#include "Graphics_API/Graphics_API_TexturePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Value/Value_Error.h"
#include "Graphics_API/Graphics_API_Batch.h"

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_PageDecode.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/Platform_Window.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Draw.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_TestSupport.h"
#include "Test_Wait.h"

namespace {
vxbuilder::GameDef PagesGame() {
  vxbuilder::GameDef g = SpriteTest_Game();
  vxbuilder::SpriteDef s;
  s.name = "sprRed";
  s.frames = {SpriteTest_Image(4, 4, 0xFF0000FFu), SpriteTest_Image(4, 4, 0xFF00FF00u)};
  g.sprites.push_back(s);
  return g;
}

class TexturePageTest : public GraphicsDeviceTest {};
}  // namespace

TEST_F(TexturePageTest, EntriesPointAtTheirPageTextureUntilThePagesGo) {
  LoadedGame game(PagesGame());
  ASSERT_TRUE(game.ok) << game.error;
  ASSERT_EQ(TexturePage_Count(), 1);
  const int texture = TexturePage_GetTexture(0);
  ASSERT_TRUE(Texture_Exists(texture));
  EXPECT_NE(texture, Graphics_WhiteTextureIndex);
  TPageEntry* e = Sprite_Data(0)->m_frameEntries[0];
  EXPECT_EQ(e->tp, texture);
  EXPECT_EQ(TextureArgument_GetDeviceTexture(Sprite_Data(0)->GetTexture(1)), Texture_GetDeviceTexture(texture));

  // Reading the chunks again from the same image gives the same result.
  std::string error;
  ASSERT_TRUE(LoadGameData(&error)) << error;
  e = Sprite_Data(0)->m_frameEntries[0];
  EXPECT_TRUE(Texture_Exists(e->tp));
  const int again = e->tp;

  TexturePage_Free();
  EXPECT_EQ(e->tp, 0);  // the page number of the file is back
  EXPECT_FALSE(Texture_Exists(again));
  EXPECT_EQ(TexturePage_Count(), 0);
}

namespace {
std::vector<uint32_t> PagePixels(int page) {
  const TextureEntry* e = Texture_GetEntry(TexturePage_GetTexture(page));
  if (!e) return {};
  std::vector<uint32_t> px(size_t(e->width) * size_t(e->height));
  if (!GLDevice_ReadPixels(Texture_GetDeviceTexture(TexturePage_GetTexture(page)), 0, 0, e->width, e->height,
                           px.data()))
    return {};
  return px;
}
}  // namespace

namespace {
// Two pages: sprRed's (the default group) and sprBlue's (a group of its own).
vxbuilder::GameDef TwoPageGame() {
  vxbuilder::GameDef g = PagesGame();
  vxbuilder::SpriteDef s;
  s.name = "sprBlue";
  s.pageGroup = "blue";
  s.frames = {SpriteTest_Image(6, 6, 0xFFFF0000u)};
  g.sprites.push_back(s);
  return g;
}

GraphicsTexture* PageDevice(int page) { return Texture_GetDeviceTexture(TexturePage_GetTexture(page)); }
bool Pending(int page) { return PageDevice(page) && PageDevice(page)->make && !PageDevice(page)->name; }
}  // namespace

// A page's size is known as soon as it is loaded; its pixels go on the
// device the first time anything needs them, whichever way that is, and
// the other page still waits.
TEST_F(TexturePageTest, APageIsMadeTheFirstTimeItIsNeeded) {
  struct Case {
    const char* how;
    void (*use)(GraphicsTexture* page);
  };
  const Case cases[] = {
      {"bound", [](GraphicsTexture* t) { Texture_SetStage(1, t), Texture_SetStage(1, nullptr); }},
      {"drawn as a sprite",
       [](GraphicsTexture*) {
         SpriteDrawSimple(Sprite_Data(0), 0, 0, 0);
         GraphicsFlush();
       }},
      {"read back",
       [](GraphicsTexture* t) {
         uint32_t px[16];
         EXPECT_TRUE(GLDevice_ReadPixels(t, 0, 0, 4, 4, px));
       }},
      {"copied from",
       [](GraphicsTexture* t) {
         GraphicsTexture* d = GraphicsTexture_Create(8, 8, nullptr);
         EXPECT_TRUE(GLDevice_CopyTextureRect(d, 0, 0, t, 0, 0, 4, 4));
         Texture_Destroy(d);
       }},
      {"written to",
       [](GraphicsTexture* t) {
         const uint32_t word = 0xFF00FF00u;
         EXPECT_TRUE(GraphicsTexture_Upload(t, 0, 0, 1, 1, &word, 1));
       }},
  };
  for (const Case& c : cases) {
    LoadedGame game(TwoPageGame());
    ASSERT_TRUE(game.ok) << game.error;
    ASSERT_EQ(TexturePage_Count(), 2);
    ASSERT_TRUE(Pending(0) && Pending(1)) << c.how;
    const TextureEntry* e = Texture_GetEntry(TexturePage_GetTexture(0));
    EXPECT_GT(e->width, 0);
    EXPECT_EQ(Sprite_Data(0)->m_frameEntries[0]->tp, TexturePage_GetTexture(0));
    c.use(PageDevice(0));
    EXPECT_FALSE(Pending(0)) << c.how;
    EXPECT_TRUE(Pending(1)) << c.how;
    const std::vector<uint32_t> px = PagePixels(0);
    EXPECT_NE(std::count(px.begin(), px.end(), 0xFFFF0000u), 0) << c.how;  // the red frame
    const std::vector<uint32_t> blue = PagePixels(1);  // reading makes it
    EXPECT_NE(std::count(blue.begin(), blue.end(), 0xFF0000FFu), 0) << c.how;
  }
}

// After each shown frame but the first, one page whose decode is done goes
// on the device; the count of pages still to come reaches 0.
TEST_F(TexturePageTest, DecodedPagesGoOnTheDeviceOneAFrameAfterTheFirst) {
  LoadedGame game(TwoPageGame());
  ASSERT_TRUE(game.ok) << game.error;
  PageDecode_Start();
  std::string error;
  ASSERT_TRUE(LoadGameData(&error)) << error;
  ASSERT_TRUE(Pending(0) && Pending(1));
  // Both decodes done.
  const DataChunk* c = DataFile_Image().Find(datafile::TAG_TXTR);
  ASSERT_NE(c, nullptr);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t off = DataFile_U32(c->body + 4 + 4 * i);
    const uint8_t* png = DataFileBase + DataFile_U32(off + datafile::TXTR_DATA);
    WaitUntil([&] { return PageDecode_Done(png, DataFile_U32(off + datafile::TXTR_SIZE)); });
  }
  EXPECT_EQ(TexturePage_MakeDecoded(), 2);  // the first frame waits for nothing
  EXPECT_TRUE(Pending(0) && Pending(1));
  EXPECT_EQ(TexturePage_MakeDecoded(), 1);
  EXPECT_EQ(TexturePage_MakeDecoded(), 0);
  EXPECT_FALSE(Pending(0) || Pending(1));
  const std::vector<uint32_t> px = PagePixels(1);
  EXPECT_NE(std::count(px.begin(), px.end(), 0xFF0000FFu), 0);
}

// A page whose header reads but whose pixels do not decode is an error the
// player is shown (after the frame, not inside a draw); its texture stays
// clear and it is not decoded again.
TEST_F(TexturePageTest, APageThatDoesNotDecodeIsReportedAndStaysClear) {
  std::vector<uint8_t> bytes = SpriteTest_Build(TwoPageGame());
  const uint32_t txtr = SpriteTest_Entry(bytes, "TXTR", 0);
  uint32_t png, size;
  std::memcpy(&size, &bytes[txtr + 4], 4);
  std::memcpy(&png, &bytes[txtr + 8], 4);
  ASSERT_GT(size, 60u);
  for (uint32_t at = png + 41; at < png + size - 16; ++at) bytes[at] ^= 0x5A;  // the image data
  LoadedGame game(bytes);
  ASSERT_TRUE(game.ok) << game.error;
  Value_Error_Reset();
  ASSERT_TRUE(Pending(0));
  SpriteDrawSimple(Sprite_Data(0), 0, 0, 0);
  GraphicsFlush();
  EXPECT_FALSE(Pending(0));
  EXPECT_EQ(Code_LastError, nullptr);  // not inside the draw
  TexturePage_MakeDecoded();
  ASSERT_NE(Code_LastError, nullptr);
  EXPECT_NE(std::string(Code_LastError).find("Texture page 0 of the game data cannot be decoded"), std::string::npos)
      << Code_LastError;
  const std::vector<uint32_t> px = PagePixels(0);
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(std::count(px.begin(), px.end(), 0u), std::ptrdiff_t(px.size()));
  Value_Error_Reset();
}

// Pages decoded ahead on the workers make the same textures as pages decoded
// when the textures are made; a decode started for an image that has since
// gone is not used.
TEST_F(TexturePageTest, PagesDecodedAheadMakeTheSameTextures) {
  LoadedGame game(PagesGame());
  ASSERT_TRUE(game.ok) << game.error;
  const std::vector<uint32_t> direct = PagePixels(0);
  ASSERT_FALSE(direct.empty());
  EXPECT_NE(std::count(direct.begin(), direct.end(), 0xFFFF0000u), 0);  // the red frame, alpha on top

  std::string error;
  PageDecode_Start();
  ASSERT_TRUE(LoadGameData(&error)) << error;
  EXPECT_EQ(PagePixels(0), direct);

  // Another image by the time the pages are made (the same bytes taken into
  // use again once the workers are done with the first, at the same address
  // or not): nothing decoded for the old one is handed out, and the pages
  // decode as before.
  int w = 0, h = 0;
  PageDecode_Start();
  const DataChunk* txtr = DataFile_Image().Find(datafile::TAG_TXTR);
  ASSERT_NE(txtr, nullptr);
  const uint32_t entry = DataFile_U32(txtr->body + 4);
  const uint32_t png = DataFile_U32(entry + datafile::TXTR_DATA), size = DataFile_U32(entry + datafile::TXTR_SIZE);
  ASSERT_TRUE(WaitUntil([&] { return PageDecode_Done(DataFileBase + png, size); }));
  const std::vector<uint8_t> image = SpriteTest_Build(PagesGame());
  char* why = nullptr;
  ASSERT_TRUE(DataFile_Use(image.data(), image.size(), "test.win", &why)) << why;
  EXPECT_EQ(PageDecode_Take(DataFileBase + png, size, &w, &h), nullptr);
  ASSERT_TRUE(LoadGameData(&error)) << error;
  EXPECT_EQ(PagePixels(0), direct);
  TexturePage_Free();
}

TEST(TexturePages, PagesMadeBeforeTheDeviceWaitForIt) {
  LoadedGame game(PagesGame());
  ASSERT_TRUE(game.ok) << game.error;
  TPageEntry* e = Sprite_Data(0)->m_frameEntries[0];
  EXPECT_EQ(e->tp, -1);  // never a texture it does not own
  EXPECT_EQ(TexturePage_GetTexture(0), -1);
  EXPECT_EQ(TexturePage_CreateTextures(), 1);

  ASSERT_TRUE(Window_Create(64, 64, "pages", 0));
  ASSERT_TRUE(GraphicsDevice_Init());
  EXPECT_EQ(TexturePage_CreateTextures(), 0);
  EXPECT_EQ(e->tp, TexturePage_GetTexture(0));
  EXPECT_TRUE(Texture_Exists(e->tp));
  TexturePage_Free();
  GraphicsDevice_Shutdown();
  Window_Destroy();
}

TEST(TexturePages, OnlyKnownEntriesAreTextureHandles) {
  LoadedGame game(PagesGame());
  ASSERT_TRUE(game.ok) << game.error;
  const TextureArgument handle = Sprite_Data(0)->GetTexture(0);
  TPageEntry* e = Sprite_Data(0)->m_frameEntries[0];
  ASSERT_EQ(handle, reinterpret_cast<TextureArgument>(e));
  EXPECT_EQ(TextureArgument_GetPage(handle), e);
  const TextureArgument madeUp[] = {TEXTURE_ARGUMENT_MAX_INDEX + 1, 0x12345678, handle + 2,
                                    reinterpret_cast<TextureArgument>(&game)};
  for (TextureArgument arg : madeUp) {
    EXPECT_EQ(TextureArgument_GetPage(arg), nullptr) << arg;
    EXPECT_EQ(TextureArgument_GetIndex(arg), -1) << arg;
    EXPECT_EQ(TextureArgument_GetDeviceTexture(arg), nullptr) << arg;
  }
  TexturePage_Free();
  EXPECT_EQ(TextureArgument_GetPage(handle), nullptr);
}
