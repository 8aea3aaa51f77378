// Local wind puffs that push the tiles near them once, and the grass strip
// that leans with the stage's wind and is brushed aside by passing rigs.
#include <algorithm>
#include <cmath>

#include "Flow/Flow_Wind.h"
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;
using flow::Corner;

// The Step event reads Radius, WindX and WindY once and then destroys the puff, so whoever creates
// one must set them before its first Step; left at zero, the puff carries no wind.
CVX_EVENT(objWind, Create, 0) {
  Slot(*self, instance::Radius) = 0;
  Slot(*self, instance::WindX) = 0;
  Slot(*self, instance::WindY) = 0;
}

CVX_EVENT(objWind, Destroy, 0) {}

// The first step: merge the puff into every reached tile's held wind and
// push the corners whose rectangle from the tile's centre the puff meets.
CVX_EVENT(objWind, Step, 0) {
  // Kept because the With loop below points *self at each tile in turn.
  CObjInstance* puff = *self;
  const double wx = Num(Slot(puff, instance::WindX)), wy = Num(Slot(puff, instance::WindY));
  Local list = Builtin(self, other, vxf_ds_list_create);
  const double n = Num(Call(cvx_Script_instance_circle_all, self, other, list, Var(puff, vxv_x), Var(puff, vxv_y),
                            Slot(puff, instance::Radius), object::objTile));
  for (int i = 0; n > 0 && i < ToInt(Builtin(self, other, vxf_ds_list_size, list)); ++i) {
    for (With w(self, other, Builtin(self, other, vxf_ds_list_find_value, list, i)); w; w.Next()) {
      CObjInstance* t = *self;
      // Here continue advances the With loop, so a tile that ignores local wind is skipped without
      // ending the list.
      if (!Gt(Slot(t, instance::IsLocalWind), 0.5)) continue;
      // The centre is the mean of the placed corners, so it includes their current wind offsets:
      // corner x values of 0, 64, 0 and 64 give 32.
      double cx = 0, cy = 0;
      for (int j = 0; j < 4; ++j) {
        cx += Num(Corner(t, instance::CornerPosX, j)) / 4;
        cy += Num(Corner(t, instance::CornerPosY, j)) / 4;
      }
      for (int j = 0; j < 4; ++j) {
        const double hx = Num(Corner(t, instance::CurrentLocalWindX, j)), hy = Num(Corner(t, instance::CurrentLocalWindY, j));
        // A positive puff keeps the larger value, any other the smaller: held 3 stays 3 under a
        // puff of 2, becomes 5 under 5 and -4 under -4. A zero component also takes the smaller,
        // so it clears a positive held wind. This runs before the contact test, so corners the
        // puff misses hold the wind too.
        Corner(t, instance::CurrentLocalWindX, j) = wx > 1e-10 ? std::max(hx, wx) : std::min(hx, wx);
        Corner(t, instance::CurrentLocalWindY, j) = wy > 1e-10 ? std::max(hy, wy) : std::min(hy, wy);
        const double lx = Num(Corner(t, instance::CurrentLocalWindX, j)), ly = Num(Corner(t, instance::CurrentLocalWindY, j));
        const double dir = Num(Builtin(self, other, vxf_point_direction, 0, 0, lx, ly));
        const double pow = Num(Builtin(self, other, vxf_point_distance, 0, 0, lx, ly));
        // PushCorner checks both rates itself; testing them here spares the collision query when
        // neither spring would respond.
        if (!Gt(Corner(t, instance::WindTransAnimRate, j), 0) && !Gt(Slot(t, instance::WindRotAnimRate), 0)) continue;
        const double px = Num(Corner(t, instance::CornerPosX, j)), py = Num(Corner(t, instance::CornerPosY, j));
        if (Lt(Builtin(self, other, vxf_collision_rectangle, cx, cy, px, py, puff->id, 1, 0), 0)) continue;
        // The push uses the merged held wind, not the puff's own, so an earlier stronger gust
        // still counts.
        flow::PushCorner(self, other, t, j, lx, ly, dir, pow);
      }
    }
  }
  // The list is not freed with the instance, so it must be destroyed by hand.
  Builtin(self, other, vxf_ds_list_destroy, list);
  Destroy(self);
}

