// The stage editor's image rows, square thumbnails of backgrounds, and
// reloading the stage's mask and tile images from its own list files while
// the stage is open.
#include <string>
#include <vector>

#include "Game/Game_StageFixture.h"

using namespace game;

namespace {

class StageEditorImagesTest : public GameStageTest {
 protected:
  void SetUp() override {
    GameStageTest::SetUp();
    Mkdir("data/Map/T");
    WritePicture("T/big.spr", 32, 32, [](int, int) { return 0xFFFF0000u; });
    WritePicture("T/small.spr", 16, 8, [](int, int) { return 0xFF00FF00u; });
    WriteMapText("T/A_mask.sprlist", "0,0,T/big.spr\r\n0,0,T/small.spr\r\n");
    WriteMapText("T/A_tile.sprlist", "0,0,T/big.spr\r\n0,0,T/small.spr\r\n");
    WriteMapText("T/A_back.sprlist", "");
    WriteMap("T/A.dat", StageBytes().U16(8).U8(100).U16(640).U16(480).U8(255).b);
    cvx::Global(global::LoadMapData) = "T/A.dat";
    editor = Instance_Find(int32_t(cvx::Create(0, 0, object::objMapEditor)));
    data = Instance_Find(int32_t(Num(cvx::Slot(editor, instance::EditTarget))));
    panel = Instance_Find(int32_t(Num(cvx::Slot(editor, instance::MapSpriteList))));
  }
  void TearDown() override {
    if (editor) cvx::Slot(editor, instance::SaveFlag) = 0;
    GameStageTest::TearDown();
  }
  double Width(double sprite) { return Num(Call(vxf_sprite_get_width, sprite)); }
  double Sprite(CObjInstance* el) { return Real(el, "sprite_index"); }
  CObjInstance* Element(int32_t object, double image) {
    CObjInstance* el = Instance_Find(int32_t(cvx::Create(200, 200, object)));
    cvx::Var(el, vxv_sprite_index) = image;
    cvx::Var(el, vxv_mask_index) = image;
    return el;
  }
  CObjInstance* editor = nullptr;
  CObjInstance* data = nullptr;
  CObjInstance* panel = nullptr;
};

TEST_F(StageEditorImagesTest, ARowIsAButtonFramingAThumbnailOnTheBackdrop) {
  const cvx::Local rows = Call(vxf_ds_list_create);
  const double row = Num(Run(cvx_Script_createMapSpriteInfoButton, panel, rows, 123));
  EXPECT_EQ(ListSize(rows), 1);
  EXPECT_EQ(ListAt(rows, 0), row);
  CObjInstance* button = Instance_Find(int32_t(row));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->objectIndex, object::objButton);
  EXPECT_EQ(Slot(button, instance::Parent), 123);
  EXPECT_EQ(Slot(button, instance::Width), 32);
  EXPECT_EQ(Slot(button, instance::Height), 32);
  EXPECT_EQ(Slot(button, instance::PosX), 2);
  CObjInstance* thumb = Instance_Find(int32_t(Slot(button, instance::Image)));
  ASSERT_NE(thumb, nullptr);
  CObjInstance* back = Instance_Find(int32_t(Slot(thumb, instance::Parent)));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Slot(back, instance::Parent), row);
  EXPECT_EQ(Slot(back, instance::Sprite), sprite::sprMapSpriteBack);
  EXPECT_EQ(Slot(thumb, instance::Sprite), 0);
}

