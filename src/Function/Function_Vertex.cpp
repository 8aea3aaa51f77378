// The vertex-format and vertex-buffer built-ins: formats built element by
// element, buffers filled vertex by vertex and submitted whole.
#include "Function/Function_Vertex.h"

#include <cstring>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Graphics_Args.h"
#include "Image/Image_Colour.h"
#include "Graphics_API/Graphics_API_VertexBuffer.h"

using namespace graphics_args;

namespace {

// Returns void, so a void routine can report and leave in one statement.
void Report(const char* text) { Code_Error_Report(text, false); }

// The buffer of argument n, or null after the report.
VertexBuffer* Buffer(const ScriptValue* args, int n) {
  VertexBuffer* vb = VertexBuffer_Get(Int(args, n));
  if (!vb) Report("Illegal vertex buffer specified.");
  return vb;
}

// Writes one element into the buffer of argument 0 when it is being filled
// and the format expects that type next.
void Put(const ScriptValue* args, int type, const void* bytes, int count) {
  VertexBuffer* vb = Buffer(args, 0);
  if (!vb) return;
  if (!vb->writing) return Report("Vertex buffer is not being written: call vertex_begin first.");
  // The format dictates the order of elements within a vertex, so a call is accepted only when its
  // type is the one due now.
  const int next = VertexBuffer_NextType(vb);
  // Colour and ubyte4 elements are both four bytes and may stand in for each other: vertex_argb
  // can fill a ubyte4 element, but not a float2 one.
  const bool bytesMatch = (type == VERTEX_TYPE_COLOUR || type == VERTEX_TYPE_UBYTE4) &&
                          (next == VERTEX_TYPE_COLOUR || next == VERTEX_TYPE_UBYTE4);
  // Nothing is written on a mismatch, so the same element is still due and the script can go on
  // with the right call.
  if (next != type && !bytesMatch) return Report("Vertex buffer element type does not match the vertex format.");
  VertexBuffer_Write(vb, bytes, count);
}

// ---- formats ------------------------------------------------------------------------

BUILTIN(F_FormatBegin) {
  if (!VertexFormat_Begin()) Report("vertex_format_begin: a vertex format is already being built.");
}
BUILTIN(F_FormatEnd) {
  // A negative id is reported and still handed to the script as the result, replacing the 0 that
  // Zeroed put there.
  const int id = VertexFormat_End();
  if (id < 0) Report("vertex_format_end: no vertex format with a position is being built.");
  Value_SetReal(result, id);
}
// Type and usage are template arguments, so each vertex_format_add_ row gets a routine that needs
// no script arguments. The two spellings of colour share one instance.
template <int kType, int kUsage>
BUILTIN(F_FormatAdd) {
  if (!VertexFormat_Add(kType, kUsage)) Report("Cannot add to the vertex format: call vertex_format_begin first.");
}
BUILTIN(F_FormatAddCustom) {
  if (!VertexFormat_Add(Int(args, 0), Int(args, 1))) Report("vertex_format_add_custom: illegal type or usage.");
}
BUILTIN(F_FormatDelete) {
  if (!VertexFormat_Delete(Int(args, 0))) Report("Illegal vertex format specified.");
}

// ---- buffers --------------------------------------------------------------------------

BUILTIN(F_CreateBuffer) { Value_SetReal(result, VertexBuffer_Create(0)); }
// An argument of 0 gives the same call as the plain vertex_create_buffer.
BUILTIN(F_CreateBufferExt) {
  Value_SetReal(result, VertexBuffer_Create(Int(args, 0)));
}
BUILTIN(F_DeleteBuffer) {
  if (!VertexBuffer_Delete(Int(args, 0))) Report("Illegal vertex buffer specified.");
}
BUILTIN(F_Begin) {
  VertexBuffer* vb = Buffer(args, 0);
  if (!vb) return;
  // Checked before VertexBuffer_Begin is called, so a frozen buffer is refused without being
  // touched.
  if (vb->frozen) return Report("vertex_begin: a frozen vertex buffer cannot be written.");
  if (!VertexBuffer_Begin(vb, Int(args, 1))) Report("vertex_begin: illegal vertex format specified.");
}
BUILTIN(F_End) {
  if (VertexBuffer* vb = Buffer(args, 0)) VertexBuffer_End(vb);
}
BUILTIN(F_Colour) {
  const uint32_t c = Colour_MakeARGB(static_cast<uint32_t>(Int(args, 1)), Colour_AlphaToByte(Float(args, 2)));
  Put(args, VERTEX_TYPE_COLOUR, &c, 4);
}
// Alpha on top of a script colour (red in the low byte), as one word.
BUILTIN(F_Argb) {
  // Read through 64 bits because a colour with high alpha exceeds the int32 range: 0xFF112233 is
  // 4279312947. INT64_MIN is taken as no usable number and becomes 0; otherwise the low 32 bits
  // are kept.
  const int64_t whole = Real_ToInt64(Real(args, 1));
  const uint32_t v = whole == INT64_MIN ? 0u : static_cast<uint32_t>(whole);
  // Swaps the lowest and the third byte and leaves alpha and green in place: 0xFF112233 becomes
  // 0xFF332211.
  const uint32_t c = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
  Put(args, VERTEX_TYPE_COLOUR, &c, 4);
}
// float1..float4 elements; positions, texture coordinates and normals are
// float2 or float3 ones.
template <int kCount>
BUILTIN(F_Floats) {
  float v[kCount];
  for (int i = 0; i < kCount; ++i) v[i] = Float(args, i + 1);
  // kCount doubles as the element type, so the codes of the float types must equal their component
  // counts: F_Floats<3> passes type 3 and 12 bytes. Only the type is compared, not the usage,
  // which is why vertex_normal and vertex_position_3d can share a routine.
  Put(args, kCount, v, sizeof v);
}
BUILTIN(F_Ubyte4) {
  uint8_t v[4];
  // Each value keeps its low eight bits, so 256 is stored as 0 and -1 as 255.
  for (int i = 0; i < 4; ++i) v[i] = static_cast<uint8_t>(Int(args, i + 1));
  Put(args, VERTEX_TYPE_UBYTE4, v, 4);
}
BUILTIN(F_Submit) {
  VertexBuffer* vb = Buffer(args, 0);
  if (!vb) return;
  // A buffer still between vertex_begin and vertex_end may stop in the middle of a vertex, so it
  // is not submitted.
  if (vb->writing) return Report("vertex_submit: call vertex_end before submitting the buffer.");
  VertexBuffer_Submit(vb, Int(args, 1), TextureArgument_GetDeviceTexture(Arg_GetIntOrPtr(args, 2)));
}
BUILTIN(F_Freeze) {
  VertexBuffer* vb = Buffer(args, 0);
  // 0 means success here; -1 covers both a missing buffer, which the && keeps away from
  // VertexBuffer_Freeze, and a refused freeze.
  Value_SetReal(result, vb && VertexBuffer_Freeze(vb) ? 0 : -1);
}
BUILTIN(F_GetNumber) {
  VertexBuffer* vb = Buffer(args, 0);
  // -1 tells a missing buffer from an existing one without vertices, which gives 0.
  Value_SetReal(result, vb ? vb->vertexCount : -1);
}
BUILTIN(F_GetBufferSize) {
  VertexBuffer* vb = Buffer(args, 0);
  Value_SetReal(result, vb ? static_cast<double>(vb->size) : -1);
}

// A vertex buffer from a binary buffer's bytes: all of them, or count
// vertices from an offset.
void FromBuffer(ScriptValue* result, const ScriptValue* args, bool ext) {
  // Set first, so that each report below leaves the script with -1.
  Value_SetReal(result, -1);
  IBuffer* b = Buffer_Get(Int(args, 0));
  if (!b) return Report("Illegal buffer specified.");
  const VertexFormat* f = VertexFormat_Get(Int(args, 1));
  if (!f) return Report("Illegal vertex format specified.");
  int64_t offset = 0, bytes = b->Size();
  if (ext) {
    offset = Int(args, 2);
    const int64_t count = Int(args, 3);
    // The offset counts bytes and the count counts vertices. An offset equal to the size is
    // allowed and leaves 0 bytes to take.
    if (offset < 0 || offset > b->Size() || count < 0) return Report("Illegal offset or vertex count specified.");
    // Multiplied in 64 bits, so a huge count cannot overflow before it is cut down below.
    bytes = count * f->stride;
    // A count that runs past the end is cut to the whole vertices that remain. With 100 bytes,
    // offset 10, stride 36 and count 5, 180 exceeds 90, and 90 / 36 * 36 leaves 72 bytes, or two
    // vertices.
    if (bytes > b->Size() - offset) bytes = (b->Size() - offset) / f->stride * f->stride;
  }
  Value_SetReal(result, VertexBuffer_CreateFromBytes(b->Data() + offset, bytes, Int(args, 1)));
}
BUILTIN(F_CreateFromBuffer) {
  FromBuffer(result, args, false);
}
BUILTIN(F_CreateFromBufferExt) {
  FromBuffer(result, args, true);
}

// Puts 0 into result before running the routine, so those that never set a result, such as F_Begin
// or F_Submit, return 0 to the script. Routines that do set one overwrite it.
template <BuiltinRoutine kRoutine>
BUILTIN(Zeroed) {
  Value_SetReal(result, 0);
  kRoutine(result, self, other, argc, args);
}

}  // namespace

