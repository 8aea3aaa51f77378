// A level designer's whole road through the rig editor, on a copy of the
// game's data root whose Dov keeps its pictures as PNG files (a designer's
// folder): develop mode's Page Down opens the editor on Dov; the front
// arm's angle is typed at three key frames of the first standing motion;
// the head is marked deleted; Control+Shift+S saves the rig alone into its
// own folder and then into a new folder. That folder, copied without PNG
// files over the game's Dov (as a player gets it), is what the game plays
// next: started anew with the first character, the rig has no head, every
// motion of every other part holds what the editor held, and the front arm
// turns to the typed angles as it stands.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Files/Files_Format.h"
#include "Game/Game_Playthrough.h"
#include "Game_Names.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

using namespace game;

namespace {

namespace fs = std::filesystem;

// Page Down on the title; the rest of the editor's session is live input.
constexpr const char* kEditorScript = R"(
step 2
  key down 34
step 3
  key up 34
step 4
)";

// Enter on the title (the first character).
constexpr const char* kGameScript = R"(
step 0
  key tap 13
step 2
)";

constexpr double kTyped[] = {77, 88, 99};  // the front arm at keys 0, 1, 2

class DesignerPlaythroughTest : public PlaythroughTest {
 protected:
  std::string Doll(const std::string& name) const { return folder + "/data/Doll/" + name; }
  static double N(CObjInstance* i, int32_t slot) { return cvx::Num(cvx::Slot(i, slot)); }
  static double Key(CObjInstance* holder, int32_t slot, int m, int k) {
    return cvx::Num(cvx::Read(cvx::Slot(holder, slot), m, k));
  }
  CObjInstance* At(CObjInstance* any, const cvx::Local& list, int i) {
    return Live(cvx::Builtin(&any, &any, vxf_ds_list_find_value, list, i));
  }
  int Count(CObjInstance* any, const cvx::Local& list) {
    return cvx::ToInt(cvx::Builtin(&any, &any, vxf_ds_list_size, list));
  }
  // The picture of part i of a rig data holder ("/head[a].spr").
  std::string PictureOf(CObjInstance* data, int i) {
    CObjInstance* holder = At(data, cvx::Slot(data, instance::PartsList), i);
    const double at = cvx::Num(cvx::Builtin(&data, &data, vxf_ds_list_find_index, cvx::Slot(data, instance::SpriteData),
                                            cvx::Slot(holder, instance::Sprite)));
    return ValueText(cvx::Builtin(&data, &data, vxf_ds_list_find_value, cvx::Slot(data, instance::SpriteFileNameData), at));
  }
  int PartWithPicture(CObjInstance* data, const std::string& picture) {
    for (int i = 0; i < Count(data, cvx::Slot(data, instance::PartsList)); ++i)
      if (PictureOf(data, i) == picture) return i;
    return -1;
  }
  // Every part's angle and position at every key of every motion, by
  // picture, but for the part left out.
  std::map<std::string, std::vector<double>> Values(CObjInstance* data, const std::string& without) {
    std::map<std::string, std::vector<double>> out;
    const cvx::Local steps = cvx::Slot(data, instance::mot_step);
    const int motions = cvx::ToInt(cvx::Builtin(&data, &data, vxf_array_height_2d, steps));
    for (int i = 0; i < Count(data, cvx::Slot(data, instance::PartsList)); ++i) {
      if (PictureOf(data, i) == without) continue;
      CObjInstance* h = At(data, cvx::Slot(data, instance::PartsList), i);
      std::vector<double>& v = out[PictureOf(data, i)];
      for (int m = 0; m < motions; ++m)
        for (int k = 0; k < cvx::ToInt(cvx::Builtin(&data, &data, vxf_array_length_2d, steps, m)); ++k)
          for (int32_t slot : {instance::mot_angle, instance::mot_posx, instance::mot_posy}) v.push_back(Key(h, slot, m, k));
    }
    return out;
  }
  // A click in a widget (at dx, dy of it, or its middle), and the step its
  // owner sees it in.
  void Click(double id, int dx = -1, int dy = -1) {
    CObjInstance* w = Live(cvx::Local(id));
    ASSERT_NE(w, nullptr);
    const int x = int(w->x) + (dx < 0 ? int(N(w, instance::Width) / 2) : dx);
    const int y = int(w->y) + (dy < 0 ? int(N(w, instance::Height) / 2) : dy);
    MouseDown(1, x, y);
    ASSERT_TRUE(Step()) << errors;
    MouseUp(1, x, y);
    ASSERT_TRUE(Step()) << errors;
  }
  void Press(int key, std::initializer_list<int> held = {}) {
    for (int k : held) KeyDown(k);
    KeyDown(key);
    ASSERT_TRUE(Step()) << errors;
    KeyUp(key);
    for (int k : held) KeyUp(k);
    ASSERT_TRUE(Step()) << errors;
  }
  // Digits typed into a box, then Enter.
  void TypeInto(double box, const std::string& digits) {
    Click(box);
    for (char c : digits) {
      const char typed[2] = {c, 0};
      KeyDown(c);
      Type(typed);
      ASSERT_TRUE(Step()) << errors;
      KeyUp(c);
    }
    Press(13);
  }
  // A field of row i of the parts list.
  double Row(int i, int32_t field) {
    CObjInstance* panel = First(object::objPartsList);
    CObjInstance* row = At(panel, cvx::Slot(panel, instance::PartInfoButton), i);
    return row ? N(row, field) : -1;
  }
  double Selected(CObjInstance* editor, int32_t slot) { return cvx::Num(cvx::Read(cvx::Slot(editor, slot), 0)); }
  // Dov as a designer keeps it: every picture a PNG, no scrambled file.
  void DesignerDov() {
    for (const fs::directory_entry& e : fs::directory_iterator(Doll("Dov"))) {
      if (e.path().extension() != ".spr") continue;
      std::vector<uint8_t> bytes = Bytes(e.path().string());
      for (uint8_t& b : bytes) b = uint8_t(b ^ files::kScrambleKey);
      std::ofstream(fs::path(e.path()).replace_extension(".png"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      fs::remove(e.path());
    }
  }
};

TEST_F(DesignerPlaythroughTest, AnEditedRigWithAPartDeletedIsSavedElsewhereAndPlayedByTheGame) {
  DesignerDov();
  // The editor on Dov.
  ASSERT_TRUE(Play(kEditorScript, "editor", true));
  Drawing(false);
  AnswerDialogs({"Dov", ""});
  for (int i = 0; i < 10 && Run_RoomIndex != room::rmDollEditor; ++i) ASSERT_TRUE(Step()) << errors;
  ASSERT_EQ(Run_RoomIndex, room::rmDollEditor) << errors;
  ASSERT_TRUE(Step(4)) << errors;  // the recording ends; live input from here
  CObjInstance* editor = First(object::objDollEditor);
  ASSERT_NE(editor, nullptr);
  CObjInstance* data = Live(cvx::SlotOf(cvx::Slot(editor, instance::EditTarget), instance::Data));
  ASSERT_NE(data, nullptr);
  const int arm = PartWithPicture(data, "/armF[a].spr"), head = PartWithPicture(data, "/head[a].spr");
  ASSERT_GT(arm, head);
  // The front arm's angle at keys 0, 1 and 2 of the first motion; S steps
  // to the next key.
  Click(Row(arm, instance::ImageButton), 230, 46);
  ASSERT_EQ(Selected(editor, instance::EditPartNum), arm);
  const double angleBox = N(First(object::objMotionPartsInfo), instance::AngleBox);
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(Selected(editor, instance::EditKeyNum), k);
    TypeInto(angleBox, std::to_string(int(kTyped[k])));
    Click(Row(arm, instance::ImageButton), 230, 46);  // the box lets the focus go
    Press('S');
  }
  CObjInstance* armHolder = At(data, cvx::Slot(data, instance::PartsList), arm);
  for (int k = 0; k < 3; ++k) ASSERT_EQ(Key(armHolder, instance::mot_angle, 0, k), kTyped[k]) << k;
  // The head marked deleted; the rig saved alone, then into a new folder.
  Click(Row(head, instance::DeleteButton));
  ASSERT_EQ(N(Live(cvx::Local(Row(head, instance::DeleteButton))), instance::BorderColor), 255);
  const auto edited = Values(data, "/head[a].spr");
  AnswerDialogs({Doll("Dov") + "/chrbase.dat"});
  Press('S', {17, 16});
  fs::create_directories(Doll("Edited"));
  AnswerDialogs({Doll("Edited") + "/chrbase.dat"});
  Press('S', {17, 16});
  ASSERT_TRUE(Running()) << errors;
  End();
  EXPECT_TRUE(fs::exists(Doll("Edited") + "/run.motpart"));

  // The new folder, without PNG files, is the game's Dov now.
  fs::remove_all(Doll("Dov"));
  fs::copy(Doll("Edited"), Doll("Dov"), fs::copy_options::recursive);
  for (const fs::directory_entry& e : fs::directory_iterator(Doll("Dov")))
    if (e.path().extension() == ".png") fs::remove(e.path());

  // The game, started anew with the first character.
  debug.clear();
  errors.clear();
  AnswerDialogs({"yes"});
  ASSERT_TRUE(Play(kGameScript, "game", false));
  for (int i = 0; i < 10 && Run_RoomIndex != room::rmStageMain; ++i) ASSERT_TRUE(Step()) << errors;
  ASSERT_EQ(Run_RoomIndex, room::rmStageMain) << errors;
  EXPECT_EQ(errors.find("見つかりませんでした"), std::string::npos) << errors;
  CObjInstance* player = Live(cvx::Global(global::PlayerDoll));
  ASSERT_NE(player, nullptr);
  CObjInstance* played = Live(cvx::Slot(player, instance::Data));
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(Count(played, cvx::Slot(played, instance::PartsList)), 11);
  EXPECT_EQ(PartWithPicture(played, "/head[a].spr"), -1);
  EXPECT_EQ(Values(played, ""), edited);
  for (int i = 0; i < Count(player, cvx::Slot(player, instance::PartsList)); ++i)
    EXPECT_NE(N(At(player, cvx::Slot(player, instance::PartsList), i), instance::Sprite), sprite::sprNotFound) << i;
  // In play: standing, the front arm turns to the angles typed at keys 1
  // and 2 as the motion reaches them (each loop leaves key 0 in the step
  // it comes back to it).
  CObjInstance* armPart = At(player, cvx::Slot(player, instance::PartsList), PartWithPicture(played, "/armF[a].spr"));
  ASSERT_NE(armPart, nullptr);
  bool reached[3] = {true, false, false};
  for (int step = 0; step < 300 && !(reached[1] && reached[2]); ++step) {
    ASSERT_TRUE(Step()) << errors;
    if (N(player, instance::MotNum) != 0) continue;
    for (int k = 1; k < 3; ++k) reached[k] = reached[k] || std::fabs(N(armPart, instance::Angle) - kTyped[k]) < 1e-6;
  }
  for (int k = 1; k < 3; ++k) EXPECT_TRUE(reached[k]) << "key " << k << ": " << kTyped[k];
}

}  // namespace
