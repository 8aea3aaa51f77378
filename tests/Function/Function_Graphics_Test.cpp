// The drawing built-ins: registration, conversions, results, messages, and
// the vertices they reach the batch with.
#include "Function/Function_Graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Function/Function_TestSupport.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_DrawPrimitive.h"
#include "Font/Font_Text.h"
#include "Graphics/Graphics_DrawCapture.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"
#include "Room/Room_Draw.h"

namespace {

// Call takes script values, so a test that mixes numbers with strings or pointers, or passes a
// wrong count, wraps its numbers here. Real takes plain doubles.
ScriptValue R(double d) { return Value_MakeReal(d); }

// Fixture that fills the function table with the graphics built-ins through both registration
// calls and resets the draw state. TearDown puts back the globals its tests change, because hooks,
// render states, the draw flag and fonts would otherwise carry over into the next test.
class GraphicsBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Graphics_Register();
    Function_Graphics_RegisterWith3D();
    Draw_Reset();
  }
  void TearDown() override {
    // Flushing comes first, while the hooks and the vertex batch still exist. Removing them
    // earlier would leave queued vertices to be flushed without them.
    GraphicsFlush();
    Graphics_ClearHooks();
    VertexBatch_Shutdown();
    Graphics_ResetRenderStates();
    DrawFlag = true;
    Text_Reset();
    BuiltinTest::TearDown();
  }
  // Looks for the text and then clears the errors, so each check sees only what was logged since
  // the previous one. The search result has to be taken before the clearing.
  bool Reported(const std::string& text) {
    const bool found = LogHas(log, text);
    ClearErrors();
    return found;
  }
};

}  // namespace

