// The drawn stage tiles: the per-step update (parent link and bending,
// drift, parallax, wrap), the wind response of the corner and rotation
// springs, the corner placement, the drawing, and the tile list's
// bookkeeping.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Flow/Flow_Wind.h"
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;
using flow::Corner;

namespace {

double AngleDiff(CObjInstance** self, CObjInstance** other, double a, double b) {
  return Num(Call(cvx_Script_angle_diff, self, other, a, b));
}

double Random2(CObjInstance** self, CObjInstance** other) { return Num(Builtin(self, other, vxf_random, 2)); }

// A corner array's element at the corner a tile's TL, TR, BL or BR names.
auto CornerAt(CObjInstance* t, int32_t slot, int32_t corner) { return Corner(t, slot, ToInt(Slot(t, corner))); }

double LengthDirX(CObjInstance** self, CObjInstance** other, double len, double dir) {
  return Num(Builtin(self, other, vxf_lengthdir_x, len, dir));
}
double LengthDirY(CObjInstance** self, CObjInstance** other, double len, double dir) {
  return Num(Builtin(self, other, vxf_lengthdir_y, len, dir));
}

// Step A-D of the wind response.
void WindResponse(CObjInstance** self, CObjInstance** other) {
  CObjInstance* me = *self;
  const double slow = Num(Slot(me, instance::SlowRate));
  // A. The global wind: sampled near the gust front, held, then forcing.
  if (Gt(Slot(me, instance::IsGlobalWind), 0.5)) {
    double wx = 0, wy = 0;
    for (With w(self, other, object::objWindManager); w; w.Next()) {
      const double d = std::fabs(Num(Slot(*self, instance::CurrentGlobalWindOffset)) - Num(Var(me, vxv_x)));
      const double r = d < 100 ? (100 - d) / 100 : 0;
      wx = Num(Slot(*self, instance::CurrentGlobalWindX)) * r;
      wy = Num(Slot(*self, instance::CurrentGlobalWindY)) * r;
    }
    const double hx = Num(Slot(me, instance::CurrentGlobalWindX)), hy = Num(Slot(me, instance::CurrentGlobalWindY));
    Slot(me, instance::CurrentGlobalWindX) = wx > 1e-10 ? std::max(hx, wx) : std::min(hx, wx);
    Slot(me, instance::CurrentGlobalWindY) = wy > 1e-10 ? std::max(hy, wy) : std::min(hy, wy);
    const double gx = Num(Slot(me, instance::CurrentGlobalWindX)), gy = Num(Slot(me, instance::CurrentGlobalWindY));
    const double wdir = Num(Builtin(self, other, vxf_point_direction, 0, 0, gx, gy));
    const double wdis = Num(Builtin(self, other, vxf_point_distance, 0, 0, gx, gy));
    for (int i = 0; i < 4; ++i) flow::PushCorner(self, other, me, i, gx, gy, wdir, wdis);
  }
  // B. The corners' springs: speed, then offset.
  for (int i = 0; i < 4; ++i) {
    if (Gt(Corner(me, instance::WindTransAnimRate, i), 0)) {
      const double rest = Num(Corner(me, instance::WindTransAnimRest, i));
      const double dump = Num(Corner(me, instance::WindTransAnimDump, i));
      AddAssign(Corner(me, instance::WindTransAnimSpdX, i), slow * rest * -Num(Corner(me, instance::WindTransAnimOffsetX, i)));
      AddAssign(Corner(me, instance::WindTransAnimSpdY, i), slow * rest * -Num(Corner(me, instance::WindTransAnimOffsetY, i)));
      AddAssign(Corner(me, instance::WindTransAnimSpdX, i), slow * dump * -Num(Corner(me, instance::WindTransAnimSpdX, i)));
      AddAssign(Corner(me, instance::WindTransAnimSpdY, i), slow * dump * -Num(Corner(me, instance::WindTransAnimSpdY, i)));
      AddAssign(Corner(me, instance::WindTransAnimOffsetX, i), Num(Corner(me, instance::WindTransAnimSpdX, i)));
      AddAssign(Corner(me, instance::WindTransAnimOffsetY, i), Num(Corner(me, instance::WindTransAnimSpdY, i)));
    } else {
      Corner(me, instance::WindTransAnimOffsetX, i) = 0;
      Corner(me, instance::WindTransAnimOffsetY, i) = 0;
    }
  }
  // C. The rotation spring.
  if (Gt(Slot(me, instance::WindRotAnimRate), 0)) {
    AddAssign(Slot(me, instance::WindRotAnimSpd),
              slow * Num(Slot(me, instance::WindRotAnimRest)) * -Num(Slot(me, instance::WindRotAnimOffset)));
    AddAssign(Slot(me, instance::WindRotAnimSpd),
              slow * Num(Slot(me, instance::WindRotAnimDump)) * -Num(Slot(me, instance::WindRotAnimSpd)));
    AddAssign(Slot(me, instance::WindRotAnimOffset), Num(Slot(me, instance::WindRotAnimSpd)));
  } else {
    Slot(me, instance::WindRotAnimOffset) = 0;
  }
  // D. The held wind fades.
  SubAssign(Slot(me, instance::CurrentGlobalWindX), Num(Slot(me, instance::CurrentGlobalWindX)) * slow);
  SubAssign(Slot(me, instance::CurrentGlobalWindY), Num(Slot(me, instance::CurrentGlobalWindY)) * slow);
  for (int i = 0; i < 4; ++i) {
    SubAssign(Corner(me, instance::CurrentLocalWindX, i), Num(Corner(me, instance::CurrentLocalWindX, i)) * slow);
    SubAssign(Corner(me, instance::CurrentLocalWindY, i), Num(Corner(me, instance::CurrentLocalWindY, i)) * slow);
  }
}

// The quad's corners: the sprite's rectangle scaled and turned about the
// origin, each corner moved by its wind offset.
void PlaceCorners(CObjInstance** self, CObjInstance** other) {
  CObjInstance* me = *self;
  Local spr = Var(me, vxv_sprite_index);
  // 1.
  const double l = -Num(Builtin(self, other, vxf_sprite_get_xoffset, spr));
  const double r = Num(Builtin(self, other, vxf_sprite_get_width, spr)) + l;
  const double t = -Num(Builtin(self, other, vxf_sprite_get_yoffset, spr));
  const double b = Num(Builtin(self, other, vxf_sprite_get_height, spr)) + t;
  // 2.
  const double a = Num(Var(me, vxv_image_angle)) - Num(Slot(me, instance::WindRotAnimOffset));
  const double a2 = a - 90;
  // 3.
  const double xs = Num(Var(me, vxv_image_xscale)), ys = Num(Var(me, vxv_image_yscale));
  const double x = Num(Var(me, vxv_x)), y = Num(Var(me, vxv_y));
  const struct {
    int32_t name;
    double h, v;
  } corners[] = {{instance::TL, l, t}, {instance::TR, r, t}, {instance::BL, l, b}, {instance::BR, r, b}};
  for (const auto& c : corners) {
    const int k = ToInt(Slot(me, c.name));
    Corner(me, instance::CornerPosX, k) =
        x + (LengthDirX(self, other, c.h * xs, a) + LengthDirX(self, other, c.v * ys, a2)) +
        Num(Corner(me, instance::WindTransAnimOffsetX, k));
    Corner(me, instance::CornerPosY, k) =
        y + (LengthDirY(self, other, c.h * xs, a) + LengthDirY(self, other, c.v * ys, a2)) +
        Num(Corner(me, instance::WindTransAnimOffsetY, k));
  }
}

// The parent a tile follows: ParentBlock when it names a live instance.
CObjInstance* LiveParent(CObjInstance** self, CObjInstance** other, CObjInstance* tile) {
  const Local parent = Slot(tile, instance::ParentBlock);
  if (!Gt(parent, 0.5) || !Truth(Builtin(self, other, vxf_instance_exists, parent))) return nullptr;
  return Instance_Find(ToInt(parent));
}

bool IsTile(CObjInstance** self, CObjInstance** other, CObjInstance* inst) {
  return inst->objectIndex == object::objTile ||
         Truth(Builtin(self, other, vxf_object_is_ancestor, inst->objectIndex, object::objTile));
}

// The ancestors of a tile that are tiles not yet updated in this step,
// nearest first: the walk stops at an updated tile, a block, the end of the
// chain, or a tile it has already met (a chain that comes back to itself).
std::vector<CObjInstance*> PendingAncestors(CObjInstance** self, CObjInstance** other, CObjInstance* tile) {
  std::vector<CObjInstance*> chain;
  for (CObjInstance* p = LiveParent(self, other, tile); p; p = LiveParent(self, other, p)) {
    if (!IsTile(self, other, p) || Num(Slot(p, instance::StepDone)) != 0) break;
    if (p == tile || std::find(chain.begin(), chain.end(), p) != chain.end()) break;
    chain.push_back(p);
  }
  return chain;
}

// Steps 2 to 13 of the update of the tile *self, whose parent, when it is a
// tile, has been updated already in this step (or closes a cycle).
void Update(CObjInstance** self, CObjInstance** other) {
  CObjInstance* me = *self;
  // 2.
  Slot(me, instance::tmp_angle) = Num(Var(me, vxv_image_angle)) - Num(Slot(me, instance::WindRotAnimOffset));
  // 3. Follow and bend with the parent.
  if (CObjInstance* p = LiveParent(self, other, me)) {
    if (Gt(Slot(me, instance::ParentBendRate), 0))
      SubAssign(Slot(me, instance::WindRotAnimOffset), Num(Slot(me, instance::ParentBendRate)) * Num(Slot(p, instance::v_angle)));
    const double pa = Num(Var(p, vxv_image_angle)) - Num(Slot(p, instance::WindRotAnimOffset));
    const double dir = pa + Num(Slot(me, instance::ParentBlockDir));
    const double dis = Num(Slot(me, instance::ParentBlockDis));
    Slot(me, instance::PosX) = Num(Slot(p, instance::PosX)) + LengthDirX(self, other, dis, dir);
    Slot(me, instance::PosY) = Num(Slot(p, instance::PosY)) + LengthDirY(self, other, dis, dir);
    Var(me, vxv_image_angle) = Num(Slot(me, instance::Angle)) + pa;
  } else {
    Var(me, vxv_image_angle) = Slot(me, instance::Angle);
  }
  // 4. Drift.
  AddAssign(Slot(me, instance::SpdOffsetX), Num(Slot(me, instance::SpdH)));
  AddAssign(Slot(me, instance::SpdOffsetY), Num(Slot(me, instance::SpdV)));
  // 5-6. Parallax against the last camera's unzoomed edge.
  double ax = 0, ay = 0;
  for (With w(self, other, object::objCamera); w; w.Next()) {
    ax = Num(Slot(*self, instance::ScrollAdjustX));
    ay = Num(Slot(*self, instance::ScrollAdjustY));
  }
  Slot(me, instance::OffsetX) = Ne(Slot(me, instance::ScrollX), 1)
                                    ? (Num(Var(me, vxv_view_xview, 0)) + ax) * (1 - Num(Slot(me, instance::ScrollX)))
                                    : 0;
  Slot(me, instance::OffsetY) = Ne(Slot(me, instance::ScrollY), 1)
                                    ? (Num(Var(me, vxv_view_yview, 0)) + ay) * (1 - Num(Slot(me, instance::ScrollY)))
                                    : 0;
  // 7-9. Position, wrapped around the room once.
  double x = Num(Slot(me, instance::PosX)) + Num(Slot(me, instance::OffsetX)) + Num(Slot(me, instance::SpdOffsetX));
  double y = Num(Slot(me, instance::PosY)) + Num(Slot(me, instance::OffsetY)) + Num(Slot(me, instance::SpdOffsetY));
  const double rw = Num(Var(me, vxv_room_width)), rh = Num(Var(me, vxv_room_height));
  if ((x < -1e-10 || x - rw > 1e-10) && Gt(Slot(me, instance::RepeatH), 0.5)) x = x < 0 ? rw + x : x - rw;
  if ((y < -1e-10 || y - rh > 1e-10) && Gt(Slot(me, instance::RepeatV), 0.5)) y = y < 0 ? rh + y : y - rh;
  Var(me, vxv_x) = x;
  Var(me, vxv_y) = y;
  // 10-11.
  WindResponse(self, other);
  PlaceCorners(self, other);
  // 12-13.
  Slot(me, instance::StepDone) = 1;
  Slot(me, instance::v_angle) = AngleDiff(self, other, Num(Slot(me, instance::tmp_angle)),
                                          Num(Var(me, vxv_image_angle)) - Num(Slot(me, instance::WindRotAnimOffset)));
}

}  // namespace

