// The worked example of docs/game-code.md, compiled and run: the camera's
// begin step written on the layer with the game's generated names, one
// statement per step of its algorithm, run once in the started game.
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Run/Run_GameCode.h"

namespace {

using namespace cvx;
using namespace game;

// ---- the example (docs/game-code.md) ---------------------------------------
// The game's own camera begin step (game/Flow/Flow_Camera.cpp), run directly.
}  // namespace
void cvx_Object_objCamera_Step_1(CObjInstance** self, CObjInstance** other);
namespace {
void CameraBeginStep(CObjInstance** self, CObjInstance** other) { cvx_Object_objCamera_Step_1(self, other); }
// ---- end of the example ------------------------------------------------------

class GameCodeExampleTest : public GameRunTest {};

TEST_F(GameCodeExampleTest, CameraBeginStepFollowsZoomsLimitsAndFades) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* camera = Instance_Find(Instance_Create(0, 0, object::objCamera));
  CObjInstance* doll = Instance_Find(Instance_Create(1000, 500, object::objDoll));
  CObjInstance* map = Instance_Find(Instance_Create(0, 0, object::objMapData));
  ASSERT_TRUE(camera && doll && map);
  const std::pair<int32_t, double> cameraSlots[] = {
      {instance::Zoom, 0.05},   {instance::MaxZoom, 1}, {instance::TARGET, double(doll->id)},
      {instance::shake, 10},    {instance::incr, 0.5},  {instance::Fade, 1},
      {instance::FadeTo, 0},    {instance::FadeSpeed, -0.05}};
  for (auto [slot, value] : cameraSlots) Slot(camera, slot) = value;
  Slot(doll, instance::Frip) = 1;
  for (int32_t limit : {instance::ScrollLimitXMax, instance::ScrollLimitYMin, instance::ScrollLimitYMax})
    Slot(map, limit) = -1;
  Slot(map, instance::ScrollLimitXMin) = 100;
  for (int32_t g : {global::background_spd_offsetx, global::background_spd_offsety, global::background_offsetx,
                    global::background_offsety, global::background_scrollx, global::background_scrolly})
    for (int i = 0; i < 8; ++i) Elem(cvx::Global(g), i) = 0;
  Elem(cvx::Global(global::background_scrollx), 0) = 0.5;
  Var(camera, vxv_background_visible, 0) = 1;

  CObjInstance* self = camera;
  CObjInstance* other = camera;
  CameraBeginStep(&self, &other);
  EXPECT_EQ(self, camera);
  EXPECT_DOUBLE_EQ(Num(Slot(camera, instance::Zoom)), 0.1);
  EXPECT_DOUBLE_EQ(Num(Var(camera, vxv_view_wview, 0)), 128);
  EXPECT_DOUBLE_EQ(Num(Var(camera, vxv_view_hview, 0)), 72);
  // The aim is 100 above and 100 ahead of the rig; 1/30 and 1/15 of the way.
  EXPECT_DOUBLE_EQ(Num(Slot(camera, instance::new_view_xview)), 1000 - 100 - 64);
  EXPECT_DOUBLE_EQ(Num(Slot(camera, instance::my_view_yview)), (500 - 100 - 36) / 15.0);
  // The stage's left limit wins over the eased position.
  EXPECT_DOUBLE_EQ(Num(Var(camera, vxv_view_xview, 0)), 100);
  EXPECT_DOUBLE_EQ(Num(Slot(camera, instance::ScrollAdjustX)), (128 - 1280) / 2.0);
  EXPECT_DOUBLE_EQ(Num(Var(camera, vxv_background_x, 0)), (100 + (128 - 1280) / 2.0) * 0.5);
  EXPECT_DOUBLE_EQ(Num(Slot(camera, instance::Fade)), 0.95);
  EXPECT_FALSE(doll->deactivated);  // inside the enlarged view: active again
  EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;  // the trace lines only
}

}  // namespace
