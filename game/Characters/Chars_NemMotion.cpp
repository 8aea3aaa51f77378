// The first character's motion event: speeds and jumps by motion, the
// magic circle's hold, and the key-action chain, which fires each motion's
// actions (bolts, the circle and the laser, lunges and wind puffs, hits,
// sounds, follow-up motions) on the step its rig enters a key.
#include "Characters/Chars_Nem.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace {

// Bundles what one pass over a rig needs. The With loops in its methods retarget *self and *other,
// so rig and ctrl keep the two instances the pass began with.
struct Ctx {
  CObjInstance** self;  // the rig while the chain runs
  CObjInstance** other;  // the controller
  CObjInstance* rig;
  CObjInstance* ctrl;
  bool isMoveKey;

  // Reads the facing anew on each call: 1 is left and -1 is right, so x - n * F() lies n pixels
  // ahead and a negative speed times F() moves forward.
  double F() const { return Num(Slot(rig, instance::Frip)); }
  void Reserve(int32_t motion, double key, double diff) const {
    chars::Reserve(self, other, Slot(rig, motion), key, diff);
  }
  bool End() const { return Truth(Slot(rig, instance::MotionEnd)); }
  void Speed(double v) const { Slot(rig, instance::xspeed) = v; }
  void Sound(int32_t sound, const char* name) const { PlaySound(self, other, sound, name); }
  void Call0(TracedScript script) const { CallTraced(script, self, other); }

  // A magic bolt from (ox, oy) at 90 + d x Frip degrees, speed 80, with a
  // small burst 32 pixels ahead of it; the beam sound when asked.
  void Bolt(double ox, double oy, double d, bool sound) const {
    const double id = Spawn(ox, oy, object::objNemMagicBullet, "objNemMagicBullet");
    for (With w(self, other, id); w; w.Next()) {
      CObjInstance* b = *self;
      if (sound) PlaySound(self, other, sound::sndNemBeam, "sndNemBeam");
      Var(b, vxv_speed) = 80;
      // GameMaker angles run anticlockwise from 0 at the right, so d tips the bolt from straight
      // up toward the facing side: d 85 gives 175 facing left and 5 facing right. In this loop
      // *other is the rig.
      Var(b, vxv_direction) = 90 + d * Num(Slot(*other, instance::Frip));
      const double dir = Num(Var(b, vxv_direction));
      if (Tracing()) TraceLine("bolt speed 80 direction " + Fmt(dir));
      const double mx = b->x + LenX(self, other, 32, dir);
      const double my = b->y + LenY(self, other, 32, Num(Var(b, vxv_direction)));
      CallTraced(VX_TRACED(NemMagicBurstMini), self, other, mx, my);
    }
  }

  // The lunge toward the facing side and a one-step gust 100 pixels ahead.
  void Lunge(double a, double b) const {
    // A move key held picks a, otherwise b. Facing left with a = -20 gives xspeed -20, which
    // replaces the braked speed Movement left earlier in the step.
    Speed(F() * (isMoveKey ? a : b));
    const double id = Spawn(rig->x + F() * -100, rig->y, object::objWind, "objWind");
    for (With w(self, other, id); w; w.Next()) {
      Slot(*self, instance::Radius) = 20;
      Slot(*self, instance::WindX) = -Num(Slot(*other, instance::Frip));
      Slot(*self, instance::WindY) = Num(Builtin(self, other, vxf_random, 2)) - 1;
    }
  }
};

}  // namespace

