#pragma once
// What the instances do for the sprites they show: the poses of skeleton
// sprites each instance owns, the pose event, the drawn instance's own pose,
// and the boxes marked again when a sprite changes. The sprites reach them
// through the hooks Object_InstallSpriteHooks fills.
#include <cstdint>

struct CObjInstance;
struct CSkeletonInstance;

// The pose of an instance whose sprite is a complete skeleton sprite (made
// on first use, remade when the instance shows another skeleton); null
// otherwise.
CSkeletonInstance* Skeleton_PoseOf(CObjInstance* instance);
// The pose that decides an instance's collisions: its skeleton sprite's
// pose placed as the instance stands (frame floor(image_index)), when the
// instance collides through that sprite and the pose shows bounding
// polygons; else null.
CSkeletonInstance* Skeleton_CollisionPose(CObjInstance* instance);
// floor(image_index), pinned to the 32-bit range.
int Skeleton_InstanceFrame(const CObjInstance* instance);
// Fills the instance hooks (pose made, copied and freed with instances, the
// box of the bounding polygons) and the sprites' and skeleton sprites' hooks
// (a changed sprite, the pose event, the drawn instance's pose).
void Object_InstallSpriteHooks();
