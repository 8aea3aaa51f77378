// The font resource built-ins.
//
// WAITING FOR THE FONT TABLE: fonts are not built yet, so no index names a
// font and every built-in gives the result its row lists for a missing font.
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"

using namespace resource_args;

namespace {

RESOURCE_ROUTINE(F_FontExists) {
  RESOURCE_NEED(1);
  Value_SetReal(result, 0.0);
}

RESOURCE_ROUTINE(F_FontGetName) {
  RESOURCE_NEED(1);
  Resource_SetName(result, "<undefined>");
}

RESOURCE_ROUTINE(F_FontGetFontName) {
  RESOURCE_NEED(1);
  Resource_SetName(result, nullptr);
}

RESOURCE_ROUTINE(F_FontGetter) {
  RESOURCE_NEED(1);
  Value_SetReal(result, -1.0);
}

template <int Args>
RESOURCE_ROUTINE(F_FontAdd) {
  RESOURCE_NEED(Args);
  Value_SetReal(result, -1.0);
}

RESOURCE_ROUTINE(F_FontAddSprite) {
  RESOURCE_NEED(4);
  Resource_Report("Trying to create font from non-existing sprite.");
}

template <int Args>
RESOURCE_ROUTINE(F_FontReplace) {
  RESOURCE_NEED(Args);
  Value_SetReal(result, 0.0);
  Resource_Report("Trying to replace non-existing font.");
}

RESOURCE_ROUTINE(F_FontDelete) {
  RESOURCE_NEED(1);
  Value_SetReal(result, 0.0);
  Resource_Report("Trying to delete non-existing font.");
}

RESOURCE_ROUTINE(F_FontSetCacheSize) {
  RESOURCE_NEED(2);
  Value_SetReal(result, 0.0);
}

}  // namespace

void Function_Resource_RegisterFont() {
  static const ResourceEntry entries[] = {
      {"font_exists", F_FontExists, 1},
      {"font_get_name", F_FontGetName, 1},
      {"font_name", F_FontGetName, 1},
      {"font_get_fontname", F_FontGetFontName, 1},
      {"font_get_size", F_FontGetter, 1},
      {"font_get_bold", F_FontGetter, 1},
      {"font_get_italic", F_FontGetter, 1},
      {"font_get_first", F_FontGetter, 1},
      {"font_get_last", F_FontGetter, 1},
      {"font_add", F_FontAdd<6>, 6},
      {"font_add_sprite", F_FontAddSprite, 4},
      {"font_add_sprite_ext", F_FontAddSprite, 4},
      {"font_replace", F_FontReplace<7>, 7},
      {"font_replace_sprite", F_FontReplace<5>, 5},
      {"font_replace_sprite_ext", F_FontReplace<5>, 5},
      {"font_delete", F_FontDelete, 1},
      {"font_set_cache_size", F_FontSetCacheSize, 2},
  };
  Resource_AddAll(entries);
}
