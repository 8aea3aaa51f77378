// The texture pages of a builder-made game: page textures made at load (or
// later, once the device exists), entries pointed at them, and page handles
// that scripts may hold checked before they are read.
#include "Graphics_API/Graphics_API_TexturePages.h"

#include <gtest/gtest.h>

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/Platform_Window.h"
#include "Run/Run_ChunkDispatch.h"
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
