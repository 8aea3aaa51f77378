/*
 * Loads the room definitions, starts and ends rooms, and settles the list changes that instances
 * queue while a room runs. A definition is never run itself: StartRoom runs a copy, and the copy
 * of a persistent room is kept by index so that a later visit finds it as it was left. EndRoom
 * takes persistent instances out of the old room into a shared list, and the next StartRoom puts
 * them into the new one, so the two calls belong together in that order. UpdateActiveLists runs at
 * both ends, so that the lists match the instances' flags before they are walked or handed on.
 */
#include "Room/Room_Main.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/Base_String.h"
#include "Value/Value_Error.h"
#include "Code/Code_Record.h"
#include "Value/Value_Rules.h"
#include "IO/IO_Input.h"
#include "Object/Object_Event.h"
#include "Object/Object_Index.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"
#include "Room/Room_Draw.h"
#include "Room/Room_LayerRows.h"
#include "Room/Room_ViewDraw.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Data/Data_Header.h"
#include "Session/Session_State.h"
#include "Sprite/Sprite_Skeleton.h"

using namespace datafile;

AreaState<RoomRunning, "Room"> Room_Running;
AreaState<RoomPhysicsHooks, "Room"> Room_Physics;
AreaState<RoomStartHooks, "Room"> Room_Start;

