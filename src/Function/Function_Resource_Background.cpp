// The background resource built-ins.
#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Function/Function_Display_Png.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Platform/Console.h"

using namespace resource_args;

namespace {

// The existence test comes before Background_Data, so a bad index gives null here and callers need
// to test only the pointer.
CBackground* BackgroundOf(int index) { return Background_Exists(index) ? Background_Data(index) : nullptr; }

BUILTIN(F_BackgroundExists) {
  Value_SetReal(result, Background_Exists(Int(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_BackgroundGetName) {
  // The index is not checked first; a null name becomes an empty text in Resource_SetName.
  Resource_SetName(result, Background_GetName(Int(args, 0)));
}

// A getter: -1 for a missing background.
const CBackground* BackgroundAt(const ScriptValue* args) { return BackgroundOf(Int(args, 0)); }
// Binds the finder once, so each getter below supplies only the lambda that reads its value.
// FieldGetter calls the lambda after its null check, so the lambda can use the record without
// testing it.
template <auto Read>
constexpr BuiltinRoutine Getter = FieldGetter<BackgroundAt, Read>;
constexpr BuiltinRoutine F_BackgroundGetWidth = Getter<[](const CBackground& b) { return b.GetWidth(); }>;
constexpr BuiltinRoutine F_BackgroundGetHeight = Getter<[](const CBackground& b) { return b.GetHeight(); }>;
constexpr BuiltinRoutine F_BackgroundGetTransparent =
    Getter<[](const CBackground& b) { return b.GetTransparent() ? 1 : 0; }>;
constexpr BuiltinRoutine F_BackgroundGetSmooth = Getter<[](const CBackground& b) { return b.GetSmooth() ? 1 : 0; }>;
constexpr BuiltinRoutine F_BackgroundGetPreload = Getter<[](const CBackground& b) { return b.GetPreload() ? 1 : 0; }>;

// Both backgrounds must exist. If either is missing nothing changes and, unlike in replace or
// delete, nothing is reported.
BUILTIN(F_BackgroundSetAlphaFromBackground) {
  CBackground* background = BackgroundOf(Int(args, 0));
  const CBackground* source = BackgroundOf(Int(args, 1));
  if (background && source) background->SetAlphaFrom(source);
}

// Sides past the surface limit are refused as surface_create refuses them
// (an image of that size would end the game for want of memory).
constexpr int CREATED_MAX_SIDE = 8192;
// The limit itself is allowed: 8192 by 8192 passes, while 8193 by 1 is refused because one side is
// enough.
bool SidesAllowed(int width, int height) { return width <= CREATED_MAX_SIDE && height <= CREATED_MAX_SIDE; }

BUILTIN(F_BackgroundCreateColour) {
  Value_SetReal(result, -1.0);
  // This must stay ahead of Background_AddEmpty: a refused size then leaves no empty background
  // behind, and the result keeps the -1 set above.
  if (!SidesAllowed(Int(args, 0), Int(args, 1))) return;
  const int index = Background_AddEmpty();
  // The colour is rounded to a signed integer and then reinterpreted as unsigned bits, so -1
  // arrives as 0xFFFFFFFF.
  Background_Data(index)->CreateFromColour(Int(args, 0), Int(args, 1), static_cast<uint32_t>(Int(args, 2)), true);
  Value_SetReal(result, index);
}

BUILTIN(F_BackgroundCreateGradient) {
  Value_SetReal(result, -1.0);
  // Same order as in the plain colour form: refuse first, add afterwards, so that -1 means the
  // table was not touched.
  if (!SidesAllowed(Int(args, 0), Int(args, 1))) return;
  const int index = Background_AddEmpty();
  Background_Data(index)->CreateGradient(Int(args, 0), Int(args, 1), static_cast<uint32_t>(Int(args, 2)),
                                         static_cast<uint32_t>(Int(args, 3)), Int(args, 4), true);
  Value_SetReal(result, index);
}

// A new background whose index is the result even when nothing was
// captured (it stays empty then).
void CreateFromCapture(ScriptValue* result, TBitmap* image, bool removeBack, bool smooth) {
  const int index = Background_AddEmpty();
  // The new background is filled before the image is freed below. This function owns the image it
  // is given, so a caller must not use or free it after the call.
  if (image) Background_Data(index)->CreateFromBitmap(image, removeBack, smooth, false, !removeBack);
  TBitmap_Free(image);
  Value_SetReal(result, index);
}

BUILTIN(F_BackgroundCreateFromScreen) {
  TBitmap* image = Graphics_GrabScreenRect(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3));
  // These two flags use Above, so exactly 0.5 counts as false here, while background_add reads its
  // flags with Flag and takes 0.5 as true.
  CreateFromCapture(result, image, Above(args, 4), Above(args, 5));
}

BUILTIN(F_BackgroundCreateFromSurface) {
  AppSurface_Named(Int(args, 0));
  TBitmap* image = Surface_GetBitmap(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
  // The surface number takes the first argument, so the two flags sit one place later than in the
  // screen form, at 5 and 6 instead of 4 and 5.
  CreateFromCapture(result, image, Above(args, 5), Above(args, 6));
}

BUILTIN(F_BackgroundAdd) {
  const char* name = Text(args, 0);
  // Text has already reported an argument of another kind; the result is left as it was on entry.
  if (!name) return;
  Value_SetReal(result, Background_AddFromFile(name, Flag(args, 1), Flag(args, 2), true));
}

BUILTIN(F_BackgroundReplace) {
  // Set first so that each early return below, for a missing background or a name that is not a
  // string, answers 0.
  Value_SetReal(result, 0.0);
  if (!Background_Exists(Int(args, 0))) return Resource_Report("Trying to replace non-existing background.");
  const char* name = Text(args, 1);
  if (!name) return;
  Value_SetReal(result, Background_Replace(Int(args, 0), name, Flag(args, 2), Flag(args, 3), true) ? 1.0 : 0.0);
}

// A failed duplicate gives -1, never an index another background may hold.
BUILTIN(F_BackgroundDuplicate) {
  Value_SetReal(result, -1.0);
  const int index = Int(args, 0);
  if (!Background_Exists(index)) return Resource_Report("Trying to duplicate non-existing background.");
  Value_SetReal(result, Background_Duplicate(index));
}

BUILTIN(F_BackgroundAssign) {
  // There is one message for whatever makes the assignment fail, and no result is set either way.
  if (!Background_Assign(Int(args, 0), Int(args, 1))) Resource_Report("Error assigning a background.");
}

BUILTIN(F_BackgroundDelete) {
  Value_SetReal(result, 0.0);
  const int index = Int(args, 0);
  // Checked before the delete so that a missing index is reported, whereas a delete that fails by
  // itself only gives 0.
  if (!Background_Exists(index)) return Resource_Report("Trying to delete non-existing background.");
  Value_SetReal(result, Background_Delete(index) ? 1.0 : 0.0);
}

BUILTIN(F_BackgroundSave) {
  const CBackground* background = BackgroundOf(Int(args, 0));
  if (!background) return Resource_Report("Trying to save non-existing background bitmap.");
  const ScriptValue& name = args[1];
  // The kind is tested here instead of through Text, so a number, a null string and an empty
  // string all lead to the same message.
  if (name.Kind() != VALUE_STRING || !name.str || !name.str[0])
    return Resource_Report("Trying to save background bitmap to empty image file name.");
  const CBitmap32* bitmap = background->m_bitmap;
  // A background can exist without pixel data. That case goes to the console only and is not
  // raised as a script error, unlike the two checks above.
  if (!bitmap) {
    dbg_csol.Output("background_save() failed - no bitmap data available\n");
    return;
  }
  Function_SavePixelsPNG(name.str, bitmap->GetData(), bitmap->GetWidth(), bitmap->GetHeight(), false);
}

BUILTIN(F_Unsupported) {
  // Scripts that call these names keep running: they get a console line and -1, and the arguments
  // are not read.
  dbg_csol.Output("unsupported function");
  Value_SetReal(result, -1.0);
}

}  // namespace

void Function_Resource_RegisterBackground() {
  // The routines read their arguments without testing argc, so the count in a row must cover the
  // highest index its routine reads: background_create_from_surface reads up to argument 6 and is
  // listed with 7. Two names may share one routine, as the color and colour spellings do.
  static const BuiltinEntry entries[] = {
      {"background_exists", F_BackgroundExists, 1},
      {"background_get_name", F_BackgroundGetName, 1},
      {"background_name", F_BackgroundGetName, 1},
      {"background_get_width", F_BackgroundGetWidth, 1},
      {"background_get_height", F_BackgroundGetHeight, 1},
      {"background_get_transparent", F_BackgroundGetTransparent, 1},
      {"background_get_smooth", F_BackgroundGetSmooth, 1},
      {"background_get_preload", F_BackgroundGetPreload, 1},
      {"background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2},
      {"background_create_color", F_BackgroundCreateColour, 3},
      {"background_create_colour", F_BackgroundCreateColour, 3},
      {"background_create_gradient", F_BackgroundCreateGradient, 5},
      {"background_create_from_screen", F_BackgroundCreateFromScreen, 6},
      {"background_create_from_surface", F_BackgroundCreateFromSurface, 7},
      {"background_add", F_BackgroundAdd, 3},
      {"background_replace", F_BackgroundReplace, 4},
      {"background_duplicate", F_BackgroundDuplicate, 1},
      {"background_assign", F_BackgroundAssign, 2},
      {"background_delete", F_BackgroundDelete, 1},
      {"background_save", F_BackgroundSave, 2},
      {"background_add_background", F_Unsupported, 1},
      {"background_replace_background", F_Unsupported, 2},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
