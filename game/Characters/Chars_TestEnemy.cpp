// The test enemy: it drives one rig built from "TestEnemy". Every step it
// measures the player's rig, damps its rig on the ground and, once the last
// motion change has blended out, runs the case of the rig's motion: walk up,
// turn, punch, grab and head-butt, let go, recover, and burst when dead.
#include "Characters/Chars_Nem.h"
#include "Files/Files_GameRigs.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace {

// Holds one step's measurements and the rig they were made for; its methods act out the motion
// cases. rig stays fixed while With loops retarget *self and *other, so F() and End() keep reading
// the enemy's rig.
struct Step {
  CObjInstance** self;   // the enemy's rig
  CObjInstance** other;  // the test enemy
  CObjInstance* rig;
  double playerDis;  // -1 without a player rig
  double faceFrip;   // 0 without a player rig
  double keyCount;

  double F() const { return Num(Slot(rig, instance::Frip)); }
  Local Player() const { return Global(global::PlayerDoll); }
  bool Held() const { return Truth(CallTraced(VX_TRACED(isBinded), self, other, Player())); }
  void Request(int32_t motion, double key, double diff) const { Reserve(self, other, Slot(rig, motion), key, diff); }
  bool End() const { return Truth(Slot(rig, instance::MotionEnd)); }
  double Random(double n) const { return Num(Builtin(self, other, vxf_random, n)); }
  // The 64 x 64 box 64 pixels ahead and 32 above, pushing with the rig's speed.
  bool Strike(double damage) const {
    return Truth(CallTraced(VX_TRACED(collision_attack_rect), self, other, rig->x - 64 * F(), rig->y - 32, 64, 64, damage,
                           Slot(rig, instance::xspeed), c_NULL));
  }
  // The player rig's motion field, undefined without a player rig.
  Local PlayerMotion(int32_t field) const {
    Local v;
    if (CObjInstance* p = Live(Num(Player()))) v = Slot(p, field);
    return v;
  }
  // Parts the pair: the enemy's rig is given _WAIT and the player's _STAND0, both from key 0.
  void Release(double playerDiff) const {
    CallTraced(VX_TRACED(BindEnd), self, other, Player(), Slot(rig, instance::_WAIT), 0, 5, PlayerMotion(instance::_STAND0), 0,
              playerDiff);
  }
  void Zutuki() const;
  void Press() const;
  void Attack() const;
  void Wait() const;
  void Walk() const;
  void Dead() const;
};

// One emitter with its setters in their fixed order; a setter is skipped where its entry is absent.
struct Burst {
  // Bursts are initialised by position, so the field order must match the lists below. speed holds
  // a speed range and then a direction range: {5, 10, 45, 135} is 5 to 10, upward.
  double sprite, count, lifeMin, lifeMax;
  double speed[4];
  bool rotate;
  double scale[2];
  bool scaleDiff;
  double diff[2];
  double from, to, blend, alpha[2], gravity;
};

void Emit(CObjInstance** self, CObjInstance** other, double x, double y, const Burst& b, double depth, bool setDepth) {
  const Local e = CallTraced(VX_TRACED(createParticle), self, other, x, y, b.sprite, b.count, b.lifeMin, b.lifeMax);
  CallTraced(VX_TRACED(setParticleSpeedAndDirection), self, other, e, b.speed[0], b.speed[1], b.speed[2], b.speed[3]);
  if (b.rotate) CallTraced(VX_TRACED(setParticleRotate), self, other, e, 0, 360);
  CallTraced(VX_TRACED(setParticleScale), self, other, e, b.scale[0], b.scale[1], c_NULL, c_NULL);
  if (b.scaleDiff) CallTraced(VX_TRACED(setParticleScaleDiff), self, other, e, b.diff[0], b.diff[1]);
  CallTraced(VX_TRACED(setParticleBlend), self, other, e, b.from, b.to, b.blend);
  CallTraced(VX_TRACED(setParticleAlpha), self, other, e, b.alpha[0], b.alpha[1]);
  CallTraced(VX_TRACED(setParticleGravity), self, other, e, b.gravity);
  if (setDepth)
    for (With w(self, other, e); w; w.Next()) Var(*self, vxv_depth) = depth;
}

