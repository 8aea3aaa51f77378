#pragma once
// The room table (the ROOM chunk's definitions by index), the running room,
// room start and end, and the pending-work pass of the room's lists.
#include "Platform/Platform_AreaState.h"
#include <cstdint>
#include <type_traits>

#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"

// Reads the ROOM chunk (checked beforehand); the CODE chunk must be loaded.
bool Room_Load(const uint8_t* body, uint32_t size);
// Frees every definition and every live room.
void Room_Free();
// The area back to its state before a game was loaded (its row of the
// areas' resets, Run/Run_Reset.h): the definitions and live rooms freed
// (Room_Free), no running room, the tile-id counter at its start, layer
// bands on and their counts 0, the draw pass's tile list freed and the
// missing sprites forgotten. Kept: the hooks the areas above fill at
// start-up (Room_ClearHooks empties them) and the draw flag, which a game
// that restarts finds as it left it (Room_SetDrawFlag sets it).
void Room_Reset();

int32_t Room_Count();
bool Room_Exists(int32_t index);
CGameRoom* Room_Get(int32_t index);      // the definition, or null
const char* Room_Name(int32_t index);    // "<undefined>" when none
int32_t Room_Find(const char* name);     // -1 when none
// The first room of the room order, -1 without one.
int32_t Room_First();
// A new empty room named "__newroom" and its index.
int32_t Room_Add();
// A copy of a room's definition as a new room; its index, or -1.
int32_t Room_Duplicate(int32_t index);
// Makes room index a copy of room from; false for a bad index.
bool Room_Assign(int32_t index, int32_t from);

// The start-up step "Room_Prepare()": compiles the creation codes that carry
// source. Each failure is shown and its unit stays uncompiled; false when
// one failed.
bool Room_Prepare();

// The running room's index (-1 before the first room); the running room
// itself, Run_Room, is kept with the instances (Object/Object_RoomInstances.h).
struct RoomRunning {
  int32_t index = -1;
  bool operator==(const RoomRunning&) const = default;
};
extern AreaState<RoomRunning, "Room"> Room_Running;
inline constexpr const int32_t& Run_RoomIndex = Room_Running->index;
// A saved game's room as the running one (the live rooms freed before): the
// room, its index and the tile-id counter as they were saved; no event runs.
void Room_RestoreRunning(CGameRoom* room, int32_t index, int32_t lastTileId);

// Starts room index: clears the pending room and the input, takes the live
// copy of a persistent room visited before (or builds a fresh one), brings
// in the persistent instances, makes a fresh room's instances (each one's
// create event, then its creation code), game start in the first room only,
// the room's creation code, then room start for all.
void StartRoom(int32_t index, bool first);
// Ends the running room: room end for all, the input's virtual buttons
// freed; non-persistent instances get their destroy event and end with the
// room (a persistent room keeps them); persistent instances wait to be
// brought into the next room.
void EndRoom();
// Ends the game's rooms: frees every live room and the instances carried.
void Room_FreeLive();

// The pending-work pass: moves the instances whose object changed into
// their new object's lists, re-inserts those whose depth changed, moves
// (de)activated instances between the active and deactivated lists (by
// their flag at this moment), and compacts the object lists. True when a
// room change is pending (the step ends).
bool UpdateActiveLists();
// Frees the room's removed instances.
void Room_FreeRemovedInstances();

// What the physics area does for rooms; empty hooks leave rooms without a
// world.
struct RoomPhysicsHooks {
  CPhysicsWorld* (*createWorld)(CGameRoom* room) = nullptr;  // from the room's fields
  CPhysicsWorld* (*copyWorld)(CPhysicsWorld* from) = nullptr;
  void (*destroyWorld)(CPhysicsWorld* world) = nullptr;
};
// Wiring, as the start and draw hooks: kept through a restart.
extern AreaState<RoomPhysicsHooks, "Room"> Room_Physics;
inline constexpr const RoomPhysicsHooks& Room_PhysicsHooks = *Room_Physics;
// Fills one slot, null empties it: Room_SetPhysicsHook(&RoomPhysicsHooks::copyWorld, f).
template <class F>
void Room_SetPhysicsHook(F RoomPhysicsHooks::*slot, std::type_identity_t<F> call) {
  Room_Physics.Mut<"Room">().*slot = call;
}

// What the world's areas above the rooms do as a room starts; an empty hook
// does nothing.
struct RoomStartHooks {
  void (*clearEffects)() = nullptr;  // the particles of the ready-made effects
};
extern AreaState<RoomStartHooks, "Room"> Room_Start;
inline constexpr const RoomStartHooks& Room_StartHooks = *Room_Start;
template <class F>
void Room_SetStartHook(F RoomStartHooks::*slot, std::type_identity_t<F> call) {
  Room_Start.Mut<"Room">().*slot = call;
}
// The physics, start and draw hooks all empty.
void Room_ClearHooks();

// Fills what the skeleton sprites ask of the running room (its speed, at
// which their animations advance).
void Room_InstallSpriteHooks();

// Frees the instances of a room for which drop(inst) holds: out of the
// room's lists, the object lists and the id table, then deleted.
template <class Drop>
void Room_ReleaseInstances(CGameRoom* room, Drop drop) {
  InstanceList doomed;
  for (CObjInstance* i = room->FirstActive(); i; i = i->next)
    if (drop(i)) doomed.Append(i);
  for (int32_t k = 0; k < room->m_deactivated.Count(); ++k)
    if (drop(room->m_deactivated.At(k))) doomed.Append(room->m_deactivated.At(k));
  if (!doomed.Count()) return;
  // Deactivated ones leave their list in one sweep.
  bool anyDeactivated = false;
  for (int32_t k = 0; k < doomed.Count(); ++k) {
    CObjInstance* i = doomed.At(k);
    if (i->inDeactivatedList) {
      RoomInstances::LeaveDeactivated(i);
      anyDeactivated = true;
    }
  }
  if (anyDeactivated) room->m_deactivated.RemoveUnless([](CObjInstance* i) { return i->inDeactivatedList; });
  for (int32_t k = 0; k < doomed.Count(); ++k) {
    room->Detach(doomed.At(k));
    Instance_Unregister(doomed.At(k));
  }
  Object_CompactInstanceLists();
  for (int32_t k = 0; k < doomed.Count(); ++k) delete doomed.At(k);
}
