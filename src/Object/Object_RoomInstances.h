#pragma once
// The live instances of a room and the running room as the instances see it.
//
// A room that runs keeps its instances in lists of its own: the active list
// in ascending depth (equal depths in the order they joined), the
// deactivated list, and the instances waiting for the pending-work pass. The
// room record (Room/Room_Class.h) is built on these lists; instances are
// created in, and walked through, the running room's.
#include "Platform/Platform_AreaState.h"
#include <cstddef>
#include <cstdint>

#include "Object/Object_List.h"

class CGameRoom;
struct CObjInstance;

class RoomInstances {
 public:
  RoomInstances() = default;
  RoomInstances(const RoomInstances&) = delete;
  RoomInstances& operator=(const RoomInstances&) = delete;

  // Puts a live instance into the active list by depth (after the equal
  // depths).
  void AddInstance(CObjInstance* inst);
  // Takes an instance out of every list of the room (active, deactivated,
  // the queues).
  void Detach(CObjInstance* inst);
  CObjInstance* FirstActive() const { return m_activeHead; }
  int32_t ActiveCount() const { return m_activeCount; }
  // By depth; the instance's activeKey falls between its neighbours' (the
  // whole list is numbered afresh when no whole number is left between
  // them).
  void LinkActive(CObjInstance* inst);
  void UnlinkActive(CObjInstance* inst);
  // Puts an instance at the end of the deactivated list and into its
  // object's list of deactivated instances.
  void AppendDeactivated(CObjInstance* inst);
  // Takes an instance out of the deactivated list's count and its object's
  // list of them: the caller drops it from m_deactivated (in one sweep for
  // many).
  static void LeaveDeactivated(CObjInstance* inst);

  CObjInstance* m_activeHead = nullptr;
  CObjInstance* m_activeTail = nullptr;
  int32_t m_activeCount = 0;
  InstanceList m_deactivated;
  InstanceList m_changed;          // changed object this step, not yet moved
  InstanceList m_depthQueue;       // depth changed, waiting for re-insertion
  InstanceList m_activationQueue;  // (de)activated, waiting to move
};

// The running room (null before the first room and between two rooms): the
// room record, which this area knows only by its instance lists. Assigning
// a room takes both at once, where the record is complete, so the two never
// disagree; reading gives the record.
class RunningRoom {
 public:
  template <class Room>
  RunningRoom& operator=(Room* room) {
    m_room = room;
    m_instances = room;
    return *this;
  }
  RunningRoom& operator=(std::nullptr_t) {
    m_room = nullptr;
    m_instances = nullptr;
    return *this;
  }
  operator CGameRoom*() const { return m_room; }
  CGameRoom* operator->() const { return m_room; }
  // The running room's instance lists, null without a room.
  RoomInstances* Instances() const { return m_instances; }
  bool operator==(const RunningRoom&) const = default;

 private:
  CGameRoom* m_room = nullptr;
  RoomInstances* m_instances = nullptr;
};

// Read anywhere; set only through Run_SetRoom (the room's start and end, a
// saved game's load, a test's or benchmark's room).
extern AreaState<RunningRoom, "Object"> Object_RunningRoom;
inline constexpr const RunningRoom& Run_Room = *Object_RunningRoom;
template <class Room>
void Run_SetRoom(Room* room) {
  Object_RunningRoom.Mut<"Object">() = room;
}
inline void Run_SetRoom(std::nullptr_t) { Object_RunningRoom.Mut<"Object">() = nullptr; }
