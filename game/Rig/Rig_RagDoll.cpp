// The rag-doll: two mass points per part, springs from each limp part's
// pivot to its parent's tip and from its tip to its pivot, gravity, wind,
// friction and angle limits, one pass of forces and one of integration a
// frame.
#include <algorithm>

#include "Rig/Rig_Common.h"

using namespace cvx;
using namespace game;

namespace {

// A thin view of one mass point: it holds only the instance pointer, so copies share the same
// state and the const methods still write to the instance. It does no null check, so callers test
// the pointer first.
struct Point {
  CObjInstance* inst;
  double X() const { return Num(Slot(inst, instance::PosX)); }
  double Y() const { return Num(Slot(inst, instance::PosY)); }
  double Sx() const { return Num(Slot(inst, instance::SpdX)); }
  double Sy() const { return Num(Slot(inst, instance::SpdY)); }
  void Move(double dx, double dy) const {
    AddAssign(Slot(inst, instance::PosX), dx);
    AddAssign(Slot(inst, instance::PosY), dy);
  }
  void Push(double dx, double dy) const {
    AddAssign(Slot(inst, instance::SpdX), dx);
    AddAssign(Slot(inst, instance::SpdY), dy);
  }
  double Acc(int32_t slot, int i) const { return Num(Elem(Slot(inst, slot), i)); }
  // The strongest positive and negative force per component since the last integration.
  void Accumulate(double tx, double ty) const {
    // Forces are not summed; only the extremes count. Forces of 10, 6 and -4 on one axis leave 10
    // and -4, which Integrate turns into a push of (10 - 4) / 2 = 3. A lone force of 10 gives 5.
    const double t[2] = {tx, ty};
    for (int i = 0; i < 2; ++i) {
      const double hi = std::max(t[i], Acc(instance::posVecFromSelf, i));
      const double lo = std::min(t[i], Acc(instance::posVecFromDiff, i));
      Elem(Slot(inst, instance::posVecFromSelf), i) = hi;
      Elem(Slot(inst, instance::posVecFromDiff), i) = lo;
    }
  }
};

// Computes a damped spring between two points and files equal and opposite forces on them. Speeds
// are untouched until Integrate runs, but overstretched points are moved at once, so springs
// handled later in the same pass see the new positions.
void Spring(CObjInstance** self, CObjInstance** other, CObjInstance* anchor, CObjInstance* moving, double len,
            double k1, double k2) {
  if (!anchor || !moving) return;
  Point a{anchor}, b{moving};
  const double dist = rig::PointDistance(self, other, b.X(), b.Y(), a.X(), a.Y());
  // Points that coincide give no direction, and the division below would fail, so no force is
  // filed.
  if (Eq(dist, 0)) return;
  const double ux = (a.X() - b.X()) / dist, uy = (a.Y() - b.Y()) / dist;
  const double nx = -ux, ny = -uy;
  // The vector n runs from anchor to moving. With len 16 and dist 20 the factor is -4 * k1,
  // pulling the moving point back; with dist 10 it is 6 * k1, pushing it away.
  const double fx = nx * (len - dist) * k1, fy = ny * (len - dist) * k1;
  // At most 16 pixels of stretch: both ends meet halfway.
  if (Gt(dist, len + 16)) {
    // With len 16 and dist 40, c is (32 - 40) * 0.5 = -4: each end moves 4 pixels toward the
    // other, leaving 32. The force above still uses the distance before this move.
    const double c = ((len + 16) - dist) * 0.5;
    b.Move(nx * c, ny * c);
    a.Move(-nx * c, -ny * c);
  }
  // The speed at which the ends separate along the spring, positive when they move apart. The
  // damping force opposes it, so motion across the spring is not damped here.
  const double r = (b.Sx() * nx + b.Sy() * ny) + (a.Sx() * ux + a.Sy() * uy);
  const double tx = fx + nx * -r * k2, ty = fy + ny * -r * k2;
  b.Accumulate(tx, ty);
  a.Accumulate(-tx, -ty);
}

// Turns the filed forces into movement of the moving point; the anchor is only read. The order
// matters: pushes enter the speed first, friction then scales all of it, and the length correction
// works on the position after the move.
void Integrate(CObjInstance** self, CObjInstance** other, double rate, CObjInstance* anchor, CObjInstance* moving,
               double len, double grav, double gdir, double fric) {
  if (!anchor || !moving) return;
  Point a{anchor}, p{moving};
  // 1. Half of the accumulated extremes.
  p.Push((p.Acc(instance::posVecFromSelf, 0) + p.Acc(instance::posVecFromDiff, 0)) / 2,
         (p.Acc(instance::posVecFromSelf, 1) + p.Acc(instance::posVecFromDiff, 1)) / 2);
  // 2. Gravity.
  p.Push(rig::LenX(self, other, grav, gdir), rig::LenY(self, other, grav, gdir));
  // 3. Wind from every wind manager.
  for (With w(self, other, object::objWindManager); w; w.Next()) {
    // Inside the loop self is the wind manager. Each axis and each point draws its own random
    // value, from 0 up to the manager's wind, so points under the same wind do not move in step.
    const double wx = Num(Builtin(self, other, vxf_random, Slot(*self, instance::CurrentGlobalWindX)));
    const double wy = Num(Builtin(self, other, vxf_random, Slot(*self, instance::CurrentGlobalWindY)));
    p.Push(4 * wx, 4 * wy);
  }
  // 4-5. Friction and the move.
  MulAssign(Slot(moving, instance::SpdX), fric * rate);
  // The factor multiplies the speed, so a larger fric keeps more of it. With fric 5 and rate 0.1,
  // a speed of 40 becomes 20 and the move below covers 2 pixels.
  MulAssign(Slot(moving, instance::SpdY), fric * rate);
  p.Move(p.Sx() * rate, p.Sy() * rate);
  // 6. A fifth of the length error.
  const double dir = rig::PointDirection(self, other, p.X(), p.Y(), a.X(), a.Y());
  // Positive when the point is too far out, which moves it toward the anchor, and negative when
  // too close, which moves it away. At distance 26 with len 16 the error is 10 and the point moves
  // 2.
  const double e = rig::PointDistance(self, other, p.X(), p.Y(), a.X(), a.Y()) - len;
  p.Move(rig::LenX(self, other, e, dir) * 0.2, rig::LenY(self, other, e, dir) * 0.2);
  // 7.
  for (int i = 0; i < 2; ++i) {
    // The extremes are used up here; left in place they would push the point again on the next
    // step.
    Elem(Slot(moving, instance::posVecFromSelf), i) = 0;
    Elem(Slot(moving, instance::posVecFromDiff), i) = 0;
  }
}

// The angle limits of the part's tip point, measured from the parent's tip
// (or the rig's position) along the parent's hanging direction.
void AngleLimit(CObjInstance** self, CObjInstance** other, CObjInstance* part, CObjInstance* doll,
                CObjInstance* parent) {
  // RagDollAngleLimit passes on whatever its rig argument resolves to, which can be null.
  if (!doll) return;
  CObjInstance* pivot = Live(Slot(part, instance::RagDollPoint));
  CObjInstance* tipInst = Live(Slot(part, instance::RagDollPointTip));
  if (!pivot || !tipInst) return;
  Point tip{tipInst};
  const double frip = Num(Slot(doll, instance::Frip));
  double L, ax, ay;
  CObjInstance* parentTip = parent ? Live(Slot(parent, instance::RagDollPointTip)) : nullptr;
  if (parent) {
    // L is the direction in which the part would hang at rest. It follows the parent's drawn
    // angle, so the limits turn with the parent; a part without one is measured from the rig's own
    // angle.
    L = rig::Mirror(self, other, frip, parent->imageAngle + Num(Slot(part, instance::DrawGravityDir)));
    ax = parentTip ? Point{parentTip}.X() : 0;
    ay = parentTip ? Point{parentTip}.Y() : 0;
  } else {
    L = rig::Mirror(self, other, frip, doll->imageAngle);
    ax = doll->x;
    ay = doll->y;
  }
  const double U = rig::PointDirection(self, other, Point{pivot}.X(), Point{pivot}.Y(), tip.X(), tip.Y());
  const double Y = rig::AngleDiff(self, other, U, L);
  const double len = Num(Slot(part, instance::RagDollLength));
  const double rx = ax + rig::LenX(self, other, len, L), ry = ay + rig::LenY(self, other, len, L);
  // The push grows with the tip's distance from its rest position, scaled by RagDollDump, and not
  // with the angle beyond the limit.
  const double push = rig::PointDistance(self, other, tip.X(), tip.Y(), rx, ry) * Num(Slot(part, instance::RagDollDump));
  double softMax = Num(Slot(part, instance::RagDollAngMax)), softMin = Num(Slot(part, instance::RagDollAngMin));
  double hardMax = Num(Slot(part, instance::RagDollAngMaxHard)), hardMin = Num(Slot(part, instance::RagDollAngMinHard));
  if (!(frip > 0.5)) {
    // Facing the other way swaps and negates the limits: a range of -20 to 45 becomes -45 to 20.
    // The temporaries are needed because each new value comes from the opposite old one.
    const double sMax = -softMin, sMin = -softMax, hMax = -hardMin, hMin = -hardMax;
    softMax = sMax, softMin = sMin, hardMax = hMax, hardMin = hMin;
  }
  // The push is at right angles to the part, turning the tip back toward the allowed range. It
  // only changes speed, so a soft limit can be overrun for a while.
  if (Gt(Y, softMax)) tip.Push(rig::LenX(self, other, push, U - 90), rig::LenY(self, other, push, U - 90));
  if (Lt(Y, softMin)) tip.Push(rig::LenX(self, other, push, U + 90), rig::LenY(self, other, push, U + 90));
  // NAN marks a limit that was not passed, since 0 is a valid limit. With limits 20 and 90, an
  // angle of 30 is only pushed; an angle of 100 is placed at L + 90 and its speed cleared, which
  // also discards the push.
  for (double limit : {Gt(Y, hardMax) ? hardMax : NAN, Lt(Y, hardMin) ? hardMin : NAN}) {
    if (limit != limit) continue;
    Slot(tipInst, instance::PosX) = ax + rig::LenX(self, other, len, L + limit);
    Slot(tipInst, instance::PosY) = ay + rig::LenY(self, other, len, L + limit);
    Slot(tipInst, instance::SpdX) = 0;
    Slot(tipInst, instance::SpdY) = 0;
  }
}

// A part's parent part through the rig's PartsList (none above 0.5: none).
CObjInstance* ParentPart(CObjInstance** self, CObjInstance** other, const ScriptValue& parts, CObjInstance* part) {
  // Parent is a position in PartsList and not an instance id, so reordering that list changes
  // which part is the parent.
  Local p = rig::ListAt(self, other, parts, Num(Slot(part, instance::Parent)));
  return Gt(p, 0.5) ? Live(p) : nullptr;
}

}  // namespace