double DarkRed(CObjInstance** self, CObjInstance** other) {
  return Num(Builtin(self, other, vxf_make_colour_rgb, 159, 4, 0));
}

// Hits at keys 3, 12 and 21. The hold is checked first, so once it has ended the pair is parted
// and no blow is struck.
void Step::Zutuki() const {
  if (!Held()) {
    Release(3);
    return;
  }
  if (!KeyTrigger(rig, 3) && !KeyTrigger(rig, 12) && !KeyTrigger(rig, 21)) return;
  // The result is not tested, so the effects below play at each of the three keys as long as a
  // player rig exists.
  Strike(12);
  for (With p(self, other, Player()); p; p.Next()) {
    CObjInstance* pl = *self;
    const double f = Num(Slot(pl, instance::Frip));
    // In GameMaker a lower depth is drawn nearer the viewer, so the effects show in front of the
    // player's rig.
    const double depth = Num(Var(pl, vxv_depth)) - 50000;
    const Burst fluid{sprite::sprFluid, 30, 15, 40, {5, 10, 45, 135}, true, {0.05, 0.1}, false, {0, 0},
                      255, DarkRed(self, other), 0, {1, 0}, 0.9};
    Emit(self, other, pl->x + 16 * f, pl->y + 24, fluid, depth, true);
    const Burst light{sprite::sprParticleLight, 3, 7, 24, {0, 0, 0, 0}, false, {0.5, 1.5}, true, {0.3, 0.6},
                      255, DarkRed(self, other), 1, {0.05, 0}, 0};
    Emit(self, other, pl->x + 16 * Num(Slot(pl, instance::Frip)), pl->y + 24, light, Num(Var(pl, vxv_depth)) - 50000,
         true);
    CallTraced(VX_TRACED(HeavyPunchSound), self, other);
    CallTraced(VX_TRACED(Quake), self, other, 15, 3);
  }
}

// Works in two phases. While BindChild is set the rig holds its victim and the method returns
// early; otherwise it tries the grab at key 3 and gives up at key 7.
void Step::Press() const {
  if (KeyTrigger(rig, 2)) Slot(rig, instance::xspeed) = -10 * F();
  if (Truth(Slot(rig, instance::BindChild))) {
    if (Held()) {
      // irandom includes its upper bound, so 3 of 101 values pass, about 3 percent a step. Both
      // rigs then start the head-butt from key 0 with the same diff, which keeps them matched.
      if (Le(Builtin(self, other, vxf_irandom, 100), 2)) {
        Request(instance::_ZUTUKI, 0, 3);
        for (With p(self, other, Slot(rig, instance::BindChild)); p; p.Next())
          Reserve(self, other, Slot(*self, instance::_BINDED_ZUTUKI), 0, 3);
      } else if (End()) {
        // One draw of 7, 8 or 9 serves both rigs; a second draw for the victim could set the two
        // on different keys.
        const double n = Num(Builtin(self, other, vxf_irandom, 2)) + 7;
        Reserve(self, other, Value_MakeReal(c_NULL), n, 10);
        for (With p(self, other, Slot(rig, instance::BindChild)); p; p.Next())
          Reserve(self, other, Value_MakeReal(c_NULL), n, 10);
      }
    } else {
      Release(0);
    }
    return;
  }
  // The order matters: the box is tried only at key 3 and with the player not already held. Damage
  // 0 makes it a test of reach, and a hit leads to the grab.
  if (KeyTrigger(rig, 3) && !Held() && Strike(0)) {
    const Local pressed = PlayerMotion(instance::_BINDED_PRESSED);
    if (Truth(CallTraced(VX_TRACED(BindStart), self, other, Player(), 30, Slot(rig, instance::_PRESS), pressed,
                        Slot(rig, instance::KeyNum), 0, 5, 60, 55, -1)))
      for (With p(self, other, Player()); p; p.Next()) {
        CallTraced(VX_TRACED(HeavyPunchSound), self, other);
        CallTraced(VX_TRACED(Quake), self, other, 2, 2);
        // In this loop other is the enemy's rig, so the player's rig takes its depth.
        Var(*self, vxv_depth) = Num(Var(*other, vxv_depth));
      }
  }
  // Reached without a victim, as the holding branch has returned; a held pair is sent back to keys
  // 7 to 9 instead.
  if (KeyTrigger(rig, 7)) Request(instance::_WAIT, 0, 3);
}

