// The sprite and background drawing built-ins, and the textures and texture
// coordinates of sprite frames, backgrounds and fonts.
//
// The sprite, background and font records are not part of the runner yet:
// until they are, no index names a resource, so every row answers as it does
// for a missing resource (its message and its default result).
#include "Code/Code_Error.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Graphics_Args.h"

using namespace graphics_args;

namespace {

void Report(const char* text) { Code_Error_Report(text, false); }

bool SpriteExists(int32_t) { return false; }
bool BackgroundExists(int32_t) { return false; }
bool FontExists(int32_t) { return false; }

constexpr const char* kNoSprite = "Trying to draw non-existing sprite.";
constexpr const char* kNoBackground = "Trying to draw non-existing background.";

// --- Textures and texture coordinates ---------------------------------------------------

// No such sprite: the message, and no result.
GRAPHICS_ROUTINE(F_SpriteGetTexture) {
  GRAPHICS_NEED(2);
  if (!SpriteExists(Int(args, 0))) return Report("Trying to get texture from non-existing sprite.");
}

GRAPHICS_ROUTINE(F_SpriteGetUVs) {
  Value_SetReal(result, 0);
  GRAPHICS_NEED(2);
  if (!SpriteExists(Floor(args, 0))) return Report("Trying to get texture from non-existing sprite.");
}

GRAPHICS_ROUTINE(F_BackgroundGetUVs) {
  Value_SetReal(result, 0);
  GRAPHICS_NEED(1);
  if (!BackgroundExists(Floor(args, 0))) return Report("Trying to get texture from non-existing background.");
}

GRAPHICS_ROUTINE(F_FontGetUVs) {
  Value_SetReal(result, 0);
  GRAPHICS_NEED(1);
  if (!FontExists(Floor(args, 0))) return Report("trying to get texture from non-existing font");
}

GRAPHICS_ROUTINE(F_BackgroundGetTexture) {
  Value_SetReal(result, 0);
  GRAPHICS_NEED(1);
  if (!BackgroundExists(Floor(args, 0))) return Report("Trying to get texture from non-existing background.");
}

GRAPHICS_ROUTINE(F_FontGetTexture) {
  Value_SetReal(result, 0);
  GRAPHICS_NEED(1);
  if (!FontExists(Floor(args, 0))) return Report("trying to get texture from non-existing font");
}

// --- Sprites ---------------------------------------------------------------------------------

// Every sprite row first checks its sprite (truncated) and stops with the
// message when there is none.
bool CheckSprite(int argc, const ScriptValue* args, int need) {
  if (!Builtin_CheckArgCount(argc, need)) return false;
  if (SpriteExists(Trunc(args, 0))) return true;
  Report(kNoSprite);
  return false;
}

#define SPRITE_ROUTINE(name, need)  \
  GRAPHICS_ROUTINE(name) {          \
    Value_SetReal(result, 0);       \
    CheckSprite(argc, args, need);  \
  }

GRAPHICS_ROUTINE(F_DrawSelf) {
  Value_SetReal(result, 0);
  Report(kNoSprite);
}

SPRITE_ROUTINE(F_DrawSprite, 4)
SPRITE_ROUTINE(F_DrawSpriteExt, 9)
SPRITE_ROUTINE(F_DrawSpritePos, 11)
SPRITE_ROUTINE(F_DrawSpritePart, 8)
SPRITE_ROUTINE(F_DrawSpritePartExt, 12)
SPRITE_ROUTINE(F_DrawSpriteGeneral, 16)
SPRITE_ROUTINE(F_DrawSpriteStretched, 6)
SPRITE_ROUTINE(F_DrawSpriteStretchedExt, 8)
SPRITE_ROUTINE(F_DrawSpriteTiled, 4)
SPRITE_ROUTINE(F_DrawSpriteTiledExt, 8)

// --- Backgrounds -----------------------------------------------------------------------------

bool CheckBackground(int argc, const ScriptValue* args, int need) {
  if (!Builtin_CheckArgCount(argc, need)) return false;
  if (BackgroundExists(Int(args, 0))) return true;
  Report(kNoBackground);
  return false;
}

#define BACKGROUND_ROUTINE(name, need)  \
  GRAPHICS_ROUTINE(name) {              \
    Value_SetReal(result, 0);           \
    CheckBackground(argc, args, need);  \
  }

BACKGROUND_ROUTINE(F_DrawBackground, 3)
BACKGROUND_ROUTINE(F_DrawBackgroundExt, 8)
BACKGROUND_ROUTINE(F_DrawBackgroundPart, 7)
BACKGROUND_ROUTINE(F_DrawBackgroundPartExt, 11)
BACKGROUND_ROUTINE(F_DrawBackgroundGeneral, 15)
BACKGROUND_ROUTINE(F_DrawBackgroundStretched, 5)
BACKGROUND_ROUTINE(F_DrawBackgroundStretchedExt, 7)
BACKGROUND_ROUTINE(F_DrawBackgroundTiled, 3)
BACKGROUND_ROUTINE(F_DrawBackgroundTiledExt, 7)

}  // namespace

void draw_self_direct(CObjInstance*) {}

void draw_sprite_ext_direct(CObjInstance*, int32_t, int32_t, float, float, float, float, float, int32_t, float) {}

void Function_Graphics_RegisterSprites() {
  Code_Function_Add("sprite_get_texture", F_SpriteGetTexture, 2);
  Code_Function_Add("sprite_get_uvs", F_SpriteGetUVs, 2);
  Code_Function_Add("background_get_uvs", F_BackgroundGetUVs, 2);
  Code_Function_Add("font_get_uvs", F_FontGetUVs, 2);
  Code_Function_Add("background_get_texture", F_BackgroundGetTexture, 1);
  Code_Function_Add("font_get_texture", F_FontGetTexture, 1);

  Code_Function_Add("draw_self", F_DrawSelf, 0);
  Code_Function_Add("draw_sprite", F_DrawSprite, 4);
  Code_Function_Add("draw_sprite_ext", F_DrawSpriteExt, 9);
  Code_Function_Add("draw_sprite_pos", F_DrawSpritePos, 11);
  Code_Function_Add("draw_sprite_part", F_DrawSpritePart, 8);
  Code_Function_Add("draw_sprite_part_ext", F_DrawSpritePartExt, 12);
  Code_Function_Add("draw_sprite_general", F_DrawSpriteGeneral, 16);
  Code_Function_Add("draw_sprite_stretched", F_DrawSpriteStretched, 6);
  Code_Function_Add("draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8);
  Code_Function_Add("draw_sprite_tiled", F_DrawSpriteTiled, 4);
  Code_Function_Add("draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8);

  Code_Function_Add("draw_background", F_DrawBackground, 3);
  Code_Function_Add("draw_background_ext", F_DrawBackgroundExt, 8);
  Code_Function_Add("draw_background_part", F_DrawBackgroundPart, 7);
  Code_Function_Add("draw_background_part_ext", F_DrawBackgroundPartExt, 11);
  Code_Function_Add("draw_background_general", F_DrawBackgroundGeneral, 15);
  Code_Function_Add("draw_background_stretched", F_DrawBackgroundStretched, 5);
  Code_Function_Add("draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7);
  Code_Function_Add("draw_background_tiled", F_DrawBackgroundTiled, 3);
  Code_Function_Add("draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7);
}
