// The sprite, background and resource-texture built-ins on a real device
// with a builder-made game, and a golden image of them.
#include <gtest/gtest.h>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Value/Value_Array.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_TestSupport.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_DrawCapture.h"
#include "Font/Font_Text.h"
#include "Graphics/Graphics_DrawTexture.h"
#include "Room/Room_ViewDraw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Platform/Platform_Window.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_TestSupport.h"
#include "Variable/Variable_Names.h"

using vxbuilder::BackgroundDef;
using vxbuilder::GameDef;
using vxbuilder::Image;
using vxbuilder::SpriteDef;

namespace {

constexpr int kSize = 64;
// Builder colours are rgba words (red in the low byte).
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;
// The same as the screen reads them (alpha, red, green, blue).
constexpr uint32_t kRedPx = 0xFFFF0000u, kGreenPx = 0xFF00FF00u, kBluePx = 0xFF0000FFu, kBlackPx = 0xFF000000u;

ScriptValue R(double d) { return Value_MakeReal(d); }

// An instance for the drawing built-ins: the variables they read, through
// built-in variables of the test's own.
struct FakeInstance {
  double sprite = 0, image = 0, x = 0, y = 0, xscale = 1, yscale = 1, angle = 0, blend = 0xFFFFFF, alpha = 1;
};
template <double FakeInstance::*field>
bool Get(CObjInstance* inst, int32_t, ScriptValue* out) {
  Value_SetReal(out, reinterpret_cast<FakeInstance*>(inst)->*field);
  return true;
}
double g_roomWidth = kSize, g_roomHeight = kSize;

// Sprites: 0 three 4 x 4 frames red, green, blue; 1 a vector and 2 a
// skeleton sprite; 3 an 8 x 8 sprite with four coloured quarters and its
// origin in the middle. Background 0: 8 x 8 quarters.
Image Quarters() {
  Image im = SpriteTest_Image(8, 8, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t c = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : 0xFFFFFFFFu);
      std::memcpy(&im.rgba[(size_t(y) * 8 + x) * 4], &c, 4);
    }
  return im;
}

GameDef Game() {
  GameDef g = SpriteTest_Game();
  SpriteDef rgb;
  rgb.name = "sprRGB";
  rgb.frames = {SpriteTest_Image(4, 4, kRed), SpriteTest_Image(4, 4, kGreen), SpriteTest_Image(4, 4, kBlue)};
  g.sprites.push_back(rgb);
  for (int type : {1, 2}) {
    SpriteDef typed;
    typed.name = type == 1 ? "sprVector" : "sprSkeleton";
    typed.width = typed.height = 16;
    typed.typeWord = type;
    g.sprites.push_back(typed);
  }
  SpriteDef quarters;
  quarters.name = "sprQuarters";
  quarters.frames = {Quarters()};
  quarters.originX = quarters.originY = 4;
  g.sprites.push_back(quarters);
  BackgroundDef back;
  back.name = "bgQuarters";
  back.image = Quarters();
  g.backgrounds.push_back(back);
  // Font 0: "0" and "1" as two blocks on a 16 x 8 atlas.
  vxbuilder::FontDef blocks;
  blocks.name = "fntBlocks";
  blocks.first = 48;
  blocks.last = 49;
  blocks.image = SpriteTest_Image(16, 8, 0xFFFFFFFFu);
  blocks.glyphs = {{'0', 0, 0, 4, 6, 5, 0}, {'1', 8, 0, 2, 6, 3, 0}};
  g.fonts.push_back(blocks);
  return g;
}

class SpriteBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    ASSERT_TRUE(Window_Create(kSize, kSize, "sprite built-ins", 0));
    ASSERT_TRUE(GraphicsDevice_Init());
    game = new LoadedGame(Game());
    ASSERT_TRUE(game->ok) << game->error;
    Function_Graphics_Register();
    Draw_Reset();
    Graphics_SetVisibleRect(0, 0, kSize - 1, kSize - 1);
    // Read-only stand-ins for the instance variables the built-ins read,
    // taken out again at the end: a game run later in the process would
    // find its own writable ones refused.
    Variable_BuiltIn_Add("sprite_index", Get<&FakeInstance::sprite>, nullptr);
    Variable_BuiltIn_Add("image_index", Get<&FakeInstance::image>, nullptr);
    Variable_BuiltIn_Add("x", Get<&FakeInstance::x>, nullptr);
    Variable_BuiltIn_Add("y", Get<&FakeInstance::y>, nullptr);
    Variable_BuiltIn_Add("image_xscale", Get<&FakeInstance::xscale>, nullptr);
    Variable_BuiltIn_Add("image_yscale", Get<&FakeInstance::yscale>, nullptr);
    Variable_BuiltIn_Add("image_angle", Get<&FakeInstance::angle>, nullptr);
    Variable_BuiltIn_Add("image_blend", Get<&FakeInstance::blend>, nullptr);
    Variable_BuiltIn_Add("image_alpha", Get<&FakeInstance::alpha>, nullptr);
    Variable_BuiltIn_Add(
        "room_width", [](CObjInstance*, int32_t, ScriptValue* out) { return Value_SetReal(out, g_roomWidth), true; },
        nullptr);
    Variable_BuiltIn_Add(
        "room_height", [](CObjInstance*, int32_t, ScriptValue* out) { return Value_SetReal(out, g_roomHeight), true; },
        nullptr);
    ASSERT_TRUE(GraphicsDevice_StartFrame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, 7);
  }
  void TearDown() override {
    GraphicsDevice_EndFrame(false);
    Font_Reset();
    delete game;
    GraphicsDevice_Shutdown();
    Window_Destroy();
    Graphics_ClearHooks();
    Variable_Names_Free();
    BuiltinTest::TearDown();
  }
  // The built-in called as an instance would call it.
  const ScriptValue& CallAs(FakeInstance* self, const char* name, std::initializer_list<double> reals) {
    std::vector<ScriptValue> values;
    for (double d : reals) values.push_back(R(d));
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    VM_CallBuiltin(reinterpret_cast<CObjInstance*>(self), nullptr, &m_result, static_cast<int>(ptrs.size()), index,
                   ptrs.data());
    return m_result;
  }
  std::vector<uint32_t> Screen() {
    GraphicsFlush();
    int w = kSize, h = kSize;
    uint32_t* px = Graphics_ReadScreenPixels(kSize, kSize, 0, 0, &w, &h);
    std::vector<uint32_t> out(px, px + static_cast<size_t>(w) * h);
    MemoryManager_Free(px);
    return out;
  }
  static uint32_t At(const std::vector<uint32_t>& s, int x, int y) { return s[static_cast<size_t>(y) * kSize + x]; }
  bool Reported(const std::string& text) {
    const bool found = LogHas(log, text);
    ClearErrors();
    return found;
  }
  std::vector<double> Reals(const ScriptValue& v) {
    std::vector<double> out;
    if (v.Kind() != VALUE_ARRAY || !v.arr || v.arr->rowCount < 1) return out;
    for (int i = 0; i < v.arr->rows[0].count; ++i) out.push_back(v.arr->rows[0].values[i].real);
    return out;
  }
  LoadedGame* game = nullptr;
};

}  // namespace

