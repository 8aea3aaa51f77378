/*
 * Resolves a target number to instances for compiled code and the interpreter. TARGET_ALL stands
 * for the active instances, numbers from INSTANCE_ID_FIRST up for one instance, and smaller
 * non-negative numbers for an object index. Reads take the first match from Target_FindForRead,
 * writes go to the matches ForEachForWrite walks, and with-blocks and interpreter lists gather
 * theirs through CollectInto. A failed read leaves its cause in the shared target flags, which
 * stay set until Variable_ClearTargetFlags. Object_InstallTargetServices has to run before the
 * interpreter and the with-blocks can use these functions.
 */
#include "Object/Object_Target.h"

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Code/Code_Phase_Services.h"
#include "Code/Code_With.h"
#include "Platform/MemoryManager.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Object/Object_RoomInstances.h"
#include "Variable/Variable_Instance.h"

AreaState<ObjectTargetFlags, "Object"> Object_TargetFlags;

namespace {
ObjectTargetFlags& flags = VX_OWN(Object_TargetFlags);
}  // namespace

void Variable_ClearTargetFlags() { flags = {}; }

namespace {

// Calls fn for every instance a write of the target reaches; false for a
// target that names no kind of instance (another negative than -3).
template <class Fn>
bool ForEachForWrite(int32_t target, Fn fn) {
  // May be null. Ids and object lists are still searched then, while TARGET_ALL and the changed
  // list reach nothing.
  RoomInstances* const room = Run_Room.Instances();
  if (target == TARGET_ALL) {
    if (room)
      for (CObjInstance* i = room->FirstActive(); i; i = i->next)
        if (i->Live()) fn(i);
    // True means that the target is of a valid kind, even if fn was not called once.
    return true;
  }
  if (target < 0) return false;
  if (target >= INSTANCE_ID_FIRST) {
    CObjInstance* i = Instance_Find(target);
    // Tests removed rather than Live(), so a write by id is less strict than one by object index.
    // CollectInto asks for Live() in the same case.
    if (i && !i->removed) fn(i);
    return true;
  }
  if (CGameObject* o = Object_Get(target)) {
    // The recursive list covers descendants too, so a write to a parent object also reaches
    // instances of its children.
    InstanceList& l = o->m_instancesRecursive;
    for (int32_t k = 0; k < l.Count(); ++k)
      if (l.At(k)->Live()) fn(l.At(k));
  }
  // Instances on the changed list are matched by their exact objectIndex. Descendants of the
  // target are not looked for here.
  if (room)
    for (int32_t k = 0; k < room->m_changed.Count(); ++k) {
      CObjInstance* i = room->m_changed.At(k);
      if (i->Live() && i->objectIndex == target) fn(i);
    }
  return true;
}

// The live instances of a target in collection order.
template <class Add>
void CollectInto(int32_t target, Add add) {
  if (target == TARGET_ALL) {
    if (RoomInstances* room = Run_Room.Instances())
      for (CObjInstance* i = room->FirstActive(); i; i = i->next)
        if (i->Live()) add(i);
    return;
  }
  if (target < 0) return;
  if (target >= INSTANCE_ID_FIRST) {
    CObjInstance* i = Instance_Find(target);
    if (i && i->Live()) add(i);
    return;
  }
  // An index without an object collects nothing. A write differs: it would still search the
  // changed list for that index.
  if (!Object_Exists(target)) return;
  // TARGET_ALL, other negatives and ids have returned above, so only the object index branch of
  // the write walk runs here.
  ForEachForWrite(target, add);
}

void Collect(int32_t target, WithCollection* out) {
  CollectInto(target, [out](CObjInstance* i) { out->Add(i); });
}

// What the script compiler's interpreter asks of instances.
bool IsLive(CObjInstance* inst) { return inst && inst->Live(); }
// Collected straight into the block handed out (no list in between).
int32_t ListForInterpreter(int32_t target, CObjInstance*** out) {
  CObjInstance** block = nullptr;
  int32_t count = 0, capacity = 0;
  CollectInto(target, [&](CObjInstance* i) {
    // Room doubles when full: 16 pointers at first, then 32 when the 17th instance arrives. With
    // no instance the block stays null and the count is 0.
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 16;
      MEM_SETLENGTH(&block, sizeof(CObjInstance*) * size_t(capacity));
    }
    block[count++] = i;
  });
  *out = block;
  return count;
}

}  // namespace

