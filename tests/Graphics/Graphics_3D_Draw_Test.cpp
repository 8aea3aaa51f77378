// 3D drawing on a real device against golden images (tests/Graphics/golden;
// VX_UPDATE_GOLDEN=1 rewrites them): a lit cube, fog, a textured floor and a
// model loaded from its text file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "Graphics/Graphics_3D.h"
#include "Graphics/Graphics_3D_Model.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_3D.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Light.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "IO/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

// Renders small 3D scenes, reads the screen back, probes chosen pixels and compares most scenes
// with a stored image. Each test sets its camera with Start3D, changes render state, draws, then
// calls Finish, which closes the frame and returns the pixels. Textures and models are made before
// Start3D opens the frame. Mode, lights, models and render states are global, so TearDown puts
// them back before the base class takes its own setup down; a test that skipped this could change
// the next one's image.
class Draw3DTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    Draw_Reset();
    Draw_SetColour(0xFFFFFF);
  }
  void TearDown() override {
    D3D_SetMode(false);
    D3D_LightsReset();
    Model3D_FreeAll();
    Graphics_ResetRenderStates();
    GraphicsDeviceTest::TearDown();
  }
  // The camera looks from the given point at the origin with z up, a 60 degree view and depths
  // from 1 to 1000, so scenes are built around (0, 0, 0).
  void Start3D(float fromX, float fromY, float fromZ) {
    BeginBlackFrame();
    D3D_SetMode(true);
    D3D_SetProjectionExt(fromX, fromY, fromZ, 0, 0, 0, 0, 0, 1, 60, 1, 1, 1000);
  }
  std::vector<uint32_t> Finish() {
    // Queued drawing has to reach the device before the read, and the read comes before the frame
    // ends.
    GraphicsFlush();
    std::vector<uint32_t> screen = ReadScreen();
    GraphicsDevice_EndFrame(false);
    return screen;
  }
  static int Brightness(uint32_t argb) { return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF); }
};

// Cells are 4 pixels wide: (0, 0) gives 0 and the blue, (4, 0) gives 1 and white, (4, 4) gives 2
// and blue again.
uint32_t Checker(int x, int y) { return ((x / 4 + y / 4) & 1) ? 0xFFFFFFFFu : 0xFF2060C0u; }

TEST_F(Draw3DTest, LitCube) {
  Start3D(40, -60, 50);
  D3D_SetCulling(true);
  D3D_SetLighting(true);
  D3D_LightDefineAmbient(0xFF303030u);
  D3D_LightDefineDirection(0, -0.5f, 1.0f, -0.8f, 0xFFFFE0C0u);
  D3D_LightEnable(0, true);
  D3D_LightDefinePoint(1, 0, -40, 0, 60, 0xFF0000FFu);
  D3D_LightEnable(1, true);
  D3D_DrawBlock(-15, -15, -15, 15, 15, 15, -1, 1, 1);
  const std::vector<uint32_t> screen = Finish();
  // Three faces show with different light; the corners stay black.
  EXPECT_EQ(Pixel(screen, 0, 0), 0xFF000000u);
  // Only a difference in summed channels is asked for, not which face is brighter; exact shades
  // are left to the golden image.
  const int top = Brightness(Pixel(screen, 32, 22)), front = Brightness(Pixel(screen, 38, 38));
  EXPECT_GT(top, 0);
  EXPECT_GT(front, 0);
  EXPECT_NE(top, front);
  ExpectMatchesGolden("d3d_lit_cube", screen, kWidth, kHeight, 3, "Graphics/golden");
}

TEST_F(Draw3DTest, FogOverAFloor) {
  Start3D(0, -40, 12);
  // Script colours hold red in the low byte, so 0xC08040 is red 0x40, green 0x80, blue 0xC0. The
  // floor's near edge is about 15.6 units from the eye, inside the fog's start at 20, and its far
  // edge lies well past the end at 90.
  D3D_SetFog(true, 0xC08040, 20, 90);
  Draw_SetColour(0x00C000);
  D3D_DrawFloor(-200, -30, 0, 200, 400, 0, -1, 1, 1);
  // Fog goes off before Finish flushes, so the floor must keep the fog it was drawn with.
  D3D_SetFog(false, 0, 0, 0);
  const std::vector<uint32_t> screen = Finish();
  // Near rows keep the floor's green; far rows take the fog colour.
  EXPECT_EQ(Pixel(screen, 32, 63) & 0xFFFFFFu, 0x00C000u);
  // The floor colour has no red, so red near 0x40 can only come from the fog.
  const uint32_t far = Pixel(screen, 32, 18);
  EXPECT_NEAR(static_cast<int>((far >> 16) & 0xFF), 0x40, 24);
  ExpectMatchesGolden("d3d_fog", screen, kWidth, kHeight, 3, "Graphics/golden");
}

