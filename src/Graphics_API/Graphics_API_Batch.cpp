#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Own.h"

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_PointSprite.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"

#include <cstring>

void GraphicsDevice_PrepareDraw();                                        // Graphics_API_Device.cpp
void Texture_BindForBatch(int stage, GraphicsTexture* texture);  // Graphics_API_Texture.cpp

namespace {
// One batch holds 1 MB of vertices: about 7,000 quads of 24-byte vertices.
constexpr int kCapacityBytes = 1 << 20;

struct Batch {
  uint8_t* data = nullptr;
  bool open = false;
  int kind = 0;
  GraphicsTexture* texture = nullptr;
  int stride = 0;
  int count = 0;
};
constexpr int kMaxRuns = 1024;
struct Kept {
  Batch batch;
  // The runs of the open sprite batch.
  SpriteRun runs[kMaxRuns];
  int runCount = 0;
  // Quads turned into a triangle list for batch observers.
  Vertex24* expanded = nullptr;
  int expandedCapacity = 0;
};
Kept kept;

void ReserveExpanded(size_t bytes) {
  if (static_cast<int>(bytes) > kept.expandedCapacity) {
    MEM_SETLENGTH(&kept.expanded, bytes);
    kept.expandedCapacity = static_cast<int>(bytes);
  }
}

// An observer sees a quad batch as the triangle list it draws.
void ShowQuadsAsTriangles(const Batch& b) {
  const int quads = b.count / 4;
  ReserveExpanded(static_cast<size_t>(quads) * 6 * b.stride);
  auto* out = reinterpret_cast<uint8_t*>(kept.expanded);
  static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
  for (int q = 0; q < quads; ++q)
    for (int k = 0; k < 6; ++k, out += b.stride)
      std::memcpy(out, b.data + (static_cast<size_t>(q) * 4 + kCorner[k]) * b.stride, b.stride);
  Graphics_Hooks.batchDrawn(PRIM_TRIANGLELIST, b.texture, b.stride, kept.expanded, quads * 6);
}

// And a sprite batch as the triangle list its quads would have drawn.
void ShowSpritesAsTriangles(const Batch& b) {
  int triangles = 0;
  for (int i = 0; i < kept.runCount; ++i) triangles += kept.runs[i].quads ? kept.runs[i].count / 2 : kept.runs[i].count * 2;
  ReserveExpanded(static_cast<size_t>(triangles) * 3 * sizeof(Vertex24));
  const auto* sprites = reinterpret_cast<const VertexSprite*>(b.data);
  Vertex24* out = kept.expanded;
  for (int i = 0; i < kept.runCount; ++i) {
    const SpriteRun& r = kept.runs[i];
    if (!r.quads) {
      PointSprite_AsTriangles(sprites + r.first, r.count, out);
      out += r.count * 6;
      continue;
    }
    static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
    for (int q = r.first; q < r.first + r.count; q += 4)
      for (int k : kCorner) {
        const VertexSprite& c = sprites[q + k];
        *out++ = Vertex24{c.x0, c.y0, c.z, c.colour, c.u0, c.v0};
      }
  }
  Graphics_Hooks.batchDrawn(PRIM_TRIANGLELIST, b.texture, sizeof(Vertex24), kept.expanded, triangles * 3);
}

bool IsStrip(int kind) { return kind == PRIM_LINESTRIP || kind == PRIM_TRIANGLESTRIP || kind == PRIM_TRIANGLEFAN; }
}  // namespace

void VertexBatch_Init() {
  if (!kept.batch.data) kept.batch.data = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(kCapacityBytes));
  kept.batch.open = false;
  kept.batch.count = 0;
}

void VertexBatch_Shutdown() {
  MEM_FREE(kept.batch.data);
  MEM_FREE(kept.expanded);
  kept.expanded = nullptr;
  kept.expandedCapacity = 0;
  kept.batch = Batch{};
}

int VertexBatch_CapacityBytes() { return kCapacityBytes; }
int VertexBatch_VertexCount() { return kept.batch.open ? kept.batch.count : 0; }

namespace {

// Room for count vertices at the batch's end: the open batch is flushed
// first when it is full or of another kind, texture or stride.
void* Append(int kind, GraphicsTexture* texture, int stride, int count, bool full) {
  if (kept.batch.open && (full || kind != kept.batch.kind || texture != kept.batch.texture || stride != kept.batch.stride))
    GraphicsFlush();
  if (!kept.batch.open) {
    kept.runCount = 0;
    kept.batch.open = true;
    kept.batch.kind = kind;
    kept.batch.texture = texture;
    kept.batch.stride = stride;
    kept.batch.count = 0;
  }
  void* at = kept.batch.data + static_cast<size_t>(kept.batch.count) * stride;
  kept.batch.count += count;
  return at;
}

}  // namespace

void* Graphics_AllocVerts(int kind, GraphicsTexture* texture, int stride, int count) {
  if (kind < PRIM_POINTLIST || kind > PRIM_TRIANGLEFAN) return nullptr;
  if (stride != 16 && stride != 24 && stride != 36) return nullptr;
  if (count <= 0 || count > kCapacityBytes / stride) return nullptr;
  if (!kept.batch.data) VertexBatch_Init();
  return Append(kind, texture, stride, count,
                IsStrip(kind) || (kept.batch.count + count) * stride > kCapacityBytes);
}

