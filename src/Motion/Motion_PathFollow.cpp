/*
 * Moves instances along paths by keeping a 0 to 1 position and turning it into a room place.
 * Path_Start fills the path fields and works out an anchor, the room point of the path's first
 * point; Path_FollowStep then advances the position and handles the ends, and Path_Place writes
 * anchor plus offset through Motion_SetX and Motion_SetY. They share pathIndex, which must name a
 * path that Path_Get finds for a step to move anything; -1 takes the instance off.
 */
#include "Motion/Motion_PathFollow.h"

#include <cmath>

#include "Motion/Motion_Main.h"
#include "Object/Object_Instance.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

namespace {

// The room offset of path point p from the path's first point, for the
// instance's scale and orientation.
void Offset(const CObjInstance* inst, const CPath* path, const PathPoint& p, double* dx, double* dy) {
  const PathPoint s = path->GetPosition(0);
  const double ux = (double(p.x) - s.x) * inst->pathScale, uy = (double(p.y) - s.y) * inst->pathScale;
  if (inst->pathOrientation == 0) {
    *dx = ux;
    *dy = uy;
    return;
  }
  const double a = float(inst->pathOrientation * MOTION_PI / 180.0);
  // At orientation 90 an offset of (10, 0) becomes about (0, -10): up when y grows downward, hence
  // counter-clockwise.
  const double c = std::cos(a), sn = std::sin(a);
  *dx = ux * c + uy * sn;
  *dy = -ux * sn + uy * c;
}

}  // namespace

void Path_Place(CObjInstance* inst) {
  const CPath* path = Path_Get(inst->pathIndex);
  if (!path) return;
  double dx, dy;
  Offset(inst, path, path->GetPosition(inst->pathPosition), &dx, &dy);
  Motion_SetX(inst, inst->pathXstart + dx);
  Motion_SetY(inst, inst->pathYstart + dy);
}

void Path_Start(CObjInstance* inst, int32_t path, float speed, int32_t endAction, bool absolute) {
  if (!inst) return;
  const CPath* p = Path_Get(path);
  if (!p) {
    Path_End(inst);
    return;
  }
  inst->pathIndex = path;
  inst->pathSpeed = speed;
  inst->pathEndAction = endAction;
  inst->pathScale = 1;
  inst->pathOrientation = 0;
  inst->pathPosition = speed < 0 ? 1.0f : 0.0f;
  inst->pathPositionPrevious = inst->pathPosition;
  if (absolute) {
    const PathPoint s = p->GetPosition(0);
    inst->pathXstart = s.x;
    inst->pathYstart = s.y;
    Path_Place(inst);
  } else {
    // The path's position point lands where the instance stands.
    double dx, dy;
    // Solves anchor = place - offset, so that Path_Place gives back the current place: at x 100
    // with an offset of 30 the anchor is 70.
    Offset(inst, p, p->GetPosition(inst->pathPosition), &dx, &dy);
    inst->pathXstart = float(inst->x - dx);
    inst->pathYstart = float(inst->y - dy);
  }
}

void Path_End(CObjInstance* inst) {
  if (inst) inst->pathIndex = -1;
}

bool Path_FollowStep(CObjInstance* inst) {
  const CPath* path = Path_Get(inst->pathIndex);
  if (!path) {
    Path_End(inst);
    return false;
  }
  inst->pathPositionPrevious = inst->pathPosition;
  const double span = path->GetLength() * inst->pathScale;
  double pos = inst->pathPosition;
  // Speed 4 at a point of speed 100 on a span of 200 adds 4 * 100 / 100 / 200 = 0.02.
  if (span > 0) pos += double(inst->pathSpeed) * path->GetSpeed(pos) / 100.0 / span;
  else if (inst->pathSpeed != 0) pos = inst->pathSpeed > 0 ? 1.0 : 0.0;  // no length: at the end at once
  bool ended = false;
  if (pos >= 1 || pos <= 0) {
    const bool forward = pos >= 1;
    // Only the end the instance is heading for counts; one still at 0 with a positive speed is
    // just held there.
    if (inst->pathSpeed != 0 && (forward ? inst->pathSpeed > 0 : inst->pathSpeed < 0)) {
      ended = true;
      // Forward to 1.03 leaves 0.03: restart goes to 0.03, reverse to 0.97. Backward to -0.03
      // gives 0.97 and 0.03.
      const double over = forward ? pos - 1 : pos;  // beyond the end, in the running direction's sign
      switch (inst->pathEndAction) {
        case PATH_END_RESTART:
          pos = forward ? over : 1 + over;
          break;
        case PATH_END_CONTINUE: {
          // The path goes on from its end: moved by its end-to-start offset.
          double ex, ey;
          Offset(inst, path, path->GetPosition(1), &ex, &ey);
          inst->pathXstart = float(inst->pathXstart + (forward ? ex : -ex));
          inst->pathYstart = float(inst->pathYstart + (forward ? ey : -ey));
          pos = forward ? over : 1 + over;
          break;
        }
        case PATH_END_REVERSE:
          pos = forward ? 1 - over : -over;
          inst->pathSpeed = -inst->pathSpeed;
          break;
        default:  // stop
          pos = forward ? 1 : 0;
          inst->pathPosition = float(pos);
          // Must come before Path_End, since Path_Place finds the path through pathIndex.
          Path_Place(inst);
          Path_End(inst);
          return true;
      }
      // An overshoot longer than the whole path is cut: 2.5 restarts at 1.5, which becomes 1.
      if (pos > 1) pos = 1;
      if (pos < 0) pos = 0;
    } else {
      pos = pos >= 1 ? 1 : 0;
    }
  }
  inst->pathPosition = float(pos);
  Path_Place(inst);
  return ended;
}
