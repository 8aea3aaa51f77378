// The second character's controller: the motion numbers it gives its rig
// and its motion event, which steers, brakes and jumps by motion and then,
// once a change has blended out, hands each motion on to the next.
#include "Characters/Chars_Nem.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace {

// The rig fields of the motion numbers, in the order of the rig data's motion
// list; the second character has no dash attack.
const int32_t kDiruvadMotions[] = {
    instance::_STAND0,     instance::_STAND1,       instance::_STAND2,  instance::_STAND3,  instance::_RUN,
    instance::_JUMPUP,     instance::_JUMPDOWN,     instance::_DASH,    instance::_DASHJUMPUP,
    instance::_DASHJUMPDOWN, instance::_ATTACK0,    instance::_ATTACK1, instance::_ATTACK2, instance::_ATTACK3,
    instance::_ATTACK4,    instance::_DAMAGE_SMALL_FRONT, instance::_DAMAGE_SMALL_BACK, instance::_DOWN_FRONT,
    instance::_DOWN_BACK,  instance::_BINDED_PRESSED, instance::_BINDED_ZUTUKI};

void Movement(CObjInstance* rig, CObjInstance* ctrl) {
  using namespace instance;
  const Local mot = Slot(rig, MotNum);
  if (Is(mot, rig, {_DASHJUMPUP, _DASHJUMPDOWN, _DASH})) {
    Steer(rig, ctrl, 14);
    Jump(rig, ctrl, -19);
  } else if (Is(mot, rig, {_JUMPUP, _JUMPDOWN, _RUN})) {
    Steer(rig, ctrl, 8);
    Jump(rig, ctrl, -17);
  } else if (Is(mot, rig, {_ATTACK0, _ATTACK1, _ATTACK2, _ATTACK3, _ATTACK4, _DAMAGE_SMALL_FRONT, _DAMAGE_SMALL_BACK,
                           _DOWN_FRONT, _DOWN_BACK, _BINDED_PRESSED, _BINDED_ZUTUKI})) {
    Brake(rig);
  } else {
    Brake(rig);
    Jump(rig, ctrl, -17);
  }
}

// The knock-back of a down or small-damage motion: xspeed = Frip x factor at
// each listed key (tested in turn).
void KnockBack(CObjInstance* rig, std::initializer_list<std::pair<double, double>> keys) {
  for (const auto& k : keys)
    if (Eq(Slot(rig, instance::KeyNum), k.first)) Slot(rig, instance::xspeed) = Num(Slot(rig, instance::Frip)) * k.second;
}

void Actions(CObjInstance** self, CObjInstance** other, CObjInstance* rig) {
  using namespace instance;
  const Local mot = Slot(rig, MotNum);
  auto reserve = [&](int32_t motion, double key, double diff) { Reserve(self, other, Slot(rig, motion), key, diff); };
  const bool air = Truth(Slot(rig, isAir));
  const bool end = Truth(Slot(rig, MotionEnd));
  if (Is(mot, rig, {_DOWN_FRONT, _DOWN_BACK})) {
    if (Is(mot, rig, {_DOWN_FRONT})) KnockBack(rig, {{1, 12}, {2, 8}, {3, 6}, {4, 2}, {5, 1}});
    else KnockBack(rig, {{1, -12}, {2, -6}, {3, -4}, {4, -1}});
    if (Truth(Slot(rig, MotionEnd)))
      chars::Reserve(self, other, Slot(rig, MotNum), Num(Slot(rig, KeyNum)) - 1, 1);
  } else if (Is(mot, rig, {_DAMAGE_SMALL_FRONT, _DAMAGE_SMALL_BACK})) {
    if (Is(mot, rig, {_DAMAGE_SMALL_FRONT})) KnockBack(rig, {{1, 6}, {2, 3}});
    else KnockBack(rig, {{1, -6}, {2, -3}});
    if (Truth(Slot(rig, MotionEnd))) reserve(_STAND0, 0, 1);
  } else if (Is(mot, rig, {_STAND0, _STAND1, _STAND2, _STAND3})) {
    if (air) reserve(_JUMPDOWN, 0, 2);
  } else if (Is(mot, rig, {_ATTACK0, _ATTACK1, _ATTACK2, _ATTACK3, _ATTACK4})) {
    if (end) reserve(_STAND0, 0, 1);
  } else if (Is(mot, rig, {_DASH})) {
    if (air) reserve(_DASHJUMPDOWN, 0, 2);
  } else if (Is(mot, rig, {_RUN})) {
    if (air) reserve(_JUMPDOWN, 0, 2);
  } else if (Is(mot, rig, {_JUMPUP})) {
    if (Gt(Slot(rig, yspeed), -5)) reserve(_JUMPDOWN, 0, 7);
  } else if (Is(mot, rig, {_JUMPDOWN, _DASHJUMPDOWN})) {
    if (!air) PlaySound(self, other, sound::sndStep00, "sndStep00");
  } else if (Is(mot, rig, {_DASHJUMPUP})) {
    if (Gt(Slot(rig, yspeed), -5)) reserve(_DASHJUMPDOWN, 0, 7);
  }
}

}  // namespace

CVX_EVENT(objDiruvadController, Create, 0) {
  Inherited(self, other);
  Slot(*self, instance::JumpCounter) = 0;
}

// The set-up: the rig's motion numbers, counted from 0 in the order of the rig data.
CVX_EVENT(objDiruvadController, Other, 25) {
  double counter = 0;
  for (With w(self, other, Slot(*self, instance::CtrlTarget)); w; w.Next())
    for (int32_t m : kDiruvadMotions) Slot(*self, m) = counter++;
}

// The motion event.
CVX_EVENT(objDiruvadController, Other, 11) {
  for (With w(self, other, Slot(*self, instance::CtrlTarget)); w; w.Next()) {
    CObjInstance* rig = *self;
    CObjInstance* ctrl = *other;
    Slot(rig, instance::grav) = 0.9;
    if (!Truth(Slot(rig, instance::isAir))) Slot(ctrl, instance::JumpCounter) = 0;
    Movement(rig, ctrl);
    if (Lt(Slot(rig, instance::ChangeMotCount), 0)) Actions(self, other, rig);
  }
}
