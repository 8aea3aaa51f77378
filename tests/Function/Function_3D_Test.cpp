// The 3D built-ins without a device: render states, lights, the transform
// stack, and the model front ends in a file sandbox.
#include "Function/Function_3D.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Function/Function_FileTestSupport.h"
#include "Graphics/Graphics_3D_Model.h"
#include "Graphics_API/Graphics_API_3D.h"
#include "Graphics_API/Graphics_API_Light.h"
#include "Graphics_API/Graphics_API_RenderState.h"

namespace {

// Calls the 3D built-ins by name and then reads back what they leave behind: render state words,
// the shader light table, the light records, the transform stack and the stored models.
// FileBuiltinTest supplies the calls, the captured log and the save and game folders. The states,
// lights and stack are global, so the fixture clears the stack before each test and puts the
// render states back afterwards. The model test also compares the exact text of a saved file and
// then loads it into a second model.
class D3DBuiltins : public FileBuiltinTest {
 protected:
  void SetUp() override {
    FileBuiltinTest::SetUp();
    Function_3D_Register();
    D3D_TransformStackClear();
  }
  void TearDown() override {
    // Graphics_States is shared by the whole test program, so fog or lighting switched on here
    // would show in later tests if the reset were left out.
    Function_3D_Shutdown();
    Graphics_ResetRenderStates();
    D3D_TransformStackClear();
    FileBuiltinTest::TearDown();
  }
  // A state is a 32-bit word, and float states such as the fog distances hold the bit pattern of
  // the float. Copying the bytes reads it back; a numeric cast would convert the pattern as an
  // integer.
  static float StateFloat(int state) {
    const uint32_t bits = Graphics_States.GetState(state);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
};

TEST_F(D3DBuiltins, FogTakesTheLow16BitsOfStartAndEnd) {
  // 70000 is 0x11170, whose low 16 bits are 0x1170, or 4464. -1.7 is cut to -1, whose low 16 bits
  // are 65535.
  Number("d3d_set_fog", {1, 0x0000FF, 70000, -1.7});
  EXPECT_EQ(Graphics_States.GetState(RS_FOG), 1u);
  EXPECT_EQ(StateFloat(RS_FOGSTART), 4464.0f);
  EXPECT_EQ(StateFloat(RS_FOGEND), 65535.0f);  // -1 truncated
  // Script colours keep red in the low byte and the state keeps it above green and blue, so
  // 0x0000FF arrives as 0xFFFF0000 with full alpha.
  EXPECT_EQ(Graphics_States.GetState(RS_FOGCOLOUR), 0xFFFF0000u);
}

TEST_F(D3DBuiltins, LightsWriteTheShaderTableAndCheckTheirIndex) {
  for (const char* name : {"d3d_light_define_direction", "d3d_light_define_point", "d3d_light_enable"}) {
    ClearErrors();
    const int count = std::strcmp(name, "d3d_light_enable") == 0 ? 2 : std::strcmp(name, "d3d_light_define_point") == 0 ? 6 : 5;
    std::vector<double> values(static_cast<size_t>(count), 1.0);
    // 8 is the first index past the table of eight lights; the other arguments stay at a harmless
    // 1.
    values[0] = 8;
    std::vector<ScriptValue> args;
    for (double d : values) args.push_back(Value_MakeReal(d));
    int index;
    ASSERT_TRUE(Code_Function_Find(name, &index));
    std::vector<ScriptValue*> ptrs;
    // The pointers are taken once args is full, because push_back can move its elements.
    for (ScriptValue& v : args) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, count, index, ptrs.data());
    EXPECT_EQ(m_result.real, -1) << name;
    EXPECT_TRUE(LogHas(log, "Light index out of range - must be between 0 and 7 (inclusive)")) << name;
  }
  Number("d3d_light_define_direction", {2, 0, 0, 2, 0x00FF80});
  const ShaderLightEntry& e = Graphics_ShaderLights[2];
  // The shader gets the vector scaled to length 1 and turned round: (0, 0, 2) becomes (0, 0, -1),
  // with 1 in the fourth place.
  const float direction[4] = {0, 0, -1, 1};
  // From the low byte up, 0x00FF80 is red 128, green 255 and blue 0.
  const float colour[4] = {128 / 255.0f, 1.0f, 0.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e.direction[i], direction[i]) << i;
    EXPECT_EQ(e.position[i], 0.0f) << i;
    EXPECT_FLOAT_EQ(e.colour[i], colour[i]) << i;
  }
  EXPECT_EQ(D3D_GetLight(2).kind, LIGHT_DIRECTIONAL);
  EXPECT_EQ(D3D_GetLight(2).z, 1.0f);  // the direction travelled
  EXPECT_EQ(D3D_GetLight(2).colour, 0xFF80FF00u);

  // A zero vector gives no direction, not NaN.
  Number("d3d_light_define_direction", {3, 0, 0, 0, 0xFFFFFF});
  // A vector of length 0 can't be scaled to length 1; dividing by that length would put NaN in the
  // table.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Graphics_ShaderLights[3].direction[i], 0.0f) << i;
  EXPECT_EQ(D3D_GetLight(3).x, 0.0f);
  EXPECT_EQ(D3D_GetLight(3).y, 0.0f);
  EXPECT_EQ(D3D_GetLight(3).z, 0.0f);