TEST_F(GraphicsBuiltins, EveryRowIsRegisteredOnceWithItsArgumentCount) {
  // Both spellings of a name are separate table entries, so each needs its own row with the same
  // argument count. A newly registered built-in needs a row here too, or the count check below
  // fails.
  const std::pair<const char*, int> rows[] = {
      {"draw_set_color", 1}, {"draw_set_colour", 1}, {"draw_set_alpha", 1}, {"draw_get_color", 0},
      {"draw_get_colour", 0}, {"draw_get_alpha", 0}, {"make_color", 3}, {"make_colour", 3},
      {"make_color_rgb", 3}, {"make_colour_rgb", 3}, {"make_color_hsv", 3}, {"make_colour_hsv", 3},
      {"color_get_red", 1}, {"colour_get_red", 1}, {"color_get_green", 1}, {"colour_get_green", 1},
      {"color_get_blue", 1}, {"colour_get_blue", 1}, {"color_get_hue", 1}, {"colour_get_hue", 1},
      {"color_get_saturation", 1}, {"colour_get_saturation", 1}, {"color_get_value", 1},
      {"colour_get_value", 1}, {"merge_color", 3}, {"merge_colour", 3}, {"draw_set_blend_mode", 1},
      {"draw_set_blend_mode_ext", 2}, {"draw_set_color_write_enable", 4}, {"draw_set_colour_write_enable", 4},
      {"draw_set_alpha_test", 1}, {"draw_get_alpha_test", 0}, {"draw_set_alpha_test_ref_value", 1},
      {"draw_get_alpha_test_ref_value", 0}, {"draw_enable_alphablend", 1}, {"Vexa_EnableAlphaBlend", 1},
      {"draw_texture_flush", 0}, {"draw_clear", 1}, {"draw_clear_alpha", 2}, {"shader_enable_corner_id", 1},
      {"draw_enable_drawevent", 1}, {"draw_enable_swf_aa", 1}, {"draw_set_swf_aa_level", 1},
      {"draw_get_swf_aa_level", 0}, {"draw_point", 2}, {"draw_point_color", 3}, {"draw_point_colour", 3},
      {"draw_line", 4}, {"draw_line_width", 5}, {"draw_line_color", 6}, {"draw_line_colour", 6},
      {"draw_line_width_color", 7}, {"draw_line_width_colour", 7}, {"draw_rectangle", 5},
      {"draw_rectangle_color", 9}, {"draw_rectangle_colour", 9}, {"draw_roundrect", 5}, {"draw_roundrect_ext", 7},
      {"draw_roundrect_color", 7}, {"draw_roundrect_colour", 7}, {"draw_roundrect_color_ext", 9},
      {"draw_roundrect_colour_ext", 9}, {"draw_triangle", 7}, {"draw_triangle_color", 10},
      {"draw_triangle_colour", 10}, {"draw_circle", 4}, {"draw_circle_color", 6}, {"draw_circle_colour", 6},
      {"draw_ellipse", 5}, {"draw_ellipse_color", 7}, {"draw_ellipse_colour", 7}, {"draw_arrow", 5},
      {"draw_button", 5}, {"draw_healthbar", 11}, {"draw_set_circle_precision", 1}, {"draw_path", 4},
      {"draw_primitive_begin", 1}, {"draw_primitive_begin_texture", 2}, {"draw_vertex", 2},
      {"draw_vertex_color", 4}, {"draw_vertex_colour", 4}, {"draw_vertex_texture", 4},
      {"draw_vertex_texture_color", 6}, {"draw_vertex_texture_colour", 6}, {"draw_primitive_end", 0},
      {"sprite_get_texture", 2}, {"sprite_get_uvs", 2}, {"background_get_uvs", 2}, {"font_get_uvs", 2},
      {"background_get_texture", 1}, {"font_get_texture", 1}, {"texture_exists", 1}, {"texture_get_width", 1},
      {"texture_get_height", 1}, {"texture_set_interpolation", 1}, {"texture_set_interpolation_ext", 2},
      {"texture_set_blending", 1}, {"texture_set_repeat", 1}, {"texture_set_repeat_ext", 2},
      {"texture_preload", 1}, {"texture_set_priority", 2}, {"draw_set_font", 1}, {"draw_set_halign", 1},
      {"draw_set_valign", 1}, {"string_width", 1}, {"string_height", 1}, {"string_width_ext", 3},
      {"string_height_ext", 3}, {"draw_text", 3}, {"draw_text_ext", 5}, {"draw_text_transformed", 6},
      {"draw_text_ext_transformed", 8}, {"draw_text_color", 8}, {"draw_text_colour", 8},
      {"draw_text_transformed_color", 11}, {"draw_text_transformed_colour", 11}, {"draw_text_ext_color", 10},
      {"draw_text_ext_colour", 10}, {"draw_text_ext_transformed_color", 13},
      {"draw_text_ext_transformed_colour", 13}, {"draw_self", 0}, {"draw_sprite", 4}, {"draw_sprite_ext", 9},
      {"draw_sprite_pos", 11}, {"draw_sprite_part", 8}, {"draw_sprite_part_ext", 12},
      {"draw_sprite_general", 16}, {"draw_sprite_stretched", 6}, {"draw_sprite_stretched_ext", 8},
      {"draw_sprite_tiled", 4}, {"draw_sprite_tiled_ext", 8}, {"draw_background", 3},
      {"draw_background_ext", 8}, {"draw_background_part", 7}, {"draw_background_part_ext", 11},
      {"draw_background_general", 15}, {"draw_background_stretched", 5}, {"draw_background_stretched_ext", 7},
      {"draw_background_tiled", 3}, {"draw_background_tiled_ext", 7},
  };
  // Together with the check that each name occurs exactly once, equal totals mean that the table
  // holds no entry beyond these rows.
  EXPECT_EQ(Code_Function_Count, static_cast<int>(std::size(rows)));
  for (const auto& [name, argc] : rows) {
    int index;
    // This has to be an ASSERT: if the name is not found, index has no value that the next check
    // could use.
    ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
    EXPECT_EQ(Code_Function_GetArgCount(index), argc) << name;
    int entries = 0;
    // Code_Function_Find yields a single index and would not show a name registered twice, so the
    // whole table is scanned and the matches are added up.
    for (int i = 0; i < Code_Function_Count; ++i) entries += std::strcmp(Code_Function_Table[i].name, name) == 0;
    EXPECT_EQ(entries, 1) << name;
  }
}

