#include "Object/Object_RoomInstances.h"

#include "Object/Object_Instance.h"

RunningRoom Run_Room;

void RoomInstances::AddInstance(CObjInstance* inst) {
  inst->room = this;
  LinkActive(inst);
}

void RoomInstances::LinkActive(CObjInstance* inst) {
  // After the last instance of a depth not above the new one, so equal
  // depths keep the order in which they joined. Most new instances go last.
  CObjInstance* after = m_activeTail;
  while (after && after->depth > inst->depth) after = after->prev;
  inst->prev = after;
  inst->next = after ? after->next : m_activeHead;
  if (inst->next) {
    inst->next->prev = inst;
  } else {
    m_activeTail = inst;
  }
  if (after) {
    after->next = inst;
  } else {
    m_activeHead = inst;
  }
  inst->inActiveList = true;
  ++m_activeCount;
}

void RoomInstances::UnlinkActive(CObjInstance* inst) {
  if (!inst->inActiveList) return;
  if (inst->prev) {
    inst->prev->next = inst->next;
  } else {
    m_activeHead = inst->next;
  }
  if (inst->next) {
    inst->next->prev = inst->prev;
  } else {
    m_activeTail = inst->prev;
  }
  inst->prev = inst->next = nullptr;
  inst->inActiveList = false;
  --m_activeCount;
}

void RoomInstances::Detach(CObjInstance* inst) {
  UnlinkActive(inst);
  if (inst->inDeactivatedList) m_deactivated.Remove(inst);
  if (inst->changeQueued) m_changed.Remove(inst);
  if (inst->depthQueued) m_depthQueue.Remove(inst);
  if (inst->activationQueued) m_activationQueue.Remove(inst);
  inst->inDeactivatedList = inst->changeQueued = inst->depthQueued = inst->activationQueued = false;
  inst->room = nullptr;
}
