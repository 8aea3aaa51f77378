// The sprite and background drawing built-ins, and the textures and texture
// coordinates of sprite frames and backgrounds. Each checks its resource,
// converts its arguments and calls one drawing operation of the record;
// results are real 0 unless a row says otherwise.
#include <cmath>
#include <cstdio>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Value/Value_Error.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Graphics_Args.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_DrawTexture.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Draw.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Names.h"

using namespace graphics_args;

namespace {

// Returns void so that a handler, itself void, can report and leave in one statement: return
// Report(...).
void Report(const char* text) { Code_Error_Report(text, false); }

constexpr const char* kNoSprite = "Trying to draw non-existing sprite.";
constexpr const char* kNoBackground = "Trying to draw non-existing background.";
constexpr const char* kNoSpriteTexture = "Trying to get texture from non-existing sprite.";
constexpr const char* kNoBackgroundTexture = "Trying to get texture from non-existing background.";
// Colour bits alone, with no alpha in the top byte; the calls that use it pass the alpha as a
// separate float.
constexpr uint32_t kWhite = 0xFFFFFF;

// --- Instance and room state -------------------------------------------------------------
// Read through the built-in variables, so the drawing code needs nothing of
// the instance record; a missing instance or variable gives the default.

double BuiltinNumber(const ScriptValue& v, double fallback) {
  switch (v.Kind()) {
    case VALUE_REAL: return v.real;
    case VALUE_INT32: return v.v32;
    // A double holds whole numbers exactly up to 2^53, so larger 64-bit values may be rounded
    // here.
    case VALUE_INT64: return static_cast<double>(v.v64);
    // Strings, undefined and the remaining kinds are not converted; the caller's default stands in
    // for them.
    default: return fallback;
  }
}

double InstanceNumber(CObjInstance* inst, const char* name, double fallback) {
  // A null instance skips the lookup and yields -1, the same value that marks an unknown name, so
  // the test below handles both cases.
  const int32_t id = inst ? Variable_BuiltIn_Find(name) : -1;
  if (id < 0) return fallback;
  // Starts as undefined so that it is a valid value to release even when the read fails and writes
  // nothing.
  ScriptValue v = Value_MakeUndefined();
  // The number is copied out before the release below. A failed read and a value that is not
  // numeric both end in the default.
  const double r = Variable_GetValue(inst, id, ARRAY_INDEX_NONE, &v) ? BuiltinNumber(v, fallback) : fallback;
  ReleaseValue(&v);
  return r;
}

// A value of the running room (room_width, room_height).
double RoomNumber(const char* name) {
  // The lookup result goes straight into the getter without a test of its own; the null check on
  // the next line covers a name that gives no variable.
  const BuiltinVariable* var = Variable_BuiltIn_Get(Variable_BuiltIn_Find(name));
  if (!var || !var->get) return 0.0;
  ScriptValue v = Value_MakeUndefined();
  // No instance is passed, because the room's size belongs to the room and not to whoever draws.
  const double r = var->get(nullptr, ARRAY_INDEX_NONE, &v) ? BuiltinNumber(v, 0.0) : 0.0;
  ReleaseValue(&v);
  return r;
}

// A sub-image argument: its floor, or the floor of the instance's
// image_index when that is below 0.
int SubImage(CObjInstance* self, const ScriptValue* args, int n) {
  // Floored, not truncated, so any value below 0 selects the instance's frame: -0.5 becomes -1,
  // while 0.9 becomes 0 and stays an explicit frame.
  const double f = std::floor(static_cast<float>(Arg_GetReal(args, n)));
  if (f >= 0.0) return Sprite_SubImage(f, 0.0f);
  // Passing -1 makes Sprite_SubImage take its frame from the second parameter: with an image_index
  // of 3.6 the result is frame 3. Without an instance the default 0.0 gives frame 0.
  return Sprite_SubImage(-1.0, static_cast<float>(InstanceNumber(self, "image_index", 0.0)));
}

// The current draw alpha, for the rows that have no alpha argument.
float Alpha() { return Draw_GetAlpha(); }

// The sprite of a drawing row (index truncated); null after the message.
const CSprite* SpriteArg(const ScriptValue* args) {
  // Truncation makes -0.5 sprite 0 and 3.9 sprite 3. The texture rows convert differently:
  // sprite_get_texture rounds 3.9 to 4, and sprite_get_uvs floors -0.5 to -1.
  const int32_t index = Trunc(args, 0);
  // The existence check comes before Sprite_Data, so callers need to test only for null. The
  // message is already out by then, and they just return.
  if (!Sprite_Exists(index)) {
    Report(kNoSprite);
    return nullptr;
  }
  return Sprite_Data(index);
}

// The rows that draw bitmap sprites only name themselves in their refusal.
bool BitmapOnly(const CSprite* s, const char* name) {
  if (s->m_type == SPRITE_TYPE_BITMAP) return true;
  char text[128];
  // The output is cut to the buffer if it does not fit. The longest text made here, for
  // draw_sprite_part_ext and a skeleton sprite, has 62 characters, well within 128. A type that is
  // neither bitmap nor vector is worded as skeleton.
  std::snprintf(text, sizeof text, "%s: not supported for %s", name,
                s->m_type == SPRITE_TYPE_VECTOR ? "vector sprites" : "skeleton based sprites");
  Report(text);
  return false;
}

// --- Textures and texture coordinates ---------------------------------------------------

// No such sprite: the message and no result. The sub-image is taken with the
// colour conversion.
BUILTIN(F_SpriteGetTexture) {
  const int32_t index = Int(args, 0);
  if (!Sprite_Exists(index)) return Report(kNoSpriteTexture);
  // Rounding differs from the flooring in SubImage: 1.6 gives frame 2 here and 1 there, and -0.4
  // gives frame 0 here, whereas SubImage would turn to image_index.
  int frame = Colour(args, 1);
  if (frame < 0) frame = Sprite_SubImage(-1.0, static_cast<float>(InstanceNumber(self, "image_index", 0.0)));
  const CSprite* s = Sprite_Data(index);
  if (s->m_type != SPRITE_TYPE_BITMAP) {
    // An unsupported sprite type answers -1, unlike a missing sprite, which leaves the result
    // untouched.
    Value_SetReal(result, -1);
    return Report(s->m_type == SPRITE_TYPE_VECTOR ? "sprite_get_texture: not supported for vector sprites"
                                                  : "sprite_get_texture: not supported for skeleton based sprites");
  }
  // The texture travels through the script as a pointer value; draw_primitive_begin_texture
  // accepts it in that form.
  Value_SetPointer(result, reinterpret_cast<void*>(s->GetTexture(frame)));
}

// Fills four reals for the texture and turns them into a four-element script array, which takes
// the place of the real 0 the callers stored in the result beforehand.
void SetUVs(ScriptValue* result, TextureArgument texture) {
  double uvs[4];
  Draw_TextureUVs(texture, uvs);
  ScriptArray_FromReals(result, 4, uvs);
}

BUILTIN(F_SpriteGetUVs) {
  Value_SetReal(result, 0);
  // Floored after narrowing to a float, so 3.9 is sprite 3, where sprite_get_texture would round
  // to 4.
  const int32_t index = Floor(args, 0);
  if (!Sprite_Exists(index)) return Report(kNoSpriteTexture);
  const CSprite* s = Sprite_Data(index);
  if (s->m_type != SPRITE_TYPE_BITMAP) return Report("sprite_get_uvs: not supported for vector sprites");
  // Reached only for bitmap sprites, after the type check above. A negative sub-image falls back
  // to the image_index of the calling instance.
  SetUVs(result, s->GetTexture(SubImage(self, args, 1)));
}

// Registered with two arguments, but the second is not read, as a background has no frames to
// choose from.
BUILTIN(F_BackgroundGetUVs) {
  Value_SetReal(result, 0);
  const int32_t index = Floor(args, 0);
  if (!Background_Exists(index)) return Report(kNoBackgroundTexture);
  SetUVs(result, Background_Data(index)->GetTexture());
}

BUILTIN(F_BackgroundGetTexture) {
  Value_SetReal(result, 0);
  const int32_t index = Floor(args, 0);
  if (!Background_Exists(index)) return Report(kNoBackgroundTexture);
  // Same pointer form as sprite_get_texture, but a missing background leaves real 0 here because
  // the result was set first.
  Value_SetPointer(result, reinterpret_cast<void*>(Background_Data(index)->GetTexture()));
}

// --- Sprites ---------------------------------------------------------------------------------

// The instance's own sprite, frame, place, scale, angle, colour and alpha,
// with the instance as the one being drawn (skeleton sprites find their pose
// through it); the instance drawn before is restored afterwards.
void DrawSelf(CObjInstance* inst) {
  // The default is -1 and not 0, so a null instance does not end up drawing sprite 0.
  const int32_t index = Real_ToInt32(InstanceNumber(inst, "sprite_index", -1.0));
  if (!Sprite_Exists(index)) return Report(kNoSprite);
  const int frame = Sprite_SubImage(std::floor(static_cast<float>(InstanceNumber(inst, "image_index", 0.0))), 0.0f);
  // Remembered because drawing one instance can happen while another is already marked as drawn,
  // for example when draw_self_direct is called for a different instance.
  CObjInstance* const drawnBefore = DrawnInstance;
  Draw_SetDrawnInstance(inst);
  // The defaults describe an unchanged sprite: scale 1, angle 0, white, alpha 1. A property that
  // cannot be read therefore leaves the picture as it is instead of hiding it.
  SpriteDraw(Sprite_Data(index), frame, static_cast<float>(InstanceNumber(inst, "x", 0.0)),
             static_cast<float>(InstanceNumber(inst, "y", 0.0)),
             static_cast<float>(InstanceNumber(inst, "image_xscale", 1.0)),
             static_cast<float>(InstanceNumber(inst, "image_yscale", 1.0)),
             static_cast<float>(InstanceNumber(inst, "image_angle", 0.0)),
             static_cast<uint32_t>(Real_RoundToInt32(InstanceNumber(inst, "image_blend", kWhite))),
             static_cast<float>(InstanceNumber(inst, "image_alpha", 1.0)));
  // Must be reached once the drawn instance has been set. The missing-sprite return lies before
  // that step, so it needs no restoring; a new early return after it would.
  Draw_SetDrawnInstance(drawnBefore);
}

BUILTIN(F_DrawSelf) {
  Value_SetReal(result, 0);
  DrawSelf(self);
}

BUILTIN(F_DrawSprite) {
  Value_SetReal(result, 0);
  const CSprite* s = SpriteArg(args);
  if (!s) return;
  // The simple form takes just frame and position; scale, angle, colour and alpha are left to
  // SpriteDrawSimple.
  SpriteDrawSimple(s, SubImage(self, args, 1), Float(args, 2), Float(args, 3));
}

BUILTIN(F_DrawSpriteExt) {
  Value_SetReal(result, 0);
  const CSprite* s = SpriteArg(args);
  if (!s) return;
  // Scales are arguments 4 and 5, angle 6, colour 7, alpha 8. The colour is rounded straight from
  // the double, without the float step that C uses in the shape built-ins.
  SpriteDraw(s, SubImage(self, args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
             Float(args, 6), static_cast<uint32_t>(Int(args, 7)), Float(args, 8));
}

// The sub-image is truncated and a negative one passed on (frames count
// from the end); white.
BUILTIN(F_DrawSpritePos) {
  Value_SetReal(result, 0);
  const CSprite* s = SpriteArg(args);
  // The null test has to stand first, since BitmapOnly reads the sprite's type. Whichever test
  // fails has already reported, so the handler returns quietly.
  if (!s || !BitmapOnly(s, "draw_sprite_pos")) return;
  // Arguments 2 to 9 are four corner points as x, y pairs and argument 10 is the alpha. SubImage
  // is not used, so -1 does not mean the instance's image_index in this row.
  s->DrawQuad(Trunc(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5), Float(args, 6),
              Float(args, 7), Float(args, 8), Float(args, 9), 0xFFFFFFFFu, Float(args, 10));
}

BUILTIN(F_DrawSpritePart) {
  Value_SetReal(result, 0);
  const CSprite* s = SpriteArg(args);
  if (!s || !BitmapOnly(s, "draw_sprite_part")) return;
  // Arguments 2 to 5 give the area within the frame and 6 and 7 the place to draw it. Scale 1,
  // white and the draw alpha fill what the ext form reads from arguments 8 to 11.
  s->DrawPart(SubImage(self, args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
              Float(args, 6), Float(args, 7), 1.0f, 1.0f, kWhite, Alpha());
}

BUILTIN(F_DrawSpritePartExt) {
  Value_SetReal(result, 0);
  const CSprite* s = SpriteArg(args);
  if (!s || !BitmapOnly(s, "draw_sprite_part_ext")) return;
  s->DrawPart(SubImage(self, args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
              Float(args, 6), Float(args, 7), Float(args, 8), Float(args, 9), static_cast<uint32_t>(Int(args, 10)),
              Float(args, 11));
}

BUILTIN(F_DrawSpriteGeneral) {
  Value_SetReal(result, 0);
  const CSprite* s = SpriteArg(args);
  if (!s || !BitmapOnly(s, "draw_sprite_general")) return;
  // Scales are arguments 8 and 9 and the angle is 10; then come four colours, 11 to 14, and one
  // alpha for the whole part at 15.
  s->DrawGeneral(SubImage(self, args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                 Float(args, 6), Float(args, 7), Float(args, 8), Float(args, 9), Float(args, 10),
                 static_cast<uint32_t>(Int(args, 11)), static_cast<uint32_t>(Int(args, 12)),
                 static_cast<uint32_t>(Int(args, 13)), static_cast<uint32_t>(Int(args, 14)), Float(args, 15));
}

BUILTIN(F_DrawSpriteStretched) {
  Value_SetReal(result, 0);
  const CSprite* s = SpriteArg(args);
  if (!s) return;
  // Arguments 4 and 5 are the target size, not scale factors. There is no BitmapOnly test in the
  // stretched rows, so the other sprite types reach DrawStretched too.
  s->DrawStretched(SubImage(self, args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5), kWhite,
                   Alpha());
}

BUILTIN(F_DrawSpriteStretchedExt) {
  Value_SetReal(result, 0);
  const CSprite* s = SpriteArg(args);
  if (!s) return;
  s->DrawStretched(SubImage(self, args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                   static_cast<uint32_t>(Int(args, 6)), Float(args, 7));
}

// Tiled over the running room, in both directions.
void DrawSpriteTiled(const CSprite* s, int frame, float x, float y, float xscale, float yscale, uint32_t colour,
                     float alpha) {
  // The area runs from 0, 0 to the room's size, which is read anew on each call, so a changed room
  // size counts from the next draw. A size that cannot be read becomes 0.
  s->DrawTiled(frame, x, y, xscale, yscale, true, true, 0.0f, 0.0f, static_cast<float>(RoomNumber("room_width")),
               static_cast<float>(RoomNumber("room_height")), colour, alpha);
}

BUILTIN(F_DrawSpriteTiled) {
  Value_SetReal(result, 0);
  const CSprite* s = SpriteArg(args);
  if (!s) return;
  // Scale 1, white and the draw alpha; the ext form takes these from arguments 4 to 7.
  DrawSpriteTiled(s, SubImage(self, args, 1), Float(args, 2), Float(args, 3), 1.0f, 1.0f, kWhite, Alpha());
}

BUILTIN(F_DrawSpriteTiledExt) {
  Value_SetReal(result, 0);
  const CSprite* s = SpriteArg(args);
  if (!s) return;
  DrawSpriteTiled(s, SubImage(self, args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                  static_cast<uint32_t>(Int(args, 6)), Float(args, 7));
}

// --- Backgrounds -----------------------------------------------------------------------------

// The background of a drawing row (index rounded); null after the message.
const CBackground* BackgroundArg(const ScriptValue* args) {
  // Rounding makes 3.9 background 4, where the sprite rows truncate to 3. Halves go to the even
  // number, so 1.5 and 2.5 both mean background 2.
  const int32_t index = Int(args, 0);
  if (!Background_Exists(index)) {
    Report(kNoBackground);
    return nullptr;
  }
  return Background_Data(index);
}

BUILTIN(F_DrawBackground) {
  Value_SetReal(result, 0);
  // The pointer lives only inside the condition, so a missing background, already reported, leaves
  // just the real 0. The coordinates start at argument 1, as there is no sub-image.
  if (const CBackground* b = BackgroundArg(args)) b->Draw(Float(args, 1), Float(args, 2));
}

BUILTIN(F_DrawBackgroundExt) {
  Value_SetReal(result, 0);
  if (const CBackground* b = BackgroundArg(args))
    b->DrawExt(Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
               static_cast<uint32_t>(Int(args, 6)), Float(args, 7));
}

BUILTIN(F_DrawBackgroundPart) {
  Value_SetReal(result, 0);
  // The area is arguments 1 to 4 and the place 5 and 6, one lower than in draw_sprite_part because
  // the sub-image is absent.
  if (const CBackground* b = BackgroundArg(args))
    b->DrawPart(Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5), Float(args, 6), 1.0f,
                1.0f, kWhite, Alpha());
}

BUILTIN(F_DrawBackgroundPartExt) {
  Value_SetReal(result, 0);
  if (const CBackground* b = BackgroundArg(args))
    b->DrawPart(Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5), Float(args, 6),
                Float(args, 7), Float(args, 8), static_cast<uint32_t>(Int(args, 9)), Float(args, 10));
}

BUILTIN(F_DrawBackgroundGeneral) {
  Value_SetReal(result, 0);
  // Same layout as draw_sprite_general less the sub-image: angle at 9, the four colours at 10 to
  // 13, alpha at 14.
  if (const CBackground* b = BackgroundArg(args))
    b->DrawGeneral(Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5), Float(args, 6),
                   Float(args, 7), Float(args, 8), Float(args, 9), static_cast<uint32_t>(Int(args, 10)),
                   static_cast<uint32_t>(Int(args, 11)), static_cast<uint32_t>(Int(args, 12)),
                   static_cast<uint32_t>(Int(args, 13)), Float(args, 14));
}

BUILTIN(F_DrawBackgroundStretched) {
  Value_SetReal(result, 0);
  if (const CBackground* b = BackgroundArg(args))
    b->DrawStretched(Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), kWhite, Alpha());
}

BUILTIN(F_DrawBackgroundStretchedExt) {
  Value_SetReal(result, 0);
  // Size in arguments 3 and 4, then colour 5 and alpha 6, which the plain form replaces with white
  // and the draw alpha.
  if (const CBackground* b = BackgroundArg(args))
    b->DrawStretched(Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                     static_cast<uint32_t>(Int(args, 5)), Float(args, 6));
}

// The background counterpart of DrawSpriteTiled: it repeats in both directions over an area of the
// room's size, read at the time of the call.
void DrawBackgroundTiled(const CBackground* b, float x, float y, float xscale, float yscale, uint32_t colour,
                         float alpha) {
  b->DrawTiled(x, y, xscale, yscale, true, true, 0.0f, 0.0f, static_cast<float>(RoomNumber("room_width")),
               static_cast<float>(RoomNumber("room_height")), colour, alpha);
}

BUILTIN(F_DrawBackgroundTiled) {
  Value_SetReal(result, 0);
  if (const CBackground* b = BackgroundArg(args))
    DrawBackgroundTiled(b, Float(args, 1), Float(args, 2), 1.0f, 1.0f, kWhite, Alpha());
}

BUILTIN(F_DrawBackgroundTiledExt) {
  Value_SetReal(result, 0);
  if (const CBackground* b = BackgroundArg(args))
    DrawBackgroundTiled(b, Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                        static_cast<uint32_t>(Int(args, 5)), Float(args, 6));
}

}  // namespace

// Takes the same path as the draw_self built-in, including the existence check and the restoring
// of the drawn instance, but has no script result to set.
void draw_self_direct(CObjInstance* instance) { DrawSelf(instance); }

void draw_sprite_ext_direct(CObjInstance* instance, int32_t sprite, int32_t subimage, float x, float y, float xscale,
                            float yscale, float angle, int32_t colour, float alpha) {
  // Truncated where SubImage floors: an image_index of 2.9 gives 2 either way, but -0.5 gives 0
  // here. A sub-image of 0 or more is passed on as it came.
  if (subimage < 0) subimage = Real_ToInt32(InstanceNumber(instance, "image_index", 0.0));
  // The sprite index must name an existing sprite, as nothing is checked on the way. The drawn
  // instance is not changed either, unlike in DrawSelf; the instance serves for image_index alone.
  SpriteDraw(Sprite_Data(sprite), subimage, x, y, xscale, yscale, angle, static_cast<uint32_t>(colour), alpha);
}

void Function_Graphics_RegisterSprites() {
  // The first row is wrapped to carry its own way of treating the argument count; the others
  // follow the mode given to Code_Function_AddAll below. Counts here include the resource index,
  // so draw_sprite_general with 16 reads arguments 0 to 15.
  static const BuiltinEntry entries[] = {
      BuiltinCountBy({"sprite_get_texture", F_SpriteGetTexture, 2}, BUILTIN_COUNT_CALL),
      {"sprite_get_uvs", F_SpriteGetUVs, 2},
      {"background_get_uvs", F_BackgroundGetUVs, 2},
      {"background_get_texture", F_BackgroundGetTexture, 1},

      {"draw_self", F_DrawSelf, 0},
      {"draw_sprite", F_DrawSprite, 4},
      {"draw_sprite_ext", F_DrawSpriteExt, 9},
      {"draw_sprite_pos", F_DrawSpritePos, 11},
      {"draw_sprite_part", F_DrawSpritePart, 8},
      {"draw_sprite_part_ext", F_DrawSpritePartExt, 12},
      {"draw_sprite_general", F_DrawSpriteGeneral, 16},
      {"draw_sprite_stretched", F_DrawSpriteStretched, 6},
      {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8},
      {"draw_sprite_tiled", F_DrawSpriteTiled, 4},
      {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8},

      {"draw_background", F_DrawBackground, 3},
      {"draw_background_ext", F_DrawBackgroundExt, 8},
      {"draw_background_part", F_DrawBackgroundPart, 7},
      {"draw_background_part_ext", F_DrawBackgroundPartExt, 11},
      {"draw_background_general", F_DrawBackgroundGeneral, 15},
      {"draw_background_stretched", F_DrawBackgroundStretched, 5},
      {"draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7},
      {"draw_background_tiled", F_DrawBackgroundTiled, 3},
      {"draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL_ZERO);
}
