// Collect-all collision queries, the distance probe and the attack hit test.
#include "Characters/Chars_Collision.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace {

// Runs query until it finds nothing, switching off each instance found.
// An instance found twice (one that could not be switched off) ends the
// search rather than looping.
template <class Q>
std::vector<double> Collect(CObjInstance** self, CObjInstance** other, Q query) {
  // Holds the ids in the order the query gave them. With instances 7 and 9 in reach, the passes
  // give 7, then 9, then nothing, and the result is {7, 9}.
  std::vector<double> found;
  for (;;) {
    const double r = Num(query());
    if (!Truth(r)) break;
    bool again = false;
    for (double f : found) again = again || f == r;
    if (again) break;
    found.push_back(r);
    // The query reports one instance at a time, so the one just found has to be out of its sight
    // before the next pass can reach another.
    Builtin(self, other, vxf_instance_deactivate_object, r);
  }
  // Runs however the loop ended, so callers get ids of instances that are active again and can be
  // entered with With.
  for (double id : found) Builtin(self, other, vxf_instance_activate_object, id);
  return found;
}

// Fills the caller's list with the ids and gives their count.
ScriptValue* ToList(CObjInstance** self, CObjInstance** other, ScriptValue* res, const ScriptValue& list,
                    const std::vector<double>& ids) {
  for (double id : ids) Builtin(self, other, vxf_ds_list_add, list, id);
  // The size equals the number of ids only because each caller clears the list first; with no ids
  // it is 0.
  return Return(res, Num(Builtin(self, other, vxf_ds_list_size, list)));
}

}  // namespace

namespace chars {

double HalfExtent(double v) {
  // Written as a negated comparison so that NaN gives 0 as well. The bound lies just under 2^63,
  // which keeps the cast to int64_t in range.
  if (!(std::fabs(v) < 9.2e18)) return 0;
  // The fraction goes first, then the shift rounds down: 7.9 becomes 7, then 3.
  return static_cast<double>(static_cast<int64_t>(std::trunc(v)) >> 1);
}

std::vector<double> PlaceAll(CObjInstance** self, CObjInstance** other, double x, double y, double object) {
  return Collect(self, other, [&] { return Builtin(self, other, vxf_instance_place, x, y, object); });
}

std::vector<double> RectAll(CObjInstance** self, CObjInstance** other, double x1, double y1, double x2, double y2,
                            double object) {
  // The last two arguments ask for precise checking and leave out the calling instance.
  return Collect(self, other,
                 [&] { return Builtin(self, other, vxf_collision_rectangle, x1, y1, x2, y2, object, 1, 1); });
}

}  // namespace chars

CVX_SCRIPT(instance_place_all) {
  Local list = Argument(argc, args, 0);
  Builtin(self, other, vxf_ds_list_clear, list);
  return ToList(self, other, res, list,
                PlaceAll(self, other, Num(Argument(argc, args, 1)), Num(Argument(argc, args, 2)),
                         Num(Argument(argc, args, 3))));
}

CVX_SCRIPT(instance_circle_all) {
  Local list = Argument(argc, args, 0);
  Builtin(self, other, vxf_ds_list_clear, list);
  Local a[4];
  // Argument 0 is the list, so the query's own arguments start at 1.
  for (int i = 0; i < 4; ++i) a[i] = Argument(argc, args, i + 1);
  auto found = Collect(self, other, [&] { return Builtin(self, other, vxf_collision_circle, a[0], a[1], a[2], a[3], 1, 1); });
  return ToList(self, other, res, list, found);
}

CVX_SCRIPT(collision_rect_all) {
  Local list = Argument(argc, args, 0);
  Builtin(self, other, vxf_ds_list_clear, list);
  return ToList(self, other, res, list,
                RectAll(self, other, Num(Argument(argc, args, 1)), Num(Argument(argc, args, 2)),
                        Num(Argument(argc, args, 3)), Num(Argument(argc, args, 4)), Num(Argument(argc, args, 5))));
}

CVX_SCRIPT(collision_line_all) {
  Local list = Argument(argc, args, 0);
  Builtin(self, other, vxf_ds_list_clear, list);
  Local a[5];
  for (int i = 0; i < 5; ++i) a[i] = Argument(argc, args, i + 1);
  auto found =
      Collect(self, other, [&] { return Builtin(self, other, vxf_collision_line, a[0], a[1], a[2], a[3], a[4], 1, 1); });
  return ToList(self, other, res, list, found);
}

