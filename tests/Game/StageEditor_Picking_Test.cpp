// Picking and selection, the stage editor's main road, through the mouse:
// of elements stacked at the mouse the front-most is picked first and
// further clicks go deeper; tiles are picked by their pictures' precise
// shapes, so a click on a transparent pixel passes through to the tile
// behind; after "再読込" the new pictures' shapes count; and leaving with
// "Yes" to the save question writes a stage that opens again the same.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "Game/Game_StageEditorFixture.h"

namespace {

using namespace cvx;
using namespace game;

class StageEditorPickingTest : public StageEditorTest {
 protected:
  // A 32 x 32 picture whose left half is opaque and whose right half is
  // clear (or opaque all over), scrambled as the stage folder keeps them.
  void HalfPicture(const std::string& relative, bool whole) {
    std::string png = whole ? ImageFile_Png(32, 32, [](int, int) { return 0xFF2040C0u; })
                            : ImageFile_Png(32, 32, [](int x, int) { return x < 16 ? 0xFF2040C0u : 0x00000000u; });
    for (char& c : png) c = char(c ^ files::kScrambleKey);
    Write(relative, png);
  }
  // The stage T/A with the tile pictures half.spr (entry 0) and full.spr
  // (entry 1), in tile mode.
  bool Open() {
    HalfPicture("data/Map/T/half.spr", false);
    HalfPicture("data/Map/T/full.spr", true);
    Picture("data/Map/T/m.spr", 32, 32, 0xFFFF0000u, true);
    if (!StartEditorOn("0,0,T/m.spr\r\n", "1,0,0,T/half.spr\r\n1,0,0,T/full.spr\r\n", "")) return false;
    SetMode(1);
    return true;
  }
  double TileImage(int i) {
    return Num(Fn(vxf_ds_list_find_value, SlotOf(F(editor, instance::EditTarget), instance::TileSpriteData), i));
  }
  // A tile of a stage picture on a layer (its depth as the stage gives it).
  double TileOn(double x, double y, int image, double layer) {
    const double t = Tile(x, y, TileImage(image));
    Set(t, instance::Layer, layer);
    SetB(t, "depth", 100000 + layer);
    return t;
  }
  // A click that does not move the mouse between presses: down, one frame,
  // up, one frame.
  void Click(int x, int y) {
    MoveAndStep(x, y);
    MouseDown(1, x, y);
    EXPECT_TRUE(Step(1)) << errors;
    MouseUp(1, x, y);
    EXPECT_TRUE(Step(1)) << errors;
  }
};

// Three tiles at one place on layers 3, 1 and 2 (made in that order): the
// first click after the mouse came takes the front-most (layer 1), further
// clicks go deeper and come round again.
TEST_F(StageEditorPickingTest, TheFrontMostElementIsPickedFirst) {
  ASSERT_TRUE(Open()) << errors;
  const double back = TileOn(600, 400, 1, 3), front = TileOn(600, 400, 1, 1), middle = TileOn(600, 400, 1, 2);
  ASSERT_TRUE(Step(1));
  MoveAndStep(300, 200);
  // The mouse moves onto the stack and clicks there again and again: each
  // selection change goes one deeper.
  std::vector<double> picked;
  for (int i = 0; i < 5; ++i) {
    Click(610, 410);
    ASSERT_EQ(Selection().size(), 1u) << i;
    if (picked.empty() || picked.back() != Selection()[0]) picked.push_back(Selection()[0]);
  }
  EXPECT_EQ(picked, (std::vector<double>{front, middle, back, front}));
}

// A tile whose picture is clear on its right half: a click there passes
// through to the tile behind; a click on its opaque half takes it.
TEST_F(StageEditorPickingTest, AClickOnAClearPixelPassesThroughToTheTileBehind) {
  ASSERT_TRUE(Open()) << errors;
  const double behind = TileOn(600, 400, 1, 2), half = TileOn(600, 400, 0, 1);
  ASSERT_TRUE(Step(1));
  Click(624, 410);  // the clear half
  EXPECT_EQ(Selection(), (std::vector<double>{behind}));
  Select({});
  Set(editor, instance::OverlapIndex, 0);
  Click(606, 420);  // the opaque half
  EXPECT_EQ(Selection(), (std::vector<double>{half}));
  EXPECT_EQ(Instances(object::objTile).size(), 2u);  // no click placed a tile
}

// The half-clear picture replaced on disk by an opaque one and "再読込"
// pressed: the tile draws the new picture and is picked where the old one
// was clear; a list that grew by a line keeps its shapes in step.
TEST_F(StageEditorPickingTest, AfterAReloadTheNewPicturesShapesArePicked) {
  ASSERT_TRUE(Open()) << errors;
  const double t = TileOn(600, 400, 0, 1);
  HalfPicture("data/Map/T/half.spr", true);
  Write("data/Map/T/A_tile.sprlist", "1,0,0,T/half.spr\r\n1,0,0,T/full.spr\r\n1,0,0,T/full.spr\r\n");
  const double panel = F(editor, instance::MapSpriteList);
  Set(F(editor, instance::MapSpriteListWindow), instance::Available, 1);
  ASSERT_TRUE(Settle());
  const double reload = F(panel, instance::ReloadSpriteButton);
  AnswerDialogs({"yes"});  // 画像を再読込しますか？
  Click(int(B(reload, "x")) + 8, int(B(reload, "y")) + 6);
  EXPECT_NE(debug.find("画像を再読込しますか？"), std::string::npos) << debug;
  Set(F(editor, instance::MapSpriteListWindow), instance::Available, 0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(B(t, "sprite_index"), TileImage(0));
  EXPECT_EQ(Num(Fn(vxf_ds_list_size, SlotOf(panel, instance::TileSpritePrecMaskList))), 3);
  Select({});
  Click(624, 410);  // clear before the reload, opaque now
  EXPECT_EQ(Selection(), (std::vector<double>{t}));
  EXPECT_EQ(Instances(object::objTile).size(), 1u);
}

// Leaving the editor with a changed stage: "Yes" to "保存しますか？" opens
// the save dialog, and the stage written there opens again with the same
// elements in the same places.
TEST_F(StageEditorPickingTest, LeavingWithYesSavesAStageThatReopensTheSame) {
  ASSERT_TRUE(Open()) << errors;
  Click(500, 400);  // places a tile of the chosen picture
  Select({});
  Click(700, 300);
  ASSERT_EQ(Instances(object::objTile).size(), 2u);
  struct Placed {
    double x, y, image;
  };
  std::vector<Placed> placed;
  for (CObjInstance* e : Instances(object::objTile))
    placed.push_back({Num(Slot(e, instance::PosX)), Num(Slot(e, instance::PosY)), Num(Var(e, vxv_sprite_index))});
  EXPECT_EQ(F(editor, instance::SaveFlag), 1);
  const std::string saved = folder + "/data/Map/T/B.dat";
  AnswerDialogs({"yes", saved});
  End();
  EXPECT_NE(debug.find("保存しますか？"), std::string::npos);
  editor = 0;
  ASSERT_TRUE(std::filesystem::exists(saved));
  // Opened again in a new run of the editor (the stage folder carried over
  // into the new run's folder).
  const std::filesystem::path keep = std::filesystem::temp_directory_path() / ("reopen-" + std::to_string(getpid()));
  std::filesystem::remove_all(keep);
  std::filesystem::copy(folder + "/data/Map/T", keep, std::filesystem::copy_options::recursive);
  GameRunTest::TearDown();
  GameRunTest::SetUp();
  ASSERT_TRUE(StartWidgetsForStages()) << errors;
  std::filesystem::create_directories(folder + "/data/Map");
  std::filesystem::copy(keep, folder + "/data/Map/T", std::filesystem::copy_options::recursive);
  std::filesystem::remove_all(keep);
  cvx::Global(global::rootDir) = folder.c_str();
  cvx::Global(global::tempDir) = (folder + "/tmp").c_str();
  Write("tmp/.keep", "");
  cvx::Global(global::LoadMapData) = "T/B.dat";
  editor = cvx::Create(0, 0, object::objMapEditor);
  ASSERT_TRUE(Settle()) << errors;
  const std::vector<CObjInstance*> tiles = Instances(object::objTile);
  ASSERT_EQ(tiles.size(), placed.size());
  for (size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(Num(Slot(tiles[i], instance::PosX)), placed[i].x) << i;
    EXPECT_EQ(Num(Slot(tiles[i], instance::PosY)), placed[i].y) << i;
    EXPECT_EQ(Num(Var(tiles[i], vxv_sprite_index)), TileImage(0)) << i;
  }
}

}  // namespace
