// Vertex buffers made, filled, submitted and deleted through the built-ins,
// drawn on a real device against a golden image.
#include <gtest/gtest.h>

#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Function/Function_Vertex.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Graphics_API/Graphics_API_VertexBuffer.h"

namespace {

// Runs a whole vertex buffer life through the script built-ins on the device the base fixture sets
// up, then compares the drawn frame with a golden image. N finds a built-in by name, packs plain
// numbers into script values and returns the shared result as a number, so a handle from one call
// feeds the next. The format is ended before a buffer begins with it, and both buffers are ended
// before they are submitted.
class VertexBufferDraw : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    Function_Vertex_Register();
  }
  void TearDown() override {
    VertexBuffer_FreeAll();
    Code_Function_Free();
    ReleaseValue(&m_result);
    GraphicsDeviceTest::TearDown();
  }
  double N(const char* name, std::initializer_list<double> args = {}) {
    std::vector<ScriptValue> values;
    for (double d : args) values.push_back(Value_MakeReal(d));
    // Pointers are taken only once values is full, since a growing vector moves its elements and
    // would leave earlier pointers dangling.
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    return m_result.real;
  }
  ScriptValue m_result = Value_MakeUndefined();
};

// Bit 1 of x picks the colour: columns 0 and 1 get the second one, 2 and 3 get white, and so on
// every four columns.
uint32_t Stripes(int x, int) { return (x & 2) ? 0xFFFFFFFFu : 0xFF000080u; }

TEST_F(VertexBufferDraw, SubmittedBuffersDraw) {
  const int texture = MakeTexture(8, 8, Stripes);
  N("vertex_format_begin");
  N("vertex_format_add_position");
  N("vertex_format_add_colour");
  N("vertex_format_add_textcoord");
  const double format = N("vertex_format_end");

  const double fan = N("vertex_create_buffer");
  N("vertex_begin", {fan, format});
  const double corners[4][2] = {{4, 4}, {30, 6}, {28, 30}, {6, 26}};
  const double colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
  for (int i = 0; i < 4; ++i) {
    N("vertex_position", {fan, corners[i][0], corners[i][1]});
    N("vertex_colour", {fan, colours[i], 1});
    N("vertex_texcoord", {fan, 0, 0});
  }
  N("vertex_end", {fan});

  const double quad = N("vertex_create_buffer");
  N("vertex_begin", {quad, format});
  const double uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    // The corners run (34,34), (60,34), (34,60), (60,60), row by row and not around the edge as
    // the fan's do.
    N("vertex_position", {quad, 34 + 26 * uv[i][0], 34 + 26 * uv[i][1]});
    N("vertex_argb", {quad, static_cast<double>(0xFFFFFFFFu)});
    N("vertex_texcoord", {quad, uv[i][0] * 2, uv[i][1]});
  }
  N("vertex_end", {quad});
  N("vertex_freeze", {quad});

  BeginBlackFrame();
  N("vertex_submit", {fan, 6, -1});
  N("vertex_submit", {quad, 5, static_cast<double>(texture)});
  N("vertex_submit", {quad, 5, static_cast<double>(texture)});  // from its device copy
  N("vertex_delete_buffer", {fan});
  N("vertex_submit", {fan, 6, -1});  // gone: nothing
  GraphicsFlush();
  // Read after the flush, so batched triangles have been drawn, and before the frame is ended.
  const std::vector<uint32_t> screen = ReadScreen();
  GraphicsDevice_EndFrame(false);
  // The fan starts at (4,4), so (2,2) must stay black, while (16,16) lies inside it. An empty
  // frame fails here whatever the golden image holds.
  EXPECT_EQ(Pixel(screen, 2, 2), 0xFF000000u);
  EXPECT_NE(Pixel(screen, 16, 16), 0xFF000000u);
  ExpectMatchesGolden("vertex_buffers", screen, kWidth, kHeight);
}

}  // namespace