// A 256 x 64 background fits the top quarter of a 128 square; a 32 x 32
// one fills it; a background without area gives a clear square.
TEST_F(StageEditorImagesTest, ABackgroundBecomesASquareSprite) {
  struct Case { int w, h; bool lowFilled; };
  for (const Case& c : std::vector<Case>{{256, 64, false}, {32, 32, true}}) {
    const double back = Num(Call(vxf_background_create_colour, c.w, c.h, 255));
    const double s = Num(Run(cvx_Script_sprite_create_from_background, me, back, 128));
    ASSERT_TRUE(cvx::Truth(Call(vxf_sprite_exists, s)));
    EXPECT_EQ(Width(s), 128);
    EXPECT_EQ(Num(Call(vxf_sprite_get_height, s)), 128);
    EXPECT_EQ(Num(Call(vxf_sprite_get_number, s)), 1);
    EXPECT_EQ(Num(Call(vxf_sprite_get_xoffset, s)), 0);
    // Read back through a surface: red at the top, clear below row 32.
    const cvx::Local surf = Call(vxf_surface_create, 128, 128);
    Call(vxf_surface_set_target, surf);
    Call(vxf_draw_clear_alpha, 0, 0);
    Call(vxf_draw_sprite, s, 0, 0, 0);
    Call(vxf_surface_reset_target);
    EXPECT_EQ(Num(Call(vxf_surface_getpixel, surf, 64, 10)), 255) << c.w;
    EXPECT_EQ(Num(Call(vxf_surface_getpixel, surf, 64, 100)) == 255, c.lowFilled) << c.w;
    Call(vxf_surface_free, surf);
  }
}

// Blocks and tiles keep their list position across a reload: swapped lines
// swap their pictures; an element whose picture was not listed shows the
// "not found" picture; the rows show the re-read images.
TEST_F(StageEditorImagesTest, AReloadKeepsEachElementOnItsListPosition) {
  const cvx::Local masks = cvx::Slot(data, instance::MaskSpriteData);
  ASSERT_EQ(ListSize(masks), 2);
  CObjInstance* onBig = Element(object::objBlock, ListAt(masks, 0));
  CObjInstance* onSmall = Element(object::objBlock, ListAt(masks, 1));
  CObjInstance* unlisted = Element(object::objBlock, sprite::sprBlock);
  CObjInstance* tile = Element(object::objTile, ListAt(cvx::Slot(data, instance::TileSpriteData), 1));
  cvx::Var(tile, vxv_mask_index) = sprite::sprBlock;
  // The panel's rows, as the image list builds them.
  for (int i = 0; i < 2; ++i) cvx::Elem(cvx::Slot(panel, instance::SpriteInfoButton), i) = Call(vxf_ds_list_create);
  cvx::Slot(panel, instance::MASK_SPRITE) = 0;
  cvx::Slot(panel, instance::TILE_SPRITE) = 1;
  const cvx::Local rows = cvx::Read(cvx::Slot(panel, instance::SpriteInfoButton), 0);
  for (int i = 0; i < 3; ++i) Run(cvx_Script_createMapSpriteInfoButton, panel, rows, -4);

  WriteMapText("T/A_mask.sprlist", "0,0,T/small.spr\r\n0,0,T/big.spr\r\n");
  Run(cvx_Script_reloadMaskSprite, panel);
  EXPECT_EQ(Width(Sprite(onBig)), 16);
  EXPECT_EQ(Width(Sprite(onSmall)), 32);
  EXPECT_EQ(Real(onBig, "mask_index"), Sprite(onBig));
  EXPECT_EQ(Sprite(unlisted), sprite::sprNotFound);
  EXPECT_EQ(Slot(onBig, instance::SpriteId), 0);
  EXPECT_EQ(Slot(unlisted, instance::SpriteId), -1);
  // Row i shows image i; the third row, past the list, the "not found" one.
  const double thumb0 = Num(cvx::SlotOf(ListAt(rows, 0), instance::Image));
  const double thumb2 = Num(cvx::SlotOf(ListAt(rows, 2), instance::Image));
  EXPECT_EQ(Num(cvx::SlotOf(thumb0, instance::Sprite)), ListAt(masks, 0));
  EXPECT_EQ(Num(cvx::SlotOf(thumb2, instance::Sprite)), sprite::sprNotFound);
  EXPECT_EQ(Failures(), "");

  // The tile twin changes no mask.
  WriteMapText("T/A_tile.sprlist", "0,0,T/small.spr\r\n0,0,T/big.spr\r\n");
  Run(cvx_Script_reloadTileSprite, panel);
  EXPECT_EQ(Width(Sprite(tile)), 32);
  EXPECT_EQ(Real(tile, "mask_index"), sprite::sprBlock);
  EXPECT_EQ(Width(Sprite(onBig)), 16);  // the blocks are left alone
  EXPECT_EQ(Failures(), "");
}

}  // namespace
