// The game's shaders on the device and the shader built-ins.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Builder/Builder_Game.h"
#include "Value/Value_Array.h"
#include "Code/Code_Call.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Shader.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Shader.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

namespace {
// A file that cannot be opened gives an empty string rather than an error, because reading from a
// failed stream ends at once. Callers have to check for it.
std::string ReadShaderFile(const std::string& name) {
  std::ifstream in(std::string(VX_TEST_SOURCE_DIR) + "/../game/data/shaders/" + name);
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int AddGameShader(const char* name) {
  const std::string vs = ReadShaderFile(std::string(name) + ".vsh"), fs = ReadShaderFile(std::string(name) + ".fsh");
  // An EXPECT, because an ASSERT cannot be used in a function that returns a value. After a failed
  // read the add still runs, with empty text.
  EXPECT_FALSE(vs.empty() || fs.empty()) << name;
  // Both strings die on return, yet the shaders are compiled again when the device is remade, so
  // the table has to hold its own copy of the texts.
  return Shader_Add(name, vs.c_str(), fs.c_str(), nullptr, 0);
}

// Reads the position and nothing else, so the vertex colour and texture of a draw have no effect
// on shaders built with it.
const char* kSolidVertex = R"(#version 330 core
in vec3 vx_Position;
uniform mat4 vx_WorldViewProjection;
void main() { gl_Position = vx_WorldViewProjection * vec4(vx_Position, 1.0); }
)";
// The colour of a uniform, with a gain from an array uniform.
const char* kSolidFragment = R"(#version 330 core
uniform vec4 u_Color;
uniform float u_Gain[3];
out vec4 o_Colour;
void main() { o_Colour = vec4(u_Color.rgb * (u_Gain[0] + u_Gain[1] + u_Gain[2]), u_Color.a); }
)";
}  // namespace

// Gives each test a device, the shader and drawing-state built-ins, and two game shaders, and
// collects console output in log so tests can search it for messages. Tests reach the shader table
// directly or, through Call, by built-in name. The table, corner-id switch and console capture are
// shared beyond one test, so TearDown puts them back.
class ShaderTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    rel_csol.SetEchoToStdout(false);
    rel_csol.SetCapture(&log);
    Value_Error_Reset();
    // The built-ins must be registered before Call can find them by name.
    Function_Shader_Register();
    Function_Graphics_Register();  // shader_enable_corner_id is a drawing-state built-in
    // The order of these two adds fixes their handles: 0 for the pass-through shader and 1 for the
    // multi-texture one. Tests rely on both numbers.
    passThrough = AddGameShader("shPassThrough");
    multiTexture = AddGameShader("shMultiTexture");
  }
  void TearDown() override {
    ReleaseValue(&result);
    Code_Function_Free();
    Shader_FreeAll();
    // A test that stops at a failed ASSERT may leave the switch on, which would change the colours
    // drawn by later tests.
    Graphics_EnableCornerId(false);
    // The console holds a pointer to log, a member of this fixture, so it must let go before the
    // fixture is destroyed.
    rel_csol.SetCapture(nullptr);
    rel_csol.SetEchoToStdout(true);
    GraphicsDeviceTest::TearDown();
  }
  // name(args...) through the built-in table, as compiled code calls it;
  // the arguments are the call's to release.
  const ScriptValue& Call(const char* name, std::vector<ScriptValue> args) {
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    // The pointers lead into args, which must not grow or shrink until the call has returned.
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : args) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(ptrs.size()), index, ptrs.data());
    for (ScriptValue& v : args) ReleaseValue(&v);
    // This is the shared member, not a copy: the next Call overwrites it, so read what you need
    // first, as CallReal does.
    return result;
  }
  double CallReal(const char* name, std::vector<ScriptValue> args) {
    const ScriptValue& r = Call(name, std::move(args));
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    return r.real;
  }
  static ScriptValue R(double d) { return Value_MakeReal(d); }
  static ScriptValue S(const char* text) {
    ScriptValue v = Value_MakeUndefined();
    Value_SetString(&v, text);
    return v;
  }

  std::string log;
  ScriptValue result = Value_MakeUndefined();
  int passThrough = -1, multiTexture = -1;
};

