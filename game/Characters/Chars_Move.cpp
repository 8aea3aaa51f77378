// Stepwise movement of a character against the stage's blocks: a pixel walk
// that climbs and descends steps of up to 3 pixels, pass-through floors
// taken out of play by switching them off for the call, slow motion as a
// time scale; the older form without pass-through floors and the lowest
// block overlap test.
#include <utility>

#include "Characters/Chars_Collision.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace {

// How far below the room's bottom a character is out of the stage.
constexpr double kBelowStage = 128;
// How far a character caught inside a block is moved out: half a rig's mask.
constexpr double kShoveReach = 16;

struct Mover {
  CObjInstance** self;
  CObjInstance** other;
  CObjInstance* me;

  double X() const { return me->x; }
  double Y() const { return me->y; }
  void Move(double x, double y) {
    Var(me, vxv_x) = x;
    Var(me, vxv_y) = y;
  }
  bool Blocked(double x, double y) const {
    return Truth(Builtin(self, other, vxf_place_meeting, x, y, object::objBlock));
  }
  bool BlockAt(double x, double y) const {
    return Truth(Builtin(self, other, vxf_instance_place, x, y, object::objBlock));
  }
  double Get(int32_t slot) const { return Num(Slot(me, slot)); }

  // The horizontal walk, shared by both forms.
  void Walk() {
    for (int32_t n = Repeat(std::fabs(Round(Get(instance::xspeed)))); n > 0; --n) {
      const double s = Sign(Get(instance::xspeed));
      if (Blocked(X() + s, Y())) {
        bool climbed = false;
        for (double d = 1; d <= 3 && !climbed; ++d) {
          if (!Blocked(X() + s, Y() - d)) {
            Move(X() + s, Y() - d);
            climbed = true;
          }
        }
        if (!climbed) Slot(me, instance::xspeed) = 0;
      } else {
        bool moved = false;
        for (double d = 3; d >= 1; --d) {
          if (!Blocked(X() + s, Y() + d) && Blocked(X() + s, Y() + d + 1)) {
            Move(X() + s, Y() + d);
            moved = true;
          }
        }
        if (!moved) Move(X() + s, Y());
      }
    }
  }

  // Still inside a block by the walk's own test after step 13: without a
  // vertical hit nothing moves a character out, and move_outside_solid and
  // place_free place the box at the nearest pixel where the walk places it
  // at the pixel below. A knock-back (moved where place_free finds room)
  // that ends half a pixel or more past a wall's side leaves the character
  // a pixel inside it by the walk's test: it hung in the air beside the
  // wall, found standing by the ground probe, walking on the spot toward
  // a player beyond it. It goes to the nearest place the walk finds free
  // at most kShoveReach pixels away, sideways first, then up, then down,
  // and falls from there; one buried deeper stays where it is.
  void ShoveOut() {
    if (!Blocked(X(), Y())) return;
    for (double d = 1; d <= kShoveReach; ++d)
      for (auto [dx, dy] : {std::pair{-d, 0.0}, {d, 0.0}, {0.0, -d}, {0.0, d}})
        if (!Blocked(X() + dx, Y() + dy)) {
          Move(X() + dx, Y() + dy);
          return;
        }
  }

  // A character below the stage's bottom has fallen out: it stops there and
  // its HP drops to 0 (for the player, game over; a rig with a dead motion
  // starts it, as a deadly hit would, so that an enemy's own code ends it),
  // so that its speed and the cost of the walk stay bounded.
  bool FallenOut() {
    if (!(Y() > Num(Var(me, vxv_room_height)) + kBelowStage)) return false;
    Slot(me, instance::xspeed) = 0;
    Slot(me, instance::yspeed) = 0;
    Slot(me, instance::isAir) = 0;
    const ScriptValue& hp = Slot(me, instance::HP);
    if (hp.Kind() == VALUE_REAL && hp.real > 0) {
      Slot(me, instance::HP) = 0;
      if (!Eq(Slot(me, instance::DeadMotion), c_NULL))
        CallTraced(VX_TRACED(changeMotion), self, other, Slot(me, instance::DeadMotion), 0, 1);
    }
    return true;
  }
};

bool Through(double id) {
  CObjInstance* b = Live(id);
  return b && Truth(Slot(b, instance::ThroughFloor));
}

}  // namespace

