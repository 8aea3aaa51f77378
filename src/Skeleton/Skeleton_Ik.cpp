// IK constraints: one bone aimed at its target, or a parent and child bent
// so that the child's tip reaches it. Solved in the constrained parent's
// own placing space (the skeleton's flips and the ancestors taken off), so
// that "bend positive" means the joint turns counter-clockwise as the
// skeleton is drawn, whichever way it is mirrored or the y axis points.
#include <algorithm>
#include <cmath>

#include "Skeleton/Skeleton_Pose.h"

namespace skel {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kRadDeg = 180.0f / kPi;

float Wrap(float degrees) { return degrees - 360.0f * std::floor((degrees + 180.0f) / 360.0f); }

// (x, y) through the inverse of the bone's placing matrix; false when that
// matrix cannot be inverted (a scale of 0).
bool ToPlacingSpace(const Bone& bone, float x, float y, float* ox, float* oy) {
  const float det = bone.ea * bone.ed - bone.eb * bone.ec;
  if (std::fabs(det) < 1e-12f) return false;
  *ox = (bone.ed * x - bone.eb * y) / det;
  *oy = (bone.ea * y - bone.ec * x) / det;
  return true;
}

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

float Skeleton::AimRotation(const Bone& bone, float tx, float ty) const {
  float dx = 0, dy = 0;
  if (!ToPlacingSpace(bone, tx - bone.worldX, ty - bone.worldY, &dx, &dy) || (dx == 0 && dy == 0))
    return bone.appliedRotation;
  float rotation = std::atan2(dy, dx) * kRadDeg - bone.shearX;
  const float sx = bone.flipX ? -bone.scaleX : bone.scaleX;
  if (sx < 0) rotation += 180;  // the x axis points away from its scale's sign
  return rotation;
}

void Skeleton::ApplyIk(const IkConstraint& ik) {
  const IkConstraintData& d = *ik.data;
  const Bone& target = bones[static_cast<size_t>(d.target)];
  const float tx = target.worldX, ty = target.worldY;
  Bone& parent = bones[static_cast<size_t>(d.bones[0])];
  if (ik.mix == 0) return;
  if (d.bones.size() == 1) {
    const float aim = AimRotation(parent, tx, ty);
    parent.appliedRotation += Wrap(aim - parent.appliedRotation) * ik.mix;
    UpdateBones();
    return;
  }
  Bone& child = bones[static_cast<size_t>(d.bones[1])];
  const float parentFrom = parent.appliedRotation, childFrom = child.appliedRotation;
  // In the parent's placing space: the target, the child's place as the
  // parent's unturned local transform puts it, and the child's reach from
  // its place to its tip.
  float ptx = 0, pty = 0, reachX = 0, reachY = 0;
  const float tipX = child.a * child.data->length + child.worldX, tipY = child.c * child.data->length + child.worldY;
  if (!ToPlacingSpace(parent, tx - parent.worldX, ty - parent.worldY, &ptx, &pty) ||
      !ToPlacingSpace(parent, tipX - child.worldX, tipY - child.worldY, &reachX, &reachY))
    return;
  const float rx = parent.shearX * kPi / 180, ry = (90 + parent.shearY) * kPi / 180;
  const float psx = parent.flipX ? -parent.scaleX : parent.scaleX, psy = parent.flipY ? -parent.scaleY : parent.scaleY;
  const float cx = std::cos(rx) * psx * child.x + std::cos(ry) * psy * child.y;
  const float cy = std::sin(rx) * psx * child.x + std::sin(ry) * psy * child.y;
  const float l1 = Length(cx, cy), l2 = Length(reachX, reachY), dist = Length(ptx, pty);
  float parentAim = parentFrom;
  if (l1 > 0 && dist > 0) {
    // The angle at the parent between the target and the joint, by the law
    // of cosines; out of reach the chain lies straight (or folded).
    const float cosA = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist), -1.0f, 1.0f);
    const float joint = std::atan2(pty, ptx) - static_cast<float>(ik.bendDirection) * std::acos(cosA);
    parentAim = (joint - std::atan2(cy, cx)) * kRadDeg;
  }
  // The child aims from where the fully turned parent puts it; then both
  // go the mix of the way.
  parent.appliedRotation = parentAim;
  UpdateBones();
  const float childAim = AimRotation(child, tx, ty);
  parent.appliedRotation = parentFrom + Wrap(parentAim - parentFrom) * ik.mix;
  child.appliedRotation = childFrom + Wrap(childAim - childFrom) * ik.mix;
  UpdateBones();
}

}  // namespace skel