namespace {

// rooms and live have the same length and share the room index; either may hold null at an index.
// Instances in carried belong to no room, so whoever empties the list must place or free them.
struct State {
  CGameRoom** rooms = nullptr;  // definitions, managed
  CGameRoom** live = nullptr;   // live copies of persistent rooms, by index
  int32_t count = 0;
  InstanceList carried;  // persistent instances between two rooms
};
State s;
// The writable view of Room_Running for this code.
RoomRunning& running = VX_OWN(Room_Running);

// Reads a list stored as a 32-bit count followed by records of recordSize bytes. Returns null with
// a count of 0 for a zero offset or an empty list; otherwise the caller owns the array. The memory
// is raw, so read must fill the whole item.
template <class T>
T* ReadList(uint32_t listOffset, int32_t* count, uint32_t recordSize, uint32_t maxCount,
            void (*read)(uint32_t at, T* out)) {
  *count = 0;
  if (!listOffset) return nullptr;
  uint32_t n = DataFile_U32(listOffset);
  // A maxCount of 0 means no limit. For backgrounds and views the cap keeps the copy in ReadRoom
  // inside the room's fixed arrays.
  if (maxCount && n > maxCount) n = maxCount;
  if (!n) return nullptr;
  auto* items = static_cast<T*>(MEM_ALLOC(sizeof(T) * n));
  for (uint32_t i = 0; i < n; ++i) read(listOffset + 4 + recordSize * i, &items[i]);
  *count = int32_t(n);
  return items;
}

// The values go in by position, so their order must follow the fields of RoomBackground. Those at
// 28 and 32 are stored as integers and become floats here.
void ReadBackground(uint32_t at, RoomBackground* b) {
  *b = RoomBackground{DataFile_U32(at) != 0,      DataFile_U32(at + 4) != 0,  DataFile_S32(at + 8),
                      DataFile_S32(at + 12),      DataFile_S32(at + 16),      DataFile_U32(at + 20) != 0,
                      DataFile_U32(at + 24) != 0, float(DataFile_S32(at + 28)), float(DataFile_S32(at + 32)),
                      DataFile_F32(at + 36),      DataFile_F32(at + 40),      DataFile_F32(at + 44)};
}

void ReadView(uint32_t at, RoomView* v) {
  *v = RoomView{DataFile_U32(at) != 0, DataFile_F32(at + 4),  DataFile_F32(at + 8),  DataFile_F32(at + 12),
                DataFile_F32(at + 16), DataFile_S32(at + 20), DataFile_S32(at + 24), DataFile_S32(at + 28),
                DataFile_S32(at + 32), DataFile_S32(at + 36), DataFile_S32(at + 40), DataFile_S32(at + 44),
                DataFile_S32(at + 48), DataFile_S32(at + 52)};
}

void ReadInstance(uint32_t at, RoomInstanceEntry* e) {
  *e = RoomInstanceEntry{DataFile_S32(at), DataFile_S32(at + 4), DataFile_S32(at + 8), DataFile_S32(at + 12),
                         DataFile_S32(at + 16)};
}

void ReadTile(uint32_t at, RoomTileEntry* t) {
  *t = RoomTileEntry{DataFile_S32(at),      DataFile_S32(at + 4),  DataFile_S32(at + 8),  DataFile_S32(at + 12),
                     DataFile_S32(at + 16), DataFile_S32(at + 20), DataFile_S32(at + 24), DataFile_S32(at + 28),
                     DataFile_S32(at + 32), DataFile_F32(at + 36), DataFile_F32(at + 40), DataFile_U32(at + 44),
                     DataFile_F32(at + 48)};
}

// Builds a definition from the record at data file offset e; the caller owns it. The texts are
// duplicated, so the room has its own copies.
CGameRoom* ReadRoom(uint32_t e) {
  auto* r = new CGameRoom;
  r->m_entry = e;
  r->m_name = String_Duplicate(DataFile_Text(DataFile_U32(e + ROOM_NAME)));
  r->m_caption = String_Duplicate(DataFile_Text(DataFile_U32(e + ROOM_CAPTION)));
  r->m_width = DataFile_S32(e + ROOM_WIDTH);
  r->m_height = DataFile_S32(e + ROOM_HEIGHT);
  r->m_speed = DataFile_S32(e + ROOM_SPEED);
  r->m_persistent = DataFile_U32(e + ROOM_PERSISTENT) != 0;
  r->m_colour = DataFile_U32(e + ROOM_COLOUR);
  r->m_showColour = DataFile_U32(e + ROOM_SHOW_COLOUR) != 0;
  r->m_codeIndex = DataFile_S32(e + ROOM_CODE);
  r->m_code = Code_Get(r->m_codeIndex);
  r->m_viewsEnabled = (DataFile_U32(e + ROOM_FLAGS) & ROOM_FLAG_VIEWS) != 0;
  int32_t n = 0;
  // A missing list gives null and leaves the room's default backgrounds in place; a short one
  // replaces just the first n. The views below work alike.
  if (RoomBackground* b = ReadList<RoomBackground>(DataFile_U32(e + ROOM_BACKGROUNDS), &n, ROOM_BACKGROUND_SIZE,
                                                   ROOM_MAX_BACKGROUNDS, ReadBackground)) {
    std::memcpy(r->m_backgrounds, b, sizeof(RoomBackground) * size_t(n));
    MemoryManager_Free(b);
  }
  if (RoomView* v = ReadList<RoomView>(DataFile_U32(e + ROOM_VIEWS), &n, ROOM_VIEW_SIZE, ROOM_MAX_VIEWS, ReadView)) {
    std::memcpy(r->m_views, v, sizeof(RoomView) * size_t(n));
    MemoryManager_Free(v);
  }
  r->m_instanceEntries = ReadList<RoomInstanceEntry>(DataFile_U32(e + ROOM_INSTANCES), &r->m_instanceEntryCount,
                                                     ROOM_INSTANCE_SIZE, 0, ReadInstance);
  r->m_tileEntries =
      ReadList<RoomTileEntry>(DataFile_U32(e + ROOM_TILES), &r->m_tileEntryCount, ROOM_TILE_SIZE, 0, ReadTile);
  // Formats before this one are not read for physics, and the room keeps its defaults.
  if (Run_FormatNumber >= ROOM_PHYSICS_FROM_FORMAT) {
    r->m_hasPhysics = DataFile_U32(e + ROOM_PHYSICS) != 0;
    r->m_worldTop = DataFile_S32(e + ROOM_WORLD_TOP);
    r->m_worldLeft = DataFile_S32(e + ROOM_WORLD_TOP + 4);
    r->m_worldRight = DataFile_S32(e + ROOM_WORLD_TOP + 8);
    r->m_worldBottom = DataFile_S32(e + ROOM_WORLD_TOP + 12);
    // Truncated to whole numbers; a value no int holds gives INT32_MIN.
    r->m_gravityX = Real_ToInt32(DataFile_F32(e + ROOM_GRAVITY_X));
    r->m_gravityY = Real_ToInt32(DataFile_F32(e + ROOM_GRAVITY_Y));
    r->m_metresPerPixel = DataFile_F32(e + ROOM_METRES_PER_PIXEL);
    // Comes last because the hook is handed the room and may read the bounds, gravity and scale
    // set above.
    if (r->m_hasPhysics && Room_PhysicsHooks.createWorld) r->m_world = Room_PhysicsHooks.createWorld(r);
  }
  return r;
}

// Both arrays grow together to keep one index valid for both. Callers count on new slots being
// null: Room_Load skips entries with a zero offset, and StartRoom takes a null live slot to mean
// no kept copy. The arrays may move, the rooms they point to do not.
void Grow(int32_t count) {
  MEM_SETLENGTH(&s.rooms, sizeof(CGameRoom*) * size_t(count));
  MEM_SETLENGTH(&s.live, sizeof(CGameRoom*) * size_t(count));
  s.count = count;
}

// A persistent room that is left keeps its instances, out of sight: out of
// the id table and the object lists until the room runs again.
void Park(CGameRoom* room) {
  // Removed instances go first, so that only those that can come back are parked.
  Room_ReleaseInstances(room, [](CObjInstance* i) { return i->removed; });
  // The room's own active list stays linked, which is what lets Unpark walk it later.
  for (CObjInstance* i = room->FirstActive(); i; i = i->next) Instance_Unregister(i);
  for (int32_t k = 0; k < room->m_deactivated.Count(); ++k) {
    Instance_Unregister(room->m_deactivated.At(k));
    Object_UnparkInstance(room->m_deactivated.At(k));  // it stays in the room's own list
  }
  Object_CompactInstanceLists();
}
// The reverse of Park: every instance gets its id and index entries back, then active ones join
// their object's instance list and deactivated ones its parked list.
void Unpark(CGameRoom* room) {
  for (CObjInstance* i = room->FirstActive(); i; i = i->next) {
    Instance_TableInsert(i);
    Index_Add(i);
    if (i->object) i->object->AddInstance(i);
  }
  for (int32_t k = 0; k < room->m_deactivated.Count(); ++k) {
    CObjInstance* i = room->m_deactivated.At(k);
    Instance_TableInsert(i);
    Index_Add(i);
    Object_ParkInstance(i);
  }
}

// Runs a creation code with self and other; a failure is shown.
void RunCode(CCode* code, CObjInstance* self) {
  if (!code) return;
  // Starts as undefined so that the release below is valid even when the code fails before giving
  // a result.
  ScriptValue result = Value_MakeUndefined();
  bool ok = Code_Execute(self, self, code, &result);
  ReleaseValue(&result);
  if (!ok) Code_Error_Report(Code_LastError ? Code_LastError : "", false);
}

bool CompileCode(CCode* code, const char* name, const char* heading) {
  // Nothing to compile counts as success: no code, no text, already compiled, or a native event.
  if (!code || !CCode::GetText(code) || code->m_compiled || code->m_nativeEvent) return true;
  if (CCode::Compile(code, name)) return true;
  char text[CODE_ERROR_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%s\n%s", heading, Code_LastError ? Code_LastError : "");
  Code_Error_Show(text, false);
  return false;
}

}  // namespace

// The body is a count followed by one data file offset for each room. The words are copied out
// with memcpy, which needs no alignment.
bool Room_Load(const uint8_t* body, uint32_t /*size*/) {
  Room_Free();
  uint32_t n;
  std::memcpy(&n, body, 4);
  if (!n) return true;
  Grow(int32_t(n));
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t e;
    std::memcpy(&e, body + 4 + 4 * i, 4);
    // A zero offset leaves a gap, so later rooms keep their index and Room_Get gives null for this
    // one.
    if (e) s.rooms[i] = ReadRoom(e);
  }
  return true;
}

