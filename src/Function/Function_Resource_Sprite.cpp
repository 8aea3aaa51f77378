// The sprite resource built-ins.
#include <cstring>

#include "Function/Function_Display_Png.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

using namespace resource_args;

namespace {

// Carries out the sprite calls of a script on the sprite table: getters, origin and box changes,
// masks, file loads, merging, captures from screen or surface, and PNG saving. SpriteOf turns an
// index into a record or null, and where pixels are touched a check of m_type usually follows,
// because vector and skeleton sprites are refused there. Several changes end in
// Sprite_MarkInstancesDirty, which comes after the record has been updated. A captured TBitmap is
// freed by the helper it is handed to.
CSprite* SpriteOf(int index) { return Sprite_Exists(index) ? Sprite_Data(index) : nullptr; }

BUILTIN(F_SpriteExists) {
  Value_SetReal(result, Sprite_Exists(Int(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_SpriteGetName) {
  Resource_SetName(result, Sprite_GetName(Int(args, 0)));
}

// A getter: -1 for a missing sprite.
const CSprite* SpriteAt(const ScriptValue* args) { return SpriteOf(Int(args, 0)); }
// SpriteAt returns a const record, so a reader given here cannot change the sprite.
template <auto Read>
constexpr BuiltinRoutine Getter = FieldGetter<SpriteAt, Read>;
constexpr BuiltinRoutine F_SpriteGetNumber = Getter<[](const CSprite& s) { return s.m_frameCount; }>;
constexpr BuiltinRoutine F_SpriteGetWidth = Getter<[](const CSprite& s) { return s.m_width; }>;
constexpr BuiltinRoutine F_SpriteGetHeight = Getter<[](const CSprite& s) { return s.m_height; }>;
// As with the other flags below, 1 or 0 keeps "off" apart from the -1 of a missing sprite.
constexpr BuiltinRoutine F_SpriteGetTransparent = Getter<[](const CSprite& s) { return s.m_transparent ? 1 : 0; }>;
constexpr BuiltinRoutine F_SpriteGetSmooth = Getter<[](const CSprite& s) { return s.m_smooth ? 1 : 0; }>;
constexpr BuiltinRoutine F_SpriteGetPreload = Getter<[](const CSprite& s) { return s.m_preload ? 1 : 0; }>;
constexpr BuiltinRoutine F_SpriteGetXOffset = Getter<[](const CSprite& s) { return s.m_originX; }>;
constexpr BuiltinRoutine F_SpriteGetYOffset = Getter<[](const CSprite& s) { return s.m_originY; }>;
constexpr BuiltinRoutine F_SpriteGetBBoxMode = Getter<[](const CSprite& s) { return s.m_bboxMode; }>;
constexpr BuiltinRoutine F_SpriteGetBBoxLeft = Getter<[](const CSprite& s) { return s.m_bboxLeft; }>;
constexpr BuiltinRoutine F_SpriteGetBBoxRight = Getter<[](const CSprite& s) { return s.m_bboxRight; }>;
constexpr BuiltinRoutine F_SpriteGetBBoxTop = Getter<[](const CSprite& s) { return s.m_bboxTop; }>;
constexpr BuiltinRoutine F_SpriteGetBBoxBottom = Getter<[](const CSprite& s) { return s.m_bboxBottom; }>;
constexpr BuiltinRoutine F_SpriteGetPrecise = Getter<[](const CSprite& s) { return s.m_precise ? 1 : 0; }>;

// The culling radius follows the origin, or a sprite moved off its old
// origin would be culled while it is still on screen.
BUILTIN(F_SpriteSetOffset) {
  const int index = Int(args, 0);
  CSprite* sprite = SpriteOf(index);
  if (!sprite) return;
  sprite->m_originX = Int(args, 1);
  sprite->m_originY = Int(args, 2);
  // Has to follow both origin writes, or the radius would be worked out from a half-updated
  // origin.
  sprite->ComputeMaxRadius();
  Sprite_MarkInstancesDirty(index);
}

BUILTIN(F_SpriteSetBBoxMode) {
  const int index = Int(args, 0);
  CSprite* sprite = SpriteOf(index);
  if (!sprite) return;
  sprite->SetBoundingBoxMode(Int(args, 1));
  // The instances are marked only once the record holds its new box.
  Sprite_MarkInstancesDirty(index);
}

BUILTIN(F_SpriteSetBBox) {
  const int index = Int(args, 0);
  CSprite* sprite = SpriteOf(index);
  if (!sprite) return;
  sprite->SetBoundingBox(Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
  Sprite_MarkInstancesDirty(index);
}

BUILTIN(F_SpriteSetPrecise) {
  const int index = Int(args, 0);
  CSprite* sprite = SpriteOf(index);
  if (!sprite) return;
  const bool precise = Flag(args, 1);
  // Refused only when switching on, for a sprite that is not a bitmap and has no masks. Switching
  // off passes for every kind, and a bitmap sprite passes whatever its mask count.
  if (precise && sprite->m_type != SPRITE_TYPE_BITMAP && sprite->m_maskCount == 0)
    return Resource_Report(
        "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated");
  sprite->SetPrecise(precise);
  Sprite_MarkInstancesDirty(index);
}

BUILTIN(F_SpriteCollisionMask) {
  CSprite* sprite = SpriteOf(Int(args, 0));
  if (!sprite) return;
  if (sprite->m_type != SPRITE_TYPE_BITMAP)
    return Resource_Report("sprite_collision_mask: not supported for vector sprites");
  // Building a mask this way also turns precise collision on, and the flag is set before the mask
  // is created.
  sprite->m_precise = true;
  const SpriteRect rect{Int(args, 3), Int(args, 4), Int(args, 5), Int(args, 6)};
  sprite->CreateCollisionMask(Above(args, 1), Int(args, 2), rect, Int(args, 7), Int(args, 8));
}

BUILTIN(F_SpriteSetAlphaFromSprite) {
  const CSprite* sprite = SpriteOf(Int(args, 0));
  const CSprite* source = SpriteOf(Int(args, 1));
  // If either sprite is missing the call ends without a report; only the wrong kind of sprite is
  // reported.
  if (!sprite || !source) return;
  if (sprite->m_type != SPRITE_TYPE_BITMAP)
    return Resource_Report(
        "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite");
  if (source->m_type != SPRITE_TYPE_BITMAP)
    return Resource_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                           "transparency from is a vector sprite");
  // The record is fetched again because the pointer above is const. It needs no null test, since
  // the same index was found a few lines earlier.
  Sprite_Data(Int(args, 0))->SetAlphaFromSprite(source);
}

// The options of a file load; keep alpha unless the background is removed.
SpriteLoadOptions LoadOptions(int frames, bool precise, bool removeBack, bool smooth, int originX, int originY) {
  SpriteLoadOptions o;
  o.frames = frames;
  o.precise = precise;
  o.transparent = removeBack;
  o.smooth = smooth;
  o.originX = originX;
  o.originY = originY;
  // The opposite of transparent: removing the background gives transparent true and keepAlpha
  // false, and the other way round.
  o.keepAlpha = !removeBack;
  return o;
}

BUILTIN(F_SpriteAdd) {
  const char* name = Text(args, 0);
  // Without a name nothing is loaded and result is left as it was.
  if (!name) return;
  // Loads with precise off, whereas F_SpriteReplace passes true.
  const SpriteLoadOptions o = LoadOptions(Int(args, 1), false, Flag(args, 2), Above(args, 3), Int(args, 4), Int(args, 5));
  Value_SetReal(result, Sprite_Add(name, o));
}

BUILTIN(F_SpriteReplace) {
  Value_SetReal(result, 0.0);
  // Existence is tested only for a real index. An index of another kind skips this and is caught
  // by the kind check below, so a string gets the illegal argument report and not the missing
  // sprite one.
  if (args[0].Kind() == VALUE_REAL && !Sprite_Exists(Int(args, 0)))
    return Resource_Report("Trying to replace non-existing sprite.");
  // The string pointer is tested as well as the kind, because it is passed to Sprite_Replace
  // directly further down.
  bool kinds = args[1].Kind() == VALUE_STRING && args[1].str;
  // Argument 1 is left out because it is the file name. Once kinds is false it stays false, so one
  // wrong argument is enough to refuse the call.
  for (int i : {0, 2, 3, 4, 5, 6}) kinds = kinds && args[i].Kind() == VALUE_REAL;
  if (!kinds) return Resource_Report("sprite_replace: illegal argument type");
  const SpriteLoadOptions o = LoadOptions(Int(args, 2), true, Above(args, 3), Above(args, 4), Int(args, 5), Int(args, 6));
  Value_SetReal(result, Sprite_Replace(Int(args, 0), args[1].str, o) ? 1.0 : 0.0);
}

// A failed duplicate gives -1, never an index another sprite may hold.
BUILTIN(F_SpriteDuplicate) {
  // In place before the three refusals below, which all return without touching result.
  Value_SetReal(result, -1.0);
  const int index = Int(args, 0);
  const CSprite* sprite = SpriteOf(index);
  if (!sprite) return Resource_Report("Trying to duplicate non-existing sprite.");
  if (sprite->m_type == SPRITE_TYPE_VECTOR) return Resource_Report("sprite_duplicate: not supported for vector sprites");
  if (sprite->m_type == SPRITE_TYPE_SKELETON)
    return Resource_Report("sprite_duplicate: not supported for skeleton based sprites");
  Value_SetReal(result, Sprite_Duplicate(index));
}

// The checks of sprite_assign and sprite_merge, in order; false after a
// report. texts: destination missing, source missing, then the vector and
// skeleton refusals of the destination and the source.
bool CheckPair(int destination, int source, const char* const texts[6]) {
  const CSprite* d = SpriteOf(destination);
  // Resource_Report gives no value, so the comma supplies the false that the function returns.
  if (!d) return Resource_Report(texts[0]), false;
  const CSprite* s = SpriteOf(source);
  if (!s) return Resource_Report(texts[1]), false;
  // The vector checks of both sprites come before the skeleton checks of either. A skeleton
  // destination with a vector source therefore gets texts[3], not texts[4].
  if (d->m_type == SPRITE_TYPE_VECTOR) return Resource_Report(texts[2]), false;
  if (s->m_type == SPRITE_TYPE_VECTOR) return Resource_Report(texts[3]), false;
  if (d->m_type == SPRITE_TYPE_SKELETON) return Resource_Report(texts[4]), false;
  if (s->m_type == SPRITE_TYPE_SKELETON) return Resource_Report(texts[5]), false;
  return true;
}

BUILTIN(F_SpriteAssign) {
  // Nothing later changes this, so the result is 0 on success too, and a failure shows only in its
  // report.
  Value_SetReal(result, 0.0);
  static const char* const texts[6] = {
      "Cannot assign to non-existing sprite",
      "Cannot assign from non-existing sprite",
      "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite",
      "sprite_assign: not supported for vector sprites - source sprite is a vector sprite",
      "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
      "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite",
  };
  const int destination = Int(args, 0), source = Int(args, 1);
  if (!CheckPair(destination, source, texts)) return;
  if (!Sprite_Assign(destination, source)) Resource_Report("Error assigning a sprite.");
}

// Appends copies of the source's frames, each resized to the destination's
// size (a destination without frames takes the source's), then rebuilds the
// textures, frame entries, box and masks. The copies are made before
// anything is appended, so a sprite merged with itself doubles its frames
// once.
void MergeFrames(CSprite* destination, const CSprite* source) {
  // The size has to be settled before the copies are made, because each copy is resized to it.
  if (destination->m_frameCount <= 0) {
    destination->m_width = source->m_width;
    destination->m_height = source->m_height;
  }
  // The merge works on the bitmaps in m_bitmaps, so both sprites need one for their frames.
  if (!destination->FramesHaveBitmaps())
    return Resource_Report("sprite_merge() requires the destination sprite to have been duplicated");
  if (!source->FramesHaveBitmaps()) return Resource_Report("sprite_merge() requires the source sprite to have been duplicated");
  // Read before any count changes. In a merge of a sprite with itself, source and destination are
  // one record: 3 frames give added 3 and kept 3, and it ends with 6.
  const int added = source->m_frameCount;
  const int kept = destination->m_frameCount > 0 ? destination->m_frameCount : 0;
  // With nothing to append the call leaves before the array is replaced or the textures are
  // rebuilt.
  if (added <= 0) return;
  // Holds the old frames first and the new ones after them: with 3 kept and 2 added there are 5
  // slots, and the copies go to slots 3 and 4.
  auto** bitmaps = static_cast<CBitmap32**>(MEM_ALLOC(sizeof(CBitmap32*) * static_cast<size_t>(kept + added)));
  for (int i = 0; i < added; ++i) {
    // Must happen before the old array is freed below, since in a merge of a sprite with itself
    // that array is also the source's.
    bitmaps[kept + i] = CBitmap32::CreateCopy(source->m_bitmaps[i]);
    bitmaps[kept + i]->Resize(destination->m_width, destination->m_height);
  }
  // The pointers move over without copying, so the new array now holds the kept bitmaps.
  for (int i = 0; i < kept; ++i) bitmaps[i] = destination->m_bitmaps[i];
  // Bitmaps beyond the frame count are not carried over and would leak if they were not freed
  // before their array goes.
  for (int i = kept; i < destination->m_bitmapCount; ++i) CBitmap32_Free(destination->m_bitmaps[i]);
  // Frees the array alone; the kept bitmaps live on in the new one.
  MEM_FREE(destination->m_bitmaps);
  destination->m_bitmaps = bitmaps;
  // Both counts change together with the array, before the rebuilding steps run on the record.
  destination->m_bitmapCount = destination->m_frameCount = kept + added;
  destination->CreateTextures();
  destination->CreateLocalEntries();
  destination->CalcBoundingBox();
  destination->CreateMasks();
}

BUILTIN(F_SpriteMerge) {
  static const char* const texts[6] = {
      "Trying to merge to non-existing sprite.",
      "Trying to merge from non-existing sprite.",
      "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite",
      "sprite_merge: not supported for vector sprites - source sprite is a vector sprite",
      "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
      "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite",
  };
  if (!CheckPair(Int(args, 0), Int(args, 1), texts)) return;
  // CheckPair has shown that both records exist, so they are used without a null test. No result
  // is written by this built-in.
  MergeFrames(Sprite_Data(Int(args, 0)), Sprite_Data(Int(args, 1)));
}

BUILTIN(F_SpriteDelete) {
  Value_SetReal(result, 0.0);
  const int index = Int(args, 0);
  if (!Sprite_Exists(index)) return Resource_Report("Trying to delete non-existing sprite.");
  Value_SetReal(result, Sprite_Delete(index) ? 1.0 : 0.0);
}

// A new sprite whose index is the result in every case; it stays empty when
// nothing was captured.
void CreateFromCapture(ScriptValue* result, TBitmap* image, bool removeBack, bool smooth, bool preload, int originX,
                       int originY) {
  const int index = Sprite_AddEmpty();
  if (image) Sprite_Data(index)->CreateFromBitmap(image, true, removeBack, smooth, preload, originX, originY, !removeBack);
  // Frees the image once the sprite has been built from it, so CreateFromBitmap must not keep the
  // pointer and callers must not use the image after this call.
  TBitmap_Free(image);
  Value_SetReal(result, index);
}

BUILTIN(F_SpriteCreateFromScreen) {
  TBitmap* image = Graphics_GrabScreenRect(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3));
  // A capture from the screen passes preload as true, one from a surface as false.
  CreateFromCapture(result, image, Above(args, 4), Above(args, 5), true, Int(args, 6), Int(args, 7));
}

BUILTIN(F_SpriteCreateFromSurface) {
  AppSurface_Named(Int(args, 0));
  TBitmap* image = Surface_GetBitmap(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
  // The surface takes argument 0, so the rest sit one place later than in the screen version: the
  // background flag is argument 5 here and 4 there.
  CreateFromCapture(result, image, Above(args, 5), Above(args, 6), false, Int(args, 7), Int(args, 8));
}

// The checks of adding a captured frame; the sprite, or null after them.
CSprite* AddTarget(const ScriptValue* args, const char* vectorText) {
  CSprite* sprite = SpriteOf(Int(args, 0));
  if (!sprite) {
    Resource_Report("Trying to add to non-existing sprite.");
    return nullptr;
  }
  // Refuses every sprite that is not a bitmap, so a skeleton sprite gets the vector text as well.
  if (sprite->m_type != SPRITE_TYPE_BITMAP) {
    Resource_Report(vectorText);
    return nullptr;
  }
  return sprite;
}

// Appends a captured image as a frame; nothing without an image.
void AddCapture(int index, CSprite* sprite, TBitmap* image, bool removeBack, bool smooth) {
  // The instances are marked only if a frame was really added. The image is freed below either
  // way, so a failed append does not leak it.
  if (image && sprite->AddFromBitmap(image, removeBack, smooth, !removeBack)) Sprite_MarkInstancesDirty(index);
  TBitmap_Free(image);
}

BUILTIN(F_SpriteAddFromScreen) {
  // The target is checked before the capture, so a refused call grabs no image that would have to
  // be freed.
  CSprite* sprite = AddTarget(args, "sprite_add_from_screen: not supported with vector sprites");
  if (!sprite) return;
  TBitmap* image = Graphics_GrabScreenRect(Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
  AddCapture(Int(args, 0), sprite, image, Above(args, 5), Above(args, 6));
}

BUILTIN(F_SpriteAddFromSurface) {
  CSprite* sprite = AddTarget(args, "sprite_add_from_surface: not supported with vector sprites");
  if (!sprite) return;
  AppSurface_Named(Int(args, 1));
  TBitmap* image = Surface_GetBitmap(Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4), Int(args, 5));
  // Arguments are shifted by one against the screen version, since argument 1 names the surface.
  AddCapture(Int(args, 0), sprite, image, Above(args, 6), Above(args, 7));
}

// The checks of both savers: the sprite and the file name, or null after a
// report.
CSprite* SaveTarget(const ScriptValue* args, int nameArg, const char** name) {
  CSprite* sprite = SpriteOf(Int(args, 0));
  if (!sprite) {
    Resource_Report("Trying to save non-existing sprite bitmap.");
    return nullptr;
  }
  // The name sits at argument 2 for a single frame, after the frame number, and at argument 1 for
  // a strip.
  const ScriptValue& v = args[nameArg];
  // The order matters: the kind is checked before str is used, and the pointer before its first
  // character is read. A null and an empty name get the same report.
  if (v.Kind() != VALUE_STRING || !v.str || !v.str[0]) {
    Resource_Report("Trying to save sprite bitmap to empty image file name.");
    return nullptr;
  }
  *name = v.str;
  return sprite;
}

BUILTIN(F_SpriteSave) {
  const char* name;
  // name is set only when a sprite comes back, so it must not be read before the null check below.
  const CSprite* sprite = SaveTarget(args, 2, &name);
  if (!sprite) return;
  if (sprite->m_type != SPRITE_TYPE_BITMAP) return Resource_Report("sprite_save: not supported for vector sprites");
  // The frame number passes through WrapFrame before use. The returned image belongs to this
  // function, which frees it after saving.
  TBitmap* image = sprite->GetBitmap(sprite->WrapFrame(Int(args, 1)));
  // Missing pixels are written to the console and not reported as a script error.
  if (!image) {
    dbg_csol.Output("sprite_save() failed - no bitmap data available\n");
    return;
  }
  Function_SavePixelsPNG(name, image->pixels, image->width, image->height, false);
  TBitmap_Free(image);
}

// The frames side by side on opaque black.
BUILTIN(F_SpriteSaveStrip) {
  const char* name;
  const CSprite* sprite = SaveTarget(args, 1, &name);
  if (!sprite) return;
  if (sprite->m_type != SPRITE_TYPE_BITMAP)
    return Resource_Report("sprite_save_strip: not supported for vector sprites");
  const int count = sprite->m_frameCount, width = sprite->m_width, height = sprite->m_height;
  if (count <= 0) return;
  // If the array is missing or too short, complete is false from the start and the loop does not
  // touch m_bitmaps.
  bool complete = sprite->m_bitmaps && sprite->m_bitmapCount >= count;
  for (int i = 0; complete && i < count; ++i) {
    const CBitmap32* b = sprite->m_bitmaps[i];
    // The copy below takes width pixels from each of height rows, so a frame of any other size
    // could be read past its end.
    complete = b && b->GetWidth() == width && b->GetHeight() == height;
  }
  if (!complete || width <= 0 || height <= 0) {
    dbg_csol.Output("sprite_save_strip() failed - Missing bitmap data\n");
    return;
  }
  // A strip too large to hold is not written.
  const int64_t stripWidth = static_cast<int64_t>(width) * count;
  // The first test keeps the width within an int and the product within 64 bits. The second allows
  // 2^28 pixels, which at 4 bytes each is 1 GiB: 256 frames of 1024 by 1024 just fit, 257 do not.
  if (stripWidth > INT32_MAX || stripWidth * height > (int64_t{1} << 28)) return;
  const size_t pitch = static_cast<size_t>(stripWidth);
  auto* pixels = static_cast<uint32_t*>(MEM_ALLOC(pitch * static_cast<size_t>(height) * 4));
  for (size_t p = 0; p < pitch * static_cast<size_t>(height); ++p) pixels[p] = 0xFF000000u;
  // Row y of frame i starts at y * pitch + i * width. With four frames 32 wide the pitch is 128,
  // so row 1 of frame 2 starts at 128 + 64 = 192. Going row by row is needed because the frames'
  // rows interleave in the strip.
  for (int i = 0; i < count; ++i)
    for (int y = 0; y < height; ++y)
      std::memcpy(pixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(i) * width,
                  sprite->m_bitmaps[i]->ScanLine(y), static_cast<size_t>(width) * 4);
  // The cast loses nothing, as the width was checked against INT32_MAX above. The buffer is freed
  // right afterwards, so the saver must be finished with it on return.
  Function_SavePixelsPNG(name, pixels, static_cast<int>(stripWidth), height, false);
  MEM_FREE(pixels);
}

BUILTIN(F_Unsupported) {
  // Leaves a console line and -1; the arguments are not looked at.
  dbg_csol.Output("unsupported function");
  Value_SetReal(result, -1.0);
}

// Accepts the call and answers 0 without any other effect. Args repeats the argument count of the
// table entry, so the counts 2 and 3 give separate routines.
template <int Args>
BUILTIN(F_Zero) {
  Value_SetReal(result, 0.0);
}

}  // namespace

void Function_Resource_RegisterSprite() {
  // The counts follow the highest argument each routine reads: sprite_create_from_surface reads 0
  // to 8 and has 9. When a routine starts reading a further argument, its count has to grow with
  // it.
  static const BuiltinEntry entries[] = {
      {"sprite_exists", F_SpriteExists, 1},
      {"sprite_get_name", F_SpriteGetName, 1},
      {"sprite_name", F_SpriteGetName, 1},
      {"sprite_get_number", F_SpriteGetNumber, 1},
      {"sprite_get_width", F_SpriteGetWidth, 1},
      {"sprite_get_height", F_SpriteGetHeight, 1},
      {"sprite_get_transparent", F_SpriteGetTransparent, 1},
      {"sprite_get_smooth", F_SpriteGetSmooth, 1},
      {"sprite_get_preload", F_SpriteGetPreload, 1},
      {"sprite_get_xoffset", F_SpriteGetXOffset, 1},
      {"sprite_get_yoffset", F_SpriteGetYOffset, 1},
      {"sprite_get_bbox_mode", F_SpriteGetBBoxMode, 1},
      {"sprite_get_bbox_left", F_SpriteGetBBoxLeft, 1},
      {"sprite_get_bbox_right", F_SpriteGetBBoxRight, 1},
      {"sprite_get_bbox_top", F_SpriteGetBBoxTop, 1},
      {"sprite_get_bbox_bottom", F_SpriteGetBBoxBottom, 1},
      {"sprite_get_precise", F_SpriteGetPrecise, 1},
      {"sprite_set_offset", F_SpriteSetOffset, 3},
      {"sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2},
      {"sprite_set_bbox", F_SpriteSetBBox, 5},
      {"sprite_set_precise", F_SpriteSetPrecise, 2},
      {"sprite_collision_mask", F_SpriteCollisionMask, 9},
      {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
      {"sprite_add", F_SpriteAdd, 6},
      {"sprite_replace", F_SpriteReplace, 7},
      {"sprite_duplicate", F_SpriteDuplicate, 1},
      {"sprite_assign", F_SpriteAssign, 2},
      {"sprite_merge", F_SpriteMerge, 2},
      {"sprite_delete", F_SpriteDelete, 1},
      {"sprite_create_from_screen", F_SpriteCreateFromScreen, 8},
      {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9},
      {"sprite_add_from_screen", F_SpriteAddFromScreen, 7},
      {"sprite_add_from_surface", F_SpriteAddFromSurface, 8},
      {"sprite_save", F_SpriteSave, 3},
      {"sprite_save_strip", F_SpriteSaveStrip, 2},
      {"sprite_add_sprite", F_Unsupported, 1},
      {"sprite_replace_sprite", F_Unsupported, 2},
      {"sprite_set_cache_size", F_Zero<2>, 2},
      {"sprite_set_cache_size_ext", F_Zero<3>, 3},
      {"sprite_get_tpe", F_Zero<2>, 2},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
