// The rig editor's commands: the key-value clipboard, adding and reordering
// parts, flip and scale, and the key-value panel.
#include <cstring>
#include <fstream>

#include "Files/Files_Rig.h"

#include "Game/Game_RigEditorFixture.h"
#include "Object/Object_InstanceLife.h"

using namespace game;
using cvx::Local;

namespace {

class RigEditorCommandTest : public RigEditorTest {
 protected:
  CObjInstance* NewHolder() { return Instance_Find(cvx::ToInt(cvx::Create(0, 0, object::objDollData))); }
  // Every part's 27 values at [m, k], in copy order.
  std::vector<std::string> Values(CObjInstance* data, int m, int k) {
    std::vector<std::string> out;
    const double n = cvx::Num(Fn(vxf_ds_list_size, cvx::Slot(data, instance::PartsList)));
    for (int i = 0; i < n; ++i)
      for (int32_t slot : rigeditor::kCopyOrder) out.push_back(ValueText(cvx::Read(cvx::Slot(Holder(data, i), slot), m, k)));
    return out;
  }
  // Distinct values at key k of every part: value = 100 * part + slot order + k.
  void Fill(CObjInstance* data, int parts, int m, int k) {
    for (int i = 0; i < parts; ++i)
      for (int j = 0; j < rigeditor::kKeyValues; ++j)
        cvx::Elem(cvx::Slot(Holder(data, i), rigeditor::kCopyOrder[j]), m, k) = 100.0 * i + j + k / 10.0;
  }
};

TEST_F(RigEditorCommandTest, CopyAndPasteKeyValues) {
  CObjInstance* data = Rig("Main", 3, {{0, 5, 9}});
  Fill(data, 3, 0, 0);
  Fill(data, 3, 0, 1);
  Fill(data, 3, 0, 2);
  // A value of another kind is copied as it is.
  cvx::Elem(cvx::Slot(Holder(data, 1), instance::mot_blur), 0, 0) = "soft";
  Enter({"Main", ""});
  const std::vector<std::string> key0 = Values(data, 0, 0), key1 = Values(data, 0, 1), key2 = Values(data, 0, 2);
  // Nothing copied yet: V changes nothing.
  Chord({17}, 86);
  EXPECT_EQ(Values(data, 0, 0), key0);
  // C on key 0, V on key 1: key 1 takes every value, key 0 stays.
  Chord({17}, 67);
  EXPECT_EQ(N(Widget(Ed(instance::Clipboard)), instance::isCopy), 1);
  Press(65);  // A: stays at 0
  Press(83);
  Chord({17}, 86);
  EXPECT_EQ(Values(data, 0, 1), key0);
  EXPECT_EQ(Values(data, 0, 0), key0);
  EXPECT_EQ(ValueText(cvx::Read(cvx::Slot(Holder(data, 1), instance::mot_blur), 0, 1)), "soft");
  // Shift: the twelve placement values of key 2 stay, the other fifteen come.
  Press(83);
  Chord({17, 16}, 86);
  std::vector<std::string> now = Values(data, 0, 2);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < rigeditor::kKeyValues; ++j) {
      const int32_t slot = rigeditor::kCopyOrder[j];
      const bool placement = slot != instance::mot_order && j < 13;
      EXPECT_EQ(now[i * 27 + j], placement ? key2[i * 27 + j] : key0[i * 27 + j]) << i << " " << j;
    }
  // C and V in one step write the key's own values back.
  Fill(data, 3, 0, 2);
  KeyDown(17);
  KeyDown(67);
  KeyDown(86);
  Step();
  KeyUp(67);
  KeyUp(86);
  KeyUp(17);
  EXPECT_EQ(Values(data, 0, 2), key2);
  (void)key1;
}