void* VertexBatch_AllocQuads(GraphicsTexture* texture, int stride, int quads) {
  if (stride != 16 && stride != 24) return nullptr;
  if (quads <= 0 || quads > Graphics_BatchMaxQuads) return nullptr;
  if (!kept.batch.data) VertexBatch_Init();
  const int count = quads * 4;
  return Append(PRIM_QUADLIST, texture, stride, count, kept.batch.count + count > Graphics_BatchMaxQuads * 4);
}

void Graphics_ReturnVerts(int count) {
  if (!kept.batch.open || count <= 0) return;
  kept.batch.count = count >= kept.batch.count ? 0 : kept.batch.count - count;
}

void GraphicsFlush() {
  PointSprite_Forget();  // whatever is flushed for may change what points may do
  if (!kept.batch.open) return;
  Batch b = kept.batch;
  kept.batch.open = false;  // closed first: drawing may flush again (state changes)
  if (b.count <= 0) return;
  if (Graphics_Hooks.batchDrawn) {
    if (b.kind == PRIM_QUADLIST) {
      ShowQuadsAsTriangles(b);
    } else if (b.kind == PRIM_SPRITES) {
      ShowSpritesAsTriangles(b);
    } else {
      Graphics_Hooks.batchDrawn(b.kind, b.texture, b.stride, b.data, b.count);
    }
  }
  if (!Graphics_DeviceExists) return;
  if (Graphics_Hooks.profilerBegin) Graphics_Hooks.profilerBegin(14);
  GraphicsDevice_PrepareDraw();
  Texture_BindForBatch(Graphics_BaseTextureStage, b.texture ? b.texture : Graphics_WhiteTexture);
  if (b.kind == PRIM_SPRITES)
    GLDevice_DrawSprites(b.texture, reinterpret_cast<const VertexSprite*>(b.data), b.count, kept.runs, kept.runCount);
  else
    GLDevice_Draw(b.kind, b.texture, b.stride, b.data, b.count);
  if (Graphics_Hooks.profilerEnd) Graphics_Hooks.profilerEnd(14);
}

void VertexBatch_ForgetTexture(GraphicsTexture* texture) {
  if (kept.batch.open && kept.batch.texture == texture) GraphicsFlush();
}

namespace {
// Room for a point (1 vertex) or a quad (4) in the sprite batch of the
// texture, a new one when the open batch is another or full.
VertexSprite* AllocSprite(GraphicsTexture* texture, bool quad) {
  if (!kept.batch.data) VertexBatch_Init();
  const int n = quad ? 4 : 1;
  const bool newRun = kept.runCount == 0 || kept.runs[kept.runCount - 1].quads != quad;
  const bool full = (kept.batch.count + n) * static_cast<int>(sizeof(VertexSprite)) > kCapacityBytes ||
                    (newRun && kept.runCount == kMaxRuns);
  auto* v = static_cast<VertexSprite*>(Append(PRIM_SPRITES, texture, sizeof(VertexSprite), n, full));
  const int at = kept.batch.count - n;
  if (kept.runCount > 0 && kept.runs[kept.runCount - 1].quads == quad)
    kept.runs[kept.runCount - 1].count += n;
  else
    kept.runs[kept.runCount++] = SpriteRun{at, n, quad};
  return v;
}
}  // namespace

namespace {
// The quad of VertexBatch_WriteQuad when it is not a point.
bool WriteAsQuad(GraphicsTexture* texture, const QuadCorner p[4], float u0, float v0, float u1, float v1,
                 const uint32_t colours[4]) {
  uint32_t c[4] = {colours[0], colours[1], colours[2], colours[3]};
  if (Graphics_CornerIdEnabled) {
    c[0] &= ~0x00010001u;
    c[1] = (c[1] & ~0x00010001u) | 0x00000001u;
    c[2] = (c[2] & ~0x00010001u) | 0x00010000u;
    c[3] |= 0x00010001u;
  }
  const float z = Graphics_Depth2D;
  // Among points of its texture, a quad joins their batch (no state changes
  // between the draws).
  if (kept.batch.open && kept.batch.kind == PRIM_SPRITES && kept.batch.texture == texture) {
    VertexSprite* v = AllocSprite(texture, true);
    v[0] = VertexSprite{p[0].x, p[0].y, z, c[0], 0, 0, 0, u0, v0, 0, 0};
    v[1] = VertexSprite{p[1].x, p[1].y, z, c[1], 0, 0, 0, u1, v0, 0, 0};
    v[2] = VertexSprite{p[2].x, p[2].y, z, c[2], 0, 0, 0, u1, v1, 0, 0};
    v[3] = VertexSprite{p[3].x, p[3].y, z, c[3], 0, 0, 0, u0, v1, 0, 0};
    return true;
  }
  auto* v = static_cast<Vertex24*>(VertexBatch_AllocQuads(texture, 24, 1));
  if (!v) return false;
  v[0] = Vertex24{p[0].x, p[0].y, z, c[0], u0, v0};
  v[1] = Vertex24{p[1].x, p[1].y, z, c[1], u1, v0};
  v[2] = Vertex24{p[2].x, p[2].y, z, c[2], u1, v1};
  v[3] = Vertex24{p[3].x, p[3].y, z, c[3], u0, v1};
  return true;
}

// Whether the open batch is the texture's sprite batch and ends in a run of
// points.
__attribute__((always_inline)) inline bool PointRunOpen(const GraphicsTexture* texture) {
  return kept.batch.open && kept.batch.kind == PRIM_SPRITES && kept.batch.texture == texture && kept.runCount > 0 &&
         !kept.runs[kept.runCount - 1].quads;
}

// A point at the end of the open run of points of the texture's sprite
// batch, as AllocSprite would put it there; anything else goes through
// AllocSprite.
__attribute__((always_inline)) inline void WritePoint(GraphicsTexture* texture, const VertexSprite& point) {
  constexpr int kStride = static_cast<int>(sizeof(VertexSprite));
  if (PointRunOpen(texture) && (kept.batch.count + 1) * kStride <= kCapacityBytes) {
    reinterpret_cast<VertexSprite*>(kept.batch.data)[kept.batch.count++] = point;
    ++kept.runs[kept.runCount - 1].count;
  } else {
    *AllocSprite(texture, false) = point;
  }
  ++PointSpritesOwn.written;
}
}  // namespace

