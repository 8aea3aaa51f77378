// The rig editor's boxes as a designer types into them: a value its file
// cannot hold is refused as it is typed (the motion saved and opened again
// holds what the box kept, not a wrapped number), a refused parent or image
// number is said once, and the visibility tick stays with its part when the
// part moves in the order.
#include "Game/Game_RigEditorSave.h"

namespace {

using namespace game;
using cvx::Local;

class RigEditorFieldsTest : public RigEditorSaveTest {
 protected:
  // How many message dialogs showed this text.
  int Said(const std::string& text) const {
    const std::string line = "Dialog answer for message \"" + text + "\"";
    int n = 0;
    for (size_t at = debug.find(line); at != std::string::npos; at = debug.find(line, at + 1)) ++n;
    return n;
  }
  double Panel(int32_t field) { return N(First(object::objMotionPartsInfo), field); }
  // The row's free corner selects its part.
  void SelectPart(int part) { Click(Row(part, instance::ImageButton), 230, 46); }
};

// Each box refuses the character that would take its number past what the
// motion file holds, with a message naming the range; Enter then stores
// what the box shows. Saved with Control+S and opened again, the motion
// holds those values (before, 99999 came back as 34463, -999999999 as
// 13825 and 9999999999 as 0).
TEST_F(RigEditorFieldsTest, ATypedValueTheFileCannotHoldIsRefusedAsItIsTyped) {
  const std::string dir = DesignerCopy("Work");
  Enter({"Work", ""});
  CObjInstance* data = Data(Doll(0));
  const int torso = PartWithPicture(data, "/torso[a].spr");
  SelectPart(torso);
  Press('S');  // key frame 1
  Step();
  ASSERT_EQ(Sel(instance::EditPartNum), torso);
  ASSERT_EQ(Sel(instance::EditKeyNum), 1);
  struct Case {
    double box;
    const char* typed;
    const char* said;
  };
  const Case cases[] = {
      {Ed(instance::Input), "99999", "入力できる値は 0 から 65535 までです。"},
      {Ed(instance::InputSkipFrame), "300", "入力できる値は 0 から 255 までです。"},
      {Panel(instance::PosXBox), "-999999999", "入力できる値は -2047 から 63488 までです。"},
      {Panel(instance::AnimIndBox), "9999999999", "入力できる値は -127 から 128 までです。"},
      {Panel(instance::ScaleX1Box), "9999", "入力できる値は -20.47 から 634.88 までです。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    AnswerDialogs({"ok"});
    TypeInto(c.box, c.typed);
    EXPECT_TRUE(Running()) << errors;
    EXPECT_EQ(Said(c.said), 1) << debug.substr(debug.size() > 2000 ? debug.size() - 2000 : 0);
  }
  Click(Row(torso, instance::ImageButton));  // the last box loses the focus
  CObjInstance* holder = Holder(data, torso);
  EXPECT_EQ(Key(data, instance::mot_step, 0, 1), 9999);
  EXPECT_EQ(Key(data, instance::mot_skip, 0, 1), 30);
  EXPECT_EQ(Key(holder, instance::mot_posx, 0, 1), -999);
  EXPECT_EQ(Key(holder, instance::mot_animInd, 0, 1), 99);
  EXPECT_EQ(Key(holder, instance::mot_scaleX1, 0, 1), 99);
  const std::string motion = Lines(dir + "/motion.dat")[0];
  AnswerDialogs({dir + "/" + motion + ".motbase"});
  Chord({17}, 83);
  CObjInstance* doll = Reopen(dir, "Player", true);
  ASSERT_NE(doll, nullptr);
  CObjInstance* saved = Data(doll);
  EXPECT_EQ(Key(saved, instance::mot_step, 0, 1), 9999);
  EXPECT_EQ(Key(saved, instance::mot_skip, 0, 1), 30);
  EXPECT_EQ(Key(Holder(saved, torso), instance::mot_posx, 0, 1), -999);
  EXPECT_EQ(Key(Holder(saved, torso), instance::mot_animInd, 0, 1), 99);
  EXPECT_EQ(Key(Holder(saved, torso), instance::mot_scaleX1, 0, 1), 99);
}

// The other roads into the same fields stop at the ends of what the motion
// files hold, as typed values do: the wheel on the image number, Alt-drag
// (the angle) and Control+Alt-drag (the position), and the key-frame bar's
// drags past either end of the bar. Saved with Control+S and opened again,
// the motion holds the end values (before, the wheel reached 130, which
// came back as -126, the angle -2060 as 63476 and the position 63500 as
// -2036; a key dragged past the bar's right end took 76021, and dragged
// left of the bar -7, which came back as 65529).
TEST_F(RigEditorFieldsTest, WheelAndDragsStopAtTheEndsOfTheirFields) {
  const std::string dir = DesignerCopy("Work");
  Enter({"Work", ""});
  CObjInstance* data = Data(Doll(0));
  const int torso = PartWithPicture(data, "/torso[a].spr");
  SelectPart(torso);
  Press('S');  // key frame 1
  Step();
  ASSERT_EQ(Sel(instance::EditKeyNum), 1);
  ASSERT_GE(cvx::ToInt(Fn(vxf_array_length_2d, cvx::Slot(data, instance::mot_step), 0)), 3);
  // Each value typed near its end, then pushed past it.
  TypeInto(Panel(instance::AnimIndBox), "126");
  TypeInto(Panel(instance::AngleBox), "-2040");
  TypeInto(Panel(instance::PosXBox), "63480");
  TypeInto(Ed(instance::Input), "65535");  // key 1 at the right end of the bar
  Click(Row(torso, instance::ImageButton));  // the last box loses the focus
  ASSERT_EQ(Sel(instance::EditPartNum), torso);
  CObjInstance* holder = Holder(data, torso);
  ASSERT_EQ(Key(holder, instance::mot_angle, 0, 1), -2040);
  ASSERT_EQ(Key(data, instance::mot_step, 0, 1), 65535);
  for (int i = 0; i < 4; ++i) {
    Wheel(1);
    Step();
  }
  // Alt-drag up by 20 (the angle), then Control+Alt-drag right by 20.
  auto drag = [&](bool control, int dx, int dy) {
    MouseMove(100, 600);
    Step();
    KeyDown(18);
    if (control) KeyDown(17);
    MouseDown(1, 100, 600);
    Step();
    MouseMove(100 + dx, 600 + dy);
    Step();
    MouseUp(1, 100 + dx, 600 + dy);
    if (control) KeyUp(17);
    KeyUp(18);
    Step();
  };
  drag(false, 0, -20);
  drag(true, 20, 0);
  // The bar: key 1 from the right end 40 pixels further right, then from
  // there to 40 pixels left of the bar.
  CObjInstance* bar = First(object::objKeyFrameBar);
  const int bx = int(Real(bar, "x")), by = int(Real(bar, "y")) + 6, width = int(N(bar, instance::Width));
  auto barDrag = [&](int from, int to) {
    MouseMove(from, by);
    Step();
    MouseDown(1, from, by);
    Step(2);
    MouseMove(to, by);
    Step(2);
    MouseUp(1, to, by);
    Step(2);
  };
  barDrag(bx + width - 1, bx + width + 40);
  EXPECT_EQ(Key(data, instance::mot_step, 0, 1), 65535);
  barDrag(bx + width - 1, bx - 40);
  EXPECT_EQ(Key(data, instance::mot_step, 0, 1), 0);
  EXPECT_EQ(Key(holder, instance::mot_animInd, 0, 1), 128);
  EXPECT_EQ(Key(holder, instance::mot_angle, 0, 1), -2047);
  EXPECT_EQ(Key(holder, instance::mot_posx, 0, 1), 63488);
  const std::string motion = Lines(dir + "/motion.dat")[0];
  AnswerDialogs({dir + "/" + motion + ".motbase"});
  Chord({17}, 83);
  CObjInstance* doll = Reopen(dir, "Player", true);
  ASSERT_NE(doll, nullptr);
  CObjInstance* saved = Data(doll);
  EXPECT_EQ(Key(Holder(saved, torso), instance::mot_animInd, 0, 1), 128);
  EXPECT_EQ(Key(Holder(saved, torso), instance::mot_angle, 0, 1), -2047);
  EXPECT_EQ(Key(Holder(saved, torso), instance::mot_posx, 0, 1), 63488);
  EXPECT_EQ(Key(saved, instance::mot_step, 0, 1), 0);
}

// A refused parent number or image number is said once: by the commit of
// Enter, not again when the focus leaves with the same text. One answer
// each; a second dialog would find none and end the run.
TEST_F(RigEditorFieldsTest, ARefusedNumberIsSaidOnce) {
  DesignerCopy("Work");
  Enter({"Work", ""});
  CObjInstance* data = Data(Doll(0));
  const int torso = PartWithPicture(data, "/torso[a].spr"), head = PartWithPicture(data, "/head[a].spr");
  const double parent = N(Holder(data, torso), instance::Parent);
  const double sprite = N(Holder(data, torso), instance::Sprite);
  struct Case {
    int32_t box;
    const char* typed;
    const char* said;
  };
  const Case cases[] = {
      {instance::ParentNumBox, "0.6", "親No.の指定が親子関係を循環させるため、変更しませんでした。"},
      {instance::ParentNumBox, "200", "親No.の指定に該当するパーツがないため、変更しませんでした。"},
      {instance::SpriteNumBox, "99", "画像No.の指定に該当する画像がないため、変更しませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    debug.clear();
    AnswerDialogs({"ok"});
    TypeInto(Row(torso, c.box), c.typed);
    Click(Row(head, instance::ImageButton));
    Step();
    ASSERT_TRUE(Running()) << errors;
    EXPECT_EQ(Said(c.said), 1);
  }
  EXPECT_EQ(N(Holder(data, torso), instance::Parent), parent);
  EXPECT_EQ(N(Holder(data, torso), instance::Sprite), sprite);
}

// The torso unticked and moved down: the torso stays hidden and the part
// that took its old place is shown (before, the tick stayed on the row, so
// the torso came back and its neighbour vanished); moved up again, the
// same.
TEST_F(RigEditorFieldsTest, TheVisibilityTickMovesWithItsPart) {
  DesignerCopy("Work");
  Enter({"Work", ""});
  CObjInstance* doll = Doll(0);
  CObjInstance* data = Data(doll);
  const int torso = PartWithPicture(data, "/torso[a].spr");
  const std::string below = PictureOf(data, torso + 1);
  Click(Row(torso, instance::IsVisibleBox));
  SelectPart(torso);
  Step();
  ASSERT_EQ(Real(Part(doll, torso), "visible"), 0);
  ASSERT_EQ(Sel(instance::EditPartNum), torso);
  // The part instance that draws a picture, by picture.
  auto shown = [&](const std::string& picture) {
    const int at = PartWithPicture(data, picture);
    return Real(Part(doll, at), "visible") > 0.5 && N(Widget(Row(at, instance::IsVisibleBox)), instance::Value) > 0.5;
  };
  for (int key : {40, 38}) {  // Down, then Up
    SCOPED_TRACE(key);
    Press(key);
    Step();
    ASSERT_EQ(PictureOf(data, key == 40 ? torso + 1 : torso), "/torso[a].spr");
    EXPECT_EQ(N(Part(doll, PartWithPicture(data, "/torso[a].spr")), instance::Sprite),
              N(Holder(data, PartWithPicture(data, "/torso[a].spr")), instance::Sprite));
    EXPECT_FALSE(shown("/torso[a].spr"));
    EXPECT_TRUE(shown(below));
  }
}

}  // namespace
