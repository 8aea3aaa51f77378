/*
 * Gives instances their ids, keeps them findable by id and carries them from creation to deletion.
 * Creating and copying both draw on one id counter and end in the same registration, which enters
 * the record in the id table, the index and the running room. Destroying runs the event and sets
 * marks, while the record stays allocated. Changes of activation, object or depth set the field at
 * once and leave the room's list work to queues on the room. Freeing first takes the record out of
 * the lists and tables, then deletes it.
 */
#include "Object/Object_InstanceLife.h"

#include <cstdio>

#include "Value/Value_Error.h"
#include "Object/Object_Event.h"
#include "Object/Object_Index.h"
#include "Object/Object_Main.h"
#include "Object/Object_RoomInstances.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"

AreaState<ObjectPassKept, "Object"> Object_PassKept;
AreaState<ObjectInstanceLife, "Object"> Object_InstanceLife;

namespace {
ObjectInstanceLife& life = VX_OWN(Object_InstanceLife);
}  // namespace

void Instance_RestoreLastId(int32_t lastId) { life.lastId = lastId; }

Hash<CObjInstance>& Instance_Table() {
  static Hash<CObjInstance> table(16384);
  return table;
}

// Stores one less than the first id to hand out, because taking an id increments first. A
// nextFreeId below INSTANCE_ID_FIRST, such as 0, is raised to it, so instance ids stay apart from
// object indices.
void Instance_ResetIds(int32_t nextFreeId) {
  life.lastId = (nextFreeId > INSTANCE_ID_FIRST ? nextFreeId : INSTANCE_ID_FIRST) - 1;
}

CObjInstance* Instance_Find(int32_t id) { return id < 0 ? nullptr : Instance_Table().Find(id); }

// The lookup has to come before the insert, or it would find the new instance itself and take its
// id for a duplicate.
void Instance_TableInsert(CObjInstance* inst) {
  // The fields' table holds an id only while one instance has it.
  if (Instance_Table().Find(inst->id)) Variable_InstanceIds_Forget(inst->id);
  else if (!inst->removed) Variable_InstanceIds_Enter(inst->id, &inst->head);
  Instance_Table().Insert(inst->id, inst);
}
int32_t Instance_Count() { return Instance_Table().Count(); }

namespace {

// Enters a new instance in the id table and the running room.
void Register(CObjInstance* inst) {
  Instance_TableInsert(inst);
  Index_Add(inst);
  if (RoomInstances* room = Run_Room.Instances()) room->AddInstance(inst);
}

}  // namespace

CObjInstance* Instance_CreateWithId(float x, float y, int32_t object, int32_t id) {
  if (!Object_Exists(object)) return nullptr;
  auto* inst = new CObjInstance(x, y, id, object, true);
  Register(inst);
  return inst;
}

int32_t Instance_Create(float x, float y, int32_t object) {
  if (!Object_Exists(object)) {
    char text[128];
    std::snprintf(text, sizeof text, "Creating instance for non-existing object: %d", object);
    Code_Error_Report(text, false);
    return -1;
  }
  // The object was checked above, so the result is not null here and a missing object uses up no
  // id.
  CObjInstance* inst = Instance_CreateWithId(x, y, object, ++life.lastId);
  int32_t id = inst->id;
  Event_Perform(inst, inst, EVENT_CREATE, 0);
  inst->CreatePhysicsBody(Run_Room);
  return id;
}

void Instance_Destroy(CObjInstance* inst) {
  if (!inst || inst->destroyBegun) return;
  // Set before the event runs, so a destroy event that destroys its own instance returns at once
  // instead of recursing.
  inst->destroyBegun = true;
  Event_Perform(inst, inst, EVENT_DESTROY, 0);
  inst->removed = true;
  // The fields' table gives up the id now, while Instance_Find still returns the record until it
  // is unregistered.
  Variable_InstanceIds_Leave(inst->id, &inst->head);
  life.anyRemoved = true;
}

