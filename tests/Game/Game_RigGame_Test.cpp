// The game's own rigs, read from the rig files the content tool makes:
// each is built, plays every motion to its end and is drawn; and Dov in
// three poses against tests/Game/data/rig_dov.png (VX_WRITE_GOLDEN=1 writes
// it anew).
#include <cstdlib>

#include "Game/Game_Golden.h"
#include "Game/Game_RigFixture.h"
#include "Object/Object_InstanceLife.h"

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
