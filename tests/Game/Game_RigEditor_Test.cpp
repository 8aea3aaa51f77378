// The rig editor's set-up and step: prompts, rigs and windows, the order of
// the step's handlers, toggles, the wheel, dragging, rig switching,
// navigation, the pose walk and the key-frame fields.
#include <cstring>
#include <filesystem>

#include "Game/Game_RigEditorFixture.h"
#include "Object/Object_InstanceLife.h"

using namespace game;
using cvx::Local;

namespace {

class RigEditorStepTest : public RigEditorTest {};

TEST_F(RigEditorStepTest, SetUpAsksForTheRigsAndOpensTheWindows) {
  Rig("Main", 3, {{0, 10}});
  Rig("Bind", 2, {{0}});
  // A missing folder and a name leaving the rigs' folder are asked again.
  std::system(("mkdir -p '" + folder + "/data/Main'").c_str());
  Enter({"Nobody", "../Main", "Main", "Bind"});
  EXPECT_EQ(ValueText(cvx::Slot(editor, instance::MainName)), "Main");
  std::vector<double> rigs = List(cvx::Slot(editor, instance::EditTargetList));
  ASSERT_EQ(rigs.size(), 2u);
  EXPECT_EQ(rigs[0], Ed(instance::MainDoll));
  EXPECT_EQ(rigs[1], Ed(instance::BindDoll));
  EXPECT_EQ(Ed(instance::EditTarget), rigs[0]);
  EXPECT_EQ(Real(Doll(0), "xstart"), 492);
  EXPECT_EQ(Real(Doll(0), "ystart"), 224);
  EXPECT_EQ(Real(Doll(1), "xstart"), 392);
  for (int32_t slot : {instance::EditMotNum, instance::EditKeyNum, instance::EditPartNum})
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Sel(slot, i), 0);
  EXPECT_EQ(Real(First(object::objCamera), "TARGET"), rigs[0]);
  CObjInstance* clip = Widget(Ed(instance::Clipboard));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(N(clip, instance::isCopy), 0);
  EXPECT_EQ(Ed(instance::isDisplayBoundary), 1);
  EXPECT_EQ(Ed(instance::IsInterpolation), 0);
  EXPECT_EQ(Ed(instance::isPlay), 0);
  // Window geometry after the first end step.
  struct Box {
    const char* title;
    double x, y, w, h;
  };
  for (Box b : {Box{"Motion Information", 422, 50, 270, 80}, Box{"Motion Parts Information", 422, 150, 240, 320},
                Box{"パーツリスト", 707, 50, 270, 56 * 3 + 68}, Box{"画像リスト", 985, 50, 282, 68}}) {
    SCOPED_TRACE(b.title);
    CObjInstance* w = Window(b.title);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Real(w, "x"), b.x);
    EXPECT_EQ(Real(w, "y"), b.y);
    EXPECT_EQ(N(w, instance::Width), b.w);
    EXPECT_EQ(N(w, instance::Height), b.h);
  }
  CObjInstance* add = Widget(Ed(instance::AddFrameButton));
  EXPECT_EQ(Real(add, "x"), 622);
  EXPECT_EQ(Real(add, "y"), 86);
  EXPECT_EQ(N(add, instance::Width), 32);
  CObjInstance* bar = First(object::objKeyFrameBar);
  EXPECT_EQ(Real(bar, "x"), 432);
  EXPECT_EQ(Real(bar, "y"), 106);
  EXPECT_EQ(N(bar, instance::Width), 250);
  CObjInstance* panel = First(object::objPartsList);
  std::vector<double> rows = List(cvx::Slot(panel, instance::PartInfoButton));
  ASSERT_EQ(rows.size(), 3u);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(Real(Widget(rows[n]), "x"), 717);
    EXPECT_EQ(Real(Widget(rows[n]), "y"), 90 + 56 * n);
    EXPECT_EQ(N(Widget(rows[n]), instance::Width), 240);
  }
  EXPECT_EQ(ValueText(cvx::Slot(Widget(Ed(instance::MotionNumValLabel)), instance::Text)), "0");
}

