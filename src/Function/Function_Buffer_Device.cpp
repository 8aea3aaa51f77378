// The buffer built-ins that reach the graphics device layer: surface
// read-back and copies out of vertex buffers. Without a device layer no
// surface and no vertex buffer exists, and they answer accordingly.
#include <cstdio>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Device.h"
#include "Buffer/Buffer_Table.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_Buffer_Args.h"

using namespace buffer_builtins;

namespace {

// Joins the built-in's name and the message as "name: message" in a fixed stack buffer. snprintf
// cuts a longer text to CODE_ERROR_TEXT_SIZE - 1 characters and still terminates it, so a long
// message only loses its tail.
void Report(const char* prefix, const char* what) {
  char text[CODE_ERROR_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%s: %s", prefix, what);
  Error(text);
}

// Answers false without a device layer, without a vertexBuffer hook, or when the hook refuses the
// index. The && chain tests both pointers before the call; callers read *out only after a true
// answer.
bool FindVertexBuffer(int index, BufferVertexSource* out) {
  const BufferDeviceAccess* device = BufferDevice_Get();
  return device && device->vertexBuffer && device->vertexBuffer(index, out);
}

BUILTIN(F_BufferGetSurface) {
  Value_SetReal(result, -1);
  if (!Check(argc, args, "rrrrr", "Error in buffer_get_surface()")) return;
  IBuffer* b = BufferArg(args, 0, "Error in buffer_get_surface(): Illegal Buffer Index");
  if (!b) return;
  const BufferDeviceAccess* device = BufferDevice_Get();
  int width, height;
  const int surface = Int(args, 1);
  // surfaceSize serves only as an existence test here; the width and height it fills are not used.
  // The two null tests must come first, since the layer or its hook may be absent.
  if (!device || !device->surfaceSize || !device->surfaceSize(surface, &width, &height)) {
    Error("Error in buffer_get_surface(): surface does not exist");
    return;
  }
  b->GetSurface(surface, Int(args, 2), Int(args, 3), Int(args, 4));
}

BUILTIN(F_BufferSetSurface) {
  Value_SetReal(result, -1);
  Error("Error in buffer_set_surface(): Not yet implemented.");
}

// The checks the two creating forms share, in order. Fills the source and
// answers true when the buffer may be made.
bool CheckVertexSource(const char* prefix, const ScriptValue* args, BufferVertexSource* vb) {
  if (!FindVertexBuffer(Int(args, 0), vb)) {
    Report(prefix, "Specified vertex buffer doesn't exist.");
    return false;
  }
  if (vb->frozen) {
    Report(prefix, "Can't create buffer from frozen vertex buffer.");
    return false;
  }
  // Past this point the vertex count and stride are positive and data is not null, which the
  // start-vertex test and the byte sums in the callers depend on.
  if (vb->vertexCount <= 0 || vb->stride <= 0 || !vb->data) {
    Report(prefix, "Can't create buffer from empty vertex buffer.");
    return false;
  }
  const double alignment = args[2].real;
  // Written as a negated range so that a NaN alignment, for which both comparisons are false, is
  // refused as well.
  if (!(alignment >= 1 && alignment <= BUFFER_MAX_ALIGNMENT)) {
    Report(prefix, "Illegal alignment size");
    return false;
  }
  return true;
}

// A new buffer holding count vertices from first; -1 (reported) when it
// cannot be made.
int MakeFromVertices(const BufferVertexSource& vb, int64_t first, int64_t count, int32_t kind, int32_t alignment) {
  // count is 64-bit, so the product is too: 1000 vertices of 24 bytes give 24000. The limit is
  // tested on this wide value before it is narrowed for Buffer_Create; an oversize request leaves
  // -1 and ends in the same error as a failed creation.
  const int64_t bytes = count * vb.stride;
  int index = bytes <= BUFFER_MAX_SIZE ? Buffer_Create(static_cast<int32_t>(bytes), kind, alignment) : -1;
  IBuffer* b = Buffer_Get(index);
  if (!b) {
    Error("buffer_create_from_vertex_buffer: Error occurred created buffer");
    return -1;
  }
  // The source pointer is already moved to the first wanted vertex, so the source offset is 0 and
  // the source length equals the bytes copied. With first 2 and stride 24 the copy starts at byte
  // 48 of the vertex data and lands at 0 in the new buffer.
  IBuffer_CopyMemory(b, vb.data + first * vb.stride, bytes, 0, bytes, 0, false, false, false);
  return index;
}

BUILTIN(F_BufferCreateFromVertexBuffer) {
  static const char kPrefix[] = "buffer_create_from_vertex_buffer";
  Value_SetReal(result, -1);
  if (!Check(argc, args, "rrr", kPrefix)) return;
  BufferVertexSource vb;
  if (!CheckVertexSource(kPrefix, args, &vb)) return;
  int index = MakeFromVertices(vb, 0, vb.vertexCount, Int(args, 1), Int(args, 2));
  if (index >= 0) Value_SetReal(result, index);
}

BUILTIN(F_BufferCreateFromVertexBufferExt) {
  static const char kPrefix[] = "buffer_create_from_vertex_buffer_ext";
  Value_SetReal(result, -1);
  if (!Check(argc, args, "rrrrr", kPrefix)) return;
  BufferVertexSource vb;
  if (!CheckVertexSource(kPrefix, args, &vb)) return;
  const int32_t first = Int(args, 3);
  int32_t count = Int(args, 4);
  // Count and start are looked at only after the shared checks, so a bad alignment is reported
  // ahead of a bad count, and a bad count ahead of a bad start.
  if (count <= 0) {
    Report(kPrefix, "Specified number of verts invalid.");
    return;
  }
  if (first < 0 || first >= vb.vertexCount) {
    Report(kPrefix, "Specified start vertex out of range.");
    return;
  }
  // A count running past the end is shortened, not refused: 10 vertices, first 8 and count 5 copy
  // 2. Subtracting first, already known to be in range, avoids the overflow that first + count
  // could have.
  if (count > vb.vertexCount - first) count = vb.vertexCount - first;
  int index = MakeFromVertices(vb, first, count, Int(args, 1), Int(args, 2));
  if (index >= 0) Value_SetReal(result, index);
}

BUILTIN(F_BufferCopyFromVertexBuffer) {
  static const char kPrefix[] = "buffer_copy_from_vertex_buffer";
  // The result stays 0 on success and failure alike; only the reported text tells them apart.
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rrrrr", kPrefix)) return;
  BufferVertexSource vb;
  if (!FindVertexBuffer(Int(args, 0), &vb)) {
    Report(kPrefix, "Illegal Vertex Buffer Index");
    return;
  }
  if (vb.frozen) {
    Report(kPrefix, "Can't copy from frozen vertex buffer.");
    return;
  }
  if (vb.vertexCount <= 0 || vb.stride <= 0 || !vb.data) {
    Report(kPrefix, "Can't copy from empty vertex buffer.");
    return;
  }
  const int32_t first = Int(args, 1);
  int32_t count = Int(args, 2);
  if (count <= 0) {
    Report(kPrefix, "Specified number of verts invalid.");
    return;
  }
  if (first < 0 || first >= vb.vertexCount) {
    Report(kPrefix, "Specified start vertex out of range.");
    return;
  }
  IBuffer* dest = Buffer_Get(Int(args, 3));
  if (!dest) {
    Report(kPrefix, "Illegal Destination Buffer Index");
    return;
  }
  if (count > vb.vertexCount - first) count = vb.vertexCount - first;
  const int64_t total = static_cast<int64_t>(vb.vertexCount) * vb.stride;
  // An empty destination is passed the grow flag whatever its kind, so a zero-sized buffer is
  // treated like a grow buffer here.
  const bool grow = dest->Kind() == BUFFER_GROW || dest->Size() == 0;
  // Unlike MakeFromVertices, this passes the whole vertex data with its total length and gives the
  // start as a source offset.
  IBuffer_CopyMemory(dest, vb.data, total, static_cast<int64_t>(first) * vb.stride,
                     static_cast<int64_t>(count) * vb.stride, Int(args, 4), grow, dest->Kind() == BUFFER_WRAP, false);
}

}  // namespace

// Where a routine calls Check, the count in its row equals the number of letters in its format
// string; change both together.
void Function_Buffer_RegisterDevice() {
  static const BuiltinEntry entries[] = {
      {"buffer_get_surface", F_BufferGetSurface, 5},
      {"buffer_set_surface", F_BufferSetSurface, 5},
      {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3},
      {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5},
      {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5},
  };
  Code_Function_AddAll(entries);
}