void Function_Vertex_Register() {
  // Argument counts include the buffer itself: vertex_float4 takes 5, the buffer and four numbers.
  // A new row should be wrapped in Zeroed like the rest, unless its routine sets result on each
  // path.
  static const BuiltinEntry kRows[] = {
      {"vertex_format_begin", Zeroed<F_FormatBegin>, 0},
      {"vertex_format_end", Zeroed<F_FormatEnd>, 0},
      {"vertex_format_add_position", Zeroed<F_FormatAdd<VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION>>, 0},
      {"vertex_format_add_position_3d", Zeroed<F_FormatAdd<VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION>>, 0},
      {"vertex_format_add_colour", Zeroed<F_FormatAdd<VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR>>, 0},
      {"vertex_format_add_color", Zeroed<F_FormatAdd<VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR>>, 0},
      {"vertex_format_add_textcoord", Zeroed<F_FormatAdd<VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD>>, 0},
      {"vertex_format_add_normal", Zeroed<F_FormatAdd<VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL>>, 0},
      {"vertex_format_add_custom", Zeroed<F_FormatAddCustom>, 2},
      {"vertex_format_delete", Zeroed<F_FormatDelete>, 1},
      {"vertex_create_buffer", Zeroed<F_CreateBuffer>, 0},
      {"vertex_create_buffer_ext", Zeroed<F_CreateBufferExt>, 1},
      {"vertex_delete_buffer", Zeroed<F_DeleteBuffer>, 1},
      {"vertex_begin", Zeroed<F_Begin>, 2},
      {"vertex_end", Zeroed<F_End>, 1},
      {"vertex_position", Zeroed<F_Floats<2>>, 3},
      {"vertex_position_3d", Zeroed<F_Floats<3>>, 4},
      {"vertex_colour", Zeroed<F_Colour>, 3},
      {"vertex_color", Zeroed<F_Colour>, 3},
      {"vertex_argb", Zeroed<F_Argb>, 2},
      {"vertex_texcoord", Zeroed<F_Floats<2>>, 3},
      {"vertex_normal", Zeroed<F_Floats<3>>, 4},
      {"vertex_float1", Zeroed<F_Floats<1>>, 2},
      {"vertex_float2", Zeroed<F_Floats<2>>, 3},
      {"vertex_float3", Zeroed<F_Floats<3>>, 4},
      {"vertex_float4", Zeroed<F_Floats<4>>, 5},
      {"vertex_ubyte4", Zeroed<F_Ubyte4>, 5},
      {"vertex_submit", Zeroed<F_Submit>, 3},
      {"vertex_freeze", Zeroed<F_Freeze>, 1},
      {"vertex_get_number", Zeroed<F_GetNumber>, 1},
      {"vertex_get_buffer_size", Zeroed<F_GetBufferSize>, 1},
      {"vertex_create_buffer_from_buffer", Zeroed<F_CreateFromBuffer>, 2},
      {"vertex_create_buffer_from_buffer_ext", Zeroed<F_CreateFromBufferExt>, 4},
  };
  Code_Function_AddAll(kRows, BUILTIN_COUNT_CALL_ZERO);
}
