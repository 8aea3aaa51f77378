#pragma once
// What buffers need of the graphics device layer: reading a surface's
// pixels back, and the bytes of a vertex buffer. The device layer installs
// these; without it no surface and no vertex buffer exists.
#include <cstdint>

struct BufferVertexSource {
  const uint8_t* data;
  int32_t vertexCount;
  int32_t stride;  // bytes per vertex of its format; 0 without a format
  bool frozen;
};

struct BufferDeviceAccess {
  // The surface's size; false when it does not exist.
  bool (*surfaceSize)(int surface, int* width, int* height);
  // Fills width x height ARGB pixels, rows top first; false when the pixels
  // cannot be read.
  bool (*surfaceRead)(int surface, uint32_t* pixels);
  // The vertex buffer's bytes; false when it does not exist.
  bool (*vertexBuffer)(int index, BufferVertexSource* out);
};

// Null removes the device layer.
void BufferDevice_Install(const BufferDeviceAccess* access);
const BufferDeviceAccess* BufferDevice_Get();  // null when none