TEST(DrawTextureUVs, PageEntriesSpanTheirTargetSize) {
  ASSERT_TRUE(Window_Create(kSize, kSize, "uvs", 0));
  ASSERT_TRUE(GraphicsDevice_Init());
  const std::vector<uint32_t> white(256 * 128, 0xFFFFFFFFu);
  const int page = Texture_CreateFromPixels(256, 128, white.data(), white.size() * 4);
  ASSERT_GE(page, 0);
  // A 40 x 20 source at (64, 32) whose target size is 32 x 16.
  const TPageEntry entry{64, 32, 40, 20, 1, 1, 32, 16, 34, 18, static_cast<int16_t>(page)};
  TPage_Register(&entry);
  double uvs[4];
  Draw_TextureUVs(reinterpret_cast<TextureArgument>(&entry), uvs);
  EXPECT_EQ(std::vector<double>(uvs, uvs + 4), (std::vector<double>{0.25, 0.25, 0.375, 0.375}));
  // Own textures and none: the whole texture.
  for (TextureArgument own : {TextureArgument{-1}, TextureArgument{page}, TextureArgument{Texture_TableSize()}}) {
    Draw_TextureUVs(own, uvs);
    EXPECT_EQ(std::vector<double>(uvs, uvs + 4), (std::vector<double>{0, 0, 1, 1})) << own;
  }
  TPage_Unregister(&entry);
  GraphicsDevice_Shutdown();
  Window_Destroy();
}

