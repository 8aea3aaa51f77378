// The stage editor's detail panel (its widgets, every value binding with
// the first selected element, the corner rule, the initial-offset reset)
// and its room-information panel (geometry, focus rule, image numbers,
// the speed reset).
#include <cmath>
#include <string>
#include <vector>

#include "Game/Game_StageEditorFixture.h"
#include "StageEditor/StageEditor.h"

namespace {

using namespace cvx;
using namespace game;

class StageEditorPanelsTest : public StageEditorTest {
 protected:
  double Detail() { return First(object::objMapDetailWindow)->id; }
  double Rooms() { return First(object::objMapRoomInfo)->id; }
  double Box(double panel, int32_t slot) { return F(panel, slot); }
  double BoxAt(double panel, int32_t slot, int i) { return Num(Read(SlotOf(panel, slot), i)); }
  // A box given the focus with typed text; the panel writes it in the next
  // step.
  void Type(double box, const char* text) {
    Set(box, instance::isFocus, 1);
    Set(box, instance::Edited, 1);
    Set(box, instance::Value, text);
    EXPECT_TRUE(Step(1)) << errors;
  }
  void Leave(double box) {
    Set(box, instance::isFocus, 0);
    EXPECT_TRUE(Step(1)) << errors;
  }
  // Every widget below a widget.
  int Count(double parent, int32_t object) {
    int n = 0;
    for (CObjInstance* w : Instances(object::objUIElement)) {
      double p = Num(Slot(w, instance::Parent));
      for (int depth = 0; depth < 8 && p > 0; ++depth) {
        if (p == parent) {
          n += object < 0 || w->objectIndex == object;
          break;
        }
        p = F(p, instance::Parent);
      }
    }
    return n;
  }
};

TEST_F(StageEditorPanelsTest, TheDetailPanelHas69WidgetsAndItsWindowIs322High) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double d = Detail();
  EXPECT_EQ(Count(d, -1), 69);
  EXPECT_EQ(Count(d, object::objLabel), 25);
  EXPECT_EQ(Count(d, object::objInputBox), 35);
  EXPECT_EQ(Count(d, object::objCheckBox), 7);
  EXPECT_EQ(Count(d, object::objButton), 1);
  EXPECT_EQ(Count(d, object::objImage), 1);
  EXPECT_EQ(F(F(editor, instance::MapPartsInfoWindow), instance::Height), 322);
  EXPECT_EQ(F(d, instance::Width), 0);
  EXPECT_EQ(F(d, instance::PreSelectedObject), -4);
  // Positions within the panel: the first wind row's boxes, the global wind
  // row beside the local one.
  const double panelX = B(d, "x"), panelY = B(d, "y");
  for (int c = 0; c < 4; ++c) {
    const int32_t cols[] = {instance::WindRateBox, instance::WindRestBox, instance::WindDumpBox, instance::WindRandBox};
    const double box = BoxAt(d, cols[c], 0);
    EXPECT_EQ(B(box, "x") - panelX, 226 + 32 * c);
    EXPECT_EQ(B(box, "y") - panelY, 202);
    EXPECT_EQ(F(box, instance::Width), 28);
  }
  EXPECT_EQ(B(Box(d, instance::IsGlobalWindBox), "x") - panelX, 274 + 72);
  EXPECT_EQ(B(Box(d, instance::IsGlobalWindBox), "y") - panelY, 150);
  EXPECT_EQ(B(Box(d, instance::WindRotRandBox), "y") - panelY, 282);
  EXPECT_EQ(F(Box(d, instance::DrawOrderBox), instance::Width), 64);
  EXPECT_EQ(stageeditor::DetailBindingCount(), 17 + 4 * 5 + 8);
}

