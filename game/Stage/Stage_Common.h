#pragma once
// What the stage scripts share: the trace line, the codec calls on an open
// stage file, the loading-bar calls, and the layout of a stage file that
// reader and writer agree on.
#include <string>

#include "Files/Files_Common.h"
#include "Files/Files_Format.h"
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

namespace stage {

using namespace cvx;

// The codec's selectors the stage file uses.
enum Sel { kU8 = 0, kU16 = 1, kB16 = 4, kB32 = 5 };

// Section and record codes.
enum Code { kBlock = 0, kTile = 1, kBack = 2, kSize = 100, kStart = 101, kScroll = 102, kWind = 103, kEnd = 255 };

// The newest version, which the writer writes.
constexpr int kVersion = 8;

// What the fields the stage editor edits can hold in a stage file (the
// writer's selectors and factors); the editor's boxes refuse the rest.
using files::FieldRange;
using files::RangeOf;
// A stage of no width or height shows nothing: at least one pixel.
constexpr FieldRange kStageSizeRange = {1, RangeOf(kU16).hi};
// A scroll limit is stored plus 1 (-1, no limit, as 0).
constexpr FieldRange kScrollLimitRange = {RangeOf(kU16).lo - 1, RangeOf(kU16).hi - 1};
constexpr FieldRange kPositionRange = RangeOf(kU16);       // an element's x and y
constexpr FieldRange kLayerRange = RangeOf(kB16);          // an element's layer
constexpr FieldRange kTurnRange = RangeOf(kB32, 100);      // an element's angle and scales
constexpr FieldRange kBackOffsetRange = RangeOf(kB32);     // a background layer's offsets
constexpr FieldRange kBackScaleRange = RangeOf(kB16, 100); // its scales and speeds
constexpr FieldRange kBackScrollRange = RangeOf(kU16, 100);
constexpr FieldRange kWindRange = RangeOf(kB16, 1000);     // the stage's wind
// A tile property stored with a factor (kTileProperties).
constexpr FieldRange TilePropertyRange(double scale) { return RangeOf(kB16, scale); }

// The trace line is the file access's.
using files::Trace;

// A stage that cannot be used (its file missing, unreadable or damaged):
// the trace names the file and what is wrong, the player is shown `what`,
// and the game goes back to the title, where a key tries again and Escape
// ends the game. Any room's stage loading takes this one road out.
void RefuseStage(CObjInstance** self, CObjInstance** other, const ScriptValue& file, const char* what);
// The message of a damaged stage: this text, then on the next line the file
// (as it lies in the stage's folder) and what is wrong with it.
constexpr const char* kStageDamaged = "マップデータが壊れています。";
void RefuseDamagedStage(CObjInstance** self, CObjInstance** other, const ScriptValue& file, const std::string& why);

// rootDir + "/data/Map/" + relative.
Local MapPath(const ScriptValue& relative);

// The sprite list a stage data record reads of a kind (0 mask, 1 tile, 2
// background), relative to the maps' folder: the stage's own
// "<base>_back.sprlist" when its folder has one, else the folder's shared
// "back.sprlist" (and the same for mask and tile).
Local SpriteListName(CObjInstance** self, CObjInstance** other, CObjInstance* record, int kind);

// readBinaryValue / writeBinaryValue on an open stage file.
double ReadValue(CObjInstance** self, CObjInstance** other, const ScriptValue& file, int selector);
void WriteValue(CObjInstance** self, CObjInstance** other, const ScriptValue& file, double value, int selector);

// The loading bar's scripts.
void StartLoad(CObjInstance** self, CObjInstance** other, double total);
void IncrementLoadJob(CObjInstance** self, CObjInstance** other, double n);

// The number of bytes a field of the selector takes.
inline int Width(int selector) { return selector == kU8 ? 1 : selector == kB32 ? 4 : 2; }

// One tile property: the field it sets (an element of an array of four when
// corner >= 0), the factor it is stored with, and the first version that
// carries it.
struct TileProperty {
  int32_t slot;
  int corner;
  double scale;
  int since;
};
// The 35 tile properties in file order.
extern const TileProperty kTileProperties[35];
// How many of them a file version carries (5 in version 0 ... 35 in 8).
int TilePropertyCount(int version);
// The properties of a version in file order (out has room for 35).
int TilePropertiesOf(int version, const TileProperty** out);

std::string Text(const ScriptValue& v);

// True for the stage data record that loaded a stage (the one loadMapData
// made, known by its folder), not a record merely placed in a room.
inline bool IsLoadedStage(CObjInstance* record) {
  const ScriptValue& folder = Slot(record, game::instance::FullFileDir);
  return folder.Kind() == VALUE_STRING && folder.str && folder.str[0];
}

}  // namespace stage