TEST_F(RigEditorStepTest, WithoutRigsTheEditorEditsNothing) {
  Enter({"", ""});
  EXPECT_EQ(Ed(instance::EditTarget), -4);
  EXPECT_EQ(Ed(instance::MainDoll), -4);
  EXPECT_EQ(List(cvx::Slot(editor, instance::EditTargetList)).size(), 0u);
  for (int key : {81, 87, 65, 83, 68, 70, 33, 34, 79}) Press(key);
  Chord({17}, 67);
  Chord({17}, 86);
  EXPECT_TRUE(Running()) << errors;
  EXPECT_EQ(errors.find("Data not found."), std::string::npos);
  EXPECT_EQ(Ed(instance::isDisplayBoundary), 0);
}

TEST_F(RigEditorStepTest, OnlyTheBoundRigIsEdited) {
  Rig("Bind", 2, {{0}});
  Enter({"", "Bind"});
  EXPECT_EQ(Ed(instance::EditTarget), Ed(instance::BindDoll));
  Press(88);
  EXPECT_EQ(Sel(instance::EditPartNum), 1);
}

// The order of the step's handlers, seen in what keys pressed in one step
// do: Space ends the step before the saves; a drag and a copy act on the
// selection the step started with, the navigation after them; the pose walk
// and the labels follow the navigation in the same step.
TEST_F(RigEditorStepTest, HandlersRunInTheStepsOrder) {
  CObjInstance* data = Rig("Main", 2, {{0, 5, 9}});
  SetKey(data, 1, 0, 1, {{instance::mot_angle, 30}});
  Enter({"Main", ""});
  Press(88);  // part 1
  // Space and Control+S in one step: playback starts, nothing is saved.
  AnswerDialogs({folder + "/saved.motbase"});
  KeyDown(17);
  KeyDown(32);
  KeyDown(83);
  Step();
  for (int k : {17, 32, 83}) KeyUp(k);
  Step();
  EXPECT_EQ(Ed(instance::isPlay), 1);
  EXPECT_FALSE(std::filesystem::exists(folder + "/saved.motbase"));
  // Space again with S: playback stops in that step and S already moves
  // the key frame, which the pose walk and the label show at once.
  KeyDown(32);
  KeyDown(83);
  Step();
  KeyUp(32);
  KeyUp(83);
  EXPECT_EQ(Ed(instance::isPlay), 0);
  EXPECT_EQ(Sel(instance::EditKeyNum), 1);
  EXPECT_EQ(N(Doll(0), instance::Step), 5);
  EXPECT_EQ(ValueText(cvx::Slot(Widget(Ed(instance::KeyFrameValLabel)), instance::Text)), "1");
  // An Alt drag with Z in the same step turns part 1 (the part the step
  // started with) at key 1, not part 0.
  MouseMove(100, 600);
  Step();
  KeyDown(18);
  MouseDown(1, 100, 600);
  Step();
  KeyDown(90);
  MouseMove(100, 596);
  Step();
  KeyUp(90);
  MouseUp(1, 100, 596);
  KeyUp(18);
  Step();
  EXPECT_EQ(Sel(instance::EditPartNum), 0);
  EXPECT_EQ(Key(Holder(data, 1), instance::mot_angle, 0, 1), 26);
  EXPECT_EQ(Key(Holder(data, 0), instance::mot_angle, 0, 1), 0);
  // Control+C with A in the same step copies key 1; V at key 0 pastes it.
  KeyDown(17);
  KeyDown(67);
  KeyDown(65);
  Step();
  for (int k : {17, 67, 65}) KeyUp(k);
  Step();
  EXPECT_EQ(Sel(instance::EditKeyNum), 0);
  Chord({17}, 86);
  EXPECT_EQ(Key(Holder(data, 1), instance::mot_angle, 0, 0), 26);
}

TEST_F(RigEditorStepTest, TogglesAndPlayback) {
  Rig("Main", 2, {{0, 10}});
  Enter({"Main", ""});
  struct Case {
    int key;
    int32_t slot;
  };
  for (Case c : {Case{79, instance::isDisplayBoundary}, Case{73, instance::IsInterpolation}, Case{32, instance::isPlay}}) {
    const double before = Ed(c.slot);
    Press(c.key);
    EXPECT_EQ(Ed(c.slot), before > 0.5 ? 0 : 1) << c.key;
    Press(c.key);
    EXPECT_EQ(Ed(c.slot), before) << c.key;
  }
  cvx::Slot(editor, instance::IsInterpolation) = 1;
  Step();
  EXPECT_EQ(N(Doll(0), instance::DrawInterpolation), 1);
  // While playing, the navigation does not run.
  Press(32);
  Press(83);
  EXPECT_EQ(Sel(instance::EditKeyNum), 0);
  Press(32);
  Press(83);
  EXPECT_EQ(Sel(instance::EditKeyNum), 1);
}

