// The text built-ins: font and alignment, measuring, and the four ways of
// drawing text. The value drawn may be of any kind: a string is drawn as it
// is, anything else as its text (Draw_ValueToText).
#include <cstring>

#include "Value/Value_Error.h"
#include "Value/Value_Text.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Graphics_Args.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_DrawTexture.h"
#include "Font/Font_Text.h"
#include "Platform/MemoryManager.h"

using namespace graphics_args;

char* Draw_ValueToText(const ScriptValue* value) {
  // 1024 bytes is a starting size. Value_ToText gets the address of the pointer, not just the
  // buffer, so the pointer must be read again after the call and no earlier copy of it kept.
  auto* text = static_cast<char*>(MEM_ALLOC(1024));
  Value_ToText(&text, value);
  // Ownership goes to the caller, who releases the text with MEM_FREE, as TextArg does.
  return text;
}

namespace {

// The text of argument n: a string's own text, or the text made for any
// other value (freed with the holder).
class TextArg {
 public:
  TextArg(const ScriptValue* args, int n) {
    // A string is borrowed without a copy, so the holder must not outlive the arguments. In this
    // branch m_made stays null and marks that there is nothing of its own to release.
    if (args[n].kind == VALUE_STRING) {
      m_text = args[n].str;
    } else {
      m_made = Draw_ValueToText(&args[n]);
      m_text = m_made;
    }
  }
  // Releases m_made and never m_text, because m_text may point into a string that belongs to the
  // script value.
  ~TextArg() { MEM_FREE(m_made); }
  // A copy would hold the same m_made, and both destructors would release it.
  TextArg(const TextArg&) = delete;
  TextArg& operator=(const TextArg&) = delete;
  // Valid while the holder lives. The handlers keep it in a local, so the text lasts until the
  // drawing or measuring call has returned.
  const char* Get() const { return m_text; }

