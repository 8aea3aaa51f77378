// The rig editor's saves as a level designer makes them: a copy of Dov in a
// working folder (its pictures as PNG files), opened in the editor, edited
// by mouse, keys and typed boxes, saved with Control+Shift+S and Control+S
// into its own folder. Every file the save wrote is read back, and the saved
// rig, copied without its PNG files, is opened in the game.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "Game/Game_RigEditorSave.h"

using namespace game;
using cvx::Local;

namespace {

namespace fs = std::filesystem;

// Saved in its own folder without an edit, the rig writes every file it was
// made of, the scrambled pictures too, and a copy without PNG files opens
// with every picture.
TEST_F(RigEditorSaveTest, SavedInItsFolderTheRigKeepsEveryFileAndPicture) {
  const std::string dir = DesignerCopy("Work");
  Enter({"Work", ""});
  SaveEverything(dir);
  for (const char* f : {"chrbase.dat", "chrpart.dat", "image.dat"}) EXPECT_EQ(Bytes(dir + "/" + f), Bytes(Dov() + "/" + f)) << f;
  for (const std::string& m : Lines(Dov() + "/motion.dat"))
    for (const char* ending : {".motbase", ".motpart"})
      EXPECT_EQ(Bytes(dir + "/" + m + ending), Bytes(Dov() + "/" + m + ending)) << m << ending;
  ExpectPicturesWritten(dir);
  for (const std::string& picture : Pictures(dir + "/image.dat")) EXPECT_EQ(Bytes(dir + picture), Bytes(Dov() + picture));
  {
    int scratch = 0;  // the save's own temporary folder and files are gone
    for (const auto& e : std::filesystem::directory_iterator(dir))
      scratch += e.path().filename().string().find(".vxsave-") != std::string::npos;
    EXPECT_EQ(scratch, 0);
  }
  ASSERT_NE(Reopen(dir, "Player"), nullptr);
}

// The torso marked with its "x" button: the saved rig opens again, the
// torso's children hang from the torso's parent, the other parts keep
// their order, pictures and key values.
TEST_F(RigEditorSaveTest, ADeletedPartWithChildrenLeavesARigThatOpens) {
  const std::string dir = DesignerCopy("Work");
  Enter({"Work", ""});
  CObjInstance* data = Data(Doll(0));
  const int torso = PartWithPicture(data, "/torso[a].spr");
  ASSERT_GT(torso, 0);
  auto before = Tree(data);
  const std::string torsoParent = before[size_t(torso)].second;
  ASSERT_FALSE(torsoParent.empty());
  std::map<std::string, double> angle;  // motion 0, key 1, by picture
  for (int i = 0; i < int(before.size()); ++i) angle[before[size_t(i)].first] = Key(Holder(data, i), instance::mot_angle, 0, 1);
  Click(Row(torso, instance::DeleteButton));
  SaveEverything(dir);
  CObjInstance* doll = Reopen(dir, "Player");
  ASSERT_NE(doll, nullptr);
  std::vector<std::pair<std::string, std::string>> expected;
  int children = 0;
  for (auto& [picture, parent] : before) {
    if (picture == "/torso[a].spr") continue;
    children += parent == "/torso[a].spr";
    expected.emplace_back(picture, parent == "/torso[a].spr" ? torsoParent : parent);
  }
  EXPECT_GT(children, 1);
  CObjInstance* saved = Data(doll);
  EXPECT_EQ(Tree(saved), expected);
  EXPECT_EQ(N(saved, instance::PartsNum), double(before.size() - 1));
  for (int i = 0; i < int(expected.size()); ++i)
    EXPECT_EQ(Key(Holder(saved, i), instance::mot_angle, 0, 1), angle[expected[size_t(i)].first]) << expected[size_t(i)].first;
  ExpectPicturesWritten(dir);
}

// A fractional parent number is taken as the part list takes it: 0.6 in
// row 1 (the torso under the hip) names part 1 itself and is refused with
// the editor's message; 0.4 in the head's row names part 0 and is stored
// as 0; the saved rig has the head under the hip.
TEST_F(RigEditorSaveTest, AFractionalParentIsRoundedAsTheListRoundsIt) {
  const std::string dir = DesignerCopy("Work");
  Enter({"Work", ""});
  CObjInstance* data = Data(Doll(0));
  CObjInstance* doll = Doll(0);
  const int torso = PartWithPicture(data, "/torso[a].spr"), head = PartWithPicture(data, "/head[a].spr");
  ASSERT_EQ(N(Holder(data, torso), instance::Parent), 0);
  const size_t parts = List(cvx::Slot(doll, instance::PartsList)).size();
  AnswerDialogs({"ok"});  // the commit by Enter (the focus leaving commits it no more)
  TypeInto(Row(torso, instance::ParentNumBox), "0.6");
  Click(Row(head, instance::ImageButton));
  EXPECT_NE((errors + debug).find("親No.の指定が親子関係を循環させるため、変更しませんでした。"), std::string::npos);
  EXPECT_EQ(N(Holder(data, torso), instance::Parent), 0);
  EXPECT_EQ(N(Part(doll, torso), instance::Parent), 0);
  EXPECT_EQ(List(cvx::Slot(doll, instance::ProcessOrderList)).size(), parts);
  TypeInto(Row(head, instance::ParentNumBox), "0.4");
  Click(Row(torso, instance::ImageButton));
  EXPECT_EQ(N(Holder(data, head), instance::Parent), 0);
  EXPECT_EQ(N(Part(doll, head), instance::Parent), 0);
  EXPECT_EQ(List(cvx::Slot(doll, instance::ProcessOrderList)).size(), parts);
  SaveEverything(dir);
  CObjInstance* reopened = Reopen(dir, "Player");
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(N(Holder(Data(reopened), head), instance::Parent), 0);
  EXPECT_EQ(N(Holder(Data(reopened), torso), instance::Parent), 0);
}

// Moving a marked part down: the mark moves with it, the part instances
// keep their own offset rate and scale flag, and the save leaves out the
// marked part, not the one now in its row.
TEST_F(RigEditorSaveTest, AReorderKeepsEachPartsMarkRateAndScaleFlag) {
  const std::string dir = DesignerCopy("Work");
  Enter({"Work", ""});
  CObjInstance* data = Data(Doll(0));
  CObjInstance* doll = Doll(0);
  const int torso = PartWithPicture(data, "/torso[a].spr");
  const std::string below = PictureOf(data, torso + 1);
  // The torso: relative rate 2, parent scale on, marked.
  TypeInto(Row(torso, instance::OffsetRateBox), "2");
  Click(Row(torso, instance::IsApplyParentScaleBox));
  Click(Row(torso, instance::ImageButton), 230, 46);  // the row's free part selects the torso
  Step();
  ASSERT_EQ(Sel(instance::EditPartNum), torso);
  ASSERT_EQ(N(Holder(data, torso), instance::ParentOffsetRate), 2);
  ASSERT_EQ(N(Holder(data, torso), instance::IsApplyParentScale), 1);
  Click(Row(torso, instance::DeleteButton));
  ASSERT_EQ(N(Widget(Row(torso, instance::DeleteButton)), instance::BorderColor), 255);
  Press(40);  // Down
  Step();
  ASSERT_EQ(PictureOf(data, torso + 1), "/torso[a].spr");
  EXPECT_EQ(N(Widget(Row(torso + 1, instance::DeleteButton)), instance::BorderColor), 255);
  EXPECT_EQ(N(Widget(Row(torso, instance::DeleteButton)), instance::BorderColor), 16777215);
  EXPECT_EQ(N(Part(doll, torso + 1), instance::ParentOffsetRate), 2);
  EXPECT_EQ(N(Part(doll, torso + 1), instance::IsApplyParentScale), 1);
  EXPECT_EQ(N(Part(doll, torso), instance::ParentOffsetRate), N(Holder(data, torso), instance::ParentOffsetRate));
  EXPECT_EQ(N(Part(doll, torso), instance::IsApplyParentScale), N(Holder(data, torso), instance::IsApplyParentScale));
  SaveEverything(dir);
  CObjInstance* reopened = Reopen(dir, "Player");
  ASSERT_NE(reopened, nullptr);
  std::vector<std::string> kept;
  for (auto& [picture, parent] : Tree(Data(reopened))) kept.push_back(picture);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "/torso[a].spr"), 0);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), below), 1);
}