// RagDollSpringProc(anchor, moving, length, stiffness, damping).
CVX_SCRIPT(RagDollSpringProc) {
  Spring(self, other, Live(Argument(argc, args, 0)), Live(Argument(argc, args, 1)),
         Num(Argument(argc, args, 2)), Num(Argument(argc, args, 3)), Num(Argument(argc, args, 4)));
  return res;
}

// RagDollSpringFinalize(rate, anchor, moving, length, gravity, direction, friction).
CVX_SCRIPT(RagDollSpringFinalize) {
  Integrate(self, other, Num(Argument(argc, args, 0)), Live(Argument(argc, args, 1)),
            Live(Argument(argc, args, 2)), Num(Argument(argc, args, 3)), Num(Argument(argc, args, 4)),
            Num(Argument(argc, args, 5)), Num(Argument(argc, args, 6)));
  return res;
}

// RagDollAngleLimit(rig, parent), as the part.
CVX_SCRIPT(RagDollAngleLimit) {
  const ScriptValue& parent = Argument(argc, args, 1);
  // A parent value such as noone fails the test and becomes null, which makes the rig itself the
  // reference for the limits.
  AngleLimit(self, other, *self, Live(Argument(argc, args, 0)), Gt(parent, 0.5) ? Live(parent) : nullptr);
  return res;
}

