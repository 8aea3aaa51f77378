/*
 * Connects skeleton sprites with the instances that show them. Collision, drawing and copying all
 * get an instance's pose through Skeleton_PoseOf, which first discards one that belongs to another
 * skeleton. Object_InstallSpriteHooks registers these functions as callbacks for the instance,
 * skeleton and sprite code, so it has to run before those callbacks are needed.
 */
#include "Object/Object_Sprite.h"

#include <climits>
#include <cmath>

#include "Graphics/Graphics_Draw.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_RoomInstances.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Skeleton.h"

namespace {

constexpr int kPoseEvent = 58;  // other event raised before world transforms

const CSkeletonSprite* ShownSkeleton(const CObjInstance* inst) {
  const CSprite* s = inst ? Sprite_Data(inst->spriteIndex) : nullptr;
  return s && s->m_type == SPRITE_TYPE_SKELETON && s->m_skeleton && s->m_skeleton->Complete() ? s->m_skeleton
                                                                                              : nullptr;
}

void FreePose(CObjInstance* inst) {
  delete inst->skeleton;
  // Cleared so that a later call deletes nothing and Skeleton_PoseOf sees that there is no pose.
  inst->skeleton = nullptr;
}

}  // namespace

CSkeletonInstance* Skeleton_PoseOf(CObjInstance* inst) {
  if (!inst) return nullptr;
  const CSkeletonSprite* shown = ShownSkeleton(inst);
  // A pose of another skeleton (the instance changed its sprite) is dropped.
  if (inst->skeleton && (!shown || inst->skeleton->serial != shown->serial)) FreePose(inst);
  if (!shown) return nullptr;
  CSkeletonInstance* pose = inst->GetSkeleton();
  return pose && pose->Ok() ? pose : nullptr;
}

CSkeletonInstance* Skeleton_CollisionPose(CObjInstance* inst) {
  // A separate mask sprite takes over collision: with sprite 4, a mask of -1 or 4 goes on to the
  // pose, while a mask of 9 returns null.
  if (!inst || (inst->maskIndex >= 0 && inst->maskIndex != inst->spriteIndex)) return nullptr;
  CSkeletonInstance* pose = Skeleton_PoseOf(inst);
  if (!pose) return nullptr;
  // Posing comes before the polygons are read, so that they match the instance's current frame and
  // placement.
  pose->Pose(Skeleton_InstanceFrame(inst), inst->x, inst->y, inst->imageXscale, inst->imageYscale, inst->imageAngle,
             nullptr);
  return pose->bounds->polygons.empty() ? nullptr : pose;
}

int Skeleton_InstanceFrame(const CObjInstance* inst) {
  const double f = std::floor(static_cast<double>(inst->imageIndex));
  // Written as a negated test so that NaN also ends here; converting NaN or an out-of-range value
  // to int is undefined. In range, 2.9 gives 2 and -0.5 gives -1.
  if (!(f >= -2147483648.0)) return INT32_MIN;
  return f > 2147483647.0 ? INT32_MAX : static_cast<int>(f);
}

namespace {

bool DrawOwnPose(const CSkeletonSprite* sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                 uint32_t colour, float alpha) {
  CObjInstance* inst = DrawnInstance;
  if (!inst) return false;
  const CSprite* shown = Sprite_Data(inst->spriteIndex);
  // The pose is used only when the skeleton being drawn is that of the instance's own sprite;
  // otherwise false reports that nothing was drawn.
  if (!shown || shown->m_skeleton != sprite) return false;
  CSkeletonInstance* pose = Skeleton_PoseOf(inst);
  if (!pose) return false;
  pose->Pose(frame, x, y, xscale, yscale, angle, inst);
  pose->SendAttachments(colour, alpha);
  if (pose->drawBounds) pose->DrawBounds();
  return true;
}

void MarkUsers(int32_t sprite) {
  RoomInstances* room = Run_Room.Instances();
  if (!room) return;
  // The box comes from the mask when one is set: instances using the sprite
  // as their mask move too.
  auto uses = [sprite](const CObjInstance* i) { return i->spriteIndex == sprite || i->maskIndex == sprite; };
  for (CObjInstance* i = room->FirstActive(); i; i = i->next)
    if (uses(i)) i->bboxDirty = true;
  // Deactivated instances are not in the active list, and their boxes would otherwise be out of
  // date when they return.
  for (int32_t k = 0; k < room->m_deactivated.Count(); ++k) {
    CObjInstance* i = room->m_deactivated.At(k);
    if (uses(i)) i->bboxDirty = true;
  }
}

}  // namespace

void Object_InstallSpriteHooks() {
  VX_OWN(Object_InstanceHooks).skeletonBox = [](CObjInstance* inst, SpriteRect* out) {
    CSkeletonInstance* pose = Skeleton_CollisionPose(inst);
    return pose && pose->GetBoundingBox(out, pose->frame, inst->x, inst->y, inst->imageXscale, inst->imageYscale,
                                        inst->imageAngle);
  };
  VX_OWN(Object_InstanceHooks).makeSkeleton = [](CObjInstance* inst) -> CSkeletonInstance* {
    const CSkeletonSprite* shown = ShownSkeleton(inst);
    return shown ? new CSkeletonInstance(shown) : nullptr;
  };
  VX_OWN(Object_InstanceHooks).freeSkeleton = FreePose;
  VX_OWN(Object_InstanceHooks).copySkeleton = [](CObjInstance* source) -> CSkeletonInstance* {
    // Going through Skeleton_PoseOf keeps a pose left from an earlier sprite from being copied.
    // The copy is a separate allocation, so freeing one pose leaves the other.
    const CSkeletonInstance* pose = Skeleton_PoseOf(source);
    if (!pose) return nullptr;
    auto* copy = new CSkeletonInstance(nullptr);
    copy->CopyFrom(*pose);
    return copy;
  };
  Skeleton_SetHook(&SkeletonHooks::poseEvent,
                   [](CObjInstance* inst) { Event_Perform(inst, inst, EVENT_OTHER, kPoseEvent); });
  Skeleton_SetHook(&SkeletonHooks::drawOwnPose, DrawOwnPose);
  Sprite_SetHook(&SpriteHooks::changed, MarkUsers);
}
