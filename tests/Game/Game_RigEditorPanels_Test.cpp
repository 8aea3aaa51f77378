// The rig editor's panels by mouse and keys: the key-frame bar, the parts
// list rows and the image list.
#include <string>

#include "Game/Game_RigEditorFixture.h"
#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Readback.h"

using namespace game;
using cvx::Local;

namespace {

class RigEditorPanelTest : public RigEditorTest {};

// Keys at 0, 10 and 20 on the 250-pixel bar: lines at 0, 125 and 250; a
// press 2 pixels right of the middle line selects key 1; dragging it to 200
// pixels writes 16.
TEST_F(RigEditorPanelTest, KeyFrameBarSelectsAndDragsKeys) {
  CObjInstance* data = Rig("Main", 1, {{0, 10, 20}});
  Enter({"Main", ""});
  CObjInstance* bar = First(object::objKeyFrameBar);
  const int x = int(Real(bar, "x")), y = int(Real(bar, "y")) + 6;
  MouseMove(x + 127, y);
  Step();
  MouseDown(1, x + 127, y);
  Step(2);
  EXPECT_EQ(Sel(instance::EditKeyNum), 1);
  EXPECT_EQ(N(bar, instance::DraggedKeyFrame), 1);
  MouseMove(x + 200, y);
  Step(2);
  EXPECT_EQ(Key(data, instance::mot_step, 0, 1), 16);
  MouseUp(1, x + 200, y);
  Step(2);
  EXPECT_EQ(N(bar, instance::DraggedKeyFrame), -99999);
  // Key 0 is selected but never moved.
  MouseMove(x + 1, y);
  Step();
  MouseDown(1, x + 1, y);
  Step(2);
  MouseMove(x + 60, y);
  Step(2);
  MouseUp(1, x + 60, y);
  Step();
  EXPECT_EQ(Sel(instance::EditKeyNum), 0);
  EXPECT_EQ(Key(data, instance::mot_step, 0, 0), 0);
}

TEST_F(RigEditorPanelTest, PartRowsSelectMarkAndEditParents) {
  CObjInstance* data = Rig("Main", 3, {{0}});
  Enter({"Main", ""});
  CObjInstance* doll = Doll(0);
  // A click on the row's free part selects its part.
  CObjInstance* panel = First(object::objPartsList);
  Click(List(cvx::Slot(panel, instance::PartInfoButton))[2], 230, 46);
  EXPECT_EQ(Sel(instance::EditPartNum), 2);
  EXPECT_EQ(ValueText(cvx::Slot(Widget(Row(2, instance::NumberLabel)), instance::Text)), "No. 2");
  // The delete mark: red, then white again.
  Click(Row(1, instance::DeleteButton));
  EXPECT_EQ(N(Widget(Row(1, instance::DeleteButton)), instance::BorderColor), 255);
  Click(Row(1, instance::DeleteButton));
  EXPECT_EQ(N(Widget(Row(1, instance::DeleteButton)), instance::BorderColor), 16777215);
  // Parent 0 for part 2, on the holder and the part, the order rebuilt.
  TypeInto(Row(2, instance::ParentNumBox), "0");
  Click(Row(0, instance::ImageButton));
  EXPECT_EQ(N(Holder(data, 2), instance::Parent), 0);
  EXPECT_EQ(N(Part(doll, 2), instance::Parent), 0);
  EXPECT_EQ(List(cvx::Slot(doll, instance::ProcessOrderList)).size(), 3u);
  // Part 0 under part 2 would close a cycle: refused with a message.
  AnswerDialogs({"ok", "ok"});
  TypeInto(Row(0, instance::ParentNumBox), "2");
  Click(Row(1, instance::ImageButton));
  EXPECT_EQ(N(Holder(data, 0), instance::Parent), -4);
  EXPECT_NE((errors + debug).find("循環"), std::string::npos);
  // Part 0 as its own parent, a part that does not exist, an image number
  // past the list: each refused with a message.
  for (const char* typed : {"0", "7"}) {
    AnswerDialogs({"ok", "ok"});
    TypeInto(Row(0, instance::ParentNumBox), typed);
    Click(Row(1, instance::ImageButton));
    EXPECT_EQ(N(Holder(data, 0), instance::Parent), -4) << typed;
  }
  EXPECT_NE((errors + debug).find("該当するパーツがない"), std::string::npos);
  const double sprite = N(Holder(data, 0), instance::Sprite);
  AnswerDialogs({"ok", "ok"});
  TypeInto(Row(0, instance::SpriteNumBox), "9");
  Click(Row(1, instance::ImageButton));
  EXPECT_EQ(N(Holder(data, 0), instance::Sprite), sprite);
  EXPECT_NE((errors + debug).find("該当する画像がない"), std::string::npos);
  EXPECT_TRUE(Running()) << errors;
}

TEST_F(RigEditorPanelTest, ImageListAddsPicturesFromTheRigsFolderAndMovesOrigins) {
  CObjInstance* data = Rig("Main", 1, {{0}});
  const std::string dir = folder + "/data/Doll/Main";
  cvx::Slot(data, instance::DollDirectory) = dir.c_str();
  const std::string png = std::string(VX_GAME_CONTENT_DIR) + "/pictures/sprRotateCenter.png";
  std::system(("cp '" + png + "' '" + dir + "/arm.png' && mkdir -p '" + folder + "/other' && cp '" + png + "' '" +
               folder + "/other/leg.png'")
                  .c_str());
  Enter({"Main", ""});
  CObjInstance* list = First(object::objDollSpriteList);
  // A picture outside the rig's folder is refused.
  AnswerDialogs({folder + "/other/leg.png", "ok"});
  Click(N(list, instance::SpriteAddButton));
  EXPECT_EQ(List(cvx::Slot(data, instance::SpriteData)).size(), 0u);
  EXPECT_NE((errors + debug).find("chrbase.datのあるディレクトリ以下から選択してください。"), std::string::npos);
  // One under it joins both lists with its name from the folder on.
  AnswerDialogs({dir + "/arm.png"});
  Click(N(list, instance::SpriteAddButton));
  Step();
  ASSERT_EQ(List(cvx::Slot(data, instance::SpriteData)).size(), 1u);
  EXPECT_EQ(ValueText(Fn(vxf_ds_list_find_value, cvx::Slot(data, instance::SpriteFileNameData), 0)), "/arm.spr");
  std::vector<double> rows = List(cvx::Slot(list, instance::SpriteInfoButton));
  ASSERT_EQ(rows.size(), 1u);
  CObjInstance* row = Widget(rows[0]);
  EXPECT_EQ(ValueText(cvx::Slot(Widget(N(row, instance::NumberLabel)), instance::Text)), "No. 0");
  EXPECT_EQ(ValueText(cvx::Slot(Widget(N(row, instance::RotateOrigXBox)), instance::Value)), "0");
  EXPECT_EQ(ValueText(cvx::Slot(Widget(N(row, instance::SpriteIndexBox)), instance::Value)), "1");
  EXPECT_EQ(N(Window("画像リスト"), instance::Height), 56 + 68);
  // Typing 3 into the x box moves the picture's origin.
  TypeInto(N(row, instance::RotateOrigXBox), "3");
  Step();
  const double sprite = cvx::Num(Fn(vxf_ds_list_find_value, cvx::Slot(data, instance::SpriteData), 0));
  EXPECT_EQ(cvx::Num(Fn(vxf_sprite_get_xoffset, sprite)), 3);
  EXPECT_EQ(cvx::Num(Fn(vxf_sprite_get_yoffset, sprite)), 0);
}

// The rows' other fields: the relative rate written while typed (shown with
// four decimals), a valid image number, the scale and base-body flags, the
// visibility box, and a Shift-click that shows or hides every part with the
// same base-body flag.
TEST_F(RigEditorPanelTest, PartRowsEditRatesImagesFlagsAndVisibility) {
  CObjInstance* data = Rig("Main", 5, {{0}});
  for (double s : {double(sprite::sprWhite), double(sprite::sprBlock), double(sprite::sprMask)}) {
    Fn(vxf_ds_list_add, cvx::Slot(data, instance::SpriteData), s);
    Fn(vxf_ds_list_add, cvx::Slot(data, instance::SpriteFileNameData), "/x.spr");
  }
  const double flags[] = {1, 1, 0, 1, 0};
  for (int i = 0; i < 5; ++i) cvx::Slot(Holder(data, i), instance::IsBaseDoll) = flags[i];
  Enter({"Main", ""});
  CObjInstance* doll = Doll(0);
  EXPECT_EQ(ValueText(cvx::Slot(Widget(Row(1, instance::OffsetRateBox)), instance::Value)), "1.0000");
  // The relative rate follows the text while the box has the focus.
  Click(Row(1, instance::OffsetRateBox));
  for (const char* c : {"0", ".", "5"}) TypeKey(c[0] == '.' ? 190 : c[0], c);
  Step();
  EXPECT_EQ(N(Holder(data, 1), instance::ParentOffsetRate), 0.5);
  EXPECT_EQ(N(Part(doll, 1), instance::ParentOffsetRate), 0.5);
  // Image 1 of the list for part 2; the thumbnail follows a step later.
  TypeInto(Row(2, instance::SpriteNumBox), "1");
  Click(Row(0, instance::ImageButton));
  EXPECT_EQ(N(Holder(data, 2), instance::Sprite), sprite::sprBlock);
  EXPECT_EQ(N(Part(doll, 2), instance::Sprite), sprite::sprBlock);
  EXPECT_EQ(N(Widget(Row(2, instance::Image)), instance::Sprite), sprite::sprBlock);
  EXPECT_EQ(ValueText(cvx::Slot(Widget(Row(2, instance::SpriteNumBox)), instance::Value)), "1");
  // The scale flag on the part and the holder, the base-body flag on the holder only.
  Click(Row(3, instance::IsApplyParentScaleBox));
  Click(Row(3, instance::IsBaseDollBox));
  Click(Row(0, instance::ImageButton));
  EXPECT_EQ(N(Holder(data, 3), instance::IsApplyParentScale), 1);
  EXPECT_EQ(N(Part(doll, 3), instance::IsApplyParentScale), 1);
  EXPECT_EQ(N(Holder(data, 3), instance::IsBaseDoll), 0);
  Click(Row(3, instance::IsBaseDollBox));
  Click(Row(0, instance::ImageButton));
  EXPECT_EQ(N(Holder(data, 3), instance::IsBaseDoll), 1);
  // Shift-click on part 1's visibility box hides parts 0, 1 and 3; on part
  // 2's, parts 2 and 4; a plain click shows part 4 alone again.
  auto visible = [&] {
    std::vector<double> v;
    for (int i = 0; i < 5; ++i) v.push_back(Real(Part(doll, i), "visible"));
    return v;
  };
  KeyDown(16);
  Click(Row(1, instance::IsVisibleBox));
  KeyUp(16);
  Click(Row(0, instance::ImageButton));
  EXPECT_EQ(visible(), (std::vector<double>{0, 0, 1, 0, 1}));
  KeyDown(16);
  Click(Row(2, instance::IsVisibleBox));
  KeyUp(16);
  Click(Row(0, instance::ImageButton));
  EXPECT_EQ(visible(), (std::vector<double>{0, 0, 0, 0, 0}));
  Click(Row(4, instance::IsVisibleBox));
  Click(Row(0, instance::ImageButton));
  EXPECT_EQ(visible(), (std::vector<double>{0, 0, 0, 0, 1}));
  EXPECT_TRUE(Running()) << errors;
}

// Numpad "/" moves part 4's x offsets into part 0 in every key frame of the
// motion; the bar's play head stands at the rig's place in the motion.
TEST_F(RigEditorPanelTest, NumpadSlashMovesPartFoursOffsetsAndThePlayHeadFollows) {
  CObjInstance* data = Rig("Main", 5, {{0, 10, 20, 40}});
  for (int k = 0; k < 4; ++k) {
    SetKey(data, 4, 0, k, {{instance::mot_posx, 3.0 + k}});
    SetKey(data, 0, 0, k, {{instance::mot_posx, 100.0 + k}});
  }
  Enter({"Main", ""});
  Press(111);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Key(Holder(data, 0), instance::mot_posx, 0, k), 3 + k) << k;
    EXPECT_EQ(Key(Holder(data, 4), instance::mot_posx, 0, k), 0) << k;
  }
  Press(111);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Key(Holder(data, 0), instance::mot_posx, 0, k), 0) << k;
  // The play head: a red mark at the bar's x + the rig's Step / 40 of its
  // width (the pose walk puts the rig on key 1 at 10, key 2 at 20).
  CObjInstance* bar = First(object::objKeyFrameBar);
  for (double at : {10.0, 20.0}) {
    Press(83);
    ASSERT_TRUE(Step());
    ASSERT_EQ(N(Doll(0), instance::Step), at);
    const int x = int(Real(bar, "x") + at / 40 * N(bar, instance::Width)), y = int(Real(bar, "y")) - 1;
    TBitmap* shot = Graphics_GrabScreenRect(x - 6, y, 13, 1);
    ASSERT_NE(shot, nullptr);
    const uint32_t head = shot->ScanLine(0)[6], left = shot->ScanLine(0)[0], right = shot->ScanLine(0)[12];
    TBitmap_Free(shot);
    EXPECT_GT(int(head >> 16 & 255), 200) << at;
    EXPECT_LT(int(head >> 8 & 255), 40) << at;
    EXPECT_NE(left, head) << at;
    EXPECT_NE(right, head) << at;
  }
}

}  // namespace