TEST_F(RigEditorCommandTest, PasteAcrossRigsOnlyForCopiedParts) {
  CObjInstance* main = Rig("Main", 2, {{0}});
  CObjInstance* bind = Rig("Bind", 3, {{0}});
  Fill(main, 2, 0, 0);
  Fill(bind, 3, 0, 0);
  cvx::Elem(cvx::Slot(Holder(bind, 2), instance::mot_angle), 0, 0) = 77;
  Enter({"Main", "Bind"});
  const std::vector<std::string> mainKey = Values(main, 0, 0);
  Chord({17}, 67);
  Press(68);
  Chord({17}, 86);
  std::vector<std::string> now = Values(bind, 0, 0);
  for (int j = 0; j < 2 * 27; ++j) EXPECT_EQ(now[j], mainKey[j]) << j;
  // The third part was not in the copy: it keeps its values.
  EXPECT_EQ(Key(Holder(bind, 2), instance::mot_angle, 0, 0), 77);
}

TEST_F(RigEditorCommandTest, AddPartAppendsPartRowAndKeys) {
  CObjInstance* data = Rig("Main", 5, {{0, 4}, {0}});
  Enter({"Main", ""});
  CObjInstance* panel = First(object::objPartsList);
  CObjInstance* add = Widget(N(panel, instance::PartsAddButton));
  ClickAt(int(Real(add, "x")) + 4, int(Real(add, "y")) + 4);
  Step();
  CObjInstance* doll = Doll(0);
  EXPECT_EQ(N(data, instance::PartsNum), 6);
  EXPECT_EQ(List(cvx::Slot(data, instance::PartsList)).size(), 6u);
  EXPECT_EQ(List(cvx::Slot(doll, instance::PartsList)).size(), 6u);
  EXPECT_EQ(List(cvx::Slot(panel, instance::PartInfoButton)).size(), 6u);
  EXPECT_EQ(List(cvx::Slot(doll, instance::ProcessOrderList)).size(), 6u);
  CObjInstance* holder = Holder(data, 5);
  for (auto [m, k] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}}) EXPECT_EQ(Key(holder, instance::mot_order, m, k), 6);
  EXPECT_EQ(N(holder, instance::Parent), -4);
  EXPECT_EQ(N(Part(doll, 5), instance::Root), doll->id);
  EXPECT_EQ(N(Window("パーツリスト"), instance::Height), 6 * 56 + 68);
}

TEST_F(RigEditorCommandTest, ReorderKeepsParentsAndTracesTheMove) {
  std::system(("mkdir -p '" + folder + "/data/Doll/Main'").c_str());
  CObjInstance* data = MakeRig("Main", {PartDef{-4, 1}, PartDef{0, 2}, PartDef{1, 3}}, {{0}});
  cvx::Slot(data, instance::PartsNum) = 3;
  cvx::Slot(data, instance::SpriteData) = Fn(vxf_ds_list_create);
  cvx::Slot(data, instance::SpriteFileNameData) = Fn(vxf_ds_list_create);
  CObjInstance* old1 = Holder(data, 1);
  CObjInstance* old2 = Holder(data, 2);
  Enter({"Main", ""});
  CObjInstance* doll = Doll(0);
  std::vector<double> parts = List(cvx::Slot(doll, instance::PartsList));
  // Up on part 0 is refused.
  Press(38);
  EXPECT_EQ(Sel(instance::EditPartNum), 0);
  Press(88);
  errors.clear();
  debug.clear();
  Press(40);
  EXPECT_EQ(Sel(instance::EditPartNum), 2);
  const std::string trace = "objDoll:1\nobjDoll:1\nobjDoll:2\nobjDoll:[0]-4\nobjDoll:->-4\nobjDoll:[1]0\nobjDoll:->2\n"
                            "objDoll:[2]1\nobjDoll:->0\n";
  EXPECT_NE((errors + debug).find(trace), std::string::npos) << errors << debug;
  EXPECT_EQ(Holder(data, 1), old2);
  EXPECT_EQ(Holder(data, 2), old1);
  EXPECT_EQ(N(old2, instance::Parent), 2);
  EXPECT_EQ(N(old1, instance::Parent), 0);
  EXPECT_EQ(N(Part(doll, 1), instance::Sprite), 3);
  EXPECT_EQ(N(Part(doll, 2), instance::Sprite), 2);
  EXPECT_EQ(List(cvx::Slot(doll, instance::ProcessOrderList)), (std::vector<double>{parts[0], parts[2], parts[1]}));
  // Down on the last part is refused.
  Press(40);
  EXPECT_EQ(Sel(instance::EditPartNum), 2);
}

