// The font resource built-ins.
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Font/Font_Sprite.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"

using namespace resource_args;

namespace {

// The result is a real, 1 or 0, and a missing font is an ordinary answer here, not an error.
BUILTIN(F_FontExists) {
  Value_SetReal(result, Font_Exists(Int(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_FontGetName) {
  // A null name from the lookup turns into an empty text, so no existence test is made here.
  Resource_SetName(result, Font_GetName(Int(args, 0)));
}

// Takes the whole argument array, not an index, because FieldGetter calls its finder that way. The
// font index is therefore taken from argument 0 in each routine that uses it.
CFontCV* FontOf(const ScriptValue* args) {
  const int index = Int(args, 0);
  return Font_Exists(index) ? Font_Data(index) : nullptr;
}

// The face name: the font file's name for a font made from a file, empty
// for a sprite font and for a missing font.
BUILTIN(F_FontGetFontName) {
  const CFontCV* font = FontOf(args);
  // Sprite 0 is a possible source, so a font not made from a sprite is recognised by a negative
  // number, not by zero. Null stands for both excluded cases and becomes the empty text.
  Resource_SetName(result, font && font->GetSprite() < 0 ? font->GetFaceName() : nullptr);
}

// A getter: -1 for a missing font.
template <auto Read>
constexpr BuiltinRoutine Getter = FieldGetter<FontOf, Read>;
// Numbers pass through as they are, and the bold and italic getters turn their bool into 1 or 0.
// That keeps -1 free to mean a missing font.
constexpr BuiltinRoutine F_FontGetSize = Getter<[](const CFontCV& f) { return f.GetSize(); }>;
constexpr BuiltinRoutine F_FontGetBold = Getter<[](const CFontCV& f) { return f.GetBold() ? 1 : 0; }>;
constexpr BuiltinRoutine F_FontGetItalic = Getter<[](const CFontCV& f) { return f.GetItalic() ? 1 : 0; }>;
constexpr BuiltinRoutine F_FontGetFirst = Getter<[](const CFontCV& f) { return f.GetFirst(); }>;
constexpr BuiltinRoutine F_FontGetLast = Getter<[](const CFontCV& f) { return f.GetLast(); }>;

BUILTIN(F_FontAdd) {
  const char* file = Text(args, 0);
  // The text must be there before the font is made; without it no font is added and the result is
  // not set.
  if (!file) return;
  Value_SetReal(result, Font_AddFromFile(file, Int(args, 1), Flag(args, 2), Flag(args, 3), Int(args, 4),
                                         Int(args, 5)));
}

BUILTIN(F_FontAddSprite) {
  const int sprite = Int(args, 0);
  // The sprite is checked before the font is made, so a bad index is reported and adds nothing to
  // the table.
  if (!Font_SpriteExists(sprite)) return Resource_Report("Trying to create font from non-existing sprite.");
  Value_SetReal(result, Font_AddFromSprite(sprite, Int(args, 1), Flag(args, 2), Int(args, 3)));
}

BUILTIN(F_FontAddSpriteExt) {
  const int sprite = Int(args, 0);
  if (!Font_SpriteExists(sprite)) return Resource_Report("Trying to create font from non-existing sprite.");
  // Takes a text where the plain form takes a number in the same place. It is read after the
  // sprite check, so with both wrong only the sprite is reported.
  const char* characters = Text(args, 1);
  if (!characters) return;
  Value_SetReal(result, Font_AddFromSpriteExt(sprite, characters, Flag(args, 2), Int(args, 3)));
}

BUILTIN(F_FontReplace) {
  // Covers the early returns: 0 stands for a missing font, a file argument of the wrong kind and a
  // replacement that failed.
  Value_SetReal(result, 0.0);
  const int index = Int(args, 0);
  if (!Font_Exists(index)) return Resource_Report("Trying to replace non-existing font.");
  const char* file = Text(args, 1);
  if (!file) return;
  const bool done = Font_Replace(index, file, Int(args, 2), Flag(args, 3), Flag(args, 4), Int(args, 5), Int(args, 6));
  Value_SetReal(result, done ? 1.0 : 0.0);
}

// The checks of both sprite replacements; the font index, or -1.
int ReplaceFromSprite(ScriptValue* result, const ScriptValue* args) {
  // Sets the failure answer for both callers, which can then simply return on -1. The font is
  // checked before the sprite, so when both are missing only the font is reported.
  Value_SetReal(result, 0.0);
  const int index = Int(args, 0);
  if (!Font_Exists(index)) {
    Resource_Report("Trying to replace non-existing font.");
    return -1;
  }
  if (!Font_SpriteExists(Int(args, 1))) {
    Resource_Report("Trying to replace font from non-existing sprite.");
    return -1;
  }
  return index;
}

BUILTIN(F_FontReplaceSprite) {
  const int index = ReplaceFromSprite(result, args);
  // The helper has already reported the reason and set the result to 0.
  if (index < 0) return;
  const bool done = Font_ReplaceFromSprite(index, Int(args, 1), Int(args, 2), Flag(args, 3), Int(args, 4));
  Value_SetReal(result, done ? 1.0 : 0.0);
}

BUILTIN(F_FontReplaceSpriteExt) {
  const int index = ReplaceFromSprite(result, args);
  if (index < 0) return;
  // Read only after the helper's checks; if it is not a string the font stays as it was and the
  // result remains 0.
  const char* characters = Text(args, 2);
  if (!characters) return;
  const bool done = Font_ReplaceFromSpriteExt(index, Int(args, 1), characters, Flag(args, 3), Int(args, 4));
  Value_SetReal(result, done ? 1.0 : 0.0);
}

BUILTIN(F_FontDelete) {
  Value_SetReal(result, 0.0);
  const int index = Int(args, 0);
  if (!Font_Exists(index)) return Resource_Report("Trying to delete non-existing font.");
  // Gives 1 only when Font_Delete itself succeeds, since existence alone does not decide the
  // answer.
  Value_SetReal(result, Font_Delete(index) ? 1.0 : 0.0);
}

BUILTIN(F_FontSetCacheSize) {
  // Both arguments are ignored and the answer is a fixed 0, so a script can call this without
  // changing a font.
  Value_SetReal(result, 0.0);
}

}  // namespace

void Function_Resource_RegisterFont() {
  // The number in each row must match the arguments its routine reads unchecked: font_replace goes
  // up to argument 6 and so needs 7.
  static const BuiltinEntry entries[] = {
      {"font_exists", F_FontExists, 1},
      {"font_get_name", F_FontGetName, 1},
      {"font_name", F_FontGetName, 1},
      {"font_get_fontname", F_FontGetFontName, 1},
      {"font_get_size", F_FontGetSize, 1},
      {"font_get_bold", F_FontGetBold, 1},
      {"font_get_italic", F_FontGetItalic, 1},
      {"font_get_first", F_FontGetFirst, 1},
      {"font_get_last", F_FontGetLast, 1},
      {"font_add", F_FontAdd, 6},
      {"font_add_sprite", F_FontAddSprite, 4},
      {"font_add_sprite_ext", F_FontAddSpriteExt, 4},
      {"font_replace", F_FontReplace, 7},
      {"font_replace_sprite", F_FontReplaceSprite, 5},
      {"font_replace_sprite_ext", F_FontReplaceSpriteExt, 5},
      {"font_delete", F_FontDelete, 1},
      {"font_set_cache_size", F_FontSetCacheSize, 2},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