CVX_EVENT(objTile, Destroy, 0) {
  Local i = Builtin(self, other, vxf_ds_list_find_index, Global(global::MapTileList), Var(*self, vxv_id));
  if (Lt(i, 0)) Builtin(self, other, vxf_show_error, "Failed Delete TileList", 1);
  Builtin(self, other, vxf_ds_list_delete, Global(global::MapTileList), i);
  Call(cvx_Script_outputDebugMessage, self, other, Str(Builtin(self, other, vxf_ds_list_size, Global(global::MapTileList))));
}

CVX_EVENT(objTile, Step, 1) { Slot(*self, instance::StepDone) = 0; }

CVX_EVENT(objTile, Step, 0) { EventUser(self, other, 0); }

// The tile update, once a step, after its parent. The parent's update
// runs first, and its own parent's before it: the tiles of the chain that
// this step has not updated are updated from the top down, one after the
// other, so that a chain of any length and order nests no events.
CVX_EVENT(objTile, Other, 10) {
  CObjInstance* me = *self;
  // 1. Once per step.
  if (Num(Slot(me, instance::StepDone)) != 0) return;
  // 3.1 The chain above, from its top.
  const std::vector<CObjInstance*> chain = PendingAncestors(self, other, me);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (With w(self, other, double((*it)->id)); w; w.Next()) Update(self, other);
  Update(self, other);
}