void Room_Free() {
  // Must come before the arrays are freed, as it walks the live rooms by s.count.
  Room_FreeLive();
  for (int32_t i = 0; i < s.count; ++i) delete s.rooms[i];
  MemoryManager_Free(s.rooms);
  MemoryManager_Free(s.live);
  s = {};
}

// Drops rooms, running state, tile ids and layer counters, which also turns layer bands back on.
// The hooks stay; Room_ClearHooks is the call for those.
void Room_Reset() {
  Room_Free();
  running = {};
  VX_OWN(Room_TileIds) = {};
  VX_OWN(Room_LayerRows) = {};
  RoomDraw_FreeTiles();
  RoomDraw_ForgetMissingSprites();
}

void Room_ClearHooks() {
  VX_OWN(Room_Physics) = {};
  VX_OWN(Room_Start) = {};
  RoomDraw_ClearHooks();
}

// Puts a room in place without running events or creation code. It is not entered among the live
// rooms here: EndRoom does that if it is persistent, and Room_FreeLive deletes it as the current
// room otherwise.
void Room_RestoreRunning(CGameRoom* room, int32_t index, int32_t lastTileId) {
  Run_SetRoom(room);
  running.index = index;
  VX_OWN(Room_TileIds).lastId = lastTileId;
}

int32_t Room_Count() { return s.count; }
bool Room_Exists(int32_t index) { return Room_Get(index) != nullptr; }
CGameRoom* Room_Get(int32_t index) { return index >= 0 && index < s.count ? s.rooms[index] : nullptr; }

