// A scene drawn with each drawing family once, against a golden image
// (tests/Graphics/golden; VX_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_DrawPrimitive.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Graphics_API/Graphics_API_TestSupport.h"

namespace {

class DrawSceneTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    Draw_Reset();
  }
  void TearDown() override {
    Graphics_ClearHooks();
    GraphicsDeviceTest::TearDown();
  }
};

// An 8 x 8 checker of yellow and magenta in the middle of a 32 x 32 page.
uint32_t PageTexel(int x, int y) {
  if (x < 12 || x >= 20 || y < 12 || y >= 20) return 0xFF000000u;
  return ((x + y) & 1) ? 0xFFFFFF00u : 0xFFFF00FFu;
}

}  // namespace

TEST_F(DrawSceneTest, ShapesColourShapesAndATexturedPrimitive) {
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  Draw_Clear(0xFF302010u);  // a dark blue (script colours: red low)

  // Plain shapes in the draw colour.
  Draw_SetColour(0x0000FF);
  Draw_Rectangle(2, 2, 12, 8, false);
  Draw_SetColour(0x00FF00);
  Draw_Rectangle(14, 2, 24, 8, true);
  Draw_SetColour(0xFF8000);
  Draw_Circle(32, 6, 5, false);
  Draw_SetColour(0xFFFFFF);
  Draw_Circle(45, 6, 5, true);
  Draw_Line(52, 2, 62, 10);
  Draw_Point(62, 2);

  // Colour forms, one of them half transparent.
  Draw_RectangleColour(2, 14, 16, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, false);
  Draw_TriangleColour(18, 24, 24, 14, 30, 24, 0x0000FF, 0x00FF00, 0xFF0000, false);
  Draw_SetAlpha(0.5f);
  Draw_CircleColour(38, 19, 6, 0xFFFFFF, 0xFF0000, false);
  Draw_SetAlpha(1.0f);
  Draw_LineWidthColour(46, 14, 62, 24, 3, 0x00FFFF, 0xFF00FF);

  // Round shapes, arrow and button.
  Draw_SetColour(0x00FFFF);
  Draw_RoundRect(2, 28, 22, 40, 8, 8, false);
  Draw_EllipseColour(24, 28, 38, 40, 0x00FF00, 0x004000, true);
  Draw_SetColour(0xFFFFFF);
  Draw_Arrow(40, 40, 52, 28, 5);
  Draw_SetColour(0x40A0C0);
  Draw_Button(54, 28, 62, 40, true);

  // A health bar and a textured primitive over a page entry.
  Draw_Healthbar(2, 44, 30, 50, 60, 0x202020, 0x0000FF, 0x00FFFF, 0x00FF00, 0, true, true);
  Draw_Healthbar(2, 53, 30, 60, 30, 0x202020, 0x0000FF, 0x00FFFF, 0x00FF00, 1, false, true);
  const int page = MakeTexture(32, 32, PageTexel);
  ASSERT_GE(page, 0);
  const TPageEntry entry{12, 12, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
  TPage_Register(&entry);
  Draw_PrimitiveBegin(PRIM_TRIANGLESTRIP, reinterpret_cast<TextureArgument>(&entry));
  Draw_VertexTextureColour(34, 44, 0, 0, 0xFFFFFF, 1.0f);
  Draw_VertexTextureColour(62, 46, 1, 0, 0xFFFFFF, 1.0f);
  Draw_VertexTextureColour(36, 62, 0, 1, 0xFFFFFF, 1.0f);
  Draw_VertexTextureColour(58, 60, 1, 1, 0x8080FF, 1.0f);
  Draw_PrimitiveEnd();
  TPage_Unregister(&entry);

  GraphicsFlush();
  std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  ASSERT_EQ(s.size(), static_cast<size_t>(kWidth * kHeight));
  // Spot checks of what matters most: the far edges of filled rectangles,
  // the lit corners of outlines, and the clear colour.
  EXPECT_EQ(Pixel(s, 0, 0), 0xFF102030u);
  EXPECT_EQ(Pixel(s, 12, 8), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s, 13, 8), 0xFF102030u);
  EXPECT_EQ(Pixel(s, 14, 2), 0xFF00FF00u);
  EXPECT_EQ(Pixel(s, 24, 8), 0xFF00FF00u);
  EXPECT_EQ(Pixel(s, 19, 5), 0xFF102030u);
  EXPECT_EQ(Pixel(s, 62, 2), 0xFFFFFFFFu);
  ExpectMatchesGolden("drawing_scene", s, kWidth, kHeight, 2, "Graphics/golden");
}
