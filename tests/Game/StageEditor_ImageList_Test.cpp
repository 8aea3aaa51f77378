// The stage editor's image list panel on a small stage: its controls and
// rows, the grid and the window's height, the mode buttons and display
// boxes, adding an image, reloading, exporting and deleting.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/Game_StageEditorFixture.h"

namespace {

using namespace cvx;
using namespace game;

// The panel sits at (60, 70) of the screen (its window at (50, 50), the
// panel at (10, 20) in it): the add button at (60, 70), the mode buttons at
// (108, 70), (140, 70), (172, 70), the block and tile boxes at (244, 70) and
// (300, 70), the rows from (60, 166) at a pitch of 35.
class StageEditorImageListTest : public StageEditorTest {
 protected:
  bool Open(const std::string& masks, const std::string& tiles, const std::string& backs = "") {
    Picture("data/Map/T/m.spr", 32, 32, 0xFFFF0000u, true);
    Picture("data/Map/T/t.spr", 64, 16, 0xFF0000FFu, true);
    Picture("data/Map/T/b.spr", 16, 16, 0xFF808080u, true);
    if (!StartEditorOn(masks, tiles, backs)) return false;
    panel = F(editor, instance::MapSpriteList);
    Set(F(editor, instance::MapSpriteListWindow), instance::Available, 1);
    MoveAndStep(1000, 650);
    return Settle();  // the window's subtree shown level by level
  }
  double Rows(double mode) { return Num(Fn(vxf_ds_list_size, Read(SlotOf(panel, instance::SpriteInfoButton), mode))); }
  double Row(double mode, double i) {
    return Num(Fn(vxf_ds_list_find_value, Read(SlotOf(panel, instance::SpriteInfoButton), mode), i));
  }
  double Size(int32_t slot) { return Num(Fn(vxf_ds_list_size, SlotOf(F(editor, instance::EditTarget), slot))); }
  double At(int32_t slot, double i) {
    return Num(Fn(vxf_ds_list_find_value, SlotOf(F(editor, instance::EditTarget), slot), i));
  }
  std::string NameAt(int32_t slot, double i) {
    return ValueText(Fn(vxf_ds_list_find_value, SlotOf(F(editor, instance::EditTarget), slot), i));
  }
  double WindowHeight() { return F(F(editor, instance::MapSpriteListWindow), instance::Height); }
  // A widget clicked and the step in which the panel sees it.
  void Press(int x, int y) {
    ClickAt(x, y);
    ASSERT_TRUE(Step(1)) << errors;
    MoveAndStep(1000, 650);
  }
  double panel = 0;
};

TEST_F(StageEditorImageListTest, ControlsRowsAndTheGridFollowTheStage) {
  ASSERT_TRUE(Open("0,0,T/m.spr\r\n", "0,0,T/t.spr\r\n0,0,T/t.spr\r\n", "T/b.spr\r\n"));
  struct Control { int32_t slot; double x, y, w, h; const char* caption; };
  for (const Control& c : std::vector<Control>{{instance::SpriteAddButton, 60, 70, 32, 12, " 追加"},
                                               {instance::ReloadSpriteButton, 208, 94, 40, 16, "再読込"},
                                               {instance::AllReloadSpriteButton, 253, 94, 64, 16, "すべて再読込"},
                                               {instance::ExportCryptSpriteButton, 208, 118, 96, 16, "暗号化画像の出力"},
                                               {instance::SpriteNameBox, 76, 142, 240, 16, nullptr},
                                               {instance::IsShowBlockBox, 244, 70, 12, 12, nullptr},
                                               {instance::IsShowTileBox, 300, 70, 12, 12, nullptr}}) {
    const double w = F(panel, c.slot);
    EXPECT_EQ(B(w, "x"), c.x) << c.slot;
    EXPECT_EQ(B(w, "y"), c.y) << c.slot;
    EXPECT_EQ(F(w, instance::Width), c.w) << c.slot;
    EXPECT_EQ(F(w, instance::Height), c.h) << c.slot;
    if (c.caption) { EXPECT_EQ(Text(w, instance::Value), c.caption); }
  }
  const char* modes[] = {"　衝突", "　タイル", "　背景"};
  for (int m = 0; m < 3; ++m) {
    const double b = Num(Read(SlotOf(panel, instance::ModeSelectButton), m));
    EXPECT_EQ(Text(b, instance::Value), modes[m]);
    EXPECT_EQ(B(b, "x"), 108 + 32 * m);
    EXPECT_EQ(F(b, instance::BorderColor), m == 0 ? 255 : 16777215);
  }
  // One mask row, two tile rows (the same image twice, two mask copies),
  // one background row made in the first step.
  EXPECT_EQ(Rows(0), 1);
  EXPECT_EQ(Rows(1), 2);
  EXPECT_EQ(Rows(2), 1);
  EXPECT_EQ(Num(Fn(vxf_ds_list_size, SlotOf(panel, instance::TileSpritePrecMaskList))), 2);
  const double copy0 = Num(Fn(vxf_ds_list_find_value, SlotOf(panel, instance::TileSpritePrecMaskList), 0));
  const double copy1 = Num(Fn(vxf_ds_list_find_value, SlotOf(panel, instance::TileSpritePrecMaskList), 1));
  EXPECT_NE(copy0, copy1);
  EXPECT_NE(copy0, At(instance::TileSpriteData, 0));
  const double backThumb = Num(Fn(vxf_ds_list_find_value, SlotOf(panel, instance::BackgroundAsSpriteList), 0));
  EXPECT_EQ(Num(Fn(vxf_sprite_get_width, backThumb)), 128);
  // The tile row's thumbnail: 64 x 16 at scale 0.5; only mask rows shown.
  const double thumb = F(Row(1, 0), instance::Image);
  EXPECT_EQ(B(thumb, "image_xscale"), 0.5);
  EXPECT_EQ(F(Row(0, 0), instance::Available), 1);
  EXPECT_EQ(F(Row(1, 0), instance::Available), 0);
  EXPECT_EQ(B(Row(0, 0), "x"), 60);
  EXPECT_EQ(B(Row(0, 0), "y"), 166);
  EXPECT_EQ(F(Row(0, 0), instance::BorderColor), 255);  // image 0 selected
  EXPECT_EQ(Text(F(panel, instance::SpriteNameBox), instance::Value), "T/m.spr");
  EXPECT_EQ(WindowHeight(), 164);
}

// Seven rows to a grid row at width 265; the eighth wraps and the window
// grows to 199; an empty mode gives 164.
TEST_F(StageEditorImageListTest, TheGridWrapsAtThePanelsWidth) {
  std::string masks;
  for (int i = 0; i < 8; ++i) masks += "0,0,T/m.spr\r\n";
  ASSERT_TRUE(Open(masks, ""));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(F(Row(0, i), instance::PosX), i < 7 ? 35 * i : 0) << i;
    EXPECT_EQ(F(Row(0, i), instance::PosY), i < 7 ? 96 : 131) << i;
  }
  EXPECT_EQ(WindowHeight(), 199);
  Press(140, 75);  // tiles: none
  EXPECT_EQ(F(panel, instance::Mode), 1);
  EXPECT_EQ(WindowHeight(), 164);
  EXPECT_EQ(F(Row(0, 0), instance::Available), 0);
  EXPECT_EQ(Text(F(panel, instance::SpriteNameBox), instance::Value), "--");
  // A click on a row selects it; the name box shows its name.
  Press(108 + 4, 75);
  Press(60 + 35 * 2 + 8, 166 + 8);
  EXPECT_EQ(F(panel, instance::SelectedIndex), 2);
  EXPECT_EQ(F(Row(0, 2), instance::BorderColor), 255);
  EXPECT_EQ(F(Row(0, 0), instance::BorderColor), 16777215);
}