CVX_SCRIPT(move_step) {
  Mover m{self, other, *self};
  if (m.FallenOut()) return res;
  const double scale = Num(Argument(argc, args, 0));
  // 1-2.
  const double x0 = m.X(), y0 = m.Y();
  const bool passAll = ToInt(Slot(m.me, instance::IsThrough)) > 0 || Lt(Slot(m.me, instance::yspeed), 0);
  // 3-7. Pass-through floors overlapped now, run into sideways, or touching from above.
  std::vector<double> ignore;
  for (double b : PlaceAll(self, other, m.X(), m.Y(), object::objBlock))
    if (Through(b)) ignore.push_back(b);
  {
    const double xs = m.Get(instance::xspeed);
    for (double b : PlaceAll(self, other, m.X() + Round(xs), m.Y(), object::objBlock)) {
      if (!Through(b)) continue;
      const double rx = m.X(), ry = m.Y();
      const double s = Sign(m.Get(instance::xspeed));
      Builtin(self, other, vxf_move_contact_solid, 90 - 90 * s, m.Get(instance::xspeed));
      if (Truth(Builtin(self, other, vxf_place_meeting, m.X() + s, m.Y() - 3, b))) ignore.push_back(b);
      m.Move(rx, ry);
    }
  }
  for (double b : PlaceAll(self, other, m.X(), m.Y() - 1, object::objBlock))
    if (Through(b)) ignore.push_back(b);
  // 8.
  if (passAll) {
    for (With w(self, other, object::objBlock); w; w.Next())
      if (Truth(Slot(*self, instance::ThroughFloor))) ignore.push_back((*self)->id);
  }
  // 9.
  for (double b : ignore) Builtin(self, other, vxf_instance_deactivate_object, b);
  // 10.
  m.Walk();
  // 11.
  double hitDir = -1;
  for (int32_t n = Repeat(std::ceil(std::fabs(m.Get(instance::yspeed)))); n > 0; --n) {
    const double t = Sign(m.Get(instance::yspeed));
    if (m.Blocked(m.X(), m.Y() + t)) {
      if (Ne(Slot(m.me, instance::yspeed), 0)) hitDir = 180 - 90 * t;
      Slot(m.me, instance::yspeed) = 0;
    } else {
      m.Move(m.X(), m.Y() + t);
    }
  }
  // 12.
  m.Move(m.X() + (x0 - m.X()) * (1 - scale), m.Y());
  m.Move(m.X(), m.Y() + (y0 - m.Y()) * (1 - scale));
  // 13.
  if (m.BlockAt(m.X(), m.Y())) {
    if (hitDir != -1) Builtin(self, other, vxf_move_outside_solid, hitDir, -1);
    Slot(m.me, instance::yspeed) = 0;
    m.ShoveOut();
  }
  // 14.
  const double probe = std::max(2.0, std::fabs(scale * m.Get(instance::yspeed)));
  const bool air = !m.BlockAt(m.X(), m.Y() + probe);
  Slot(m.me, instance::isAir) = air ? 1 : 0;
  if (air) AddAssign(Slot(m.me, instance::yspeed), m.Get(instance::grav) * scale);
  // 15.
  for (double b : ignore) Builtin(self, other, vxf_instance_activate_object, b);
  return res;
}

CVX_SCRIPT(move_step_org) {
  Mover m{self, other, *self};
  if (m.FallenOut()) return res;
  const double scale = Num(Argument(argc, args, 0));
  const double x0 = m.X(), y0 = m.Y();
  m.Walk();
  m.Move(m.X() + (x0 - m.X()) * (1 - scale), m.Y());
  const double r = Round(m.Get(instance::yspeed));
  if (r > 0) {
    m.Move(m.X(), m.Y() + r);
    m.Move(m.X(), m.Y() + (y0 - m.Y()) * (1 - scale));
    if (m.BlockAt(m.X(), m.Y())) {
      Builtin(self, other, vxf_move_outside_solid, 90, r);
      Slot(m.me, instance::yspeed) = 0;
    }
  } else {
    bool hit = false;
    for (int32_t n = Repeat(std::ceil(std::fabs(m.Get(instance::yspeed)))); n > 0; --n) {
      const double t = Sign(m.Get(instance::yspeed));
      if (m.Blocked(m.X(), m.Y() + t)) {
        hit = true;
        Slot(m.me, instance::yspeed) = 0;
      } else if (Ne(Slot(m.me, instance::yspeed), 0)) {
        m.Move(m.X(), m.Y() + t);
      }
    }
    m.Move(m.X(), m.Y() + (y0 - m.Y()) * (1 - scale));
    if (hit && m.BlockAt(m.X(), m.Y())) Builtin(self, other, vxf_move_outside_solid, 270, 1);
  }
  const double probe = std::max(2.0, scale * m.Get(instance::yspeed));
  const bool air = !m.BlockAt(m.X(), m.Y() + probe);
  Slot(m.me, instance::isAir) = air ? 1 : 0;
  if (air) AddAssign(Slot(m.me, instance::yspeed), m.Get(instance::grav) * scale);
  return res;
}

// isOverlapBlock(list): whether self overlaps the lowest of the blocks
// within abs(yspeed) below it; the list keeps the blocks found.
CVX_SCRIPT(isOverlapBlock) {
  CObjInstance* me = *self;
  Local list = Argument(argc, args, 0);
  Builtin(self, other, vxf_ds_list_clear, list);
  const std::vector<double> found =
      PlaceAll(self, other, me->x, me->y + std::fabs(Num(Slot(me, instance::yspeed))), object::objBlock);
  for (double id : found) Builtin(self, other, vxf_ds_list_add, list, id);
  if (found.empty()) return Return(res, 0.0);
  double best = found[0];
  for (size_t i = 1; i < found.size(); ++i) {
    CObjInstance* c = Live(found[i]);
    CObjInstance* b = Live(best);
    if (c && b && Gt(c->y, b->y)) best = found[i];
  }
  return Return(res, Truth(Builtin(self, other, vxf_place_meeting, me->x, me->y, best)) ? 1.0 : 0.0);
}
