// The texture pages of a builder-made game: page textures made at load (or
// later, once the device exists), entries pointed at them, and page handles
// that scripts may hold checked before they are read.
#include "Graphics_API/Graphics_API_TexturePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_PageDecode.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/Platform_Window.h"
#include "Run/Run_ChunkDispatch.h"
#include "Run/Run_Data.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_TestSupport.h"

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

  // Another image by the time the pages are made: nothing decoded for the
  // old one is handed out, and the pages decode as before.
  int w = 0, h = 0;
  PageDecode_Start();
  ++DataFileSerial;
  EXPECT_EQ(PageDecode_Take(DataFileBase, 4, &w, &h), nullptr);
  --DataFileSerial;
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
  ASSERT_TRUE(Graphics_Init());
  EXPECT_EQ(TexturePage_CreateTextures(), 0);
  EXPECT_EQ(e->tp, TexturePage_GetTexture(0));
  EXPECT_TRUE(Texture_Exists(e->tp));
  TexturePage_Free();
  Graphics_Shutdown();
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