TEST_F(Draw3DTest, TexturedFloorAndShapes) {
  const int texture = MakeTexture(16, 16, Checker);
  ASSERT_GE(texture, 0);
  Start3D(0, -70, 50);
  // Drawn while the colour is still white from SetUp, so the texture is not tinted; the orange set
  // next applies to the shapes after it.
  D3D_DrawFloor(-40, -40, 0, 40, 40, 0, texture, 4, 4);
  Draw_SetColour(0xFF8040);
  D3D_DrawCylinder(-30, -10, 0, -14, 6, 20, -1, 1, 1, true, 12);
  D3D_DrawCone(14, -10, 0, 30, 6, 24, texture, 1, 1, true, 12);
  D3D_DrawEllipsoid(-8, 10, 0, 8, 26, 16, texture, 2, 1, 12);
  D3D_DrawWall(-40, 40, 0, 40, 40, 20, texture, 8, 2);
  const std::vector<uint32_t> screen = Finish();
  ExpectMatchesGolden("d3d_textured_floor", screen, kWidth, kHeight, 3, "Graphics/golden");
}

TEST_F(Draw3DTest, ModelFromAFile) {
  char dir[] = "/tmp/vx_model_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/pyramid.txt";
  // A pyramid of coloured triangles and a white block under it.
  const char* text =
      "100\r\n10\r\n"
      "0 4\r\n"
      "3 -10 -10 0 255 1\r\n3 10 -10 0 65280 1\r\n3 0 0 16 16711680 1\r\n"
      "3 10 -10 0 65280 1\r\n3 10 10 0 65535 1\r\n3 0 0 16 16711680 1\r\n"
      "1\r\n"
      "10 -10 -10 -6 10 10 0 1 1\r\n"
      "15 -14 -14 -6 14 14 -6 2 2";
  // Binary mode keeps the carriage returns as written, so the loader meets both them and a last
  // line without an end.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text, f);
  std::fclose(f);
  const int model = Model3D_Create();
  size_t size = 0;
  uint8_t* data = LoadSave_ReadPath(path.c_str(), &size);
  ASSERT_NE(data, nullptr);
  const bool loaded = Model3D_Load(model, data, size);
  // Freed before the result is checked, so a failed load does not leak it; drawing later works
  // from the model's own commands.
  MEM_FREE(data);
  ASSERT_TRUE(loaded);
  std::remove(path.c_str());
  rmdir(dir);
  // One begin, six vertices, one end and two shapes make ten.
  ASSERT_EQ(Model3D_Get(model)->count, 10);

  const int texture = MakeTexture(16, 16, Checker);
  Start3D(0, -80, 50);
  Draw_SetColour(0x808080);
  Model3D_Draw(model, 18, 0, 0, -1);
  Draw_SetColour(0xFFFFFF);
  Model3D_Draw(model, -18, 0, 0, texture);
  const std::vector<uint32_t> screen = Finish();
  // The draws differ in colour and texture, but recordings are kept per texture: one for -1, one
  // for the checker.
  EXPECT_EQ(Model3D_Get(model)->recordingCount, 2);
  ExpectMatchesGolden("d3d_model", screen, kWidth, kHeight, 3, "Graphics/golden");
}

}  // namespace

namespace {

// Lit flat shading takes each triangle's first vertex colour; smooth shading
// blends the three.
TEST_F(Draw3DTest, FlatShadingTakesTheFirstVertex) {
  for (bool smooth : {false, true}) {
    Start3D(0, -60, 0);
    D3D_SetLighting(true);
    D3D_SetShading(smooth);
    // White ambient light and no other keeps the vertex colours unchanged, so the pixels can be
    // compared exactly.
    D3D_LightDefineAmbient(0xFFFFFFFFu);
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
    D3D_VertexColour(-20, 0, -20, 0x0000FF, 1);
    D3D_VertexColour(0, 0, 20, 0x00FF00, 1);
    D3D_VertexColour(20, 0, -20, 0xFF0000, 1);
    D3D_PrimitiveEnd();
    const std::vector<uint32_t> screen = Finish();
    const uint32_t middle = Pixel(screen, 32, 36);
    if (smooth) {
      EXPECT_NE(middle, 0xFFFF0000u);
      // Blue comes only from the third vertex, so a blue part above zero proves blending.
      EXPECT_NE(middle & 0xFFu, 0u);
    } else {
      EXPECT_EQ(middle, 0xFFFF0000u);
      EXPECT_EQ(Pixel(screen, 40, 40), 0xFFFF0000u);
    }
    D3D_SetLighting(false);
    // Smooth shading is put back so the flat pass does not leak into later drawing.
    D3D_SetShading(true);
  }
}

}  // namespace