// Each binding shows the first selected element's value and writes what is
// typed into it.
TEST_F(StageEditorPanelsTest, EveryDetailBindingShowsAndWritesTheFirstSelectedElement) {
  ASSERT_TRUE(StartEditor()) << errors;
  Set(F(editor, instance::MapPartsInfoWindow), instance::Available, 1);
  ASSERT_TRUE(Settle());
  const double d = Detail();
  const double sprite = Sprite(40, 20, 5, 6);
  const double t = Tile(600, 400, sprite), other = Tile(700, 500, sprite);
  Set(t, instance::ParentBendRate, 0.25);
  Set(t, instance::BlendMode, 2);
  Set(t, instance::Angle, 1.2345);
  Select({t, other});
  ASSERT_TRUE(Step(1));
  struct Shown { int32_t box; std::string text; };
  for (const Shown& s : std::vector<Shown>{{instance::ParentBindRateBox, "0.250"},
                                           {instance::RotateBox, "1.23"},
                                           {instance::ScrollXBox, "1.00"},
                                           {instance::SlowRateBox, "1.000"},
                                           {instance::SpeedXBox, "0.00"},
                                           {instance::PosXBox, "600"},
                                           {instance::RotPosXBox, "5"},
                                           {instance::RotPosYBox, "6"}})
    EXPECT_EQ(Text(Box(d, s.box), instance::Value), s.text) << s.box;
  EXPECT_EQ(F(Box(d, instance::IsAddBlendModeBox), instance::Value), 0);  // blend mode 2
  EXPECT_EQ(F(Box(d, instance::RepeatYBox), instance::Value), 1);
  EXPECT_EQ(Text(BoxAt(d, instance::WindRestBox, 3), instance::Value), "0.500");

  struct Typed { int32_t box; const char* text; int32_t field; double want; };
  for (const Typed& c : std::vector<Typed>{{instance::ParentBindRateBox, "1.23456", instance::ParentBendRate, 1.234},
                                           {instance::RotateBox, "1.2345", instance::Angle, 1.23},
                                           {instance::PosXBox, "120", instance::PosX, 120},
                                           {instance::ScrollYBox, "-0.75", instance::ScrollY, -0.75},
                                           {instance::SlowRateBox, "0", instance::SlowRate, 0},
                                           {instance::SpeedXBox, "2.5", instance::SpdH, 2.5}}) {
    Type(Box(d, c.box), c.text);
    EXPECT_NEAR(F(t, c.field), c.want, 1e-9) << c.text;
    Leave(Box(d, c.box));
  }
  EXPECT_EQ(F(other, instance::SpdH), 0);  // only the first selected element
  Type(Box(d, instance::ScaleXBox), "0");   // a scale of 0 while typing is harmless
  EXPECT_EQ(B(t, "image_xscale"), 0);
  ASSERT_TRUE(Step(3)) << errors;
  Leave(Box(d, instance::ScaleXBox));
  Type(Box(d, instance::AnimSpdBox), "0.1259");
  EXPECT_NEAR(B(t, "image_speed"), 0.125, 1e-6);
  Type(Box(d, instance::DrawOrderBox), "3");
  EXPECT_EQ(F(t, instance::Layer), 3);
  EXPECT_EQ(B(t, "depth"), 100003);
  Leave(Box(d, instance::DrawOrderBox));
  EXPECT_EQ(Text(Box(d, instance::DrawOrderBox), instance::Value), "3");
  // The origin of the element's sprite, rounded to a whole pixel.
  Type(Box(d, instance::RotPosXBox), "2.7");
  EXPECT_EQ(Num(Fn(vxf_sprite_get_xoffset, sprite)), 3);
  EXPECT_EQ(Num(Fn(vxf_sprite_get_yoffset, sprite)), 6);
  Leave(Box(d, instance::RotPosXBox));
  // Blend box ticked: mode 1.
  Set(Box(d, instance::IsAddBlendModeBox), instance::Value, 1);
  Set(Box(d, instance::IsAddBlendModeBox), instance::isFocus, 1);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(t, instance::BlendMode), 1);
  Leave(Box(d, instance::IsAddBlendModeBox));
  // A corner's rate box: 1.2345 keeps three decimals.
  Type(BoxAt(d, instance::WindRateBox, 1), "1.2345");
  EXPECT_NEAR(Num(Read(SlotOf(t, instance::WindTransAnimRate), 1)), 1.234, 1e-9);
  // An element without a sprite shows -1 as its origin.
  SetB(t, "sprite_index", -1);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Text(Box(d, instance::RotPosXBox), instance::Value), "-1");
}