bool Instance_Exists(CObjInstance* self, CObjInstance* other, int32_t target) {
  switch (target) {
    case TARGET_SELF:
      return self && self->Live();
    case TARGET_OTHER:
      return other && other->Live();
    case TARGET_ALL: {
      RoomInstances* room = Run_Room.Instances();
      if (!room) return false;
      for (CObjInstance* i = room->FirstActive(); i; i = i->next)
        if (i->Live()) return true;
      return false;
    }
    default:
      break;
  }
  if (target < 0) return false;
  // Ids and object indices share one number range: from INSTANCE_ID_FIRST up the target is an id,
  // below it an object index.
  if (target >= INSTANCE_ID_FIRST) {
    CObjInstance* i = Instance_Find(target);
    return i && i->Live();
  }
  CGameObject* o = Object_Get(target);
  if (!o) return false;
  for (int32_t k = 0; k < o->m_instancesRecursive.Count(); ++k)
    if (o->m_instancesRecursive.At(k)->Live()) return true;
  // An instance whose object was just changed is not yet in the new object's lists, so the room's
  // queue is searched too.
  if (RoomInstances* room = Run_Room.Instances())
    for (int32_t k = 0; k < room->m_changed.Count(); ++k) {
      CObjInstance* i = room->m_changed.At(k);
      if (i->Live() && i->objectIndex == target) return true;
    }
  return false;
}

namespace {
// Queues an instance at most once. Deactivating and reactivating before the pass leaves one entry,
// and the deactivated flag holds the final state.
void QueueActivation(CObjInstance* inst) {
  if (inst->activationQueued || !inst->room) return;
  inst->activationQueued = true;
  inst->room->m_activationQueue.Append(inst);
}
}  // namespace

void Instance_Deactivate(CObjInstance* inst) {
  if (!inst || inst->removed || inst->deactivated) return;
  inst->deactivated = true;
  QueueActivation(inst);
}

void Instance_Activate(CObjInstance* inst) {
  if (!inst || inst->removed || !inst->deactivated) return;
  inst->deactivated = false;
  QueueActivation(inst);
}

void Instance_ChangeObject(CObjInstance* inst, int32_t object) {
  CGameObject* o = Object_Get(object);
  if (!inst || !o || inst->removed) return;
  inst->objectIndex = object;
  inst->object = o;
  if (inst->room) {
    // A second change before the pass only overwrites the object fields; the one entry stands for
    // the latest object.
    if (!inst->changeQueued) {
      inst->changeQueued = true;
      inst->room->m_changed.Append(inst);
    }
    return;
  }
  // Outside a room there is no pass to wait for.
  if (inst->listedObject) {
    Object_MarkListsDirty(inst);
    inst->listedObject = nullptr;
    Object_CompactInstanceLists();
  }
  o->AddInstance(inst);
}

void Instance_SetDepth(CObjInstance* inst, float depth) {
  if (!inst || depth == inst->depth) return;
  inst->depth = depth;
  // The new depth is kept even when nothing is queued; only an instance in the active list has a
  // place there to correct.
  if (inst->depthQueued || !inst->room || !inst->inActiveList) return;
  inst->depthQueued = true;
  inst->room->m_depthQueue.Append(inst);
}

