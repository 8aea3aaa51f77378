// The stage editor's selection and copy scripts, and its element commands
// driven by keys and the right button: wind reset, linking, copy, paste
// and delete, with exact element values.
#include <cmath>
#include <string>
#include <vector>

#include "Game/Game_StageEditorFixture.h"
#include "StageEditor/StageEditor.h"

namespace {

using namespace cvx;
using namespace game;

class StageEditorSelectTest : public StageEditorTest {
 protected:
  // Parents: child's ParentBlock = parent.
  void Link(double child, double parent) { Set(child, instance::ParentBlock, parent); }
  double Corner(double id, int32_t slot, int i) { return Num(Read(SlotOf(id, slot), i)); }
};

TEST_F(StageEditorSelectTest, SelectAddsOnceAndChildrenFollowTheirParentDepthFirst) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double block = Create(0, 0, object::objBlock);
  const double a = Tile(10, 0, sprite::sprBlock), b = Tile(20, 0, sprite::sprBlock), c = Tile(30, 0, sprite::sprBlock);
  const double blockChild = Create(40, 0, object::objBlock);
  Link(a, block), Link(b, block), Link(c, a), Link(blockChild, block);
  Run(cvx_Script_selectBlock, a);
  Run(cvx_Script_selectBlock, a);
  EXPECT_EQ(Selection(), (std::vector<double>{a}));
  Select({});
  Run(cvx_Script_selectAllChildBlock, block);
  // The block, then its tiles in the runner's order, A's child C right
  // after A; a block is never a child.
  std::vector<double> s = Selection();
  const std::vector<double> aFirst{block, a, c, b}, bFirst{block, b, a, c};
  EXPECT_TRUE(s == aFirst || s == bFirst) << s.size();
  // A chain that loops (a stage file can hold one) ends, each element once,
  // and an element already selected is not added twice.
  Link(a, c);
  Select({c});
  Run(cvx_Script_selectAllChildBlock, a);
  EXPECT_EQ(Selection(), (std::vector<double>{c, a}));
  Select({});
  Run(cvx_Script_selectAllChildBlock, -4);
  EXPECT_TRUE(Selection().empty());
}

TEST_F(StageEditorSelectTest, ACopyCarriesTheEditorFieldsOfItsKind) {
  ASSERT_TRUE(StartEditor()) << errors;
  // A block: rows 1 to 10 only.
  const double block = Create(50, 60, object::objBlock);
  const std::vector<int32_t> common = {instance::PosX,    instance::PosY,    instance::Angle, instance::RepeatH,
                                       instance::RepeatV, instance::ScrollX, instance::ScrollY, instance::SpdH,
                                       instance::SpdV,    instance::ThroughFloor};
  for (size_t i = 0; i < common.size(); ++i) Set(block, common[i], 100 + double(i));
  SetB(block, "image_xscale", 2);
  Set(block, instance::OffsetX, 9);
  const double bc = Num(Run(cvx_Script_copyMapElement, block));
  ASSERT_TRUE(Alive(bc));
  EXPECT_NE(bc, block);
  for (size_t i = 0; i < common.size(); ++i) EXPECT_EQ(F(bc, common[i]), 100 + double(i)) << i;
  EXPECT_EQ(B(bc, "image_xscale"), 2);     // built-ins come with the copy
  EXPECT_EQ(F(bc, instance::ParentBlock), -4);

  // A tile with a parent, a blend mode and distinct corners.
  const double parent = Tile(0, 0, sprite::sprBlock);
  const double tile = Tile(70, 80, sprite::sprBlock);
  Link(tile, parent);
  Set(tile, instance::BlendMode, 2);
  Set(tile, instance::ParentBlockDir, 33);
  Set(tile, instance::ParentBlockDis, 44);
  Set(tile, instance::ParentBendRate, 0.5);
  Set(tile, instance::SlowRate, 0.25);
  Set(tile, instance::IsLocalWind, 1);
  for (int i = 0; i < 4; ++i) {
    Elem(Slot(Of(tile), instance::CornerPosX), i) = 1000 + i;
    Elem(Slot(Of(tile), instance::WindTransAnimRest), i) = 0.1 * i;
    Elem(Slot(Of(tile), instance::CurrentLocalWindY), i) = -i;
  }
  const double listed = Num(Fn(vxf_ds_list_size, cvx::Global(global::MapTileList)));
  const double tc = Num(Run(cvx_Script_copyMapElement, tile));
  ASSERT_TRUE(Alive(tc));
  EXPECT_EQ(F(tc, instance::ParentBlock), -4);
  EXPECT_EQ(F(tc, instance::BlendMode), 0);
  EXPECT_EQ(F(tc, instance::ParentBlockDir), 33);
  EXPECT_EQ(F(tc, instance::ParentBlockDis), 44);
  EXPECT_EQ(F(tc, instance::ParentBendRate), 0.5);
  EXPECT_EQ(F(tc, instance::SlowRate), 0.25);
  EXPECT_EQ(F(tc, instance::IsLocalWind), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Corner(tc, instance::CornerPosX, i), 1000 + i);
    EXPECT_NEAR(Corner(tc, instance::WindTransAnimRest, i), 0.1 * i, 1e-12);
    EXPECT_EQ(Corner(tc, instance::CurrentLocalWindY, i), -i);
    EXPECT_EQ(Corner(tile, instance::CornerPosX, i), 1000 + i);  // the source is untouched
  }
  EXPECT_EQ(Num(Fn(vxf_ds_list_size, cvx::Global(global::MapTileList))), listed + 1);
  EXPECT_EQ(Num(Run(cvx_Script_copyMapElement, -4)), -4);
}

