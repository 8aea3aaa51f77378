// Surfaces: off-screen images kept by the graphics layer under an id. One is
// the application surface, which the room is drawn into: it answers its
// tracked size, resizing it is a request the next frame carries out, and
// surface_free leaves it alone.
#include "Function/Function_Surface.h"

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Function/Function_Display_Png.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"

namespace {

// The built-ins convert script values to numbers, resolve the surface id and pass the work to the
// graphics layer. Built-ins that need an existing surface go through SurfaceOf, which reports a
// missing one and lets the caller stop. Drawing and target changes work by id, while pixel reads,
// copies and saves go from the SurfaceEntry to its device texture. Those that read pixels own the
// returned buffer and free it. The limit below applies to each side in surface_resize.
constexpr int SURFACE_MAX_SIDE = 8192;

// Rounds to the nearest integer, so 2.6 becomes 3.
int Int(const ScriptValue* a, int n) { return Real_RoundToInt32(Arg_GetReal(a, n)); }
// Used for target ids instead of Int, so a fractional id need not mean the same surface to
// surface_set_target as it does to draw_surface.
int Trunc(const ScriptValue* a, int n) { return Real_ToInt32(Arg_GetReal(a, n)); }
float Float(const ScriptValue* a, int n) { return static_cast<float>(Arg_GetReal(a, n)); }
// Narrowed to a float, then rounded.
int Colour(const ScriptValue* a, int n) { return Real_RoundToInt32(static_cast<float>(Arg_GetReal(a, n))); }
// A negative number wraps to its bit pattern: -1 becomes 0xFFFFFFFF.
uint32_t ColourArg(const ScriptValue* a, int n) { return static_cast<uint32_t>(Int(a, n)); }

void Report(const char* text) { Code_Error_Report(text, false); }

// The current draw alpha, 0..1.
float DrawAlpha() { return Graphics_Hooks.drawAlpha ? static_cast<float>(Graphics_Hooks.drawAlpha()) / 255.0f : 1.0f; }

// The surface of an id, or null after "Trying to use non-existing surface.".
SurfaceEntry* SurfaceOf(int id) {
  // The application surface code is told of the id before the lookup. surface_resize,
  // surface_get_texture and the target built-ins keep the same order.
  AppSurface_Named(id);
  SurfaceEntry* s = Surface_Get(id);
  if (!s) Report("Trying to use non-existing surface.");
  return s;
}

// Needs a non-null entry; callers test the result of SurfaceOf first.
GraphicsTexture* DeviceTexture(const SurfaceEntry* s) { return Texture_GetDeviceTexture(s->texture); }

BUILTIN(F_SurfaceCreate) {
  const double width = Arg_GetReal(args, 0), height = Arg_GetReal(args, 1);
  // Written as negated comparisons so that NaN is refused too; width <= 0.0 would let it through.
  // The result is not written in this case.
  if (!(width > 0.0) || !(height > 0.0)) return Report("Invalid surface dimensions");
  Value_SetReal(result, Surface_Create(Real_RoundToInt32(width), Real_RoundToInt32(height), -1));
}

BUILTIN(F_SurfaceCreateExt) {
  // The arguments are not read; the script gets an error and -1.
  Report("surface_create_ext() not supported");
  Value_SetReal(result, -1.0);
}

// A wrong count is reported and ends the call: the arguments it would read
// are not there.
BUILTIN(F_SurfaceResize) {
  if (argc != 3) return Report("Invalid argument count");
  // Other number kinds are refused as well, which is what allows the real field to be read
  // directly below.
  for (int i = 0; i < 3; ++i)
    if (args[i].Kind() != VALUE_REAL) return Report("Invalid arguments");
  const double width = args[1].real, height = args[2].real;
  // Tested as doubles, before the conversion, so huge values and NaN do not get to Real_ToInt32. A
  // side of exactly 8192 is accepted.
  if (!(width > 0.0) || !(height > 0.0) || width > SURFACE_MAX_SIDE || height > SURFACE_MAX_SIDE)
    return Report("Invalid surface dimensions");
  const int id = Real_ToInt32(args[0].real), w = Real_ToInt32(width), h = Real_ToInt32(height);
  AppSurface_Named(id);
  // The id >= 0 test keeps a negative id from matching, even if the stored id is negative as well.
  if (id == AppSurface_Flags.id && id >= 0) {
    AppSurface_RequestSize(w, h);
    // Answers 1 for a request that has been noted, not for a size that has already changed.
    return Value_SetReal(result, 1.0);
  }
  if (!Surface_Exists(id)) return Report("Surface does not exist");
  // A failed resize leaves the result as it was and reports nothing here.
  if (Surface_Resize(id, w, h)) Value_SetReal(result, 1.0);
}

BUILTIN(F_SurfaceExists) {
  // A plain question: a missing surface gives 0 without the error of SurfaceOf.
  Value_SetReal(result, Surface_Exists(Int(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_SurfaceFree) {
  const int id = Int(args, 0);
  // SurfaceOf serves as the check and the report; the freeing itself goes by id.
  if (SurfaceOf(id)) Surface_Free(id, false);
}

BUILTIN(F_SurfaceGetWidth) {
  // No SurfaceOf here, so what a missing id answers is up to Surface_GetWidth.
  Value_SetReal(result, Surface_GetWidth(Int(args, 0)));
}

BUILTIN(F_SurfaceGetHeight) {
  Value_SetReal(result, Surface_GetHeight(Int(args, 0)));
}

// The texture-table index as a pointer value, so that the texture built-ins
// take it for a texture; -1 when there is no such surface.
BUILTIN(F_SurfaceGetTexture) {
  AppSurface_Named(Int(args, 0));
  // Widened to intptr_t before the cast so the sign is kept: -1 becomes a pointer with all bits
  // set and reads back as -1.
  Value_SetPointer(result, reinterpret_cast<void*>(static_cast<intptr_t>(Surface_GetTexture(Int(args, 0)))));
}

BUILTIN(F_SurfaceSetTarget) {
  AppSurface_Named(Trunc(args, 0));
  // Uses target slot 0; surface_set_target_ext lets the script choose the slot.
  Value_SetReal(result, Surface_SetTarget(0, Trunc(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_SurfaceSetTargetExt) {
  // The slot comes first in this built-in, so the surface id is argument 1.
  AppSurface_Named(Trunc(args, 1));
  Value_SetReal(result, Surface_SetTarget(Trunc(args, 0), Trunc(args, 1)) ? 1.0 : 0.0);
}

BUILTIN(F_SurfaceResetTarget) { Value_SetReal(result, Surface_ResetTarget() ? 1.0 : 0.0); }

BUILTIN(F_DrawSurface) {
  const int id = Int(args, 0);
  if (SurfaceOf(id)) Surface_Draw(id, Float(args, 1), Float(args, 2));
}

BUILTIN(F_DrawSurfaceExt) {
  const int id = Int(args, 0);
  // The alpha is argument 7 alone; the current draw alpha plays no part in this form.
  if (SurfaceOf(id))
    Surface_DrawExt(id, Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                    ColourArg(args, 6), Float(args, 7));
}

// The drawer reports a missing surface itself.
BUILTIN(F_DrawSurfacePart) {
  // SurfaceOf is not used, as it would report the same missing surface a second time. The
  // application surface code still has to be told of the id.
  AppSurface_Named(Int(args, 0));
  // The plain form is the extended one with scale 1, white as the blend colour and the current
  // draw alpha.
  Surface_DrawPart(Int(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                   Float(args, 6), 1.0f, 1.0f, 0xFFFFFF, DrawAlpha());
}

BUILTIN(F_DrawSurfacePartExt) {
  AppSurface_Named(Int(args, 0));
  Surface_DrawPart(Int(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                   Float(args, 6), Float(args, 7), Float(args, 8), ColourArg(args, 9), Float(args, 10));
}

BUILTIN(F_DrawSurfaceGeneral) {
  const int id = Int(args, 0);
  // Four colours, arguments 10 to 13, and one alpha for all of them in argument 14.
  if (SurfaceOf(id))
    Surface_DrawGeneral(id, Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                        Float(args, 6), Float(args, 7), Float(args, 8), Float(args, 9), ColourArg(args, 10),
                        ColourArg(args, 11), ColourArg(args, 12), ColourArg(args, 13), Float(args, 14));
}

BUILTIN(F_DrawSurfaceStretched) {
  const int id = Int(args, 0);
  if (SurfaceOf(id))
    Surface_DrawStretched(id, Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), 0xFFFFFF, DrawAlpha());
}

BUILTIN(F_DrawSurfaceStretchedExt) {
  const int id = Int(args, 0);
  if (SurfaceOf(id))
    Surface_DrawStretched(id, Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), ColourArg(args, 5),
                          Float(args, 6));
}

// Tiling covers the running room (nothing without one).
void DrawTiled(int id, float x, float y, float xscale, float yscale, uint32_t colour, float alpha) {
  RoomDrawInfo room;
  // room is filled in when this returns true, so its fields are read below only under hasRoom;
  // otherwise the area is 0 by 0.
  const bool hasRoom = View_GetRoom(&room);
  Surface_DrawTiled(id, x, y, xscale, yscale, true, true, 0.0f, 0.0f, hasRoom ? static_cast<float>(room.width) : 0.0f,
                    hasRoom ? static_cast<float>(room.height) : 0.0f, colour, alpha);
}

BUILTIN(F_DrawSurfaceTiled) {
  const int id = Int(args, 0);
  if (SurfaceOf(id)) DrawTiled(id, Float(args, 1), Float(args, 2), 1.0f, 1.0f, 0xFFFFFF, DrawAlpha());
}

BUILTIN(F_DrawSurfaceTiledExt) {
  const int id = Int(args, 0);
  if (SurfaceOf(id))
    DrawTiled(id, Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), ColourArg(args, 5), Float(args, 6));
}

// The pixel as a script colour (red in the low byte) with its alpha on top;
// 0 when it cannot be read.
bool GetPixel(ScriptValue* result, const ScriptValue* args, uint32_t* colour) {
  const SurfaceEntry* s = SurfaceOf(Int(args, 0));
  // Leaves before the result is set: a missing surface reports an error and leaves the result
  // alone, while a failed read answers 0.
  if (!s) return false;
  Value_SetReal(result, 0.0);
  // The coordinates pass through Colour, so they are narrowed to a float before they are rounded.
  // The one-pixel buffer belongs to this function.
  uint32_t* px = Graphics_ReadTexturePixels(DeviceTexture(s), Colour(args, 1), Colour(args, 2), 1, 1);
  if (!px) return false;
  // Copied out before the buffer is freed. The next step swaps red and blue and keeps alpha and
  // green: 0x80112233 becomes 0x80332211.
  const uint32_t p = px[0];  // alpha, red, green, blue
  MEM_FREE(px);
  *colour = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  return true;
}

BUILTIN(F_SurfaceGetPixel) {
  uint32_t colour;
  // Drops the alpha byte: 0x80332211 gives 0x332211, or 3351057.
  if (GetPixel(result, args, &colour)) Value_SetReal(result, colour & 0xFFFFFFu);
}

BUILTIN(F_SurfaceGetPixelExt) {
  uint32_t colour;
  // Stored from an unsigned value, so an alpha of 128 or more does not turn the number negative:
  // 0x80332211 gives 2150834705.
  if (GetPixel(result, args, &colour)) Value_SetReal(result, colour);
}

// Coordinates far outside every surface are pinned, so the clipping sums
// cannot overflow.
int Pin(int v) {
  // 16777216, well above the 8192 limit of a resize. Two pinned values add up to at most 33554432,
  // whereas two of 2000000000 would overflow an int.
  constexpr int kLimit = 1 << 24;
  return v < -kLimit ? -kLimit : v > kLimit ? kLimit : v;
}

// sourceArg is the position of the source id among the arguments. With whole set, the rectangle
// passed in is ignored. A missing destination ends the copy before the source is looked up, so one
// error is reported at most.
void Copy(const ScriptValue* args, int x, int y, int sourceArg, bool whole, int left, int top, int width,
          int height) {
  const SurfaceEntry* destination = SurfaceOf(Int(args, 0));
  if (!destination) return;
  const SurfaceEntry* source = SurfaceOf(Int(args, sourceArg));
  if (!source) return;
  // The size is known only once the source has been found, so it is filled in here and not by the
  // caller.
  if (whole) {
    left = top = 0;
    width = source->width;
    height = source->height;
  }
  Graphics_CopyTextureRect(DeviceTexture(destination), Pin(x), Pin(y), DeviceTexture(source), Pin(left), Pin(top),
                           Pin(width), Pin(height));
}

BUILTIN(F_SurfaceCopy) {
  // The four zeros are replaced by the full source rectangle.
  Copy(args, Int(args, 1), Int(args, 2), 3, true, 0, 0, 0, 0);
}

BUILTIN(F_SurfaceCopyPart) {
  Copy(args, Int(args, 1), Int(args, 2), 3, false, Int(args, 4), Int(args, 5), Int(args, 6), Int(args, 7));
}

// Reads the rectangle, cut to the surface (a script's size never decides how
// much memory is taken), and writes it with its alpha kept.
void Save(const ScriptValue* args, bool whole, int64_t x, int64_t y, int64_t width, int64_t height) {
  const SurfaceEntry* s = SurfaceOf(Int(args, 0));
  if (!s) return;
  const ScriptValue& name = args[1];
  // The kind is tested before str is read, and str before its first character; another order could
  // read through an invalid pointer.
  if (name.Kind() != VALUE_STRING || !name.str || !name.str[0])
    return Report("Trying to save surface to empty image file name.");
  if (whole) {
    x = y = 0;
    width = s->width;
    height = s->height;
  }
  // Cutting the left edge takes the hidden part off the width: x -10 with width 50 becomes x 0
  // with width 40. This has to come before the right edge is cut, which relies on the final x.
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  // With a surface 100 wide, x 80 and width 50 leave 20. The 64-bit sums hold any two 32-bit
  // script values without overflow.
  if (x + width > s->width) width = s->width - x;
  if (y + height > s->height) height = s->height - y;
  // Also catches a rectangle wholly outside: x 120 on a surface 100 wide gives a width of -20
  // above.
  if (width < 1 || height < 1) return;
  // The values now lie within the surface, whose sides are ints, so narrowing loses nothing.
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  uint32_t* pixels = Graphics_ReadTexturePixels(DeviceTexture(s), static_cast<int>(x), static_cast<int>(y), w, h);
  if (!pixels) return;
  Function_SavePixelsPNG(name.str, pixels, w, h, false);
  // The buffer is owned here and is released after the PNG has been written.
  MEM_FREE(pixels);
}

BUILTIN(F_SurfaceSave) {
  Save(args, true, 0, 0, 0, 0);
}

BUILTIN(F_SurfaceSavePart) {
  // The ints widen to int64_t as parameters, which gives the clipping its room.
  Save(args, false, Int(args, 2), Int(args, 3), Int(args, 4), Int(args, 5));
}


}  // namespace

// The entry for C++ callers: the same steps as surface_set_target on slot 0, with an id that is
// already an integer and the outcome as a bool.
bool surface_set_target_direct(int32_t id) {
  AppSurface_Named(id);
  return Surface_SetTarget(0, id);
}

void Function_Surface_Register() {
  static const BuiltinEntry entries[] = {
      {"surface_create", F_SurfaceCreate, 2},
      {"surface_create_ext", F_SurfaceCreateExt, 3},
      BuiltinCountBy({"surface_resize", F_SurfaceResize, 3}, BUILTIN_COUNT_ROUTINE),
      {"surface_exists", F_SurfaceExists, 1},
      {"surface_free", F_SurfaceFree, 1},
      {"surface_get_width", F_SurfaceGetWidth, 1},
      {"surface_get_height", F_SurfaceGetHeight, 1},
      {"surface_get_texture", F_SurfaceGetTexture, 1},
      {"surface_set_target", F_SurfaceSetTarget, 1},
      {"surface_set_target_ext", F_SurfaceSetTargetExt, 2},
      {"surface_reset_target", F_SurfaceResetTarget, 0},
      {"draw_surface", F_DrawSurface, 3},
      {"draw_surface_ext", F_DrawSurfaceExt, 8},
      {"draw_surface_part", F_DrawSurfacePart, 7},
      {"draw_surface_part_ext", F_DrawSurfacePartExt, 11},
      {"draw_surface_general", F_DrawSurfaceGeneral, 15},
      {"draw_surface_stretched", F_DrawSurfaceStretched, 5},
      {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7},
      {"draw_surface_tiled", F_DrawSurfaceTiled, 3},
      {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7},
      {"surface_getpixel", F_SurfaceGetPixel, 3},
      {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3},
      {"surface_copy", F_SurfaceCopy, 4},
      {"surface_copy_part", F_SurfaceCopyPart, 8},
      {"surface_save", F_SurfaceSave, 2},
      {"surface_save_part", F_SurfaceSavePart, 6},
  };
  // This count mode covers the table except surface_resize, whose row leaves the count to its
  // routine so that the routine can give its own message.
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
