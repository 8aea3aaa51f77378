#include "Object/Object_Instance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Value/Value_Rules.h"
#include "Object/Object_Index.h"
#include "Object/Object_InstanceBox.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_InstancePool.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

static_assert(offsetof(CObjInstance, head) == 0, "compiled code reaches the slots through the record's address");

AreaState<InstanceHooks, "Object"> Object_InstanceHooks;

// The hot fields of the step's passes: the first two lines of a slot.
static_assert(offsetof(CObjInstance, x) == 64 && offsetof(CObjInstance, imageAngle) + sizeof(float) <= 128,
              "the fields every pass reads fill the record's first two cache lines");
static_assert(offsetof(CObjInstance, bboxLeft) == 128 && offsetof(CObjInstance, imageBlend) + sizeof(uint32_t) <= 192,
              "the box, the depth and the rest of drawing share the third line");

void* CObjInstance::operator new(size_t size) { return InstancePool_Alloc(size); }
void CObjInstance::operator delete(void* block) { InstancePool_Free(block); }
#if defined(__SANITIZE_ADDRESS__)
#define VX_INDEX_DATA_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_INDEX_DATA_POOL_OFF 1
#endif
#endif
namespace {
// What lives as long as the process: the free list of the index data's
// blocks (taken from chunks kept for the process, as many as instances ever
// lived at once) and the stand-in instance, made on first use (the run's end
// frees it).
struct Kept {
  void* indexDataFree = nullptr;
  CObjInstance* dummy = nullptr;
};
Kept kept;
}  // namespace
#ifdef VX_INDEX_DATA_POOL_OFF
// A block of its own each, as the instance pool gives the sanitizer builds.
void* InstanceIndexData::operator new(size_t size) { return MEM_ALLOC(size); }
void InstanceIndexData::operator delete(void* block) { MemoryManager_Free(block); }
#else
namespace {
// The blocks go back to a free list: an instance's making and freeing pay
// no allocation for them.
constexpr size_t kIndexDataChunk = 256;
}  // namespace
void* InstanceIndexData::operator new(size_t size) {
  if (!kept.indexDataFree) {
    char* chunk = static_cast<char*>(MEM_ALLOC(size * kIndexDataChunk));
    for (size_t k = 0; k < kIndexDataChunk; ++k) {
      void* block = chunk + k * size;
      *static_cast<void**>(block) = kept.indexDataFree;
      kept.indexDataFree = block;
    }
  }
  void* block = kept.indexDataFree;
  kept.indexDataFree = *static_cast<void**>(block);
  return block;
}
void InstanceIndexData::operator delete(void* block) {
  if (!block) return;
  *static_cast<void**>(block) = kept.indexDataFree;
  kept.indexDataFree = block;
}
#endif

CObjInstance::CObjInstance(float px, float py, int32_t newId, int32_t objIndex, bool add)
    : id(newId), objectIndex(objIndex), x(px), y(py), xprevious(px), yprevious(py), xstart(px), ystart(py),
      indexData(new InstanceIndexData) {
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

CObjInstance::~CObjInstance() {
  Free();
  delete indexData;
}

void CObjInstance::Free() {
  if (physics && Instance_Hooks.destroyBody) Instance_Hooks.destroyBody(this);
  physics = nullptr;
  if (skeleton && Instance_Hooks.freeSkeleton) Instance_Hooks.freeSkeleton(this);
  skeleton = nullptr;
  Variable_Instance_FreeHead(&head);
}

namespace {
CSprite* SpriteOf(int32_t index) { return Sprite_Data(index); }  // null when none has the index
// The sprite whose box and masks collisions use.
CSprite* CollisionSprite(const CObjInstance* inst) {
  return SpriteOf(inst->maskIndex >= 0 ? inst->maskIndex : inst->spriteIndex);
}
}  // namespace

int32_t CObjInstance::GetImageNumber() const {
  CSprite* s = SpriteOf(spriteIndex);
  return s && s->m_frameCount > 0 ? s->m_frameCount : 0;
}

void CObjInstance::SetImageAngle(float angle) {
  if (angle != imageAngle) bboxDirty = true;
  imageAngle = angle;
}

namespace {

int32_t LastPixel(int32_t edge) { return edge == INT32_MIN ? edge : edge - 1; }  // the pixel before an edge

[[gnu::noinline]] void PlaceGeneral(CObjInstance* inst, const CSprite* s) {
  // The sprite's box (inclusive pixels) relative to its origin, scaled,
  // turned by the angle (counter-clockwise, y down), then placed.
  const double l = (s->m_bboxLeft - s->m_originX) * double(inst->imageXscale);
  const double r = (s->m_bboxRight + 1 - s->m_originX) * double(inst->imageXscale);
  const double t = (s->m_bboxTop - s->m_originY) * double(inst->imageYscale);
  const double b = (s->m_bboxBottom + 1 - s->m_originY) * double(inst->imageYscale);
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  if (inst->imageAngle == 0 && std::isfinite(l) && std::isfinite(r) && std::isfinite(t) && std::isfinite(b)) {
    // Unturned (most instances): the corners as they are, which is what
    // turning by 0 gives (finite products of a float and an int stay far
    // below the starting bounds).
    minX = std::min(l, r), maxX = std::max(l, r);
    minY = std::min(t, b), maxY = std::max(t, b);
  } else {
    const double a = double(inst->imageAngle) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), sn = std::sin(a);
    for (double px : {l, r})
      for (double py : {t, b}) {
        double rx = px * c + py * sn, ry = -px * sn + py * c;
        minX = std::min(minX, rx);
        maxX = std::max(maxX, rx);
        minY = std::min(minY, ry);
        maxY = std::max(maxY, ry);
      }
  }
  // Positions no int holds give INT32_MIN rather than undefined results.
  auto whole = [](double d) { return Real_ToInt32(std::floor(d + 0.5)); };
  inst->bboxLeft = whole(inst->x + minX);
  inst->bboxRight = LastPixel(whole(inst->x + maxX));
  inst->bboxTop = whole(inst->y + minY);
  inst->bboxBottom = LastPixel(whole(inst->y + maxY));
}

}  // namespace