// Searches in a fixed order and stops at the first match: the object's recursive list, then the
// changed list, then, if reactivated is set, the activation queue.
CObjInstance* Target_FindForRead(int32_t target, bool reactivated) {
  RoomInstances* const room = Run_Room.Instances();
  if (target == TARGET_ALL) {
    if (room)
      for (CObjInstance* i = room->FirstActive(); i; i = i->next)
        if (i->Live()) return i;
    return nullptr;
  }
  if (target < 0) return nullptr;
  if (target >= INSTANCE_ID_FIRST) {
    CObjInstance* i = Instance_Find(target);
    return i && !i->removed ? i : nullptr;
  }
  if (CGameObject* o = Object_Get(target)) {
    InstanceList& l = o->m_instancesRecursive;
    for (int32_t k = 0; k < l.Count(); ++k)
      if (l.At(k)->Live()) return l.At(k);
  }
  if (!room) return nullptr;
  for (int32_t k = 0; k < room->m_changed.Count(); ++k) {
    CObjInstance* i = room->m_changed.At(k);
    if (i->Live() && i->objectIndex == target) return i;
  }
  // Instances waiting in the activation queue come last, so one already in the object's list wins.
  // Descendants count here, unlike in the changed list.
  if (reactivated)
    for (int32_t k = 0; k < room->m_activationQueue.Count(); ++k) {
      CObjInstance* i = room->m_activationQueue.At(k);
      if (i->Live() && i->inDeactivatedList && i->object &&
          (i->objectIndex == target || i->object->IsChildOf(target)))
        return i;
    }
  return nullptr;
}

bool Variable_GetSlot_ForTarget(int32_t target, int32_t slot, int32_t index, ScriptValue* out) {
  CObjInstance* inst = Target_FindForRead(target, true);
  // On these failures out is left as it was and no flag is set.
  if (!inst || slot < 0 || slot >= Variable_Instance_SlotCount || !inst->head.slots) return false;
  const ScriptValue* v = &inst->head.slots[slot];
  // A bad index into an array still returns true. The failure is reported through indexError,
  // which holds the row and column asked for and the array's height and that row's length.
  if (!Value_GetArrayElement(out, v, index) && index != ARRAY_INDEX_NONE && v->Kind() == VALUE_ARRAY) {
    ArrayIndex at = ArrayIndex_Split(index);
    flags.indexError = {true, at.row, at.col, ScriptArray_Height(v), ScriptArray_RowLength(v, at.row)};
  }
  return true;
}

bool Variable_SetSlot_ForTarget(int32_t target, int32_t slot, int32_t index, const ScriptValue* value) {
  // Nothing is written for a slot out of range, but the answer is the one ForEachForWrite would
  // give for this target.
  if (slot < 0 || slot >= Variable_Instance_SlotCount) return target == TARGET_ALL || target >= 0;
  // A copy first: value may live in one of the slots written.
  ScriptValue copy = Value_MakeUndefined();
  Value_Copy(&copy, value);
  bool ok = ForEachForWrite(target, [&](CObjInstance* i) {
    if (i->head.slots) Value_Copy(Value_GetArrayElementForWrite(&i->head.slots[slot], index), &copy);
  });
  ReleaseValue(&copy);
  return ok;
}

bool Variable_GetValue_ForTarget(int32_t target, int32_t id, int32_t index, ScriptValue* out) {
  CObjInstance* inst = Target_FindForRead(target, false);
  if (!inst) {
    flags.noInstance = true;
    return false;
  }
  return Variable_GetValue(inst, id, index, out);
}

bool Variable_SetValue_ForTarget(int32_t target, int32_t id, int32_t index, const ScriptValue* value) {
  // Negative targets other than TARGET_ALL fail quietly here, so the error below is raised just
  // for valid kinds that matched no instance.
  if (target < 0 && target != TARGET_ALL) return false;
  ScriptValue copy = Value_MakeUndefined();
  Value_Copy(&copy, value);
  bool result = false;
  int32_t found = 0;
  ForEachForWrite(target, [&](CObjInstance* i) {
    ++found;
    // With several instances the last one written decides the result.
    result = Variable_SetValue(i, id, index, &copy);
  });
  // Released before the error is raised, so the copy's cleanup does not depend on Runtime_Error
  // returning.
  ReleaseValue(&copy);
  if (!found) Runtime_Error("Unable to find any instance for object index '%d'", target);
  return result;
}

void Object_InstallTargetServices() {
  WithIterator_SetCollector(Collect);
  Code_SetInstanceServices(CodeInstanceServices{Instance_Find, IsLive, ListForInterpreter,
                                                Variable_GetValue_ForTarget, Variable_SetValue_ForTarget, true});
}

void Object_RemoveTargetServices() {
  // Undoes both registrations: no collector, and a value-initialised set of services.
  WithIterator_SetCollector(nullptr);
  Code_SetInstanceServices(CodeInstanceServices{});
}