// A script colour holds red in the low byte, green in the next and blue in the third. For example,
// 657164 is 10 * 65536 + 7 * 256 + 12, so its blue is 10. Negative colours keep their sign: the
// red of -1 is -1, not 255. Merging black and white at 0.5 gives 127.5 for each part, which ends
// as 128, so the result is 0x808080 or 8421504.
TEST_F(GraphicsBuiltins, ColourArithmetic) {
  struct Case {
    const char* name;
    std::initializer_list<double> args;
    double expected;
  } cases[] = {
      {"make_colour_rgb", {255, 255, 255}, 16777215},
      {"make_colour_rgb", {256, 0, 0}, 256},  // the parts are not masked
      {"make_color", {1.9, 2.9, 3.9}, 1 + 2 * 256 + 3 * 65536},  // truncated
      {"make_colour_rgb", {-1, 0, 0}, -1},
      {"make_colour_hsv", {0, 255, 255}, 0x0000FF},
      {"make_color_hsv", {256, 255, 255}, 0x0000FF},  // low 8 bits of each part
      {"make_colour_hsv", {0, 0, 128}, 0x808080},
      {"colour_get_red", {-1}, -1},
      {"colour_get_blue", {657164}, 10},
      {"color_get_green", {0x123456}, 0x34},
      {"colour_get_red", {0x123456}, 0x56},
      {"colour_get_red", {2.5}, 2},  // rounded, halves to even
      {"colour_get_green", {-256}, -1},
      {"colour_get_value", {0x000080}, 128},
      {"colour_get_saturation", {0x808080}, 0},
      {"colour_get_hue", {0x0000FF}, 0},
      {"merge_colour", {0, 16777215, 0.5}, 8421504},
      {"merge_color", {0x0000FF, 0xFF0000, 0}, 0x0000FF},
      {"merge_colour", {0x0000FF, 0xFF0000, 1}, 0xFF0000},
  };
  for (const Case& c : cases) {
    // The trace names the built-in in a failure message, which would otherwise point at the same
    // line for every row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Real(c.name, c.args), c.expected);
  }
  EXPECT_TRUE(log.empty()) << log;
}

