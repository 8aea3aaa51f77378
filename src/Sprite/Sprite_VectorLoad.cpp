// What a sprite keeps of vector data: the shapes, its size and box, and the
// collision masks unpacked from run-length bytes.
#include <cmath>
#include <cstdio>

#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Vector.h"

// Turns vector data into a sprite's shapes, size, box, radius and collision masks. LoadVectorFile
// and LoadVectorFromEntry find the bytes, and LoadVector has Vector_Read parse them before it
// frees the old shapes, so refused data leaves the sprite unchanged. LoadVectorMasks uses the
// sprite's size and precise flag, so both are set before it runs. It must also run before
// LoadVector returns, because the run-length bytes belong to the caller.
bool CSprite::LoadVector(const uint8_t* data, size_t size, int originX, int originY, bool fromFile) {
  if (!data) return false;
  char error[256];
  VectorShapes* s = Vector_Read(data, size, error, sizeof error);
  if (!s) {
    rel_csol.Output("Vector sprite %s is damaged and was not loaded: %s\n", m_name ? m_name : "", error);
    return false;
  }
  FreeVector();
  m_vectorShapes = s;
  m_vectorItems = s->items;
  m_vectorItemCount = s->itemCount;
  const float minX = s->bounds[0], maxX = s->bounds[1], minY = s->bounds[2], maxY = s->bounds[3];
  // Truncates towards zero, 31.9 to 31. NaN, infinity and values an int32_t may not hold give 0,
  // since casting them is undefined.
  auto whole = [](float v) { return std::isfinite(v) && std::fabs(v) < 2e9f ? static_cast<int32_t>(v) : 0; };
  // With masks the sprite takes their size, because collision bytes are laid out in rows of
  // m_width.
  if (s->maskCount > 0) {
    m_width = s->maskWidth;
    m_height = s->maskHeight;
    if (fromFile) m_precise = true;
    LoadVectorMasks(s->maskData, s->maskLengths, s->maskCount);
  } else {
    m_width = whole(maxX);
    m_height = whole(maxY);
    if (fromFile) m_precise = false;
    // Passing no masks just frees the old ones.
    LoadVectorMasks(nullptr, nullptr, 0);
  }
  // An entry's sprite that is not precise keeps the box and origin it already has.
  if (fromFile || m_precise) {
    if (fromFile) {
      m_bboxMode = 0;
      m_preload = true;
    }
    m_bboxLeft = whole(minX);
    m_bboxRight = whole(maxX);
    m_bboxTop = whole(minY);
    m_bboxBottom = whole(maxY);
    m_originX = originX;
    m_originY = originY;
  }
  m_frameCount = s->frameCount;
  m_transparent = true;
  // The farthest box corner from the origin, truncated.
  double best = 0;
  for (int32_t cx : {m_bboxLeft, m_bboxRight})
    for (int32_t cy : {m_bboxTop, m_bboxBottom}) {
      const double dx = static_cast<double>(cx) - m_originX, dy = static_cast<double>(cy) - m_originY;
      best = std::fmax(best, std::sqrt(dx * dx + dy * dy));
    }
  // Limited before the cast, which would be undefined for a larger double.
  m_maxRadius = best >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(best);
  // The mask bytes lie in data, which the caller may free.
  s->maskData = nullptr;
  s->maskLengths = nullptr;
  return true;
}

bool CSprite::LoadVectorFromEntry(uint32_t e) {
  const DataChunk* c = DataFile_Image().Find(datafile::TAG_SPRT);
  if (!c || c->size < 4) return false;
  const uint64_t start = uint64_t{e} + datafile::SPRT_TYPED_DATA;
  uint64_t end = uint64_t{c->body} + c->size;
  // The entry ends where the nearest entry after it begins.
  const uint32_t count = DataFile_U32(c->body);
  for (uint32_t i = 0; i < count && 4 + 4 * uint64_t{i} + 4 <= c->size; ++i) {
    const uint32_t other = DataFile_U32(c->body + 4 + 4 * i);
    // With entries at 1000, 5000 and 3000, the one at 1000 ends at 3000. The offsets need not be
    // sorted, and the last entry ends with the chunk.
    if (other > e && other < end) end = other;
  }
  if (start >= end) return false;
  return LoadVector(DataFileBase + start, static_cast<size_t>(end - start), m_originX, m_originY, false);
}

bool CSprite::LoadVectorFile(const char* path, int originX, int originY) {
  size_t size = 0;
  uint8_t* bytes = path ? LoadSave_ReadPath(path, &size) : nullptr;
  if (!bytes) return false;
  // The bytes can be freed right after this, as the shapes keep no pointer into them once
  // LoadVector succeeds.
  const bool ok = LoadVector(bytes, size, originX, originY, true);
  MEM_FREE(bytes);
  if (ok) m_type = SPRITE_TYPE_VECTOR;
  return ok;
}

void CSprite::LoadVectorMasks(const uint8_t* const* data, const int32_t* lengths, int count) {
  FreeMasks();
  if (!m_precise || count <= 0 || !data || !lengths) return;
  const size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
  m_masks = static_cast<SpriteMask*>(MEM_ALLOC(sizeof(SpriteMask) * static_cast<size_t>(count)));
  for (int i = 0; i < count; ++i) {
    m_masks[i].size = static_cast<int32_t>(pixels);
    // The block starts zeroed, so pixels that the runs do not reach count as empty.
    m_masks[i].bytes = static_cast<uint8_t*>(MEM_ALLOC(pixels ? pixels : 1));
    Vector_UnpackMask(data[i], static_cast<size_t>(lengths[i]), m_masks[i].bytes, pixels);
  }
  m_maskCount = count;
  m_masksPresent = true;
}

void CSprite::FreeVector() {
  Vector_Free(m_vectorShapes);
  m_vectorShapes = nullptr;
  // This points into the shapes just freed, so it is cleared with them.
  m_vectorItems = nullptr;
  m_vectorItemCount = 0;
}
