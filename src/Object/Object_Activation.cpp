#include "Object/Object_Activation.h"

#include <algorithm>
#include <vector>

#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"

bool Activation_Matches(const CObjInstance* i, int32_t target) {
  if (target == TARGET_ALL) return true;
  if (target >= INSTANCE_ID_FIRST) return i->id == target;
  return target >= 0 && i->object && (i->objectIndex == target || i->object->IsChildOf(target));
}

uint32_t Activation_NextMark() {
  static uint32_t mark = 0;
  if (++mark == 0) {
    Instance_ForEach([](CObjInstance* i) { i->gatherMark = 0; });
    mark = 1;
  }
  return mark;
}

namespace {

// Calls take for every instance an object target may reach in the running
// room: the own lists of the object and its descendants, their lists of
// deactivated instances, and the instances that changed object in this
// step (listed under the object they had). Each one once.
template <class Take>
void ForEachOfFamily(RoomInstances* room, int32_t target, Take take) {
  const uint32_t mark = Activation_NextMark();
  auto once = [&](CObjInstance* i) {
    if (i->gatherMark == mark) return;
    i->gatherMark = mark;
    if (i->room == room && Activation_Matches(i, target)) take(i);
  };
  Object_ForEachInFamily(target, [&](CGameObject* o) {
    for (int32_t k = 0; k < o->m_instances.Count(); ++k) once(o->m_instances.At(k));
    for (int32_t k = 0; k < o->m_parked.Count(); ++k)
      if (o->m_parked.At(k)->parkedObject == o) once(o->m_parked.At(k));
  });
  for (int32_t k = 0; k < room->m_changed.Count(); ++k) once(room->m_changed.At(k));
}

void ByActiveKey(std::vector<CObjInstance*>& list) {
  std::sort(list.begin(), list.end(),
            [](const CObjInstance* a, const CObjInstance* b) { return a->activeKey < b->activeKey; });
}

void ByParkSerial(std::vector<CObjInstance*>& list) {
  std::sort(list.begin(), list.end(),
            [](const CObjInstance* a, const CObjInstance* b) { return a->parkSerial < b->parkSerial; });
}

// The instances of an id in the room's lists as a walk of them would meet
// them: one, unless a damaged data file gave an id twice.
void WithId(RoomInstances* room, int32_t id, std::vector<CObjInstance*>* inActive,
            std::vector<CObjInstance*>* inDeactivated) {
  Hash<CObjInstance>& t = Instance_Table();
  HashBucket<CObjInstance>& b = t.Bucket(int(uint32_t(id) & uint32_t(t.BucketCount() - 1)));
  for (HashNode<CObjInstance>* n = b.head; n; n = n->next) {
    CObjInstance* i = n->value;
    if (n->key != id || i->room != room) continue;
    if (i->inActiveList) inActive->push_back(i);
    else if (i->inDeactivatedList) inDeactivated->push_back(i);
  }
}

}  // namespace

void Activation_Deactivate(int32_t target) {
  RoomInstances* room = Run_Room.Instances();
  if (!room) return;
  if (target >= INSTANCE_ID_FIRST) {
    Instance_Deactivate(Instance_Find(target));
    return;
  }
  std::vector<CObjInstance*> found;
  if (target == TARGET_ALL) {
    for (CObjInstance* i = room->FirstActive(); i; i = i->next)
      if (i->Live()) found.push_back(i);
  } else if (target >= 0) {
    ForEachOfFamily(room, target, [&](CObjInstance* i) {
      if (i->inActiveList && i->Live()) found.push_back(i);
    });
    ByActiveKey(found);
  }
  for (CObjInstance* i : found) Instance_Deactivate(i);
}

void Activation_Activate(int32_t target) {
  RoomInstances* room = Run_Room.Instances();
  if (!room) return;
  if (target == TARGET_ALL) {
    Activation_ForEachDeactivated([](CObjInstance* i) { Instance_Activate(i); });
    return;
  }
  if (target < 0) return;
  std::vector<CObjInstance*> inActive, inDeactivated;
  if (target >= INSTANCE_ID_FIRST) {
    WithId(room, target, &inActive, &inDeactivated);
  } else {
    ForEachOfFamily(room, target, [&](CObjInstance* i) {
      if (!i->deactivated || i->removed) return;
      if (i->inActiveList) inActive.push_back(i);
      else if (i->inDeactivatedList) inDeactivated.push_back(i);
    });
  }
  if (inActive.size() > 1) ByActiveKey(inActive);
  if (inDeactivated.size() > 1) ByParkSerial(inDeactivated);
  // (Instance_Activate passes over the active and the removed ones.)
  for (CObjInstance* i : inActive) Instance_Activate(i);
  for (CObjInstance* i : inDeactivated) Instance_Activate(i);
}
