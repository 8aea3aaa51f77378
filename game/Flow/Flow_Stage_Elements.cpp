// The stage's collision blocks, the start position marker and the
// frame-time meter.
#include "Game_Names.h"
#include "Stage/Stage_Common.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

// ---- collision blocks ----------------------------------------------------------

CVX_EVENT(objBlock, Create, 0) {
  Inherited(self, other);  // the element defaults
  Slot(*self, instance::ColorLoc) = Builtin(self, other, vxf_shader_get_uniform, shader::shSilhouette, "u_Color");
}

// A block follows every change of its base position.
CVX_EVENT(objBlock, Step, 0) {
  Var(*self, vxv_x) = Slot(*self, instance::PosX);
  Var(*self, vxv_y) = Slot(*self, instance::PosY);
}

// A visible block: its mask's silhouette, red for a pass-through floor,
// blue for a solid block, in front of the whole stage.
CVX_EVENT(objBlock, Draw, 0) {
  CObjInstance* me = *self;
  Var(me, vxv_depth) = -100000000;
  Var(me, vxv_image_angle) = Slot(me, instance::Angle);
  if (!Truth(Builtin(self, other, vxf_shader_is_compiled, shader::shSilhouette))) return;
  Builtin(self, other, vxf_shader_set, shader::shSilhouette);
  const bool through = Gt(Slot(me, instance::ThroughFloor), 0.5);
  Elem(Slot(me, instance::MyColor), 0) = through ? 1 : 0;
  Elem(Slot(me, instance::MyColor), 1) = 0;
  Elem(Slot(me, instance::MyColor), 2) = through ? 0 : 1;
  Elem(Slot(me, instance::MyColor), 3) = Var(me, vxv_image_alpha);
  Builtin(self, other, vxf_shader_set_uniform_f_array, Slot(me, instance::ColorLoc), Slot(me, instance::MyColor));
  Builtin(self, other, vxf_draw_self);
  Builtin(self, other, vxf_shader_reset);
}

// ---- the start position ------------------------------------------------------------

// The play room places its marker after its stage record has loaded the
// stage, so the loader never moved it: it takes the loaded stage's start,
// as the loader does with the markers it finds. (The editor places markers
// where the designer clicks.)
CVX_EVENT(objStartPosition, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::Initialized) = 0;
  if (Ne(Var(me, vxv_room), room::rmStageMain)) return;
  for (With w(self, other, object::objMapData); w; w.Next()) {
    if (!stage::IsLoadedStage(*self)) continue;
    Var(me, vxv_x) = Slot(*self, instance::StartPositionX);
    Var(me, vxv_y) = Slot(*self, instance::StartPositionY);
  }
}

// On its first step: the player's rig onto the marker, facing right, the
// cameras centred on it; then the marker goes (it stays in the editor).
CVX_EVENT(objStartPosition, Step, 0) {
  CObjInstance* me = *self;
  if (Gt(Slot(me, instance::Initialized), 0.5)) return;
  for (With w(self, other, Global(global::PlayerDoll)); w; w.Next()) {
    Slot(*self, instance::Frip) = -1;
    Var(*self, vxv_x) = Var(*other, vxv_x);
    Var(*self, vxv_y) = Var(*other, vxv_y);
  }
  Slot(me, instance::Initialized) = 1;
  for (With w(self, other, object::objCamera); w; w.Next()) {
    if (Gt(Global(global::PlayerDoll), 0.5)) {
      Tgt doll = Global(global::PlayerDoll);
      Slot(*self, instance::my_view_xview) = Num(VarOf(doll, vxv_x)) - 0.5 * Num(Var(*self, vxv_view_wview, 0));
      Slot(*self, instance::my_view_yview) = Num(VarOf(doll, vxv_y)) - 0.5 * Num(Var(*self, vxv_view_hview, 0));
    }
  }
  if (!Truth(Builtin(self, other, vxf_instance_exists, object::objMapEditor))) Destroy(self);
}

// ---- the frame-time meter ----------------------------------------------------------

CVX_EVENT(objProcessMeter, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::CalcBeginTime) = Builtin(self, other, vxf_get_timer);
  Slot(me, instance::CalcEndTime) = Builtin(self, other, vxf_get_timer);
  Slot(me, instance::DrawBeginTime) = Builtin(self, other, vxf_get_timer);
  Slot(me, instance::DrawEndTime) = Builtin(self, other, vxf_get_timer);
  Slot(me, instance::BaseTime) = 33333.3333333333;
}

CVX_EVENT(objProcessMeter, Step, 1) { Slot(*self, instance::CalcBeginTime) = Builtin(self, other, vxf_get_timer); }

// Draw Begin: one reading ends the calculation and starts the drawing.
CVX_EVENT(objProcessMeter, Draw, 72) {
  Slot(*self, instance::CalcEndTime) = Builtin(self, other, vxf_get_timer);
  Slot(*self, instance::DrawBeginTime) = Slot(*self, instance::CalcEndTime);
}

CVX_EVENT(objProcessMeter, Draw, 73) { Slot(*self, instance::DrawEndTime) = Builtin(self, other, vxf_get_timer); }

// Draw GUI: room speed and frame rate, then the two bars along the bottom,
// a view's width being one frame's budget.
CVX_EVENT(objProcessMeter, Draw, 64) {
  CObjInstance* me = *self;
  Builtin(self, other, vxf_draw_text, 0, 0, Var(me, vxv_room_speed));
  Builtin(self, other, vxf_draw_text, 0, 30, Var(me, vxv_fps));
  const double vw = Num(Var(me, vxv_view_wview, 0)), vh = Num(Var(me, vxv_view_hview, 0));
  const double base = Num(Slot(me, instance::BaseTime));
  const double w1 = (Num(Slot(me, instance::CalcEndTime)) - Num(Slot(me, instance::CalcBeginTime))) / base * vw;
  Builtin(self, other, vxf_draw_rectangle_colour, 0, vh - 4, w1, vh, 16711935, 16711935, 255, 255, 0);
  const double w2 = (Num(Slot(me, instance::DrawEndTime)) - Num(Slot(me, instance::DrawBeginTime))) / base * vw;
  Builtin(self, other, vxf_draw_rectangle_colour, w1, vh - 4, w1 + w2, vh, 65280, 65280, 32768, 32768, 0);
}