TEST_F(StageEditorSelectTest, YResetsEveryTilesWindMotionWhileHeld) {
  ASSERT_TRUE(StartEditor()) << errors;
  MouseMove(1000, 600);
  const double tile = Tile(100, 200, sprite::sprBlock);
  const double block = Create(300, 300, object::objBlock);
  ASSERT_TRUE(Step(1));
  for (int i = 0; i < 4; ++i) {
    Elem(Slot(Of(tile), instance::CornerPosX), i) = 5;
    Elem(Slot(Of(tile), instance::WindTransAnimSpdY), i) = 3;
    Elem(Slot(Of(tile), instance::WindTransAnimRate), i) = 0.7;
  }
  Set(tile, instance::WindRotAnimOffset, 12);
  Set(tile, instance::WindRotAnimSpd, 2);
  Set(block, instance::WindRotAnimSpd, 2);
  Chord({89});
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Corner(tile, instance::WindTransAnimSpdY, i), 0);
    EXPECT_NEAR(Corner(tile, instance::WindTransAnimRate, i), 0.7, 1e-12);  // settings stay
  }
  EXPECT_EQ(F(tile, instance::WindRotAnimOffset), 0);
  EXPECT_EQ(F(tile, instance::WindRotAnimSpd), 0);
  EXPECT_EQ(F(block, instance::WindRotAnimSpd), 2);
}

