// Vertex formats and buffers through their built-ins, and the buffer
// built-ins that copy out of vertex buffers.
#include "Function/Function_Vertex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Device.h"
#include "Buffer/Buffer_Table.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_TestSupport.h"
#include "Graphics_API/Graphics_API_SurfaceBuffer.h"
#include "Graphics_API/Graphics_API_VertexBuffer.h"

namespace {

// Drives the vertex and buffer built-ins together, since the tests copy vertices into buffers and
// back. The tests read results through N and messages through Reported.
class VertexBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Buffer_Register();
    Function_Vertex_Register();
    Surface_InstallBufferAccess();
  }
  void TearDown() override {
    // Vertex buffers and buffers outlive a single call, so both tables are emptied here; slot
    // numbers would otherwise depend on the tests that ran before.
    VertexBuffer_FreeAll();
    Buffer_FreeAll();
    BufferDevice_Install(nullptr);
    BuiltinTest::TearDown();
  }
  // Goes through Real, so even a call made just for its effect, such as vertex_begin, must return
  // a real.
  double N(const char* name, std::initializer_list<double> args = {}) { return Real(name, args); }
  // Clears the log whether or not the text was found, so the next check sees only newer messages.
  bool Reported(const char* text) {
    const bool found = LogHas(log, text);
    ClearErrors();
    return found;
  }
  // A format of a 2D position and a colour, and a buffer of three vertices.
  void MakeTriangle(double* format, double* vb) {
    // The order of the add calls sets the order of the writes: a position, then a colour, for each
    // vertex.
    N("vertex_format_begin");
    N("vertex_format_add_position");
    N("vertex_format_add_colour");
    *format = N("vertex_format_end");
    *vb = N("vertex_create_buffer");
    N("vertex_begin", {*vb, *format});
    // Gives the positions (0, 0), (10, 5) and (20, 10), all in opaque red.
    for (int i = 0; i < 3; ++i) {
      N("vertex_position", {*vb, 10.0 * i, 5.0 * i});
      N("vertex_colour", {*vb, 0x0000FF, 1});
    }
    N("vertex_end", {*vb});
  }
};

TEST_F(VertexBuiltins, FillCountAndCopyIntoABuffer) {
  double format, vb;
  MakeTriangle(&format, &vb);
  EXPECT_EQ(N("vertex_get_number", {vb}), 3);
  // A vertex takes 12 bytes, two 4-byte floats and a 4-byte colour, so three take 36.
  EXPECT_EQ(N("vertex_get_buffer_size", {vb}), 36);
  EXPECT_EQ(log, "");

  const double b = N("buffer_create_from_vertex_buffer", {vb, 1, 1});
  ASSERT_GE(b, 0);
  IBuffer* buffer = Buffer_Get(static_cast<int>(b));
  ASSERT_EQ(buffer->Size(), 36);
  float xy[2];
  uint32_t colour;
  // The third vertex starts at 2 * 12 = 24 and its colour follows the 8 bytes of position, at 32.
  std::memcpy(xy, buffer->Data() + 24, 8);
  std::memcpy(&colour, buffer->Data() + 32, 4);
  EXPECT_EQ(xy[0], 20.0f);
  EXPECT_EQ(xy[1], 10.0f);
  // The colour went in as 0x0000FF with red in the low byte; it is stored with red in bits 16 to
  // 23 and alpha 1 as 0xFF.
  EXPECT_EQ(colour, 0xFFFF0000u);  // red, alpha on top

  // Asks for five vertices from index 1 on; two are left, and 2 * 12 = 24.
  const double part = N("buffer_create_from_vertex_buffer_ext", {vb, 0, 1, 1, 5});
  EXPECT_EQ(Buffer_Get(static_cast<int>(part))->Size(), 24);  // cut to the two that remain

  // Back from the bytes: the same vertices.
  const double copy = N("vertex_create_buffer_from_buffer", {b, format});
  EXPECT_EQ(N("vertex_get_number", {copy}), 3);
  // Byte offset 12 skips the first vertex, and the count of 1 takes just the second.
  const double some = N("vertex_create_buffer_from_buffer_ext", {b, format, 12, 1});
  EXPECT_EQ(N("vertex_get_number", {some}), 1);
}

TEST_F(VertexBuiltins, FrozenAndDeletedBuffers) {
  double format, vb;
  MakeTriangle(&format, &vb);
  EXPECT_EQ(N("vertex_freeze", {vb}), 0);
  // A second freeze is refused with -1.
  EXPECT_EQ(N("vertex_freeze", {vb}), -1);
  EXPECT_EQ(N("buffer_create_from_vertex_buffer", {vb, 1, 1}), -1);
  EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer."));
  N("vertex_begin", {vb, format});
  EXPECT_TRUE(Reported("vertex_begin: a frozen vertex buffer cannot be written."));

  // This buffer was never begun, so it holds no vertices. It also keeps its own slot, which leaves
  // the slot of vb as the one to be reused below.
  const double empty = N("vertex_create_buffer");
  EXPECT_EQ(N("buffer_create_from_vertex_buffer", {empty, 1, 1}), -1);
  EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer."));

  N("vertex_delete_buffer", {vb});
  EXPECT_EQ(N("buffer_create_from_vertex_buffer", {vb, 1, 1}), -1);
  EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."));
  // The two families word the same missing buffer differently.
  EXPECT_EQ(N("vertex_get_number", {vb}), -1);
  EXPECT_TRUE(Reported("Illegal vertex buffer specified."));
  EXPECT_EQ(N("vertex_create_buffer"), vb);  // the lowest free slot
}

TEST_F(VertexBuiltins, WritesMustFollowTheFormat) {
  double format, vb;
  MakeTriangle(&format, &vb);
  // MakeTriangle has already called vertex_end, so a write is refused until the next vertex_begin.
  N("vertex_position", {vb, 1, 2});
  EXPECT_TRUE(Reported("Vertex buffer is not being written"));
  N("vertex_begin", {vb, format});
  // A refused write does not advance the place in the format: the position that follows is still
  // accepted.
  N("vertex_colour", {vb, 0, 1});  // a position comes first
  EXPECT_TRUE(Reported("element type does not match"));
  N("vertex_position", {vb, 1, 2});
  N("vertex_texcoord", {vb, 0, 0});  // a float2 where the colour goes
  EXPECT_TRUE(Reported("element type does not match"));
  N("vertex_argb", {vb, static_cast<double>(0x80FF0000u)});
  N("vertex_position", {vb, 3, 4});  // half a vertex
  N("vertex_end", {vb});
  // The new vertex_begin dropped the three old vertices. Position (1, 2) with the argb colour
  // makes one vertex, and the lone position (3, 4) is not counted.
  EXPECT_EQ(N("vertex_get_number", {vb}), 1);
  N("vertex_format_end");
  EXPECT_TRUE(Reported("no vertex format with a position is being built"));
  N("vertex_format_begin");
  // The refused element leaves the format open, so the colour below can still be added.
  N("vertex_format_add_custom", {9, 1});
  EXPECT_TRUE(Reported("illegal type or usage"));
  N("vertex_format_add_colour");
  EXPECT_EQ(N("vertex_format_end"), -1);  // no position
}

}  // namespace
