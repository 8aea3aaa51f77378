#include "Object/Object_RoomInstances.h"

#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"

AreaState<RunningRoom, "Object"> Object_RunningRoom;

namespace {

// Keys of the active list are this far apart after a renumbering, and a
// new last (or first) instance this far beyond the old one; an instance put
// between two takes at most this step from the one before, so that runs of
// instances joining at one place rarely use the room between two keys up.
constexpr int64_t kKeySpacing = int64_t(1) << 32;
constexpr int64_t kKeyStep = int64_t(1) << 16;

// The parking serial counts on for the process.
struct Kept {
  uint64_t parkSerial = 0;
};
Kept kept;

void Renumber(CObjInstance* head, int32_t count) {
  // Spread over the whole range when the list is too long for the spacing.
  const int64_t spacing = count < (int32_t(1) << 29) ? kKeySpacing : INT64_MAX / (int64_t(count) + 2);
  int64_t key = 0;
  for (CObjInstance* i = head; i; i = i->next, key += spacing) i->activeKey = key;
}

void KeyBetween(RoomInstances* room, CObjInstance* inst) {
  const CObjInstance* before = inst->prev;
  const CObjInstance* after = inst->next;
  if (!before && !after) {
    inst->activeKey = 0;
    return;
  }
  if (!after) {
    if (before->activeKey <= INT64_MAX - kKeySpacing) {
      inst->activeKey = before->activeKey + kKeySpacing;
      return;
    }
  } else if (!before) {
    if (after->activeKey >= INT64_MIN + kKeySpacing) {
      inst->activeKey = after->activeKey - kKeySpacing;
      return;
    }
  } else {
    // Both are in order, so the difference is positive (it may not fit an
    // int64 when the keys are of opposite signs).
    const uint64_t room = uint64_t(after->activeKey) - uint64_t(before->activeKey);
    if (room >= 2) {
      const uint64_t step = room / 2 < uint64_t(kKeyStep) ? room / 2 : uint64_t(kKeyStep);
      inst->activeKey = int64_t(uint64_t(before->activeKey) + step);
      return;
    }
  }
  Renumber(room->m_activeHead, room->m_activeCount);
}

}  // namespace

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
  KeyBetween(this, inst);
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

void RoomInstances::AppendDeactivated(CObjInstance* inst) {
  m_deactivated.Append(inst);
  inst->inDeactivatedList = true;
  inst->parkSerial = ++kept.parkSerial;
  Object_ParkInstance(inst);
}

void RoomInstances::LeaveDeactivated(CObjInstance* inst) {
  inst->inDeactivatedList = false;
  Object_UnparkInstance(inst);
}

void RoomInstances::Detach(CObjInstance* inst) {
  UnlinkActive(inst);
  if (inst->inDeactivatedList) {
    LeaveDeactivated(inst);
    m_deactivated.Remove(inst);
  }
  if (inst->changeQueued) m_changed.Remove(inst);
  if (inst->depthQueued) m_depthQueue.Remove(inst);
  if (inst->activationQueued) m_activationQueue.Remove(inst);
  inst->inDeactivatedList = inst->changeQueued = inst->depthQueued = inst->activationQueued = false;
  inst->room = nullptr;
}
