// The second character's controller: the motion numbers it gives its rig
// and its motion event, which steers, brakes and jumps by motion and then,
// once a change has blended out, hands each motion on to the next.
#include "Characters/Chars_Nem.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace {

// Runs in every motion step, even while a change is still blending, and ahead of Actions, so an
// impulse set there replaces the speed left by Steer or Brake. A motion in none of the lists, such
// as standing, brakes but may still jump.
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
    // No Jump call here: attacks, hits, downs and binds cannot be left by jumping.
    Brake(rig);
  } else {
    Brake(rig);
    Jump(rig, ctrl, -17);
  }
}

// The knock-back of a down or small-damage motion: xspeed = Frip x factor at
// each listed key (tested in turn).
struct KeySpeed {
  double key, factor;
};
// Frip mirrors the factor: 12 with Frip at -1 gives xspeed -12. A key that is not listed leaves
// xspeed alone, so between impulses the result of Brake stands. The attacks use this for their own
// impulses too.
void KnockBack(CObjInstance* rig, const KeySpeed* keys, int count) {
  for (int i = 0; i < count; ++i)
    if (Eq(Slot(rig, instance::KeyNum), keys[i].key)) Slot(rig, instance::xspeed) = Num(Slot(rig, instance::Frip)) * keys[i].factor;
}
void KnockBack(CObjInstance* rig, std::initializer_list<KeySpeed> keys) {
  KnockBack(rig, keys.begin(), int(keys.size()));
}

// One attack's values: impulses by key, the strike key, the slash, the lunge,
// the hit box and the hit.
struct Attack {
  KeySpeed impulses[6];
  // Entries past this count are zero-filled; without the limit, key 0 would match one of them and
  // stop the rig.
  int impulseCount;
  double strikeKey;
  // The x offset and the first two scale values are multiplied by Frip in Strike; slashY and the
  // last two scale values are used as they stand.
  double slashX, slashY, scale[4];
  bool rotate;
  double angle;
  double lungeMoving, lungeStill;
  double boxX, boxW, boxH, damage, knockX, knockY;
};

// Rows stand in the order _ATTACK0 to _ATTACK4, because Actions uses the position of the matching
// motion as the index. The last row pushes at keys 3 to 5 one way and at 9 to 11 the other,
// striking at key 9.
const Attack kAttacks[5] = {
    {{{1, -3}, {2, -6}, {3, -2}}, 3, 2, -80, 0, {1.5, 2, -0.3, -0.5}, false, 0, -30, -20, -100, 100, 64, 25, -10, 0},
    {{{1, -5}, {2, -6}, {3, -1}}, 3, 2, -100, 0, {1, 1.5, 0.3, 0.5}, false, 0, -30, -20, -90, 90, 64, 25, -10, 0},
    {{{1, -5}, {2, -3}, {3, -3}, {4, -2}, {5, -2}, {6, -1}}, 6, 3, -70, 0, {1, 1.5, 1, 1.2}, false, 0, -10, -5, -80, 80, 96, 25, -3, -10},
    {{{1, -3}, {2, -2}}, 2, 3, -80, -8, {1, 1.5, -1.2, -1.2}, true, -45, -10, -5, -80, 80, 96, 50, -3, 10},
    {{{3, 5}, {4, 2}, {5, 1}, {9, -5}, {10, -3}, {11, -2}}, 6, 9, -120, -8, {1.5, 2, 0.5, 0.5}, true, -10, -35, -20, -100, 100, 64, 80, -20, 5},
};

// Needs self to be the rig, since the With loops below read the rig through other.
void Strike(CObjInstance** self, CObjInstance** other, CObjInstance* rig, const Attack& a, bool moving) {
  auto F = [rig] { return Num(Slot(rig, instance::Frip)); };
  const Local e = CallTraced(VX_TRACED(createParticle), self, other, rig->x + a.slashX * F(), rig->y + a.slashY, sprite::sprSlash, 1, 7, c_NULL);
  CallTraced(VX_TRACED(setParticleScale), self, other, e, a.scale[0] * F(), a.scale[1] * F(), a.scale[2], a.scale[3]);
  if (a.rotate) CallTraced(VX_TRACED(setParticleRotate), self, other, e, a.angle * F(), a.angle * F());
  CallTraced(VX_TRACED(setParticleBlend), self, other, e, 16777215, 8421504, 1);
  CallTraced(VX_TRACED(setParticleAnimeSpeed), self, other, e, 1, 1);
  // A lower depth is drawn in front, so the slash covers the rig.
  for (With w(self, other, e); w; w.Next()) Var(*self, vxv_depth) = Num(Var(*other, vxv_depth)) - 10000;
  CallTraced(VX_TRACED(SwingSound), self, other);
  // Replaces the impulse KnockBack has just set: at key 2 of the first attack, -6 x Frip becomes
  // -30 x Frip when moving or -20 x Frip when still.
  Slot(rig, instance::xspeed) = (moving ? a.lungeMoving : a.lungeStill) * F();
  const double wind = Spawn(rig->x - 100 * F(), rig->y, object::objWind, "objWind");
  for (With w(self, other, wind); w; w.Next()) {
    Slot(*self, instance::Radius) = 20;
    Slot(*self, instance::WindX) = -Num(Slot(*other, instance::Frip));
    // random(2) less 1 gives a vertical drift from -1 up to 1, while WindX follows the direction
    // of the lunge.
    Slot(*self, instance::WindY) = Num(Builtin(self, other, vxf_random, 2)) - 1;
  }
  const double bx = rig->x + a.boxX * F();
  // The swing sound has played either way; the hit effect and the heavy sound need a result above
  // 0.
  if (Gt(CallTraced(VX_TRACED(collision_attack_rect), self, other, bx, rig->y, a.boxW, a.boxH, a.damage, a.knockX * F(), a.knockY), 0)) {
    CallTraced(VX_TRACED(CommonAttackHitEffect), self, other, bx, rig->y);
    CallTraced(VX_TRACED(HeavyPunchSound), self, other);
  }
}

