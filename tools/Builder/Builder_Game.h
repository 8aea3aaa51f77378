#pragma once
// The data-file builder: a description of a game in plain records, written
// out as one data file (docs/data-file.md). Tests build their fixtures with
// it; the command-line builder fills it from a JSON description.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Builder/Builder_Image.h"
#include "Data/Data_ChunkFormat.h"

namespace vxbuilder {

using Text = std::optional<std::string>;  // nullopt is written as offset 0

struct HeaderDef {
  bool debug = false;
  uint32_t format = datafile::GEN8_FORMAT;
  Text name, config = std::string("Default"), displayName, projectName;
  uint32_t version[4] = {1, 0, 0, 0};
  int32_t windowWidth = 640, windowHeight = 480;
  uint64_t optionFlags = 0;
  uint32_t gameId = 0;
  int32_t steamAppId = 0;
  std::vector<int32_t> roomOrder;  // empty: every room in index order
  int32_t nextInstanceId = 0;      // 0: one past the highest instance id
  int32_t nextTileId = 0;          // 0: one past the highest tile id
};

struct OptionsDef {
  uint64_t flags = datafile::OPTN_FLAG_NEW_AUDIO;
  std::vector<std::pair<std::string, std::string>> options;    // e.g. VersionMajor
  std::vector<std::pair<std::string, std::string>> constants;  // game constants
};

struct EventDef {
  int32_t type, number, code;  // code: a CODE index
};

struct ObjectDef {
  std::string name;
  int32_t sprite = -1;
  uint32_t flags = datafile::OBJECT_FLAG_VISIBLE;
  int32_t depth = 0, parent = -1, mask = -1;
  bool physics = false;
  int32_t shape = 1, group = 0;
  float density = 0.5f, restitution = 0.1f, linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.2f;
  bool sensor = false, awake = true, kinematic = false;
  std::vector<std::pair<float, float>> points;
  std::vector<EventDef> events;
};

struct RoomBackgroundDef {
  bool visible = false, foreground = false;
  int32_t index = -1, x = 0, y = 0;
  bool htiled = true, vtiled = true;
  int32_t hspeed = 0, vspeed = 0;
  float xscale = 1, yscale = 1, alpha = 1;
};
struct RoomViewDef {
  bool visible = false;
  float xview = 0, yview = 0, wview = 640, hview = 480;
  int32_t xport = 0, yport = 0, wport = 640, hport = 480, hborder = 32, vborder = 32, hspeed = -1, vspeed = -1,
          object = -1;
};
struct RoomInstanceDef {
  int32_t x = 0, y = 0, object = 0, id = 0, code = -1;  // id 0: the next free id
};
struct RoomTileDef {
  int32_t x = 0, y = 0, background = 0, left = 0, top = 0, width = 0, height = 0, depth = 0, id = 0;
  float xscale = 1, yscale = 1;
  uint32_t blend = 0xFFFFFF;
  float alpha = 1;
};
struct RoomDef {
  std::string name;
  Text caption;
  int32_t width = 640, height = 480, speed = 30;
  bool persistent = false;
  uint32_t colour = 0;
  bool showColour = true;
  int32_t code = -1;
  bool viewsEnabled = false;
  std::vector<RoomBackgroundDef> backgrounds;  // written as 8 entries
  std::vector<RoomViewDef> views;              // written as 8 entries
  std::vector<RoomInstanceDef> instances;
  std::vector<RoomTileDef> tiles;
  bool physics = false;
  int32_t worldTop = 0, worldLeft = 0, worldRight = 640, worldBottom = 480;
  float gravityX = 0, gravityY = 10, metresPerPixel = 0.1f;
};

struct PathPointDef {
  float x, y, speed;
};
struct PathDef {
  std::string name;
  uint32_t kind = 0, closed = 0, precision = 4;
  std::vector<PathPointDef> points;
};

struct TimeLineDef {
  std::string name;
  std::vector<std::pair<int32_t, int32_t>> moments;  // {step, code index}
};

struct ScriptDef {
  std::string name;
  int32_t code = -1;
};

struct CodeDef {
  std::string name;  // the compiled function's name without "cvx_"
  uint32_t kind = 1;
  Text source;
  // The unit's bytecode as the runner's compiler made it (Builder_CompileCode),
  // empty when it has none: the code bytes, the debug-info entries (code
  // offset, source position pairs), and the texts of its string constants,
  // which its push.s operands name from stringBase on (the writer turns them
  // into indices of the data file's texts).
  std::vector<uint8_t> bytecode;
  std::vector<int32_t> debugInfo;
  std::vector<std::string> strings;
  int32_t stringBase = 0;
};

struct ShaderDef {
  std::string name;
  uint32_t kind = datafile::SHADER_KIND_GLSL;
  Text vertex, fragment;
  std::vector<std::string> attributes;
};

struct DataFileDef {
  std::string name;
  std::vector<uint8_t> bytes;
};

enum class MaskMode { None, Separate, Union };

struct SpriteDef {
  std::string name;
  int32_t width = 0, height = 0;  // 0: from the first frame
  int32_t bboxMode = 0;           // 0 automatic, 1 full image, 2 manual
  int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;  // manual box
  bool transparent = true, smooth = false, preload = true, precise = false;
  bool ownPage = false;  // each frame on a texture page of its own, so a repeated texture wraps within it
  std::string pageGroup;  // frames share pages only with images of the same group ("" the rest)
  int32_t originX = 0, originY = 0;
  std::vector<Image> frames;
  MaskMode masks = MaskMode::Separate;  // used when precise
  // A sprite with a type word (1 vector, 2 skeleton): its data after byte 72.
  int32_t typeWord = 0;
  std::vector<uint8_t> typedData;
};

struct BackgroundDef {
  std::string name;
  bool transparent = false, smooth = false, preload = true;
  std::string pageGroup;
  std::optional<Image> image;
};

struct GlyphDef {
  uint16_t character;
  int16_t x, y, width, height, shift, offset;
};
struct FontDef {
  std::string name;
  Text face;
  int32_t size = 12;
  bool bold = false, italic = false;
  uint16_t first = 32;
  uint8_t charset = 0, antialias = 0;
  int32_t last = 127;
  float xscale = 1, yscale = 1;
  std::optional<Image> image;  // the glyph atlas; glyph x, y are inside it
  std::string pageGroup;
  std::vector<GlyphDef> glyphs;
  std::vector<uint16_t> extraCharacters;  // rendered besides first..last
};

struct SoundDef {
  std::string name;
  int32_t kind = 101;
  Text extension = std::string(".wav"), file;
  uint32_t effects = 0;
  float volume = 1, pan = 0;
  int32_t group = 0, audio = -1;  // audio: an AUDO index, -1 none
};

struct ExtFunctionDef {
  std::string name, externalName;
  int32_t id = 0, kind = 12, resultKind = 2;
  std::vector<int32_t> args;
};
struct ExtFileDef {
  std::string fileName, final, init;
  int32_t kind = 1;  // 1 library, 2 script file, 4 other
  std::vector<ExtFunctionDef> functions;  // the data file carries no constants for a file
};
struct ExtPackageDef {
  std::string folder, name, className;
  std::vector<ExtFileDef> files;
};

// A whole game. Resource vectors are index-ordered; an empty optional slot
// is written as an empty entry (offset 0).
struct GameDef {
  HeaderDef header;
  OptionsDef options;
  std::vector<ExtPackageDef> extensions;
  std::vector<std::optional<SoundDef>> sounds;
  std::vector<std::string> audioGroups;
  std::vector<std::optional<SpriteDef>> sprites;
  std::vector<std::optional<BackgroundDef>> backgrounds;
  std::vector<std::optional<PathDef>> paths;
  std::vector<std::optional<ScriptDef>> scripts;
  std::vector<std::optional<ShaderDef>> shaders;
  std::vector<std::optional<FontDef>> fonts;
  std::vector<std::optional<TimeLineDef>> timelines;
  std::vector<std::optional<ObjectDef>> objects;
  std::vector<std::optional<RoomDef>> rooms;
  // DAFL entries. The runner skips them, and a description cannot give
  // them; they serve data files made to test the runner's readers.
  std::vector<DataFileDef> dataFiles;
  std::vector<std::optional<CodeDef>> code;
  std::vector<std::string> globalSlots, instanceSlots;
  // Builder_Write compiles every code entry that has source into bytecode
  // first (Builder_CompileCode); vx_build sets it.
  bool bytecode = false;
  // The user variables the bytecode names, in id order, and whether the
  // code declares each global (Builder_CompileCode).
  std::vector<std::string> userVariables;
  std::vector<bool> userDeclaredGlobal;
  // Indices the description fixes for its resources ("index" in the JSON):
  // checked when it is read, and asserted again in the generated names.
  struct IndexPin {
    std::string kind;  // the resource kind's word in the names header: object, room...
    std::string name;
    int32_t index;
  };
  std::vector<IndexPin> pins;
  std::vector<std::vector<uint8_t>> audio;
  // The font chunk's character table (codes for sprite frame numbers).
  uint16_t charTable[256];
  int pageSize = 2048, padding = 2;
  // Chunks written as given after the others (tests of unknown tags).
  std::vector<std::pair<std::string, std::vector<uint8_t>>> extraChunks;

  GameDef();
  // Adds code named name and returns its index.
  int32_t AddCode(const std::string& name, Text source = std::nullopt, uint32_t kind = 1);
};

// Writes the data file. False with *error when the description is unusable
// (frames of different sizes, an undecodable image...).
bool Builder_Write(const GameDef& game, std::vector<uint8_t>* out, std::string* error);

// Compiles every code entry of the game that has source with the runner's
// own compiler, as the runner does at load (the same built-ins, constants,
// resources and order), and stores each unit's bytecode, debug information
// and string constants in its CodeDef, and the user variable names in
// game->userVariables. The compile runs in a child process, so that the
// runtime's tables of the caller stay as they are. A unit that does not
// compile gets no bytecode (the runner compiles it at load and shows the
// error there). False with *error when the pass itself fails.
bool Builder_CompileCode(GameDef* game, std::string* error);

}  // namespace vxbuilder
