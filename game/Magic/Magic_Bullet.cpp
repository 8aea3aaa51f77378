// The homing magic bullet: straight for six steps, then toward the nearest
// rig of another team; it hits what it touches with a small box, bursts on
// a hit, a block or at age 51, and leaves 16 steps after the burst.
#include "Magic/Magic_Common.h"

using namespace cvx;
using namespace game;
using namespace magic;

namespace {


// A rig the bullet may home on and hit: on a team, and not the bullet's.
bool Qualifies(CObjInstance* bullet, CObjInstance* rig) {
  return rig && Ne(Slot(rig, instance::Team), game::c_TEAM_NULL) &&
         Ne(Slot(rig, instance::Team), Slot(bullet, instance::Team));
}

}  // namespace

CVX_EVENT(objNemMagicBullet, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::Team) = game::c_TEAM_PLAYER;
  Slot(me, instance::Count) = 0;
  Slot(me, instance::Lock) = noone;
  Slot(me, instance::Visible) = 1;
  Call(cvx_Script_trail_init, self, other);
}

// The trail's grid goes with the bullet.
CVX_EVENT(objNemMagicBullet, Alarm, 0) {
  Call(cvx_Script_trail_destroy, self, other);
  Destroy(self);
}

CVX_EVENT(objNemMagicBullet, Step, 0) {
  CObjInstance* me = *self;
  Call(cvx_Script_trail_calculate, self, other, 16);
  if (Truth(Slot(me, instance::Visible))) {
    const double count = Num(Slot(me, instance::Count));
    if (Gt(count, 50)) {
      EventUser(self, other, 0);
    } else if (Gt(count, 5)) {
      if (Exists(self, other, Slot(me, instance::Lock))) {
        CObjInstance* lock = Live(Num(Slot(me, instance::Lock)));
        if (Qualifies(me, lock)) {
          Builtin(self, other, vxf_motion_add,
                  chars::PointDirection(self, other, me->x, me->y, lock->x, lock->y - 32), 10);
          Var(me, vxv_speed) = std::min(40.0, Num(Var(me, vxv_speed)));
        }
      } else {
        Var(me, vxv_speed) = std::min(40.0, Num(Var(me, vxv_speed)) + 10);
        double best = noone, bestDist = 9999999;
        for (With w(self, other, object::objDoll); w; w.Next()) {
          CObjInstance* rig = *self;
          if (!Qualifies(*other, rig)) continue;
          const double d = chars::PointDistance(self, other, rig->x, rig->y, (*other)->x, (*other)->y - 32);
          if (Lt(d, bestDist)) {
            best = rig->id;
            bestDist = d;
          }
        }
        Slot(me, instance::Lock) = best;
      }
    } else {
      Var(me, vxv_speed) = std::min(30.0, Num(Var(me, vxv_speed)) + 6);
    }
    // Contact: the one rig a circle test finds.
    const double r = Num(Builtin(self, other, vxf_collision_circle, me->x, me->y, 32, object::objDoll, 0, 1));
    CObjInstance* rig = chars::Active(r);
    if (Qualifies(me, rig)) {
      const double hit = Num(Call(cvx_Script_collision_attack_rect, self, other, rig->x - 32, rig->y - 32, 64, 64, 15,
                                  me->hspeed / 3, me->vspeed / 3));
      if (Gt(hit, 0)) {
        CallTraced(VX_TRACED(HeavyPunchSound), self, other);
        EventUser(self, other, 0);
      }
    }
    // Slow motion: the motion pass adds the full speed afterwards.
    const double ts = Num(Global(global::TimeSpeed));
    Var(me, vxv_x) = me->x - me->hspeed * (1 - ts);
    Var(me, vxv_y) = me->y - me->vspeed * (1 - ts);
    Emit(self, other, {me->x, me->y, double(sprite::sprParticleLight), 10, 5, 10, Quad{3, 8, 0, 360},
                       Quad{0.016, 0.16, c_NULL, c_NULL}, {}, {}, Quad{16776960, 255, vxc_bm_add, 0}, {}, Pair{1, 0}, 0.0, {}});
  }
  AddAssign(Slot(me, instance::Count), 1);
}

CVX_EVENT(objNemMagicBullet, Collision, 37) { EventUser(self, other, 0); }

// The burst, once.
CVX_EVENT(objNemMagicBullet, Other, 10) {
  CObjInstance* me = *self;
  if (!Truth(Slot(me, instance::Visible))) return;
  Slot(me, instance::Visible) = 0;
  Var(me, vxv_alarm, 0) = 16;
  CallTraced(VX_TRACED(NemMagicBurst), self, other, me->x, me->y);
  CallTraced(VX_TRACED(Quake), self, other, 3, 2);
  Var(me, vxv_speed) = 0;
}

CVX_EVENT(objNemMagicBullet, Draw, 0) {
  CObjInstance* me = *self;
  Builtin(self, other, vxf_draw_set_blend_mode, vxc_bm_add);
  Call(cvx_Script_draw_trail_ext, self, other, 32, 16777215, double(sprite::sprNemMiniLaser), 0, 1);
  if (Truth(Slot(me, instance::Visible)))
    Builtin(self, other, vxf_draw_sprite_ext, double(sprite::sprParticleLight), -1, me->xprevious, me->yprevious, 0.21,
            0.21, 0, 16777215, 1);
  Builtin(self, other, vxf_draw_set_blend_mode, 0);
}