// A picture from a subfolder of the rig's folder is kept through the save
// and the next load (scrambled into the same subfolder); one from outside
// the folder (also by "..") is refused with the editor's message, and an
// image list naming a picture outside the folder loads with an error and
// the not-found picture in its place.
TEST_F(RigEditorSaveTest, PicturesBelowTheRigsFolderSurviveAndOthersAreRefused) {
  const std::string dir = DesignerCopy("Work");
  fs::create_directories(dir + "/parts");
  fs::create_directories(folder + "/other");
  fs::copy_file(dir + "/head[a].png", dir + "/parts/arm.png");
  fs::copy_file(dir + "/head[a].png", folder + "/other/leg.png");
  Enter({"Work", ""});
  CObjInstance* data = Data(Doll(0));
  CObjInstance* list = First(object::objDollSpriteList);
  const size_t images = List(cvx::Slot(data, instance::SpriteData)).size();
  for (const std::string& outside : {folder + "/other/leg.png", dir + "/../../../other/leg.png"}) {
    AnswerDialogs({outside, "ok"});
    Click(N(list, instance::SpriteAddButton));
    EXPECT_EQ(List(cvx::Slot(data, instance::SpriteData)).size(), images) << outside;
  }
  EXPECT_NE((errors + debug).find("chrbase.datのあるディレクトリ以下から選択してください。"), std::string::npos);
  AnswerDialogs({dir + "/parts/arm.png"});
  Click(N(list, instance::SpriteAddButton));
  ASSERT_EQ(List(cvx::Slot(data, instance::SpriteData)).size(), images + 1);
  const int torso = PartWithPicture(data, "/torso[a].spr");
  TypeInto(Row(torso, instance::SpriteNumBox), std::to_string(images));
  Click(Row(0, instance::ImageButton));
  ASSERT_EQ(PictureOf(data, torso), "/parts/arm.spr");
  SaveEverything(dir);
  EXPECT_EQ(Pictures(dir + "/image.dat").back(), "/parts/arm.spr");
  ExpectPicturesWritten(dir);
  CObjInstance* reopened = Reopen(dir, "Player");
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(PictureOf(Data(reopened), torso), "/parts/arm.spr");
  EXPECT_EQ(cvx::Num(Fn(vxf_sprite_get_width, N(Part(reopened, torso), instance::Sprite))),
            cvx::Num(Fn(vxf_sprite_get_width, N(Part(reopened, PartWithPicture(Data(reopened), "/head[a].spr")), instance::Sprite))));
  // An image list that names a picture outside the rig's folder.
  const std::string evil = Dir("Evil");
  fs::copy(Dir("Player"), evil, fs::copy_options::recursive);
  fs::copy_file(dir + "/head[a].png", folder + "/data/outside.png");
  std::ofstream(evil + "/image.dat", std::ios::app | std::ios::binary) << "1,0,0,/../../outside.png\r\n";
  errors.clear();
  CObjInstance* loaded = RigTest::Rig(cvx::Num(Run(cvx_Script_createDollInstance, m_any, 300, 200, "Evil")));
  ASSERT_NE(loaded, nullptr) << errors;
  EXPECT_NE(errors.find("refused picture name \"/../../outside.png\""), std::string::npos) << errors;
  Local sprites = cvx::Slot(Data(loaded), instance::SpriteData);
  EXPECT_EQ(cvx::Num(Fn(vxf_ds_list_find_value, sprites, double(images + 1))), sprite::sprNotFound);
}

