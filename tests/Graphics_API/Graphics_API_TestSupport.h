#pragma once
// A real window and GL device for the graphics tests (offscreen under CTest),
// screen read-back and golden-image comparison.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct TPageEntry;

class GraphicsDeviceTest : public testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;
  void SetUp() override;
  void TearDown() override;

  // Starts a frame cleared to opaque black.
  void BeginBlackFrame();
  // The whole back buffer, rows top-down, words alpha/red/green/blue.
  std::vector<uint32_t> ReadScreen();
  uint32_t Pixel(const std::vector<uint32_t>& screen, int x, int y) { return screen[y * kWidth + x]; }
  // A texture of the table filled from a function of (x, y) returning ARGB.
  int MakeTexture(int width, int height, uint32_t (*fill)(int x, int y));
};

// Compares pixels with tests/Graphics_API/golden/<name>.png, allowing each
// channel to differ by tolerance. With VX_UPDATE_GOLDEN=1 in the environment
// the golden is (re)written instead.
void ExpectMatchesGolden(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height,
                         int tolerance = 2);