// The display boxes drive the editor's flags, and the flags the alphas.
TEST_F(StageEditorImageListTest, TheDisplayBoxesShowAndHideBlocksAndTiles) {
  ASSERT_TRUE(Open("0,0,T/m.spr\r\n", "0,0,T/t.spr\r\n"));
  const double block = Create(600, 400, object::objBlock);
  const double tile = Tile(700, 500, At(instance::TileSpriteData, 0));
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(F(panel, instance::IsShowTileBox), instance::Value), 1);
  EXPECT_EQ(B(tile, "image_alpha"), 1);
  EXPECT_EQ(B(block, "image_alpha"), 0.5);
  Press(304, 74);
  ASSERT_TRUE(Step(1));  // the editor's step after the panel's
  EXPECT_EQ(F(editor, instance::IsShowTile), 0);
  EXPECT_EQ(B(tile, "image_alpha"), 0);
  EXPECT_EQ(F(editor, instance::IsShowBlock), 1);
  Press(248, 74);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(editor, instance::IsShowBlock), 0);
  EXPECT_EQ(B(block, "image_alpha"), 0);
  Press(304, 74);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(B(tile, "image_alpha"), 1);
}

// A PNG below the stage folder is scrambled into its ".spr", loaded and
// listed; a file outside (or in a folder whose name only starts the same)
// and a file that does not load add nothing.
TEST_F(StageEditorImageListTest, AddingAnImageWritesItsScrambledFileAndARow) {
  ASSERT_TRUE(Open("0,0,T/m.spr\r\n", "0,0,T/t.spr\r\n"));
  Picture("data/Map/T/sub/new.png", 20, 10, 0xFF00FF00u, false);
  Press(140, 75);  // tiles
  AnswerDialogs({folder + "/data/Map/T/sub/new.png"});
  Press(64, 74);
  EXPECT_TRUE(std::ifstream(folder + "/data/Map/T/sub/new.spr").good());
  ASSERT_EQ(Size(instance::TileSpriteData), 2);
  EXPECT_EQ(NameAt(instance::TileSpriteFileNameData, 1), "T/sub/new.spr");
  EXPECT_EQ(Num(Fn(vxf_sprite_get_width, At(instance::TileSpriteData, 1))), 20);
  EXPECT_EQ(Rows(1), 2);
  EXPECT_EQ(Num(Fn(vxf_ds_list_size, SlotOf(panel, instance::TileSpritePrecMaskList))), 2);
  EXPECT_EQ(F(panel, instance::IsChangeImageList), 1);
  EXPECT_EQ(B(Row(1, 1), "x"), 95);

  // Outside the stage folder, and a sibling folder named like it.
  Picture("data/Mapx/new.png", 4, 4, 0xFF00FF00u, false);
  for (const std::string& path : {folder + "/elsewhere/new.png", folder + "/data/Mapx/new.png"}) {
    AnswerDialogs({path, "ok"});
    Press(64, 74);
    EXPECT_EQ(Size(instance::TileSpriteData), 2) << path;
  }
  EXPECT_NE(debug.find("/data/Map/以下から選択してください。"), std::string::npos);
  // A file that is no picture: said, nothing listed.
  Write("data/Map/T/bad.spr", "not a picture");
  AnswerDialogs({folder + "/data/Map/T/bad.spr", "ok", "ok"});
  Press(64, 74);
  EXPECT_EQ(Size(instance::TileSpriteData), 2);
  EXPECT_EQ(Size(instance::TileSpriteFileNameData), 2);
  EXPECT_EQ(Rows(1), 2);
  EXPECT_NE((debug + errors).find("画像を読み込めませんでした: T/bad.spr"), std::string::npos);
}