  // The index 7.9 is cut to 7, the last light. The range of 100 travels as the fourth component of
  // the position.
  Number("d3d_light_define_point", {7.9, 10, 20, 30, 100, 0xFFFFFF});
  const float position[4] = {10, 20, 30, 100};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Graphics_ShaderLights[7].position[i], position[i]);
  Number("d3d_light_enable", {7, 1});
  EXPECT_TRUE(Graphics_ShaderLightEnabled[7]);
  // Enabling has to reach both the shader table and the light record.
  EXPECT_TRUE(D3D_GetLight(7).enabled);
  Number("d3d_set_lighting", {1});
  EXPECT_TRUE(Graphics_ShaderLighting);
  EXPECT_EQ(Graphics_States.GetState(RS_LIGHTING), 1u);
  Run("d3d_light_define_ambient", {"x"});  // only a real is taken
  EXPECT_EQ(Graphics_ShaderAmbient, 0u);
  Number("d3d_light_define_ambient", {0x404040});
  EXPECT_EQ(Graphics_ShaderAmbient, 0x404040u);
  EXPECT_EQ(D3D_GetAmbient(), 0xFF404040u);
}

TEST_F(D3DBuiltins, TransformStackHoldsFifty) {
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Number("d3d_transform_stack_push"), 1) << i;
  // The push past the limit returns 0 and the stack stays usable, as the discard below shows.
  EXPECT_EQ(Number("d3d_transform_stack_push"), 0);
  EXPECT_EQ(Number("d3d_transform_stack_empty"), 0);
  EXPECT_EQ(Number("d3d_transform_stack_discard"), 1);
  Number("d3d_transform_stack_clear");
  EXPECT_EQ(Number("d3d_transform_stack_empty"), 1);
  EXPECT_EQ(Number("d3d_transform_stack_pop"), 0);
  EXPECT_EQ(Number("d3d_transform_stack_top"), 0);
}

TEST_F(D3DBuiltins, TransformVertexAndItsFatalErrors) {
  Number("d3d_transform_set_translation", {1, 2, 3});
  // The scaling applies after the translation: x gives (1 + 1) * 2 = 4 and z gives (1 + 3) * 2 =
  // 8. The opposite order would give 3 and 5.
  Number("d3d_transform_add_scaling", {2, 2, 2});
  const ScriptValue& r = Run("d3d_transform_vertex", {1, 1, 1});
  ASSERT_EQ(r.Kind(), VALUE_ARRAY);
  ASSERT_EQ(r.arr->rows[0].count, 3);
  EXPECT_EQ(r.arr->rows[0].values[0].real, 4);
  EXPECT_EQ(r.arr->rows[0].values[2].real, 8);
  Run("d3d_transform_vertex", {1, "y", 1});
  EXPECT_TRUE(LogHas(log, "Illegal argument type") && LogHas(log, "FATAL")) << log;
  ClearErrors();
  Run("d3d_transform_vertex", {1, 1});
  EXPECT_TRUE(LogHas(log, "Illegal argument count or type")) << log;
  ClearErrors();
  Number("d3d_transform_set_identity");
}

TEST_F(D3DBuiltins, ModelSaveAndLoadThroughTheSaveArea) {
  const double m = Number("d3d_model_create");
  Number("d3d_model_cylinder", {m, 0, 0, 0, 10, 10, 20, 1, 2, 1, 16});
  Number("d3d_model_vertex_colour", {m, 1, 2, 3, 0x123456, 0.5});
  EXPECT_EQ(Number("d3d_model_save", {m, "models/ship.txt"}), -1);
  const std::string text = Sandbox::Read(box.save + "/models/ship.txt");
  // The header 100 and the command count come first, then one line per command: its kind and ten
  // numbers with four decimals, padded to width 10. The vertex has five values, so zeros fill the
  // rest. The colour 0x123456 is written as 1193046.0000, which is wider than its column.
  EXPECT_EQ(text,
            "100\n2\n"
            "11     0.0000     0.0000     0.0000    10.0000    10.0000    20.0000     1.0000     2.0000     1.0000    "
            "16.0000\n"
            "3     1.0000     2.0000     3.0000 1193046.0000     0.5000     0.0000     0.0000     0.0000     0.0000     "
            "0.0000\n");

  const double other = Number("d3d_model_create");
  EXPECT_EQ(Number("d3d_model_load", {other, "models/ship.txt"}), 1);
  ASSERT_EQ(Model3D_Get(static_cast<int>(other))->count, 2);
  // The colour must come back from its decimal text as an integer, not as a real.
  EXPECT_EQ(Model3D_Get(static_cast<int>(other))->commands[1]->values[3].i, 0x123456);

  // A file in neither place: 0, the message, the model as it was.
  log.clear();
  EXPECT_EQ(Number("d3d_model_load", {other, "missing.txt"}), 0);
  EXPECT_NE(log.find("d3d_model_load - unable to find file missing.txt"), std::string::npos) << log;
  EXPECT_EQ(Model3D_Get(static_cast<int>(other))->count, 2);

  // Beside the game when the save area has none; a bad header empties it.
  Sandbox::Write(box.game + "/bad.txt", "101\n0\n");
  // The result says that the file was found, so even a refused header gives 1.
  EXPECT_EQ(Number("d3d_model_load", {other, "bad.txt"}), 1);
  EXPECT_EQ(Model3D_Get(static_cast<int>(other))->count, 0);
  // Wrong kinds: -1 and nothing done.
  EXPECT_EQ(Number("d3d_model_load", {"x", "bad.txt"}), -1);
  EXPECT_EQ(Number("d3d_model_save", {m, 3}), -1);
}

}  // namespace
