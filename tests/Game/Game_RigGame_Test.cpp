// The game's own rigs, read from the rig files the content tool makes:
// each is built, plays every motion to its end and is drawn; every part's
// picture, drawn alone by the game, is the picture the content tool
// painted; and Dov in three poses against tests/Game/data/rig_dov.png
// (VX_WRITE_GOLDEN=1 writes it anew).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Files/Files_Format.h"
#include "Game/Game_Golden.h"
#include "Game/Game_RigFixture.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Image/Image_File.h"
#include "Object/Object_InstanceLife.h"
#include "Platform/MemoryManager.h"

namespace {

using namespace cvx;
using namespace game;

class RigGameTest : public RigTest {
 protected:
  void BeginWithRigs() {
    Begin();
    cvx::Global(global::rootDir) = VX_GAME_CONTENT_DIR;
    cvx::Global(global::tempDir) = (folder + "/tmp").c_str();  // the pictures' unscrambled copies
    std::system(("mkdir -p '" + folder + "/tmp'").c_str());
    ClearRoom();  // only the rigs are drawn
  }
  double Motions(CObjInstance* rig) {
    Local steps = SlotOf(Slot(rig, instance::Data), instance::mot_step);
    return Num(Fn(vxf_array_height_2d, steps));
  }
  double LastKeyTime(CObjInstance* rig, double m) {
    Local steps = SlotOf(Slot(rig, instance::Data), instance::mot_step);
    const double n = Num(Fn(vxf_array_length_2d, steps, m));
    return Num(Read(steps, m, n - 1));
  }
};

class RigGamePlayTest : public RigGameTest, public ::testing::WithParamInterface<const char*> {};

// Every motion reserved in turn and updated until it ends; a frame drawn at
// each end.
TEST_P(RigGamePlayTest, EveryMotionPlaysToItsEnd) {
  BeginWithRigs();
  const char* name = GetParam();
  CObjInstance* rig = Rig(CreateRig(400, 300, name));
  ASSERT_NE(rig, nullptr) << name << "\n" << errors;
  const double motions = Motions(rig);
  EXPECT_GE(motions, 5) << name;
  for (double m = 0; m < motions; ++m) {
    Run(cvx_Script_forceChangeMotion, rig, m, 0, 1);
    int updates = 0;
    const int most = int(LastKeyTime(rig, m)) + 10;
    bool ended = false;
    while (updates++ < most && !ended) {
      Update(rig);
      ended = N(rig, instance::MotNum) == m && N(rig, instance::MotionEnd) == 1;
    }
    EXPECT_TRUE(ended) << name << " motion " << m;
    ASSERT_TRUE(Step(1)) << name << " motion " << m << "\n" << errors;
    for (double id : List(Slot(rig, instance::PartsList))) {
      CObjInstance* p = Rig(id);
      EXPECT_LT(std::abs(p->x - rig->x), 300) << name << " motion " << m;  // every part stays on the rig
      EXPECT_LT(std::abs(p->y - rig->y), 300) << name << " motion " << m;
    }
  }
  EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;
}

// The picture a part's image file holds, as the content tool painted it:
// the file unscrambled and read as PNG (straight alpha, RGBA rows).
std::vector<uint8_t> PaintedPicture(const std::string& path, int* width, int* height) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  for (char& c : bytes) c = char(uint8_t(c) ^ files::kScrambleKey);
  std::vector<uint8_t> rgba;
  *width = *height = 0;
  if (uint8_t* px = PNG_Load(bytes.data(), bytes.size(), width, height)) {
    rgba.assign(px, px + size_t(*width) * size_t(*height) * 4);
    PNG_Free(px);
  }
  return rgba;
}

