// The stage editor's mouse work on the stage: placing new elements,
// selecting and stepping through stacks, dragging within the stage's
// limits, and the rotation and scale handles.
#include <cmath>
#include <string>
#include <vector>

#include "Game/Game_StageEditorFixture.h"

namespace {

using namespace cvx;
using namespace game;

class StageEditorMouseTest : public StageEditorTest {
 protected:
  // The stage's mask and tile lists hold sprite; the panel chooses entry 0.
  void Images(double sprite) {
    const double data = F(editor, instance::EditTarget);
    Fn(vxf_ds_list_add, SlotOf(data, instance::MaskSpriteData), sprite);
    Fn(vxf_ds_list_add, SlotOf(data, instance::TileSpriteData), sprite);
    Set(F(editor, instance::MapSpriteList), instance::SelectedIndex, 0);
  }
  void Click(int x, int y, std::initializer_list<int32_t> keys = {}) {
    MoveAndStep(x, y);
    for (int32_t k : keys) KeyDown(k);
    MouseDown(1, x, y);
    EXPECT_TRUE(Step(1)) << errors;
    MouseUp(1, x, y);
    for (int32_t k : keys) KeyUp(k);
    EXPECT_TRUE(Step(1)) << errors;
  }
};

// A press on empty ground with nothing selected places an element of the
// chosen image on layer 1 and selects it; background mode and an empty
// image list place nothing.
TEST_F(StageEditorMouseTest, APressOnEmptyGroundPlacesTheChosenImage) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double image = Sprite(48, 24);
  struct Case { double mode; int32_t object; };
  for (const Case& c : std::vector<Case>{{0, object::objBlock}, {1, object::objTile}}) {
    SCOPED_TRACE(c.mode);
    Select({});
    SetMode(c.mode);
    if (Instances(c.object).empty()) Images(image);
    Click(600, 400);
    const std::vector<CObjInstance*> made = Instances(c.object);
    ASSERT_EQ(made.size(), 1u);
    const double id = made[0]->id;
    EXPECT_EQ(F(id, instance::PosX), 600);
    EXPECT_EQ(F(id, instance::PosY), 400);
    EXPECT_EQ(B(id, "sprite_index"), image);
    EXPECT_EQ(B(id, "mask_index"), image);
    // A block draws itself in front of everything; a tile stays on layer 1.
    if (c.object == object::objTile) { EXPECT_EQ(B(id, "depth"), 100001); }
    EXPECT_EQ(F(id, instance::Layer), 1);
    EXPECT_EQ(Selection(), (std::vector<double>{id}));
  }
  // Background mode: nothing made, nothing selected (no noone entry).
  Select({});
  SetMode(2);
  Click(900, 600);
  EXPECT_EQ(Instances(object::objBlockBase).size(), 2u);
  EXPECT_TRUE(Selection().empty());
  // No image at the chosen place: said, nothing made, the editor goes on.
  SetMode(0);
  Set(F(editor, instance::MapSpriteList), instance::SelectedIndex, 5);
  AnswerDialogs({"ok"});
  Click(900, 600);
  EXPECT_EQ(Instances(object::objBlockBase).size(), 2u);
  EXPECT_TRUE(Selection().empty());
  EXPECT_NE(debug.find("画像の読み込みに失敗しました"), std::string::npos);
  EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

// Clicks without moving step through a stack, each element alone; Shift
// adds; Shift+Alt adds with the linked tiles; empty ground clears.
TEST_F(StageEditorMouseTest, ClicksSelectAndStepThroughAStack) {
  ASSERT_TRUE(StartEditor()) << errors;
  SetMode(0);
  std::vector<double> stack;
  for (int i = 0; i < 3; ++i) stack.push_back(Create(500, 400, object::objBlock));
  const double lone = Create(800, 400, object::objBlock);
  MoveAndStep(510, 410);
  Set(editor, instance::MouseMovedAfterClick, 0);
  std::vector<double> picked;
  for (int click = 0; click < 4; ++click) {
    Click(510, 410);
    const std::vector<double> s = Selection();
    ASSERT_EQ(s.size(), 1u) << click;
    picked.push_back(s[0]);
  }
  EXPECT_NE(picked[0], picked[1]);
  EXPECT_NE(picked[1], picked[2]);
  EXPECT_NE(picked[0], picked[2]);
  EXPECT_EQ(picked[3], picked[0]);
  // Shift adds; a click on a selected element keeps the selection.
  Click(810, 410, {16});
  EXPECT_EQ(Selection().size(), 2u);
  EXPECT_EQ(Selection()[1], lone);
  Click(810, 410);
  EXPECT_EQ(Selection().size(), 2u);
  // Empty ground: Shift keeps, a plain click clears and restarts the cycle.
  Click(1000, 650, {16});
  EXPECT_EQ(Selection().size(), 2u);
  Set(editor, instance::OverlapIndex, 2);
  Click(1000, 650);
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(F(editor, instance::OverlapIndex), 0);
  // Shift+Alt in tile mode: the tile with its child.
  SetMode(1);
  const double parent = Tile(300, 500, sprite::sprBlock), child = Tile(700, 600, sprite::sprBlock);
  Set(child, instance::ParentBlock, parent);
  Set(child, instance::ParentBlockDis, 400);
  Set(child, instance::ParentBlockDir, -15);
  ASSERT_TRUE(Step(1));
  Click(305, 505, {16, 18});
  EXPECT_EQ(Selection(), (std::vector<double>{parent, child}));
}

// The selection follows the held left button, each element kept in
// 0..65535 on its own; Shift holds it still.
TEST_F(StageEditorMouseTest, DraggingMovesTheSelectionWithinTheStage) {
  ASSERT_TRUE(StartEditor()) << errors;
  SetMode(0);
  const double a = Create(600, 400, object::objBlock), b = Create(900, 500, object::objBlock);
  struct Drag { double ax, bx; int dx, dy; bool shift; double wantAx, wantBx, wantDy; };
  for (const Drag& d : std::vector<Drag>{{600, 900, 25, -7, false, 625, 925, -7},
                                         {3, 900, -10, 0, false, 0, 890, 0},
                                         {600, 65530, 10, 0, false, 610, 65535, 0},
                                         {600, 900, 30, 30, true, 600, 900, 0}}) {
    Set(a, instance::PosX, 600);
    Set(a, instance::PosY, 400);
    ASSERT_TRUE(Step(1));
    MoveAndStep(610, 410);
    Select({a, b});
    Set(a, instance::PosX, d.ax);
    Set(b, instance::PosX, d.bx);
    const double ay = F(a, instance::PosY);
    if (d.shift) KeyDown(16);
    MouseDown(1, 610, 410);  // on A, already selected
    ASSERT_TRUE(Step(1));
    MoveAndStep(610 + d.dx, 410 + d.dy);
    MouseUp(1, 610 + d.dx, 410 + d.dy);
    if (d.shift) KeyUp(16);
    EXPECT_EQ(F(a, instance::PosX), d.wantAx) << d.dx;
    EXPECT_EQ(F(b, instance::PosX), d.wantBx) << d.dx;
    EXPECT_EQ(F(a, instance::PosY), ay + d.wantDy) << d.dx;
    // The drag neither drops nor adds an element, with Shift or without.
    EXPECT_EQ(Selection(), (std::vector<double>{a, b})) << d.dx;
  }
}

TEST_F(StageEditorMouseTest, HandlesStandAtTheAngleAndTheFarCorner) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double sprite = Sprite(32, 16);
  struct Case { double angle, rx, ry, sx, sy; };
  for (const Case& c : std::vector<Case>{{0, 128, 0, 32, 16}, {90, 0, -128, 16, -32}}) {
    const double t = Tile(600, 400, sprite);
    Set(t, instance::Angle, c.angle);
    MoveAndStep(1000, 650);
    Select({t});
    ASSERT_TRUE(Step(1));
    EXPECT_NEAR(F(editor, instance::RotateHandleX), 600 + c.rx, 1e-4) << c.angle;
    EXPECT_NEAR(F(editor, instance::RotateHandleY), 400 + c.ry, 1e-4);
    EXPECT_NEAR(F(editor, instance::ScaleHandleX), 600 + c.sx, 1e-4);
    EXPECT_NEAR(F(editor, instance::ScaleHandleY), 400 + c.sy, 1e-4);
    Instance_Destroy(Of(t));
  }
  // An empty selection keeps the last positions.
  Select({});
  const double rx = F(editor, instance::RotateHandleX);
  ASSERT_TRUE(Step(2));
  EXPECT_EQ(F(editor, instance::RotateHandleX), rx);
}