 private:
  const char* m_text = nullptr;
  char* m_made = nullptr;
};

// The plain forms draw in the current draw colour and alpha.
uint32_t DrawColour() { return Draw_GetColour() & 0xFFFFFFu; }

// --- Font textures ---------------------------------------------------------------------------

constexpr const char* kNoFont = "trying to get texture from non-existing font";

// The second argument is not read.
BUILTIN(F_FontGetUVs) {
  Value_SetReal(result, 0);
  const int32_t index = Floor(args, 0);
  // Checked before Font_Data is dereferenced; the real 0 set above remains as the result.
  if (!Font_Exists(index)) return Code_Error_Report(kNoFont, false);
  double uvs[4];
  Draw_TextureUVs(Font_Data(index)->GetTexture(), uvs);
  // Replaces the real 0 with a four-element array, the same form sprite_get_uvs and
  // background_get_uvs give.
  ScriptArray_FromReals(result, 4, uvs);
}

BUILTIN(F_FontGetTexture) {
  Value_SetReal(result, 0);
  const int32_t index = Floor(args, 0);
  if (!Font_Exists(index)) return Code_Error_Report(kNoFont, false);
  // A pointer value, which draw_primitive_begin_texture can take as its texture.
  Value_SetPointer(result, reinterpret_cast<void*>(Font_Data(index)->GetTexture()));
}

// --- Font and alignment ------------------------------------------------------------------

BUILTIN(F_DrawSetFont) {
  Value_SetReal(result, 0);
  // Floored, so 1.9 selects font 1 and -0.5 becomes -1. Whether the font exists is not tested
  // here; the number goes on as it is.
  Text_SetFont(Floor(args, 0));
}

// 1 centre, 2 right, any other value left.
BUILTIN(F_DrawSetHAlign) {
  Value_SetReal(result, 0);
  // Flooring means 1.9 still counts as 1, and 0.9 as 0.
  Text_SetHAlign(Floor(args, 0));
}

// 1 middle, 2 bottom, any other value top.
BUILTIN(F_DrawSetVAlign) {
  Value_SetReal(result, 0);
  Text_SetVAlign(Floor(args, 0));
}

// --- Measuring (separation and width -1: the layout's defaults) ----------------------------

BUILTIN(F_StringWidth) {
  Value_SetReal(result, 0);
  TextArg text(args, 0);
  // Measures with the same -1 defaults that draw_text passes, so the width belongs to the layout
  // that row draws.
  Value_SetReal(result, Text_Width(text.Get(), -1.0f, -1.0f));
}

BUILTIN(F_StringHeight) {
  Value_SetReal(result, 0);
  TextArg text(args, 0);
  Value_SetReal(result, Text_Height(text.Get(), -1.0f, -1.0f));
}

BUILTIN(F_StringWidthExt) {
  Value_SetReal(result, 0);
  TextArg text(args, 0);
  // The separation keeps its fraction, but the line width is rounded to a whole number before
  // going back to a float: 40.5 becomes 40 and 41.5 becomes 42.
  Value_SetReal(result, Text_Width(text.Get(), Float(args, 1), static_cast<float>(Colour(args, 2))));
}

BUILTIN(F_StringHeightExt) {
  Value_SetReal(result, 0);
  TextArg text(args, 0);
  // Takes the same two conversions as string_width_ext and draw_text_ext, so that measuring and
  // drawing with equal arguments use equal layout values.
  Value_SetReal(result, Text_Height(text.Get(), Float(args, 1), static_cast<float>(Colour(args, 2))));
}

// --- Drawing -------------------------------------------------------------------------------

inline uint32_t IntColour(const ScriptValue* a, int n) { return static_cast<uint32_t>(Int(a, n)); }

BUILTIN(F_DrawText) {
  Value_SetReal(result, 0);
  // The text is argument 2, after the position, and any kind of value will do: a real 5 is drawn
  // as "5".
  TextArg text(args, 2);
  Text_Draw(Float(args, 0), Float(args, 1), text.Get(), -1.0f, -1.0f, DrawColour(), Draw_GetAlpha());
}

BUILTIN(F_DrawTextExt) {
  Value_SetReal(result, 0);
  TextArg text(args, 2);
  // Separation is argument 3 and line width argument 4, rounded just as string_width_ext rounds
  // it.
  Text_Draw(Float(args, 0), Float(args, 1), text.Get(), Float(args, 3), static_cast<float>(Colour(args, 4)),
            DrawColour(), Draw_GetAlpha());
}

BUILTIN(F_DrawTextTransformed) {
  Value_SetReal(result, 0);
  TextArg text(args, 2);
  // Arguments 3 and 4 are the scales and 5 the angle; separation and width keep the layout's
  // defaults.
  Text_DrawTransformed(Float(args, 0), Float(args, 1), text.Get(), -1.0f, -1.0f, Float(args, 3), Float(args, 4),
                       Float(args, 5), DrawColour(), Draw_GetAlpha());
}

BUILTIN(F_DrawTextExtTransformed) {
  Value_SetReal(result, 0);
  TextArg text(args, 2);
  // The two layout arguments come before the transform, which pushes the scales to 5 and 6 and the
  // angle to 7.
  Text_DrawTransformed(Float(args, 0), Float(args, 1), text.Get(), Float(args, 3),
                       static_cast<float>(Colour(args, 4)), Float(args, 5), Float(args, 6), Float(args, 7),
                       DrawColour(), Draw_GetAlpha());
}

BUILTIN(F_DrawTextColour) {
  Value_SetReal(result, 0);
  TextArg text(args, 2);
  // Four colours and an alpha from the arguments replace the draw colour and draw alpha. The
  // colours are not masked to 24 bits as DrawColour does.
  Text_DrawColour(Float(args, 0), Float(args, 1), text.Get(), -1.0f, -1.0f, IntColour(args, 3), IntColour(args, 4),
             IntColour(args, 5), IntColour(args, 6), Float(args, 7));
}

BUILTIN(F_DrawTextTransformedColour) {
  Value_SetReal(result, 0);
  TextArg text(args, 2);
  // Transform in arguments 3 to 5, colours in 6 to 9, alpha in 10.
  Text_DrawTransformedColour(Float(args, 0), Float(args, 1), text.Get(), -1.0f, -1.0f, Float(args, 3), Float(args, 4),
                        Float(args, 5), IntColour(args, 6), IntColour(args, 7), IntColour(args, 8),
                        IntColour(args, 9), Float(args, 10));
}

BUILTIN(F_DrawTextExtColour) {
  Value_SetReal(result, 0);
  TextArg text(args, 2);
  // Layout in arguments 3 and 4, which moves the colours to 5 to 8 and the alpha to 9.
  Text_DrawColour(Float(args, 0), Float(args, 1), text.Get(), Float(args, 3), static_cast<float>(Colour(args, 4)),
             IntColour(args, 5), IntColour(args, 6), IntColour(args, 7), IntColour(args, 8), Float(args, 9));
}

BUILTIN(F_DrawTextExtTransformedColour) {
  Value_SetReal(result, 0);
  TextArg text(args, 2);
  // The longest form: layout in 3 and 4, transform in 5 to 7, colours in 8 to 11, alpha in 12,
  // which makes the 13 arguments of its row.
  Text_DrawTransformedColour(Float(args, 0), Float(args, 1), text.Get(), Float(args, 3),
                        static_cast<float>(Colour(args, 4)), Float(args, 5), Float(args, 6), Float(args, 7),
                        IntColour(args, 8), IntColour(args, 9), IntColour(args, 10), IntColour(args, 11),
                        Float(args, 12));
}

}  // namespace

// The index is already an integer, so this skips the flooring and ends in the same Text_SetFont as
// the built-in.
void draw_set_font_direct(int32_t font) { Text_SetFont(font); }

void Function_Graphics_RegisterText() {
  // The colour rows come in two spellings with one handler and must keep equal counts.
  // font_get_uvs is listed with 2 although its handler reads just the first.
  static const BuiltinEntry entries[] = {
      {"font_get_uvs", F_FontGetUVs, 2},
      {"font_get_texture", F_FontGetTexture, 1},
      {"draw_set_font", F_DrawSetFont, 1},
      {"draw_set_halign", F_DrawSetHAlign, 1},
      {"draw_set_valign", F_DrawSetVAlign, 1},
      {"string_width", F_StringWidth, 1},
      {"string_height", F_StringHeight, 1},
      {"string_width_ext", F_StringWidthExt, 3},
      {"string_height_ext", F_StringHeightExt, 3},
      {"draw_text", F_DrawText, 3},
      {"draw_text_ext", F_DrawTextExt, 5},
      {"draw_text_transformed", F_DrawTextTransformed, 6},
      {"draw_text_ext_transformed", F_DrawTextExtTransformed, 8},
      {"draw_text_color", F_DrawTextColour, 8},
      {"draw_text_colour", F_DrawTextColour, 8},
      {"draw_text_transformed_color", F_DrawTextTransformedColour, 11},
      {"draw_text_transformed_colour", F_DrawTextTransformedColour, 11},
      {"draw_text_ext_color", F_DrawTextExtColour, 10},
      {"draw_text_ext_colour", F_DrawTextExtColour, 10},
      {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13},
      {"draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL_ZERO);
}
