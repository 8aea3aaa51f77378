// Motion control (the one-entry reservation and the blend to a key) and the
// motion interpolation: the motion clock, keys reached, the snap onto a key
// and the per-step deltas toward the next one.
#include <iterator>

#include "Rig/Rig_Common.h"

using namespace cvx;
using namespace game;

namespace {

// The keyed arrays of a part record and the part field each drives, in the
// order of the snap (the angle comes first and only for a part that is not
// limp at that moment).
struct Keyed {
  int32_t array, field;
};
constexpr Keyed kSnapped[] = {
    {instance::mot_posx, instance::PosX},
    {instance::mot_posy, instance::PosY},
    {instance::mot_order, instance::DrawOrder},
    {instance::mot_scaleX1, instance::ScaleX1},
    {instance::mot_scaleY1, instance::ScaleY1},
    {instance::mot_scaleX2, instance::ScaleX2},
    {instance::mot_scaleY2, instance::ScaleY2},
    {instance::mot_scaleX3, instance::ScaleX3},
    {instance::mot_scaleY3, instance::ScaleY3},
    {instance::mot_scaleX4, instance::ScaleX4},
    {instance::mot_scaleY4, instance::ScaleY4},
    {instance::mot_scaleAccuracy, instance::ScaleAccuracy},
    {instance::mot_animInd, instance::AnimInd},
    {instance::mot_animSpd, instance::AnimSpd},
    {instance::mot_blur, instance::Blur},
    {instance::mot_isRagDoll, instance::IsRagDoll},
    {instance::mot_ragDollAngMin, instance::RagDollAngMin},
    {instance::mot_ragDollAngMax, instance::RagDollAngMax},
    {instance::mot_ragDollAngMinHard, instance::RagDollAngMinHard},
    {instance::mot_ragDollAngMaxHard, instance::RagDollAngMaxHard},
    {instance::mot_ragDollDump, instance::RagDollDump},
    {instance::mot_ragDollFric, instance::RagDollFric},
    {instance::mot_ragDollNormal, instance::RagDollNormal},
    {instance::mot_ragDollGrav, instance::RagDollGrav},
    {instance::mot_ragDollLen, instance::RagDollLength},
};

// The ten interpolated values besides the angle: array, pose field, delta.
struct Moving {
  int32_t array, field, delta;
};
constexpr Moving kMoving[] = {
    {instance::mot_posx, instance::PosX, instance::vPosX},
    {instance::mot_posy, instance::PosY, instance::vPosY},
    {instance::mot_scaleX1, instance::ScaleX1, instance::vScaleX1},
    {instance::mot_scaleY1, instance::ScaleY1, instance::vScaleY1},
    {instance::mot_scaleX2, instance::ScaleX2, instance::vScaleX2},
    {instance::mot_scaleY2, instance::ScaleY2, instance::vScaleY2},
    {instance::mot_scaleX3, instance::ScaleX3, instance::vScaleX3},
    {instance::mot_scaleY3, instance::ScaleY3, instance::vScaleY3},
    {instance::mot_scaleX4, instance::ScaleX4, instance::vScaleX4},
    {instance::mot_scaleY4, instance::ScaleY4, instance::vScaleY4},
};

// Element [m, k] of a record's keyed array (a read outside is the runtime's
// fatal index error).
double Key(CObjInstance* record, int32_t array, double m, double k) {
  return Num(Elem(Slot(record, array), m, k));
}

// The rig data's part records and the rig's parts, entry by entry.
struct PartPairs {
  std::vector<double> records, parts;
};
void Pairs(CObjInstance** self, CObjInstance** other, CObjInstance* doll, PartPairs* out) {
  rig::ListNumbers(self, other, Slot(doll, instance::PartsList), &out->parts);
  Tgt data = Slot(doll, instance::Data);
  Local list = SlotOf(data, instance::PartsList);
  out->records.clear();
  for (size_t i = 0; i < out->parts.size(); ++i) out->records.push_back(Num(rig::ListAt(self, other, list, double(i))));
}

void SnapPart(CObjInstance* record, CObjInstance* part, double m, double k) {
  if (!record || !part) return;
  if (!Truth(Slot(part, instance::IsRagDoll))) Slot(part, instance::Angle) = Key(record, instance::mot_angle, m, k);
  for (const Keyed& v : kSnapped) Slot(part, v.field) = Key(record, v.array, m, k);
}

void SnapAll(CObjInstance** self, CObjInstance** other, CObjInstance* doll, double m, double k) {
  PartPairs p;
  Pairs(self, other, doll, &p);
  for (size_t i = 0; i < p.parts.size(); ++i) SnapPart(Live(p.records[i]), Live(p.parts[i]), m, k);
}

void Deltas(CObjInstance** self, CObjInstance** other, CObjInstance* doll, double m, double k, double count) {
  if (Eq(count, 0)) count = 1;
  PartPairs p;
  Pairs(self, other, doll, &p);
  for (size_t i = 0; i < p.parts.size(); ++i) {
    CObjInstance* part = Live(p.parts[i]);
    CObjInstance* record = Live(p.records[i]);
    if (!part || !record) continue;
    Slot(part, instance::vAngle) =
        Truth(Slot(part, instance::IsRagDoll))
            ? 0.0
            : (Key(record, instance::mot_angle, m, k) - Num(Slot(part, instance::Angle))) / count;
    for (const Moving& v : kMoving)
      Slot(part, v.delta) = (Key(record, v.array, m, k) - Num(Slot(part, v.field))) / count;
  }
}

// A reservation field: the argument, else the fallback, where NULL means not given.
double OrElse(const ScriptValue& v, double fallback) { return rig::IsNull(v) ? fallback : Num(v); }

}  // namespace