TEST_F(ShaderTest, GameShadersCompileAndNameTheirSamplerStages) {
  ASSERT_EQ(passThrough, 0);
  ASSERT_EQ(multiTexture, 1);
  EXPECT_TRUE(Shader_IsCompiled(passThrough));
  EXPECT_TRUE(Shader_IsCompiled(multiTexture));
  EXPECT_EQ(Shader_Find("shMultiTexture"), 1);
  EXPECT_EQ(Shader_GetSamplerIndex(passThrough, "vx_BaseTexture"), 0);
  // The layers take the stages after the base one, in the order the text names them.
  EXPECT_EQ(Shader_GetSamplerIndex(multiTexture, "ext_color0"), 1);
  EXPECT_EQ(Shader_GetSamplerIndex(multiTexture, "ext_color1"), 2);
  EXPECT_EQ(Shader_GetSamplerIndex(multiTexture, "ext_color2"), 3);
  EXPECT_EQ(Shader_GetSamplerIndex(multiTexture, "ext_alpha0"), 4);
  EXPECT_EQ(Shader_GetSamplerIndex(multiTexture, "ext_color9"), -1);
  // Only handles 0 and 1 exist here. An unknown shader and an unknown sampler name give the same
  // -1.
  EXPECT_EQ(Shader_GetSamplerIndex(7, "ext_color0"), -1);

  // A shader that does not compile is reported by name, and drawing stays with the default.
  const int broken = Shader_Add("shBroken", kSolidVertex, "#version 330 core\nvoid main() { nonsense; }\n", nullptr, 0);
  // A failed compile still takes a slot and a handle. Setting it therefore returns true, while
  // handle 99, which has no slot, returns false.
  EXPECT_FALSE(Shader_IsCompiled(broken));
  EXPECT_NE(log.find("Shader shBroken failed to compile"), std::string::npos);
  EXPECT_TRUE(Shader_Set(broken));
  EXPECT_EQ(Graphics_CurrentShader, nullptr);
  EXPECT_TRUE(Shader_Set(passThrough));
  EXPECT_NE(Graphics_CurrentShader, nullptr);
  Shader_Reset();
  EXPECT_EQ(Graphics_CurrentShader, nullptr);
  EXPECT_FALSE(Shader_Set(99));

  // The shaders outlive the device: made again they compile again.
  GraphicsDevice_Shutdown();
  // Shutdown drops the compiled programs but leaves the table entries, so the old handles work
  // again after the next init.
  EXPECT_FALSE(Shader_IsCompiled(passThrough));
  ASSERT_TRUE(GraphicsDevice_Init());
  EXPECT_TRUE(Shader_IsCompiled(passThrough));
  EXPECT_TRUE(Shader_IsCompiled(multiTexture));
}

// The pass-through shader draws what the default shader draws, on the back
// buffer and into a texture (turned rows), lines and points included.
class PassThroughTest : public ShaderTest, public testing::WithParamInterface<bool> {};

