/*
 * Draws vertex arrays from device buffers made on first use, and collects primitives into three
 * vertex lists that can be drawn again and again that way. GraphicsRecorder::Add breaks strips and
 * fans into separate lines and triangles. Whatever changes a list releases its device buffer, and
 * the next Draw uploads the whole list anew. Each buffer name is stored with the device generation
 * it was made in, so a name from an earlier device is neither drawn nor deleted.
 */
#include "Graphics_API/Graphics_API_Recorder.h"
#include "Graphics_API/Graphics_API_Own.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Platform/MemoryManager.h"

void GraphicsDevice_PrepareDraw();                                     // Graphics_API_Device.cpp
void Texture_BindForBatch(int stage, GraphicsTexture* texture);  // Graphics_API_Texture.cpp

AreaState<GraphicsOpenRecording, "Graphics_API"> Graphics_RecordingKept;

// Neither recorder is freed or emptied. Passing the returned pointer back in later reopens the
// earlier recording.
GraphicsRecorder* Graphics_SetOpenRecording(GraphicsRecorder* r) {
  GraphicsRecorder* previous = Graphics_OpenRecording;
  RecordingOwn.open = r;
  return previous;
}

// The stride of 36 must equal sizeof(Vertex36): Reserve sizes the lists with sizeof, while
// GraphicsRecorder::Draw counts 36 bytes a vertex.
const GLVertexLayout Graphics_Vertex36Layout = {36, offsetof(Vertex36, x), 3, offsetof(Vertex36, colour),
                                                offsetof(Vertex36, u), offsetof(Vertex36, nx)};

void StaticVertexBuffer_Draw(int kind, GraphicsTexture* texture, StaticVertexBuffer* buffer, const void* data,
                             int64_t bytes, const GLVertexLayout& layout, int first, int count) {
  // Flushing comes before the checks, so batched primitives go out first even when this call draws
  // nothing.
  GraphicsFlush();
  if (!Graphics_DeviceExists || !buffer || !data || bytes <= 0 || count <= 0) return;
  if (buffer->name && buffer->generation != GLBuffer_Generation()) buffer->name = 0;  // the device was remade
  // Data is uploaded only while there is no name. Whoever changes the vertices must release the
  // buffer, or the old ones are drawn.
  if (!buffer->name) {
    buffer->name = GLBuffer_Create(data, static_cast<size_t>(bytes));
    buffer->generation = GLBuffer_Generation();
    if (!buffer->name) return;
  }
  GraphicsDevice_PrepareDraw();
  Texture_BindForBatch(Graphics_BaseTextureStage, texture ? texture : Graphics_WhiteTexture);
  GLBuffer_Draw(kind, texture, buffer->name, layout, first, count);
}

void StaticVertexBuffer_Release(StaticVertexBuffer* buffer) {
  if (!buffer) return;
  // A name from an earlier generation is only forgotten, since on the present device it could
  // belong to another buffer.
  if (buffer->name && buffer->generation == GLBuffer_Generation()) GLBuffer_Delete(buffer->name);
  buffer->name = 0;
}

namespace {
// Room for n more vertices in list l; null when it cannot grow.
Vertex36* Reserve(GraphicsRecorder* r, int l, int n) {
  // Added in 64 bits so that the sum cannot overflow before it is compared with the limit of
  // 67,108,864 vertices.
  const int64_t need = static_cast<int64_t>(r->counts[l]) + n;
  if (need > (1 << 26)) return nullptr;
  if (need > r->capacities[l]) {
    // Doubling keeps reallocations rare: with capacity 64, 60 vertices held and 100 more wanted,
    // need is 160 and the capacity goes to 128, then 256.
    int64_t cap = r->capacities[l] ? r->capacities[l] : 64;
    while (cap < need) cap *= 2;
    const size_t bytes = static_cast<size_t>(cap) * sizeof(Vertex36);
    r->vertices[l] = static_cast<Vertex36*>(r->vertices[l] ? MEM_REALLOC(r->vertices[l], bytes) : MEM_ALLOC(bytes));
    r->capacities[l] = static_cast<int>(cap);
  }
  Vertex36* at = r->vertices[l] + r->counts[l];
  r->counts[l] += n;
  StaticVertexBuffer_Release(&r->buffers[l]);
  // The count is already raised, so the caller must fill all n places, and before the next Reserve
  // on this list, which may move the block.
  return at;
}

void Put(GraphicsRecorder* r, int l, const Vertex36& a) {
  if (Vertex36* at = Reserve(r, l, 1)) *at = a;
}
}  // namespace

