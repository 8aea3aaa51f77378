// The texture built-ins: what a texture value is, its used fraction, and the
// sampling state (filtering, addressing, blending, residency). Texture values
// are texture-table indices or page-entry handles (Graphics_DrawTexture.h);
// only indices in use name a texture of their own here.
#include "Function/Function_Graphics.h"
#include "Function/Function_Graphics_Args.h"
#include "Graphics/Graphics_DrawTexture.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Texture.h"

using namespace graphics_args;

namespace {

// A texture argument (integer or pointer, then floor) as a table index in
// use, or -1: handles and everything else name no texture of their own.
int TextureIndex(const ScriptValue* args, int n) {
  const TextureArgument value = Arg_GetIntOrPtr(args, n);
  if (value < 0 || value > TEXTURE_ARGUMENT_MAX_INDEX) return -1;
  const int index = static_cast<int>(value);
  return Texture_Exists(index) ? index : -1;
}

BUILTIN(F_TextureExists) {
  Value_SetReal(result, 0);
  Value_SetReal(result, TextureIndex(args, 0) >= 0 ? 1 : 0);
}

// The used fraction of the device texture; 1 for anything not in the table.
BUILTIN(F_TextureGetWidth) {
  Value_SetReal(result, 1);
  const int index = TextureIndex(args, 0);
  Value_SetReal(result, index >= 0 ? Texture_GetTexelWidthScale(index) : 1.0f);
}

BUILTIN(F_TextureGetHeight) {
  Value_SetReal(result, 1);
  const int index = TextureIndex(args, 0);
  Value_SetReal(result, index >= 0 ? Texture_GetTexelHeightScale(index) : 1.0f);
}

BUILTIN(F_TextureSetInterpolation) {
  Value_SetReal(result, 0);
  Graphics_SetInterpolation(Flag(args, 0));
}

BUILTIN(F_TextureSetInterpolationExt) {
  Value_SetReal(result, 0);
  Graphics_SetInterpolationExt(Floor(args, 0), Flag(args, 1));
}

BUILTIN(F_TextureSetBlending) {
  Value_SetReal(result, 0);
  Graphics_SetTextureBlending(Flag(args, 0));
}

BUILTIN(F_TextureSetRepeat) {
  Value_SetReal(result, 0);
  Graphics_SetRepeat(Flag(args, 0));
}

BUILTIN(F_TextureSetRepeatExt) {
  Value_SetReal(result, 0);
  Graphics_SetRepeatExt(Floor(args, 0), Flag(args, 1));
}

BUILTIN(F_TexturePreload) {
  Value_SetReal(result, 0);
  const int index = TextureIndex(args, 0);
  if (index >= 0) Texture_Preload(index);
}

BUILTIN(F_TextureSetPriority) {
  Value_SetReal(result, 0);
  const int index = TextureIndex(args, 0);
  const int priority = Floor(args, 1);
  if (index >= 0) Texture_SetPriority(index, priority);
}

}  // namespace

void Function_Graphics_RegisterTextures() {
  static const BuiltinEntry entries[] = {
      {"texture_exists", F_TextureExists, 1},
      BuiltinCountBy({"texture_get_width", F_TextureGetWidth, 1}, BUILTIN_COUNT_CALL_ONE),
      BuiltinCountBy({"texture_get_height", F_TextureGetHeight, 1}, BUILTIN_COUNT_CALL_ONE),
      {"texture_set_interpolation", F_TextureSetInterpolation, 1},
      {"texture_set_interpolation_ext", F_TextureSetInterpolationExt, 2},
      {"texture_set_blending", F_TextureSetBlending, 1},
      {"texture_set_repeat", F_TextureSetRepeat, 1},
      {"texture_set_repeat_ext", F_TextureSetRepeatExt, 2},
      {"texture_preload", F_TexturePreload, 1},
      {"texture_set_priority", F_TextureSetPriority, 2},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL_ZERO);
}
