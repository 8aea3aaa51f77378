// The rig editor on screen: Dov loaded, its parts posed and outlined, the
// four windows with their rows, against tests/Game/data/rigeditor.png (VX_WRITE_GOLDEN=1 writes it anew).
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Game/Game_RigEditorFixture.h"
#include "Graphics/Graphics_Bitmap.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics_API/Graphics_API_Readback.h"

using namespace game;

namespace {

class RigEditorDrawTest : public RigEditorTest {};

TEST_F(RigEditorDrawTest, TheEditorMatchesItsGoldenImage) {
  // Dov as the content tool makes it, copied under the test's data root.
  std::system(("mkdir -p '" + folder + "/data/Doll' && cp -r '" VX_GAME_CONTENT_DIR "/data/Doll/Dov' '" + folder +
               "/data/Doll/'")
                  .c_str());
  Enter({"Dov", ""});
  // The key-value window opens over the rig; moved aside as a user drags it.
  CObjInstance* values = Window("Motion Parts Information");
  ASSERT_NE(values, nullptr);
  cvx::Slot(values, instance::PosX) = 20;
  cvx::Slot(values, instance::PosY) = 140;
  MouseMove(1270, 710);
  Press(88);
  ASSERT_TRUE(Step(25));  // the camera's fade from black is over
  TBitmap* shot = Graphics_GrabScreenRect(0, 0, 1280, 720);
  ASSERT_NE(shot, nullptr);
  const int width = 1280, height = 720;
  std::vector<uint8_t> rgba;
  rgba.reserve(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t w = shot->ScanLine(y)[x];
      rgba.insert(rgba.end(), {uint8_t(w >> 16 & 255), uint8_t(w >> 8 & 255), uint8_t(w & 255), 255});
    }
  TBitmap_Free(shot);
  const std::string golden = VX_TEST_SOURCE_DIR "/Game/data/rigeditor.png";
  if (std::getenv("VX_WRITE_GOLDEN")) {
    ASSERT_TRUE(write_png_file(golden.c_str(), rgba.data(), width, height));
  }
  std::ifstream f(golden, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  int gw = 0, gh = 0;
  uint8_t* want = PNG_Load(bytes.data(), bytes.size(), &gw, &gh);
  ASSERT_NE(want, nullptr) << golden;
  ASSERT_EQ(gw, width);
  ASSERT_EQ(gh, height);
  // Software GL may round a channel differently; glyphs and edges may not move.
  int off = 0;
  for (size_t i = 0; i < rgba.size(); ++i) off += std::abs(int(rgba[i]) - int(want[i])) > 8;
  PNG_Free(want);
  EXPECT_LE(off, 200) << "pixels differ from " << golden;
}

}  // namespace