TEST_F(RigEditorCommandTest, FlipAndScaleKeys) {
  Rig("Main", 1, {{0}});
  Rig("Bind", 1, {{0}});
  Enter({"Main", "Bind"});
  CObjInstance* a = Doll(0);
  CObjInstance* b = Doll(1);
  Press(70);
  EXPECT_EQ(N(a, instance::Frip), -1);
  EXPECT_EQ(N(b, instance::Frip), 1);
  Press(70);
  EXPECT_EQ(N(a, instance::Frip), 1);
  for (int i = 0; i < 3; ++i) Press(33);
  EXPECT_EQ(N(a, instance::DollScale), 2.5);
  EXPECT_EQ(N(b, instance::DollScale), 2.5);
  for (int i = 0; i < 6; ++i) Press(34);
  EXPECT_EQ(N(a, instance::DollScale), -0.5);
  // While playing too.
  Press(32);
  Press(33);
  EXPECT_EQ(N(b, instance::DollScale), 0);
}

TEST_F(RigEditorCommandTest, ValuePanelBuildsTracksFocusAndWritesTypedValues) {
  CObjInstance* data = Rig("Main", 2, {{0, 5}});
  cvx::Elem(cvx::Slot(Holder(data, 0), instance::mot_angle), 0, 1) = 0.333333;
  Enter({"Main", ""});
  CObjInstance* panel = First(object::objMotionPartsInfo);
  // 66 widgets under the panel.
  int count = 0;
  std::vector<double> open = {double(panel->id)};
  while (!open.empty()) {
    double id = open.back();
    open.pop_back();
    for (CObjInstance* w : Instances(object::objUIElement))
      if (N(w, instance::Parent) == id) {
        ++count;
        open.push_back(w->id);
      }
  }
  EXPECT_EQ(count, 66);
  CObjInstance* label = Widget(N(panel, instance::PartsNumLabel));
  EXPECT_EQ(Real(label, "x"), 427 + 135);
  EXPECT_EQ(Real(label, "y"), 170 - 5);
  EXPECT_EQ(ValueText(cvx::Slot(label, instance::Text)), "No:0");
  // Typing into the angle box writes the current key.
  CObjInstance* angle = Widget(N(panel, instance::AngleBox));
  ClickAt(int(Real(angle, "x")) + 4, int(Real(angle, "y")) + 4);
  Step();
  EXPECT_EQ(N(angle, instance::isFocus), 1);
  TypeKey('1', "1");
  TypeKey('2', "2");
  Step();
  EXPECT_EQ(Key(Holder(data, 0), instance::mot_angle, 0, 0), 12);
  // A new key frame takes the focus; the box shows the new key's value, and
  // the stored 0.333333 is not rounded by the showing.
  Press(83);
  EXPECT_EQ(N(angle, instance::isFocus), 0);
  Step();
  EXPECT_EQ(ValueText(cvx::Slot(angle, instance::Value)), "0.33");
  EXPECT_EQ(Key(Holder(data, 0), instance::mot_angle, 0, 1), 0.333333);
  // With Shift held the focus stays and the typed value follows the selection.
  ClickAt(int(Real(angle, "x")) + 4, int(Real(angle, "y")) + 4);
  Step();
  TypeKey('7', "7");
  Step();
  EXPECT_EQ(Key(Holder(data, 0), instance::mot_angle, 0, 1), 7);
  KeyDown(16);
  Press(65);
  Step();
  KeyUp(16);
  EXPECT_EQ(N(angle, instance::isFocus), 1);
  EXPECT_EQ(Key(Holder(data, 0), instance::mot_angle, 0, 0), 7);
}

