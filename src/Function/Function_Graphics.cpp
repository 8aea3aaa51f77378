// The draw-state, colour, blend and clearing built-ins. Each converts its
// arguments and calls one operation of the draw state or the device; results
// are real 0 unless a row says otherwise.
#include "Function/Function_Graphics.h"

#include "Value/Value_Error.h"
#include "Function/Function_Graphics_Args.h"
#include "Image/Image_Colour.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Room/Room_Draw.h"

using namespace graphics_args;


// Gives scripts the current colour and alpha, blending, alpha test and clearing, plus colour
// arithmetic that touches no draw state. Nothing is stored here: setters pass converted values to
// the draw state, the device or the room, and getters read them back. This first function is a way
// in for C++ callers and sets the same blend mode as the script call. Registration is split in
// two: one call adds the state rows together with shapes, textures, text and sprites, while the
// rows that go with 3D have a separate call.
void draw_set_blend_mode_direct(int32_t mode) { Graphics_SetBlendMode(mode); }

namespace {

// Returning void lets a built-in report and leave in one statement: return Report(...).
void Report(const char* text) { Code_Error_Report(text, false); }

// --- Draw state and colour -------------------------------------------------------------

BUILTIN(F_DrawSetColour) {
  Value_SetReal(result, 0);
  // The fraction is dropped, then only the low 32 bits are kept.
  Draw_SetColour(static_cast<uint32_t>(Trunc(args, 0)));
}

BUILTIN(F_DrawSetAlpha) {
  Value_SetReal(result, 0);
  Draw_SetAlpha(Float(args, 0));
}

// The mask hides the top byte, so a script gets a plain 24-bit colour: 0xFF0000FF reads back as
// 255.
BUILTIN(F_DrawGetColour) { Value_SetReal(result, Draw_GetColour() & 0xFFFFFFu); }

BUILTIN(F_DrawGetAlpha) { Value_SetReal(result, Draw_GetAlpha()); }

// The parts are not masked: make_colour_rgb(256, 0, 0) is 256.
BUILTIN(F_MakeColourRGB) {
  Value_SetReal(result, 0);
  // Red is the lowest part: (1, 2, 3) gives 1 + 512 + 196608 = 197121. The sum is made in 64 bits,
  // so parts that are too large carry into the next one instead of wrapping at 32 bits.
  const int64_t r = Trunc(args, 0), g = Trunc(args, 1), b = Trunc(args, 2);
  Value_SetReal(result, static_cast<double>(r + g * 256 + b * 65536));
}

BUILTIN(F_MakeColourHSV) {
  Value_SetReal(result, 0);
  // Unlike the RGB version, each part is cut to its low 8 bits: 256 becomes 0 and -1 becomes 255.
  Value_SetReal(result, Colour_FromHSV(Int(args, 0) & 0xFF, Int(args, 1) & 0xFF, Int(args, 2) & 0xFF));
}

// 32-bit signed division and remainder: a negative colour gives parts in
// -255..0.
int32_t ColourPart(int32_t colour, int32_t divisor) { return (colour / divisor) % 256; }

// Divisor 1 leaves the colour as it is, so the remainder alone picks the lowest byte: 197121 gives
// 1. For -1 the answer is -1, while green and blue give 0.
BUILTIN(F_ColourGetRed) {
  Value_SetReal(result, 0);
  Value_SetReal(result, ColourPart(Int(args, 0), 1));
}

// 197121 / 256 is 770, and 770 % 256 gives 2.
BUILTIN(F_ColourGetGreen) {
  Value_SetReal(result, 0);
  Value_SetReal(result, ColourPart(Int(args, 0), 256));
}

// 197121 / 65536 gives 3. The remainder by 256 then removes whatever a larger colour holds above
// its blue byte.
BUILTIN(F_ColourGetBlue) {
  Value_SetReal(result, 0);
  Value_SetReal(result, ColourPart(Int(args, 0), 65536));
}

// 0 hue, 1 saturation, 2 value.
void HSVPart(ScriptValue* result, ScriptValue* args, int part) {
  Value_SetReal(result, 0);
  int hsv[3];
  // All three parts are worked out on each call and one is returned. The part is used as an index
  // without a check, so callers must pass 0, 1 or 2.
  Colour_ToHSV(static_cast<uint32_t>(Int(args, 0)), &hsv[0], &hsv[1], &hsv[2]);
  Value_SetReal(result, hsv[part]);
}

BUILTIN(F_ColourGetHue) { HSVPart(result, args, 0); }
BUILTIN(F_ColourGetSaturation) { HSVPart(result, args, 1); }
BUILTIN(F_ColourGetValue) { HSVPart(result, args, 2); }

BUILTIN(F_MergeColour) {
  Value_SetReal(result, 0);
  Value_SetReal(result, Colour_Merge(static_cast<uint32_t>(Colour(args, 0)), static_cast<uint32_t>(Colour(args, 1)),
                                     Float(args, 2)));
}

// --- Blending, alpha test and clearing ------------------------------------------------

BUILTIN(F_DrawSetBlendMode) {
  Value_SetReal(result, 0);
  // Colour is used here just to turn the argument into an integer; the value is a blend mode, not
  // a colour.
  Graphics_SetBlendMode(Colour(args, 0));
}

BUILTIN(F_DrawSetBlendModeExt) {
  Value_SetReal(result, 0);
  Graphics_SetBlendModeExt(Colour(args, 0), Colour(args, 1));
}

BUILTIN(F_DrawSetColourWriteEnable) {
  Value_SetReal(result, 0);
  // All four switches are written on each call, so a script can't change one channel and leave the
  // others alone.
  Graphics_SetColourWriteEnable(Above(args, 0), Above(args, 1), Above(args, 2), Above(args, 3));
}

BUILTIN(F_DrawSetAlphaTest) {
  Value_SetReal(result, 0);
  Graphics_SetAlphaTest(Above(args, 0));
}

BUILTIN(F_DrawGetAlphaTest) { Value_SetReal(result, Graphics_GetAlphaTest() ? 1 : 0); }

BUILTIN(F_DrawSetAlphaTestRefValue) {
  Value_SetReal(result, 0);
  Graphics_SetAlphaTestRef(Int(args, 0));
}

BUILTIN(F_DrawGetAlphaTestRefValue) { Value_SetReal(result, Graphics_GetAlphaTestRef()); }

BUILTIN(F_DrawEnableAlphaBlend) {
  Value_SetReal(result, 0);
  // This routine checks its own arguments, and the kind must be known before args[0].real is read.
  // A refused call still answers 0, because the result was set first.
  if (argc != 1) return Report("Illegal argument count");
  if (args[0].Kind() != VALUE_REAL) return Report("Illegal argument type: true/false expected");
  // The number is passed on as an integer and not reduced to 0 or 1: 2 reaches the render state as
  // 2.
  Graphics_SetRenderState(RS_ALPHABLEND, static_cast<uint32_t>(Real_ToInt32(args[0].real)));
}

BUILTIN(F_DrawTextureFlush) {
  Value_SetReal(result, 0);
  GraphicsFlush();
}

BUILTIN(F_DrawClear) {
  Value_SetReal(result, 0);
  // The top byte is forced to FF, so this clear is opaque whatever the script passes: 255 becomes
  // 0xFF0000FF. F_DrawClearAlpha takes the alpha as an argument of its own instead.
  Draw_Clear(static_cast<uint32_t>(Colour(args, 0)) | 0xFF000000u);
}

BUILTIN(F_DrawClearAlpha) {
  Value_SetReal(result, 0);
  Draw_ClearAlpha(static_cast<uint32_t>(Colour(args, 0)), Float(args, 1));
}

// --- Switches with checked arguments --------------------------------------------------

BUILTIN(F_ShaderEnableCornerId) {
  // The answer is -1 even when the switch is set, so a script can't tell success from refusal by
  // the result.
  Value_SetReal(result, -1);
  if (argc != 1) return Report("draw_enable_corner_id: Illegal argument count");
  if (args[0].Kind() != VALUE_REAL) return Report("draw_enable_corner_id: Illegal argument type");
  // Exactly 0.5 switches it off; only larger values switch it on.
  Graphics_EnableCornerId(args[0].real > 0.5);
}

BUILTIN(F_DrawEnableDrawevent) {
  Value_SetReal(result, 0);
  // args[0].real may be read only after this passes; otherwise the draw flag stays unchanged and
  // the answer is 0.
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  Room_SetDrawFlag(Flag_IsTrue(args[0].real));
}

BUILTIN(F_DrawEnableSwfAa) {
  Value_SetReal(result, 0);
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  Draw_SetVectorAntiAlias(Flag_IsTrue(args[0].real));
}

BUILTIN(F_DrawSetSwfAaLevel) {
  Value_SetReal(result, 0);
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  // The level is handed on as given, with no range test at this point.
  Draw_SetVectorAntiAliasLevel(static_cast<float>(args[0].real));
}

// Any argument: reported, and no result.
BUILTIN(F_DrawGetSwfAaLevel) {
  if (argc != 0) return Report("Illegal argument count");
  Value_SetReal(result, Draw_VectorAntiAliasLevel);
}

}  // namespace