int32_t Instance_Copy(CObjInstance* src, bool performEvent) {
  if (!src || !src->object) return -1;
  auto* n = new CObjInstance(src->x, src->y, ++life.lastId, src->objectIndex, false);
  // Every property but the id, the lists' bookkeeping and the life marks.
  n->xprevious = src->xprevious;
  n->yprevious = src->yprevious;
  n->xstart = src->xstart;
  n->ystart = src->ystart;
  n->speed = src->speed;
  n->direction = src->direction;
  n->hspeed = src->hspeed;
  n->vspeed = src->vspeed;
  n->friction = src->friction;
  n->gravity = src->gravity;
  n->gravityDirection = src->gravityDirection;
  n->imageIndex = src->imageIndex;
  n->imageSpeed = src->imageSpeed;
  n->imageXscale = src->imageXscale;
  n->imageYscale = src->imageYscale;
  n->imageAngle = src->imageAngle;
  n->imageAlpha = src->imageAlpha;
  n->depth = src->depth;
  n->spriteIndex = src->spriteIndex;
  n->maskIndex = src->maskIndex;
  n->imageBlend = src->imageBlend;
  for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i) n->alarms[i] = src->alarms[i];
  n->pathIndex = src->pathIndex;
  n->pathEndAction = src->pathEndAction;
  n->pathPosition = src->pathPosition;
  n->pathPositionPrevious = src->pathPositionPrevious;
  n->pathSpeed = src->pathSpeed;
  n->pathScale = src->pathScale;
  n->pathOrientation = src->pathOrientation;
  n->pathXstart = src->pathXstart;
  n->pathYstart = src->pathYstart;
  n->timelineIndex = src->timelineIndex;
  n->timelinePosition = src->timelinePosition;
  n->timelineSpeed = src->timelineSpeed;
  n->timelineRunning = src->timelineRunning;
  n->timelineLoop = src->timelineLoop;
  n->visible = src->visible;
  n->solid = src->solid;
  n->persistent = src->persistent;
  if (src->skeleton && Instance_Hooks.copySkeleton) n->skeleton = Instance_Hooks.copySkeleton(src);
  if (src->head.slots && n->head.slots)
    for (int32_t s = 0; s < Variable_Instance_SlotCount; ++s) Value_Copy(&n->head.slots[s], &src->head.slots[s]);
  // The copy gets its own list. User variables are looked up by number from VARIABLE_USER_BASE,
  // and those the source never set are skipped.
  if (src->head.variables) {
    n->head.variables = new CVariableList;
    int32_t users = Code_Variable_UserCount();
    for (int32_t u = 0; u < users; ++u)
      if (const ScriptValue* v = src->head.variables->Find(VARIABLE_USER_BASE + u))
        n->head.variables->Set(VARIABLE_USER_BASE + u, ARRAY_INDEX_NONE, v);
  }
  n->object->AddInstance(n);
  Register(n);
  int32_t id = n->id;
  // Runs after all the copying, so the create event sees the copied values and may overwrite them.
  if (performEvent) Event_Perform(n, n, EVENT_CREATE, 0);
  n->CreatePhysicsBody(Run_Room);
  return id;
}

void Instance_Unregister(CObjInstance* inst) {
  Variable_InstanceIds_Leave(inst->id, &inst->head);
  // The node of this very instance (an id may have been given twice by a
  // damaged data file).
  Hash<CObjInstance>& t = Instance_Table();
  // The mask picks the bucket and needs a power-of-two bucket count: with 16384 buckets, id 100001
  // falls in bucket 1697.
  HashBucket<CObjInstance>& b = t.Bucket(int(uint32_t(inst->id) & uint32_t(t.BucketCount() - 1)));
  for (HashNode<CObjInstance>* n = b.head; n; n = n->next) {
    // Compares the record, not the id, so another instance with the same id keeps its node.
    if (n->value == inst) {
      t.RemoveNode(n, HASH_KEEP);
      break;
    }
  }
  Index_Remove(inst);
  if (inst->listedObject) {
    Object_MarkListsDirty(inst);
    inst->listedObject = nullptr;
  }
}

void Instance_Free(CObjInstance* inst) {
  if (!inst) return;
  if (inst->room) inst->room->Detach(inst);
  Instance_Unregister(inst);
  Object_CompactInstanceLists();
  delete inst;
}

// Gathers the instances first, so the table is not changed during its own walk. Deletion waits for
// a second loop, after one compaction for all of them, because the objects' lists may hold the
// records until then.
void Instance_FreeAll() {
  InstanceList all;
  Instance_ForEach([&all](CObjInstance* inst) { all.Append(inst); });
  for (int32_t k = 0; k < all.Count(); ++k) {
    CObjInstance* inst = all.At(k);
    if (inst->room) inst->room->Detach(inst);
    Instance_Unregister(inst);
  }
  Object_CompactInstanceLists();
  for (int32_t k = 0; k < all.Count(); ++k) delete all.At(k);
  Variable_InstanceIds_Clear();
  Index_Clear();
  Instance_FreeDummy();
}
