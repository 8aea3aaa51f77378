// The rig editor end to end on files: a rig written by the game's own
// writers is copied, opened in the editor, edited by scripted input and
// saved; the saved files are compared byte by byte with the originals or
// with the same edit made in memory, and the saved rig loads again.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Files/Files_Rig.h"
#include "Game/Game_RigEditorFixture.h"

using namespace game;
using cvx::Local;

namespace {

class RigEditorFilesTest : public RigEditorTest {
 protected:
  CObjInstance* NewHolder() { return Instance_Find(cvx::ToInt(cvx::Create(0, 0, object::objDollData))); }
  template <class F>
  void As(F f) {
    CObjInstance* s = m_any;
    CObjInstance* o = m_any;
    f(&s, &o);
  }
  // A rig in memory: parts in a chain, two motions, distinct key values.
  CObjInstance* Source() {
    CObjInstance* data = NewHolder();
    cvx::Slot(data, instance::HPMax) = 120;
    cvx::Slot(data, instance::DollScale) = 1;
    cvx::Slot(data, instance::PartsList) = Fn(vxf_ds_list_create);
    cvx::Slot(data, instance::SpriteData) = Fn(vxf_ds_list_create);
    cvx::Slot(data, instance::SpriteFileNameData) = Fn(vxf_ds_list_create);
    const std::vector<std::vector<double>> keys = {{0, 6, 12}, {0, 8}};
    for (int i = 0; i < 3; ++i) {
      CObjInstance* p = NewHolder();
      Run(cvx_Script_setDefPartDataValue, p);
      cvx::Slot(p, instance::Parent) = i - 1 < 0 ? -4 : i - 1;
      Fn(vxf_ds_list_add, cvx::Slot(data, instance::PartsList), p->id);
    }
    cvx::Slot(data, instance::PartsNum) = 3;
    for (size_t m = 0; m < keys.size(); ++m)
      for (size_t k = 0; k < keys[m].size(); ++k) {
        cvx::Elem(cvx::Slot(data, instance::mot_step), double(m), double(k)) = keys[m][k];
        cvx::Elem(cvx::Slot(data, instance::mot_skip), double(m), double(k)) = 1;
        for (int i = 0; i < 3; ++i) {
          CObjInstance* p = Holder(data, i);
          Run(cvx_Script_setDefPartMotionDataValue, p, double(m), double(k), double(i));
          cvx::Elem(cvx::Slot(p, instance::mot_angle), double(m), double(k)) = 10.0 * i + 3 * k + m;
          cvx::Elem(cvx::Slot(p, instance::mot_posx), double(m), double(k)) = 2.0 * k - i;
        }
      }
    return data;
  }
  // The rig's files into a folder under the data root: base, parts, images,
  // the two motions and the motion list.
  void Write(CObjInstance* data, const std::string& dir) {
    std::system(("mkdir -p '" + dir + "'").c_str());
    CObjInstance* doll = NewHolder();
    cvx::Slot(doll, instance::Data) = data->id;
    As([&](CObjInstance** s, CObjInstance** o) {
      files::WriteDoll(s, o, Local((dir + "/chrbase.dat").c_str()), Local(double(doll->id)), Local((dir + "/chrbase.dat").c_str()));
      files::WriteMotion(s, o, Local((dir + "/walk.motbase").c_str()), 0, Local(double(doll->id)));
      files::WriteMotion(s, o, Local((dir + "/idle.motbase").c_str()), 1, Local(double(doll->id)));
    });
    std::ofstream(dir + "/motion.dat", std::ios::binary) << "walk\r\nidle\r\n";
  }
  std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  size_t Differ(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }
  // The editor's saves: Control+Shift+S (rig) and Control+S (motion of the
  // current selection) into out/.
  void SaveAll() {
    std::system(("mkdir -p '" + folder + "/out'").c_str());
    AnswerDialogs({folder + "/out/chrbase.dat"});
    Chord({17, 16}, 83);
    AnswerDialogs({folder + "/out/walk.motbase"});
    Chord({17}, 83);
  }
  std::string Orig(const char* f) { return folder + "/data/Doll/Orig/" + f; }
  std::string Out(const char* f) { return folder + "/out/" + f; }
  // The original rig on disk and a copy of it opened in the editor.
  CObjInstance* OpenCopy() {
    CObjInstance* src = Source();
    Write(src, folder + "/data/Doll/Orig");
    std::system(("cp -r '" + folder + "/data/Doll/Orig' '" + folder + "/data/Doll/Copy'").c_str());
    Enter({"Copy", ""});
    return src;
  }
};

const char* const kFiles[] = {"chrbase.dat", "chrpart.dat", "image.dat", "walk.motbase", "walk.motpart"};

TEST_F(RigEditorFilesTest, SavingWithoutAnEditWritesTheSameBytes) {
  OpenCopy();
  SaveAll();
  for (const char* f : kFiles) {
    SCOPED_TRACE(f);
    if (std::strcmp(f, "image.dat") != 0) { EXPECT_FALSE(Bytes(Orig(f)).empty()); }
    EXPECT_EQ(Bytes(Out(f)), Bytes(Orig(f)));
  }
}

TEST_F(RigEditorFilesTest, ADraggedKeyValueChangesOnlyItsBytes) {
  CObjInstance* src = OpenCopy();
  Press(88);  // part 1
  MouseMove(100, 600);
  Step();
  KeyDown(18);
  KeyDown(17);
  MouseDown(1, 100, 600);
  Step();
  MouseMove(105, 597);
  Step();
  MouseUp(1, 105, 597);
  KeyUp(17);
  KeyUp(18);
  Step();
  SaveAll();
  // The same edit in memory, written by the same writer.
  CObjInstance* p = Holder(src, 1);
  cvx::Elem(cvx::Slot(p, instance::mot_posx), 0, 0) = Key(p, instance::mot_posx, 0, 0) + 5;
  cvx::Elem(cvx::Slot(p, instance::mot_posy), 0, 0) = Key(p, instance::mot_posy, 0, 0) - 3;
  Write(src, folder + "/expected");
  EXPECT_EQ(Bytes(Out("walk.motpart")), Bytes(folder + "/expected/walk.motpart"));
  EXPECT_GT(Differ(Bytes(Out("walk.motpart")), Bytes(Orig("walk.motpart"))), 0u);
  EXPECT_LE(Differ(Bytes(Out("walk.motpart")), Bytes(Orig("walk.motpart"))), 4u);
  EXPECT_EQ(Bytes(Out("walk.motbase")), Bytes(Orig("walk.motbase")));
  EXPECT_EQ(Bytes(Out("chrpart.dat")), Bytes(Orig("chrpart.dat")));
}

TEST_F(RigEditorFilesTest, ANewKeyFrameAndANewPartAreSaved) {
  CObjInstance* src = OpenCopy();
  CObjInstance* add = Widget(Ed(instance::AddFrameButton));
  ClickAt(int(Real(add, "x")) + 4, int(Real(add, "y")) + 4);
  Step();
  CObjInstance* panel = First(object::objPartsList);
  CObjInstance* addPart = Widget(N(panel, instance::PartsAddButton));
  ClickAt(int(Real(addPart, "x")) + 4, int(Real(addPart, "y")) + 4);
  Step();
  SaveAll();
  // In memory: key 3 of motion 0 at 13, skip 1, defaults; then a fourth part.
  cvx::Elem(cvx::Slot(src, instance::mot_step), 0, 3) = 13;
  cvx::Elem(cvx::Slot(src, instance::mot_skip), 0, 3) = 1;
  for (int i = 0; i < 3; ++i) Run(cvx_Script_setDefPartMotionDataValue, Holder(src, i), 0, 3, double(i));
  CObjInstance* doll = NewHolder();
  cvx::Slot(doll, instance::Data) = src->id;
  cvx::Slot(doll, instance::PartsList) = Fn(vxf_ds_list_create);
  Run(cvx_Script_addParts, m_any, double(doll->id));
  Write(src, folder + "/expected");
  for (const char* f : kFiles) {
    SCOPED_TRACE(f);
    EXPECT_EQ(Bytes(Out(f)), Bytes(folder + "/expected/" + f));
  }
  for (const char* f : {"walk.motbase", "walk.motpart"}) EXPECT_NE(Bytes(Out(f)), Bytes(Orig(f))) << f;
  {
  }
}

TEST_F(RigEditorFilesTest, AReorderedRigLoadsInTheGame) {
  OpenCopy();
  Press(88);
  Press(40);  // part 1 below part 2
  SaveAll();
  EXPECT_NE(Bytes(Out("chrpart.dat")), Bytes(Orig("chrpart.dat")));
  EXPECT_NE(Bytes(Out("walk.motpart")), Bytes(Orig("walk.motpart")));
  // The saved rig as a rig folder of the game, loaded by the game's reader.
  const std::string dir = folder + "/data/Doll/Saved";
  std::system(("mkdir -p '" + dir + "' && cp '" + folder + "/out/'* '" + dir + "/' && cp '" + Orig("idle.motbase") + "' '" +
               Orig("idle.motpart") + "' '" + dir + "/'")
                  .c_str());
  std::ofstream(dir + "/motion.dat", std::ios::binary) << "walk\r\nidle\r\n";
  Local id = Run(cvx_Script_createDollData, m_any, "Saved");
  CObjInstance* saved = Instance_Find(cvx::ToInt(id));
  ASSERT_NE(saved, nullptr) << errors;
  EXPECT_EQ(N(saved, instance::PartsNum), 3);
  // Part 2 (the old part 1) hangs under part 0, part 1 (the old part 2) under part 2.
  EXPECT_EQ(N(Holder(saved, 1), instance::Parent), 2);
  EXPECT_EQ(N(Holder(saved, 2), instance::Parent), 0);
  EXPECT_EQ(Key(Holder(saved, 2), instance::mot_angle, 0, 1), 13);
  EXPECT_EQ(Key(Holder(saved, 1), instance::mot_angle, 0, 1), 23);
  EXPECT_NE(Run(cvx_Script_createDollInstance, m_any, 300, 200, "Saved").Value().real, -4);
}

// A copy of the generated Dov opened and saved without an edit: the same
// bytes in every file.
TEST_F(RigEditorFilesTest, DovSavedWithoutAnEditIsUnchanged) {
  const std::string orig = VX_GAME_CONTENT_DIR "/data/Doll/Dov";
  std::system(("mkdir -p '" + folder + "/data/Doll' && cp -r '" + orig + "' '" + folder + "/data/Doll/Copy'").c_str());
  Enter({"Copy", ""});
  SaveAll();
  std::ifstream list(orig + "/motion.dat");
  std::string first;
  std::getline(list, first);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  // (Pictures are scrambled from PNG files beside the chosen name; there are
  // none in out/, so the save writes no ".spr".)
  for (const char* f : {"chrbase.dat", "chrpart.dat", "image.dat"}) {
    SCOPED_TRACE(f);
    EXPECT_FALSE(Bytes(orig + "/" + f).empty());
    EXPECT_EQ(Bytes(folder + "/out/" + f), Bytes(orig + "/" + f));
  }
  // Control+S wrote the first motion under the name chosen for it.
  EXPECT_EQ(Bytes(folder + "/out/walk.motbase"), Bytes(orig + "/" + first + ".motbase"));
  EXPECT_EQ(Bytes(folder + "/out/walk.motpart"), Bytes(orig + "/" + first + ".motpart"));
}

// A save into a folder that cannot be written: a message, nothing replaced,
// and the save reports 0; a cancelled dialog also reports 0.
TEST_F(RigEditorFilesTest, AFailedSaveSaysSoAndReplacesNothing) {
  OpenCopy();
  AnswerDialogs({folder + "/missing/chrbase.dat", "ok", "<cancel>"});
  EXPECT_EQ(cvx::Num(Run(cvx_Script_saveDollData, editor)), 0);
  EXPECT_NE((errors + debug).find("保存に失敗しました。"), std::string::npos);
  EXPECT_EQ(cvx::Num(Run(cvx_Script_saveMotionData, editor)), 0);
  // Saving over the copy's own files: every file is replaced whole.
  const std::string copy = folder + "/data/Doll/Copy";
  AnswerDialogs({copy + "/chrbase.dat"});
  EXPECT_EQ(cvx::Num(Run(cvx_Script_saveDollData, editor)), 1);
  EXPECT_EQ(Bytes(copy + "/chrpart.dat"), Bytes(Orig("chrpart.dat")));
  {
    int scratch = 0;  // the save's own temporary folder and files are gone
    for (const auto& e : std::filesystem::directory_iterator(copy))
      scratch += e.path().filename().string().find(".vxsave-") != std::string::npos;
    EXPECT_EQ(scratch, 0);
  }
}

}  // namespace
