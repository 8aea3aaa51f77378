// The rig character (objDoll): its fields, its creation from a rig name,
// its set-up of parts and process order, and its per-frame update.
#include "Rig/Rig_Common.h"

using namespace cvx;
using namespace game;

namespace {

struct Default {
  int32_t slot;
  double value;
};
// The fields the Create event sets after DollId and depth, in order.
constexpr Default kDollDefaults[] = {
    {instance::DrawInterpolation, 1}, {instance::Frip, 1}, {instance::Step, 0}, {instance::MotNum, 0},
    {instance::KeyNum, 0}, {instance::ChangeMotCount, 0}, {instance::ChangingMotNum, 0},
    {instance::ChangingKeyNum, 0}, {instance::ReservedMotNum, c_NULL}, {instance::ReservedKeyNum, c_NULL},
    {instance::ReservedKeyDiff, c_NULL}, {instance::KeyFrame, 0}, {instance::MotionEnd, 0},
    {instance::MotionSkipFrame, 2}, {instance::MotionSkipFrameCounter, 0}, {instance::MotionPlaySpeed, 1},
    {instance::DollScale, 1}, {instance::Data, noone}, {instance::PartsList, noone},
    {instance::ProcessOrderList, noone}, {instance::ShadowObject, noone}, {instance::IsThrough, 0},
    {instance::Binded, 0}, {instance::BindChild, noone}, {instance::BindParts, -1}, {instance::BindRotate, 0},
    {instance::BindDis, 0}, {instance::BindDir, 0}, {instance::BindFrip, 1}, {instance::BindCounter, 0},
    {instance::BindCounterMax, 0}, {instance::WaitStep, 0}, {instance::StepDone, 0},
    {instance::DamageMotion, c_NULL}, {instance::DeadMotion, c_NULL}, {instance::IsUpdateDrawParam, 0},
    {instance::Controller, noone},
};

}  // namespace

CVX_EVENT(objDoll, Create, 0) {
  rig::Trace(self, other, "create Doll");
  CObjInstance* me = *self;
  Slot(me, instance::Team) = -1;
  Slot(me, instance::IsActiveCollision) = 1;
  Slot(me, instance::isAir) = 0;
  Slot(me, instance::xspeed) = 0;
  Slot(me, instance::yspeed) = 0;
  Slot(me, instance::grav) = 0.98;
  Slot(me, instance::DollId) = Call(cvx_Script_getDollId, self, other, me->id);
  Var(me, vxv_depth) = Num(Slot(me, instance::DollId)) * -1000;
  for (const Default& d : kDollDefaults) Slot(me, d.slot) = d.value;
}

// The parts, the two lists, the rig id and the controller go with the rig; a
// rig that never got its parts (no rig data) has no lists to free. A part
// the camera has switched off (its box beyond the active region while the
// rig's is inside) is switched on first: a with-block skips it, and it
// would stay in the room for good, its last pose drawn wherever the view
// next found it.
CVX_EVENT(objDoll, Destroy, 0) {
  rig::Trace(self, other, "destroy Doll");
  CObjInstance* me = *self;
  Local parts = Slot(me, instance::PartsList);
  if (Ge(parts, 0)) {
    std::vector<double> ids;
    rig::ListNumbers(self, other, parts, &ids);
    for (double id : ids) {
      Builtin(self, other, vxf_instance_activate_object, id);
      for (With w(self, other, id); w; w.Next()) Destroy(self);
    }
    if (Ge(Slot(me, instance::ProcessOrderList), 0))
      Builtin(self, other, vxf_ds_list_destroy, Slot(me, instance::ProcessOrderList));
    Builtin(self, other, vxf_ds_list_destroy, parts);
  }
  Call(cvx_Script_returnDollId, self, other, me->id);
  for (With w(self, other, Slot(me, instance::Controller)); w; w.Next()) Destroy(self);
}

// The frame marks: cleared in the begin step, a holder marks the rig it
// holds in the step, and the end step updates every rig not held.
CVX_EVENT(objDoll, Step, 1) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Var(me, vxv_image_angle) = 0;
  Slot(me, instance::Binded) = 0;
  Slot(me, instance::WaitStep) = 0;
  Slot(me, instance::StepDone) = 0;
}

CVX_EVENT(objDoll, Step, 0) {
  Inherited(self, other);
  for (With w(self, other, Slot(*self, instance::BindChild)); w; w.Next()) {
    Slot(*self, instance::WaitStep) = 1;
    Slot(*self, instance::Binded) = 1;
  }
}

CVX_EVENT(objDoll, Step, 2) {
  if (!Truth(Slot(*self, instance::WaitStep))) EventUser(self, other, 0);
}