TEST_F(RigEditorStepTest, WheelStepsTheImageIndexOfPartsAboveZero) {
  CObjInstance* data = Rig("Main", 2, {{0}});
  Enter({"Main", ""});
  Wheel(1);
  Step();
  EXPECT_EQ(Key(Holder(data, 0), instance::mot_animInd, 0, 0), 0);
  Press(88);
  for (int d : {1, 1, -1}) {
    Wheel(d);
    Step();
  }
  EXPECT_EQ(Key(Holder(data, 1), instance::mot_animInd, 0, 0), 1);
  Wheel(-1);
  Step();
  Wheel(-1);
  Step();
  EXPECT_EQ(Key(Holder(data, 1), instance::mot_animInd, 0, 0), 0);
  cvx::Elem(cvx::Slot(Holder(data, 1), instance::mot_animInd), 0, 0) = -3;
  Step();
  EXPECT_EQ(Key(Holder(data, 1), instance::mot_animInd, 0, 0), 0);
}

TEST_F(RigEditorStepTest, AltDragTurnsAndControlAltMoves) {
  CObjInstance* data = Rig("Main", 2, {{0}});
  Enter({"Main", ""});
  Press(88);
  CObjInstance* part = Holder(data, 1);
  // Pointer away from every widget (the stage's lower left).
  MouseMove(100, 600);
  Step();
  KeyDown(18);
  MouseDown(1, 100, 600);
  Step();
  MouseMove(105, 597);
  Step();
  EXPECT_EQ(Key(part, instance::mot_angle, 0, 0), -3);
  EXPECT_EQ(Key(part, instance::mot_posx, 0, 0), 0);
  KeyDown(17);
  MouseMove(110, 594);
  Step();
  EXPECT_EQ(Key(part, instance::mot_posx, 0, 0), 5);
  EXPECT_EQ(Key(part, instance::mot_posy, 0, 0), -3);
  EXPECT_EQ(Key(part, instance::mot_angle, 0, 0), -3);
  // Over a widget nothing moves.
  MouseMove(717 + 100, 120);
  Step();
  MouseMove(717 + 105, 117);
  Step();
  EXPECT_EQ(Key(part, instance::mot_posx, 0, 0), 5);
  MouseUp(1, 822, 117);
  KeyUp(17);
  KeyUp(18);
  Step();
}

TEST_F(RigEditorStepTest, DCyclesTheRigAndRebuildsThePanels) {
  Rig("Main", 3, {{0}});
  Rig("Bind", 2, {{0}});
  Enter({"Main", "Bind"});
  Press(88);
  CObjInstance* panel = First(object::objPartsList);
  std::vector<double> before = List(cvx::Slot(panel, instance::PartInfoButton));
  Press(68);
  EXPECT_EQ(Ed(instance::EditTargetIndex), 1);
  EXPECT_EQ(Ed(instance::EditTarget), Ed(instance::BindDoll));
  std::vector<double> after = List(cvx::Slot(panel, instance::PartInfoButton));
  EXPECT_EQ(after.size(), 2u);
  for (double id : before) EXPECT_EQ(Widget(id), nullptr);
  EXPECT_EQ(Sel(instance::EditPartNum, 1), 0);
  Press(68);
  EXPECT_EQ(Ed(instance::EditTargetIndex), 0);
  EXPECT_EQ(Sel(instance::EditPartNum), 1);
  EXPECT_EQ(Real(First(object::objCamera), "TARGET"), Ed(instance::MainDoll));
}

