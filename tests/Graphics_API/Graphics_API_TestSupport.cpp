/*
 * Gives the graphics tests a live window and device for each test, and compares what they draw
 * with stored PNG images. SetUp makes the window and then the device; a test draws between
 * BeginBlackFrame and ReadScreen, and TearDown undoes the setup in reverse. ExpectMatchesGolden
 * takes the pixels read back, turns them into RGBA bytes and either writes them as the new golden
 * or checks each channel against the old one. A static object pins the GL driver libraries before
 * the tests run.
 */
#include "Graphics_API_TestSupport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"

// A fatal failure here makes gtest skip the test body, but TearDown still runs.
void GraphicsDeviceTest::SetUp() {
  ASSERT_TRUE(Window_Create(kWidth, kHeight, "graphics test", 0));
  ASSERT_TRUE(GraphicsDevice_Init());
}

// The device is shut down while its window still exists; the state reset keeps one test's blend or
// draw settings from reaching the next.
void GraphicsDeviceTest::TearDown() {
  GraphicsDevice_Shutdown();
  Graphics_ResetState();
  Window_Destroy();
}

void GraphicsDeviceTest::BeginBlackFrame() {
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  Graphics_Clear(0xFF000000u, 1.0f, 0, 7);
}

std::vector<uint32_t> GraphicsDeviceTest::ReadScreen() {
  int w = kWidth, h = kHeight;
  // The block belongs to the caller and must go back through MemoryManager_Free. A null result
  // becomes an empty vector, which ExpectMatchesGolden rejects at its size check.
  uint32_t* px = Graphics_ReadScreenPixels(kWidth, kHeight, 0, 0, &w, &h);
  std::vector<uint32_t> out;
  if (!px) return out;
  out.assign(px, px + static_cast<size_t>(w) * h);
  MemoryManager_Free(px);
  return out;
}

int GraphicsDeviceTest::MakeTexture(int width, int height, uint32_t (*fill)(int x, int y)) {
  std::vector<uint32_t> px(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) px[static_cast<size_t>(y) * width + x] = fill(x, y);
  // The last argument counts bytes, not texels: a 32 x 32 texture passes 4096.
  return Texture_CreateFromPixels(width, height, px.data(), px.size() * 4);
}

void ExpectMatchesGolden(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height,
                         int tolerance, const std::string& folder) {
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height);
  const std::string path = std::string(VX_TEST_SOURCE_DIR) + "/" + folder + "/" + name + ".png";
  std::vector<uint8_t> rgba(pixels.size() * 4);
  Image_ARGBToRGBA(pixels.data(), rgba.data(), pixels.size());
  const char* update = std::getenv("VX_UPDATE_GOLDEN");
  // Only a value starting with 1 rewrites the golden, and then nothing is compared.
  if (update && update[0] == '1') {
    ASSERT_TRUE(write_png_file(path.c_str(), rgba.data(), width, height)) << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(bytes.empty()) << "no golden image " << path << " (run with VX_UPDATE_GOLDEN=1 to make it)";
  int gw = 0, gh = 0;
  uint8_t* golden = PNG_Load(bytes.data(), bytes.size(), &gw, &gh);
  ASSERT_NE(golden, nullptr);
  ASSERT_EQ(gw, width);
  ASSERT_EQ(gh, height);
  int bad = 0;
  std::string first;
  for (size_t i = 0; i < rgba.size(); ++i) {
    if (std::abs(static_cast<int>(rgba[i]) - static_cast<int>(golden[i])) <= tolerance) continue;
    if (bad++ == 0) {
      // Four bytes make a pixel: at width 64, byte 1030 is pixel 257, reported as (1, 4) channel
      // 2.
      const size_t p = i / 4;
      first = "first at (" + std::to_string(p % width) + ", " + std::to_string(p / width) + ") channel " +
              std::to_string(i % 4) + ": " + std::to_string(rgba[i]) + " vs golden " + std::to_string(golden[i]);
    }
  }
  PNG_Free(golden);
  if (bad) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char dir[] = "/tmp/vx_golden_XXXXXX";
    std::string actual = mkdtemp(dir) ? std::string(dir) + "/" + name + ".png" : std::string();
    if (!actual.empty()) write_png_file(actual.c_str(), rgba.data(), width, height);
    ADD_FAILURE() << name << ": " << bad << " channel values differ; " << first << "; actual image in " << actual;
  }
}

// The GL drivers that SDL loads for a window keep a few blocks for the life
// of the process. SDL unloads them with the window, so the leak check would
// find those blocks unreferenced and unnamed; pinning the driver libraries
// keeps them loaded (and their blocks referenced) until the process ends.
namespace {
struct PinGlDrivers {
  PinGlDrivers() {
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLdispatch.so.0", "libglapi.so.0", "libgbm.so.1",
                            "libGL.so.1", "libGLX_mesa.so.0", "libOpenGL.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
};
const PinGlDrivers g_pinGlDrivers;
}  // namespace