// User event 0: the rig's update.
CVX_EVENT(objDoll, Other, 10) {
  CObjInstance* me = *self;
  // 1.
  if (Truth(Slot(me, instance::StepDone))) return;
  // 2-3.
  const double rate = Num(Global(global::TimeSpeed)) * Num(Slot(me, instance::MotionPlaySpeed));
  Call(cvx_Script_move_step, self, other, rate);
  // 4.
  if (!Exists(self, other, Slot(me, instance::Data))) {
    rig::Report(self, other, "キャラデータのロードに失敗しています", true);
    return;
  }
  // 5. The reserved change.
  if (!rig::IsNull(Slot(me, instance::ReservedMotNum)) || !rig::IsNull(Slot(me, instance::ReservedKeyNum))) {
    Call(cvx_Script_changeMotion, self, other, Slot(me, instance::ReservedMotNum), Slot(me, instance::ReservedKeyNum),
         Slot(me, instance::ReservedKeyDiff));
    Slot(me, instance::ReservedMotNum) = c_NULL;
    Slot(me, instance::ReservedKeyNum) = c_NULL;
    Slot(me, instance::ReservedKeyDiff) = c_NULL;
  }
  // 6.
  const double id = me->id;
  Call(cvx_Script_interpolateMotion, self, other, id, rate);
  Call(cvx_Script_applyDiffValue, self, other, id, rate);
  Call(cvx_Script_finalizePartPosition, self, other, id);
  // 7. A paused rig editor: parts placed, nothing more.
  for (With w(self, other, object::objDollEditor); w; w.Next())
    if (!Truth(Slot(*self, instance::isPlay))) return;
  // 8.
  Call(cvx_Script_setupPartsDrawOrder, self, other);
  // 9. The shadow under the feet.
  for (With w(self, other, Slot(me, instance::ShadowObject)); w; w.Next()) {
    CObjInstance* shadow = *self;
    const double mask = (*other)->maskIndex;
    const double foot = Num(Builtin(self, other, vxf_sprite_get_height, mask)) -
                        Num(Builtin(self, other, vxf_sprite_get_yoffset, mask));
    const double fx = (*other)->x, fy = (*other)->y + foot;
    Var(shadow, vxv_x) = (*other)->x;
    Var(shadow, vxv_y) = fy;
    Builtin(self, other, vxf_move_contact_solid, 270, -1);
    const double d = rig::PointDistance(self, other, fx, fy, shadow->x, shadow->y);
    Var(shadow, vxv_image_alpha) = Builtin(self, other, vxf_clamp, (200 - d) / 200, 0, 1);
  }
  // 10. A wind puff where the rig is.
  {
    Local wind = Create(me->x, me->y, object::objWind);
    Tgt w = wind;
    SlotOf(w, instance::WindX) = Num(Builtin(self, other, vxf_min, 32, me->x - me->xprevious)) * 0.02;
    SlotOf(w, instance::WindY) = Num(Builtin(self, other, vxf_min, 32, me->y - me->yprevious)) * 0.02;
    SlotOf(w, instance::Radius) = 3;
  }
  // 11. The held rig, carried and updated now.
  for (With w(self, other, Slot(me, instance::BindChild)); w; w.Next()) {
    CObjInstance* held = *self;
    CObjInstance* holder = *other;
    const double hf = Num(Slot(holder, instance::Frip));
    if (Ne(Slot(holder, instance::BindFrip), 0)) Slot(held, instance::Frip) = hf * Num(Slot(holder, instance::BindFrip));
    double hx = holder->x, hy = holder->y, ha = 0;
    if (Ne(Slot(holder, instance::BindParts), -1)) {
      Tgt part = rig::ListAt(self, other, Slot(holder, instance::PartsList), Num(Slot(holder, instance::BindParts)));
      hx = Num(VarOf(part, vxv_x)), hy = Num(VarOf(part, vxv_y)), ha = Num(VarOf(part, vxv_image_angle));
    }
    const double dis = Num(Slot(holder, instance::BindDis)), dir = Num(Slot(holder, instance::BindDir));
    Var(held, vxv_x) = hx - rig::LenX(self, other, dis, dir) * hf;
    Var(held, vxv_y) = hy + rig::LenY(self, other, dis, dir);
    Slot(held, instance::xspeed) = 0;
    Slot(held, instance::yspeed) = 0;
    Var(held, vxv_image_angle) = ha + Num(Slot(holder, instance::BindRotate));
    EventUser(self, other, 0);
  }
  // 12.
  Slot(me, instance::StepDone) = 1;
}