namespace chars {

// The slow-down: a quarter of the speed remains.
void Brake(CObjInstance* rig) {
  const ScriptValue& v = Slot(rig, instance::xspeed);
  // Repeated each step, this takes 20 to 5 and then 1.25, so a lunge dies out within a few steps.
  // An xspeed that is not a real stays as it is.
  if (v.Kind() == VALUE_REAL) Slot(rig, instance::xspeed) = v.real + v.real * -0.75;
}

void Steer(CObjInstance* rig, CObjInstance* ctrl, double s) {
  if (Ne(Slot(ctrl, instance::left), c_KEY_NONE)) {
    Slot(rig, instance::Frip) = 1;
    Slot(rig, instance::xspeed) = -s;
  } else if (Ne(Slot(ctrl, instance::right), c_KEY_NONE)) {
    Slot(rig, instance::Frip) = -1;
    Slot(rig, instance::xspeed) = s;
  } else {
    Brake(rig);
  }
}

void Jump(CObjInstance* rig, CObjInstance* ctrl, double v) {
  if (!Eq(Slot(ctrl, instance::up), c_KEY_PUSH)) return;
  // On the ground the count does not matter. The event zeroes it there before Movement runs, so a
  // ground jump makes it 1, one more in the air makes it 2, and a third is refused.
  if (Truth(Slot(rig, instance::isAir)) && !Lt(Slot(ctrl, instance::JumpCounter), 2)) return;
  AddAssign(Slot(ctrl, instance::JumpCounter), 1);
  Var(rig, vxv_y) = Num(Var(rig, vxv_y)) - 1;
  Slot(rig, instance::yspeed) = v;
}

}  // namespace chars