// Lunges at key 3 and strikes at key 5, where the push is whatever the ground damping has left of
// the speed.
void Step::Attack() const {
  if (KeyTrigger(rig, 3)) Slot(rig, instance::xspeed) = -10 * F();
  if (KeyTrigger(rig, 5) && !Held() && Strike(12)) {
    // The reaction goes to the player's rig, whichever rig the box hit (kept on purpose).
    for (With p(self, other, Player()); p; p.Next()) {
      CObjInstance* pl = *self;
      CallTraced(VX_TRACED(HeavyPunchSound), self, other);
      CallTraced(VX_TRACED(Quake), self, other, 5, 5);
      // Equal facings mean the player has its back to an enemy that faces it, so a _BACK reaction
      // is chosen.
      const bool back = Eq(Slot(pl, instance::Frip), Slot(*other, instance::Frip));
      const bool over = Truth(CallTraced(VX_TRACED(isGameOver), self, other));
      const int32_t m = back ? (over ? instance::_DOWN_BACK : instance::_DAMAGE_SMALL_BACK)
                             : (over ? instance::_DOWN_FRONT : instance::_DAMAGE_SMALL_FRONT);
      CallTraced(VX_TRACED(forceChangeMotion), self, other, Slot(pl, m), 0, 1);
    }
  }
  if (End()) Request(instance::_WAIT, 0, 1);
}

// The first request of a step wins, so walking comes before turning and turning before an attack.
// At exactly 100 pixels neither walking nor an attack is asked for.
void Step::Wait() const {
  if (Gt(playerDis, 100)) Request(instance::_WALK, 0, 3);
  if (Lt(Random(100), 10) && Ne(faceFrip, Slot(rig, instance::Frip))) Request(instance::_TURN, 0, 1);
  if (Lt(playerDis, 100)) {
    if (Lt(Random(100), 30)) Request(instance::_PRESS, 0, 3);
    else Request(instance::_ATTACK, 0, 3);
  }
}

void Step::Walk() const {
  if (Lt(playerDis, 100) || AtLeastOne(Slot(rig, instance::isAir))) Request(instance::_WAIT, 0, 3);
  if (Lt(Random(100), 10) && Ne(faceFrip, Slot(rig, instance::Frip))) Request(instance::_TURN, 0, 1);
  const auto key = ToInt(Slot(rig, instance::KeyNum));
  if (key < 0 || key > 3) return;
  // Frip copied first: a facing that is not a number fails at the multiply.
  const double pace = key == 0 ? -Random(3) : key == 2 ? -Random(1) : -1;
  Slot(rig, instance::xspeed) = Slot(rig, instance::Frip);
  // A negative pace is forward: Frip -1, scale 1.1 and pace -1 give 1.1, to the right. Keys 0 and
  // 2 draw a new pace each step, up to 3 and 1.
  MulAssign(Slot(rig, instance::xspeed), Num(Slot(rig, instance::DollScale)) * pace);
}

void Step::Dead() const {
  CallTraced(VX_TRACED(Quake), self, other, 4, 1);
  if (!Truth(Builtin(self, other, vxf_audio_is_playing, sound::sndHeavyPunch02)))
    PlaySound(self, other, sound::sndHeavyPunch02, "sndHeavyPunch02");
  if (!Truth(Builtin(self, other, vxf_audio_is_playing, sound::sndFluidCrash)))
    PlaySound(self, other, sound::sndFluidCrash, "sndFluidCrash");
  const Burst bursts[3] = {
      {sprite::sprFluid, 50, 10, 30, {5, 20, 0, 360}, true, {0.1, 1.5}, false, {0, 0}, 16777215, 16777215, 0, {0.8, 0}, 0.9},
      {sprite::sprFluid, 80, 10, 30, {10, 20, 45, 135}, true, {0.05, 0.5}, false, {0, 0}, 16777215, 16777215, 1, {0.8, 0}, 0.9},
      {sprite::sprParticleLight, 3, 7, 24, {0, 0, 0, 0}, false, {0.5, 1.5}, true, {1, 3}, 4235519, 255, 1, {0.1, 0}, 0},
  };
  for (const Burst& b : bursts) Emit(self, other, rig->x, rig->y, b, 0, false);
  // The id is taken before the rig is destroyed, since the enemy is reached through other.
  // Afterwards both instances are gone, so the caller returns at once.
  const double enemy = (*other)->id;
  Destroy(self);
  for (With e(self, other, enemy); e; e.Next()) Destroy(self);
}

}  // namespace