TEST_P(PassThroughTest, MatchesTheDefaultShader) {
  // Red grows by 30 a column and green by 30 a row, up to 7 * 30 = 210, so a flipped or shifted
  // image shows up in the comparison.
  const int texture = MakeTexture(8, 8, [](int x, int y) { return 0xFF000000u | (x * 30u << 16) | (y * 30u << 8) | 0x40u; });
  // As large as the screen, so the same pixel indexes serve both kinds of target.
  const int surface = Surface_Create(kWidth, kHeight, -1);
  auto draw = [&]() {
    Graphics_Clear(0xFF000000u, 1, 0, 1);
    Texture_DrawExt(texture, 4, 4, 20, 20, 2, 1.5f, 0.5f, 0x80FFFF, 0.75f);
    // These 16-byte vertices carry a position and a colour but no texture coordinates, and no
    // texture is given, so the shader must also cope with untextured input.
    auto* l = static_cast<Vertex16*>(Graphics_AllocVerts(PRIM_LINELIST, nullptr, 16, 2));
    l[0] = {3, 41, 0, 0xFF00FF00u};
    l[1] = {30, 41, 0, 0xFF00FF00u};
    auto* p = static_cast<Vertex16*>(Graphics_AllocVerts(PRIM_POINTLIST, nullptr, 16, 1));
    p[0] = {51, 51, 0, 0xFFFFFF00u};
    // Finishes the batch under the shader now set, so the pixels are complete before read()
    // fetches them.
    GraphicsFlush();
  };
  auto read = [&]() {
    if (!GetParam()) return ReadScreen();
    const SurfaceEntry* s = Surface_Get(surface);
    uint32_t* px = Graphics_GetTexturePixels(s->texture, 0, 0, kWidth, kHeight);
    // The pixel buffer belongs to the caller: copy it, then free it.
    std::vector<uint32_t> out(px, px + kWidth * kHeight);
    MemoryManager_Free(px);
    return out;
  };
  BeginBlackFrame();
  if (GetParam()) {
    ASSERT_TRUE(Surface_SetTarget(0, surface));
  }
  draw();
  const std::vector<uint32_t> byDefault = read();
  ASSERT_TRUE(Shader_Set(passThrough));
  // draw() starts with its own clear, so the second image does not blend its 0.75 alpha over the
  // first.
  draw();
  const std::vector<uint32_t> byShader = read();
  Shader_Reset();
  if (GetParam()) {
    ASSERT_TRUE(Surface_ResetTarget());
  }
  GraphicsDevice_EndFrame(false);
  // Without these two checks, two images that both lack the line or the point would compare equal
  // and pass.
  EXPECT_NE(byDefault[40 * kWidth + 10], 0xFF000000u);  // the line is there (coordinates carry +1)
  EXPECT_NE(byDefault[50 * kWidth + 50], 0xFF000000u);  // and the point
  int differing = 0;
  // Counts channels, not pixels, that differ by more than 1. The casts to int keep the difference
  // signed: 0x7F against 0x80 gives -1 and passes, where unsigned bytes would wrap.
  for (size_t i = 0; i < byDefault.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(static_cast<int>((byDefault[i] >> shift) & 0xFF) - static_cast<int>((byShader[i] >> shift) & 0xFF)) > 1)
        ++differing;
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, PassThroughTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Surface" : "BackBuffer"; });

TEST_F(ShaderTest, MultiTextureMultipliesFourLayers) {
  // The base: opaque white left half, half-alpha grey right half.
  const int base = MakeTexture(16, 16, [](int x, int) { return x < 8 ? 0xFFFFFFFFu : 0x80808080u; });
  // Colour layers: one channel each, by column and row bands.
  const int red = MakeTexture(16, 16, [](int x, int) { return 0xFF000000u | (x < 12 ? 0xFF0000u : 0x400000u) | 0xFFFFu; });
  // The channels a layer does not carry are 255, a factor of one, so each colour channel of the
  // product shows one layer.
  const int green = MakeTexture(16, 16, [](int, int y) { return 0xFFFF00FFu | (y < 8 ? 0xFF00u : 0x8000u); });
  // A checkerboard: texel (2, 2) has an even sum and gives blue 0, texel (3, 2) an odd one and
  // gives 255.
  const int blue = MakeTexture(16, 16, [](int x, int y) { return 0xFFFFFF00u | ((x + y) % 2 ? 0xFFu : 0x00u); });
  // Alpha layer in red: opaque top rows, half below.
  const int alpha = MakeTexture(16, 16, [](int, int y) { return 0xFF00FFFFu | (y < 12 ? 0xFF0000u : 0x800000u); });
  BeginBlackFrame();
  Graphics_Clear(0xFF000000u, 1, 0, 1);
  ASSERT_TRUE(Shader_Set(multiTexture));
  const struct {
    const char* sampler;
    int texture;
  } layers[] = {{"ext_color0", red}, {"ext_color1", green}, {"ext_color2", blue}, {"ext_alpha0", alpha}};
  // Stages are looked up by sampler name, so this does not depend on the order of the samplers in
  // the shader text.
  for (const auto& layer : layers)
    Texture_SetStage(Shader_GetSamplerIndex(multiTexture, layer.sampler), Texture_GetDeviceTexture(layer.texture));
  // Drawn at 2x into the middle, in a yellowish vertex colour.
  Texture_DrawExt(base, 0, 0, 16, 16, 2, 2, 0, 0x80FFFF, 1.0f);
  Shader_Reset();
  GraphicsFlush();
  // The quad starts at pixel 16 and is doubled, so texel n begins at pixel 16 + 2n: texel 13 is at
  // 42.
  const std::vector<uint32_t> screen = ReadScreen();
  // Unbinds the four layers so later draws do not find them. Stage 0 belongs to the base texture
  // of the draw.
  for (int stage = 1; stage <= 4; ++stage) Texture_SetStage(stage, nullptr);
  GraphicsDevice_EndFrame(false);
  // Texel (2, 2): white base, red 255, green 255, blue 0; vertex (255, 255, 128).
  EXPECT_EQ(Pixel(screen, 16 + 4, 16 + 4), 0xFFFFFF00u);
  // Texel (3, 2): blue layer 255: blue = 128.
  EXPECT_EQ(Pixel(screen, 16 + 6, 16 + 4) & 0xFFFFFF, 0xFFFF80u);
  // Texel (13, 3): red layer 0x40 over the grey half-alpha base blended on black.
  const uint32_t p = Pixel(screen, 16 + 26, 16 + 6);
  // The first factor is the grey base, the second its alpha blended over black: 64 * 128 / 255 =
  // 32, then 32 * 128 / 255 = 16. The tolerance covers rounding on the device.
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x40 * 0x80 / 255 * 0x80 / 255, 2);
  ExpectMatchesGolden("shader_multitexture", screen, kWidth, kHeight);
}

