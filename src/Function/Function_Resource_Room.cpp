// The room resource built-ins. They change a room's definition, which takes
// effect when the room is next built from it.
#include "Background/Background_Main.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"
#include "Image/Image_Colour.h"
#include "Room/Room_Main.h"

using namespace resource_args;

namespace {

// Writes script arguments into the records of the room table: size, caption, code, background
// layers, views, and the lists of instance and tile entries. RoomOf turns an index into a record
// or null, and the setters do nothing on null, while duplicating and assigning report an error.
// Layer and view numbers must fit their arrays; the other numbers of the setters are stored as
// they come. Both tile built-ins meet in AddTileEntry.
CGameRoom* RoomOf(int index) { return Room_Exists(index) ? Room_Get(index) : nullptr; }

BUILTIN(F_RoomExists) {
  Value_SetReal(result, Room_Exists(Int(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_RoomGetName) {
  Resource_SetName(result, Room_Name(Int(args, 0)));
}

BUILTIN(F_RoomSetWidth) {
  if (CGameRoom* room = RoomOf(Int(args, 0))) room->m_width = Int(args, 1);
}

BUILTIN(F_RoomSetHeight) {
  if (CGameRoom* room = RoomOf(Int(args, 0))) room->m_height = Int(args, 1);
}

BUILTIN(F_RoomSetCaption) {
  CGameRoom* room = RoomOf(Int(args, 0));
  const char* text = Text(args, 1);
  // Both the room and the text must be there, so SetCaption is not called with a null string.
  // F_RoomSetCode keeps the same rule.
  if (room && text) room->SetCaption(text);
}

BUILTIN(F_RoomSetPersistent) {
  if (CGameRoom* room = RoomOf(Int(args, 0))) room->m_persistent = Flag(args, 1);
}

BUILTIN(F_RoomSetCode) {
  CGameRoom* room = RoomOf(Int(args, 0));
  const char* text = Text(args, 1);
  if (room && text) room->SetCode(text);
}

BUILTIN(F_RoomSetBackgroundColour) {
  CGameRoom* room = RoomOf(Int(args, 0));
  if (!room) return;
  // The cast keeps the 32 bits as they are: an argument of -1 is stored as 0xFFFFFFFF.
  room->m_colour = static_cast<uint32_t>(Int(args, 1));
  room->m_showColour = Flag(args, 2);
}

BUILTIN(F_RoomSetBackground) {
  CGameRoom* room = RoomOf(Int(args, 0));
  const int n = Int(args, 1);
  // n is signed, so both ends are tested before it indexes the array. The highest number accepted
  // is ROOM_BACKGROUND_COUNT - 1.
  if (!room || n < 0 || n >= ROOM_BACKGROUND_COUNT) return;
  RoomBackground& b = room->m_backgrounds[n];
  b.visible = Flag(args, 2);
  b.foreground = Flag(args, 3);
  // The background index is stored without being looked up, unlike the one in AddTileEntry.
  b.index = Int(args, 4);
  b.x = Int(args, 5);
  b.y = Int(args, 6);
  b.htiled = Flag(args, 7);
  b.vtiled = Flag(args, 8);
  b.hspeed = Float(args, 9);
  b.vspeed = Float(args, 10);
  b.alpha = Float(args, 11);
  // There is no argument for the scale, so the call puts it back to 1 and any scale the layer had
  // before is lost.
  b.xscale = b.yscale = 1.0f;
}

// The view's rectangle in the room is rounded to whole pixels; its other
// fields stay.
BUILTIN(F_RoomSetView) {
  CGameRoom* room = RoomOf(Int(args, 0));
  const int n = Int(args, 1);
  // The same test as for the background layers, made before the reference into m_views is formed.
  if (!room || n < 0 || n >= ROOM_VIEW_COUNT) return;
  RoomView& v = room->m_views[n];
  v.visible = Flag(args, 2);
  // Int does the rounding and the cast only returns to the field's type: 10.6 is stored as 11.0.
  v.xview = static_cast<float>(Int(args, 3));
  v.yview = static_cast<float>(Int(args, 4));
  v.wview = static_cast<float>(Int(args, 5));
  v.hview = static_cast<float>(Int(args, 6));
  v.xport = Int(args, 7);
  v.yport = Int(args, 8);
  v.wport = Int(args, 9);
  v.hport = Int(args, 10);
  v.hborder = Int(args, 11);
  v.vborder = Int(args, 12);
  v.hspeed = Int(args, 13);
  v.vspeed = Int(args, 14);
  v.object = Int(args, 15);
}

BUILTIN(F_RoomSetViewEnabled) {
  // This switch belongs to the room as a whole. F_RoomSetView sets the visible flag of one view
  // and leaves this switch alone, so the two are set by separate calls.
  if (CGameRoom* room = RoomOf(Int(args, 0))) room->m_viewsEnabled = Flag(args, 1);
}

BUILTIN(F_RoomAdd) { Value_SetReal(result, Room_Add()); }

// A failed duplicate gives -1, never an index another room may hold.
BUILTIN(F_RoomDuplicate) {
  // Set ahead of the check, so the report path returns with -1.
  Value_SetReal(result, -1.0);
  const int index = Int(args, 0);
  if (!Room_Exists(index)) return Resource_Report("Trying to duplicate non-existing room.");
  Value_SetReal(result, Room_Duplicate(index));
}

BUILTIN(F_RoomAssign) {
  if (!Room_Assign(Int(args, 0), Int(args, 1))) Resource_Report("Error assigning a room.");
}

BUILTIN(F_RoomInstanceAdd) {
  CGameRoom* room = RoomOf(Int(args, 0));
  // A missing room gives -1 without a report; otherwise the result is whatever AddInstanceEntry
  // returns.
  Value_SetReal(result, room ? room->AddInstanceEntry(Int(args, 1), Int(args, 2), Int(args, 3)) : -1);
}

// The entries stay: clearing them is an empty operation.
BUILTIN(F_RoomInstanceClear) {
  if (CGameRoom* room = RoomOf(Int(args, 0))) room->ClearInstanceEntries();
}

// The background is checked first, even when the room does not exist.
void AddTileEntry(ScriptValue* result, const ScriptValue* args, float xscale, float yscale, uint32_t colour) {
  // Covers both early returns: a missing background is reported, a missing room just leaves the
  // -1.
  Value_SetReal(result, -1.0);
  const int background = Int(args, 1);
  if (!Background_Exists(background)) return Resource_Report("Background does not exist.");
  CGameRoom* room = RoomOf(Int(args, 0));
  if (!room) return;
  // Arguments 2 to 8 have the same positions in both tile built-ins and are read here. Scale and
  // colour differ between the two, so the callers pass them in.
  Value_SetReal(result, room->AddTileEntry(background, Int(args, 2), Int(args, 3), Int(args, 4), Int(args, 5),
                                           Int(args, 6), Int(args, 7), Int(args, 8), xscale, yscale, colour));
}

BUILTIN(F_RoomTileAdd) {
  // The short form takes nine arguments, so it must not read positions 9 to 11. It passes scale 1
  // and opaque white instead.
  AddTileEntry(result, args, 1.0f, 1.0f, 0xFFFFFFFFu);
}

BUILTIN(F_RoomTileAddExt) {
  const uint32_t alpha = static_cast<uint32_t>(Colour_AlphaToByte(Float(args, 11)));
  // The alpha byte goes into the top eight bits above plain white: a byte of 128 gives 0x80FFFFFF.
  // It is made unsigned first, so the shift cannot run into a sign bit.
  AddTileEntry(result, args, Float(args, 9), Float(args, 10), (alpha << 24) | 0xFFFFFFu);
}

BUILTIN(F_RoomTileClear) {
  if (CGameRoom* room = RoomOf(Int(args, 0))) room->ClearTileEntries();
}

}  // namespace

void Function_Resource_RegisterRoom() {
  // Both spellings of colour share one routine. The counts follow the highest argument read:
  // room_set_view reads 0 to 15 and has 16.
  static const BuiltinEntry entries[] = {
      {"room_exists", F_RoomExists, 1},
      {"room_get_name", F_RoomGetName, 1},
      {"room_name", F_RoomGetName, 1},
      {"room_set_width", F_RoomSetWidth, 2},
      {"room_set_height", F_RoomSetHeight, 2},
      {"room_set_caption", F_RoomSetCaption, 2},
      {"room_set_persistent", F_RoomSetPersistent, 2},
      {"room_set_code", F_RoomSetCode, 2},
      {"room_set_background_color", F_RoomSetBackgroundColour, 3},
      {"room_set_background_colour", F_RoomSetBackgroundColour, 3},
      {"room_set_background", F_RoomSetBackground, 12},
      {"room_set_view", F_RoomSetView, 16},
      {"room_set_view_enabled", F_RoomSetViewEnabled, 2},
      {"room_add", F_RoomAdd, 0},
      {"room_duplicate", F_RoomDuplicate, 1},
      {"room_assign", F_RoomAssign, 2},
      {"room_instance_add", F_RoomInstanceAdd, 4},
      {"room_instance_clear", F_RoomInstanceClear, 1},
      {"room_tile_add", F_RoomTileAdd, 9},
      {"room_tile_add_ext", F_RoomTileAddExt, 12},
      {"room_tile_clear", F_RoomTileClear, 1},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