// Another element first in the selection: every box loses the focus, so
// nothing typed for one element reaches the next.
TEST_F(StageEditorPanelsTest, ASelectionChangeTakesTheFocusFromEveryBox) {
  ASSERT_TRUE(StartEditor()) << errors;
  Set(F(editor, instance::MapPartsInfoWindow), instance::Available, 1);
  ASSERT_TRUE(Settle());
  const double d = Detail();
  const double a = Tile(600, 400, sprite::sprBlock), b = Tile(700, 400, sprite::sprBlock);
  Select({a});
  ASSERT_TRUE(Step(1));
  Type(Box(d, instance::SpeedXBox), "4");
  EXPECT_EQ(F(a, instance::SpdH), 4);
  Set(Box(d, instance::RepeatXBox), instance::isFocus, 1);
  Select({b});
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(b, instance::SpdH), 0);
  EXPECT_EQ(F(b, instance::RepeatH), 1);
  EXPECT_EQ(F(Box(d, instance::SpeedXBox), instance::isFocus), 0);
  EXPECT_EQ(F(Box(d, instance::RepeatXBox), instance::isFocus), 0);
  EXPECT_EQ(F(d, instance::PreSelectedObject), b);
  // Nothing selected: nothing written, the thumbnail blank.
  Select({});
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(d, instance::PreSelectedObject), -4);
  EXPECT_EQ(F(F(d, instance::Image), instance::Sprite), 0);
}

// The corner rule, and the thumbnail's size rule on the 160 x 120 button.
TEST_F(StageEditorPanelsTest, TheCornerRuleAndTheThumbnail) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double d = Detail();
  const double t = Tile(600, 400, Sprite(200, 100));
  Elem(Slot(Of(t), instance::WindTransAnimRate), 2) = 0.5;
  Elem(Slot(Of(t), instance::WindTransAnimRest), 2) = 0;
  Elem(Slot(Of(t), instance::WindTransAnimDump), 2) = 0.3;
  Elem(Slot(Of(t), instance::WindTransAnimRest), 1) = 0;  // rate 0: stays
  Select({t});
  ASSERT_TRUE(Step(1));
  EXPECT_NEAR(Num(Read(SlotOf(t, instance::WindTransAnimRest), 2)), 0.1, 1e-12);
  EXPECT_NEAR(Num(Read(SlotOf(t, instance::WindTransAnimDump), 2)), 0.3, 1e-12);
  EXPECT_EQ(Num(Read(SlotOf(t, instance::WindTransAnimRest), 1)), 0);
  const double image = F(d, instance::Image);
  EXPECT_EQ(F(image, instance::Sprite), B(t, "sprite_index"));
  EXPECT_NEAR(B(image, "image_xscale"), 0.5, 1e-9);
}

// "初期位置へ移動" ticked: every tile's speed offsets are 0 after each step.
TEST_F(StageEditorPanelsTest, TheInitialOffsetBoxHoldsTilesAtTheirPlaces) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double t = Tile(600, 400, sprite::sprBlock);
  Set(t, instance::SpdH, 5);
  ASSERT_TRUE(Step(2));
  EXPECT_GT(F(t, instance::SpdOffsetX), 0);
  Set(F(Detail(), instance::InitOffsetBox), instance::Value, 1);
  ASSERT_TRUE(Step(2));
  EXPECT_EQ(F(t, instance::SpdOffsetX), 0);
  EXPECT_EQ(F(t, instance::SpdOffsetY), 0);
}

// Eight rows at y = 26 + 52i, 430 x 48, the last ending at 438.
TEST_F(StageEditorPanelsTest, TheRoomInformationPanelsRows) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double r = Rooms();
  EXPECT_EQ(F(r, instance::Width), 0);
  EXPECT_EQ(F(r, instance::Height), 0);
  for (int i = 0; i < 8; ++i) {
    const double base = BoxAt(r, instance::BaseButton, i);
    EXPECT_EQ(F(base, instance::PosY), 26 + 52 * i);
    EXPECT_EQ(F(base, instance::Width), 430);
    EXPECT_EQ(F(base, instance::Height), 48);
    EXPECT_EQ(F(BoxAt(r, instance::ImageButton, i), instance::Width), 40);
    EXPECT_EQ(Text(BoxAt(r, instance::SpdResetButton, i), instance::Value), "元に戻す");
  }
  EXPECT_EQ(F(BoxAt(r, instance::BaseButton, 7), instance::PosY) + 48, 438);
  const double panelX = B(r, "x");
  const int32_t header[] = {instance::RoomSizeXBox, instance::RoomSizeYBox, instance::ScrollLimitXMinBox,
                            instance::ScrollLimitXMaxBox, instance::ScrollLimitYMinBox, instance::ScrollLimitYMaxBox};
  const double xs[] = {79, 119, 260, 300, 361, 401};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(B(Box(r, header[k]), "x") - panelX, xs[k]) << k;
}

