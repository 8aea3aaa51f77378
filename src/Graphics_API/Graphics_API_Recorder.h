#pragma once
// Static vertex buffers and geometry recordings.
//
// A static buffer keeps vertices on the device for repeated draws; its owner
// keeps the bytes, so the device copy is remade after the device was lost.
//
// A recording (GraphicsRecorder) collects primitives as triangle, line and
// point lists of 36-byte vertices instead of drawing them, while it is the
// open recording; the 3D primitive builder and the 3D shapes add to it. It
// is drawn later from static buffers.
#include <cstdint>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Platform_AreaState.h"

struct StaticVertexBuffer {
  uint32_t name = 0;
  uint32_t generation = 0;
};
// Draws count vertices from first of data (bytes long, as layout says)
// through the static buffer, making its device copy when missing. Flushes
// the batch first; nothing without a device.
void StaticVertexBuffer_Draw(int kind, GraphicsTexture* texture, StaticVertexBuffer* buffer, const void* data,
                             int64_t bytes, const GLVertexLayout& layout, int first, int count);
// Drops the device copy (the next draw makes it again).
void StaticVertexBuffer_Release(StaticVertexBuffer* buffer);
// The layout of Vertex36.
extern const GLVertexLayout Graphics_Vertex36Layout;

enum RecorderList { RECORDER_TRIANGLES = 0, RECORDER_LINES = 1, RECORDER_POINTS = 2, RECORDER_LISTS = 3 };

struct GraphicsRecorder {
  GraphicsRecorder* next = nullptr;  // the owner's list
  uint32_t colourMark = 0;           // the default colour its vertices were given
  TextureArgument textureArgument = -1;
  GraphicsTexture* texture = nullptr;
  Vertex36* vertices[RECORDER_LISTS] = {};  // managed blocks
  int counts[RECORDER_LISTS] = {};
  int capacities[RECORDER_LISTS] = {};
  StaticVertexBuffer buffers[RECORDER_LISTS];

  // Adds one primitive of kind 1..6 (strips and fans become lists).
  void Add(int kind, const Vertex36* v, int count);
  // Draws the recording moved by (x, y, z) in model space (before the world
  // transform), the world matrix restored afterwards.
  void Draw(float x, float y, float z);
  // Unless the mark has its lowest bit set, the vertices of the marked colour
  // take colour with its lowest bit cleared, the device copies go and the
  // mark becomes that colour.
  void Recolour(uint32_t colour);
  // Frees the vertices and device copies.
  void Free();
};
GraphicsRecorder* GraphicsRecorder_New();
void GraphicsRecorder_Delete(GraphicsRecorder* r);  // Free and the record; null does nothing

// The recording that primitives go to instead of the batch; null: draw.
struct GraphicsOpenRecording {
  GraphicsRecorder* open = nullptr;
  bool operator==(const GraphicsOpenRecording&) const = default;
};
extern AreaState<GraphicsOpenRecording, "Graphics_API"> Graphics_RecordingKept;
inline constexpr GraphicsRecorder* const& Graphics_OpenRecording = Graphics_RecordingKept->open;
// Opens r (null closes) and gives back the one open before.
GraphicsRecorder* Graphics_SetOpenRecording(GraphicsRecorder* r);