CVX_EVENT(objTestEnemy, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::MyDoll) = CallTraced(VX_TRACED(createDollInstance), self, other, me->x, me->y, kEnemyRigName);
  const Local doll = Slot(me, instance::MyDoll);
  SlotOf(Tgt(doll), instance::Controller) = me->id;
  SlotOf(Tgt(doll), instance::Team) = c_TEAM_ENEMY;
  for (With w(self, other, doll); w; w.Next()) {
    CObjInstance* rig = *self;
    double n = 0;
    // The numbers must follow the rig's motion list: the first field in kEnemyMotions gets 0, the
    // third gets 2. DamageMotion and DeadMotion copy them, so they are set after this loop.
    for (int32_t m : kEnemyMotions) Slot(rig, m) = n++;
    Slot(rig, instance::DamageMotion) = Slot(rig, instance::_DAMAGE);
    Slot(rig, instance::DeadMotion) = Slot(rig, instance::_DEAD);
  }
  SlotOf(Tgt(doll), instance::DollScale) = Num(Builtin(self, other, vxf_random, 0.2)) + 0.9;
}

CVX_EVENT(objTestEnemy, Step, 0) {
  CObjInstance* me = *self;
  if (!Truth(Builtin(self, other, vxf_instance_exists, Slot(me, instance::MyDoll)))) return;
  double playerDis = -1, faceFrip = 0;
  const Local doll = Slot(me, instance::MyDoll);
  for (With p(self, other, Global(global::PlayerDoll)); p; p.Next()) {
    // Measured from the player's rig, which is self in this loop; distance_to_object takes the gap
    // between bounding boxes, not between centres.
    playerDis = Num(Builtin(self, other, vxf_distance_to_object, doll));
    faceFrip = Gt(Num(VarOf(Tgt(doll), vxv_x)), (*self)->x) ? 1 : -1;
  }
  for (With w(self, other, doll); w; w.Next()) {
    CObjInstance* rig = *self;
    // Comes before the motion cases, so a lunge begins at its full 10 and drops to 7.5 and then
    // 5.625 on later ground steps.
    if (!Gt(Slot(rig, instance::isAir), 0.5)) MulAssign(Slot(rig, instance::xspeed), 0.75);
    Slot(rig, instance::IsThrough) = 1;
    // While a motion change is blending the event ends here, with the damping and IsThrough
    // already applied.
    if (!Lt(Slot(rig, instance::ChangeMotCount), 0)) return;
    const Local steps = SlotOf(Tgt(Slot(rig, instance::Data)), instance::mot_step);
    Step s{self, other, rig, playerDis, faceFrip,
           Num(Builtin(self, other, vxf_array_length_2d, steps, Slot(rig, instance::MotNum)))};
    const Local mot = Slot(rig, instance::MotNum);
    if (Is(mot, rig, {instance::_ZUTUKI})) s.Zutuki();
    else if (Is(mot, rig, {instance::_PRESS})) s.Press();
    else if (Is(mot, rig, {instance::_ATTACK})) s.Attack();
    else if (Is(mot, rig, {instance::_WAIT})) s.Wait();
    else if (Is(mot, rig, {instance::_WALK})) s.Walk();
    else if (Is(mot, rig, {instance::_TURN})) {
      // The facing flips on the last key, so the turn itself plays out in the old facing.
      if (KeyTrigger(rig, s.keyCount - 1)) {
        s.Request(instance::_WAIT, 0, 5);
        Slot(rig, instance::Frip) = -s.F();
      }
    } else if (Is(mot, rig, {instance::_DAMAGE})) {
      if (s.End()) s.Request(instance::_WAIT, 0, 1);
    } else if (Is(mot, rig, {instance::_DEAD})) {
      // The burst comes one key before the last: with 6 keys, on key 4. The return after it keeps
      // the loop from touching the destroyed rig.
      if (Eq(Slot(rig, instance::KeyNum), s.keyCount - 2)) {
        s.Dead();
        return;
      }
    }
  }
}
