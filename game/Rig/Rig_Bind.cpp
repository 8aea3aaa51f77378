// Rig ids (a small whole number per rig, which fixes its drawing layer) and
// binding: one rig holding another.
#include "Rig/Rig_Common.h"

using namespace cvx;
using namespace game;

// getDollId(rig): the lowest free id below DollIdSize, else a new highest one.
CVX_SCRIPT(getDollId) {
  const ScriptValue& doll = Argument(argc, args, 0);
  for (double i = 0; Lt(i, Global(global::DollIdSize)); ++i) {
    if (Eq(Elem(Global(global::DollId), i), noone)) {
      Elem(Global(global::DollId), i) = doll;
      return Return(res, i);
    }
  }
  AddAssign(Global(global::DollIdSize), 1);
  const double size = Num(Global(global::DollIdSize));
  Elem(Global(global::DollId), size) = doll;
  return Return(res, size);
}

// returnDollId(rig): frees the rig's id; an id that is already free is fatal.
CVX_SCRIPT(returnDollId) {
  const double id = Num(SlotOf(Argument(argc, args, 0), instance::DollId));
  if (Ne(Elem(Global(global::DollId), id), noone)) Elem(Global(global::DollId), id) = noone;
  else rig::Report(self, other, "DollIDの返却に失敗しています。", true);
  return res;
}

// isBinded(rig): 1 while the rig's struggle count is below its maximum.
CVX_SCRIPT(isBinded) {
  double result = 0;
  for (With w(self, other, Argument(argc, args, 0)); w; w.Next())
    result = Gt(Num(Slot(*self, instance::BindCounterMax)) - Num(Slot(*self, instance::BindCounter)), 0) ? 1 : 0;
  return Return(res, result);
}

// BindStart(target, counterMax, holderMotion, heldMotion, key, count,
// bindParts, bindDis, bindDir, bindFrip), as the holder: 1 when the target
// was free in this step and is now held.
CVX_SCRIPT(BindStart) {
  Local a[10];
  for (int i = 0; i < 10; ++i) a[i] = Argument(argc, args, i);
  const Local& target = a[0];
  double result = 0;
  for (With w(self, other, target); w; w.Next()) {
    if (Truth(Slot(*self, instance::Binded))) continue;
    result = 1;
    Slot(*self, instance::Binded) = 1;
    Slot(*self, instance::BindCounter) = 0;
    Slot(*self, instance::BindCounterMax) = a[1];
    Call(cvx_Script_forceChangeMotion, self, other, a[3], a[4], a[5]);
  }
  if (result > 0.5) {
    CObjInstance* me = *self;
    Slot(me, instance::BindChild) = target;
    Slot(me, instance::BindParts) = a[6];
    Slot(me, instance::BindDis) = a[7];
    Slot(me, instance::BindDir) = a[8];
    Slot(me, instance::BindFrip) = a[9];
    Call(cvx_Script_forceChangeMotion, self, other, a[2], a[4], a[5]);
  }
  return Return(res, result);
}

// BindEnd(target, holderMotion, holderKey, holderCount, heldMotion, heldKey,
// heldCount), as the holder: both rigs back on their own layers, the target
// free and pushed up out of any solid.
CVX_SCRIPT(BindEnd) {
  Local a[7];
  for (int i = 0; i < 7; ++i) a[i] = Argument(argc, args, i);
  for (With w(self, other, a[0]); w; w.Next()) {
    Var(*self, vxv_depth) = Num(Slot(*self, instance::DollId)) * -1000;
    Slot(*self, instance::Binded) = 0;
    Slot(*self, instance::BindCounter) = 0;
    Slot(*self, instance::BindCounterMax) = 0;
    Call(cvx_Script_forceChangeMotion, self, other, a[4], a[5], a[6]);
    Builtin(self, other, vxf_move_outside_solid, 90, -1);
  }
  CObjInstance* me = *self;
  Var(me, vxv_depth) = Num(Slot(me, instance::DollId)) * -1000;
  Slot(me, instance::BindChild) = noone;
  Call(cvx_Script_forceChangeMotion, self, other, a[1], a[2], a[3]);
  return res;
}
