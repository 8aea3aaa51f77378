#pragma once
// Vertex formats and vertex buffers: scripts describe a vertex as a list of
// typed elements, fill buffers vertex by vertex and submit them whole. A
// buffer keeps its bytes in memory and a device copy made at its first
// submit (remade after it changes); a frozen buffer can no longer be written
// or read back.
#include <cstddef>
#include <cstdint>

#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_Recorder.h"

enum VertexElementType {
  VERTEX_TYPE_FLOAT1 = 1,
  VERTEX_TYPE_FLOAT2 = 2,
  VERTEX_TYPE_FLOAT3 = 3,
  VERTEX_TYPE_FLOAT4 = 4,
  VERTEX_TYPE_COLOUR = 5,  // a device colour word (bytes blue, green, red, alpha)
  VERTEX_TYPE_UBYTE4 = 6,
};
enum VertexElementUsage {
  VERTEX_USAGE_POSITION = 1,
  VERTEX_USAGE_COLOUR = 2,
  VERTEX_USAGE_NORMAL = 3,
  VERTEX_USAGE_TEXCOORD = 4,
  VERTEX_USAGE_LAST = 11,
};
constexpr int VERTEX_FORMAT_MAX_ELEMENTS = 16;

struct VertexElement {
  int type;
  int usage;
  int offset;
};
struct VertexFormat {
  static void* operator new(size_t size);
  static void operator delete(void* block);

  int elementCount = 0;
  VertexElement elements[VERTEX_FORMAT_MAX_ELEMENTS];
  int stride = 0;
  GLVertexLayout layout{};  // what the device draws from (position, colour, uv, normal)
};

// Bytes of an element type; 0 for an unknown one.
int VertexElement_Size(int type);

// Building a format: begin, add elements in order, end. False (nothing
// added) for an unknown type or usage, more than 16 elements or no format
// being built.
bool VertexFormat_Begin();  // false when one is being built already
bool VertexFormat_Add(int type, int usage);
// The new format's id; -1 when none is being built or it has no position.
int VertexFormat_End();
const VertexFormat* VertexFormat_Get(int id);  // null when none
bool VertexFormat_Delete(int id);

struct VertexBuffer {
  static void* operator new(size_t size);
  static void operator delete(void* block);
  VertexBuffer() = default;
  ~VertexBuffer();  // releases the device copy and the bytes
  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;

  uint8_t* data = nullptr;  // managed block
  int64_t capacity = 0;
  int64_t size = 0;         // bytes written
  int32_t vertexCount = 0;  // whole vertices at the last end
  int format = -1;
  bool writing = false;
  bool frozen = false;
  int element = 0;          // the next element of the vertex being written
  StaticVertexBuffer device;
};

// Ids of formats and buffers are handed out again, lowest free first.
// A new empty buffer (capacity bytes to start with); its id.
int VertexBuffer_Create(int64_t capacity);
VertexBuffer* VertexBuffer_Get(int id);  // null when out of range or deleted
bool VertexBuffer_Delete(int id);
// Starts filling with a format (the old contents go); false for a frozen
// buffer or a format that does not exist.
bool VertexBuffer_Begin(VertexBuffer* vb, int format);
// Writes one element's bytes at the end (growing as needed); the element
// counter moves on. False while not filling.
bool VertexBuffer_Write(VertexBuffer* vb, const void* bytes, int count);
// The type of the element the next write fills, 0 when not filling.
int VertexBuffer_NextType(const VertexBuffer* vb);
// Ends filling: the vertex count is the whole vertices written.
bool VertexBuffer_End(VertexBuffer* vb);
// A buffer holding a copy of bytes as vertices of the format.
int VertexBuffer_CreateFromBytes(const uint8_t* bytes, int64_t size, int format);
bool VertexBuffer_Freeze(VertexBuffer* vb);
// Draws the buffer's vertices as primitives of kind 1..6 with the texture
// (null for none); false when there is nothing to draw.
bool VertexBuffer_Submit(VertexBuffer* vb, int kind, GraphicsTexture* texture);
// Frees every buffer and format (the end of a run).
void VertexBuffer_FreeAll();