// Conversions differ from one built-in to the next: some truncate, some round and some compare
// with 0.5. The fractional arguments are picked so that a different conversion would give a
// different state.
TEST_F(GraphicsBuiltins, DrawStateAndBlendConversions) {
  Real("draw_set_colour", {1.6});  // truncated
  // The draw state keeps alpha, red, green, blue from the high byte down, while a script colour
  // has red lowest. Script colour 1 therefore lands in the red byte as 0x01, below an alpha of
  // 0xFF.
  EXPECT_EQ(Draw_State.colour, 0xFF010000u);
  Real("draw_set_alpha", {0.5});
  // Setting the colour after the alpha shows that the alpha byte survives: 0.5 * 255 is 127.5,
  // stored as 127, and is read back below as 127 / 255.
  Real("draw_set_color", {0x00FF00});
  EXPECT_EQ(Real("draw_get_colour", {}), 0x00FF00);  // without the alpha byte
  EXPECT_FLOAT_EQ(Real("draw_get_alpha", {}), 127.0f / 255.0f);
  EXPECT_EQ(Call("draw_set_alpha", {R(1)}).Kind(), VALUE_REAL);  // results are real 0

  // The mode is rounded, not truncated: 1.6 selects mode 2 and 1.4 selects mode 1. Truncation
  // would give mode 1 for both.
  Real("draw_set_blend_mode", {1.6});  // mode 2: inverse source colour as destination
  EXPECT_EQ(Graphics_States.GetState(RS_DESTBLEND), 4u);
  Real("draw_set_blend_mode", {1.4});  // mode 1: one
  EXPECT_EQ(Graphics_States.GetState(RS_DESTBLEND), 2u);
  draw_set_blend_mode_direct(0);
  EXPECT_EQ(Graphics_States.GetState(RS_DESTBLEND), 6u);
  // 2.5 goes down to 2 and 3.5 goes up to 4. Truncation would leave 3 as the destination, and
  // rounding halves up would make the source 3.
  Real("draw_set_blend_mode_ext", {2.5, 3.5});  // halves to even
  EXPECT_EQ(Graphics_States.GetState(RS_SRCBLEND), 2u);
  EXPECT_EQ(Graphics_States.GetState(RS_DESTBLEND), 4u);
  // Each argument that is on adds its own bit. The first gives 1 and the third, 0.51, gives 4,
  // while the second sits exactly on 0.5 and stays off.
  Real("draw_set_colour_write_enable", {1, 0.5, 0.51, 0});  // above 0.5 only
  EXPECT_EQ(Graphics_States.GetState(RS_COLOURWRITE), 1u | 4u);
  Real("draw_set_alpha_test", {0.5});
  EXPECT_EQ(Real("draw_get_alpha_test", {}), 0);
  Real("draw_set_alpha_test", {0.6});
  EXPECT_EQ(Real("draw_get_alpha_test", {}), 1);
  // The half does not round up: 40.5 is stored as 40.
  Real("draw_set_alpha_test_ref_value", {40.5});
  EXPECT_EQ(Real("draw_get_alpha_test_ref_value", {}), 40);
  // The precision is brought down to a multiple of 4, so 30 becomes 28.
  Real("draw_set_circle_precision", {30});
  EXPECT_EQ(Draw_State.circlePrecision, 28);
  Real("draw_enable_alphablend", {0.9});  // truncated
  EXPECT_EQ(Graphics_States.GetState(RS_ALPHABLEND), 0u);
  Real("Vexa_EnableAlphaBlend", {1});
  EXPECT_EQ(Graphics_States.GetState(RS_ALPHABLEND), 1u);
  EXPECT_TRUE(log.empty()) << log;
}

