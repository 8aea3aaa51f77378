#pragma once
// Switching instances off and on by target, as the deactivation and
// activation built-ins do it. An instance id reaches its instance through
// the id table; an object walks its own and its descendants' instances (and
// those that changed object in this step), never the whole room; -3 means
// every instance of the running room. The instances are switched in the
// order in which a walk of the room's lists would meet them, because that
// order decides where each one joins the lists again: deactivation in the
// order of the active list; activation first those deactivated in this pass
// (still in the active list) in its order, then those of the deactivated
// list in its order.
#include <cstdint>

#include "Object/Object_Instance.h"
#include "Object/Object_RoomInstances.h"

// Whether the instance is the target: the instance of an id, an instance
// of the object or of a descendant (by the object it has now), every
// instance for -3; no other negative target.
bool Activation_Matches(const CObjInstance* inst, int32_t target);

// Every live instance of the target in the running room is deactivated.
void Activation_Deactivate(int32_t target);
// Every deactivated instance of the target in the running room that is not
// removed is activated.
void Activation_Activate(int32_t target);

// Calls fn for every deactivated, not removed instance of the running room
// in the order above (those deactivated in this pass first). The instances
// are gathered first, so fn may change their flags.
template <class Fn>
void Activation_ForEachDeactivated(Fn fn) {
  RoomInstances* room = Run_Room.Instances();
  if (!room) return;
  InstanceList found;
  for (CObjInstance* i = room->FirstActive(); i; i = i->next)
    if (i->deactivated && !i->removed) found.Append(i);
  for (int32_t k = 0; k < room->m_deactivated.Count(); ++k) {
    CObjInstance* i = room->m_deactivated.At(k);
    if (i->deactivated && !i->removed) found.Append(i);
  }
  for (int32_t k = 0; k < found.Count(); ++k) fn(found.At(k));
}

// A fresh mark for a search that takes each instance once
// (CObjInstance::gatherMark); when the counter comes round, every
// instance's mark is cleared first.
uint32_t Activation_NextMark();