// Delete: the selected image with its row, list entries, mask copy and
// every tile drawn with it; the next image becomes the selected one.
TEST_F(StageEditorImageListTest, DeletingAnImageTakesItsElementsWithIt) {
  Picture("data/Map/T/u.spr", 8, 8, 0xFF00FF00u, true);
  ASSERT_TRUE(Open("0,0,T/m.spr\r\n", "0,0,T/t.spr\r\n0,0,T/u.spr\r\n"));
  Press(140, 75);  // tiles
  const double first = At(instance::TileSpriteData, 0), second = At(instance::TileSpriteData, 1);
  const double a = Tile(600, 400, first), b = Tile(700, 400, first), c = Tile(800, 400, second);
  const double block = Create(600, 500, object::objBlock);
  const double copy = Num(Fn(vxf_ds_list_find_value, SlotOf(panel, instance::TileSpritePrecMaskList), 0));
  Select({a, c});
  AnswerDialogs({"no"});
  Chord({46});
  EXPECT_TRUE(Selection().empty());  // emptied before the question
  EXPECT_TRUE(Alive(a));
  AnswerDialogs({"yes"});
  Chord({46});
  EXPECT_FALSE(Alive(a));
  EXPECT_FALSE(Alive(b));
  EXPECT_TRUE(Alive(c));
  EXPECT_TRUE(Alive(block));
  EXPECT_FALSE(Truth(Fn(vxf_sprite_exists, copy)));
  ASSERT_EQ(Size(instance::TileSpriteData), 1);
  EXPECT_EQ(At(instance::TileSpriteData, 0), second);
  EXPECT_EQ(NameAt(instance::TileSpriteFileNameData, 0), "T/u.spr");
  EXPECT_EQ(Rows(1), 1);
  EXPECT_EQ(F(panel, instance::IsChangeImageList), 1);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Text(F(panel, instance::SpriteNameBox), instance::Value), "T/u.spr");
  // The last one: the index points past the end and Delete does nothing.
  AnswerDialogs({"yes"});
  Chord({46});
  EXPECT_EQ(Size(instance::TileSpriteData), 0);
  EXPECT_FALSE(Alive(c));
  Chord({46});  // no question asked (none answered)
  EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

