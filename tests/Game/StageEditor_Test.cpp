// The stage editor's controller: its state and windows after set-up, and
// the first sections of its step (changes flag, save, start marker, mouse
// facts, show flags, zoom) driven by scripted input.
#include <string>
#include <vector>

#include "Game/Game_StageEditorFixture.h"

namespace {

using namespace cvx;
using namespace game;

TEST_F(StageEditorTest, SetUpGivesTheStartStateAndTheLauncher) {
  ASSERT_TRUE(StartEditor()) << errors;
  struct Field { int32_t slot; double value; };
  for (const Field& f : std::vector<Field>{{instance::VisibleWindow, 1}, {instance::SaveFlag, 1},
                                           {instance::OverlapIndex, 0}, {instance::MouseMovedAfterClick, 0},
                                           {instance::RotateHandleObj, -4}, {instance::RotateHandleX, -99999},
                                           {instance::ScaleHandleObj, -4}, {instance::ScaleHandleY, -99999},
                                           {instance::IsShowBlock, 1}, {instance::IsShowTile, 1},
                                           {instance::RoomInfoWindow_LocalVisible, 0},
                                           {instance::MapSpriteListWindow_LocalVisible, 0}})
    EXPECT_EQ(F(editor, f.slot), f.value) << f.slot;
  for (int32_t list : {instance::CopyBuffer, instance::CopyOffsetX, instance::CopyOffsetY, instance::SelectedObject}) {
    CObjInstance* s = tracker;
    EXPECT_TRUE(Truth(Builtin(&s, &s, vxf_ds_exists, SlotOf(editor, list), 2))) << list;
  }
  EXPECT_TRUE(Alive(F(editor, instance::EditTarget)));
  EXPECT_EQ(Of(F(editor, instance::EditTarget))->objectIndex, object::objMapData);

  // The three Launcher buttons, each with its caption at (4, 4) inside it.
  const double launcher = F(F(editor, instance::MapRoomInfoButton), instance::Parent);
  EXPECT_EQ(Text(launcher, instance::Title), "Launcher");
  EXPECT_EQ(F(launcher, instance::Width), 160);
  EXPECT_EQ(F(launcher, instance::Height), 96);
  struct Button { int32_t slot; double x; const char* caption; };
  for (const Button& b : std::vector<Button>{{instance::MapRoomInfoButton, 8, "背景"},
                                             {instance::MapDetailInfoButton, 44, "詳細"},
                                             {instance::MapSpriteListButton, 80, "画像"}}) {
    const double button = F(editor, b.slot);
    EXPECT_EQ(F(button, instance::Parent), launcher);
    EXPECT_EQ(F(button, instance::PosX), b.x);
    EXPECT_EQ(F(button, instance::PosY), 24);
    EXPECT_EQ(F(button, instance::Width), 32);
    EXPECT_EQ(F(button, instance::Height), 24);
    int captions = 0;
    for (CObjInstance* label : Instances(object::objLabel)) {
      if (Num(Slot(label, instance::Parent)) != button) continue;
      ++captions;
      EXPECT_EQ(ValueText(Local(Slot(label, instance::Text))), b.caption);
      EXPECT_EQ(Num(Slot(label, instance::PosX)), 4);
      EXPECT_EQ(Num(Slot(label, instance::PosY)), 4);
    }
    EXPECT_EQ(captions, 1) << b.caption;
  }
  // The wind boxes on the wind row, the check box beside the camera label.
  const double windRow = F(F(editor, instance::GlobalWindXBox), instance::Parent);
  EXPECT_EQ(Text(windRow, instance::Text), "グローバル風");
  EXPECT_EQ(F(windRow, instance::PosY), 56);
  EXPECT_EQ(F(F(editor, instance::GlobalWindYBox), instance::Parent), windRow);
  EXPECT_EQ(F(F(editor, instance::GlobalWindXBox), instance::PosX), 64);
  EXPECT_EQ(F(F(editor, instance::GlobalWindYBox), instance::PosX), 100);
  EXPECT_EQ(F(F(editor, instance::GlobalWindXBox), instance::Width), 32);
  const double cameraRow = F(F(editor, instance::IsGameCameraBox), instance::Parent);
  EXPECT_EQ(Text(cameraRow, instance::Text), "ゲームカメラ");
  EXPECT_EQ(F(cameraRow, instance::PosY), 76);
  EXPECT_EQ(F(F(editor, instance::IsGameCameraBox), instance::PosX), 72);

  // The tool windows exist, hidden; the image list sits in its window (its
  // rows' grid sets its height: 164 without rows), the detail panel's rows
  // make their window 322 high.
  struct Window { int32_t slot; double at, width, height; const char* title; };
  for (const Window& w : std::vector<Window>{{instance::MapSpriteListWindow, 50, 282, 164, "画像リスト"},
                                             {instance::MapPartsInfoWindow, 82, 380, 322, "MapParts Information"},
                                             {instance::RoomInfoWindow, 114, 456, 464, "Room Information"}}) {
    const double window = F(editor, w.slot);
    EXPECT_EQ(Text(window, instance::Title), w.title);
    EXPECT_EQ(F(window, instance::Available), 0) << w.title;
    EXPECT_EQ(F(window, instance::Width), w.width);
    EXPECT_EQ(F(window, instance::Height), w.height);
    EXPECT_EQ(F(window, instance::PosX), w.at);
  }
  EXPECT_EQ(F(F(editor, instance::MapSpriteList), instance::Parent), F(editor, instance::MapSpriteListWindow));
  EXPECT_EQ(F(F(editor, instance::MapSpriteList), instance::Width), 265);
  ASSERT_NE(First(object::objMapDetailWindow), nullptr);
  EXPECT_EQ(Num(Slot(First(object::objMapDetailWindow), instance::Parent)), F(editor, instance::MapPartsInfoWindow));
  ASSERT_NE(First(object::objMapRoomInfo), nullptr);
  EXPECT_EQ(Num(Slot(First(object::objMapRoomInfo), instance::Parent)), F(editor, instance::RoomInfoWindow));
  EXPECT_TRUE(Step(2)) << errors;
}

// A cancelled save leaves the stage counted as unsaved, so leaving still
// asks; a held mouse button or a number key marks a change.
TEST_F(StageEditorTest, TheChangesFlagFollowsInputAndOnlyAWrittenSaveClearsIt) {
  ASSERT_TRUE(StartEditor()) << errors;
  ASSERT_TRUE(Step(1));
  Set(editor, instance::SaveFlag, 0);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(editor, instance::SaveFlag), 0);
  KeyDown(65);  // "A" types no number
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(editor, instance::SaveFlag), 0);
  KeyUp(65);
  KeyDown(55);  // "7"
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(editor, instance::SaveFlag), 1);
  KeyUp(55);
  Set(editor, instance::SaveFlag, 0);
  MouseDown(1, 900, 600);
  ASSERT_TRUE(Step(1));
  MouseUp(1, 900, 600);
  EXPECT_EQ(F(editor, instance::SaveFlag), 1);

  AnswerDialogs({"<cancel>"});
  KeyDown(17);
  KeyDown(83);
  ASSERT_TRUE(Step(1)) << errors;
  KeyUp(83);
  KeyUp(17);
  EXPECT_EQ(F(editor, instance::SaveFlag), 1);
}

