// The play set-up of the play room: the character choice, the player's rig
// with its shadow and controller, the camera's target, the first enemies;
// then the hit-point meter and the play keys.
#include "Files/Files_GameRigs.h"
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

CVX_EVENT(objVarnuMainPrepare, Create, 0) {
  CObjInstance* me = *self;
  // 1-2. Yes plays Dov, No Diruvad.
  const bool first = Truth(Builtin(self, other, vxf_show_question, "Yes...[Dov]  No...[Vevazave]"));
  const char* rig = first ? chars::kFirstRigName : chars::kSecondRigName;
  const int32_t controller = first ? object::objNemController : object::objDiruvadController;
  // 3.
  Global(global::PlayerDoll) = Call(cvx_Script_createDollInstance, self, other, 160, 160, rig);
  // 4. Team, shadow and the player-operated controller.
  for (With w(self, other, Global(global::PlayerDoll)); w; w.Next()) {
    CObjInstance* doll = *self;
    Slot(doll, instance::Team) = 1;
    Slot(doll, instance::ShadowObject) = Create(doll->x, doll->y, object::objDollShadow);
    Slot(doll, instance::Controller) = Create(doll->x, doll->y, controller);
    for (With c(self, other, Slot(doll, instance::Controller)); c; c.Next()) {
      Slot(*self, instance::CtrlTarget) = Global(global::PlayerDoll);
      Slot(*self, instance::IsOperation) = 1;
      EventUser(self, other, ToInt(Slot(*self, instance::EVENT_SETUP)));
    }
  }
  // 5. The cameras follow the player.
  if (Ne(Var(me, vxv_room), room::rmStageEditor))
    for (With w(self, other, object::objCamera); w; w.Next()) Slot(*self, instance::TARGET) = Global(global::PlayerDoll);
  // 6-7. The first enemies, the trap and the two generators.
  Call(cvx_Script_setFirstEnemy, self, other);
  Create(5012, 2876, object::objEnemyGenerator);
  Create(5207, 2885, object::objEnemyGenerator);
}

// A left click anywhere with G, E, B or S held (the first that holds).
CVX_EVENT(objVarnuMainPrepare, Mouse, 53) {
  CObjInstance* me = *self;
  const double mx = Num(Var(me, vxv_mouse_x)), my = Num(Var(me, vxv_mouse_y));
  auto held = [&](int key) { return Truth(Builtin(self, other, vxf_keyboard_check, key)); };
  if (held(71)) {
    Tgt grass = Create(mx, my, object::objGrassDrawer);
    VarOf(grass, vxv_depth) = -10000;
  } else if (held(69)) {
    Create(mx, my, object::objTestEnemy);
  } else if (held(66)) {
    Create(mx, my, object::objNemMagicBullet);
  } else if (held(83)) {
    Call(cvx_Script_Slow, self, other, 0.1, 30);
  }
}

// The hit-point meter: the bar as wide as the share of hit points left,
// the magic bar, then the frame over both.
CVX_EVENT(objVarnuMainPrepare, Draw, 64) {
  const double w = Num(Builtin(self, other, vxf_sprite_get_width, sprite::sprMeterHP));
  const double h = Num(Builtin(self, other, vxf_sprite_get_height, sprite::sprMeterHP));
  double hp = 0, hpmax = 1;
  for (With d(self, other, Global(global::PlayerDoll)); d; d.Next()) {
    hp = Num(Builtin(self, other, vxf_max, 0, Slot(*self, instance::HP)));
    hpmax = Num(SlotOf(Tgt(Slot(*self, instance::Data)), instance::HPMax));
  }
  Builtin(self, other, vxf_draw_sprite_part, sprite::sprMeterHP, 0, 0, 0, w * hp / hpmax, h, 126, 35);
  Builtin(self, other, vxf_draw_sprite, sprite::sprMeterMP, 2, 84, 63);
  Builtin(self, other, vxf_draw_sprite, sprite::sprMeter, 0, 0, 0);
}

// Home: the player's rig to the mouse pointer.
CVX_EVENT(objVarnuMainPrepare, KeyPress, 36) {
  Builtin(self, other, vxf_instance_activate_all);
  Tgt mouse = Global(global::MouseObject);
  for (With d(self, other, Global(global::PlayerDoll)); d; d.Next()) {
    Var(*self, vxv_x) = VarOf(mouse, vxv_x);
    Var(*self, vxv_y) = VarOf(mouse, vxv_y);
  }
}

// Escape ends the game.
CVX_EVENT(objVarnuMainPrepare, KeyPress, 27) { Builtin(self, other, vxf_game_end); }