const char* Room_Name(int32_t index) {
  CGameRoom* r = Room_Get(index);
  return r && r->m_name ? r->m_name : "<undefined>";
}

// Case matters, and of several rooms with the same name the lowest index wins.
int32_t Room_Find(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < s.count; ++i)
    if (s.rooms[i] && s.rooms[i]->m_name && std::strcmp(s.rooms[i]->m_name, name) == 0) return i;
  return -1;
}

// The first room in the running order, which need not be index 0.
int32_t Room_First() { return Run_RoomOrderCount > 0 ? Run_RoomOrder[0] : -1; }

// The name is made from the new index: with five rooms present the new one is index 5,
// "__newroom5".
int32_t Room_Add() {
  int32_t index = s.count;
  Grow(s.count + 1);
  s.rooms[index] = new CGameRoom;
  char name[64];
  std::snprintf(name, sizeof name, "__newroom%d", index);
  s.rooms[index]->m_name = String_Duplicate(name);
  return index;
}

int32_t Room_Duplicate(int32_t index) {
  if (!Room_Exists(index)) return -1;
  int32_t n = Room_Add();
  // Both slots are looked up after Room_Add, since growing may have moved the array.
  s.rooms[n]->CopyFrom(*s.rooms[index]);
  return n;
}

bool Room_Assign(int32_t index, int32_t from) {
  if (!Room_Exists(index) || !Room_Exists(from)) return false;
  // Only the definition changes; a kept live copy of a persistent room stays as it is. Assigning a
  // room to itself succeeds without a copy.
  if (index != from) s.rooms[index]->CopyFrom(*s.rooms[from]);
  return true;
}

bool Room_Prepare() {
  bool ok = true;
  for (int32_t i = 0; i < s.count; ++i) {
    CGameRoom* r = s.rooms[i];
    if (!r) continue;
    char name[600];
    std::snprintf(name, sizeof name, "Room.%s", r->m_name ? r->m_name : "");
    // The compile stands left of &&, so it still runs after an earlier failure and each broken
    // code gets its own message.
    ok = CompileCode(r->m_code, name, "COMPILATION ERROR in room script") && ok;
    for (int32_t k = 0; k < r->m_instanceEntryCount; ++k) {
      std::snprintf(name, sizeof name, "Instance.%s.%d", r->m_name ? r->m_name : "", k);
      ok = CompileCode(Code_Get(r->m_instanceEntries[k].code), name, "COMPILATION ERROR in room script") && ok;
    }
  }
  return ok;
}

// ---- Room start and end -------------------------------------------------------