// Export writes every image's ".spr" anew from its PNG beside it; a stored
// name that leaves the stage folder is not written through.
TEST_F(StageEditorImageListTest, ExportScramblesTheModesPicturesFromTheirPngs) {
  Write("data/Map/T/m.png", ImageFile_Png(32, 32, [](int, int) { return 0xFF112233u; }));
  Write("data/evil.png", ImageFile_Png(4, 4, [](int, int) { return 0xFF112233u; }));
  ASSERT_TRUE(Open("0,0,T/m.spr\r\n0,0,../evil.spr\r\n", ""));
  AnswerDialogs({"yes"});
  Press(212, 122);
  std::ifstream f(folder + "/data/Map/T/m.spr", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), {});
  std::string want = ImageFile_Png(32, 32, [](int, int) { return 0xFF112233u; });
  for (char& ch : want) ch = char(ch ^ files::kScrambleKey);
  EXPECT_EQ(bytes, want);
  EXPECT_FALSE(std::ifstream(folder + "/data/evil.spr").good());
  EXPECT_NE((debug + errors).find("refused image name: ../evil.spr"), std::string::npos);
}

// A reload reads the list files again; with an unsaved image change it asks
// to save first and goes on only after a save over the loaded stage.
TEST_F(StageEditorImageListTest, ReloadingAsksAndNeedsTheLoadedStageSaved) {
  ASSERT_TRUE(Open("0,0,T/m.spr\r\n", "0,0,T/t.spr\r\n"));
  const double block = Create(600, 400, object::objBlock);
  SetB(block, "sprite_index", At(instance::MaskSpriteData, 0));
  SetB(block, "mask_index", At(instance::MaskSpriteData, 0));
  Picture("data/Map/T/m.spr", 24, 24, 0xFF00FF00u, true);  // changed on disk
  AnswerDialogs({"yes"});
  Press(212, 98);
  EXPECT_EQ(Num(Fn(vxf_sprite_get_width, B(block, "sprite_index"))), 24);
  EXPECT_EQ(Num(Fn(vxf_sprite_get_width, F(F(Row(0, 0), instance::Image), instance::Sprite))), 24);

  // An unsaved change: saved elsewhere, the reload stops.
  Set(panel, instance::IsChangeImageList, 1);
  Picture("data/Map/T/m.spr", 40, 40, 0xFF00FF00u, true);
  AnswerDialogs({"yes", "yes", folder + "/other.dat", "ok"});
  Press(212, 98);
  EXPECT_EQ(Num(Fn(vxf_sprite_get_width, B(block, "sprite_index"))), 24);
  EXPECT_NE(debug.find("再読込をやめました"), std::string::npos);
  // Saved over the loaded stage: reloaded.
  AnswerDialogs({"yes", "yes", folder + "/data/Map/T/A.dat"});
  Press(212, 98);
  EXPECT_EQ(F(panel, instance::IsChangeImageList), 0);
  EXPECT_EQ(Num(Fn(vxf_sprite_get_width, B(block, "sprite_index"))), 40);
}

}  // namespace