namespace {

// Runs before Chain, so a speed set by an action or a slide replaces the one given here. Motions
// not named, such as standing, brake but can still jump.
void Movement(CObjInstance* rig, CObjInstance* ctrl) {
  using namespace instance;
  Local mot = Slot(rig, MotNum);
  if (Is(mot, rig, {_ATTACK0, _ATTACK1, _ATTACK2, _ATTACK3, _ATTACK4, _DASHATTACK, _DAMAGE_SMALL_FRONT,
                    _DAMAGE_SMALL_BACK, _DOWN_FRONT, _DOWN_BACK, _BINDED_PRESSED, _BINDED_ZUTUKI})) {
    Brake(rig);
  } else if (Is(mot, rig, {_DASHJUMPUP, _DASHJUMPDOWN, _DASH})) {
    Steer(rig, ctrl, 12);
    Jump(rig, ctrl, -19);
  } else if (Is(mot, rig, {_JUMPUP, _JUMPDOWN, _RUN})) {
    Steer(rig, ctrl, 7);
    Jump(rig, ctrl, -17);
  } else {
    Brake(rig);
    Jump(rig, ctrl, -17);
  }
}

// The slide of a knocked-down or lightly hit rig: a speed per key (x Frip).
void Slide(const Ctx& c, std::initializer_list<double> perKey) {
  // Keys count from 1 here; key 0 and keys past the list leave the braked speed alone. With {6, 3}
  // a rig facing left moves right at 6 on key 1, away from its facing side.
  double k = 1;
  for (double v : perKey) {
    if (Eq(Slot(c.rig, instance::KeyNum), k)) c.Speed(v * c.F());
    ++k;
  }
}

// Takes one of two paths by Charge, which the key operation sets on key 2: uncharged, one bolt
// leaves at key 2; charged, the laser leaves the circle at key 7.
void Attack4(const Ctx& c) {
  CObjInstance* rig = c.rig;
  if (KeyTrigger(rig, 2)) {
    c.Call0(VX_TRACED(SwingSound));
    CallTraced(VX_TRACED(NemLineAndParticle), c.self, c.other, -10, 30, 150);
  }
  if (KeyTrigger(rig, 5)) {
    Slot(c.ctrl, instance::MagicCircle) =
        Spawn(rig->x - 80 * c.F(), rig->y - 32, object::objNemMagicCircle, "objNemMagicCircle");
    SlotOf(Tgt(Slot(c.ctrl, instance::MagicCircle)), instance::Frip) = Slot(rig, instance::Frip);
  }
  if (Truth(Slot(c.ctrl, instance::Charge))) {
    if (KeyTrigger(rig, 7)) {
      c.Lunge(-20, -10);
      Local facing = Slot(rig, instance::Frip);
      c.Sound(sound::sndNemCanon, "sndNemCanon");
      // Without a circle this body does not run, so the burst, the quake and the laser all depend
      // on it.
      for (With w(c.self, c.other, Slot(c.ctrl, instance::MagicCircle)); w; w.Next()) {
        CObjInstance* circle = *c.self;
        CallTraced(VX_TRACED(NemMagicBurst), c.self, c.other, circle->x, circle->y);
        CallTraced(VX_TRACED(Quake), c.self, c.other, 5, 5);
        const double laser = Spawn(circle->x, circle->y, object::objNemLaser, "objNemLaser");
        for (With l(c.self, c.other, laser); l; l.Next()) {
          CObjInstance* me = *c.self;
          // Stretches the laser to the nearest solid on the facing side: 1 * 90 + 90 = 180 is
          // left, and a facing of -1 gives 0, right.
          Slot(me, instance::Width) = Call(cvx_Script_get_distance_to_solid, c.self, c.other, me->x, me->y,
                                           Num(facing) * 90 + 90, -1);
          Slot(me, instance::Frip) = facing;
          // In this inner loop other is the circle, so the laser takes the circle's depth.
          Var(me, vxv_depth) = (*c.other)->depth;
          if (Tracing()) TraceLine("laser width " + Fmt(Num(Slot(me, instance::Width))) + " frip " + Fmt(Num(facing)));
        }
      }
      c.Call0(VX_TRACED(SwingSound));
    }
  } else if (KeyTrigger(rig, 2)) {
    c.Bolt(rig->x, rig->y, 81, true);
  }
  if (c.End()) c.Reserve(instance::_STAND0, 0, 1);
}

void DashAttack(const Ctx& c) {
  CObjInstance* rig = c.rig;
  if (KeyTrigger(rig, 5)) {
    c.Call0(VX_TRACED(SwingSound));
    c.Sound(sound::sndNemBeam, "sndNemBeam");
    c.Lunge(-20, -10);
    // Fans five bolts at 20, 35, 50, 65 and 80 degrees from straight up toward the facing side.
    // They are silent because the beam sound has already been played once above.
    for (double i = 0; Lt(i, 5); ++i) c.Bolt(rig->x, rig->y, 20 + 15 * i, false);
  }
  if (KeyTrigger(rig, 6)) {
    const double r = Num(Call(cvx_Script_collision_attack_rect, c.self, c.other, rig->x - 100 * c.F(), rig->y, 110, 64,
                              50, -10 * c.F(), c_NULL));
    if (Tracing()) TraceLine("strike " + Fmt(r));
    if (Gt(r, 0)) {
      c.Call0(VX_TRACED(HeavyPunchSound));
      CallTraced(VX_TRACED(Quake), c.self, c.other, 2, 2);
    }
  }
  if (c.End()) c.Reserve(instance::_STAND0, 0, 1);
}

// The bolt attacks one to three.
void BoltAttack(const Ctx& c, double dx, double dy, double angle, double ox, double oy, double d) {
  // ox and oy are world positions, while dx and dy go to the line effect as given. Lunge(-5, 0)
  // stops the rig unless a move key is held.
  if (KeyTrigger(c.rig, 2)) {
    CallTraced(VX_TRACED(NemLineAndParticle), c.self, c.other, dx, dy, angle);
    c.Bolt(ox, oy, d, true);
    c.Call0(VX_TRACED(SwingSound));
    c.Lunge(-5, 0);
  }
  if (c.End()) c.Reserve(instance::_STAND1, 0, 1);
}

void Chain(const Ctx& c) {
  using namespace instance;
  CObjInstance* rig = c.rig;
  Local mot = Slot(rig, MotNum);
  const double x = rig->x, y = rig->y, f = c.F();
  if (Is(mot, rig, {_DOWN_FRONT})) {
    Slide(c, {12, 8, 6, 2, 1});
    // Asks for the same motion one key back, so the rig stays down: ending on key 5, it goes to
    // key 4. The free Reserve is used because MotNum is already a number, not a field.
    if (c.End()) Reserve(c.self, c.other, Slot(rig, MotNum), Num(Slot(rig, KeyNum)) - 1, 1);
  } else if (Is(mot, rig, {_DOWN_BACK})) {
    Slide(c, {-12, -6, -4, -1});
    if (c.End()) Reserve(c.self, c.other, Slot(rig, MotNum), Num(Slot(rig, KeyNum)) - 1, 1);
  } else if (Is(mot, rig, {_DAMAGE_SMALL_FRONT})) {
    Slide(c, {6, 3});
    if (c.End()) c.Reserve(_STAND0, 0, 1);
  } else if (Is(mot, rig, {_DAMAGE_SMALL_BACK})) {
    Slide(c, {-6, -3});
    if (c.End()) c.Reserve(_STAND0, 0, 1);
  } else if (Is(mot, rig, {_ATTACK0})) {
    if (KeyTrigger(rig, 2)) {
      CallTraced(VX_TRACED(NemLineAndParticle), c.self, c.other, 40, 0, 340);
      c.Bolt(x - 40 * f, y, 85, true);
      c.Call0(VX_TRACED(SwingSound));
      c.Lunge(-20, -10);
    }
    if (c.End()) c.Reserve(_STAND0, 0, 1);
  } else if (Is(mot, rig, {_ATTACK1})) {
    BoltAttack(c, -10, 20, 200, x + 10 * f, y + 20, 88);
  } else if (Is(mot, rig, {_ATTACK2})) {
    BoltAttack(c, 40, 30, 80, x - 40 * f, y, 80);
  } else if (Is(mot, rig, {_ATTACK3})) {
    BoltAttack(c, 0, -30, 310, x, y - 30, 82);
  } else if (Is(mot, rig, {_ATTACK4})) {
    Attack4(c);
  } else if (Is(mot, rig, {_DASHATTACK})) {
    DashAttack(c);
  } else if (Is(mot, rig, {_STAND0, _STAND1, _STAND2, _STAND3})) {
    if (Truth(Slot(rig, isAir))) c.Reserve(_JUMPDOWN, 0, 2);
  } else if (Is(mot, rig, {_DASH})) {
    // Keeps the dash through a fall: Movement steers _DASHJUMPDOWN at 12 but _JUMPDOWN at 7.
    if (Truth(Slot(rig, isAir))) c.Reserve(_DASHJUMPDOWN, 0, 2);
  } else if (Is(mot, rig, {_RUN})) {
    if (Truth(Slot(rig, isAir))) c.Reserve(_JUMPDOWN, 0, 2);
  } else if (Is(mot, rig, {_JUMPUP})) {
    // yspeed is negative on the way up, so the fall is requested shortly before the top, once the
    // climb is slower than 5.
    if (Gt(Slot(rig, yspeed), -5)) c.Reserve(_JUMPDOWN, 0, 7);
  } else if (Is(mot, rig, {_JUMPDOWN})) {
    if (!Truth(Slot(rig, isAir))) c.Sound(sound::sndStep00, "sndStep00");
  } else if (Is(mot, rig, {_DASHJUMPUP})) {
    if (Gt(Slot(rig, yspeed), -5)) c.Reserve(_DASHJUMPDOWN, 0, 7);
  } else if (Is(mot, rig, {_DASHJUMPDOWN})) {
    if (!Truth(Slot(rig, isAir))) c.Sound(sound::sndStep00, "sndStep00");
  }
}

}  // namespace

CVX_EVENT(objNemController, Other, 11) {
  // Each run assumes the circle must go. A rig in _ATTACK4 before key 8 is what keeps it, so an
  // attack cut short by another motion removes it too.
  bool destroyCircle = true;
  for (With w(self, other, Slot(*self, instance::CtrlTarget)); w; w.Next()) {
    Ctx c{self, other, *self, *other, false};
    Slot(c.rig, instance::grav) = 0.8;
    if (!Truth(Slot(c.rig, instance::isAir))) Slot(c.ctrl, instance::JumpCounter) = 0;
    Movement(c.rig, c.ctrl);
    // Must be filled before Chain, whose lunges pick their speed by it.
    c.isMoveKey = MoveKey(c.ctrl);
    {
      Local mot = Slot(c.rig, instance::MotNum);
      if (Is(mot, c.rig, {instance::_ATTACK4}) && Lt(Slot(c.rig, instance::KeyNum), 8)) destroyCircle = false;
    }
    if (Lt(Slot(c.rig, instance::ChangeMotCount), 0)) Chain(c);
  }
  if (destroyCircle) {
    for (With w(self, other, Slot(*self, instance::MagicCircle)); w; w.Next()) Destroy(self);
  }
}