void StartRoom(int32_t index, bool first) {
  Instance_MarkRemoved();  // a persistent room may come back with removed instances
  // Cleared before any event runs, so that a room change asked for by the events below is kept and
  // seen by UpdateActiveLists.
  Run_ClearRoomRequest();
  IO_Clear();
  if (Room_StartHooks.clearEffects) Room_StartHooks.clearEffects();
  CGameRoom* def = Room_Get(index);
  // Carried instances are left waiting in s.carried for the next room that does start.
  if (!def) {
    dbg_csol.Output("StartRoom: room %d does not exist\n", index);
    return;
  }
  CGameRoom* room = s.live[index];
  bool fresh = room == nullptr;
  if (fresh) {
    room = new CGameRoom;
    room->CopyFrom(*def);
    room->CreateTilesFromEntries();
    // A room that is not persistent is held by Run_Room alone, and EndRoom deletes it.
    if (room->m_persistent) s.live[index] = room;
  } else {
    Unpark(room);
  }
  Run_SetRoom(room);
  running.index = index;
  if (Window_Exists() && room->m_caption && *room->m_caption) Window_SetCaption(room->m_caption, false);

  // The persistent instances of the room before.
  for (int32_t k = 0; k < s.carried.Count(); ++k) {
    CObjInstance* inst = s.carried.At(k);
    // The old body was made for the room before, so it is dropped and a new one is made once the
    // instance is in this room.
    if (inst->physics && Instance_Hooks.destroyBody) Instance_Hooks.destroyBody(inst);
    inst->physics = nullptr;
    room->AddInstance(inst);
    inst->CreatePhysicsBody(room);
  }
  s.carried.Clear();

  // A room that comes back already has its instances, so entries are used for a fresh copy alone.
  if (fresh) {
    for (int32_t k = 0; k < room->m_instanceEntryCount; ++k) {
      // Taken by value, so it stays good whatever the event and code below do to the room's
      // entries.
      RoomInstanceEntry e = room->m_instanceEntries[k];
      // A persistent instance brought along is not made again.
      if (CObjInstance* existing = Instance_Find(e.id); existing && !existing->removed) continue;
      Instance_KeepIdsAbove(e.id);
      CObjInstance* inst = Instance_CreateWithId(float(e.x), float(e.y), e.object, e.id);
      if (!inst) continue;
      // The create event runs before the entry's own creation code, which can thus override what
      // the event set.
      Event_Perform(inst, inst, EVENT_CREATE, 0);
      inst->CreatePhysicsBody(room);
      RunCode(Code_Get(e.code), inst);
    }
  }
  if (first) Event_PerformAll(EVENT_OTHER, OTHER_GAME_START);
  // Room code has no instance of its own, so the dummy stands in as self and other.
  RunCode(room->m_code, Instance_Dummy());
  Event_PerformAll(EVENT_OTHER, OTHER_ROOM_START);
  UpdateActiveLists();
}

void EndRoom() {
  CGameRoom* room = Run_Room;
  if (!room) return;
  Event_PerformAll(EVENT_OTHER, OTHER_ROOM_END);
  IO_FreeAllVirtualButtons();
  // Settles what the room end event queued: an instance it deactivated leaves the active list and
  // is therefore not carried on.
  UpdateActiveLists();
  // Persistent instances go on to the next room.
  for (CObjInstance* i = room->FirstActive(); i; i = i->next)
    if (i->persistent && i->Live()) s.carried.Append(i);
  // Detached in a second loop, because taking an instance out during the walk above would break
  // the next links.
  for (int32_t k = 0; k < s.carried.Count(); ++k) room->Detach(s.carried.At(k));
  if (!room->m_persistent) {
    // The others end with the room: their destroy event first.
    InstanceList ending;
    for (CObjInstance* i = room->FirstActive(); i; i = i->next)
      if (i->Live()) ending.Append(i);
    // Works from a list gathered beforehand, as destroy events may change the active list. The
    // room is still the running one while they run.
    for (int32_t k = 0; k < ending.Count(); ++k) Instance_Destroy(ending.At(k));
    // Cleared before the delete so that no slot points at a freed room.
    if (s.live[Run_RoomIndex] == room) s.live[Run_RoomIndex] = nullptr;  // no longer persistent
    delete room;
  } else {
    if (!s.live[Run_RoomIndex]) s.live[Run_RoomIndex] = room;  // made persistent while it ran
    Park(room);
  }
  Run_SetRoom(nullptr);
  running.index = -1;
}

// Frees running and kept rooms without events; the definitions stay.
void Room_FreeLive() {
  CGameRoom* current = Run_Room;
  Run_SetRoom(nullptr);
  running.index = -1;
  bool currentIsLive = false;
  for (int32_t i = 0; i < s.count; ++i) {
    if (!s.live[i]) continue;
    // A persistent running room may also sit in the live array. Noting this keeps it from being
    // deleted twice below.
    currentIsLive = currentIsLive || s.live[i] == current;
    delete s.live[i];
    s.live[i] = nullptr;
  }
  if (current && !currentIsLive) delete current;
  // These belong to no room, so deleting the rooms does not reach them.
  for (int32_t k = 0; k < s.carried.Count(); ++k) Instance_Free(s.carried.At(k));
  s.carried.Free();
}

