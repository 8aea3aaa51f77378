/*
 * Collects the vertices of one 3D primitive at a time in a growing block and hands them over when
 * the primitive ends. A begin call fixes the kind and the texture, the vertex calls then all pass
 * through one append step, and the end call sends whole primitives either to the open recording or
 * to the vertex batch. The state between these calls is a single shared builder, so primitives
 * cannot be nested and a new begin discards whatever was collected before.
 */
#include <cstring>

#include "Graphics/Graphics_3D.h"
#include "Image/Image_Colour.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Recorder.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Platform/MemoryManager.h"

namespace {
// More vertices than this in one primitive are dropped.
constexpr int kMaxVertices = 1 << 20;

// The block outlives a primitive: a begin call sets count to 0 but keeps vertices and capacity, so
// later primitives reuse the memory.
struct Builder {
  Vertex36* vertices = nullptr;  // managed block
  int count = 0;
  int capacity = 0;
  int kind = 0;
  GraphicsTexture* texture = nullptr;
  const TPageEntry* page = nullptr;
  float pageWidth = 1.0f, pageHeight = 1.0f;
};
Builder s;

// While a recording is open, the lowest colour bit marks where a colour came from: 0 for the draw
// colour, 1 for a colour given with the vertex. A draw colour of 0xFFFFFFFF is recorded as
// 0xFFFFFFFE. Outside a recording the colour stays exact.
uint32_t DefaultColour() {
  return Graphics_OpenRecording ? (Draw_State.colour & ~1u) : Draw_State.colour;
}

uint32_t GivenColour(uint32_t colour, float alpha) {
  const uint32_t c = Colour_MakeARGB(colour, Colour_AlphaToByte(alpha));
  return Graphics_OpenRecording ? (c | 1u) : c;
}

void Add(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v) {
  Builder& b = s;
  if (b.count >= kMaxVertices) return;
  // Doubling from 256 reaches kMaxVertices exactly (256 * 4096 = 1 << 20), so the block does not
  // outgrow the limit tested above.
  if (b.count == b.capacity) {
    const int cap = b.capacity ? b.capacity * 2 : 256;
    const size_t bytes = sizeof(Vertex36) * static_cast<size_t>(cap);
    b.vertices = static_cast<Vertex36*>(b.vertices ? MEM_REALLOC(b.vertices, bytes) : MEM_ALLOC(bytes));
    b.capacity = cap;
  }
  // Coordinates of 0 to 1 within the image become coordinates within its page. With cropWidth 64,
  // x 128 and a page width of 256, u = 0.5 gives (32 + 128) / 256 = 0.625.
  if (b.page) {
    u = (static_cast<float>(b.page->cropWidth) * u + static_cast<float>(b.page->x)) / b.pageWidth;
    v = (static_cast<float>(b.page->cropHeight) * v + static_cast<float>(b.page->y)) / b.pageHeight;
  }
  b.vertices[b.count++] = Vertex36{x, y, z, nx, ny, nz, colour, u, v};
}

// The vertices of whole primitives of a kind among count.
int WholeVertices(int kind, int count) {
  // Integer division drops the incomplete rest: 8 vertices of a triangle list give 6. Strips and
  // fans keep every vertex once they have enough for one primitive, and an unknown kind gives 0,
  // so nothing is drawn.
  switch (kind) {
    case PRIM_POINTLIST: return count;
    case PRIM_LINELIST: return count / 2 * 2;
    case PRIM_LINESTRIP: return count >= 2 ? count : 0;
    case PRIM_TRIANGLELIST: return count / 3 * 3;
    case PRIM_TRIANGLESTRIP:
    case PRIM_TRIANGLEFAN: return count >= 3 ? count : 0;
    default: return 0;
  }
}
}  // namespace

void D3D_PrimitiveBegin(int32_t kind, TextureArgument texture) {
  Builder& b = s;
  b.count = 0;
  b.kind = kind;
  b.texture = TextureArgument_GetDeviceTexture(texture);
  b.page = b.texture ? TextureArgument_GetPage(texture) : nullptr;
  if (b.page) {
    // The size falls back to 1 so that the division in Add is never by zero.
    const TextureEntry* e = Texture_GetEntry(b.page->tp);
    b.pageWidth = e && e->width > 0 ? static_cast<float>(e->width) : 1.0f;
    b.pageHeight = e && e->height > 0 ? static_cast<float>(e->height) : 1.0f;
  }
}

int D3D_PrimitiveVertexCount() { return s.count; }

void D3D_PrimitiveReset() {
  MEM_FREE(s.vertices);
  s = {};
}

void D3D_PrimitiveEnd() {
  Builder& b = s;
  const int n = WholeVertices(b.kind, b.count);
  if (n <= 0) return;
  // A recording takes the vertices in one piece, without the batch limit and without the texture.
  if (GraphicsRecorder* r = Graphics_OpenRecording) {
    r->Add(b.kind, b.vertices, n);
    return;
  }
  // Lists larger than a batch go in pieces of whole primitives; a strip or
  // fan larger than a batch is cut.
  const int per = b.kind == PRIM_TRIANGLELIST ? 3 : b.kind == PRIM_LINELIST ? 2 : 1;
  const bool list = b.kind == PRIM_POINTLIST || b.kind == PRIM_LINELIST || b.kind == PRIM_TRIANGLELIST;
  // Rounds the batch capacity down to whole primitives, so no triangle or line is split between
  // pieces. A capacity of 1000 bytes holds 27 vertices, which gives 27 for triangles but 26 for
  // lines.
  const int most = VertexBatch_CapacityBytes() / 36 / per * per;
  for (int first = 0; first < n; first += most) {
    const int take = n - first < most ? n - first : most;
    void* at = Graphics_AllocVerts(b.kind, b.texture, 36, take);
    if (!at) return;
    std::memcpy(at, b.vertices + first, sizeof(Vertex36) * static_cast<size_t>(take));
    if (!list) return;
  }
}

void D3D_Vertex(float x, float y, float z) { Add(x, y, z, 0, 0, 0, DefaultColour(), 0, 0); }

void D3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha) {
  Add(x, y, z, 0, 0, 0, GivenColour(colour, alpha), 0, 0);
}

void D3D_VertexTexture(float x, float y, float z, float u, float v) { Add(x, y, z, 0, 0, 0, DefaultColour(), u, v); }

void D3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha) {
  Add(x, y, z, 0, 0, 0, GivenColour(colour, alpha), u, v);
}

void D3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz) {
  Add(x, y, z, nx, ny, nz, DefaultColour(), 0, 0);
}

void D3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha) {
  Add(x, y, z, nx, ny, nz, GivenColour(colour, alpha), 0, 0);
}

void D3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
  Add(x, y, z, nx, ny, nz, DefaultColour(), u, v);
}

void D3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                   uint32_t colour, float alpha) {
  Add(x, y, z, nx, ny, nz, GivenColour(colour, alpha), u, v);
}