// Control+E in tile mode: links to the tile under the mouse, refuses a
// cycle with a message, skips the target itself, unlinks over empty ground.
TEST_F(StageEditorSelectTest, ControlELinksTheSelectionToTheTileUnderTheMouse) {
  ASSERT_TRUE(StartEditor()) << errors;
  SetMode(1);
  const double a = Tile(200, 400, sprite::sprBlock);
  const double b = Tile(400, 500, sprite::sprBlock);
  Set(a, instance::Angle, 50);
  Set(b, instance::Angle, 30);
  MouseMove(410, 510);  // over B
  ASSERT_TRUE(Step(2));
  Select({a, b});
  Chord({17, 69});
  EXPECT_EQ(F(a, instance::ParentBlock), b);
  EXPECT_EQ(F(b, instance::ParentBlock), -4);  // never its own parent
  // From B at (400, 500) drawn at 30 degrees to A at (100, 100).
  const double dir = std::atan2(100.0, -200.0) * 180 / M_PI;
  EXPECT_NEAR(F(a, instance::ParentBlockDir), dir - 30, 1e-4);
  EXPECT_NEAR(F(a, instance::ParentBlockDis), std::hypot(200.0, 100.0), 1e-4);
  EXPECT_NEAR(F(a, instance::Angle), 20, 1e-4);
  // B under A would close a cycle: refused, said once.
  ASSERT_TRUE(Step(1));
  MouseOver(a);
  Select({b});
  AnswerDialogs({"ok"});
  Chord({17, 69});
  EXPECT_EQ(F(b, instance::ParentBlock), -4);
  EXPECT_NE((debug + errors).find("Infinity-Loop Detected."), std::string::npos);
  // Over empty ground: unlinked, the measures kept.
  MouseMove(1200, 700);
  ASSERT_TRUE(Step(1));
  Select({a});
  const double angle = F(a, instance::Angle), dis = F(a, instance::ParentBlockDis);
  Chord({17, 69});
  EXPECT_EQ(F(a, instance::ParentBlock), -4);
  EXPECT_EQ(F(a, instance::Angle), angle);
  EXPECT_EQ(F(a, instance::ParentBlockDis), dis);
  // In block mode Control+E does nothing.
  SetMode(0);
  MouseMove(410, 510);
  ASSERT_TRUE(Step(1));
  Chord({17, 69});
  EXPECT_EQ(F(a, instance::ParentBlock), -4);
}

// A link to a deleted element ends the chain: the walk neither reads the
// dead element nor loops.
TEST_F(StageEditorSelectTest, TheCycleWalkStopsAtADeletedParent) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double a = Tile(0, 0, sprite::sprBlock), b = Tile(0, 0, sprite::sprBlock);
  const double gone = Tile(0, 0, sprite::sprBlock);
  Link(b, gone);
  Link(gone, b);  // a loop through an element that then goes
  Instance_Destroy(Of(gone));
  EXPECT_TRUE(stageeditor::LinkKeepsTree(a, b));
  EXPECT_FALSE(stageeditor::LinkKeepsTree(b, b));
  Link(a, b);
  EXPECT_FALSE(stageeditor::LinkKeepsTree(b, a));
  EXPECT_TRUE(stageeditor::LinkKeepsTree(a, -4));
}

TEST_F(StageEditorSelectTest, CopyAndPasteCentreTheGroupOnTheMouse) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double p = Create(100, 100, object::objBlock), q = Create(200, 300, object::objBlock);
  MouseMove(1000, 700);
  ASSERT_TRUE(Step(1));
  Select({p, q});
  Chord({17, 67});
  auto list = [&](int32_t slot) {
    std::vector<double> v;
    const Local l = SlotOf(editor, slot);
    for (double i = 0; i < Num(Fn(vxf_ds_list_size, l)); ++i) v.push_back(Num(Fn(vxf_ds_list_find_value, l, i)));
    return v;
  };
  EXPECT_EQ(list(instance::CopyBuffer), (std::vector<double>{p, q}));
  EXPECT_EQ(list(instance::CopyOffsetX), (std::vector<double>{-50, 50}));
  EXPECT_EQ(list(instance::CopyOffsetY), (std::vector<double>{-100, 100}));
  MouseMove(400, 400);
  ASSERT_TRUE(Step(1));
  ASSERT_EQ(B(mouse, "x"), 400);
  Chord({17, 86});
  const std::vector<double> first = Selection();
  ASSERT_EQ(first.size(), 2u);
  struct At { double x, y; };
  const At want[] = {{350, 300}, {450, 500}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(F(first[i], instance::PosX), want[i].x);
    EXPECT_EQ(F(first[i], instance::PosY), want[i].y);
    EXPECT_EQ(B(first[i], "x"), want[i].x);
  }
  // Again: a second, independent set becomes the selection.
  Chord({17, 86});
  const std::vector<double> second = Selection();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_NE(second[0], first[0]);
  EXPECT_TRUE(Alive(first[0]));
  // A copied element that went is skipped.
  Instance_Destroy(Of(p));
  Chord({17, 86});
  EXPECT_EQ(Selection().size(), 1u);
  // A selected element that went is left out of the copy and of its centre:
  // the one left is pasted right under the mouse.
  const double r = Create(600, 200, object::objBlock);
  Select({q, r});
  Instance_Destroy(Of(q));
  Chord({17, 67});
  EXPECT_EQ(list(instance::CopyBuffer), (std::vector<double>{r}));
  EXPECT_EQ(list(instance::CopyOffsetX), (std::vector<double>{0}));
  Chord({17, 86});
  ASSERT_EQ(Selection().size(), 1u);
  EXPECT_EQ(F(Selection()[0], instance::PosX), 400);
  EXPECT_EQ(F(Selection()[0], instance::PosY), 400);
}