// The color and colour spellings share one function, so a change to a body reaches both names. A
// new row of this sort needs both spellings.
void Function_Graphics_RegisterState() {
  static const BuiltinEntry entries[] = {
      {"draw_set_color", F_DrawSetColour, 1},
      {"draw_set_colour", F_DrawSetColour, 1},
      {"draw_set_alpha", F_DrawSetAlpha, 1},
      {"draw_get_color", F_DrawGetColour, 0},
      {"draw_get_colour", F_DrawGetColour, 0},
      {"draw_get_alpha", F_DrawGetAlpha, 0},
      {"make_color", F_MakeColourRGB, 3},
      {"make_colour", F_MakeColourRGB, 3},
      {"make_color_rgb", F_MakeColourRGB, 3},
      {"make_colour_rgb", F_MakeColourRGB, 3},
      {"make_color_hsv", F_MakeColourHSV, 3},
      {"make_colour_hsv", F_MakeColourHSV, 3},
      {"color_get_red", F_ColourGetRed, 1},
      {"colour_get_red", F_ColourGetRed, 1},
      {"color_get_green", F_ColourGetGreen, 1},
      {"colour_get_green", F_ColourGetGreen, 1},
      {"color_get_blue", F_ColourGetBlue, 1},
      {"colour_get_blue", F_ColourGetBlue, 1},
      {"color_get_hue", F_ColourGetHue, 1},
      {"colour_get_hue", F_ColourGetHue, 1},
      {"color_get_saturation", F_ColourGetSaturation, 1},
      {"colour_get_saturation", F_ColourGetSaturation, 1},
      {"color_get_value", F_ColourGetValue, 1},
      {"colour_get_value", F_ColourGetValue, 1},
      {"merge_color", F_MergeColour, 3},
      {"merge_colour", F_MergeColour, 3},

      {"draw_set_blend_mode", F_DrawSetBlendMode, 1},
      {"draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2},
      {"draw_set_color_write_enable", F_DrawSetColourWriteEnable, 4},
      {"draw_set_colour_write_enable", F_DrawSetColourWriteEnable, 4},
      {"draw_set_alpha_test", F_DrawSetAlphaTest, 1},
      {"draw_get_alpha_test", F_DrawGetAlphaTest, 0},
      {"draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRefValue, 1},
      {"draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRefValue, 0},
      {"draw_clear", F_DrawClear, 1},
      {"draw_clear_alpha", F_DrawClearAlpha, 2},
      BuiltinCountBy({"shader_enable_corner_id", F_ShaderEnableCornerId, 1}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"draw_enable_drawevent", F_DrawEnableDrawevent, 1}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"draw_enable_swf_aa", F_DrawEnableSwfAa, 1}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"draw_set_swf_aa_level", F_DrawSetSwfAaLevel, 1}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"draw_get_swf_aa_level", F_DrawGetSwfAaLevel, 0}, BUILTIN_COUNT_ROUTINE),
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL_ZERO);
}

// Function_Graphics_Register does not call this, so these three names exist only if the caller
// also runs it. Two of them are the same switch under different names.
void Function_Graphics_RegisterWith3D() {
  static const BuiltinEntry entries[] = {
      BuiltinCountBy({"draw_enable_alphablend", F_DrawEnableAlphaBlend, 1}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"Vexa_EnableAlphaBlend", F_DrawEnableAlphaBlend, 1}, BUILTIN_COUNT_ROUTINE),
      {"draw_texture_flush", F_DrawTextureFlush, 0},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL_ZERO);
}

// Adds the state rows and the four other drawing groups, but not the rows that go with 3D.
void Function_Graphics_Register() {
  Function_Graphics_RegisterState();
  Function_Graphics_RegisterShapes();
  Function_Graphics_RegisterTextures();
  Function_Graphics_RegisterText();
  Function_Graphics_RegisterSprites();
}
