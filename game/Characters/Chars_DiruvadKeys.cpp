// The second character's key operation: the next motion from the keys. The
// double-tap dashes come first, then the pass-through flag, the buffered
// attack push, and, once a change has blended out, the movement and attack
// state machine (the first request of a step wins).
#include "Characters/Chars_Nem.h"

using namespace cvx;
using namespace game;
using namespace chars;

CVX_EVENT(objDiruvadController, Other, 10) {
  using namespace instance;
  for (With w(self, other, Slot(*self, CtrlTarget)); w; w.Next()) {
    CObjInstance* rig = *self;
    CObjInstance* ctrl = *other;
    auto reserve = [&](int32_t motion, double key, double diff) { Reserve(self, other, Slot(rig, motion), key, diff); };
    auto key = [&](int32_t state, double value) { return Eq(Slot(ctrl, state), value); };
    const bool isMoveKey = MoveKey(ctrl);
    const bool isDoubleTap = ToInt(Slot(ctrl, DoubleLeft)) > 0 || ToInt(Slot(ctrl, DoubleRight)) > 0;
    // The dashes: not from _ATTACK2, _ATTACK4, the dash jumps or the hit motions.
    const Local mot = Slot(rig, MotNum);
    if (Is(mot, rig, {_STAND0, _STAND1, _STAND2, _STAND3, _RUN, _DASH, _ATTACK0, _ATTACK1, _ATTACK3})) {
      if (isDoubleTap) reserve(_DASH, 0, 1);
    } else if (Is(mot, rig, {_JUMPUP})) {
      if (isDoubleTap) reserve(_DASHJUMPUP, 0, 1);
    } else if (Is(mot, rig, {_JUMPDOWN})) {
      if (isDoubleTap) reserve(_DASHJUMPDOWN, 0, 1);
    }
    Slot(rig, IsThrough) = key(down, c_KEY_PRESS) ? 1 : 0;
    if (Eq(Slot(rig, ChangeMotCount), 0)) Slot(rig, Combo) = 0;
    if (key(b1, c_KEY_PUSH)) Slot(rig, Combo) = 1;
    if (!Lt(Slot(rig, ChangeMotCount), 0)) continue;
    const bool newKey = AtLeastOne(Slot(rig, KeyFrame));
    const bool combo = AtLeastOne(Slot(rig, Combo));
    const bool run = isMoveKey && !isDoubleTap;
    const Local k = Slot(rig, KeyNum);
    // An attack's link to the next one and its cancel into a run.
    auto attack = [&](bool link, int32_t next, double nextKey, double cancelAfter, double cancelDiff) {
      if (link && newKey && combo) reserve(next, nextKey, 1);
      if (Gt(k, cancelAfter) && newKey && run) reserve(_RUN, 0, cancelDiff);
    };
    const Local m = Slot(rig, MotNum);
    if (Is(m, rig, {_STAND0, _STAND1, _STAND2, _STAND3})) {
      if (run) reserve(_RUN, 0, 1);
      if (key(b1, c_KEY_PUSH)) reserve(_ATTACK0, 0, 1);
      if (key(up, c_KEY_PUSH)) reserve(_JUMPUP, 0, 2);
      else if (Truth(Slot(rig, isAir))) reserve(_JUMPDOWN, 0, 2);
    } else if (Is(m, rig, {_ATTACK0})) {
      attack(Gt(k, 3), _ATTACK1, 0, 4, 3);
    } else if (Is(m, rig, {_ATTACK1})) {
      attack(Gt(k, 3), _ATTACK2, 0, 4, 3);
    } else if (Is(m, rig, {_ATTACK2})) {
      attack(Eq(k, 6), _ATTACK3, 0, 9, 3);
    } else if (Is(m, rig, {_ATTACK3})) {
      attack(Ge(k, 5), _ATTACK4, 1, 6, 3);
    } else if (Is(m, rig, {_ATTACK4})) {
      attack(false, _ATTACK4, 0, 10, 6);
    } else if (Is(m, rig, {_DASH, _RUN})) {
      const bool dash = Is(m, rig, {_DASH});
      if (!isMoveKey) reserve(dash ? _STAND0 : _STAND1, 0, 2);
      if (key(b1, c_KEY_PUSH)) reserve(_ATTACK0, 0, 1);
      if (key(up, c_KEY_PUSH)) reserve(dash ? _DASHJUMPUP : _JUMPUP, 0, 2);
    } else if (Is(m, rig, {_JUMPUP, _JUMPDOWN})) {
      if (key(up, c_KEY_PUSH)) reserve(_JUMPUP, 0, 2);
      if (Is(m, rig, {_JUMPDOWN}) && !Truth(Slot(rig, isAir))) reserve(isMoveKey ? _RUN : _STAND0, 0, 1);
    } else if (Is(m, rig, {_DASHJUMPUP, _DASHJUMPDOWN})) {
      if (key(up, c_KEY_PUSH)) reserve(_DASHJUMPUP, 0, 2);
      if (Is(m, rig, {_DASHJUMPDOWN}) && !Truth(Slot(rig, isAir))) reserve(isMoveKey ? _DASH : _STAND0, 0, 1);
    }
  }
}
