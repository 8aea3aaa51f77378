// Surface read-back as the buffer area sees it once start-up installed it.
#include <gtest/gtest.h>

#include <vector>

#include "Buffer/Buffer_Device.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_SurfaceBuffer.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"

// Takes down what the test set up globally: the installed buffer access goes first, while the
// device it reads from still exists, then the application surface, then the device.
class SurfaceBufferTest : public GraphicsDeviceTest {
 protected:
  void TearDown() override {
    BufferDevice_Install(nullptr);
    AppSurface_Reset();
    GraphicsDeviceTest::TearDown();
  }
};

TEST_F(SurfaceBufferTest, BuffersReadSurfacePixelsTopRowFirst) {
  Surface_InstallBufferAccess();
  const BufferDeviceAccess* access = BufferDevice_Get();
  ASSERT_NE(access, nullptr);

  const int s = Surface_Create(4, 2, -1);
  BeginBlackFrame();
  ASSERT_TRUE(Surface_SetTarget(0, s));
  Graphics_Clear(0xFF000000u, 1, 0, 1);
  // Script colours have red in the low byte, while pixels read back have it above green and blue,
  // so 0x0000FF returns as 0xFFFF0000. A scale of 4 by 1 fills row 0 alone.
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 0, 0, 4, 1, 0, 0x0000FF, 1.0f);  // top row red
  ASSERT_TRUE(Surface_ResetTarget());
  GraphicsDevice_EndFrame(false);

  int w = 0, h = 0;
  ASSERT_TRUE(access->surfaceSize(s, &w, &h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  // One word a pixel, 4 * 2 in all, rows packed without padding: px[4] is the first pixel of the
  // second row, still black from the clear.
  std::vector<uint32_t> px(8);
  ASSERT_TRUE(access->surfaceRead(s, px.data()));
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[3], 0xFFFF0000u);
  EXPECT_EQ(px[4], 0xFF000000u);

  // Unknown surfaces and vertex buffers are not found.
  EXPECT_FALSE(access->surfaceSize(s + 100, &w, &h));
  BufferVertexSource vb{};
  EXPECT_FALSE(access->vertexBuffer(0, &vb));
}
