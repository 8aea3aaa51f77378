/*
 * Checks what a test drew or wrote against reference files: ScreenRgba supplies pixels for
 * GoldenChannelsOff, and ExpectGoldenText handles text. In write mode both store the reference
 * first, then read it back and compare as usual.
 */
#include "Game/Game_Golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Image/Image_Bitmap.h"
#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Readback.h"

int GoldenChannelsOff(const std::string& golden, const std::vector<uint8_t>& rgba, int width, int height) {
  // Only the variable's presence counts, so even VX_WRITE_GOLDEN=0 rewrites the image.
  if (std::getenv("VX_WRITE_GOLDEN") && !write_png_file(golden.c_str(), rgba.data(), width, height)) {
    ADD_FAILURE() << "cannot write " << golden;
    return -1;
  }
  std::ifstream f(golden, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  int gw = 0, gh = 0;
  uint8_t* want = PNG_Load(bytes.data(), bytes.size(), &gw, &gh);
  if (!want || gw != width || gh != height) {
    ADD_FAILURE() << golden << ": missing or " << gw << " x " << gh << ", not " << width << " x " << height;
    if (want) PNG_Free(want);
    return -1;
  }
  int off = 0;
  // Counts channels, not pixels: 100 against 108 passes, 100 against 109 adds one, and a single
  // pixel can add up to four.
  for (size_t i = 0; i < rgba.size(); ++i) off += std::abs(int(rgba[i]) - int(want[i])) > 8;
  PNG_Free(want);
  return off;
}

std::vector<uint8_t> ScreenRgba(int x0, int y0, int width, int height) {
  std::vector<uint8_t> rgba;
  TBitmap* shot = Graphics_GrabScreenRect(x0, y0, width, height);
  if (!shot) return rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Red sits in bits 16 to 23, so 0x00112233 gives 0x11, 0x22, 0x33; the top byte is dropped
      // and alpha is fixed at 255.
      const uint32_t w = shot->ScanLine(y)[x];
      rgba.insert(rgba.end(), {uint8_t(w >> 16 & 255), uint8_t(w >> 8 & 255), uint8_t(w & 255), 255});
    }
  TBitmap_Free(shot);
  return rgba;
}

void ExpectGoldenText(const std::string& golden, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is on file before it is
  // reopened below.
  if (std::getenv("VX_WRITE_GOLDEN")) std::ofstream(golden) << text;
  std::ifstream in(golden);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(text, want.str()) << golden;
}
