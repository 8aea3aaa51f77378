/*
 * Moves the calling instance by script and measures how far it is from others. Both solid movers
 * turn a direction into a one-pixel step and a maximum into a bounded step count, then move
 * through Motion_SetX and Motion_SetY while Collision_PlaceFree decides when to stop. The distance
 * query compares collision boxes and keeps the smallest gap. Without a calling instance, none of
 * them moves or measures anything.
 */
#include "Function/Function_Motion.h"

#include <algorithm>
#include <cmath>

#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Motion/Motion_Collision.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

constexpr int32_t DEFAULT_MOVE_STEPS = 1000;
constexpr double NO_DISTANCE = 1000000;

// The step count of the move built-ins: 1000 when the maximum is 0 or
// below, else the maximum rounded.
int32_t MoveSteps(double maximum) {
  // Written as a negated test so that NaN also takes the default; maximum <= 0 would let it
  // through to the rounding.
  if (!(maximum > 0)) return DEFAULT_MOVE_STEPS;
  if (maximum >= 2147483647.0) return INT32_MAX;
  return Real_RoundToInt32(maximum);
}

// One pixel along the direction, in single precision.
void UnitStep(double direction, float* dx, float* dy) {
  const double d = float(direction * MOTION_PI / 180.0);
  *dx = float(std::cos(d));
  *dy = float(-std::sin(d));
}

BUILTIN(F_MotionAdd) {
  if (!self) return;
  Motion_Add(self, Arg_GetReal(args, 0), Arg_GetReal(args, 1));
}

// One-pixel steps past this many leave the room and everything in it behind:
// an unbounded maximum (infinity) would freeze the game for billions of
// steps.
int32_t RoomBoundSteps(const CObjInstance* self, int32_t steps) {
  // In a 640 by 480 room at (100, 50) the bound is 640 + 480 + 100 + 50 + 1000 = 2270, so a
  // maximum of 5000 is cut and one of 300 is kept.
  const double w = Run_Room ? Run_Room->m_width : 0, h = Run_Room ? Run_Room->m_height : 0;
  const double bound = w + h + std::fabs(double(self->x)) + std::fabs(double(self->y)) + DEFAULT_MOVE_STEPS;
  return bound < double(steps) ? int32_t(bound) : steps;
}

BUILTIN(F_MoveContactSolid) {
  if (!self) return;
  float dx, dy;
  UnitStep(Arg_GetReal(args, 0), &dx, &dy);
  const int32_t steps = RoomBoundSteps(self, MoveSteps(Arg_GetReal(args, 1)));
  if (!Collision_PlaceFree(self, self->x, self->y)) return;
  for (int32_t i = 0; i < steps; ++i) {
    // The next spot is tested before the move, so the instance stops on the last free one.
    const float nx = self->x + dx, ny = self->y + dy;
    if (!Collision_PlaceFree(self, nx, ny)) break;
    Motion_SetX(self, nx);
    Motion_SetY(self, ny);
  }
}

BUILTIN(F_MoveOutsideSolid) {
  if (!self) return;
  float dx, dy;
  UnitStep(Arg_GetReal(args, 0), &dx, &dy);
  const int32_t steps = RoomBoundSteps(self, MoveSteps(Arg_GetReal(args, 1)));
  // Here the present spot is tested, so an instance that starts free does not move.
  for (int32_t i = 0; i < steps && !Collision_PlaceFree(self, self->x, self->y); ++i) {
    Motion_SetX(self, self->x + dx);
    Motion_SetY(self, self->y + dy);
  }
}

// The pixels between two boxes along one axis (0 when they overlap).
int64_t Gap(int32_t aLow, int32_t aHigh, int32_t bLow, int32_t bHigh) {
  // Box edges are inclusive: a high edge of 10 and a low edge of 15 leave pixels 11 to 14, which
  // is 4.
  if (bLow > aHigh) return int64_t(bLow) - aHigh - 1;
  if (aLow > bHigh) return int64_t(aLow) - bHigh - 1;
  return 0;
}

BUILTIN(F_DistanceToObject) {
  // Set first, so each early return and an empty search answer 1000000.
  Value_SetReal(result, NO_DISTANCE);
  if (!self) return;
  int32_t target = Arg_GetInt(args, 0);
  if (target == TARGET_SELF) return;
  if (target == TARGET_OTHER) {
    if (!other || other == self) return;
    target = other->id;
  }
  const SpriteRect mine = Collision_Box(self);
  double best = -1;
  Collision_FindInTarget(target, [&](CObjInstance* i) {
    if (i == self) return false;
    const SpriteRect box = Collision_Box(i);
    const double gx = double(Gap(mine.left, mine.right, box.left, box.right));
    const double gy = double(Gap(mine.top, mine.bottom, box.top, box.bottom));
    const double d = float(std::sqrt(gx * gx + gy * gy));
    if (best < 0 || d < best) best = d;
    return false;
  });
  if (best >= 0) Value_SetReal(result, best);
}

}  // namespace

void Function_Motion_Register() {
  static const BuiltinEntry entries[] = {
      {"motion_add", F_MotionAdd, 2},
      {"move_contact_solid", F_MoveContactSolid, 2},
      {"move_outside_solid", F_MoveOutsideSolid, 2},
      {"distance_to_object", F_DistanceToObject, 1},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