// The scale handle stretches along the element's own axes, on hundredths;
// the press that takes it leaves the selection alone.
TEST_F(StageEditorMouseTest, TheScaleHandleStretchesAlongTheElementsAxes) {
  ASSERT_TRUE(StartEditor()) << errors;
  SetMode(1);
  const double sprite = Sprite(64, 32);
  struct Case { double angle; int dx, dy; double xs, ys; };
  for (const Case& c : std::vector<Case>{{0, 32, 16, 1.5, 1.5}, {90, 0, -64, 2, 1}, {0, 10, 0, 1.16, 1}}) {
    SCOPED_TRACE(c.angle);
    const double t = Tile(500, 300, sprite);
    Set(t, instance::Angle, c.angle);
    MoveAndStep(1000, 650);
    Select({t});
    ASSERT_TRUE(Step(1));
    const int hx = int(std::lround(F(editor, instance::ScaleHandleX)));
    const int hy = int(std::lround(F(editor, instance::ScaleHandleY)));
    MoveAndStep(hx, hy);
    MouseDown(1, hx, hy);
    ASSERT_TRUE(Step(1));
    EXPECT_EQ(F(editor, instance::ScaleHandleObj), t);
    EXPECT_EQ(Selection(), (std::vector<double>{t}));
    MoveAndStep(hx + c.dx, hy + c.dy);
    EXPECT_NEAR(B(t, "image_xscale"), c.xs, 1e-6);
    EXPECT_NEAR(B(t, "image_yscale"), c.ys, 1e-6);
    EXPECT_EQ(F(t, instance::PosX), 500);  // the handle holds the drag off
    MouseUp(1, hx + c.dx, hy + c.dy);
    ASSERT_TRUE(Step(1));
    EXPECT_EQ(F(editor, instance::ScaleHandleObj), -4);
    Instance_Destroy(Of(t));
  }
}

