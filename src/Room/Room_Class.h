#pragma once
// Rooms.
//
// A CGameRoom is both a room's definition (what the data file's ROOM entry
// says and the room built-ins change) and, for the room that runs, its live
// state: its instance lists (the instances' area's RoomInstances, which it
// is built on) and the live tiles.
#include "Platform/Platform_AreaState.h"
#include <cstddef>
#include <cstdint>

#include "Object/Object_Instance.h"
#include "Object/Object_RoomInstances.h"

struct CCode;
struct CObjInstance;
struct CPhysicsWorld;  // owned by the physics area

constexpr int ROOM_BACKGROUND_COUNT = 8;
constexpr int ROOM_VIEW_COUNT = 8;

// A layer's position is whole pixels; its speed is a real, and the runner's
// scroll carries the fraction of a pixel the speed leaves over to the next
// step (xrest, yrest), so a layer at 0.5 moves a pixel every second step.
struct RoomBackground {
  bool visible, foreground;
  int32_t index, x, y;
  bool htiled, vtiled;
  float hspeed, vspeed;
  float xscale, yscale, alpha;
  float xrest = 0, yrest = 0;
};

struct RoomView {
  bool visible;
  float xview, yview, wview, hview;
  int32_t xport, yport, wport, hport, hborder, vborder, hspeed, vspeed, object;
};

// An instance of the definition, as the data file lists it; loading stores
// the creation code's code index in the code field.
struct RoomInstanceEntry {
  int32_t x, y, object, id, code;
};

struct RoomTileEntry {
  int32_t x, y, background, left, top, width, height, depth, id;
  float xscale, yscale;
  uint32_t blend;
  float alpha;
};

// A live tile of the running room.
struct TileRecord {
  float x, y;
  int32_t background, left, top, width, height;
  float depth;
  int32_t id;
  float xscale, yscale;
  uint32_t blend;
  float alpha;
  uint8_t visible;
};

class CGameRoom : public RoomInstances {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block);

  CGameRoom();
  ~CGameRoom();
  CGameRoom(const CGameRoom&) = delete;
  CGameRoom& operator=(const CGameRoom&) = delete;

  // Makes this room a fresh copy of a definition (no live state).
  void CopyFrom(const CGameRoom& def);
  // Frees the room's world, then its instances and tiles.
  void Free();

  void SetCaption(const char* text);
  // Keeps a copy of text as the room's creation-code text (null clears it).
  void SetCode(const char* text);
  // Adds an instance to the definition; the new instance id.
  int32_t AddInstanceEntry(int32_t x, int32_t y, int32_t object);
  void ClearInstanceEntries() {}
  // Adds a tile to the definition; the new tile id.
  int32_t AddTileEntry(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x,
                       int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour);
  void ClearTileEntries();

  // --- Live tiles ---
  int32_t AddTile(const TileRecord& tile);  // its index
  void DeleteTile(int32_t index);
  void DeleteTileLayer(float depth);
  void DeleteTilesAt(float depth, float x, float y);
  int32_t FindTile(int32_t id);  // index or -1
  int32_t FindTileAt(float depth, float x, float y);
  void HideTileLayer(float depth);
  void ShowTileLayer(float depth);
  void SetTileLayerDepth(float depth, float newDepth);
  void ShiftTileLayer(float depth, float dx, float dy);
  // Makes the live tiles from the definition's tile entries.
  void CreateTilesFromEntries();
  void FreeTiles();

  // Definition.
  char* m_name = nullptr;     // managed
  char* m_caption = nullptr;  // managed
  int32_t m_width = 640, m_height = 480, m_speed = 30;
  bool m_persistent = false;
  uint32_t m_colour = 0;
  bool m_showColour = true;
  int32_t m_codeIndex = -1;
  CCode* m_code = nullptr;
  char* m_codeText = nullptr;  // managed; SetCode
  bool m_viewsEnabled = false;
  RoomBackground m_backgrounds[ROOM_BACKGROUND_COUNT] = {};
  RoomView m_views[ROOM_VIEW_COUNT] = {};
  int32_t m_instanceEntryCount = 0;
  RoomInstanceEntry* m_instanceEntries = nullptr;  // managed
  int32_t m_tileEntryCount = 0;
  RoomTileEntry* m_tileEntries = nullptr;  // managed
  bool m_hasPhysics = false;
  int32_t m_worldTop = 0, m_worldLeft = 0, m_worldRight = 0, m_worldBottom = 0;
  int32_t m_gravityX = 0, m_gravityY = 0;  // whole numbers
  float m_metresPerPixel = 0.1f;
  CPhysicsWorld* m_world = nullptr;
  uint32_t m_entry = 0;  // the data file's entry (0 for a room made at run time)

  // Live tiles.
  TileRecord* m_tiles = nullptr;  // managed
  int32_t m_tileCount = 0;
  int32_t m_tileCapacity = 0;
  int32_t m_lastTileFound = -1;
};

// The tile-id counter of all rooms: the last id handed out.
struct RoomTileIds {
  int32_t lastId = TILE_ID_FIRST - 1;
  bool operator==(const RoomTileIds&) const = default;
};
extern AreaState<RoomTileIds, "Room"> Room_TileIds;
inline constexpr const int32_t& Room_LastTileId = Room_TileIds->lastId;
// As a game starts: the next tile added takes id next (the data file's next
// tile id), or the first tile id when next is below it.
void Room_ResetTileIds(int32_t next);