void GraphicsRecorder::Add(int kind, const Vertex36* v, int count) {
  if (!v || count <= 0) return;
  switch (kind) {
    case PRIM_POINTLIST:
      if (Vertex36* at = Reserve(this, RECORDER_POINTS, count)) std::memcpy(at, v, sizeof(Vertex36) * count);
      break;
    case PRIM_LINELIST:
      // A leftover vertex without a partner is dropped: 5 vertices store 4.
      if (Vertex36* at = Reserve(this, RECORDER_LINES, count / 2 * 2))
        std::memcpy(at, v, sizeof(Vertex36) * (count / 2 * 2));
      break;
    case PRIM_LINESTRIP:
      for (int i = 0; i + 1 < count; ++i) {
        Put(this, RECORDER_LINES, v[i]);
        Put(this, RECORDER_LINES, v[i + 1]);
      }
      break;
    case PRIM_TRIANGLELIST:
      if (Vertex36* at = Reserve(this, RECORDER_TRIANGLES, count / 3 * 3))
        std::memcpy(at, v, sizeof(Vertex36) * (count / 3 * 3));
      break;
    case PRIM_TRIANGLESTRIP:
      // Every other triangle turned back, so all keep the first one's winding.
      for (int i = 0; i + 2 < count; ++i) {
        // Four strip vertices give the triangles 0, 1, 2 and 1, 3, 2.
        const bool odd = (i & 1) != 0;
        Put(this, RECORDER_TRIANGLES, v[i]);
        Put(this, RECORDER_TRIANGLES, v[odd ? i + 2 : i + 1]);
        Put(this, RECORDER_TRIANGLES, v[odd ? i + 1 : i + 2]);
      }
      break;
    case PRIM_TRIANGLEFAN:
      // Five fan vertices give 0, 1, 2, then 0, 2, 3, then 0, 3, 4; fewer than three give nothing.
      for (int i = 1; i + 1 < count; ++i) {
        Put(this, RECORDER_TRIANGLES, v[0]);
        Put(this, RECORDER_TRIANGLES, v[i]);
        Put(this, RECORDER_TRIANGLES, v[i + 1]);
      }
      break;
    default: break;
  }
}

void GraphicsRecorder::Draw(float x, float y, float z) {
  Matrix world, move, moved;
  Graphics_GetMatrix(MATRIX_WORLD, &world);
  Matrix_BuildTranslation(&move, x, y, z);
  Matrix_Multiply(&moved, &move, &world);
  Graphics_SetMatrix(MATRIX_WORLD, &moved);
  // Must stay in the order of RecorderList. Triangles are drawn first, then lines, then points,
  // whatever order they were added in.
  static const int kKinds[RECORDER_LISTS] = {PRIM_TRIANGLELIST, PRIM_LINELIST, PRIM_POINTLIST};
  for (int l = 0; l < RECORDER_LISTS; ++l)
    if (counts[l] > 0)
      StaticVertexBuffer_Draw(kKinds[l], texture, &buffers[l], vertices[l], static_cast<int64_t>(counts[l]) * 36,
                              Graphics_Vertex36Layout, 0, counts[l]);
  Graphics_SetMatrix(MATRIX_WORLD, &world);
}

void GraphicsRecorder::Recolour(uint32_t colour) {
  if (colourMark & 1u) return;
  // Clearing the lowest bit keeps the new mark open to later recolouring: 0xFF0000FF is stored as
  // 0xFF0000FE. Vertices are matched by colour value alone.
  const uint32_t to = colour & ~1u;
  for (int l = 0; l < RECORDER_LISTS; ++l) {
    for (int i = 0; i < counts[l]; ++i)
      if (vertices[l][i].colour == colourMark) vertices[l][i].colour = to;
    StaticVertexBuffer_Release(&buffers[l]);
  }
  colourMark = to;
}

void GraphicsRecorder::Free() {
  for (int l = 0; l < RECORDER_LISTS; ++l) {
    StaticVertexBuffer_Release(&buffers[l]);
    MEM_FREE(vertices[l]);
    vertices[l] = nullptr;
    // With capacity back at zero the recorder can be filled again; its texture and colour mark are
    // kept.
    counts[l] = capacities[l] = 0;
  }
}

// Placement new runs the member initialisers in a managed block, so the record must end in
// GraphicsRecorder_Delete, not in a plain delete.
GraphicsRecorder* GraphicsRecorder_New() { return new (MEM_ALLOC(sizeof(GraphicsRecorder))) GraphicsRecorder; }

void GraphicsRecorder_Delete(GraphicsRecorder* r) {
  if (!r) return;
  // Closes the recording if it is the open one, so no pointer to the freed record stays behind.
  // The owner's next links are not touched here.
  if (RecordingOwn.open == r) RecordingOwn.open = nullptr;
  r->Free();
  r->~GraphicsRecorder();
  MEM_FREE(r);
}
