/*
 * Builds vertex formats one at a time and fills growable byte buffers laid out by them, for
 * drawing whole. An ended format goes into a table and is then named by its id; a buffer stores
 * only that id and looks the format up again at each write, end and submit. Filling a buffer runs
 * Begin, one Write per element, End, and only an ended buffer can be submitted or frozen. The
 * device copy is dropped whenever filling starts again, so old vertices are not drawn after new
 * ones are written.
 */
#include "Graphics_API/Graphics_API_VertexBuffer.h"

#include <cstring>

#include "Base/Base_ResourceTable.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Platform/MemoryManager.h"

namespace {
// A buffer holds at most 1 GB.
constexpr int64_t kMaxBytes = int64_t{1} << 30;

// Ids are handed out again, lowest free first: these tables fill their
// empty slots themselves.
template <typename T>
int AddAtLowestFree(ResourceTable<T>& table, T* item) {
  // With ids 0, 1 and 2 in use, deleting 1 makes the next item take 1 rather than 3, so an id kept
  // after its delete may come to name something else.
  const int free = table.LowestEmpty();
  if (free < 0) return table.Append(item, nullptr);
  table.Put(free, item);
  return free;
}

struct Kept {
  ResourceTable<VertexFormat> formats;
  ResourceTable<VertexBuffer> buffers;
  // Owned here, outside the table, until VertexFormat_End stores or deletes it.
  VertexFormat* building = nullptr;
};
Kept kept;

// Makes room for size bytes in all, not size more. Capacity doubles from 1024 or its present
// value, so many small writes cause few reallocations: a new buffer asked for 5000 bytes gets
// 8192.
bool Reserve(VertexBuffer* vb, int64_t size) {
  if (size <= vb->capacity) return true;
  if (size > kMaxBytes) return false;
  int64_t cap = vb->capacity > 0 ? vb->capacity : 1024;
  while (cap < size) cap *= 2;
  // Doubling can overshoot when the capacity is not a power of two; size has already been checked
  // against the limit, so the clamped block still holds it.
  if (cap > kMaxBytes) cap = kMaxBytes;
  vb->data = static_cast<uint8_t*>(vb->data ? MEM_REALLOC(vb->data, static_cast<size_t>(cap))
                                            : MEM_ALLOC(static_cast<size_t>(cap)));
  vb->capacity = cap;
  return true;
}
}  // namespace

int VertexElement_Size(int type) {
  switch (type) {
    case VERTEX_TYPE_FLOAT1: return 4;
    case VERTEX_TYPE_FLOAT2: return 8;
    case VERTEX_TYPE_FLOAT3: return 12;
    case VERTEX_TYPE_FLOAT4: return 16;
    case VERTEX_TYPE_COLOUR:
    case VERTEX_TYPE_UBYTE4: return 4;
    default: return 0;
  }
}

bool VertexFormat_Begin() {
  if (kept.building) return false;
  kept.building = new VertexFormat;
  return true;
}

bool VertexFormat_Add(int type, int usage) {
  VertexFormat* f = kept.building;
  const int size = VertexElement_Size(type);
  if (!f || size == 0 || usage < 1 || usage > VERTEX_USAGE_LAST || f->elementCount >= VERTEX_FORMAT_MAX_ELEMENTS)
    return false;
  // Elements are packed without padding, each starting at the stride so far: FLOAT3, COLOUR,
  // FLOAT2 get offsets 0, 12 and 16, and the stride ends at 24.
  f->elements[f->elementCount++] = VertexElement{type, usage, f->stride};
  f->stride += size;
  return true;
}

int VertexFormat_End() {
  VertexFormat* f = kept.building;
  if (!f) return -1;
  // Cleared before the outcome is known, so a new format can be begun even when this one is
  // rejected.
  kept.building = nullptr;
  GLVertexLayout& l = f->layout;
  l = GLVertexLayout{f->stride, -1, 0, -1, -1, -1};
  // The first element of a fitting type wins for each usage. Others still count in the stride and
  // must be written, but the device does not draw from them.
  for (int i = 0; i < f->elementCount; ++i) {
    const VertexElement& e = f->elements[i];
    if (e.usage == VERTEX_USAGE_POSITION && l.positionOffset < 0 && e.type >= VERTEX_TYPE_FLOAT2 &&
        e.type <= VERTEX_TYPE_FLOAT4) {
      l.positionOffset = e.offset;
      // A FLOAT4 position is drawn from its first three floats; the fourth is skipped through the
      // stride.
      l.positionSize = e.type == VERTEX_TYPE_FLOAT2 ? 2 : 3;
    } else if (e.usage == VERTEX_USAGE_COLOUR && l.colourOffset < 0 &&
               (e.type == VERTEX_TYPE_COLOUR || e.type == VERTEX_TYPE_UBYTE4)) {
      l.colourOffset = e.offset;
    } else if (e.usage == VERTEX_USAGE_TEXCOORD && l.uvOffset < 0 && e.type == VERTEX_TYPE_FLOAT2) {
      l.uvOffset = e.offset;
    } else if (e.usage == VERTEX_USAGE_NORMAL && l.normalOffset < 0 && e.type == VERTEX_TYPE_FLOAT3) {
      l.normalOffset = e.offset;
    }
  }
  if (l.positionOffset < 0) {
    delete f;
    return -1;
  }
  return AddAtLowestFree(kept.formats, f);
}