// setupDoll(name), as the rig: its rig data, one part per part record, the
// parent links and the process order; 0 when the rig has no data.
CVX_SCRIPT(setupDoll) {
  CObjInstance* me = *self;
  Local name = Argument(argc, args, 0);
  rig::Trace(self, other, Add(Add(Literal("setupDoll("), Str(name)), ")"));
  Slot(me, instance::Data) = Call(cvx_Script_getDollData, self, other, name);
  if (!Truth(Slot(me, instance::Data))) return Return(res, 0);
  Tgt data = Slot(me, instance::Data);
  Slot(me, instance::HP) = SlotOf(data, instance::HPMax);
  Var(me, vxv_mask_index) = SlotOf(data, instance::MaskSprite);
  Slot(me, instance::DollScale) = SlotOf(data, instance::DollScale);
  Slot(me, instance::DrawInterpolation) = SlotOf(data, instance::DrawInterpolation);
  Slot(me, instance::PartsList) = Builtin(self, other, vxf_ds_list_create);
  Local records = SlotOf(data, instance::PartsList);
  Local parts = Slot(me, instance::PartsList);
  const double n = rig::ListSize(self, other, records);
  for (double i = 0; i < n; ++i) {
    CObjInstance* part = Live(Create(me->x, me->y, object::objParts));
    if (!part) continue;
    Slot(part, instance::ListID) = i;
    Slot(part, instance::Root) = me->id;
    Tgt record = rig::ListAt(self, other, records, i);
    for (int32_t s : {instance::Sprite, instance::Parent, instance::ParentOffsetRate, instance::IsApplyParentScale})
      Slot(part, s) = SlotOf(record, s);
    if (i != 0) Slot(part, instance::IsRagDoll) = 1;
    Builtin(self, other, vxf_ds_list_add, parts, part->id);
  }
  // A parent index outside the list links no parent.
  std::vector<double> ids;
  rig::ListNumbers(self, other, parts, &ids);
  for (double id : ids) {
    CObjInstance* part = Live(id);
    if (part && Ge(Slot(part, instance::Parent), 0))
      Slot(part, instance::ParentInstance) = rig::SafeList(self, other, parts, Num(Slot(part, instance::Parent)));
  }
  Slot(me, instance::ProcessOrderList) = Builtin(self, other, vxf_ds_list_create);
  Local order = Slot(me, instance::ProcessOrderList);
  Call(cvx_Script_createProcessList, self, other, me->id, order);
  if (Ne(rig::ListSize(self, other, parts), rig::ListSize(self, other, order))) {
    rig::Trace(self, other, "---------[PartsList]----------");
    for (double id : ids) rig::Trace(self, other, Str(id));
    rig::Trace(self, other, "----------[ProcessOrderList]----------");
    std::vector<double> listed;
    rig::ListNumbers(self, other, order, &listed);
    for (double id : listed) rig::Trace(self, other, Str(id));
    rig::Trace(self, other, "--------------------");
    rig::Report(self, other, "failed create ProcessOrderList.", true);
    return Return(res, 0);
  }
  return Return(res, 1);
}

// createDollInstance(x, y, name): a rig built from the rig name and posed at
// motion 0, key 0; noone when the rig has no data, and then no rig is left
// behind.
CVX_SCRIPT(createDollInstance) {
  Local name = Argument(argc, args, 2);
  const double id = Create(Num(Argument(argc, args, 0)), Num(Argument(argc, args, 1)), object::objDoll);
  bool built = false;
  for (With w(self, other, id); w; w.Next()) built = Truth(Call(cvx_Script_setupDoll, self, other, name));
  // The refusal of the rig's load was reported by its reader (one error
  // naming the rig and the file).
  if (!built) {
    for (With w(self, other, id); w; w.Next()) Destroy(self);
    return Return(res, noone);
  }
  SlotOf(id, instance::Name) = name;
  Call(cvx_Script_setAllPartsValue, self, other, id, 0, 0);
  Call(cvx_Script_applyDiffValue, self, other, id, 1);
  // The mass points start on the pose, also those of parts limp from the
  // start: every part placed as posed, its points put there, then the limp
  // parts placed again along their points.
  CObjInstance* doll = Live(id);
  std::vector<double> parts, limp;
  rig::ListNumbers(self, other, Slot(doll, instance::PartsList), &parts);
  for (double p : parts) {
    CObjInstance* part = Live(p);
    limp.push_back(part ? Num(Slot(part, instance::IsRagDoll)) : 0);
    if (part) Slot(part, instance::IsRagDoll) = 0;
  }
  Call(cvx_Script_finalizePartPosition, self, other, id);
  for (size_t i = 0; i < parts.size(); ++i) {
    CObjInstance* part = Live(parts[i]);
    if (!part) continue;
    rig::PlacePointsOnPose(self, other, part, Num(Slot(doll, instance::Frip)));
    Slot(part, instance::IsRagDoll) = limp[i];
  }
  Call(cvx_Script_finalizePartPosition, self, other, id);
  return Return(res, id);
}