// The frame over the four corners, in the tile's blend mode.
CVX_EVENT(objTile, Draw, 0) {
  CObjInstance* me = *self;
  const bool blend = std::fabs(Num(Slot(me, instance::BlendMode))) > 1e-10;
  if (blend) Builtin(self, other, vxf_draw_set_blend_mode, std::trunc(Num(Slot(me, instance::BlendMode))));
  Call(cvx_Script_draw_sprite_quad, self, other, Var(me, vxv_sprite_index), Var(me, vxv_image_index),
       CornerAt(me, instance::CornerPosX, instance::TL), CornerAt(me, instance::CornerPosY, instance::TL),
       CornerAt(me, instance::CornerPosX, instance::TR), CornerAt(me, instance::CornerPosY, instance::TR),
       CornerAt(me, instance::CornerPosX, instance::BL), CornerAt(me, instance::CornerPosY, instance::BL),
       CornerAt(me, instance::CornerPosX, instance::BR), CornerAt(me, instance::CornerPosY, instance::BR), Var(me, vxv_image_blend),
       Var(me, vxv_image_alpha), 5);
  Builtin(self, other, vxf_draw_set_blend_mode, 0);
}

// ---- the global wind -----------------------------------------------------------------

CVX_EVENT(objWindManager, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::CurrentGlobalWindX) = 0;
  Slot(me, instance::CurrentGlobalWindY) = 0;
  Slot(me, instance::Rate) = 0.5;
  Slot(me, instance::RateDiff) = 0;
  Slot(me, instance::CurrentGlobalWindOffset) = 0;
}

