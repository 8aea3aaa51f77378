// The rig editor's panels by mouse and keys: the key-frame bar, the parts
// list rows and the image list.
#include <string>

#include "Game/Game_RigEditorFixture.h"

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

}  // namespace