TEST_F(ShaderTest, BuiltinsSetResetUniformsAndStages) {
  const int solid = Shader_Add("shSolid", kSolidVertex, kSolidFragment, nullptr, 0);
  ASSERT_TRUE(Shader_IsCompiled(solid));

  // Handles outside the table report and give the failure result.
  Call("shader_set", {R(42)});
  EXPECT_NE(log.find("Illegal shader handle"), std::string::npos);
  EXPECT_EQ(Shader_Current(), -1);
  // Emptied so that the next search cannot match the message left by shader_set.
  log.clear();
  EXPECT_EQ(CallReal("shader_get_sampler_index", {R(-1), S("ext_color0")}), -1);
  EXPECT_NE(log.find("Illegal shader handle"), std::string::npos);
  EXPECT_EQ(CallReal("shader_get_uniform", {R(42), S("u_Color")}), -1);
  // Unlike the lookups above, a bad handle gives 0 here, the same as not compiled.
  EXPECT_EQ(CallReal("shader_is_compiled", {R(42)}), 0);

  EXPECT_EQ(CallReal("shader_is_compiled", {R(solid)}), 1);
  EXPECT_EQ(CallReal("shader_get_sampler_index", {R(multiTexture), S("ext_alpha0")}), 4);
  EXPECT_EQ(CallReal("shader_get_sampler_index", {R(multiTexture), S("nothing")}), -1);
  const double color = CallReal("shader_get_uniform", {R(solid), S("u_Color")});
  const double gain = CallReal("shader_get_uniform", {R(solid), S("u_Gain")});
  EXPECT_GE(color, 0);
  EXPECT_GE(gain, 0);
  EXPECT_EQ(CallReal("shader_get_uniform", {R(solid), S("u_Missing")}), -1);

  BeginBlackFrame();
  Call("shader_set", {R(solid)});
  EXPECT_EQ(Shader_Current(), solid);
  ScriptValue colour = Value_MakeUndefined(), gains = Value_MakeUndefined();
  // The gains add up to 1, so the first pixel shows the colour unchanged.
  const double c[4] = {204 / 255.0, 102 / 255.0, 50 / 255.0, 1.0}, g[3] = {0.25, 0.25, 0.5};
  ScriptArray_FromReals(&colour, 4, c);
  ScriptArray_FromReals(&gains, 3, g);
  Call("shader_set_uniform_f_array", {R(color), colour});
  Call("shader_set_uniform_f_array", {R(gain), gains});
  Texture_Draw(Graphics_WhiteTextureIndex, 4, 4);
  // One element of the array by its own handle: the gain drops to 0.5.
  const double last = CallReal("shader_get_uniform", {R(solid), S("u_Gain[2]")});
  ScriptValue zero = Value_MakeUndefined();
  const double z[1] = {0.0};
  ScriptArray_FromReals(&zero, 1, z);
  Call("shader_set_uniform_f_array", {R(last), zero});
  // No explicit flush separates this from the draw before, yet each pixel must keep the uniform
  // values in force when it was drawn.
  Texture_Draw(Graphics_WhiteTextureIndex, 5, 4);
  Call("shader_reset", {});
  EXPECT_EQ(Shader_Current(), -1);
  Texture_Draw(Graphics_WhiteTextureIndex, 6, 4);  // the default again: white
  GraphicsFlush();
  std::vector<uint32_t> screen = ReadScreen();
  auto expectColour = [&](int x, int y, int r, int g2, int b) {
    const uint32_t p = Pixel(screen, x, y);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), r, 1) << x;
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), g2, 1) << x;
    EXPECT_NEAR(static_cast<int>(p & 0xFF), b, 1) << x;
  };
  expectColour(4, 4, 204, 102, 50);
  // Half of 204, 102 and 50, from the gains 0.25 + 0.25 + 0.
  expectColour(5, 4, 102, 51, 25);
  EXPECT_EQ(Pixel(screen, 6, 4), 0xFFFFFFFFu);
  // Without a current shader a uniform goes nowhere.
  const float values[4] = {1, 1, 1, 1};
  EXPECT_FALSE(Shader_SetUniformFloats(static_cast<int>(color), values, 4));

  // texture_set_stage binds a texture argument; stages outside 0..8 are ignored.
  const int layer = MakeTexture(2, 2, [](int, int) { return 0xFF123456u; });
  Call("texture_set_stage", {R(3), R(layer)});
  EXPECT_EQ(Texture_GetStage(3), Texture_GetDeviceTexture(layer));
  Call("texture_set_stage", {R(9), R(layer)});
  Call("texture_set_stage", {R(-1), R(layer)});
  // Stage 8 is the last valid one. Still empty, it shows that 9 was dropped and not clamped.
  EXPECT_EQ(Texture_GetStage(8), nullptr);
  // Texture -1 clears the stage.
  Call("texture_set_stage", {R(3), R(-1)});
  EXPECT_EQ(Texture_GetStage(3), nullptr);

  // The corner-id switch and its own messages.
  log.clear();
  EXPECT_EQ(CallReal("shader_enable_corner_id", {R(1), R(2)}), -1);
  EXPECT_NE(log.find("draw_enable_corner_id: Illegal argument count"), std::string::npos);
  EXPECT_EQ(CallReal("shader_enable_corner_id", {S("yes")}), -1);
  EXPECT_NE(log.find("draw_enable_corner_id: Illegal argument type"), std::string::npos);
  EXPECT_FALSE(Graphics_CornerIdEnabled);
  // The result is -1 on success too, so the flag is what tells. Reals act as switches: 0.6 turns
  // it on and 0.4, below, turns it off.
  EXPECT_EQ(CallReal("shader_enable_corner_id", {R(0.6)}), -1);
  EXPECT_TRUE(Graphics_CornerIdEnabled);
  Graphics_Clear(0xFF000000u, 1, 0, 1);
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 10, 10, 16, 16, 0, 0xFFFFFF, 1.0f);
  GraphicsFlush();
  screen = ReadScreen();
  // The low bits of red and blue tell the corners apart: top-left both
  // clear, bottom-right red set.
  EXPECT_EQ(Pixel(screen, 10, 10), 0xFFFEFFFEu);
  // The square covers pixels 10 to 25 both ways, so this is its last pixel.
  EXPECT_EQ(Pixel(screen, 25, 25), 0xFFFFFFFEu);
  CallReal("shader_enable_corner_id", {R(0.4)});
  EXPECT_FALSE(Graphics_CornerIdEnabled);
  GraphicsDevice_EndFrame(false);
}

