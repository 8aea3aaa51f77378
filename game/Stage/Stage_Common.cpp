// The stage scripts' shared pieces: trace lines, the codec on an open file,
// the loading bar and the tile property table.
#include "Stage/Stage_Common.h"

namespace stage {

using namespace game;

// These helpers carry the stage scripts' work to the game's own scripts, and RefuseStage is the
// road out when a stage cannot be used. The tile property table fixes what a tile record holds:
// its order is the file's order, and an entry's since value says from which version it counts.
// TilePropertyCount gets its number by running TilePropertiesOf, so list and count agree for a
// version.
VX_USE_EXTENSION(FS_file_exists);

// vxf_room_goto changes the room only once the running event ends, so control comes back to the
// caller, which has to stop its own work.
void RefuseStage(CObjInstance** self, CObjInstance** other, const ScriptValue& file, const char* what) {
  Trace(self, other, Add(Add(Add("stage ", file), ": "), what));
  Builtin(self, other, vxf_show_message, what);
  Builtin(self, other, vxf_room_goto, room::rmInit);
}

void RefuseDamagedStage(CObjInstance** self, CObjInstance** other, const ScriptValue& file, const std::string& why) {
  const std::string what = std::string(kStageDamaged) + "\n" + Text(file) + ": " + why;
  RefuseStage(self, other, file, what.c_str());
}

Local MapPath(const ScriptValue& relative) { return Add(Add(Global(global::rootDir), "/data/Map/"), relative); }

// With FileDir "a", BaseName "b" and kind 2, the file looked for is
// rootDir/data/Map/a/b_back.sprlist and the result is a/b_back.sprlist or a/back.sprlist. The
// three name fields must be set on the record before the call, and kind must be 0, 1 or 2.
Local SpriteListName(CObjInstance** self, CObjInstance** other, CObjInstance* record, int kind) {
  static const char* const kEndings[] = {"_mask.sprlist", "_tile.sprlist", "_back.sprlist"};
  static const char* const kShared[] = {"mask.sprlist", "tile.sprlist", "back.sprlist"};
  Local list = Add(Slot(record, instance::BaseName), kEndings[kind]);
  Local own = Add(Add(Slot(record, instance::FullFileDir), "/"), list);
  if (!Gt(Ext(self, other, vxe_FS_file_exists, own), 0.5)) list = kShared[kind];
  return Add(Add(Slot(record, instance::FileDir), "/"), list);
}

double ReadValue(CObjInstance** self, CObjInstance** other, const ScriptValue& file, int selector) {
  return Num(Call(cvx_Script_readBinaryValue, self, other, file, selector));
}

void WriteValue(CObjInstance** self, CObjInstance** other, const ScriptValue& file, double value, int selector) {
  Call(cvx_Script_writeBinaryValue, self, other, file, value, selector);
}

void StartLoad(CObjInstance** self, CObjInstance** other, double total) {
  Call(cvx_Script_startLoad, self, other, total);
}

void IncrementLoadJob(CObjInstance** self, CObjInstance** other, double n) {
  Call(cvx_Script_incrementLoadJob, self, other, n);
}

// The since values do not rise down the table (ScrollY with 5 stands before image_speed with 1),
// so a version's properties are found by filtering, not by taking the first n.
const TileProperty kTileProperties[35] = {
    {instance::SpdH, -1, 100, 0},
    {instance::SpdV, -1, 100, 0},
    {instance::RepeatH, -1, 1, 0},
    {instance::RepeatV, -1, 1, 0},
    {instance::ScrollX, -1, 100, 0},
    {instance::ScrollY, -1, 100, 5},
    {-1, -1, 1000, 1},  // image_speed, a built-in
    {instance::SlowRate, -1, 1000, 5},
#define STAGE_CORNER(j)                          \
  {instance::WindTransAnimRate, j, 1000, 3},     \
      {instance::WindTransAnimRest, j, 1000, 3}, \
      {instance::WindTransAnimDump, j, 1000, 3}, \
      {instance::WindTransAnimRand, j, 1000, 4}
    STAGE_CORNER(0),
    STAGE_CORNER(1),
    STAGE_CORNER(2),
    STAGE_CORNER(3),
#undef STAGE_CORNER
    {instance::WindRotAnimRate, -1, 1000, 4},
    {instance::WindRotAnimRest, -1, 1000, 4},
    {instance::WindRotAnimDump, -1, 1000, 4},
    {instance::WindRotAnimRand, -1, 1000, 4},
    {instance::IsGlobalWind, -1, 1, 4},
    {instance::IsLocalWind, -1, 1, 4},
    {instance::ParentBlockListIndex, -1, 1, 6},
    {instance::ParentBlockDir, -1, 1, 6},
    {instance::ParentBlockDis, -1, 1, 6},
    {instance::ParentBendRate, -1, 1000, 7},
    {instance::BlendMode, -1, 1, 8},
};

// Version 1 skips ScrollY, so image_speed lands in out[5] although it is kTileProperties[6], and 6
// is returned. The pointers lead into the static table and stay valid.
int TilePropertiesOf(int version, const TileProperty** out) {
  int n = 0;
  for (const TileProperty& p : kTileProperties)
    if (p.since <= version) out[n++] = &p;
  return n;
}

int TilePropertyCount(int version) {
  const TileProperty* all[35];
  return TilePropertiesOf(version, all);
}

// A string without text gives "", and other kinds go through Str first.
std::string Text(const ScriptValue& v) {
  if (v.Kind() == VALUE_STRING) return v.str ? v.str : "";
  Local s = Str(v);
  return s.Value().str ? s.Value().str : "";
}

}  // namespace stage