// Every picture the rig loads, drawn alone by the game on a coloured
// ground, shows the content tool's picture over that ground: nothing where
// the picture is clear (no box around a part) and its soft edges as soft.
TEST_P(RigGamePlayTest, EveryPartPictureDrawsAsTheContentToolPaintedIt) {
  BeginWithRigs();
  const char* name = GetParam();
  CObjInstance* rig = Rig(CreateRig(400, 300, name));
  ASSERT_NE(rig, nullptr) << name << "\n" << errors;
  const Local data = Slot(rig, instance::Data);
  const std::vector<double> sprites = List(SlotOf(data, instance::SpriteData));
  const Local names = SlotOf(data, instance::SpriteFileNameData);
  ASSERT_GE(sprites.size(), 5u);
  const uint8_t ground[3] = {40, 140, 90};
  for (size_t i = 0; i < sprites.size(); ++i) {
    const std::string file = ValueText(Fn(vxf_ds_list_find_value, names, double(i)));
    int w = 0, h = 0;
    const std::vector<uint8_t> want =
        PaintedPicture(std::string(VX_GAME_CONTENT_DIR "/data/Doll/") + name + file, &w, &h);
    ASSERT_FALSE(want.empty()) << name << file;
    ASSERT_EQ(Num(Fn(vxf_sprite_get_width, sprites[i])), w) << name << file;
    ASSERT_TRUE(GraphicsDevice_StartFrame());
    const int surface = Surface_Create(w + 4, h + 4, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Draw_Clear(0xFF000000u | uint32_t(ground[2]) << 16 | uint32_t(ground[1]) << 8 | ground[0]);  // red low
    Fn(vxf_draw_sprite, sprites[i], 0, Num(Fn(vxf_sprite_get_xoffset, sprites[i])) + 2,
       Num(Fn(vxf_sprite_get_yoffset, sprites[i])) + 2);
    GraphicsFlush();
    Surface_ResetTarget();
    uint32_t* px = Graphics_GetTexturePixels(Surface_GetTexture(surface), 0, 0, w + 4, h + 4);
    ASSERT_NE(px, nullptr);
    // Pixels the picture leaves clear that show anything but the ground,
    // and pixels that differ from the picture laid over the ground.
    int boxed = 0, off = 0;
    std::ostringstream first;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &want[(size_t(y) * w + x) * 4];
        const uint32_t got = px[size_t(y + 2) * (w + 4) + x + 2];
        const uint8_t rgb[3] = {uint8_t(got >> 16), uint8_t(got >> 8), uint8_t(got)};
        int most = 0;
        for (int c = 0; c < 3; ++c) {
          const double blended = (p[c] * p[3] + ground[c] * (255 - p[3])) / 255.0;
          most = std::max(most, int(std::lround(std::abs(rgb[c] - blended))));
        }
        if (most <= 4) continue;
        boxed += p[3] == 0;
        if (off++ == 0)
          first << " first at " << x << ", " << y << ": " << int(rgb[0]) << " " << int(rgb[1]) << " " << int(rgb[2])
                << " for " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
      }
    MemoryManager_Free(px);
    Surface_Free(surface, true);
    GraphicsDevice_EndFrame(false);
    EXPECT_EQ(boxed, 0) << name << file << ": drawn where the picture is clear;" << first.str();
    EXPECT_EQ(off, 0) << name << file << ": pixels unlike the picture of " << w * h << ";" << first.str();
  }
}

INSTANTIATE_TEST_SUITE_P(Rigs, RigGamePlayTest, ::testing::Values("Dov", "Diruvad", "TestEnemy"));

TEST_F(RigGameTest, DovInThreePosesMatchesItsGoldenImage) {
  BeginWithRigs();
  // Standing, mid-run and leaping (facing left), each held on one key, at
  // twice the rig's size.
  const double poses[3][2] = {{0, 0}, {4, 1}, {5, 1}};
  for (int i = 0; i < 3; ++i) {
    CObjInstance* rig = Rig(CreateRig(80 + 160 * i, 150, "Dov"));
    ASSERT_NE(rig, nullptr) << errors;
    Slot(rig, instance::MotionPlaySpeed) = 0;
    Slot(rig, instance::Frip) = i == 2 ? -1 : 1;
    Slot(rig, instance::DollScale) = 2;
    Run(cvx_Script_setAllPartsValue, rig, rig->id, poses[i][0], poses[i][1]);
    Slot(rig, instance::IsUpdateDrawParam) = 1;
    Run(cvx_Script_applyDiffValue, rig, rig->id, 0);
    Run(cvx_Script_finalizePartPosition, rig, rig->id);
    Run(cvx_Script_setupPartsDrawOrder, rig);
    // The middle one through the multi-texture shader: its white layers
    // leave the picture as it is.
    if (i == 1)
      for (double id : List(Slot(rig, instance::PartsList))) Slot(Rig(id), instance::UseShader) = 1;
  }
  ASSERT_TRUE(Step(2)) << errors;
  const int width = 480, height = 240;
  const std::vector<uint8_t> rgba = ScreenRgba(0, 0, width, height);
  ASSERT_EQ(rgba.size(), size_t(width * height * 4));
  const std::string golden = VX_TEST_SOURCE_DIR "/Game/data/rig_dov.png";
  const int off = GoldenChannelsOff(golden, rgba, width, height);
  ASSERT_GE(off, 0);
  EXPECT_LE(off, 20) << "pixels differ from " << golden;
}

}  // namespace