void Room_InstallSpriteHooks() {
  Skeleton_SetHook(&SkeletonHooks::roomSpeed, [](int32_t* speed) {
    // With no running room the hook reports false and leaves the speed untouched.
    if (!Run_Room) return false;
    *speed = Run_Room->m_speed;
    return true;
  });
}

// ---- The pending-work pass --------------------------------------------------------

bool UpdateActiveLists() {
  // Settles the queues in a fixed order, object changes, then depth, then activation, and returns
  // whether a room change is waiting. Without a running room just the object lists are compacted.
  CGameRoom* room = Run_Room;
  if (room) {
    // Object changes: out of the old object's lists, then into the new one's.
    if (room->m_changed.Count()) {
      for (int32_t k = 0; k < room->m_changed.Count(); ++k) {
        CObjInstance* i = room->m_changed.At(k);
        // An instance changed from one object to another and back again before this pass is still
        // in the right list and is left there.
        if (i->listedObject && i->listedObject != i->object) {
          Object_MarkListsDirty(i);
          i->listedObject = nullptr;
        }
      }
      // Has to fall between the two loops: the old entries must be gone before instances join
      // their new lists.
      Object_CompactInstanceLists();
      for (int32_t k = 0; k < room->m_changed.Count(); ++k) {
        CObjInstance* i = room->m_changed.At(k);
        i->changeQueued = false;
        if (!i->listedObject && !i->inDeactivatedList && i->object) i->object->AddInstance(i);
        // A deactivated one waits in its new object's list of them.
        if (i->inDeactivatedList && i->parkedObject != i->object) {
          Object_UnparkInstance(i);
          Object_ParkInstance(i);
        }
      }
      room->m_changed.Clear();
    }
    // Depth changes: every moved instance out first, so that each goes back
    // into a list that is in order (one still waiting would already carry
    // its new depth at its old place).
    std::vector<CObjInstance*> moved;
    for (int32_t k = 0; k < room->m_depthQueue.Count(); ++k) {
      CObjInstance* i = room->m_depthQueue.At(k);
      i->depthQueued = false;
      // One outside the active list needs no move now, since LinkActive places it when it is
      // activated.
      if (!i->inActiveList) continue;
      room->UnlinkActive(i);
      moved.push_back(i);
    }
    for (CObjInstance* i : moved) room->LinkActive(i);
    room->m_depthQueue.Clear();
    // (De)activations, by the flag as it is now.
    if (room->m_activationQueue.Count()) {
      bool leftDeactivated = false;
      for (int32_t k = 0; k < room->m_activationQueue.Count(); ++k) {
        CObjInstance* i = room->m_activationQueue.At(k);
        i->activationQueued = false;
        // An instance deactivated and activated again before this pass meets neither case and
        // stays where it is.
        if (i->deactivated && i->inActiveList) {
          room->UnlinkActive(i);
          room->AppendDeactivated(i);
          if (i->listedObject) Object_MarkListsDirty(i);
          i->listedObject = nullptr;
        } else if (!i->deactivated && i->inDeactivatedList) {
          RoomInstances::LeaveDeactivated(i);
          leftDeactivated = true;
          room->LinkActive(i);
          if (i->object) i->object->AddInstance(i);
        }
      }
      // Those that left are dropped in one sweep after the loop instead of one search for each.
      if (leftDeactivated) room->m_deactivated.RemoveUnless([](CObjInstance* i) { return i->inDeactivatedList; });
      room->m_activationQueue.Clear();
    }
  }
  Object_CompactInstanceLists();
  return New_Room != ROOM_NONE;
}

void Room_FreeRemovedInstances() {
  // The room is tested first, so without one the record of removed instances is not taken and
  // waits for a later call.
  if (!Run_Room || !Instance_TakeRemoved()) return;
  Room_ReleaseInstances(Run_Room, [](CObjInstance* i) { return i->removed; });
}