// ---- motion control -----------------------------------------------------------

// changeMotion(motion, key, count), as the rig: blends to the key now.
CVX_SCRIPT(changeMotion) {
  CObjInstance* me = *self;
  const double m = Num(Argument(argc, args, 0)), k = Num(Argument(argc, args, 1)), c = Num(Argument(argc, args, 2));
  Deltas(self, other, me, m, k, c);
  Slot(me, instance::ChangingMotNum) = m;
  Slot(me, instance::ChangingKeyNum) = k;
  Slot(me, instance::ChangeMotCount) = c;
  Slot(me, instance::MotionSkipFrameCounter) = -1;
  return res;
}

// reserveChangeMotion(motion, key, count): files the request only where the
// reservation is empty.
CVX_SCRIPT(reserveChangeMotion) {
  CObjInstance* me = *self;
  const Keyed fields[] = {{instance::ReservedMotNum, instance::MotNum}, {instance::ReservedKeyNum, instance::KeyNum},
                          {instance::ReservedKeyDiff, -1}};
  for (int i = 0; i < 3; ++i) {
    Ref r = Slot(me, fields[i].array);
    if (!rig::IsNull(r)) continue;
    r = Argument(argc, args, i);
    if (rig::IsNull(r)) r = fields[i].field < 0 ? 1.0 : Num(Slot(me, fields[i].field));
  }
  return res;
}

// forceChangeMotion(motion, key, count): files the request over whatever is there.
CVX_SCRIPT(forceChangeMotion) {
  CObjInstance* me = *self;
  Slot(me, instance::ReservedMotNum) = OrElse(Argument(argc, args, 0), Num(Slot(me, instance::MotNum)));
  Slot(me, instance::ReservedKeyNum) = OrElse(Argument(argc, args, 1), Num(Slot(me, instance::KeyNum)));
  Slot(me, instance::ReservedKeyDiff) = OrElse(Argument(argc, args, 2), 1);
  return res;
}

// reserveChangeMotionWithOtherDoll(motion, key, count, other, otherMotion).
CVX_SCRIPT(reserveChangeMotionWithOtherDoll) {
  Local a[5];
  for (int i = 0; i < 5; ++i) a[i] = Argument(argc, args, i);
  Call(cvx_Script_reserveChangeMotion, self, other, a[0], a[1], a[2]);
  for (With w(self, other, a[3]); w; w.Next()) Call(cvx_Script_reserveChangeMotion, self, other, a[4], a[1], a[2]);
  return res;
}

// ---- interpolation ------------------------------------------------------------

// setPartsValue(record, part, motion, key): snaps one part onto the key.
CVX_SCRIPT(setPartsValue) {
  SnapPart(Live(Argument(argc, args, 0)), Live(Argument(argc, args, 1)), Num(Argument(argc, args, 2)),
           Num(Argument(argc, args, 3)));
  return res;
}

// setAllPartsValue(rig, motion, key).
CVX_SCRIPT(setAllPartsValue) {
  if (CObjInstance* doll = Live(Argument(argc, args, 0)))
    SnapAll(self, other, doll, Num(Argument(argc, args, 1)), Num(Argument(argc, args, 2)));
  return res;
}

// calcDiffValue(rig, motion, key, count): every part's deltas toward the key
// over count steps (0 counts as 1), from the pose it has now.
CVX_SCRIPT(calcDiffValue) {
  if (CObjInstance* doll = Live(Argument(argc, args, 0)))
    Deltas(self, other, doll, Num(Argument(argc, args, 1)), Num(Argument(argc, args, 2)), Num(Argument(argc, args, 3)));
  return res;
}