// What the rig files cannot hold: the 257th key frame and the 256th part
// are refused with a message; a rig that holds more already (made in
// memory) is not saved: the save says so and the old files stay whole.
TEST_F(RigEditorSaveTest, MoreKeysOrPartsThanTheFilesHoldAreRefused) {
  std::vector<double> full(256), over(258);
  for (size_t k = 0; k < over.size(); ++k) (k < full.size() ? full[k] : over[k]) = double(k), over[k] = double(k);
  Rig("Keys", 1, {full});
  Rig("Over", 1, {over});
  Enter({"Keys", "Over"});
  CObjInstance* keys = Data(Doll(0));
  AnswerDialogs({"ok"});
  Click(Ed(instance::AddFrameButton));
  Step();
  EXPECT_EQ(cvx::Num(Fn(vxf_array_length_2d, cvx::Slot(keys, instance::mot_step), 0)), 256);
  EXPECT_NE((errors + debug).find("キーフレームは256個までのため、追加しませんでした。"), std::string::npos);
  // The second rig, 258 keys: its motion save fails and replaces nothing.
  Press(68);  // D
  const std::string out = folder + "/out";
  fs::create_directories(out);
  std::ofstream(out + "/walk.motbase") << "old";
  std::ofstream(out + "/walk.motpart") << "old";
  AnswerDialogs({out + "/walk.motbase", "ok"});
  Chord({17}, 83);
  EXPECT_NE((errors + debug).find("保存に失敗しました。"), std::string::npos);
  for (const char* f : {"/walk.motbase", "/walk.motpart"}) EXPECT_EQ(Bytes(out + f), (std::vector<uint8_t>{'o', 'l', 'd'})) << f;
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
}