TEST_F(StageEditorTest, ControlHPlacesAndMovesTheStartMarker) {
  ASSERT_TRUE(StartEditor()) << errors;
  ASSERT_EQ(First(object::objStartPosition), nullptr);
  MouseMove(300, 200);
  ASSERT_TRUE(Step(1));
  KeyDown(17);
  KeyDown(72);
  ASSERT_TRUE(Step(1)) << errors;
  KeyUp(72);
  CObjInstance* marker = First(object::objStartPosition);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(Num(Var(marker, vxv_x)), B(mouse, "x"));
  EXPECT_EQ(Num(Var(marker, vxv_y)), B(mouse, "y"));
  MouseMove(500, 260);
  ASSERT_TRUE(Step(1));
  KeyDown(72);
  ASSERT_TRUE(Step(1));
  KeyUp(72);
  KeyUp(17);
  EXPECT_EQ(Instances(object::objStartPosition).size(), 1u);
  EXPECT_EQ(Num(Var(marker, vxv_x)), B(mouse, "x"));
  EXPECT_EQ(Num(Var(marker, vxv_y)), B(mouse, "y"));
  EXPECT_TRUE(Truth(Var(marker, vxv_visible)));
}

// Wheel notches change the zoom by 0.1 and keep the point under the mouse;
// the middle button returns to 1.
TEST_F(StageEditorTest, WheelAndMiddleButtonZoom) {
  ASSERT_TRUE(StartEditor()) << errors;
  CObjInstance* camera = Instance_Find(Instance_Create(0, 0, object::objCamera));
  ASSERT_NE(camera, nullptr);
  Slot(camera, instance::MaxZoom) = 3;
  MouseMove(640, 360);
  ASSERT_TRUE(Step(1));
  const double before = Num(Slot(camera, instance::my_view_xview));
  for (int i = 0; i < 3; ++i) {
    Wheel(-1);
    ASSERT_TRUE(Step(1));
  }
  EXPECT_NEAR(Num(Slot(camera, instance::Zoom)), 1.3, 1e-9);
  EXPECT_LT(Num(Slot(camera, instance::my_view_xview)), before + 1e-9);
  Wheel(1);
  ASSERT_TRUE(Step(1));
  EXPECT_NEAR(Num(Slot(camera, instance::Zoom)), 1.2, 1e-9);
  MouseDown(3, 640, 360);
  ASSERT_TRUE(Step(1));
  MouseUp(3, 640, 360);
  EXPECT_EQ(Num(Slot(camera, instance::Zoom)), 1);
}