// applyDiffValue(rig, rate): pose += rate x delta; the draw values follow on
// the updates that refresh them.
CVX_SCRIPT(applyDiffValue) {
  CObjInstance* doll = Live(Argument(argc, args, 0));
  if (!doll) return res;
  const double rate = Num(Argument(argc, args, 1));
  const bool refresh = Truth(Slot(doll, instance::IsUpdateDrawParam));
  std::vector<double> parts;
  rig::ListNumbers(self, other, Slot(doll, instance::PartsList), &parts);
  for (double id : parts) {
    CObjInstance* part = Live(id);
    if (!part) continue;
    AddAssign(Slot(part, instance::Angle), rate * Num(Slot(part, instance::vAngle)));
    for (const Moving& v : kMoving) AddAssign(Slot(part, v.field), rate * Num(Slot(part, v.delta)));
    if (refresh) Call(cvx_Script_applyDrawParam, self, other, id);
  }
  return res;
}

// interpolateMotion(rig, rate), as the rig: the rag-doll step, then one step
// of the motion clock and its key logic.
CVX_SCRIPT(interpolateMotion) {
  Local dollId = Argument(argc, args, 0);
  CObjInstance* doll = Live(dollId);
  if (!doll) return res;
  const double rate = Num(Argument(argc, args, 1));
  // 1-2.
  Slot(doll, instance::KeyFrame) = 0;
  Call(cvx_Script_RagDollStep, self, other, dollId, rate);
  // 3. A paused rig editor holds the clock.
  for (With w(self, other, object::objDollEditor); w; w.Next())
    if (!Truth(Slot(*self, instance::isPlay))) return res;
  Tgt dataTgt = Slot(doll, instance::Data);
  CObjInstance* data = Live(Slot(doll, instance::Data));
  auto step = [&](double m, double k) { return Num(Elem(Slot(data, instance::mot_step), m, k)); };
  auto skip = [&](double m, double k) { return Num(Elem(Slot(data, instance::mot_skip), m, k)); };
  auto keys = [&](double m) {
    return Num(Builtin(self, other, vxf_array_length_2d, SlotOf(dataTgt, instance::mot_step), m));
  };
  // 4. The key logic, unless a blend is running.
  if (Le(Slot(doll, instance::ChangeMotCount), 0) && data) {
    // 4.1 Take-over of a change.
    if (Gt(Slot(doll, instance::ChangeMotCount), -rate)) {
      Slot(doll, instance::MotNum) = Slot(doll, instance::ChangingMotNum);
      Slot(doll, instance::KeyNum) = Slot(doll, instance::ChangingKeyNum);
      const double m = Num(Slot(doll, instance::MotNum)), k = Num(Slot(doll, instance::KeyNum));
      Slot(doll, instance::Step) = step(m, k);
      Slot(doll, instance::MotionSkipFrame) = skip(m, k);
      Slot(doll, instance::MotionSkipFrameCounter) = -1;
    }
    // 4.2-4.3 A key reached.
    double m = Num(Slot(doll, instance::MotNum)), k = Num(Slot(doll, instance::KeyNum));
    if (Gt(Num(Slot(doll, instance::Step)) + rate, step(m, k))) {
      Slot(doll, instance::Step) = step(m, k);
      Slot(doll, instance::MotionSkipFrame) = skip(m, k);
      Slot(doll, instance::KeyFrame) = 1;
      const double n = keys(m);
      double next = k + 1;
      if (Ge(next, n)) {
        k = 0;
        next = 1;
        Slot(doll, instance::Step) = step(m, 0);
        Slot(doll, instance::MotionSkipFrame) = skip(m, 0);
      }
      SnapAll(self, other, doll, m, k);
      Deltas(self, other, doll, m, next, step(m, next) - Num(Slot(doll, instance::Step)));
      Slot(doll, instance::KeyNum) = next;
    }
  }
  // 5-7.
  AddAssign(Slot(doll, instance::MotionSkipFrameCounter), 1);
  SubAssign(Slot(doll, instance::ChangeMotCount), rate);
  AddAssign(Slot(doll, instance::Step), rate);
  // 8. Near the motion's last key.
  if (data) {
    const double m = Num(Slot(doll, instance::MotNum));
    const double n = keys(m);
    const double last = n > 0 ? step(m, n - 1) : 0;
    Slot(doll, instance::MotionEnd) = Ge(Num(Slot(doll, instance::Step)) + 1, last) ? 1 : 0;
  }
  // 9. A draw refresh every MotionSkipFrame updates (never with an interval of 0).
  Slot(doll, instance::IsUpdateDrawParam) =
      Eq(Mod(Num(Slot(doll, instance::MotionSkipFrameCounter)), Num(Slot(doll, instance::MotionSkipFrame))), 0) ? 1
                                                                                                                  : 0;
  return res;
}