bool VertexBatch_WriteQuad(GraphicsTexture* texture, const QuadCorner p[4], float u0, float v0, float u1, float v1,
                           const uint32_t colours[4]) {
  VertexSprite point;
  if (!Graphics_CornerIdEnabled && colours[0] == colours[1] && colours[0] == colours[2] && colours[0] == colours[3] &&
      PointSprite_MakeInline(texture, p, u0, v0, u1, v1, colours[0], &point)) {
    WritePoint(texture, point);
    return true;
  }
  return WriteAsQuad(texture, p, u0, v0, u1, v1, colours);
}

bool VertexBatch_WriteSprite(GraphicsTexture* texture, const QuadCorner p[4], float u0, float v0, float u1, float v1,
                             uint32_t colour) {
  VertexSprite point;
  if (!Graphics_CornerIdEnabled && PointSprite_MakeInline(texture, p, u0, v0, u1, v1, colour, &point)) {
    WritePoint(texture, point);
    return true;
  }
  const uint32_t colours[4] = {colour, colour, colour, colour};
  return WriteAsQuad(texture, p, u0, v0, u1, v1, colours);
}

namespace {
// Points written straight after one another at the end of the open run of
// points, counted into the batch at Commit (before anything else touches it).
struct PointRow {
  VertexSprite* next = nullptr;
  int room = 0;   // points that still fit
  int added = 0;  // points written since the last Commit
  void Commit() {
    if (added > 0) {
      kept.batch.count += added;
      kept.runs[kept.runCount - 1].count += added;
      PointSpritesOwn.written += added;
    }
    added = 0;
    room = 0;
  }
  // After WritePoint: the room left in the run it wrote to.
  void Open(const GraphicsTexture* texture) {
    constexpr int kStride = static_cast<int>(sizeof(VertexSprite));
    if (!PointRunOpen(texture)) return;
    next = reinterpret_cast<VertexSprite*>(kept.batch.data) + kept.batch.count;
    room = kCapacityBytes / kStride - kept.batch.count;
  }
  void Put(GraphicsTexture* texture, const VertexSprite& point) {
    if (room > 0) [[likely]] {
      *next++ = point;
      --room;
      ++added;
      return;
    }
    Commit();
    WritePoint(texture, point);
    Open(texture);
  }
};
}  // namespace

void VertexBatch_WriteSprites(GraphicsTexture* texture, float u0, float v0, float u1, float v1,
                              const SpriteCorners* sprites, int count) {
  // What PointSprite_MakeInline reads, read once: the texture's texels, the
  // depth and the mapping (a flush, when the batch is full, may make that
  // unknown).
  double across = 0, down = 0;
  const bool texels = PointSprite_Texels(texture, u0, v0, u1, v1, &across, &down);
  const bool points = texels && !Graphics_CornerIdEnabled;
  const float z = Graphics_Depth2D;
  if (!PointSprite_Mapping.known) PointSprite_Learn();
  PointSpriteMapping m = PointSprite_Mapping;
  PointRow row;
  for (int i = 0; i < count; ++i) {
    const SpriteCorners& s = sprites[i];
    if (!PointSprite_Mapping.known) [[unlikely]] {
      PointSprite_Learn();
      m = PointSprite_Mapping;
    }
    VertexSprite point;
    if (points && m.usable && PointSprite_Place(m, across, down, s.p, u0, v0, u1, v1, s.colour, z, &point)) {
      row.Put(texture, point);
      continue;
    }
    row.Commit();
    const uint32_t colours[4] = {s.colour, s.colour, s.colour, s.colour};
    WriteAsQuad(texture, s.p, u0, v0, u1, v1, colours);
  }
  row.Commit();
}
