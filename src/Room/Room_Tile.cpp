// The live tiles of the running room.
#include <cstring>

#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"

namespace {
// Whether a tile of that depth contains the point: x <= px < x + width *
// xscale, likewise for y.
bool Contains(const TileRecord& t, float px, float py) {
  // Depth is not tested here, so callers compare it themselves. The right and bottom edges are
  // left out, so tiles placed edge to edge share no point: x 16, width 16 and xscale 2 cover 16 up
  // to, but not including, 48.
  return px >= t.x && px < t.x + float(t.width) * t.xscale && py >= t.y && py < t.y + float(t.height) * t.yscale;
}
}  // namespace

// Returns the new tile's index, not its id; a later deletion can shift that index. Whatever id the
// caller put in the record is replaced by the next one from the counter.
int32_t CGameRoom::AddTile(const TileRecord& tile) {
  if (m_tileCount == m_tileCapacity) {
    // Growing may move the array, so no pointer or reference into m_tiles may be kept across this
    // call.
    m_tileCapacity += 10;
    MEM_SETLENGTH(&m_tiles, sizeof(TileRecord) * static_cast<size_t>(m_tileCapacity));
  }
  m_tiles[m_tileCount] = tile;
  m_tiles[m_tileCount].id = ++VX_OWN(Room_TileIds).lastId;
  return m_tileCount++;
}

void CGameRoom::FreeTiles() {
  MemoryManager_Free(m_tiles);
  m_tiles = nullptr;
  m_tileCount = m_tileCapacity = 0;
  m_lastTileFound = -1;
}

void CGameRoom::DeleteTile(int32_t index) {
  if (index < 0 || index >= m_tileCount) return;
  // Later tiles slide down one place and keep their order: with 5 tiles, deleting index 1 moves 3
  // records, and deleting the last moves none.
  std::memmove(&m_tiles[index], &m_tiles[index + 1], sizeof(TileRecord) * size_t(m_tileCount - index - 1));
  if (--m_tileCount == 0) FreeTiles();
}

namespace {
template <class Drop>
void Compact(CGameRoom* room, Drop drop) {
  int32_t w = 0;
  // The write position w never passes r, so the array is filtered in place and in order: dropping
  // B from A, B, C copies C into slot 1.
  for (int32_t r = 0; r < room->m_tileCount; ++r)
    if (!drop(room->m_tiles[r])) room->m_tiles[w++] = room->m_tiles[r];
  room->m_tileCount = w;
  if (w == 0) room->FreeTiles();
}
}  // namespace

void CGameRoom::DeleteTileLayer(float depth) {
  Compact(this, [depth](const TileRecord& t) { return t.depth == depth; });
}

void CGameRoom::DeleteTilesAt(float depth, float x, float y) {
  Compact(this, [=](const TileRecord& t) { return t.depth == depth && Contains(t, x, y); });
}

int32_t CGameRoom::FindTile(int32_t id) {
  // The index found last is tried first; it may be stale after deletions,
  // so it is checked against the array before it is read.
  if (m_lastTileFound >= 0 && m_lastTileFound < m_tileCount && m_tiles[m_lastTileFound].id == id)
    return m_lastTileFound;
  for (int32_t i = 0; i < m_tileCount; ++i) {
    if (m_tiles[i].id == id) {
      m_lastTileFound = i;
      return i;
    }
  }
  return -1;
}

int32_t CGameRoom::FindTileAt(float depth, float x, float y) {
  int32_t best = -1;
  float bestDistance = 0;
  for (int32_t i = 0; i < m_tileCount; ++i) {
    const TileRecord& t = m_tiles[i];
    if (t.depth != depth || !Contains(t, x, y)) continue;
    float cx = t.x + float(t.width) * t.xscale / 2 - x;
    float cy = t.y + float(t.height) * t.yscale / 2 - y;
    float d = cx * cx + cy * cy;
    // Squared distances to the tile's centre are enough for comparing. The strict test leaves a
    // tie with the lower index.
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void CGameRoom::HideTileLayer(float depth) {
  for (int32_t i = 0; i < m_tileCount; ++i)
    if (m_tiles[i].depth == depth) m_tiles[i].visible = 0;
}

void CGameRoom::ShowTileLayer(float depth) {
  for (int32_t i = 0; i < m_tileCount; ++i)
    if (m_tiles[i].depth == depth) m_tiles[i].visible = 1;
}

void CGameRoom::SetTileLayerDepth(float depth, float newDepth) {
  for (int32_t i = 0; i < m_tileCount; ++i)
    if (m_tiles[i].depth == depth) m_tiles[i].depth = newDepth;
}

void CGameRoom::ShiftTileLayer(float depth, float dx, float dy) {
  for (int32_t i = 0; i < m_tileCount; ++i) {
    if (m_tiles[i].depth != depth) continue;
    m_tiles[i].x += dx;
    m_tiles[i].y += dy;
  }
}

void CGameRoom::CreateTilesFromEntries() {
  FreeTiles();
  if (m_tileEntryCount <= 0) return;
  m_tileCapacity = m_tileEntryCount;
  m_tiles = static_cast<TileRecord*>(MEM_ALLOC(sizeof(TileRecord) * static_cast<size_t>(m_tileCapacity)));
  for (int32_t i = 0; i < m_tileEntryCount; ++i) {
    const RoomTileEntry& e = m_tileEntries[i];
    // Each tile keeps its entry's id, the counter is not advanced, and the final 1 makes it
    // visible. Capacity equals count here, so the next AddTile has to grow the array.
    m_tiles[i] = TileRecord{float(e.x), float(e.y), e.background, e.left, e.top, e.width, e.height,
                            float(e.depth), e.id, e.xscale, e.yscale, e.blend, e.alpha, 1};
  }
  m_tileCount = m_tileEntryCount;
}
