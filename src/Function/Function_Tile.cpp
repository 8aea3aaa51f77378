// The tile built-ins over the running room's live tiles. Without a running
// room there are no tiles: ids name none and nothing can be added.
#include "Function/Function_Tile.h"

#include "Background/Background_Main.h"
#include "Code/Code_Args.h"
#include "Function/Function_Resource_Internal.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"

namespace {

// The number goes from double to int without the step through float that Colour takes: 16777217
// stays as it is here but turns into 16777216 there, because a float has 24 significant bits.
int Int(const ScriptValue* a, int n) { return Real_RoundToInt32(Arg_GetReal(a, n)); }
// Narrowed to a float, then rounded.
int Colour(const ScriptValue* a, int n) { return Real_RoundToInt32(static_cast<float>(Arg_GetReal(a, n))); }
float Float(const ScriptValue* a, int n) { return static_cast<float>(Arg_GetReal(a, n)); }

// The live tile an id argument names, or null after "Tile does not exist.".
TileRecord* TileOf(const ScriptValue* args, bool report = true) {
  // Run_Room is tested first, so without a room the id argument is not even read. The pointer
  // returned below points into the room's own array: use it at once and do not hold it while tiles
  // are added or deleted.
  const int index = Run_Room ? Run_Room->FindTile(Int(args, 0)) : -1;
  if (index >= 0) return &Run_Room->m_tiles[index];
  if (report) Code_Error_Report("Tile does not exist.", false);
  return nullptr;
}

// Asking about a missing id is a normal question here, so the lookup runs with report off and
// answers 0 quietly.
BUILTIN(F_TileExists) {
  Value_SetReal(result, TileOf(args, false) ? 1.0 : 0.0);
}

// A getter: 0 for a missing tile ("Tile does not exist.").
const TileRecord* TileAt(const ScriptValue* args) { return TileOf(args); }
// TileAt fixes the one-argument shape handed to FieldGetter, since a function pointer does not
// carry TileOf's default argument. Read is a captureless lambda given as a template argument, so
// each getter becomes a routine of its own with no state at run time.
template <auto Read>
constexpr BuiltinRoutine Getter = FieldGetter<TileAt, Read, 0>;
constexpr BuiltinRoutine F_TileGetX = Getter<[](const TileRecord& t) { return t.x; }>;
constexpr BuiltinRoutine F_TileGetY = Getter<[](const TileRecord& t) { return t.y; }>;
constexpr BuiltinRoutine F_TileGetLeft = Getter<[](const TileRecord& t) { return t.left; }>;
constexpr BuiltinRoutine F_TileGetTop = Getter<[](const TileRecord& t) { return t.top; }>;
constexpr BuiltinRoutine F_TileGetWidth = Getter<[](const TileRecord& t) { return t.width; }>;
constexpr BuiltinRoutine F_TileGetHeight = Getter<[](const TileRecord& t) { return t.height; }>;
// tile_set_depth and tile_add narrow the depth to a float, so a depth set as 0.1 reads back as the
// nearest float and not as the double 0.1.
constexpr BuiltinRoutine F_TileGetDepth = Getter<[](const TileRecord& t) { return t.depth; }>;
constexpr BuiltinRoutine F_TileGetVisible = Getter<[](const TileRecord& t) { return t.visible ? 1 : 0; }>;
constexpr BuiltinRoutine F_TileGetXScale = Getter<[](const TileRecord& t) { return t.xscale; }>;
constexpr BuiltinRoutine F_TileGetYScale = Getter<[](const TileRecord& t) { return t.yscale; }>;
constexpr BuiltinRoutine F_TileGetBlend = Getter<[](const TileRecord& t) { return t.blend; }>;
constexpr BuiltinRoutine F_TileGetAlpha = Getter<[](const TileRecord& t) { return t.alpha; }>;
constexpr BuiltinRoutine F_TileGetBackground = Getter<[](const TileRecord& t) { return t.background; }>;

// TileOf has already reported a missing tile when it returns null, and then nothing is written.
// The other setters and F_TileDelete follow the same pattern.
BUILTIN(F_TileSetPosition) {
  if (TileRecord* t = TileOf(args)) {
    t->x = Float(args, 1);
    t->y = Float(args, 2);
  }
}

BUILTIN(F_TileSetVisible) {
  if (TileRecord* t = TileOf(args)) t->visible = Arg_GetBool(args, 1) ? 1 : 0;
}

// The index is not checked against the background table.
BUILTIN(F_TileSetBackground) {
  if (TileRecord* t = TileOf(args)) t->background = Colour(args, 1);
}

// These four pass through a float, while F_TileAdd reads the same fields with Int; the two agree
// for whole numbers up to 16777216. The values are stored as given, with no range check here.
BUILTIN(F_TileSetRegion) {
  if (TileRecord* t = TileOf(args)) {
    t->left = Colour(args, 1);
    t->top = Colour(args, 2);
    t->width = Colour(args, 3);
    t->height = Colour(args, 4);
  }
}

// The tile keeps its place in the array.
BUILTIN(F_TileSetDepth) {
  if (TileRecord* t = TileOf(args)) t->depth = Float(args, 1);
}

// The scale is kept apart from the region: width and height stay as they are, and a tile from
// tile_add starts at 1 by 1.
BUILTIN(F_TileSetScale) {
  if (TileRecord* t = TileOf(args)) {
    t->xscale = Float(args, 1);
    t->yscale = Float(args, 2);
  }
}

// Read with Int and not with Colour, so no bits are lost to a float. The cast keeps the bit
// pattern: -1 is stored as 0xFFFFFFFF.
BUILTIN(F_TileSetBlend) {
  if (TileRecord* t = TileOf(args)) t->blend = static_cast<uint32_t>(Int(args, 1));
}

BUILTIN(F_TileSetAlpha) {
  if (TileRecord* t = TileOf(args)) t->alpha = Float(args, 1);
}

BUILTIN(F_TileDelete) {
  // DeleteTile takes an array index and not an id, so the index is recovered from the pointer: a
  // tile at &m_tiles[3] gives 3. The pointer must not be used after this call.
  if (TileRecord* t = TileOf(args)) Run_Room->DeleteTile(static_cast<int32_t>(t - Run_Room->m_tiles));
}

BUILTIN(F_TileAdd) {
  // Set first, so that both early returns below answer -1. The background is checked before the
  // room: a bad one is reported even when no room runs, while a missing room gives -1 without a
  // report.
  Value_SetReal(result, -1.0);
  const int background = Int(args, 0);
  if (!Background_Exists(background)) {
    Code_Error_Report("Background does not exist.", false);
    return;
  }
  if (!Run_Room) return;
  TileRecord tile{};
  tile.background = background;
  tile.left = Int(args, 1);
  tile.top = Int(args, 2);
  tile.width = Int(args, 3);
  tile.height = Int(args, 4);
  tile.x = Float(args, 5);
  tile.y = Float(args, 6);
  tile.depth = Float(args, 7);
  tile.xscale = tile.yscale = 1.0f;
  tile.blend = 0xFFFFFF;
  tile.alpha = 1.0f;
  tile.visible = 1;
  // The local record was never given an id, so the id is read from the stored copy at the returned
  // index. Scripts receive that id, not the index.
  const int index = Run_Room->AddTile(tile);
  Value_SetReal(result, Run_Room->m_tiles[index].id);
}

// Being 0 without a room, this also guards Run_Room for its callers: no index is below 0 tiles,
// and a loop over them never starts.
int TileCount() { return Run_Room ? Run_Room->m_tileCount : 0; }

BUILTIN(F_TileGetCount) { Value_SetReal(result, TileCount()); }

BUILTIN(F_TileGetId) {
  // The row for this routine is marked BUILTIN_COUNT_ROUTINE, and argc is tested here before
  // args[0] is touched. On a wrong call result is left alone.
  if (argc != 1 || args[0].Kind() != VALUE_REAL) {
    Code_Error_Report("Incorrect argument type", false);
    return;
  }
  const int index = Real_ToInt32(args[0].real);
  // The argument is a position in the array, not an id. With 3 tiles, 0 to 2 give ids and anything
  // else gives -1.
  Value_SetReal(result, index >= 0 && index < TileCount() ? Run_Room->m_tiles[index].id : -1);
}

// A one-row array of the ids of the tiles that pass, in array order; a
// single 0 when none does.
template <typename Pass>
void SetIds(ScriptValue* result, Pass pass) {
  const int count = TileCount();
  // Sized for the case that all tiles pass. Callers must return early on a count of 0, since the
  // single 0 written below needs a slot even when nothing passes.
  auto* ids = static_cast<double*>(MEM_ALLOC(sizeof(double) * static_cast<size_t>(count)));
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (pass(Run_Room->m_tiles[i])) ids[n++] = Run_Room->m_tiles[i].id;
  if (n == 0) ids[n++] = 0.0;
  ScriptArray_FromReals(result, n, ids);
  MEM_FREE(ids);
}

BUILTIN(F_TileGetIds) {
  if (argc != 0) {
    Code_Error_Report("Incorrect argument count", false);
    return;
  }
  // With no tiles at all result stays as it came in; the array holding a single 0 is made only
  // when tiles exist and none passes.
  if (TileCount() == 0) return;
  SetIds(result, [](const TileRecord&) { return true; });
}

BUILTIN(F_TileGetIdsAtDepth) {
  if (argc != 1 || args[0].Kind() != VALUE_REAL) {
    Code_Error_Report("Incorrect arguments", false);
    return;
  }
  if (TileCount() == 0) return;
  // Narrowed just as the stored depths are, so that the exact comparison works: 0.1 as a float
  // equals a tile depth set from 0.1, while the double 0.1 would not.
  const float depth = static_cast<float>(args[0].real);
  SetIds(result, [depth](const TileRecord& t) { return t.depth == depth; });
}

BUILTIN(F_TileLayerFind) {
  // FindTileAt yields an array index, which is turned into the tile's id; -1 stands for both no
  // match and no room.
  const int index = Run_Room ? Run_Room->FindTileAt(Float(args, 0), Float(args, 1), Float(args, 2)) : -1;
  Value_SetReal(result, index >= 0 ? Run_Room->m_tiles[index].id : -1);
}

// Without a room the layer routines from here on do nothing and report nothing. Their depths are
// narrowed to float like those stored in the tiles.
BUILTIN(F_TileLayerHide) {
  if (Run_Room) Run_Room->HideTileLayer(Float(args, 0));
}

BUILTIN(F_TileLayerShow) {
  if (Run_Room) Run_Room->ShowTileLayer(Float(args, 0));
}

BUILTIN(F_TileLayerDelete) {
  if (Run_Room) Run_Room->DeleteTileLayer(Float(args, 0));
}

BUILTIN(F_TileLayerShift) {
  if (Run_Room) Run_Room->ShiftTileLayer(Float(args, 0), Float(args, 1), Float(args, 2));
}

BUILTIN(F_TileLayerDeleteAt) {
  if (Run_Room) Run_Room->DeleteTilesAt(Float(args, 0), Float(args, 1), Float(args, 2));
}

BUILTIN(F_TileLayerDepth) {
  if (Run_Room) Run_Room->SetTileLayerDepth(Float(args, 0), Float(args, 1));
}


}  // namespace