// The shader chunk of a builder-made data file: entry i is shader i.
TEST_F(ShaderTest, LoadedFromTheDataFile) {
  vxbuilder::GameDef game;
  game.header.name = "ShaderGame";
  vxbuilder::ShaderDef pass, multi;
  pass.name = "shPassThrough";
  pass.vertex = ReadShaderFile("shPassThrough.vsh");
  pass.fragment = ReadShaderFile("shPassThrough.fsh");
  pass.attributes = {"vx_Position", "vx_Colour", "vx_TexCoord"};
  multi = pass;
  multi.name = "shMultiTexture";
  multi.fragment = ReadShaderFile("shMultiTexture.fsh");
  vxbuilder::ShaderDef other = pass;
  other.name = "shOther";
  other.kind = 7;
  // The empty entry keeps its place in the chunk, so shOther still lands at index 3.
  game.shaders = {pass, multi, std::nullopt, other};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(vxbuilder::Builder_Write(game, &bytes, &error)) << error;
  char* why = nullptr;
  ASSERT_TRUE(DataFile_Use(bytes.data(), bytes.size(), "shaders.win", &why)) << (why ? why : "");
  const DataChunk* chunk = DataFile_Image().Find(datafile::TAG_SHDR);
  ASSERT_NE(chunk, nullptr);
  // chunk->body is an offset from the base of the loaded file, not a pointer.
  ASSERT_TRUE(Shader_Load(DataFileBase + chunk->body, chunk->size));
  DataFile_Release();  // the table keeps its own copies of the texts

  // Loading replaced the two shaders added by SetUp: four entries, not six.
  EXPECT_EQ(Shader_Count(), 4);
  EXPECT_EQ(Shader_Find("shPassThrough"), 0);
  EXPECT_EQ(Shader_Find("shMultiTexture"), 1);
  EXPECT_TRUE(Shader_IsCompiled(0));
  EXPECT_TRUE(Shader_IsCompiled(1));
  EXPECT_EQ(Shader_GetSamplerIndex(1, "ext_alpha0"), 4);
  // The empty slot and the shader of another kind name no shader.
  EXPECT_EQ(Shader_Get(2), nullptr);
  EXPECT_EQ(Shader_Get(3), nullptr);
  EXPECT_NE(log.find("Shader shOther is of kind 7"), std::string::npos);
  Call("shader_set", {R(2)});
  EXPECT_NE(log.find("Illegal shader handle"), std::string::npos);
}

