/*
 * Builds, copies and frees rooms and extends their definitions. A room owns its strings and entry
 * arrays as managed blocks: CopyFrom duplicates them, the setters replace them, and the destructor
 * frees them after Free has dropped the live state. The physics world is reached only through
 * Room_PhysicsHooks. Tile ids come from one counter shared by all rooms.
 */
#include "Room/Room_Class.h"

#include <cmath>
#include <cstring>

#include "Base/Base_String.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"

AreaState<RoomTileIds, "Room"> Room_TileIds;

// Stores one less than the next id because AddTileEntry increments before use: with next at
// TILE_ID_FIRST + 5, lastId becomes TILE_ID_FIRST + 4 and the next tile gets TILE_ID_FIRST + 5.
void Room_ResetTileIds(int32_t next) { VX_OWN(Room_TileIds).lastId = (next > TILE_ID_FIRST ? next : TILE_ID_FIRST) - 1; }

void* CGameRoom::operator new(size_t size) { return MEM_ALLOC(size); }
void CGameRoom::operator delete(void* block) { MemoryManager_Free(block); }

CGameRoom::CGameRoom() {
  for (RoomBackground& b : m_backgrounds) b = RoomBackground{false, false, -1, 0, 0, true, true, 0, 0, 1, 1, 1};
  for (RoomView& v : m_views) v = RoomView{false, 0, 0, 640, 480, 0, 0, 640, 480, 32, 32, -1, -1, -1};
}

CGameRoom::~CGameRoom() {
  Free();
  MemoryManager_Free(m_name);
  MemoryManager_Free(m_caption);
  MemoryManager_Free(m_codeText);
  MemoryManager_Free(m_instanceEntries);
  MemoryManager_Free(m_tileEntries);
}

namespace {
// Copies bytes, so T must be plain data. An empty source gives null rather than an empty block.
template <class T>
T* CopyBlock(const T* from, int32_t count) {
  if (!from || count <= 0) return nullptr;
  auto* to = static_cast<T*>(MEM_ALLOC(sizeof(T) * static_cast<size_t>(count)));
  std::memcpy(to, from, sizeof(T) * static_cast<size_t>(count));
  return to;
}
}  // namespace

// def must not be this room, as its strings are freed before def's are read. Live instances and
// tiles are left alone and m_world is overwritten, so a room that has run needs Free first.
void CGameRoom::CopyFrom(const CGameRoom& def) {
  MemoryManager_Free(m_name);
  MemoryManager_Free(m_caption);
  MemoryManager_Free(m_codeText);
  MemoryManager_Free(m_instanceEntries);
  MemoryManager_Free(m_tileEntries);
  m_name = String_Duplicate(def.m_name);
  m_caption = String_Duplicate(def.m_caption);
  m_width = def.m_width;
  m_height = def.m_height;
  m_speed = def.m_speed;
  m_persistent = def.m_persistent;
  m_colour = def.m_colour;
  m_showColour = def.m_showColour;
  m_codeIndex = def.m_codeIndex;
  m_code = def.m_code;
  m_codeText = String_Duplicate(def.m_codeText);
  m_viewsEnabled = def.m_viewsEnabled;
  std::memcpy(m_backgrounds, def.m_backgrounds, sizeof m_backgrounds);
  std::memcpy(m_views, def.m_views, sizeof m_views);
  m_instanceEntryCount = def.m_instanceEntryCount;
  // Entries keep their ids, so the copy lists the same instance ids as the definition.
  m_instanceEntries = CopyBlock(def.m_instanceEntries, def.m_instanceEntryCount);
  m_tileEntryCount = def.m_tileEntryCount;
  m_tileEntries = CopyBlock(def.m_tileEntries, def.m_tileEntryCount);
  m_hasPhysics = def.m_hasPhysics;
  m_worldTop = def.m_worldTop;
  m_worldLeft = def.m_worldLeft;
  m_worldRight = def.m_worldRight;
  m_worldBottom = def.m_worldBottom;
  m_gravityX = def.m_gravityX;
  m_gravityY = def.m_gravityY;
  m_metresPerPixel = def.m_metresPerPixel;
  m_entry = def.m_entry;
  // The world is copied by the physics area when it exists.
  m_world = def.m_world && Room_PhysicsHooks.copyWorld ? Room_PhysicsHooks.copyWorld(def.m_world) : nullptr;
}

void CGameRoom::Free() {
  if (m_world && Room_PhysicsHooks.destroyWorld) Room_PhysicsHooks.destroyWorld(m_world);
  // Cleared so that a later Free, such as the destructor's, does not destroy the world twice.
  m_world = nullptr;
  Room_ReleaseInstances(this, [](CObjInstance*) { return true; });
  m_deactivated.Free();
  m_changed.Free();
  m_depthQueue.Free();
  m_activationQueue.Free();
  FreeTiles();
}

void CGameRoom::SetCaption(const char* text) {
  // Duplicated before the old block is freed, so text may be the current caption itself.
  char* copy = String_Duplicate(text);
  MemoryManager_Free(m_caption);
  m_caption = copy;
}

void CGameRoom::SetCode(const char* text) {
  char* copy = String_Duplicate(text);
  MemoryManager_Free(m_codeText);
  m_codeText = copy;
}

int32_t CGameRoom::AddInstanceEntry(int32_t x, int32_t y, int32_t object) {
  // The array grows by one entry first; the count follows only when the new slot is filled.
  MEM_SETLENGTH(&m_instanceEntries, sizeof(RoomInstanceEntry) * static_cast<size_t>(m_instanceEntryCount + 1));
  int32_t id = Instance_TakeId();
  m_instanceEntries[m_instanceEntryCount++] = RoomInstanceEntry{x, y, object, id, -1};
  return id;
}

int32_t CGameRoom::AddTileEntry(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                                int32_t x, int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour) {
  MEM_SETLENGTH(&m_tileEntries, sizeof(RoomTileEntry) * static_cast<size_t>(m_tileEntryCount + 1));
  int32_t id = ++VX_OWN(Room_TileIds).lastId;
  m_tileEntries[m_tileEntryCount++] =
      RoomTileEntry{x, y, background, left, top, width, height, depth, id, xscale, yscale, colour, 1.0f};
  return id;
}

// Leaves the live tiles and the id counter alone, so ids of cleared entries are not handed out
// again by the next AddTileEntry. The null pointer and zero count let it start from an empty
// array.
void CGameRoom::ClearTileEntries() {
  MemoryManager_Free(m_tileEntries);
  m_tileEntries = nullptr;
  m_tileEntryCount = 0;
}
