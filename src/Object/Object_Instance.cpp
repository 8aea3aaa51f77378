#include "Object/Object_Instance.h"

#include <cmath>
#include <cstddef>

#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"

static_assert(offsetof(CObjInstance, head) == 0, "compiled code reaches the slots through the record's address");

InstanceSpriteHooks Instance_SpriteHooks;
InstanceHooks Instance_Hooks;

void* CObjInstance::operator new(size_t size) { return MEM_ALLOC(size); }
void CObjInstance::operator delete(void* block) { MemoryManager_Free(block); }

CObjInstance::CObjInstance(float px, float py, int32_t newId, int32_t objIndex, bool add)
    : x(px), y(py), xprevious(px), yprevious(py), xstart(px), ystart(py), id(newId), objectIndex(objIndex) {
  head.slots = Variable_Instance_NewSlots();
  head.variables = nullptr;
  for (int32_t& a : alarms) a = -1;
  object = Object_Get(objIndex);
  if (object) {
    spriteIndex = object->m_sprite;
    maskIndex = object->m_mask;
    depth = float(object->m_depth);
    visible = object->Visible();
    solid = object->Solid();
    persistent = object->Persistent();
  }
  serial = Instance_PassCounter;
  if (add && object) object->AddInstance(this);
}

CObjInstance::~CObjInstance() { Free(); }

void CObjInstance::Free() {
  if (physics && Instance_Hooks.destroyBody) Instance_Hooks.destroyBody(this);
  physics = nullptr;
  if (skeleton && Instance_Hooks.freeSkeleton) Instance_Hooks.freeSkeleton(this);
  skeleton = nullptr;
  Variable_Instance_FreeHead(&head);
}

int32_t CObjInstance::GetImageNumber() const {
  if (!Instance_SpriteHooks.frameCount) return 0;
  int32_t n = Instance_SpriteHooks.frameCount(spriteIndex);
  return n > 0 ? n : 0;
}

void CObjInstance::SetImageAngle(float angle) {
  if (angle != imageAngle) bboxDirty = true;
  imageAngle = angle;
}

static bool SpriteExists(int32_t sprite) {
  return sprite >= 0 && Instance_SpriteHooks.exists && Instance_SpriteHooks.exists(sprite);
}

void Compute_BoundingBox(CObjInstance* inst) {
  int32_t sprite = inst->maskIndex >= 0 ? inst->maskIndex : inst->spriteIndex;
  int32_t box[4];
  if (SpriteExists(sprite) && Instance_SpriteHooks.bounds &&
      Instance_SpriteHooks.bounds(sprite, inst->x, inst->y, inst->imageXscale, inst->imageYscale, inst->imageAngle,
                                  box)) {
    inst->bboxLeft = box[0];
    inst->bboxTop = box[1];
    inst->bboxRight = box[2];
    inst->bboxBottom = box[3];
  } else {
    inst->bboxLeft = inst->bboxRight = int32_t(std::lround(inst->x));
    inst->bboxTop = inst->bboxBottom = int32_t(std::lround(inst->y));
  }
  inst->bboxDirty = false;
}

bool CObjInstance::CollisionPoint(float px, float py, bool precise) {
  int32_t sprite = maskIndex >= 0 ? maskIndex : spriteIndex;
  if (!SpriteExists(sprite)) return false;
  // The position may have moved without marking the box; recompute.
  Compute_BoundingBox(this);
  if (px < float(bboxLeft) || px >= float(bboxRight + 1) || py < float(bboxTop) || py >= float(bboxBottom + 1))
    return false;
  if (!precise || !Instance_SpriteHooks.maskAt) return true;
  return Instance_SpriteHooks.maskAt(sprite, int32_t(std::floor(imageIndex)), x, y, imageXscale, imageYscale,
                                     imageAngle, px, py);
}

void CObjInstance::CreatePhysicsBody(CGameRoom* room) {
  if (!object || !object->m_usesPhysics || !room || !room->m_world || !SpriteExists(spriteIndex)) return;
  if (Instance_Hooks.createBody) Instance_Hooks.createBody(this, room);
}

bool CObjInstance::FollowPath() {
  return Instance_Hooks.followPath ? Instance_Hooks.followPath(this) : false;
}

CSkeletonInstance* CObjInstance::GetSkeleton() {
  if (!skeleton && Instance_Hooks.makeSkeleton) skeleton = Instance_Hooks.makeSkeleton(this);
  return skeleton;
}

namespace {
CObjInstance* g_dummy = nullptr;
}  // namespace

CObjInstance* Instance_Dummy() {
  if (!g_dummy) {
    g_dummy = new CObjInstance(0, 0, 0, 0, false);
    g_dummy->object = nullptr;  // it outlives no object table
  }
  return g_dummy;
}

void Instance_FreeDummy() {
  delete g_dummy;
  g_dummy = nullptr;
}