// get_distance_to_solid(x, y, direction, max): the free distance a one-pixel
// probe travels from (x, y) before it would touch a solid instance.
CVX_SCRIPT(get_distance_to_solid) {
  const double x = Num(Argument(argc, args, 0)), y = Num(Argument(argc, args, 1));
  Local dir = Argument(argc, args, 2), max = Argument(argc, args, 3);
  // Starting at the origin makes the distance 0 if the loop below never runs.
  double px = x, py = y;
  const double probe = Create(x, y, object::objRadar);
  // Inside the loop self is the probe, so the move acts on it and not on the caller. Its position
  // must be read before Destroy.
  for (With w(self, other, probe); w; w.Next()) {
    Builtin(self, other, vxf_move_contact_solid, dir, max);
    px = (*self)->x;
    py = (*self)->y;
    Destroy(self);
  }
  return Return(res, PointDistance(self, other, x, y, px, py));
}

// collision_attack_rect(x, y, width, height, damage, knockX, knockY): hits
// every rig of another team in the box; 1 when any was hit.
CVX_SCRIPT(collision_attack_rect) {
  Local a[7];
  for (int i = 0; i < 7; ++i) a[i] = Argument(argc, args, i);
  const double x = Num(a[0]), y = Num(a[1]);
  // Half extents: truncated, then an arithmetic shift (so -5 gives -3).
  const double hw = HalfExtent(Num(a[2])), hh = HalfExtent(Num(a[3]));
  // The search is complete before any rig is changed, so the damage and motion code below runs
  // with the found rigs active again. A width of 33 gives a half extent of 16, so at x = 100 the
  // box spans 84 to 116.
  const std::vector<double> rigs = RectAll(self, other, x - hw, y - hh, x + hw, y + hh, object::objDoll);
  double hit = 0;
  for (double id : rigs) {
    for (With w(self, other, id); w; w.Next()) {
      CObjInstance* rig = *self;
      // Within With, other is the attacker, whose team is compared with the rig's. Rigs with the
      // null team or with collision switched off are passed over too, and don't count as hit.
      if (Eq(Slot(rig, instance::Team), c_TEAM_NULL) || Eq(Slot(rig, instance::Team), Slot(*other, instance::Team)) ||
          !Truth(Slot(rig, instance::IsActiveCollision)))
        continue;
      hit = 1;
      // Without two real numbers HP stays as it is, but the hit still counts and the knockback
      // still applies.
      if (static_cast<const ScriptValue&>(Slot(rig, instance::HP)).Kind() == VALUE_REAL && a[4].Value().Kind() == VALUE_REAL)
        Slot(rig, instance::HP) = Num(Slot(rig, instance::HP)) - Num(a[4]);
      // c_NULL leaves this axis alone. Otherwise the rig shifts only if the target place is free,
      // while its speed is set even when the shift is blocked.
      if (!Eq(a[5], c_NULL)) {
        if (Truth(Builtin(self, other, vxf_place_free, rig->x + Num(a[5]), rig->y)))
          Var(rig, vxv_x) = rig->x + Num(a[5]);
        Slot(rig, instance::xspeed) = a[5];
      }
      if (!Eq(a[6], c_NULL)) {
        // Tested after the sideways shift, so it starts from wherever that left the rig.
        if (Truth(Builtin(self, other, vxf_place_free, rig->x, rig->y + Num(a[6]))))
          Var(rig, vxv_y) = rig->y + Num(a[6]);
        Slot(rig, instance::yspeed) = a[6];
      }
      // Judged on HP after the damage: 30 less 30 is 0, which takes the DeadMotion branch. A
      // motion of c_NULL leaves the current one running.
      if (Gt(Slot(rig, instance::HP), 0)) {
        if (!Eq(Slot(rig, instance::DamageMotion), c_NULL))
          CallTraced(VX_TRACED(changeMotion), self, other, Slot(rig, instance::DamageMotion), 0, 1);
      } else if (Le(Slot(rig, instance::HP), 0) && !Eq(Slot(rig, instance::DeadMotion), c_NULL)) {
        CallTraced(VX_TRACED(changeMotion), self, other, Slot(rig, instance::DeadMotion), 0, 1);
      }
    }
  }
  return Return(res, hit);
}