namespace {

void PlaceBox(CObjInstance* inst) {
  inst->bboxDirty = false;
  CSprite* s = CollisionSprite(inst);
  if (!s) {
    inst->bboxLeft = inst->bboxRight = Real_RoundToInt32(inst->x);
    inst->bboxTop = inst->bboxBottom = Real_RoundToInt32(inst->y);
    return;
  }
  SpriteRect polygons;
  if (s->m_type == SPRITE_TYPE_SKELETON && Instance_Hooks.skeletonBox && Instance_Hooks.skeletonBox(inst, &polygons)) {
    inst->bboxLeft = polygons.left, inst->bboxTop = polygons.top;
    inst->bboxRight = polygons.right, inst->bboxBottom = polygons.bottom;
    return;
  }
  UnscaledBoxEdges edges;
  if (Box_Unscaled(inst) &&
      Box_UnscaledEdges(s->m_bboxLeft, s->m_bboxTop, s->m_bboxRight, s->m_bboxBottom, s->m_originX, s->m_originY,
                        &edges) &&
      Box_PlaceUnscaled(inst, edges))
    return;
  PlaceGeneral(inst, s);
}

}  // namespace

void Compute_BoundingBox(CObjInstance* inst) {
  const SpriteRect before{inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom};
  PlaceBox(inst);
  Index_BoxPlaced(inst, before);
}

bool CObjInstance::CollisionPoint(float px, float py, bool precise) {
  CSprite* s = CollisionSprite(this);
  if (!s) return false;
  // The position may have moved without marking the box; recompute.
  Compute_BoundingBox(this);
  if (px < double(bboxLeft) || px >= double(bboxRight) + 1 || py < double(bboxTop) || py >= double(bboxBottom) + 1)
    return false;
  if (!precise) return true;
  SpriteRect box{bboxLeft, bboxTop, bboxRight, bboxBottom};
  return s->CollisionPoint(Real_ToInt32(std::floor(imageIndex)), box, Real_RoundToInt32(x), Real_RoundToInt32(y),
                           imageXscale, imageYscale, imageAngle, Real_ToInt32(std::floor(px)),
                           Real_ToInt32(std::floor(py)));
}

void CObjInstance::CreatePhysicsBody(CGameRoom* room) {
  if (!object || !object->m_usesPhysics || !room || !Sprite_Exists(spriteIndex)) return;
  if (Instance_Hooks.createBody) Instance_Hooks.createBody(this, room);
}

bool CObjInstance::FollowPath() {
  return Instance_Hooks.followPath ? Instance_Hooks.followPath(this) : false;
}

CSkeletonInstance* CObjInstance::GetSkeleton() {
  if (!skeleton && Instance_Hooks.makeSkeleton) skeleton = Instance_Hooks.makeSkeleton(this);
  return skeleton;
}


CObjInstance* Instance_Dummy() {
  if (!kept.dummy) {
    kept.dummy = new CObjInstance(0, 0, 0, 0, false);
    kept.dummy->object = nullptr;  // it outlives no object table
  }
  return kept.dummy;
}

void Instance_FreeDummy() {
  delete kept.dummy;
  kept.dummy = nullptr;
}
