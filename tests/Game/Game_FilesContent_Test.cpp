// The game's three rigs as the content tool makes them: every one loads
// through the game's readers with its parts, pictures and motions, and one
// saved again through the game's writers gives the same bytes.
#include <chrono>
#include <map>

#include "Files/Files_Format.h"
#include "Files/Files_Rig.h"
#include "Game/Game_FilesFixture.h"

using namespace game;
using cvx::Local;

namespace {

class GameFilesContentTest : public GameFilesTest {
 protected:
  void SetUp() override {
    GameFilesTest::SetUp();
    cvx::Global(global::rootDir) = VX_GAME_ROOT_DIR;
  }
  std::string RigFile(const std::string& rig, const std::string& name) const {
    return std::string(VX_GAME_ROOT_DIR) + "/data/Doll/" + rig + "/" + name;
  }
  CObjInstance* Load(const char* name) {
    return Instance_Find(int32_t(Num(Run(cvx_Script_createDollData, name))));
  }
  double Keys(CObjInstance* rig, double m) {
    return Num(Call(vxf_array_length_2d, Local(cvx::Slot(rig, instance::mot_step)), m));
  }
};

struct RigWant {
  const char* name;
  double parts, motions;
  std::map<int, double> minKeys;  // motion number -> keys its controller's key actions need
};

TEST_F(GameFilesContentTest, EveryRigLoadsWithItsPartsPicturesAndMotions) {
  const RigWant rigs[] = {
      {"Dov", 12, 22, {{10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 9}, {15, 7}, {16, 3}, {18, 6}, {19, 5}}},
      {"Diruvad", 12, 21, {{10, 6}, {11, 6}, {12, 11}, {13, 8}, {14, 12}}},
      {"TestEnemy", 7, 8, {{1, 4}, {5, 6}, {6, 10}, {7, 22}}},
  };
  for (const RigWant& want : rigs) {
    const auto start = std::chrono::steady_clock::now();
    CObjInstance* rig = Load(want.name);
    ASSERT_NE(rig, nullptr) << want.name << debug << errors;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(Slot(rig, instance::PartsNum), want.parts) << want.name;
    ASSERT_EQ(ListSize(cvx::Slot(rig, instance::PartsList)), want.parts);
    const double motions = Num(Call(vxf_array_height_2d, Local(cvx::Slot(rig, instance::mot_step))));
    EXPECT_EQ(motions, want.motions) << want.name;
    double keys = 0;
    for (double m = 0; m < motions; ++m) {
      keys += Keys(rig, m);
      for (double k = 1; k < Keys(rig, m); ++k)
        EXPECT_GT(Elem(rig, instance::mot_step, m, k), Elem(rig, instance::mot_step, m, k - 1)) << want.name << " " << m;
    }
    for (const auto& [m, min] : want.minKeys) EXPECT_GE(Keys(rig, m), min) << want.name << " motion " << m;
    // Every part has its own picture, unscrambled into a sprite with its pivot.
    const ScriptValue& sprites = cvx::Slot(rig, instance::SpriteData);
    ASSERT_EQ(ListSize(sprites), want.parts);
    for (double i = 0; i < want.parts; ++i) {
      Local s = Call(vxf_ds_list_find_value, sprites, i);
      EXPECT_NE(Num(s), sprite::sprNotFound) << want.name << " picture " << i;
      EXPECT_GT(Num(Call(vxf_sprite_get_width, s)), 4);
      EXPECT_EQ(Slot(Part(rig, i), instance::Sprite), Num(s));
    }
    EXPECT_EQ(Slot(rig, instance::MaskSprite), sprite::sprMask);
    EXPECT_EQ(Slot(Part(rig, 0), instance::IsBaseDoll), 1);
    // The load's report, as the readers print it, and the counts.
    EXPECT_NE(errors.find(std::string("objDollData:createDollData(") + want.name + ")"), std::string::npos);
    EXPECT_NE(errors.find("objDollData:readMotionData(/data/Doll/" + std::string(want.name) + "/"), std::string::npos);
    CObjInstance* s = me;
    cvx::Call(cvx_Script_outputDebugMessage, &s, &s,
              cvx::Literal((std::string(want.name) + ": " + std::to_string(int(want.parts)) + " parts, " +
                            std::to_string(int(motions)) + " motions, " + std::to_string(int(keys)) + " keys, loaded in " +
                            std::to_string(int(ms)) + " ms")
                               .c_str()));
  }
  EXPECT_EQ(debug.find("がみつかりません"), std::string::npos) << debug;
  EXPECT_NE(errors.find("objDollData:Dov: 12 parts, 22 motions, "), std::string::npos) << errors;
}

// Dov loaded and saved again by the rig editor's writers: the base, part
// and image files, every scrambled picture and every motion's two files are
// the content tool's bytes.
TEST_F(GameFilesContentTest, ARigSavedAgainGivesTheSameBytes) {
  CObjInstance* rig = Load("Dov");
  ASSERT_NE(rig, nullptr);
  Mkdir("out");
  // The editor's save scrambles plain pictures beside the chosen name.
  const ScriptValue& names = cvx::Slot(rig, instance::SpriteFileNameData);
  std::vector<std::string> pictures;
  for (double i = 0; i < ListSize(names); ++i) {
    std::string name = ValueText(Call(vxf_ds_list_find_value, names, i)).substr(1);
    pictures.push_back(name);
    std::vector<uint8_t> png = ReadBytes(RigFile("Dov", name));
    for (uint8_t& b : png) b = uint8_t(b ^ files::kScrambleKey);
    WriteBytes("out/" + name.substr(0, name.size() - 4) + ".png", png);
  }
  CObjInstance* doll = NewHolder();
  cvx::Slot(doll, instance::Data) = rig->id;
  CObjInstance* s = me;
  CObjInstance* o = me;
  files::WriteDoll(&s, &o, cvx::Literal(Path("out/chrbase.dat").c_str()), Local(double(doll->id)),
                   cvx::Literal(Path("out/chrbase.dat").c_str()));
  for (const char* file : {"chrbase.dat", "chrpart.dat", "image.dat"})
    EXPECT_EQ(ReadBytes(Path("out/") + file), ReadBytes(RigFile("Dov", file))) << file;
  for (const std::string& name : pictures) EXPECT_EQ(ReadBytes(Path("out/" + name)), ReadBytes(RigFile("Dov", name))) << name;
  // Every motion, by its name in the list.
  std::ifstream list(RigFile("Dov", "motion.dat"));
  double m = 0;
  for (std::string line; std::getline(list, line) && !line.empty() && line != "\r"; ++m) {
    const std::string name = line.substr(0, line.find('\r'));
    files::WriteMotion(&s, &o, cvx::Literal(Path("out/" + name + ".motbase").c_str()), m, Local(double(doll->id)));
    EXPECT_EQ(ReadBytes(Path("out/" + name + ".motbase")), ReadBytes(RigFile("Dov", name + ".motbase"))) << name;
    EXPECT_EQ(ReadBytes(Path("out/" + name + ".motpart")), ReadBytes(RigFile("Dov", name + ".motpart"))) << name;
  }
  EXPECT_EQ(m, 22);
}

}  // namespace