TEST_F(RigEditorStepTest, NavigationStepsAndClamps) {
  Rig("Main", 3, {{0, 5, 9}, {0, 4}, {}, {0}});
  Enter({"Main", ""});
  struct Case {
    int key;
    double motion, keyFrame, part;
  };
  const Case cases[] = {
      {81, 0, 0, 0}, {65, 0, 0, 0}, {90, 0, 0, 0},   // nothing below 0
      {83, 0, 1, 0}, {83, 0, 2, 0}, {83, 0, 2, 0},   // key frames 0..2
      {87, 1, 1, 0},                                 // motion 1 has 2 keys: key pulled back
      {87, 2, -1, 0},                                // motion 2 has none: -1
      {87, 3, 0, 0}, {87, 3, 0, 0},                  // motions 0..3
      {81, 2, -1, 0}, {81, 1, 0, 0},
      {88, 1, 0, 1}, {88, 1, 0, 2}, {88, 1, 0, 2},   // parts 0..2
      {90, 1, 0, 1},
  };
  for (const Case& c : cases) {
    Press(c.key);
    EXPECT_EQ(Sel(instance::EditMotNum), c.motion) << c.key;
    EXPECT_EQ(Sel(instance::EditKeyNum), c.keyFrame) << c.key;
    EXPECT_EQ(Sel(instance::EditPartNum), c.part) << c.key;
  }
  // Q and W in one step cancel out.
  KeyDown(81);
  KeyDown(87);
  Step();
  KeyUp(81);
  KeyUp(87);
  EXPECT_EQ(Sel(instance::EditMotNum), 1);
  EXPECT_TRUE(Running()) << errors;
}

TEST_F(RigEditorStepTest, PoseWalkHoldsEachRigOnItsOwnKey) {
  CObjInstance* main = Rig("Main", 1, {{0, 10}});
  CObjInstance* bind = Rig("Bind", 1, {{0, 6}, {0, 3, 8}});
  SetKey(main, 0, 0, 1, {{instance::mot_angle, 40}});
  SetKey(bind, 0, 1, 2, {{instance::mot_angle, 25}});
  Enter({"Main", "Bind"});
  Press(83);
  Press(68);
  Press(87);
  Press(83);
  Press(83);
  Step(2);
  EXPECT_EQ(N(Doll(0), instance::Step), 10);
  EXPECT_EQ(N(Doll(1), instance::Step), 8);
  EXPECT_EQ(N(Doll(0), instance::MotionSkipFrameCounter), 0);
  EXPECT_EQ(N(Doll(1), instance::IsUpdateDrawParam), 1);
  EXPECT_NEAR(N(Part(Doll(0), 0), instance::Angle), 40, 1e-6);
  EXPECT_NEAR(N(Part(Doll(1), 0), instance::Angle), 25, 1e-6);
}

TEST_F(RigEditorStepTest, KeyFieldsShowCommitAndAddKeyFrames) {
  CObjInstance* data = Rig("Main", 3, {{0, 10, 20}, {0, 12, 18, 24}});
  cvx::Elem(cvx::Slot(data, instance::mot_skip), 1, 3) = 2.5;
  Enter({"Main", ""});
  Press(87);
  for (int i = 0; i < 3; ++i) Press(83);
  Step();
  auto text = [&](int32_t slot, int32_t field) { return ValueText(cvx::Slot(Widget(Ed(slot)), field)); };
  EXPECT_EQ(text(instance::MotionNumValLabel, instance::Text), "1");
  EXPECT_EQ(text(instance::KeyFrameValLabel, instance::Text), "3");
  EXPECT_EQ(text(instance::Input, instance::Value), "24");
  EXPECT_EQ(text(instance::InputSkipFrame, instance::Value), "2.50");
  // Typing 30 and Enter in the "KeyValue:" box stores it.
  CObjInstance* box = Widget(Ed(instance::Input));
  ClickAt(int(Real(box, "x")) + 4, int(Real(box, "y")) + 4);
  Step();
  TypeKey('3', "3");
  TypeKey('0', "0");
  Press(13);
  Step();
  EXPECT_EQ(Key(data, instance::mot_step, 1, 3), 30);
  // The add button after keys 0, 10, 20 of motion 0: key 3 at 21, skip 1.
  Press(81);
  CObjInstance* add = Widget(Ed(instance::AddFrameButton));
  ClickAt(int(Real(add, "x")) + 4, int(Real(add, "y")) + 4);
  Step();
  EXPECT_EQ(Key(data, instance::mot_step, 0, 3), 21);
  EXPECT_EQ(Key(data, instance::mot_skip, 0, 3), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Key(Holder(data, i), instance::mot_order, 0, 3), i);
  EXPECT_EQ(Sel(instance::EditKeyNum), 2);
}

}  // namespace