TEST_F(SpriteBuiltins, TexturesOfSpritesAndBackgrounds) {
  // A frame's texture is its page entry, as a pointer value.
  const ScriptValue& t = Call("sprite_get_texture", {R(0), R(1)});
  ASSERT_EQ(t.Kind(), VALUE_PTR);
  EXPECT_EQ(reinterpret_cast<TextureArgument>(t.ptr), Sprite_Data(0)->GetTexture(1));
  ScriptValue handle = t;
  EXPECT_EQ(Call("texture_get_width", {handle}).real, 1);
  EXPECT_EQ(Call("texture_exists", {handle}).real, 0);
  // Frame -1 without an instance is frame 0; 4 wraps to 1.
  EXPECT_EQ(reinterpret_cast<TextureArgument>(Call("sprite_get_texture", {R(0), R(-1)}).ptr),
            Sprite_Data(0)->GetTexture(0));
  EXPECT_EQ(reinterpret_cast<TextureArgument>(Call("sprite_get_texture", {R(0), R(4)}).ptr),
            Sprite_Data(0)->GetTexture(1));

  // The coordinates match the entry's.
  double expected[4];
  Draw_TextureUVs(Sprite_Data(0)->GetTexture(2), expected);
  EXPECT_EQ(Reals(Call("sprite_get_uvs", {R(0), R(2)})), std::vector<double>(expected, expected + 4));
  EXPECT_NE(expected[2], 1.0);  // a part of its page
  Draw_TextureUVs(Background_Data(0)->GetTexture(), expected);
  EXPECT_EQ(Reals(Call("background_get_uvs", {R(0.7), R(99)})), std::vector<double>(expected, expected + 4));
  const ScriptValue& b = Call("background_get_texture", {R(0)});
  ASSERT_EQ(b.Kind(), VALUE_PTR);
  EXPECT_EQ(reinterpret_cast<TextureArgument>(b.ptr), Background_Data(0)->GetTexture());
  EXPECT_TRUE(log.empty()) << log;

  // A sprite frame's texture goes to the primitive builder as it is.
  const ScriptValue& again = Call("sprite_get_texture", {R(0), R(0)});
  ScriptValue frame0 = again;
  Call("draw_primitive_begin_texture", {R(5), frame0});
  EXPECT_TRUE(log.empty()) << log;

  // Vector and skeleton sprites have no texture.
  EXPECT_EQ(Call("sprite_get_texture", {R(1), R(0)}).real, -1);
  EXPECT_TRUE(Reported("sprite_get_texture: not supported for vector sprites"));
  EXPECT_EQ(Call("sprite_get_texture", {R(2), R(0)}).real, -1);
  EXPECT_TRUE(Reported("sprite_get_texture: not supported for skeleton based sprites"));
  Call("sprite_get_uvs", {R(2), R(0)});
  EXPECT_TRUE(Reported("sprite_get_uvs: not supported for vector sprites"));
  EXPECT_EQ(Call("sprite_get_texture", {R(9), R(0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(Reported("Trying to get texture from non-existing sprite."));
  Call("background_get_uvs", {R(3), R(0)});
  EXPECT_TRUE(Reported("Trying to get texture from non-existing background."));
}

TEST_F(SpriteBuiltins, SpritesDrawTheirFrames) {
  Call("draw_sprite", {R(0), R(1.9), R(2), R(2)});  // frame floor(1.9): green
  Call("draw_sprite_stretched", {R(0), R(2), R(10), R(2), R(8), R(8)});
  Call("draw_sprite_ext", {R(3), R(0), R(30), R(6), R(1), R(1), R(180), R(0xFFFFFF), R(1)});  // half a turn
  Call("draw_sprite_part", {R(3), R(0), R(4), R(4), R(4), R(4), R(40), R(2)});  // the white quarter
  Call("draw_sprite_pos", {R(0), R(-1), R(50), R(2), R(58), R(2), R(58), R(6), R(50), R(6), R(1)});  // last frame
  std::vector<uint32_t> s = Screen();
  EXPECT_EQ(At(s, 2, 2), kGreenPx);
  EXPECT_EQ(At(s, 5, 5), kGreenPx);
  EXPECT_EQ(At(s, 6, 6), kBlackPx);
  EXPECT_EQ(At(s, 10, 2), kBluePx);
  EXPECT_EQ(At(s, 17, 9), kBluePx);
  EXPECT_EQ(At(s, 26, 2), 0xFFFFFFFFu);  // the white quarter turned to the top left
  EXPECT_EQ(At(s, 33, 9), kRedPx);
  EXPECT_EQ(At(s, 40, 2), 0xFFFFFFFFu);
  EXPECT_EQ(At(s, 44, 2), kBlackPx);
  EXPECT_EQ(At(s, 57, 5), kBluePx);
  EXPECT_TRUE(log.empty()) << log;

  // Tiled over the room (16 x 8 here) from (0, 0): whole 4 x 4 tiles up to
  // its edge, scaled by 1.
  Graphics_Clear(0xFF000000u, 1.0f, 0, 7);
  g_roomWidth = 16;
  g_roomHeight = 8;
  Call("draw_sprite_tiled", {R(0), R(2), R(4), R(8)});  // the grid through (4, 8)
  g_roomWidth = g_roomHeight = kSize;
  s = Screen();
  EXPECT_EQ(At(s, 0, 0), kBluePx);
  EXPECT_EQ(At(s, 15, 7), kBluePx);
  EXPECT_EQ(At(s, 16, 4), kBlackPx);
  EXPECT_EQ(At(s, 4, 8), kBlackPx);
  Graphics_Clear(0xFF000000u, 1.0f, 0, 7);

  // Sub-image -1 is the instance's frame; draw_self draws the instance.
  FakeInstance inst;
  inst.image = 1.7;
  CallAs(&inst, "draw_sprite", {0, -1, 2, 20});
  inst = FakeInstance{};
  inst.sprite = 3;
  inst.x = 14;
  inst.y = 24;
  inst.xscale = -1;  // mirrored: green on the left
  FakeInstance drawing;
  Draw_SetDrawnInstance(reinterpret_cast<CObjInstance*>(&drawing));  // the room's draw of another instance
  CallAs(&inst, "draw_self", {});
  EXPECT_EQ(DrawnInstance, reinterpret_cast<CObjInstance*>(&drawing));
  Draw_SetDrawnInstance(nullptr);
  draw_sprite_ext_direct(reinterpret_cast<CObjInstance*>(&inst), 0, -1, 20, 20, 1, 1, 0, 0x0000FF, 1);
  s = Screen();
  EXPECT_EQ(At(s, 2, 20), kGreenPx);
  EXPECT_EQ(At(s, 10, 20), kGreenPx);
  EXPECT_EQ(At(s, 17, 20), kRedPx);
  EXPECT_EQ(At(s, 20, 20), kRedPx);  // frame 0 of sprite 0, tinted red
  EXPECT_TRUE(log.empty()) << log;

  // Rows that draw bitmap sprites only, and missing sprites.
  struct {
    const char* name;
    int sprite;
    const char* message;
  } refused[] = {
      {"draw_sprite_part", 1, "draw_sprite_part: not supported for vector sprites"},
      {"draw_sprite_part_ext", 2, "draw_sprite_part_ext: not supported for skeleton based sprites"},
      {"draw_sprite_general", 1, "draw_sprite_general: not supported for vector sprites"},
      {"draw_sprite_pos", 2, "draw_sprite_pos: not supported for skeleton based sprites"},
      {"draw_sprite", 7, "Trying to draw non-existing sprite."},
      {"draw_sprite_tiled", -1, "Trying to draw non-existing sprite."},
  };
  for (const auto& r : refused) {
    std::vector<ScriptValue> args(16, R(1));
    args[0] = R(r.sprite);
    std::vector<ScriptValue*> ptrs;
    int index;
    ASSERT_TRUE(Code_Function_Find(r.name, &index));
    for (int i = 0; i < Code_Function_GetArgCount(index); ++i) ptrs.push_back(&args[i]);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    EXPECT_TRUE(Reported(r.message)) << r.name;
  }
  FakeInstance none;
  none.sprite = -1;
  CallAs(&none, "draw_self", {});
  EXPECT_TRUE(Reported("Trying to draw non-existing sprite."));
}

TEST_F(SpriteBuiltins, GoldenSpritesAndBackgrounds) {
  g_roomWidth = 32;
  g_roomHeight = 24;
  Call("draw_background_tiled_ext", {R(0), R(3), R(2), R(1), R(1), R(0xFFFFFF), R(0.5)});  // over the room
  Call("draw_background", {R(0), R(40), R(2)});
  Call("draw_background_stretched_ext", {R(0), R(50), R(2), R(12), R(6), R(0x00FFFF), R(1)});
  Call("draw_background_general",
       {R(0), R(0), R(0), R(8), R(8), R(40), R(14), R(2), R(1), R(0), R(0x0000FF), R(0x00FF00), R(0xFF0000),
        R(0xFFFFFF), R(1)});
  Call("draw_background_part_ext", {R(0), R(4), R(0), R(4), R(8), R(58), R(14), R(1), R(1), R(0xFFFFFF), R(1)});
  Call("draw_sprite_ext", {R(3), R(0), R(44), R(40), R(2), R(1.5), R(30), R(0x80FF80), R(1)});
  Call("draw_sprite_general",
       {R(3), R(0), R(0), R(0), R(8), R(8), R(50), R(50), R(1.5), R(1.5), R(-20), R(0xFFFFFF), R(0x0000FF),
        R(0x00FF00), R(0xFF0000), R(0.8)});
  Call("draw_sprite_part_ext", {R(3), R(0), R(2), R(2), R(4), R(4), R(36), R(54), R(2), R(2), R(0xFFFFFF), R(1)});
  Call("draw_sprite_stretched_ext", {R(0), R(1), R(2), R(56), R(16), R(4), R(0xFFFFFF), R(0.5)});
  std::vector<uint32_t> s = Screen();
  EXPECT_TRUE(log.empty()) << log;
  // Whole tiles cover the room: from x 3 - 8 to the tile that holds x 31.
  EXPECT_NE(At(s, 31, 23), kBlackPx);
  EXPECT_NE(At(s, 34, 10), kBlackPx);
  EXPECT_EQ(At(s, 35, 10), kBlackPx);
  ExpectMatchesGolden("drawing_sprites", s, kSize, kSize, 2, "Graphics/golden");
  g_roomWidth = g_roomHeight = kSize;
}

TEST_F(SpriteBuiltins, TextSettingsTexturesAndValues) {
  ASSERT_TRUE(Font_Exists(0));
  const ScriptValue& t = Call("font_get_texture", {R(0.9)});
  ASSERT_EQ(t.Kind(), VALUE_PTR);
  EXPECT_EQ(reinterpret_cast<intptr_t>(t.ptr), Font_Data(0)->GetTexture());
  double expected[4];
  Draw_TextureUVs(Font_Data(0)->GetTexture(), expected);
  EXPECT_EQ(Reals(Call("font_get_uvs", {R(0), R(0)})), std::vector<double>(expected, expected + 4));
  EXPECT_NE(expected[2], 1.0);  // a part of its page
  Call("font_get_texture", {R(3)});
  EXPECT_TRUE(Reported("trying to get texture from non-existing font"));

  // Alignment: 1 and 2, every other value left / top.
  struct {
    const char* name;
    double value;
    int stored;
  } aligns[] = {{"draw_set_halign", 7, 0}, {"draw_set_halign", 1.9, 1}, {"draw_set_halign", -1, 0},
                {"draw_set_valign", 2, 2}, {"draw_set_valign", 3, 0}};
  for (const auto& a : aligns) {
    Real(a.name, {a.value});
    EXPECT_EQ(std::string(a.name) == "draw_set_halign" ? Text_GetHAlign() : Text_GetVAlign(), a.stored)
        << a.name << " " << a.value;
  }
  Real("draw_set_halign", {0});
  Real("draw_set_valign", {0});
  Real("draw_set_font", {0.5});  // floor
  EXPECT_EQ(Text_GetFont(), 0);
  EXPECT_EQ(Real("string_width", {10}), 8);  // "10": shifts 3 and 5
  Real("draw_set_font", {4});  // no such font: the default one
  EXPECT_EQ(Text_GetFont(), -1);
  EXPECT_EQ(Real("string_width", {1.5}), Text_Width("1.50", -1, -1));
  EXPECT_GT(Real("string_width", {1.5}), 0);
  EXPECT_EQ(Real("string_height_ext", {2, 20, -1}), Text_Height("2", 20, -1));

  // A value that is not a string is drawn as its text, in the draw colour
  // and alpha.
  BatchCapture capture;
  Real("draw_set_colour", {0x0000FF});
  Real("draw_set_alpha", {0.5});
  Real("draw_text", {4, 4, 1.5});
  std::vector<CapturedBatch> asValue = capture.Take();
  Text_Draw(4, 4, "1.50", -1, -1, 0x0000FF, 0.5f);
  std::vector<CapturedBatch> asText = capture.Take();
  ASSERT_EQ(asValue.size(), 1u);
  ASSERT_EQ(asText.size(), 1u);
  EXPECT_EQ(Positions(asValue[0]), Positions(asText[0]));
  EXPECT_EQ(asValue[0].v.size(), 24u);  // four glyphs
  EXPECT_EQ(asValue[0].v[0].colour, 0x7FFF0000u);
  Real("draw_text_colour", {4, 4, 5, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000, 1});
  CapturedBatch coloured = capture.One();
  EXPECT_EQ(coloured.v.size(), 6u);  // "5"
  EXPECT_EQ(coloured.v[0].colour, 0xFF00FF00u);
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(SpriteBuiltins, GoldenText) {
  Real("draw_set_colour", {0xFFFFFF});
  Real("draw_text", {1, 0, 12.5});
  Real("draw_set_font", {0});
  Real("draw_text_ext", {40, 2, 1010, -1, 12});  // wrapped at 12 pixels: no spaces, one line
  Real("draw_set_font", {-1});
  Real("draw_text_colour", {1, 16, -3, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1});
  Real("draw_set_halign", {1});
  Real("draw_text_transformed", {32, 30, 7, 2, 2, 0});
  Real("draw_set_halign", {0});
  Real("draw_text_transformed_colour", {6, 50, 42, 1, 1, 30, 0x00FFFF, 0x00FFFF, 0xFF00FF, 0xFF00FF, 1});
  Real("draw_text_ext_transformed", {44, 40, 10, 10, -1, 1, 2, -15});
  std::vector<uint32_t> s = Screen();
  EXPECT_TRUE(log.empty()) << log;
  ExpectMatchesGolden("drawing_text", s, kSize, kSize, 2, "Graphics/golden");
}
