// The overlay image that dialog boxes show mid-frame: the frame being drawn
// carries on afterwards with its own target, viewport and program.
#include "Graphics_API/Graphics_API_Overlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API_TestSupport.h"

namespace {

void Quad(float x, float y, float size, uint32_t colour) {
  auto* v = static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, nullptr, 24, 6));
  ASSERT_NE(v, nullptr);
  const float x1 = x + size, y1 = y + size;
  const Vertex24 c[4] = {{x, y, 0, colour, 0, 0}, {x1, y, 0, colour, 1, 0}, {x1, y1, 0, colour, 1, 1},
                         {x, y1, 0, colour, 0, 1}};
  v[0] = c[0];
  v[1] = c[1];
  v[2] = c[2];
  v[3] = c[2];
  v[4] = c[3];
  v[5] = c[0];
}

using OverlayTest = GraphicsDeviceTest;

TEST_F(OverlayTest, TheFrameBeingDrawnCarriesOnAfterTheOverlay) {
  BeginBlackFrame();
  Quad(0, 0, 8, 0xFFFF0000u);  // waiting in the batch while the overlay shows
  ASSERT_TRUE(WindowOverlay_Available());
  const std::vector<uint32_t> image(size_t(kWidth) * kHeight, 0xFF0000FFu);
  EXPECT_TRUE(WindowOverlay_Present(image.data(), kWidth, kHeight));
  Quad(16, 0, 8, 0xFF00FF00u);
  GraphicsFlush();
  const std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(Pixel(s, 4, 4), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s, 20, 4), 0xFF00FF00u);
}

}  // namespace