// Two surfaces bound to slots 0 and 1 take a shader's two outputs at once.
TEST_F(ShaderTest, SecondTargetSlotTakesTheSecondOutput) {
  const int twoOutputs = Shader_Add("shTwo", kSolidVertex, R"(#version 330 core
layout(location = 0) out vec4 o_First;
layout(location = 1) out vec4 o_Second;
void main() { o_First = vec4(1.0, 0.0, 0.0, 1.0); o_Second = vec4(0.0, 0.0, 1.0, 1.0); }
)",
                                    nullptr, 0);
  ASSERT_TRUE(Shader_IsCompiled(twoOutputs));
  const int first = Surface_Create(8, 8, -1), second = Surface_Create(8, 8, -1);
  BeginBlackFrame();
  ASSERT_TRUE(Surface_SetTarget(0, first));
  ASSERT_TRUE(Surface_SetTarget(1, second));
  Shader_Set(twoOutputs);
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 2, 2, 4, 4, 0, 0xFFFFFF, 1.0f);
  Shader_Reset();
  // One reset is enough for both slots, as popping the target also clears slot 1.
  ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_EQ(RenderTarget_Get(1), nullptr);
  uint32_t* a = Graphics_GetTexturePixels(Surface_GetTexture(first), 0, 0, 8, 8);
  uint32_t* b = Graphics_GetTexturePixels(Surface_GetTexture(second), 0, 0, 8, 8);
  // The square covers pixels 2 to 5 each way, so (3, 3) lies inside it. Pixel (0, 0) lies outside
  // and keeps the zero of a new surface.
  EXPECT_EQ(a[3 * 8 + 3], 0xFFFF0000u);
  EXPECT_EQ(b[3 * 8 + 3], 0xFF0000FFu);
  EXPECT_EQ(b[0], 0u);
  MemoryManager_Free(a);
  MemoryManager_Free(b);
  GraphicsDevice_EndFrame(false);
}