void Function_Tile_Register() {
  // The number in a row is its argument count and has to cover the highest argument the routine
  // reads: F_TileAdd reads 0 to 7, hence 8. Rows wrapped in BuiltinCountBy carry a counting mode
  // of their own.
  static const BuiltinEntry entries[] = {
      {"tile_exists", F_TileExists, 1},
      BuiltinCountBy({"tile_get_x", F_TileGetX, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_y", F_TileGetY, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_left", F_TileGetLeft, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_top", F_TileGetTop, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_width", F_TileGetWidth, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_height", F_TileGetHeight, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_depth", F_TileGetDepth, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_visible", F_TileGetVisible, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_xscale", F_TileGetXScale, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_yscale", F_TileGetYScale, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_blend", F_TileGetBlend, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_alpha", F_TileGetAlpha, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"tile_get_background", F_TileGetBackground, 1}, BUILTIN_COUNT_CALL_ZERO),
      {"tile_set_position", F_TileSetPosition, 3},
      {"tile_set_visible", F_TileSetVisible, 2},
      {"tile_set_background", F_TileSetBackground, 2},
      {"tile_set_region", F_TileSetRegion, 5},
      {"tile_set_depth", F_TileSetDepth, 2},
      {"tile_set_scale", F_TileSetScale, 3},
      {"tile_set_blend", F_TileSetBlend, 2},
      {"tile_set_alpha", F_TileSetAlpha, 2},
      {"tile_delete", F_TileDelete, 1},
      {"tile_add", F_TileAdd, 8},
      {"tile_get_count", F_TileGetCount, 0},
      BuiltinCountBy({"tile_get_id", F_TileGetId, 1}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"tile_get_ids", F_TileGetIds, 0}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"tile_get_ids_at_depth", F_TileGetIdsAtDepth, 1}, BUILTIN_COUNT_ROUTINE),
      {"tile_layer_find", F_TileLayerFind, 3},
      {"tile_layer_hide", F_TileLayerHide, 1},
      {"tile_layer_show", F_TileLayerShow, 1},
      {"tile_layer_delete", F_TileLayerDelete, 1},
      {"tile_layer_shift", F_TileLayerShift, 3},
      {"tile_layer_delete_at", F_TileLayerDeleteAt, 3},
      {"tile_layer_depth", F_TileLayerDepth, 2},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