TEST_F(RigEditorSaveTest, MorePartsThanTheFilesHoldAreRefused) {
  Rig("Full", int(files::kMostParts), {{0, 4}});
  Rig("Over", int(files::kMostParts) + 1, {{0, 4}});
  Enter({"Full", "Over"});
  CObjInstance* panel = First(object::objPartsList);
  AnswerDialogs({"ok"});
  Click(N(panel, instance::PartsAddButton));
  Step();
  EXPECT_EQ(List(cvx::Slot(Data(Doll(0)), instance::PartsList)).size(), size_t(files::kMostParts));
  EXPECT_NE((errors + debug).find("パーツは255個までのため、追加しませんでした。"), std::string::npos);
  Press(68);  // D: the rig of 256 parts
  const std::string out = folder + "/out";
  fs::create_directories(out);
  for (const char* f : {"/chrbase.dat", "/chrpart.dat", "/image.dat", "/walk.motbase", "/walk.motpart"})
    std::ofstream(out + f) << "old";
  AnswerDialogs({out + "/chrbase.dat", "ok", out + "/walk.motbase", "ok"});
  Chord({17, 16}, 83);
  Chord({17}, 83);
  for (const char* f : {"/chrbase.dat", "/chrpart.dat", "/image.dat", "/walk.motbase", "/walk.motpart"})
    EXPECT_EQ(Bytes(out + f), (std::vector<uint8_t>{'o', 'l', 'd'})) << f;
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 5);
}

// Control+S saves the motion and, in the same step, moves on to the next
// key frame (the 'S' of the navigation), though the dialog cleared the keys.
TEST_F(RigEditorSaveTest, ControlSSavesAndMovesToTheNextKeyFrame) {
  Rig("Main", 2, {{0, 5, 10}});
  Enter({"Main", ""});
  ASSERT_EQ(Sel(instance::EditKeyNum), 0);
  fs::create_directories(folder + "/out");
  AnswerDialogs({folder + "/out/walk.motbase"});
  Chord({17}, 83);
  EXPECT_EQ(Sel(instance::EditKeyNum), 1);
  EXPECT_TRUE(fs::exists(folder + "/out/walk.motpart"));
  AnswerDialogs({folder + "/out/chrbase.dat"});
  Chord({17, 16}, 83);
  EXPECT_EQ(Sel(instance::EditKeyNum), 2);
  EXPECT_TRUE(fs::exists(folder + "/out/chrpart.dat"));
  // A cancelled dialog too; the last key frame stays.
  AnswerDialogs({"<cancel>"});
  Chord({17}, 83);
  EXPECT_EQ(Sel(instance::EditKeyNum), 2);
  // The files saved, as a rig of the game: two parts, three key frames.
  const std::string saved = Dir("Saved");
  fs::copy(folder + "/out", saved, fs::copy_options::recursive);
  std::ofstream(saved + "/motion.dat", std::ios::binary) << "walk\r\n";
  for (const char* f : {"/chrbase.dat", "/chrpart.dat", "/image.dat", "/walk.motbase", "/walk.motpart"})
    EXPECT_TRUE(fs::exists(saved + f)) << f;
  CObjInstance* doll = RigTest::Rig(cvx::Num(Run(cvx_Script_createDollInstance, m_any, 300, 200, "Saved")));
  ASSERT_NE(doll, nullptr) << errors;
  EXPECT_EQ(List(cvx::Slot(doll, instance::PartsList)).size(), 2u);
  EXPECT_EQ(cvx::Num(Fn(vxf_array_length_2d, cvx::Slot(Data(doll), instance::mot_step), 0)), 3);
  EXPECT_EQ(Key(Data(doll), instance::mot_step, 0, 2), 10);
}

}  // namespace
