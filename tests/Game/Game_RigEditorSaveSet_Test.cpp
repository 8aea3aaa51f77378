// A whole rig's save (Control+Shift+S) keeps the rig whole wherever it
// goes: after a part is deleted or moved, saving the rig alone writes every
// motion with the new part numbers, and a save into another folder brings
// the motions, the motion list and the pictures along (from the rig's own
// PNG or scrambled files), or refuses with a message naming the picture it
// cannot find. Each saved rig is opened again from a copy without PNG
// files and compared, part by picture, with the rig in the editor.
#include "Game/Game_RigEditorSave.h"

namespace {

using namespace game;
using cvx::Local;
namespace fs = std::filesystem;

// A key value of a part: motion, key, value.
using Values = std::map<std::string, std::vector<double>>;

class RigEditorSaveSetTest : public RigEditorSaveTest {
 protected:
  static constexpr int32_t kSlots[] = {instance::mot_angle, instance::mot_posx, instance::mot_posy, instance::mot_scaleX1};
  // Every part's values at every key of every motion, by the part's picture
  // (parts marked deleted left out).
  Values ValuesOf(CObjInstance* data, bool editor) {
    Values out;
    const Local steps = cvx::Slot(data, instance::mot_step);
    const int motions = cvx::ToInt(Fn(vxf_array_height_2d, steps));
    const int parts = int(List(cvx::Slot(data, instance::PartsList)).size());
    for (int i = 0; i < parts; ++i) {
      if (editor && N(Widget(Row(i, instance::DeleteButton)), instance::BorderColor) == 255) continue;
      std::vector<double>& v = out[PictureOf(data, i)];
      for (int m = 0; m < motions; ++m)
        for (int k = 0; k < cvx::ToInt(Fn(vxf_array_length_2d, steps, m)); ++k)
          for (int32_t slot : kSlots) v.push_back(Key(Holder(data, i), slot, m, k));
    }
    return out;
  }
  // Control+Shift+S answered with chrbase.dat in dir (and "ok" for a
  // message that may follow).
  void SaveRig(const std::string& dir, bool message = false) {
    if (message) AnswerDialogs({dir + "/chrbase.dat", "ok"});
    else AnswerDialogs({dir + "/chrbase.dat"});
    Chord({17, 16}, 83);
  }
  // The head marked deleted or the torso moved down, the rig saved alone
  // into its own folder and opened again.
  void ChangeAndSaveAlone(bool deleteHead) {
    const std::string dir = DesignerCopy("Work");
    Enter({"Work", ""});
    CObjInstance* data = Data(Doll(0));
    const int head = PartWithPicture(data, "/head[a].spr"), torso = PartWithPicture(data, "/torso[a].spr");
    if (deleteHead) {
      Click(Row(head, instance::DeleteButton));
    } else {
      Click(Row(torso, instance::ImageButton), 230, 46);
      Press(40);  // Down
      Step();
      ASSERT_EQ(PictureOf(data, torso + 1), "/torso[a].spr");
    }
    const Values edited = ValuesOf(data, true);
    const std::vector<uint8_t> before = Bytes(dir + "/run.motpart");
    SaveRig(dir);
    EXPECT_NE(Bytes(dir + "/run.motpart"), before);
    CObjInstance* doll = Reopen(dir, "Player");
    ASSERT_NE(doll, nullptr);
    CObjInstance* saved = Data(doll);
    EXPECT_EQ(Motions(saved), Motions(data));
    EXPECT_EQ(ValuesOf(saved, false), edited);
    EXPECT_FALSE(fs::exists(dir + "/.save-0"));
  }
  // The rig (its pictures PNG files or scrambled ones), an edit in motion 3
  // at key 1 (the torso's angle, typed), saved into a new folder and opened
  // again from a copy without PNG files.
  void EditAndSaveElsewhere(bool png) {
    const std::string name = png ? "Work" : "Dov";
    if (png) DesignerCopy(name);
    else CopyContentRig(name);
    Enter({name, ""});
    CObjInstance* data = Data(Doll(0));
    const int torso = PartWithPicture(data, "/torso[a].spr");
    Click(Row(torso, instance::ImageButton), 230, 46);
    for (int i = 0; i < 3; ++i) Press('W');
    Press('S');
    Step();
    ASSERT_EQ(Sel(instance::EditMotNum), 3);
    TypeInto(N(First(object::objMotionPartsInfo), instance::AngleBox), "33");
    Click(Row(torso, instance::ImageButton));
    ASSERT_EQ(Key(Holder(data, torso), instance::mot_angle, 3, 1), 33);
    const Values edited = ValuesOf(data, true);
    const std::string out = Dir("Copy");
    fs::create_directories(out);
    SaveRig(out);
    for (const char* f : {"chrbase.dat", "chrpart.dat", "image.dat", "motion.dat"}) EXPECT_TRUE(fs::exists(out + "/" + f)) << f;
    EXPECT_EQ(Lines(out + "/motion.dat"), Lines(Dov() + "/motion.dat"));
    for (const std::string& picture : Pictures(out + "/image.dat"))
      EXPECT_EQ(Bytes(out + picture), Bytes(Dov() + picture)) << picture;
    CObjInstance* doll = Reopen(out, "Player");
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(Motions(Data(doll)), Motions(data));
    EXPECT_EQ(ValuesOf(Data(doll), false), edited);
  }
  // The head marked deleted or the torso moved down, then the torso's
  // angle typed at key 1 of motion 0 and that motion saved alone with
  // Control+S into the rig's folder, before the rig: the folder opened
  // again (its part file still the old one) gives every part, the head
  // included, the editor's values. Then the rig is saved, and (for the
  // delete) the head unmarked and the rig saved once more: each time the
  // folder opens with the editor's kept parts and values.
  void ChangeThenSaveAMotion(bool deleteHead) {
    const std::string dir = DesignerCopy("Work");
    Enter({"Work", ""});
    CObjInstance* data = Data(Doll(0));
    const size_t parts = List(cvx::Slot(data, instance::PartsList)).size();
    if (deleteHead) {
      Click(Row(PartWithPicture(data, "/head[a].spr"), instance::DeleteButton));
    } else {
      Click(Row(PartWithPicture(data, "/torso[a].spr"), instance::ImageButton), 230, 46);
      Press(40);  // Down
      Step();
    }
    const int torso = PartWithPicture(data, "/torso[a].spr");
    Click(Row(torso, instance::ImageButton), 230, 46);
    Press('S');
    Step();
    ASSERT_EQ(Sel(instance::EditKeyNum), 1);
    TypeInto(N(First(object::objMotionPartsInfo), instance::AngleBox), "33");
    Click(Row(torso, instance::ImageButton));
    ASSERT_EQ(Key(Holder(data, torso), instance::mot_angle, 0, 1), 33);
    const std::string motion = Lines(dir + "/motion.dat")[0];
    AnswerDialogs({dir + "/" + motion + ".motbase"});
    Chord({17}, 83);
    ASSERT_TRUE(Running()) << errors;
    int copies = 0;
    auto reopen = [&]() {
      CObjInstance* doll = Reopen(dir, "Player" + std::to_string(copies++), true);
      return doll ? Data(doll) : nullptr;
    };
    CObjInstance* saved = reopen();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(List(cvx::Slot(saved, instance::PartsList)).size(), parts);
    EXPECT_EQ(ValuesOf(saved, false), ValuesOf(data, false));
    EXPECT_EQ(Key(Holder(saved, PartWithPicture(saved, "/torso[a].spr")), instance::mot_angle, 0, 1), 33);
    SaveRig(dir);
    saved = reopen();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(ValuesOf(saved, false), ValuesOf(data, true));
    if (!deleteHead) return;
    Click(Row(PartWithPicture(data, "/head[a].spr"), instance::DeleteButton));  // unmarked
    SaveRig(dir);
    saved = reopen();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(List(cvx::Slot(saved, instance::PartsList)).size(), parts);
    EXPECT_EQ(ValuesOf(saved, false), ValuesOf(data, true));
  }
  static int Motions(CObjInstance* data) {
    return int(cvx::Num(cvx::Builtin(&data, &data, vxf_array_height_2d, Local(cvx::Slot(data, instance::mot_step)))));
  }
};

// The head marked deleted, or the torso moved down, and the rig saved
// alone into its own folder: opened again, every motion gives each part
// the values it had in the editor (before, the motion files kept the old
// part numbers: each part after the head took its neighbour's values).
TEST_F(RigEditorSaveSetTest, SavingTheRigAloneAfterADeleteRewritesEveryMotion) { ChangeAndSaveAlone(true); }
TEST_F(RigEditorSaveSetTest, SavingTheRigAloneAfterAMoveRewritesEveryMotion) { ChangeAndSaveAlone(false); }

// A motion saved alone after a delete or a move, before the rig: written
// in the numbering of the rig's part file on disk (before, in the new one:
// the rig on disk gave each part after the head its neighbour's values).
// A part unmarked after the rig's save renumbers every motion at the next
// save (before, the motions kept the numbering without it).
TEST_F(RigEditorSaveSetTest, AMotionSavedBeforeTheRigAgreesWithTheRigOnDiskAfterADelete) { ChangeThenSaveAMotion(true); }
TEST_F(RigEditorSaveSetTest, AMotionSavedBeforeTheRigAgreesWithTheRigOnDiskAfterAMove) { ChangeThenSaveAMotion(false); }

// Saved into a new folder, a rig whose pictures are PNG files (a
// designer's) or scrambled files (the game's own) takes its motions, its
// motion list and its pictures along: a copy of that folder without PNG
// files opens with every picture and the values of the editor (before, the
// folder got the three text files only, and the rig opened with one
// "…/hip[a].sprが見つかりませんでした" per picture).
TEST_F(RigEditorSaveSetTest, SavedElsewhereADesignersRigTakesItsMotionsAndPictures) { EditAndSaveElsewhere(true); }
TEST_F(RigEditorSaveSetTest, SavedElsewhereAPlayersRigTakesItsMotionsAndPictures) { EditAndSaveElsewhere(false); }

// A picture the rig shows whose files are gone from its folder (and not
// beside the chosen file): the save into another folder says which and
// writes nothing.
TEST_F(RigEditorSaveSetTest, APictureThatCannotComeAlongRefusesTheSave) {
  const std::string dir = DesignerCopy("Work");
  Enter({"Work", ""});
  fs::remove(dir + "/head[a].png");
  const std::string out = Dir("Copy");
  fs::create_directories(out);
  SaveRig(out, true);
  EXPECT_TRUE(Running()) << errors;
  const size_t said = debug.find("Dialog answer for message \"画像ファイルが見つからないため、保存しませんでした。");
  ASSERT_NE(said, std::string::npos) << debug.substr(debug.size() > 2000 ? debug.size() - 2000 : 0);
  EXPECT_NE(debug.find(dir + "/head[a].png", said), std::string::npos);
  EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace
