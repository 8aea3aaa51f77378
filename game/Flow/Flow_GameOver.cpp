// The game-over screen and the restart of the stage in place; and the
// loading progress bar with its two scripts.
#include <algorithm>

#include "Game_Names.h"
#include "Rig/Rig_Common.h"
#include "Stage/Stage_Common.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

CVX_EVENT(objGameOver, Create, 0) {
  Var(*self, vxv_image_alpha) = 0;
  for (With w(self, other, object::objSoundManager); w; w.Next()) EventUser(self, other, 0);  // music at half
}

CVX_EVENT(objGameOver, Step, 0) {
  CObjInstance* me = *self;
  // 1. The display fades in over 20 steps.
  Var(me, vxv_image_alpha) = Num(Var(me, vxv_image_alpha)) + 0.05;
  if (Gt(Var(me, vxv_image_alpha), 1)) Var(me, vxv_image_alpha) = 1;
  // 2. R: the camera fades to black, the restart ten steps later.
  if (Truth(Builtin(self, other, vxf_keyboard_check_pressed, Ord('R')))) {
    for (With w(self, other, object::objCamera); w; w.Next()) {
      Slot(*self, instance::Fade) = 0;
      Slot(*self, instance::FadeTo) = 1;
      Slot(*self, instance::FadeSpeed) = 0.1;
    }
    Var(me, vxv_alarm, 0) = 10;
  }
}

// Black bands along the top and bottom edges and the restart line.
CVX_EVENT(objGameOver, Draw, 64) {
  CObjInstance* me = *self;
  const double vw = Num(Var(me, vxv_view_wview, 0)), vh = Num(Var(me, vxv_view_hview, 0));
  Local alpha = Var(me, vxv_image_alpha);
  Builtin(self, other, vxf_draw_sprite_ext, sprite::sprGradation, 0, 0, 0, vw * 0.25, -1, 0, 0, alpha);
  Builtin(self, other, vxf_draw_sprite_ext, sprite::sprGradation, 0, 0, vh, vw * 0.25, 1, 0, 0, alpha);
  Builtin(self, other, vxf_draw_set_font, font::SystemFont);
  // 256 from the right edge, or further left when the font's line is wider
  // than that (it stays whole on the screen).
  const char* line = "[R] Key ... Restart";
  const double x = std::min(vw - 256, vw - Num(Builtin(self, other, vxf_string_width, line)) - 16);
  Builtin(self, other, vxf_draw_text_colour, x, vh - 48, line, 16777215, 16777215, 16777215, 16777215, alpha);
}

// The restart: the stage back in its starting state.
CVX_EVENT(objGameOver, Alarm, 0) {
  // 1. The camera starts black and clears.
  for (With w(self, other, object::objCamera); w; w.Next()) {
    Slot(*self, instance::Fade) = 1;
    Slot(*self, instance::FadeTo) = 0;
    Slot(*self, instance::FadeSpeed) = -0.05;
  }
  // 2-3. The start point of the loaded stage holder: the one the stage
  // loader filled, known by its folder, not by a start that is not 0 (a
  // stage may start at x 0).
  double startX = -1, startY = -1;
  for (With w(self, other, object::objMapData); w; w.Next()) {
    if (stage::IsLoadedStage(*self)) {
      startX = Num(Slot(*self, instance::StartPositionX));
      startY = Num(Slot(*self, instance::StartPositionY));
    }
  }
  // 4. Every rig lets go of what it holds; all but the player's go. The
  // rigs the camera switched off far from the view go too (woken first, so
  // that their events run), or they would outlive the restart beside the
  // first enemies made anew.
  const std::vector<double> rigs = rig::EveryRig();
  Builtin(self, other, vxf_instance_activate_object, object::objDoll);
  Builtin(self, other, vxf_instance_activate_object, object::objParts);
  for (double id : rigs) {
    for (With w(self, other, id); w; w.Next()) {
      CObjInstance* doll = *self;
      if (Gt(Slot(doll, instance::BindChild), 0.5))
        Call(cvx_Script_BindEnd, self, other, Slot(doll, instance::BindChild), 0, 0, 1, 0, 0, 1);
      if (Eq(Var(doll, vxv_id), Global(global::PlayerDoll))) continue;
      // The enemy or trap that drove the rig goes with it.
      for (With c(self, other, Slot(doll, instance::Controller)); c; c.Next())
        if (Ne(Slot(*self, instance::CtrlTarget), Global(global::PlayerDoll)) &&
            Ne(Slot(*self, instance::MyDoll), Global(global::PlayerDoll)))
          Destroy(self);
      Destroy(self);
    }
  }
  // 5. The player's rig, whole again, standing at the start point.
  for (With w(self, other, Global(global::PlayerDoll)); w; w.Next()) {
    CObjInstance* doll = *self;
    Slot(doll, instance::Frip) = -1;
    Slot(doll, instance::HP) = SlotOf(Tgt(Slot(doll, instance::Data)), instance::HPMax);
    Var(doll, vxv_x) = startX;
    Var(doll, vxv_y) = startY;
    Slot(doll, instance::StepDone) = 0;
    Call(cvx_Script_forceChangeMotion, self, other, 0, 0, 1);
    EventUser(self, other, 0);
  }
  // 6-9. The view on the rig, everything active again, the music back.
  for (With w(self, other, object::objCamera); w; w.Next()) EventUser(self, other, 0);
  Builtin(self, other, vxf_instance_activate_object, object::objDoll);
  Builtin(self, other, vxf_instance_activate_object, object::objParts);
  for (With w(self, other, object::objSoundManager); w; w.Next()) EventUser(self, other, 1);
  Global(global::ForceGameOver) = 0;
  // 10-11. The first enemies again; the screen goes.
  Call(cvx_Script_setFirstEnemy, self, other);
  Destroy(self);
}

// ---- loading progress -------------------------------------------------------------

CVX_EVENT(objLoadProgress, Create, 0) {
  Slot(*self, instance::LoadJob) = 0;
  Slot(*self, instance::LoadJobNum) = 0;
}

// A bar along the top edge, the share of the work done of view 0's width.
CVX_EVENT(objLoadProgress, Draw, 64) {
  CObjInstance* me = *self;
  if (!Gt(Slot(me, instance::LoadJobNum), 0)) return;
  const double share = Num(Slot(me, instance::LoadJob)) / Num(Slot(me, instance::LoadJobNum));
  Builtin(self, other, vxf_draw_rectangle_colour, 0, 0, share * Num(Var(me, vxv_view_wview, 0)), 4, 16776960, 16776960,
          65280, 65280, 0);
}

// startLoad(total): a new count on every progress bar.
CVX_SCRIPT(startLoad) {
  Local total = Argument(argc, args, 0);
  for (With w(self, other, object::objLoadProgress); w; w.Next()) {
    Slot(*self, instance::LoadJob) = 0;
    Slot(*self, instance::LoadJobNum) = total;
  }
  return res;
}

// incrementLoadJob(amount): the work done so far, and a trace line.
CVX_SCRIPT(incrementLoadJob) {
  Local amount = Argument(argc, args, 0);
  for (With w(self, other, object::objLoadProgress); w; w.Next()) {
    AddAssign(Slot(*self, instance::LoadJob), Num(amount));
    Call(cvx_Script_outputDebugMessage, self, other,
         Add(Add(Str(Slot(*self, instance::LoadJob)), "/"), Str(Slot(*self, instance::LoadJobNum))));
  }
  return res;
}