const VertexFormat* VertexFormat_Get(int id) { return kept.formats.Get(id); }

bool VertexFormat_Delete(int id) { return kept.formats.Delete(id); }

void* VertexFormat::operator new(size_t size) { return MEM_ALLOC(size); }
void VertexFormat::operator delete(void* block) { MEM_FREE(block); }

void* VertexBuffer::operator new(size_t size) { return MEM_ALLOC(size); }
void VertexBuffer::operator delete(void* block) { MEM_FREE(block); }

VertexBuffer::~VertexBuffer() {
  StaticVertexBuffer_Release(&device);
  MEM_FREE(data);
}

int VertexBuffer_Create(int64_t capacity) {
  auto* vb = new VertexBuffer;
  // Zero or less allocates nothing, and the first write then makes the block.
  if (capacity > 0) Reserve(vb, capacity < kMaxBytes ? capacity : kMaxBytes);
  return AddAtLowestFree(kept.buffers, vb);
}

VertexBuffer* VertexBuffer_Get(int id) { return kept.buffers.Get(id); }

bool VertexBuffer_Delete(int id) { return kept.buffers.Delete(id); }

bool VertexBuffer_Begin(VertexBuffer* vb, int format) {
  if (!vb || vb->frozen || !VertexFormat_Get(format)) return false;
  vb->format = format;
  // Only the counters go back; the block and its capacity are kept for the refill.
  vb->size = 0;
  vb->vertexCount = 0;
  vb->element = 0;
  vb->writing = true;
  StaticVertexBuffer_Release(&vb->device);
  return true;
}

int VertexBuffer_NextType(const VertexBuffer* vb) {
  const VertexFormat* f = vb && vb->writing ? VertexFormat_Get(vb->format) : nullptr;
  return f && f->elementCount > 0 ? f->elements[vb->element % f->elementCount].type : 0;
}

bool VertexBuffer_Write(VertexBuffer* vb, const void* bytes, int count) {
  const VertexFormat* f = vb && vb->writing ? VertexFormat_Get(vb->format) : nullptr;
  if (!f || count <= 0 || !Reserve(vb, vb->size + count)) return false;
  std::memcpy(vb->data + vb->size, bytes, static_cast<size_t>(count));
  vb->size += count;
  // One call counts as one element whatever its byte count, so callers must pass the whole element
  // that VertexBuffer_NextType names. After the last element the counter returns to 0 for the next
  // vertex.
  vb->element = f->elementCount > 0 ? (vb->element + 1) % f->elementCount : 0;
  return true;
}

bool VertexBuffer_End(VertexBuffer* vb) {
  if (!vb || !vb->writing) return false;
  vb->writing = false;
  const VertexFormat* f = VertexFormat_Get(vb->format);
  // The division drops an unfinished vertex: 50 bytes at stride 20 give 2 vertices. A format
  // deleted during filling gives 0.
  const int64_t count = f && f->stride > 0 ? vb->size / f->stride : 0;
  vb->vertexCount = count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
  return true;
}

int VertexBuffer_CreateFromBytes(const uint8_t* bytes, int64_t size, int format) {
  const VertexFormat* f = VertexFormat_Get(format);
  if (!f || size < 0 || size > kMaxBytes || (size > 0 && !bytes)) return -1;
  // Reserving the full size here is what lets the copy below go straight into data without a
  // further check.
  const int id = VertexBuffer_Create(size);
  VertexBuffer* vb = VertexBuffer_Get(id);
  VertexBuffer_Begin(vb, format);
  if (size > 0) {
    // Copied directly because VertexBuffer_Write would count the whole block as a single element.
    std::memcpy(vb->data, bytes, static_cast<size_t>(size));
    vb->size = size;
  }
  VertexBuffer_End(vb);
  return id;
}

bool VertexBuffer_Freeze(VertexBuffer* vb) {
  // Refusing a buffer that is being filled means a frozen one has always been ended, and as Begin
  // refuses frozen buffers, it stays so.
  if (!vb || vb->frozen || vb->writing) return false;
  vb->frozen = true;
  return true;
}

bool VertexBuffer_Submit(VertexBuffer* vb, int kind, GraphicsTexture* texture) {
  const VertexFormat* f = vb && !vb->writing ? VertexFormat_Get(vb->format) : nullptr;
  if (!f || vb->vertexCount <= 0 || kind < PRIM_POINTLIST || kind > PRIM_TRIANGLEFAN) return false;
  // The byte length covers whole vertices only, and is widened to 64 bits before multiplying so
  // that a large count cannot overflow.
  StaticVertexBuffer_Draw(kind, texture, &vb->device, vb->data, static_cast<int64_t>(vb->vertexCount) * f->stride,
                          f->layout, 0, vb->vertexCount);
  return true;
}

void VertexBuffer_FreeAll() {
  kept.buffers.Clear();
  kept.formats.Clear();
  // An unfinished format is in no table, so clearing the tables would not free it.
  delete kept.building;
  kept.building = nullptr;
}