// Space with a left drag moves the view against the mouse; without Space,
// or over a widget, the view stays.
TEST_F(StageEditorTest, SpaceDragPansTheView) {
  ASSERT_TRUE(StartEditor()) << errors;
  CObjInstance* camera = Instance_Find(Instance_Create(0, 0, object::objCamera));
  ASSERT_NE(camera, nullptr);
  MouseMove(600, 400);
  ASSERT_TRUE(Step(2));
  // The view moves by the drag in the step; the camera's next begin step
  // brings it back inside the room, so it is read right after that step.
  auto dragBy = [&](bool space, int dx, int dy, double* x, double* y) {
    if (space) KeyDown(32);
    MouseDown(1, 600, 400);
    ASSERT_TRUE(Step(1));
    MouseMove(600 + dx, 400 + dy);
    ASSERT_TRUE(Step(1)) << errors;
    *x = Num(Slot(camera, instance::my_view_xview));
    *y = Num(Slot(camera, instance::my_view_yview));
    MouseUp(1, 600 + dx, 400 + dy);
    if (space) KeyUp(32);
    ASSERT_TRUE(Step(1));
  };
  double x = 0, y = 0;
  dragBy(true, 30, 20, &x, &y);
  EXPECT_EQ(x, -30);
  EXPECT_EQ(y, -20);
  dragBy(false, 30, 20, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// Over-widget and moved facts: only 3 units right or down count as a move.
TEST_F(StageEditorTest, OnlyAMoveOfThreeRightOrDownCounts) {
  ASSERT_TRUE(StartEditor()) << errors;
  MouseMove(600, 400);
  ASSERT_TRUE(Step(2));
  struct Move { int dx, dy; double moved; };
  for (const Move& m : std::vector<Move>{{-5, 2, 0}, {0, -9, 0}, {2, 2, 0}, {3, 0, 1}, {0, 4, 1}}) {
    Set(editor, instance::MouseMovedAfterClick, 0);
    const int x = int(B(mouse, "x")), y = int(B(mouse, "y"));
    MoveAndStep(x + m.dx, y + m.dy);
    EXPECT_EQ(F(editor, instance::MouseMovedAfterClick), m.moved) << m.dx << "," << m.dy;
  }
}

// Three blocks under the mouse: one is picked, and each advance of the
// overlap index picks the next until the index wraps back to the first.
TEST_F(StageEditorTest, PickingCyclesThroughStackedElements) {
  ASSERT_TRUE(StartEditor()) << errors;
  SetMode(0);
  std::vector<double> blocks;
  for (int i = 0; i < 3; ++i) blocks.push_back(Create(400, 300, object::objBlock));
  const double away = Create(800, 300, object::objBlock);
  MouseMove(410, 310);
  std::vector<double> seen;
  for (int click = 0; click < 3; ++click) {
    Set(editor, instance::OverlapIndex, click);
    const std::vector<double> red = RedAfterStep(blocks);
    ASSERT_EQ(red.size(), 1u) << click;
    seen.push_back(red[0]);
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_NE(seen[0], seen[2]);
  EXPECT_NE(B(away, "image_blend"), 255);
  Set(editor, instance::OverlapIndex, 3);
  EXPECT_EQ(RedAfterStep(blocks), std::vector<double>{seen[0]});
  EXPECT_EQ(F(editor, instance::OverlapIndex), 0);
  // Hidden blocks (alpha 0) are still picked; background mode picks nothing
  // and leaves the index alone.
  Set(editor, instance::IsShowBlock, 0);
  EXPECT_EQ(RedAfterStep(blocks).size(), 1u);
  EXPECT_EQ(B(blocks[0], "image_alpha"), 0);
  SetMode(2);
  Set(editor, instance::OverlapIndex, 7);
  EXPECT_TRUE(RedAfterStep(blocks).empty());
  EXPECT_EQ(F(editor, instance::OverlapIndex), 7);
}

// Control+M with the left button moves every block in block mode (and
// ends the step before picking); in background mode nothing moves.
TEST_F(StageEditorTest, ControlMDragMovesEveryElementOfTheMode) {
  ASSERT_TRUE(StartEditor()) << errors;
  SetMode(0);
  const double a = Create(100, 100, object::objBlock), b = Create(600, 300, object::objBlock);
  MouseMove(400, 400);
  ASSERT_TRUE(Step(1));
  KeyDown(17);
  KeyDown(77);
  MouseDown(1, 400, 400);
  ASSERT_TRUE(Step(1));
  const double ax = F(a, instance::PosX), bx = F(b, instance::PosX), ay = F(a, instance::PosY);
  MouseMove(420, 410);
  ASSERT_TRUE(Step(1)) << errors;
  EXPECT_EQ(F(a, instance::PosX), ax + 20);
  EXPECT_EQ(F(a, instance::PosY), ay + 10);
  EXPECT_EQ(F(b, instance::PosX), bx + 20);
  SetMode(2);
  MouseMove(440, 420);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(a, instance::PosX), ax + 20);
  MouseUp(1, 440, 420);
  KeyUp(77);
  KeyUp(17);
}

}  // namespace