// The focused box writes its leading number (an empty box 0, where the
// field holds it); the others show the stage; an image number picks a background from the stage's list
// and a number outside it is refused; the reset button zeroes the drift.
TEST_F(StageEditorPanelsTest, TheRoomInformationBindings) {
  ASSERT_TRUE(StartEditor()) << errors;
  Set(F(editor, instance::RoomInfoWindow), instance::Available, 1);
  ASSERT_TRUE(Settle());
  const double r = Rooms();
  const double data = F(editor, instance::EditTarget);
  EXPECT_EQ(Text(Box(r, instance::RoomSizeXBox), instance::Value), "640");
  Type(Box(r, instance::RoomSizeXBox), "12abc");
  EXPECT_EQ(F(data, instance::StageWidth), 12);
  // An emptied box reads 0: a stage of no width is not taken (nor below).
  Type(Box(r, instance::RoomSizeXBox), "");
  EXPECT_EQ(F(data, instance::StageWidth), 12);
  Leave(Box(r, instance::RoomSizeXBox));
  Type(Box(r, instance::ScrollLimitXMinBox), "");
  EXPECT_EQ(F(data, instance::ScrollLimitXMin), 0);
  Leave(Box(r, instance::ScrollLimitXMinBox));
  Elem(cvx::Global(global::background_offsetx), 2) = 0.5;
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Text(BoxAt(r, instance::PosXBox, 2), instance::Value), "0.50");

  // With no background in the stage's list a committed number says there is
  // no picture (not a range from 0 to -1).
  {
    const double empty = BoxAt(r, instance::ImageBox, 3);
    AnswerDialogs({"ok"});
    Type(empty, "0");
    Set(empty, instance::isFocus, 0);
    Set(empty, instance::Edited, 1);
    Set(empty, instance::Decide, 1);
    ASSERT_TRUE(Step(1)) << errors;
    EXPECT_NE(debug.find("背景画像がありません。"), std::string::npos) << debug;
    EXPECT_EQ(debug.find("画像番号は 0 から -1 までです。"), std::string::npos);
    Set(empty, instance::Decide, 0);
    Set(empty, instance::Edited, 0);
  }
  // Two backgrounds in the stage's list.
  const double b0 = Num(Fn(vxf_background_create_colour, 16, 16, 255));
  const double b1 = Num(Fn(vxf_background_create_colour, 16, 16, 65280));
  Fn(vxf_ds_list_add, SlotOf(data, instance::BackSpriteData), b0);
  Fn(vxf_ds_list_add, SlotOf(data, instance::BackSpriteData), b1);
  ASSERT_TRUE(Step(2));  // the image list makes their thumbnails
  Type(BoxAt(r, instance::ImageBox, 3), "1");
  EXPECT_EQ(Real(Of(r), "background_index", 3), b1);
  EXPECT_EQ(Real(Of(r), "background_visible", 3), 1);
  Leave(BoxAt(r, instance::ImageBox, 3));
  EXPECT_EQ(Text(BoxAt(r, instance::ImageBox, 3), instance::Value), "1");
  // 5 is outside the list: the layer keeps its image and stays shown; the
  // commit says so.
  ASSERT_TRUE(Step(1));
  const double box = BoxAt(r, instance::ImageBox, 3);
  Type(box, "5");
  EXPECT_EQ(Real(Of(r), "background_index", 3), b1);
  EXPECT_EQ(Real(Of(r), "background_visible", 3), 1);
  AnswerDialogs({"ok"});
  Set(box, instance::isFocus, 0);
  Set(box, instance::Edited, 1);
  Set(box, instance::Decide, 1);
  ASSERT_TRUE(Step(1)) << errors;
  EXPECT_NE(debug.find("画像番号は 0 から 1 までです。"), std::string::npos);
  EXPECT_EQ(Real(Of(r), "background_index", 3), b1);
  // The speed reset.
  Elem(cvx::Global(global::background_spd_offsetx), 4) = 30;
  Set(BoxAt(r, instance::SpdResetButton, 4), instance::isClicked, 1);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Num(Read(cvx::Global(global::background_spd_offsetx), 4)), 0);
}

}  // namespace