// RagDollStep(rig, rate): forces over the process order, then integration.
CVX_SCRIPT(RagDollStep) {
  // interpolateMotion calls this before its pause check, so limp parts keep swinging while the rig
  // editor holds the motion clock.
  CObjInstance* doll = Live(Argument(argc, args, 0));
  if (!doll) return res;
  const double rate = Num(Argument(argc, args, 1));
  Local parts = Slot(doll, instance::PartsList);
  std::vector<double> order;
  rig::ListNumbers(self, other, Slot(doll, instance::ProcessOrderList), &order);
  const double frip = Num(Slot(doll, instance::Frip));
  // Spring strength follows the part's gravity, so heavier parts get stiffer springs. The default
  // 98 gives 98 / 0.98 = 100, so stiffness 85 and damping 40.
  auto k = [](CObjInstance* part, double f) { return Num(Slot(part, instance::RagDollGrav)) / 0.98 * f; };
  // Pass 1: spring forces of the limp parts; the others' points on their pose.
  for (double id : order) {
    CObjInstance* part = Live(id);
    if (!part) continue;
    if (!Truth(Slot(part, instance::IsRagDoll))) {
      // A part that is not limp is driven by its keys, but its points must follow it because a
      // limp child's spring hangs from its tip.
      rig::PlacePointsOnPose(self, other, part, frip);
      continue;
    }
    CObjInstance* pivot = Live(Slot(part, instance::RagDollPoint));
    // Rest length 0 holds the pivot on the parent's tip. The reaction lands on that tip too, which
    // is why all forces are filed before any point is integrated.
    if (CObjInstance* parent = ParentPart(self, other, parts, part))
      Spring(self, other, Live(Slot(parent, instance::RagDollPointTip)), pivot, 0, k(part, 0.85), k(part, 0.4));
    Spring(self, other, pivot, Live(Slot(part, instance::RagDollPointTip)), Num(Slot(part, instance::RagDollLength)),
           k(part, 0.85), k(part, 0.4));
  }
  // Pass 2: integration, parents before children.
  for (double id : order) {
    CObjInstance* part = Live(id);
    if (!part || !Truth(Slot(part, instance::IsRagDoll))) continue;
    CObjInstance* pivot = Live(Slot(part, instance::RagDollPoint));
    CObjInstance* parent = ParentPart(self, other, parts, part);
    if (parent) {
      // The pivot gets no gravity and a friction factor of 1, because it should follow the
      // parent's tip, which has already moved in this pass.
      Integrate(self, other, rate, Live(Slot(parent, instance::RagDollPointTip)), pivot, 0, 0, 0, 1);
    } else if (pivot) {
      // Without a parent the pivot is pinned to the part's position, and its speed is cleared so
      // that the tip's spring does not damp against stale motion.
      Slot(pivot, instance::PosX) = Slot(part, instance::CurrentPosX);
      Slot(pivot, instance::PosY) = Slot(part, instance::CurrentPosY);
      Slot(pivot, instance::SpdX) = 0;
      Slot(pivot, instance::SpdY) = 0;
    }
    AngleLimit(self, other, part, doll, parent);
    // The tip comes last, so it is drawn toward a pivot already in place, and a soft limit's push
    // takes part in this same step's move.
    Integrate(self, other, rate, pivot, Live(Slot(part, instance::RagDollPointTip)),
              Num(Slot(part, instance::RagDollLength)), Num(Slot(part, instance::RagDollGrav)),
              rig::Mirror(self, other, frip, Num(Slot(part, instance::RagDollNormal))), Num(Slot(part, instance::RagDollFric)));
  }
  return res;
}