// The template commands on a rig whose template holds three poses.
TEST_F(RigEditorCommandTest, TemplateAppliesThePoseTheRootChooses) {
  // The template's files: pose t gives part c the x offset 10 t + c.
  CObjInstance* t = NewHolder();
  cvx::Slot(t, instance::PartsList) = Fn(vxf_ds_list_create);
  cvx::Slot(t, instance::SpriteData) = Fn(vxf_ds_list_create);
  cvx::Slot(t, instance::SpriteFileNameData) = Fn(vxf_ds_list_create);
  for (int c = 0; c < 3; ++c) {
    CObjInstance* p = NewHolder();
    Run(cvx_Script_setDefPartDataValue, p);
    Fn(vxf_ds_list_add, cvx::Slot(t, instance::PartsList), p->id);
    for (int pose = 0; pose < 3; ++pose) {
      Run(cvx_Script_setDefPartMotionDataValue, p, double(pose), 0.0, double(c));
      cvx::Elem(cvx::Slot(p, instance::mot_posx), double(pose), 0.0) = 10.0 * pose + c;
      cvx::Elem(cvx::Slot(p, instance::mot_angle), double(pose), 0.0) = 77;
    }
  }
  for (int pose = 0; pose < 3; ++pose) {
    cvx::Elem(cvx::Slot(t, instance::mot_step), double(pose), 0.0) = 0;
    cvx::Elem(cvx::Slot(t, instance::mot_skip), double(pose), 0.0) = 1;
  }
  const std::string dir = folder + "/data/Doll/Main";
  std::system(("mkdir -p '" + dir + "'").c_str());
  CObjInstance* doll = NewHolder();
  cvx::Slot(doll, instance::Data) = t->id;
  CObjInstance* s = m_any;
  CObjInstance* o = m_any;
  files::WriteDoll(&s, &o, Local((dir + "/chrbase.dat").c_str()), Local(double(doll->id)), Local((dir + "/chrbase.dat").c_str()));
  for (int pose = 0; pose < 3; ++pose)
    files::WriteMotion(&s, &o, Local((dir + "/pose" + std::to_string(pose) + ".motbase").c_str()), pose, Local(double(doll->id)));
  std::ofstream(dir + "/template.dat", std::ios::binary) << "pose0\r\npose1\r\npose2\r\n";
  // The edited rig: part 2 under part 1 under part 0.
  CObjInstance* data = MakeRig("Main", {PartDef{-4}, PartDef{0}, PartDef{1}}, {{0}});
  cvx::Slot(data, instance::PartsNum) = 3;
  cvx::Slot(data, instance::DollName) = "Main";
  cvx::Slot(data, instance::SpriteData) = Fn(vxf_ds_list_create);
  cvx::Slot(data, instance::SpriteFileNameData) = Fn(vxf_ds_list_create);
  SetKey(data, 0, 0, 0, {{instance::mot_animInd, 4}});
  Enter({"Main", ""});
  const size_t holders = Instances(object::objDollData).size();
  CObjInstance* panel = First(object::objMotionPartsInfo);
  auto click = [&](int32_t field) {
    CObjInstance* b = Widget(N(panel, field));
    ClickAt(int(Real(b, "x")) + 4, int(Real(b, "y")) + 4);
    Step();
  };
  // Index 4 of 3 poses is pose 1; "適用" reaches the children only.
  click(instance::ApplyTemplateButton);
  EXPECT_EQ(Key(Holder(data, 1), instance::mot_posx, 0, 0), 11);
  EXPECT_EQ(Key(Holder(data, 2), instance::mot_posx, 0, 0), 0);
  EXPECT_EQ(Key(Holder(data, 1), instance::mot_angle, 0, 0), 0);
  EXPECT_EQ(Key(Holder(data, 0), instance::mot_posx, 0, 0), 0);
  click(instance::AllApplyTemplateButton);
  EXPECT_EQ(Key(Holder(data, 2), instance::mot_posx, 0, 0), 12);
  // A negative index wraps into the poses: -1 is pose 2.
  cvx::Elem(cvx::Slot(Holder(data, 0), instance::mot_animInd), 0, 0) = -1;
  click(instance::AllApplyTemplateButton);
  EXPECT_EQ(Key(Holder(data, 1), instance::mot_posx, 0, 0), 21);
  EXPECT_EQ(Key(Holder(data, 2), instance::mot_posx, 0, 0), 22);
  // The temporary template holders are gone again.
  EXPECT_EQ(Instances(object::objDollData).size(), holders);
  EXPECT_TRUE(Running()) << errors;
}

}  // namespace