TEST_F(StageEditorSelectTest, PastedChildrenFollowTheirPastedParentOrStandAlone) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double parent = Tile(100, 100, sprite::sprBlock), child = Tile(200, 100, sprite::sprBlock);
  Link(child, parent);
  Set(child, instance::Angle, 10);
  Set(child, instance::ParentBlockDis, 100);
  Set(parent, instance::Angle, 30);
  MouseMove(600, 400);
  ASSERT_TRUE(Step(2));
  ASSERT_NEAR(B(parent, "image_angle"), 30, 1e-9);
  Select({parent, child});
  Chord({17, 67});
  Chord({17, 86});
  std::vector<double> s = Selection();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(F(s[1], instance::ParentBlock), s[0]);
  EXPECT_EQ(F(s[1], instance::Angle), 10);
  EXPECT_EQ(F(s[1], instance::ParentBlockDis), 100);
  // The child alone: no parent, at the angle its source is drawn at.
  Select({child});
  Chord({17, 67});
  Chord({17, 86});
  s = Selection();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(F(s[0], instance::ParentBlock), -4);
  EXPECT_NEAR(F(s[0], instance::Angle), 40, 1e-9);
}

// The right button deletes the element under the mouse and clears the
// selection; its child tiles keep their drawn angle and their link.
TEST_F(StageEditorSelectTest, TheRightButtonDeletesTheElementUnderTheMouse) {
  ASSERT_TRUE(StartEditor()) << errors;
  SetMode(1);
  const double parent = Tile(300, 300, sprite::sprBlock), child = Tile(500, 300, sprite::sprBlock);
  Link(child, parent);
  Set(parent, instance::Angle, 25);
  Set(child, instance::Angle, 5);
  Set(child, instance::ParentBlockDis, 200);
  Set(child, instance::ParentBlockDir, -25);
  MouseMove(1000, 600);
  ASSERT_TRUE(Step(2));
  Select({child});
  // Over empty ground: the selection goes, nothing is deleted.
  MouseDown(2, 1000, 600);
  ASSERT_TRUE(Step(1));
  MouseUp(2, 1000, 600);
  EXPECT_TRUE(Selection().empty());
  EXPECT_TRUE(Alive(parent));
  const double drawn = B(parent, "image_angle");
  MouseOver(parent);
  MouseDown(2, int(B(mouse, "x")), int(B(mouse, "y")));
  ASSERT_TRUE(Step(1)) << errors;
  MouseUp(2, 0, 0);
  EXPECT_FALSE(Alive(parent));
  EXPECT_EQ(F(child, instance::ParentBlock), parent);
  EXPECT_NEAR(F(child, instance::Angle), 5 + drawn, 1e-9);
  ASSERT_TRUE(Step(2)) << errors;  // the child's update lives with the dead link
}

}  // namespace