// These built-ins check argument count and kind themselves, so the test goes through Call with
// deliberately wrong lists. Each message is taken with Reported before the next call, which keeps
// one failure from satisfying a later check.
TEST_F(GraphicsBuiltins, CheckedSwitchesAndTheirMessages) {
  // The text looks like a number on purpose: a string is refused by its kind, whatever it
  // contains.
  ScriptValue text = MakeString("1");
  // draw_enable_alphablend
  EXPECT_EQ(Call("draw_enable_alphablend", {R(1), R(1)}).real, 0);
  EXPECT_TRUE(Reported("Illegal argument count"));
  EXPECT_EQ(Call("draw_enable_alphablend", {text}).real, 0);
  EXPECT_TRUE(Reported("Illegal argument type: true/false expected"));
  // shader_enable_corner_id: result -1 either way
  EXPECT_EQ(Call("shader_enable_corner_id", {}).real, -1);
  EXPECT_TRUE(Reported("draw_enable_corner_id: Illegal argument count"));
  EXPECT_EQ(Call("shader_enable_corner_id", {text}).real, -1);
  EXPECT_TRUE(Reported("draw_enable_corner_id: Illegal argument type"));
  // The corner id switch needs a value above 0.5, so 0.6 turns it on and exactly 0.5 turns it off.
  // The draw event switch further down differs, since 0.5 already turns that one on.
  EXPECT_EQ(Call("shader_enable_corner_id", {R(0.6)}).real, -1);
  EXPECT_TRUE(Graphics_CornerIdEnabled);
  Call("shader_enable_corner_id", {R(0.5)});
  EXPECT_FALSE(Graphics_CornerIdEnabled);
  // draw_enable_drawevent: a wrong kind changes nothing
  Call("draw_enable_drawevent", {text});
  EXPECT_TRUE(Reported("Illegal argument type"));
  EXPECT_TRUE(DrawFlag);
  Call("draw_enable_drawevent", {R(0.49)});
  EXPECT_FALSE(DrawFlag);
  Call("draw_enable_drawevent", {R(0.5)});
  EXPECT_TRUE(DrawFlag);
  Call("draw_enable_drawevent", {});
  EXPECT_TRUE(Reported("Illegal argument count"));
  // The anti-aliasing of vector sprites
  Call("draw_enable_swf_aa", {R(1)});
  EXPECT_TRUE(Draw_VectorAntiAlias);
  Call("draw_enable_swf_aa", {text});
  EXPECT_TRUE(Reported("Illegal argument type"));
  EXPECT_TRUE(Draw_VectorAntiAlias);
  // The level is clamped to the range 0 to 1, so 3 reads back as 1 and -2 as 0. A value inside the
  // range, such as 0.25, comes back unchanged.
  Call("draw_set_swf_aa_level", {R(3)});
  EXPECT_EQ(Real("draw_get_swf_aa_level", {}), 1.0);
  Call("draw_set_swf_aa_level", {R(-2)});
  EXPECT_EQ(Real("draw_get_swf_aa_level", {}), 0.0);
  Call("draw_set_swf_aa_level", {R(0.25)});
  EXPECT_EQ(Real("draw_get_swf_aa_level", {}), 0.25);
  EXPECT_EQ(Call("draw_get_swf_aa_level", {R(1)}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(Reported("Illegal argument count"));
  // This fixture's TearDown does not itself reset the two anti-aliasing settings, so the test sets
  // them to off and level 1 before it ends.
  Call("draw_enable_swf_aa", {R(0)});
  Call("draw_set_swf_aa_level", {R(1)});
  // Too few arguments anywhere: reported, nothing read beyond them.
  Call("draw_rectangle", {R(1), R(2)});
  EXPECT_TRUE(Reported("Illegal argument count"));
  ReleaseValue(&text);
}

TEST_F(GraphicsBuiltins, PathsAreLineStripsOfTheBuilder) {
  // The capture receives the batches drawn during the test. One() expects a single batch, while
  // Take() hands over however many there are.
  BatchCapture capture;
  Call("draw_set_colour", {R(0x00FF00)});
  CPath* p = Path_Get(Path_Add());
  // The path is left open so that its length is just the 40 pixels between its two points.
  p->SetClosed(false);
  p->AddPoint(0, 0, 100);
  p->AddPoint(40, 0, 100);  // 40 long: 11 points, one every 4 pixels
  // Index 0.4 selects path 0. With the last argument 0 the path is relative: its first point moves
  // to (10, 20), and its end at (40, 0) moves by the same amount to (50, 20).
  Call("draw_path", {R(0.4), R(10), R(20), R(0)});  // path 0, moved to start at (10, 20)
  CapturedBatch b = capture.One();
  EXPECT_EQ(b.kind, PRIM_LINESTRIP);
  ASSERT_EQ(b.v.size(), 11u);
  EXPECT_EQ(Positions(b)[0], (XYC{10, 20, 0xFF00FF00u}));  // no offset, the draw colour
  EXPECT_EQ(Positions(b)[10], (XYC{50, 20, 0xFF00FF00u}));
  // A last argument of 0.5 already counts as true. The position is then ignored and the second
  // point stays at x = 4, one step along the path.
  Call("draw_path", {R(0), R(10), R(20), R(0.5)});  // absolute
  EXPECT_EQ(Positions(capture.One())[1], (XYC{4, 0, 0xFF00FF00u}));
  EXPECT_TRUE(log.empty()) << log;
  Call("draw_path", {R(1), R(0), R(0), R(0)});
  EXPECT_TRUE(Reported("Trying to drawn non-existing path."));
  // The fixture does not itself free paths, so the test has to. A path left behind would also
  // shift the indices that later tests rely on.
  Path_Free();
}

TEST_F(GraphicsBuiltins, ShapesReachTheBatch) {
  BatchCapture capture;
  Call("draw_set_colour", {R(0x0000FF)});
  Call("draw_point", {R(10), R(20)});
  // A point is drawn one pixel further right and down than asked, so (10, 20) arrives as (11, 21).
  // Script red 0x0000FF becomes 0xFFFF0000 in the vertex.
  EXPECT_EQ(Positions(capture.One()), (std::vector<XYC>{{11, 21, 0xFFFF0000u}}));
  // Colours are narrowed to floats and rounded: 255.5 is 256 (green 1).
  Call("draw_rectangle_colour", {R(0), R(0), R(10), R(10), R(255.5), R(0xFF00), R(0xFF0000), R(0xFFFFFF), R(0)});
  CapturedBatch rc = capture.One();
  EXPECT_EQ(rc.kind, PRIM_TRIANGLEFAN);
  EXPECT_EQ(Positions(rc)[0], (XYC{0, 0, 0xFF000100u}));
  EXPECT_EQ(Positions(rc)[2], (XYC{11.01f, 11.01f, 0xFF0000FFu}));
  // The outline flag is on from 0.5 upward. An outlined rectangle arrives as two batches, so
  // Take() is used here instead of One().
  Call("draw_rectangle", {R(0), R(0), R(10), R(10), R(0.5)});  // outline flag at 0.5
  EXPECT_EQ(capture.Take().size(), 2u);
  // draw_roundrect's corners are 10 by 10.
  Call("draw_roundrect", {R(0), R(0), R(40), R(40), R(0)});
  CapturedBatch rr = capture.One();
  EXPECT_NEAR(rr.v[1].y, rr.v[0].y + 15.005f, 1e-4f);  // half height - radius / 2, beside the centre
  // draw_healthbar's middle colour is the even mix of the lowest and highest.
  Call("draw_healthbar", {R(0), R(0), R(100), R(10), R(50), R(0), R(0x0000FF), R(0x00FF00), R(0), R(0), R(0)});
  EXPECT_EQ(capture.One().v[0].colour, 0xFF808000u);
  // The primitive builder through its built-ins.
  Call("draw_primitive_begin", {R(4.5)});  // colour conversion: 4
  Call("draw_vertex", {R(1), R(2)});
  Call("draw_vertex_colour", {R(3), R(4), R(0x00FF00), R(0.5)});
  Call("draw_vertex_texture_colour", {R(5), R(6), R(0.5), R(0.5), R(0xFF0000), R(1)});
  Call("draw_primitive_end", {});
  EXPECT_EQ(Positions(capture.One()),
            (std::vector<XYC>{{1, 2, 0xFFFF0000u}, {3, 4, 0x7F00FF00u}, {5, 6, 0xFF0000FFu}}));
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(GraphicsBuiltins, TextureValuesAndTheBuilder) {
  BatchCapture capture;
  // The entry lives on this test's stack, so it must be unregistered before the test returns.
  // Otherwise the registry would keep a pointer to a dead object.
  const TPageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0};
  TPage_Register(&entry);
  ScriptValue handle = Value_MakeUndefined();
  Value_SetPointer(&handle, const_cast<TPageEntry*>(&entry));
  // Handles are no texture of the table.
  EXPECT_EQ(Call("texture_get_width", {handle}).real, 1);
  EXPECT_EQ(Call("texture_get_height", {handle}).real, 1);
  EXPECT_EQ(Call("texture_exists", {handle}).real, 0);
  EXPECT_EQ(Real("texture_exists", {-1}), 0);
  // A size query for an index without a texture answers 1, not 0.
  EXPECT_EQ(Real("texture_get_width", {3}), 1);
  // A pointer value keeps all its bits on the way to the builder.
  Call("draw_primitive_begin_texture", {R(5), handle});
  EXPECT_EQ(Draw_Primitive.pageEntry, &entry);
  EXPECT_TRUE(log.empty()) << log;
  // A made-up number is refused as fatal.
  Call("draw_primitive_begin_texture", {R(5), R(123456789)});
  // This check reads the log with LogHas because Reported clears it, and the next line still needs
  // the same log entry.
  EXPECT_TRUE(LogHas(log, "FATAL "));
  EXPECT_TRUE(Reported("Illegal texture supplied."));
  // A small number that looks like an index is refused as well when no texture has it.
  Call("draw_primitive_begin_texture", {R(5), R(7)});
  EXPECT_TRUE(Reported("Illegal texture supplied."));
  ScriptValue text = MakeString("x");
  Call("draw_primitive_begin_texture", {R(5), text});
  EXPECT_TRUE(Reported("incorrect type expecting a Number or Pointer"));  // then -1: no texture
  ReleaseValue(&text);
  TPage_Unregister(&entry);
}

TEST_F(GraphicsBuiltins, TextOfDrawnValues) {
  // Taken before anything is allocated. The last check compares against it, so each text and
  // string made in between has to be freed.
  const int64_t blocks = MemoryManager_Stats().liveBlocks;
  struct {
    ScriptValue value;
    const char* text;
  } cases[] = {{R(5), "5"}, {R(1.5), "1.50"}, {R(-0.25), "-0.25"}, {Value_MakeUndefined(), "undefined"}};
  for (const auto& c : cases) {
    // The caller owns the returned text and frees it with MEM_FREE. Whole numbers print without
    // decimals and the fractions here with two, so 1.5 becomes 1.50.
    char* t = Draw_ValueToText(&c.value);
    EXPECT_STREQ(t, c.text);
    MEM_FREE(t);
  }
  // Longer than the first 1,024 bytes: whole.
  std::string longText(3000, 'a');
  ScriptValue s = MakeString(longText.c_str());
  char* t = Draw_ValueToText(&s);
  EXPECT_EQ(std::string(t), longText);
  MEM_FREE(t);
  // Every text built-in takes a value of any kind.
  Call("draw_text", {R(0), R(0), R(1.5)});
  Call("draw_text_ext_transformed_colour",
       {R(0), R(0), s, R(-1), R(-1), R(1), R(1), R(0), R(0), R(0), R(0), R(0), R(1)});
  EXPECT_EQ(Call("string_width", {R(12)}).Kind(), VALUE_REAL);
  EXPECT_TRUE(log.empty()) << log;
  ReleaseValue(&s);
  // The font has to go before the blocks are counted. The reset in TearDown would come too late
  // for this comparison.
  Text_Reset();  // the default font, made by the first text drawn
  EXPECT_EQ(MemoryManager_Stats().liveBlocks, blocks);
}

// No sprite, background or font is created here, so each index refers to nothing. Reported clears
// the log after every row, which stops a row from passing on the message of the one before.
TEST_F(GraphicsBuiltins, ResourcesThatDoNotExist) {
  struct {
    const char* name;
    std::initializer_list<double> args;
    const char* message;
  } cases[] = {
      {"draw_sprite", {0, 0, 0, 0}, "Trying to draw non-existing sprite."},
      {"draw_sprite_ext", {3, -1, 0, 0, 1, 1, 0, 0xFFFFFF, 1}, "Trying to draw non-existing sprite."},
      {"draw_sprite_general", {0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1}, "Trying to draw non-existing sprite."},
      {"draw_background", {0, 0, 0}, "Trying to draw non-existing background."},
      {"draw_background_tiled_ext", {0, 0, 0, 1, 1, 0, 1}, "Trying to draw non-existing background."},
      {"sprite_get_uvs", {0, 0}, "Trying to get texture from non-existing sprite."},
      {"background_get_texture", {0}, "Trying to get texture from non-existing background."},
      {"font_get_uvs", {0, 0}, "trying to get texture from non-existing font"},
  };
  for (const auto& c : cases) {
    Real(c.name, c.args);
    EXPECT_TRUE(Reported(c.message)) << c.name;
  }
  // No result at all for sprite_get_texture.
  EXPECT_EQ(Call("sprite_get_texture", {R(0), R(0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(Reported("Trying to get texture from non-existing sprite."));
}

namespace {
// Adds a 64 by 64 window and a graphics device for tests that need real textures and pixels. The
// window is created before the device and destroyed after it. A failed ASSERT in SetUp skips the
// test body, though TearDown still runs.
class GraphicsBuiltinsOnDevice : public GraphicsBuiltins {
 protected:
  void SetUp() override {
    GraphicsBuiltins::SetUp();
    ASSERT_TRUE(Window_Create(64, 64, "drawing built-ins", 0));
    ASSERT_TRUE(GraphicsDevice_Init());
  }
  void TearDown() override {
    GraphicsDevice_Shutdown();
    Window_Destroy();
    GraphicsBuiltins::TearDown();
  }
  // Reads the whole screen and picks one pixel from rows stored one after another, w pixels each.
  // If the read gives null the result is 0, which matches none of the colours the test looks for.
  uint32_t ScreenPixel(int x, int y) {
    int w = 64, h = 64;
    uint32_t* px = Graphics_ReadScreenPixels(64, 64, 0, 0, &w, &h);
    const uint32_t p = px ? px[y * w + x] : 0;
    MemoryManager_Free(px);
    return p;
  }
};
}  // namespace

TEST_F(GraphicsBuiltinsOnDevice, TexturesOfTheTableAndClearing) {
  TextureEntry* record = nullptr;
  // Sizes are reported as the used share of the device texture: 48 / 64 is 0.75 and 20 / 32 is
  // 0.625.
  const int t = Texture_CreateBlank(48, 20, 0, &record);  // a 64 x 32 device texture
  ASSERT_GE(t, 0);
  EXPECT_EQ(Real("texture_exists", {static_cast<double>(t)}), 1);
  EXPECT_EQ(Real("texture_get_width", {t + 0.7}), 0.75);  // truncated to the index
  EXPECT_EQ(Real("texture_get_height", {static_cast<double>(t)}), 0.625);
  // Preloading and priority have no result to compare, so they are covered by the check further
  // down that the log is still empty.
  Real("texture_preload", {static_cast<double>(t)});
  Real("texture_set_priority", {static_cast<double>(t), 2});
  // Once freed, the index answers like one that never had a texture: it does not exist and its
  // width is 1.
  Texture_Free(t);
  EXPECT_EQ(Real("texture_exists", {static_cast<double>(t)}), 0);
  EXPECT_EQ(Real("texture_get_width", {static_cast<double>(t)}), 1);

  Real("texture_set_interpolation_ext", {1.7, 1});  // stage floor(1.7)
  EXPECT_EQ(Graphics_States.GetSamplerState(1, SS_FILTER), 1u);
  EXPECT_EQ(Graphics_States.GetSamplerState(0, SS_FILTER), 0u);
  // A value of 0.5 already turns interpolation on, and the form without a stage sets every sampler
  // stage, including stage 0, which was still off above.
  Real("texture_set_interpolation", {0.5});
  for (int s = 0; s < SAMPLER_STAGES; ++s) EXPECT_EQ(Graphics_States.GetSamplerState(s, SS_FILTER), 1u) << s;
  Real("texture_set_repeat_ext", {2, 0});
  EXPECT_EQ(Graphics_States.GetSamplerState(2, SS_ADDRESSU), 1u);  // clamp
  Real("texture_set_repeat", {1});
  EXPECT_EQ(Graphics_States.GetSamplerState(2, SS_ADDRESSU), 0u);  // wrap
  EXPECT_TRUE(log.empty()) << log;

  // Clearing and reading pixels both happen between starting and ending the frame, so a frame that
  // fails to start ends the test here.
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  Graphics_SetBlendMode(0);
  // Alpha 0.5 is stored as 0x7F, and script red moves to the red byte of the pixel, giving
  // 0x7FFF0000.
  Real("draw_clear_alpha", {0x0000FF, 0.5});
  EXPECT_EQ(ScreenPixel(3, 3), 0x7FFF0000u);
  // The draw alpha is lowered first so that draw_clear would show it if it used it. The pixel read
  // afterwards has alpha 0xFF regardless.
  Real("draw_set_alpha", {0.25});
  Real("draw_clear", {0x00FF00});  // always opaque
  EXPECT_EQ(ScreenPixel(3, 3), 0xFF00FF00u);
  GraphicsDevice_EndFrame(false);
}
