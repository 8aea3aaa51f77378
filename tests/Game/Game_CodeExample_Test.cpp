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
// In the game it is CVX_EVENT(objCamera, Step, 1); here a plain function, so
// the game's own camera is not defined twice.
void CameraBeginStep(CObjInstance** self, CObjInstance** other) {
  CObjInstance* me = *self;
  auto vw = [me] { return Num(Var(me, vxv_view_wview, 0)); };
  auto vh = [me] { return Num(Var(me, vxv_view_hview, 0)); };
  const double rw = Num(Var(me, vxv_room_width)), rh = Num(Var(me, vxv_room_height));
  // 1. Out-of-view deactivation, outside the stage editor.
  if (Ne(Var(me, vxv_room), room::rmStageEditor)) {
    Builtin(self, other, vxf_instance_deactivate_object, object::objDeactevatedOutView);
    Builtin(self, other, vxf_instance_activate_region, Num(Var(me, vxv_view_xview, 0)) - 250,
            Num(Var(me, vxv_view_yview, 0)) - 250, vw() + 500, vh() + 500, 1);
  }
  // 2. Zoom, and the view's size from it.
  Slot(me, instance::Zoom) = Builtin(self, other, vxf_clamp, Slot(me, instance::Zoom), 0.1, Slot(me, instance::MaxZoom));
  Var(me, vxv_view_wview, 0) = Num(Slot(me, instance::Zoom)) * 1280;
  Var(me, vxv_view_hview, 0) = Num(Slot(me, instance::Zoom)) * 720;
  // 3. Follow the target (read also while it is deactivated).
  if (ToInt(Slot(me, instance::TARGET)) > 0) {
    Tgt t = Slot(me, instance::TARGET);
    Slot(me, instance::new_view_xview) = Builtin(
        self, other, vxf_min,
        Builtin(self, other, vxf_max, 0, Num(VarOf(t, vxv_x)) - 100 * Num(SlotOf(t, instance::Frip)) - vw() / 2),
        rw - vw());
    Slot(me, instance::new_view_yview) =
        Builtin(self, other, vxf_min, Builtin(self, other, vxf_max, 0, Num(VarOf(t, vxv_y)) - 100 - vh() / 2), rh - vh());
    AddAssign(Slot(me, instance::my_view_xview),
              (Num(Slot(me, instance::new_view_xview)) - Num(Slot(me, instance::my_view_xview))) / 30 +
                  Num(SlotOf(t, instance::xspeed)) * 0.5);
    AddAssign(Slot(me, instance::my_view_yview),
              (Num(Slot(me, instance::new_view_yview)) - Num(Slot(me, instance::my_view_yview))) / 15 +
                  Num(SlotOf(t, instance::yspeed)) / 5);
  }
  // 4. The unshaken position.
  Slot(me, instance::default_x) = Slot(me, instance::my_view_xview);
  Slot(me, instance::default_y) = Slot(me, instance::my_view_yview);
  // 5. Shake strength.
  if (Truth(Slot(me, instance::doit))) {
    if (Lt(Slot(me, instance::factor), Slot(me, instance::shake))) AddAssign(Slot(me, instance::factor), Num(Slot(me, instance::incr)));
    else Slot(me, instance::factor) = Slot(me, instance::shake);
  } else if (Gt(Slot(me, instance::factor), 0)) {
    SubAssign(Slot(me, instance::factor), Num(Slot(me, instance::incr)));
  } else {
    Slot(me, instance::factor) = 0;
  }
  // 6. Shake offset (x drawn first).
  if (Gt(Slot(me, instance::factor), 0)) {
    double f = Num(Slot(me, instance::factor));
    Slot(me, instance::my_view_xview) = Num(Slot(me, instance::default_x)) - f + Num(Builtin(self, other, vxf_random, 2 * f));
    Slot(me, instance::my_view_yview) = Num(Slot(me, instance::default_y)) - f + Num(Builtin(self, other, vxf_random, 2 * f));
  } else {
    Slot(me, instance::my_view_xview) = Slot(me, instance::default_x);
    Slot(me, instance::my_view_yview) = Slot(me, instance::default_y);
  }
  // 7. Room bounds.
  if (Lt(Slot(me, instance::my_view_xview), 0)) Slot(me, instance::my_view_xview) = 0;
  else if (Gt(Slot(me, instance::my_view_xview), rw - vw())) Slot(me, instance::my_view_xview) = rw - vw();
  if (Lt(Slot(me, instance::my_view_yview), 0)) Slot(me, instance::my_view_yview) = 0;
  else if (Gt(Slot(me, instance::my_view_yview), rh - vh())) Slot(me, instance::my_view_yview) = rh - vh();
  // 8. Stage scroll limits of every objMapData (self in the body; the camera is other).
  if (Ne(Var(me, vxv_room), room::rmStageEditor)) {
    for (With w(self, other, object::objMapData); w; w.Next()) {
      if (Ne(Slot(*self, instance::ScrollLimitXMin), -1))
        Slot(*other, instance::my_view_xview) = Builtin(self, other, vxf_max, Slot(*other, instance::my_view_xview), Slot(*self, instance::ScrollLimitXMin));
      if (Ne(Slot(*self, instance::ScrollLimitXMax), -1))
        Slot(*other, instance::my_view_xview) = Builtin(self, other, vxf_min, Slot(*other, instance::my_view_xview), Num(Slot(*self, instance::ScrollLimitXMax)) - vw());
      if (Ne(Slot(*self, instance::ScrollLimitYMin), -1))
        Slot(*other, instance::my_view_yview) = Builtin(self, other, vxf_max, Slot(*other, instance::my_view_yview), Slot(*self, instance::ScrollLimitYMin));
      if (Ne(Slot(*self, instance::ScrollLimitYMax), -1))
        Slot(*other, instance::my_view_yview) = Builtin(self, other, vxf_min, Slot(*other, instance::my_view_yview), Num(Slot(*self, instance::ScrollLimitYMax)) - vh());
    }
  }
  // 9. The view takes the position.
  Var(me, vxv_view_xview, 0) = Slot(me, instance::my_view_xview);
  Var(me, vxv_view_yview, 0) = Slot(me, instance::my_view_yview);
  // 10. The unzoomed view's edge.
  Slot(me, instance::ScrollAdjustX) = (vw() - vw() / Num(Slot(me, instance::Zoom))) / 2;
  Slot(me, instance::ScrollAdjustY) = (vh() - vh() / Num(Slot(me, instance::Zoom))) / 2;
  // 11. Background layers: parallax, and each layer's own speed.
  for (int i = 0; i < 8; ++i) {
    if (Truth(Var(me, vxv_background_visible, i))) {
      Var(me, vxv_background_x, i) = Num(Read(Global(global::background_spd_offsetx), i)) + Num(Read(Global(global::background_offsetx), i)) +
                                     (Num(Slot(me, instance::my_view_xview)) + Num(Slot(me, instance::ScrollAdjustX))) * (1 - Num(Read(Global(global::background_scrollx), i)));
      Var(me, vxv_background_y, i) = Num(Read(Global(global::background_spd_offsety), i)) + Num(Read(Global(global::background_offsety), i)) +
                                     (Num(Slot(me, instance::my_view_yview)) + Num(Slot(me, instance::ScrollAdjustY))) * (1 - Num(Read(Global(global::background_scrolly), i)));
    }
    AddAssign(Elem(Global(global::background_spd_offsetx), i), Num(Var(me, vxv_background_hspeed, i)));
    AddAssign(Elem(Global(global::background_spd_offsety), i), Num(Var(me, vxv_background_vspeed, i)));
  }
  // 12. Fade towards FadeTo, never past it.
  if (Ne(Slot(me, instance::Fade), Slot(me, instance::FadeTo))) {
    AddAssign(Slot(me, instance::Fade), Num(Slot(me, instance::FadeSpeed)));
    if ((Gt(Slot(me, instance::FadeSpeed), 0) && Gt(Slot(me, instance::Fade), Slot(me, instance::FadeTo))) ||
        (Lt(Slot(me, instance::FadeSpeed), 0) && Lt(Slot(me, instance::Fade), Slot(me, instance::FadeTo))))
      Slot(me, instance::Fade) = Slot(me, instance::FadeTo);
  }
}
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
  EXPECT_EQ(errors, "objDoll:create Doll\n");  // the rig's own debug line; no error
}

}  // namespace