// ---- grass -------------------------------------------------------------------

CVX_EVENT(objGrassDrawer, Create, 0) {
  CObjInstance* me = *self;
  // The arrays below get exactly 500 entries at spacing 3, while Step and Draw read these two
  // slots; change the slots and the literals together.
  Slot(me, instance::cNum) = 500;
  Slot(me, instance::cSpace) = 3;
  const double x = Num(Var(me, vxv_x)), y = Num(Var(me, vxv_y)), space = 3;
  for (int i = 0; i < 500; ++i) {
    // Direction 270 is straight down. The drop is measured only here, so blades do not follow
    // ground that moves later.
    Elem(Slot(me, instance::OffsetY), i) = Call(cvx_Script_get_distance_to_solid, self, other, x + i * space, y, 270, -1);
    Elem(Slot(me, instance::Wind), i) = 0;
    Elem(Slot(me, instance::Scale), i) = Num(Builtin(self, other, vxf_random, 0.3)) + 0.3;
    Elem(Slot(me, instance::Index), i) = Builtin(self, other, vxf_irandom, 24);
    // Turns 0 or 1 into -1 or 1, the sign that mirrors the blade in Draw.
    Elem(Slot(me, instance::Frip), i) = Num(Builtin(self, other, vxf_irandom, 1)) * 2 - 1;
  }
}

// Each blade: brushed by a rig in its circle, leaning with the wind, damped
// and limited to 30 degrees either way.
CVX_EVENT(objGrassDrawer, Step, 0) {
  CObjInstance* me = *self;
  const int n = ToInt(Slot(me, instance::cNum));
  const double x = Num(Var(me, vxv_x)), y = Num(Var(me, vxv_y)), space = Num(Slot(me, instance::cSpace));
  for (int i = 0; i < n; ++i) {
    // The circle's centre sits 32 above the blade's root, so with radius 32 it just reaches the
    // ground.
    const double bx = x + i * space, by = y + Num(Elem(Slot(me, instance::OffsetY), i)) - 32;
    Local r = Builtin(self, other, vxf_collision_circle, bx, by, 32, object::objDoll, 0, 1);
    double w = Num(Elem(Slot(me, instance::Wind), i));
    if (Gt(r, 0)) w -= Num(Builtin(self, other, vxf_random, Num(SlotOf(Tgt(r), instance::xspeed)) * 2));
    // The 0.5 is in effect added to w. With WindX 0 and no rig, w settles where (w + 0.5) * 0.9 =
    // w, at 4.5 degrees; with WindX 4 it hovers around -13.5.
    w -= Num(Builtin(self, other, vxf_random, 1)) * Num(Global(global::WindX)) - 0.5;
    w *= 0.9;
    Elem(Slot(me, instance::Wind), i) = std::clamp(w, -30.0, 30.0);
  }
}

CVX_EVENT(objGrassDrawer, Draw, 0) {
  CObjInstance* me = *self;
  const int n = ToInt(Slot(me, instance::cNum));
  const double x = Num(Var(me, vxv_x)), y = Num(Var(me, vxv_y)), space = Num(Slot(me, instance::cSpace));
  for (int i = 0; i < n; ++i) {
    const double scale = Num(Elem(Slot(me, instance::Scale), i));
    // Only the horizontal scale takes the flip, and Wind is used directly as the rotation in
    // degrees.
    Builtin(self, other, vxf_draw_sprite_ext, sprite::sprGrass, Elem(Slot(me, instance::Index), i), x + i * space,
            y + Num(Elem(Slot(me, instance::OffsetY), i)), scale * Num(Elem(Slot(me, instance::Frip), i)), scale,
            Elem(Slot(me, instance::Wind), i), 16777215, 1);
  }
}