// The rotation handle points the element at the mouse, relative to the
// parent's drawn angle.
TEST_F(StageEditorMouseTest, TheRotationHandleTurnsRelativeToTheParent) {
  ASSERT_TRUE(StartEditor()) << errors;
  SetMode(1);
  const double parent = Tile(300, 600, sprite::sprBlock);
  Set(parent, instance::Angle, 30);
  const double t = Tile(500, 300, Sprite(40, 20));
  Set(t, instance::ParentBlock, parent);
  Set(t, instance::ParentBlockDis, std::hypot(200.0, 300.0));
  Set(t, instance::ParentBlockDir, std::atan2(300.0, 200.0) * 180 / M_PI - 30);
  MoveAndStep(1000, 650);
  Select({t});
  ASSERT_TRUE(Step(2));
  const int hx = int(std::lround(F(editor, instance::RotateHandleX)));
  const int hy = int(std::lround(F(editor, instance::RotateHandleY)));
  MoveAndStep(hx, hy);
  MouseDown(1, hx, hy);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(editor, instance::RotateHandleObj), t);
  MoveAndStep(int(std::lround(B(t, "x"))) + 200, int(std::lround(B(t, "y"))));
  EXPECT_NEAR(F(t, instance::Angle), -30, 0.5);
  MouseUp(1, 0, 0);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(editor, instance::RotateHandleObj), -4);
}

}  // namespace