// The gust: the stage's wind at a strength that drifts between none and
// all of it, its front sweeping across view 0 at 10 pixels a step.
CVX_EVENT(objWindManager, Step, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::CurrentGlobalWindX) = Num(Global(global::WindX)) * Num(Slot(me, instance::Rate));
  Slot(me, instance::CurrentGlobalWindY) = Num(Global(global::WindY)) * Num(Slot(me, instance::Rate));
  Slot(me, instance::Rate) = Builtin(self, other, vxf_clamp,
                                     Num(Slot(me, instance::Rate)) + Num(Slot(me, instance::RateDiff)), 0, 1);
  if (Eq(Builtin(self, other, vxf_irandom, 100), 0))
    Slot(me, instance::RateDiff) = Num(Builtin(self, other, vxf_random, 0.1)) - 0.05;
  AddAssign(Slot(me, instance::CurrentGlobalWindOffset), 10);
  if (Gt(Slot(me, instance::CurrentGlobalWindOffset), Num(Var(me, vxv_view_xview, 0)) + Num(Var(me, vxv_view_wview, 0))))
    Slot(me, instance::CurrentGlobalWindOffset) = Var(me, vxv_view_xview, 0);
}

namespace flow {

void PushCorner(CObjInstance** self, CObjInstance** other, CObjInstance* t, int j, double wx, double wy, double dir,
                double pow) {
  const double slow = Num(Slot(t, instance::SlowRate));
  if (Gt(Corner(t, instance::WindTransAnimRate, j), 0)) {
    const double rand = Num(Corner(t, instance::WindTransAnimRand, j));
    const double rx = (Random2(self, other) - 1) * rand;
    const double ry = (Random2(self, other) - 1) * rand;
    const double k = slow * Num(Corner(t, instance::WindTransAnimRate, j));
    AddAssign(Corner(t, instance::WindTransAnimSpdX, j), k * (wx + wx * rx));
    AddAssign(Corner(t, instance::WindTransAnimSpdY, j), k * (wy + wy * ry));
  }
  if (Gt(Slot(t, instance::WindRotAnimRate), 0)) {
    // At right angles to the line from the tile's origin to the corner.
    const double c = Num(Builtin(self, other, vxf_point_direction, Var(t, vxv_x), Var(t, vxv_y),
                                 Corner(t, instance::CornerPosX, j), Corner(t, instance::CornerPosY, j))) - 90;
    const double a = AngleDiff(self, other, dir, c);
    const double f = pow * Num(Builtin(self, other, vxf_cos, Builtin(self, other, vxf_degtorad, a)));
    const double rr = (Random2(self, other) - 1) * Num(Slot(t, instance::WindRotAnimRand));
    AddAssign(Slot(t, instance::WindRotAnimSpd), slow * Num(Slot(t, instance::WindRotAnimRate)) * (f + f * rr));
  }
}

}  // namespace flow