// Reached only once ChangeMotCount is below 0. With operation on, the controller base raises the
// key event first, so requests from the keys come before the ones made here.
void Actions(CObjInstance** self, CObjInstance** other, CObjInstance* rig, bool moving) {
  using namespace instance;
  const Local mot = Slot(rig, MotNum);
  auto reserve = [&](int32_t motion, double key, double diff) { Reserve(self, other, Slot(rig, motion), key, diff); };
  const bool air = Truth(Slot(rig, isAir));
  if (Is(mot, rig, {_DOWN_FRONT, _DOWN_BACK})) {
    if (Is(mot, rig, {_DOWN_FRONT})) KnockBack(rig, {{1, 12}, {2, 8}, {3, 6}, {4, 2}, {5, 1}});
    else KnockBack(rig, {{1, -12}, {2, -6}, {3, -4}, {4, -1}});
    // A finished down motion asks for itself one key back, for example key 4 from key 5, so
    // nothing here makes the rig stand up.
    if (Truth(Slot(rig, MotionEnd)))
      chars::Reserve(self, other, Slot(rig, MotNum), Num(Slot(rig, KeyNum)) - 1, 1);
  } else if (Is(mot, rig, {_DAMAGE_SMALL_FRONT, _DAMAGE_SMALL_BACK})) {
    if (Is(mot, rig, {_DAMAGE_SMALL_FRONT})) KnockBack(rig, {{1, 6}, {2, 3}});
    else KnockBack(rig, {{1, -6}, {2, -3}});
    if (Truth(Slot(rig, MotionEnd))) reserve(_STAND0, 0, 1);
  } else if (Is(mot, rig, {_STAND0, _STAND1, _STAND2, _STAND3})) {
    if (air) reserve(_JUMPDOWN, 0, 2);
  } else if (Is(mot, rig, {_ATTACK0, _ATTACK1, _ATTACK2, _ATTACK3, _ATTACK4})) {
    const int32_t attacks[5] = {_ATTACK0, _ATTACK1, _ATTACK2, _ATTACK3, _ATTACK4};
    // The branch condition guarantees a match, so the search stops at 4 at the latest.
    int n = 0;
    while (!Is(mot, rig, {attacks[n]})) ++n;
    const Attack& a = kAttacks[n];
    KnockBack(rig, a.impulses, a.impulseCount);
    if (KeyTrigger(rig, a.strikeKey)) Strike(self, other, rig, a, moving);
    if (Truth(Slot(rig, MotionEnd))) reserve(_STAND0, 0, 1);
  } else if (Is(mot, rig, {_DASH})) {
    if (air) reserve(_DASHJUMPDOWN, 0, 2);
  } else if (Is(mot, rig, {_RUN})) {
    if (air) reserve(_JUMPDOWN, 0, 2);
  } else if (Is(mot, rig, {_JUMPUP})) {
    // The fall is requested before the top of the jump, leaving room for the blend of 7. From -17
    // with grav 0.9 at full time scale, yspeed passes -5 after 14 steps, at -4.4.
    if (Gt(Slot(rig, yspeed), -5)) reserve(_JUMPDOWN, 0, 7);
  } else if (Is(mot, rig, {_JUMPDOWN, _DASHJUMPDOWN})) {
    // Landing only makes the sound here; the key event requests the run, dash or stand that
    // follows.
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
  // Declared outside the loop and raised once per entry, so the order of kDiruvadMotions alone
  // decides each number.
  double counter = 0;
  for (With w(self, other, Slot(*self, instance::CtrlTarget)); w; w.Next())
    for (int32_t m : kDiruvadMotions) Slot(*self, m) = counter++;
}

// The motion event.
CVX_EVENT(objDiruvadController, Other, 11) {
  // Inside the loop self is the rig and other the controller, which is the pairing Actions and
  // Strike rely on.
  for (With w(self, other, Slot(*self, instance::CtrlTarget)); w; w.Next()) {
    CObjInstance* rig = *self;
    CObjInstance* ctrl = *other;
    Slot(rig, instance::grav) = 0.9;
    // Reset on the ground before Movement, whose Jump calls are handed this controller.
    if (!Truth(Slot(rig, instance::isAir))) Slot(ctrl, instance::JumpCounter) = 0;
    Movement(rig, ctrl);
    const bool moving = MoveKey(ctrl);
    if (Lt(Slot(rig, instance::ChangeMotCount), 0)) Actions(self, other, rig, moving);
  }
}
