// The first character's controller: its fields, the motion numbers it
// gives its rig, and its key operation, which asks the rig for the next
// motion from the key states (the first request of a step wins).
#include "Characters/Chars_Nem.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace chars {

bool Is(const ScriptValue& mot, CObjInstance* rig, std::initializer_list<int32_t> motions) {
  for (int32_t m : motions)
    if (Case(mot, Slot(rig, m))) return true;
  return false;
}

bool MoveKey(CObjInstance* ctrl) {
  return Ne(Slot(ctrl, instance::left), c_KEY_NONE) || Ne(Slot(ctrl, instance::right), c_KEY_NONE);
}

bool KeyTrigger(CObjInstance* rig, double key) {
  return Eq(Slot(rig, instance::KeyNum), key) && ToInt(Slot(rig, instance::KeyFrame)) >= 1;
}

}  // namespace chars

CVX_EVENT(objNemController, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::Charge) = 0;
  Slot(me, instance::MagicCircle) = noone;
  Slot(me, instance::JumpCounter) = 0;
}

// The set-up: the rig's motion numbers, counted from 0 in the order of the rig data.
CVX_EVENT(objNemController, Other, 25) {
  double counter = 0;
  for (With w(self, other, Slot(*self, instance::CtrlTarget)); w; w.Next())
    for (int32_t m : kNemMotions) Slot(*self, m) = counter++;
  Slot(*self, instance::Combo) = 0;
}

// The key operation.
CVX_EVENT(objNemController, Other, 10) {
  for (With w(self, other, Slot(*self, instance::CtrlTarget)); w; w.Next()) {
    CObjInstance* rig = *self;
    CObjInstance* ctrl = *other;
    auto reserve = [&](int32_t motion, double key, double diff) { Reserve(self, other, Slot(rig, motion), key, diff); };
    auto key = [&](int32_t state, double value) { return Eq(Slot(ctrl, state), value); };
    const bool isMoveKey = MoveKey(ctrl);
    const bool isDoubleTap = ToInt(Slot(ctrl, instance::DoubleLeft)) > 0 || ToInt(Slot(ctrl, instance::DoubleRight)) > 0;
    // The first dispatch: a double tap turns standing, running and jumping into dashing.
    {
      Local mot = Slot(rig, instance::MotNum);
      using namespace instance;
      if (Is(mot, rig, {_STAND0, _STAND1, _STAND2, _STAND3, _RUN, _DASH})) {
        if (isDoubleTap) reserve(_DASH, 0, 1);
      } else if (Is(mot, rig, {_JUMPUP})) {
        if (isDoubleTap) reserve(_DASHJUMPUP, 0, 1);
      } else if (Is(mot, rig, {_JUMPDOWN})) {
        if (isDoubleTap) reserve(_DASHJUMPDOWN, 0, 1);
      }
    }
    Slot(rig, instance::IsThrough) = key(instance::down, c_KEY_PRESS) ? 1 : 0;
    if (Eq(Slot(rig, instance::ChangeMotCount), 0)) Slot(rig, instance::Combo) = 0;
    if (key(instance::b1, c_KEY_PUSH)) Slot(rig, instance::Combo) = 1;
    if (!Lt(Slot(rig, instance::ChangeMotCount), 0)) continue;
    // The second dispatch, once the change into the current motion is over.
    Local mot = Slot(rig, instance::MotNum);
    using namespace instance;
    const bool combo = Truth(Slot(rig, Combo)), air = Truth(Slot(rig, isAir)), upPush = key(up, c_KEY_PUSH);
    auto chain = [&](int32_t next, double diff) {
      if (Gt(Slot(rig, KeyNum), 2) && ToInt(Slot(rig, KeyFrame)) > 0 && ToInt(Slot(rig, Combo)) > 0)
        reserve(next, 0, diff);
    };
    if (Is(mot, rig, {_STAND0, _STAND1, _STAND2, _STAND3})) {
      if (combo) reserve(_ATTACK0, 0, 1);
      if (isMoveKey && !isDoubleTap) reserve(_RUN, 0, 1);
      if (upPush) reserve(_JUMPUP, 0, 2);
      else if (air) reserve(_JUMPDOWN, 0, 2);
    } else if (Is(mot, rig, {_DASH})) {
      if (combo) reserve(_DASHATTACK, 0, 1);
      if (!isMoveKey) reserve(_STAND1, 0, 2);
      if (upPush) reserve(_DASHJUMPUP, 0, 2);
    } else if (Is(mot, rig, {_RUN})) {
      if (combo) reserve(_ATTACK0, 0, 1);
      if (!isMoveKey) reserve(_STAND1, 0, 2);
      if (upPush) reserve(_JUMPUP, 0, 2);
    } else if (Is(mot, rig, {_JUMPUP})) {
      if (upPush) reserve(_JUMPUP, 0, 2);
    } else if (Is(mot, rig, {_JUMPDOWN})) {
      if (upPush) reserve(_JUMPUP, 0, 2);
      if (!air) reserve(isMoveKey ? _RUN : _STAND0, 0, 1);
    } else if (Is(mot, rig, {_DASHJUMPUP})) {
      if (upPush) reserve(_DASHJUMPUP, 0, 2);
    } else if (Is(mot, rig, {_DASHJUMPDOWN})) {
      if (upPush) reserve(_DASHJUMPUP, 0, 2);
      if (!air) reserve(isMoveKey ? _DASH : _STAND0, 0, 1);
    } else if (Is(mot, rig, {_ATTACK0})) {
      chain(_ATTACK1, 1);
    } else if (Is(mot, rig, {_ATTACK1})) {
      chain(_ATTACK2, 1);
    } else if (Is(mot, rig, {_ATTACK2})) {
      chain(_ATTACK3, 2);
    } else if (Is(mot, rig, {_ATTACK3})) {
      chain(_ATTACK4, 2);
    } else if (Is(mot, rig, {_ATTACK4})) {
      // The charge: b1 still down on entering key 2 charges; let go, the
      // attack skips to key 8. Held, keys 5 and 6 repeat.
      if (KeyTrigger(rig, 2)) {
        if (Truth(Slot(ctrl, b1))) {
          Slot(ctrl, Charge) = 1;
        } else {
          Slot(ctrl, Charge) = 0;
          reserve(_ATTACK4, 8, 1);
          continue;
        }
      }
      if (Eq(Slot(rig, KeyNum), 6) && ToInt(Slot(ctrl, b1)) > 0 && ToInt(Slot(rig, KeyFrame)) > 0)
        reserve(_ATTACK4, 5, 1);
    }
  }
}
