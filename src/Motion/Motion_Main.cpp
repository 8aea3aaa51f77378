#include "Motion/Motion_Main.h"

#include <cmath>

#include "Code/Code_Constant.h"
#include "IO/IO_InputState.h"
#include "Motion/Motion_Collision.h"
#include "Object/Object_Event.h"
#include "Object/Object_InstancePool.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Motion.h"
#include "Motion/Motion_PathFollow.h"
#include "Path/Path_Main.h"
#include "Physics/Physics_Main.h"
#include "Room/Room_Main.h"
#include "TimeLine/TimeLine_Main.h"

float Motion_Snap(float value) {
  const float whole = std::nearbyint(value);
  if (std::fabs(value - whole) < 0.0001f) return whole + 0.0f;  // + 0 turns -0 into 0
  return value;
}

double Motion_WrapDirection(double direction) {
  // Adding or taking away 360 until the value lies in 0..360 and then the
  // remainder is fmod with a negative result moved up; fmod ends at once
  // where the repeated steps would never end (huge values, infinities).
  double r = std::fmod(direction, 360.0);
  if (r < 0) r += 360.0;
  if (r >= 360.0) r -= 360.0;  // -1e-300 + 360 rounds to 360
  return r + 0.0;
}

namespace {

// The angle in radians as the system takes it: single precision.
float Radians(double degrees) { return float(degrees * MOTION_PI / 180.0); }

void SetPosition(CObjInstance* inst, float* field, double value) {
  const float f = float(value);
  if (f != *field) inst->bboxDirty = true;
  *field = f;
}

}  // namespace

void Motion_SetX(CObjInstance* inst, double x) { SetPosition(inst, &inst->x, x); }
void Motion_SetY(CObjInstance* inst, double y) { SetPosition(inst, &inst->y, y); }

void Motion_ComputeComponents(CObjInstance* inst) {
  const double d = Radians(inst->direction);
  inst->hspeed = Motion_Snap(float(std::cos(d) * inst->speed));
  inst->vspeed = Motion_Snap(float(-std::sin(d) * inst->speed));
}

void Motion_ComputeSpeed(CObjInstance* inst) {
  const double h = inst->hspeed, v = inst->vspeed;
  inst->speed = float(std::sqrt(h * h + v * v));
  if (h == 0 && v == 0) return;  // no motion keeps its direction
  double degrees = std::atan2(-v, h) * 180.0 / MOTION_PI;
  inst->direction = Motion_Snap(float(Motion_WrapDirection(degrees)));
  if (inst->direction >= 360.0f) inst->direction = 0;
}

void Motion_SetSpeed(CObjInstance* inst, double speed) {
  const float f = float(speed);
  if (f == inst->speed) return;
  inst->speed = f;
  Motion_ComputeComponents(inst);
}

void Motion_SetDirection(CObjInstance* inst, double direction) {
  inst->direction = float(Motion_WrapDirection(direction));
  if (inst->direction >= 360.0f) inst->direction = 0;  // 359.99999999 rounds up in single precision
  Motion_ComputeComponents(inst);
}

void Motion_SetHspeed(CObjInstance* inst, double hspeed) {
  const float f = float(hspeed);
  if (f == inst->hspeed) return;
  inst->hspeed = f;
  Motion_ComputeSpeed(inst);
}

void Motion_SetVspeed(CObjInstance* inst, double vspeed) {
  const float f = float(vspeed);
  if (f == inst->vspeed) return;
  inst->vspeed = f;
  Motion_ComputeSpeed(inst);
}

void Motion_Add(CObjInstance* inst, double direction, double length) {
  const double d = Radians(direction);
  const float dh = Motion_Snap(float(std::cos(d) * length));
  const float dv = Motion_Snap(float(-std::sin(d) * length));
  inst->hspeed = Motion_Snap(inst->hspeed + dh);
  inst->vspeed = Motion_Snap(inst->vspeed + dv);
  Motion_ComputeSpeed(inst);
}

void Motion_Step(CObjInstance* inst) {
  if (inst->friction != 0 && inst->speed != 0) {
    float s = inst->speed;
    if (s > 0) {
      s -= inst->friction;
      if (s < 0) s = 0;
    } else {
      s += inst->friction;
      if (s > 0) s = 0;
    }
    inst->speed = s;
    Motion_ComputeComponents(inst);
  }
  if (inst->gravity != 0) Motion_Add(inst, inst->gravityDirection, inst->gravity);
  if (inst->pathIndex >= 0 && inst->FollowPath()) Event_Perform(inst, inst, EVENT_OTHER, OTHER_PATH_END);
  if (inst->hspeed != 0 || inst->vspeed != 0) {
    inst->x += inst->hspeed;
    inst->y += inst->vspeed;
    inst->bboxDirty = true;
  }
}

bool HandleInstanceMovement(bool anyPath) {
  CGameRoom* room = Run_Room;
  if (!room) return false;
  if (room->m_world) {
    PhysicsWorldUpdate(room->m_world, room->m_speed, anyPath);
    return true;
  }
  // Instances a path-end event makes join the list and wait for the next
  // step; removed ones stay linked until the pending-work pass.
  const uint64_t pass = Instance_BeginPass();
  for (CObjInstance* i = room->FirstActive(); i; i = i->next) {
    InstancePool_PrefetchAhead(i);
    if (!i->Live() || Instance_MadeAfter(i, pass)) continue;
    if (i->friction == 0 && i->gravity == 0 && i->pathIndex < 0) {
      // Most instances: Motion_Step with nothing but the speeds to apply.
      // The mark is written only when it changes: boxes nobody placed since
      // the last move stay out of date, and the record's first line is then
      // only read.
      if (i->hspeed != 0 || i->vspeed != 0) {
        i->x += i->hspeed;
        i->y += i->vspeed;
        if (!i->bboxDirty) i->bboxDirty = true;
      }
      continue;
    }
    Motion_Step(i);
  }
  return false;
}

void Motion_Install() {
  Instance_SetHook(&InstanceHooks::followPath, Path_FollowStep);
  Code_Constant_SetResourceFinder(RESOURCE_PATH, Path_Find);
  Code_Constant_SetResourceFinder(RESOURCE_TIMELINE, TimeLine_Find);
  IO_ResetInputState();
}
