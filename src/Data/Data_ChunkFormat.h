#pragma once
// Byte layouts of the data file's chunks, shared by the loader's checks, the
// chunk readers and the builder (tools/Builder). docs/data-file.md explains
// each field. Offsets are bytes from the start of an entry or chunk body.
#include <cstdint>

#include "Data/Data_File.h"

namespace datafile {

// Tags, in the order the builder writes them.
constexpr uint32_t TAG_GEN8 = DataTag("GEN8");
constexpr uint32_t TAG_OPTN = DataTag("OPTN");
constexpr uint32_t TAG_EXTN = DataTag("EXTN");
constexpr uint32_t TAG_SOND = DataTag("SOND");
constexpr uint32_t TAG_AGRP = DataTag("AGRP");
constexpr uint32_t TAG_SPRT = DataTag("SPRT");
constexpr uint32_t TAG_BGND = DataTag("BGND");
constexpr uint32_t TAG_PATH = DataTag("PATH");
constexpr uint32_t TAG_SCPT = DataTag("SCPT");
constexpr uint32_t TAG_SHDR = DataTag("SHDR");
constexpr uint32_t TAG_FONT = DataTag("FONT");
constexpr uint32_t TAG_TMLN = DataTag("TMLN");
constexpr uint32_t TAG_OBJT = DataTag("OBJT");
constexpr uint32_t TAG_ROOM = DataTag("ROOM");
constexpr uint32_t TAG_DAFL = DataTag("DAFL");
constexpr uint32_t TAG_TPAG = DataTag("TPAG");
constexpr uint32_t TAG_CODE = DataTag("CODE");
constexpr uint32_t TAG_VARI = DataTag("VARI");
constexpr uint32_t TAG_FUNC = DataTag("FUNC");
constexpr uint32_t TAG_STRG = DataTag("STRG");
constexpr uint32_t TAG_TXTR = DataTag("TXTR");
constexpr uint32_t TAG_AUDO = DataTag("AUDO");

// Every entry an offset table points at starts on a 4-byte boundary, so that
// records read in place are aligned.
constexpr uint32_t ENTRY_ALIGN = 4;

// GEN8: the header.
constexpr uint32_t GEN8_FORMAT_WORD = 0;  // byte 0 debug flag, byte 1 format number
constexpr uint32_t GEN8_NAME = 4;
constexpr uint32_t GEN8_CONFIG = 8;  // word 2: the configuration name
constexpr uint32_t GEN8_DISPLAY_NAME = 12;
constexpr uint32_t GEN8_PROJECT_NAME = 16;
constexpr uint32_t GEN8_VERSION = 20;  // 4 words: major, minor, release, build
constexpr uint32_t GEN8_WINDOW_WIDTH = 36;
constexpr uint32_t GEN8_WINDOW_HEIGHT = 40;
constexpr uint32_t GEN8_OPTION_FLAGS = 44;  // 64-bit
constexpr uint32_t GEN8_NEXT_INSTANCE_ID = 52;
constexpr uint32_t GEN8_NEXT_TILE_ID = 56;
constexpr uint32_t GEN8_GAME_ID = 60;
constexpr uint32_t GEN8_STEAM_APP_ID = 120;  // s32, read when the format is above 12
constexpr uint32_t GEN8_ROOM_ORDER = 124;    // u32 count, then that many room indices
constexpr uint32_t GEN8_FORMAT = 14;         // what the builder writes
constexpr uint32_t GEN8_BYTECODE_FROM_FORMAT = 14;  // CODE entries with bytecode, VARI with user names
constexpr uint32_t GEN8_STEAM_FROM_FORMAT = 13;

constexpr uint64_t OPTION_XINPUT = 0x4;
constexpr uint64_t OPTION_NO_EXTERNALS = 0x1000;  // the Steam switch
constexpr uint64_t OPTION_ROAMING_SAVES = 0x2000;
// Header formats below this one set every option bit.
constexpr uint32_t GEN8_ALL_OPTIONS_BELOW = 12;

// OPTN: options. The newer layout starts with this marker word.
constexpr uint32_t OPTN_NEW_MARKER = 0x80000000u;
constexpr uint32_t OPTN_VERSION = 4;      // u32, 2 in this layout
constexpr uint32_t OPTN_FLAGS = 8;        // 64-bit
constexpr uint32_t OPTN_OPTIONS = 16;     // u32 count, then {name, value} text pairs
constexpr uint32_t OPTN_OLD_NEW_AUDIO = 12;  // older layout: word 3 non-zero = new audio
constexpr uint32_t OPTN_OLD_SIZE = 16;
constexpr uint64_t OPTN_FLAG_NEW_AUDIO = 0x4;
constexpr uint64_t OPTN_FLAG_VARIABLE_READ = 0x400000;
// The options list is followed by u32 count, then {name, value} constant pairs.

// Resource chunks: u32 count, then count u32 entry offsets (0 = empty slot).

// OBJT entry.
constexpr uint32_t OBJT_NAME = 0;
constexpr uint32_t OBJT_SPRITE = 4;
constexpr uint32_t OBJT_FLAGS = 8;  // bit 0 solid, bit 1 visible, bit 2 persistent
constexpr uint32_t OBJT_DEPTH = 12;
constexpr uint32_t OBJT_PARENT = 16;
constexpr uint32_t OBJT_MASK = 20;
constexpr uint32_t OBJT_PHYSICS = 24;  // uses physics
constexpr uint32_t OBJT_SHAPE = 28;    // 0 circle, 1 box, 2 polygon
constexpr uint32_t OBJT_DENSITY = 32;
constexpr uint32_t OBJT_RESTITUTION = 36;
constexpr uint32_t OBJT_GROUP = 40;
constexpr uint32_t OBJT_LINEAR_DAMPING = 44;
constexpr uint32_t OBJT_ANGULAR_DAMPING = 48;
constexpr uint32_t OBJT_FRICTION = 52;
constexpr uint32_t OBJT_SENSOR = 56;
constexpr uint32_t OBJT_AWAKE = 60;
constexpr uint32_t OBJT_KINEMATIC = 64;
constexpr uint32_t OBJT_EVENTS = 68;       // 12 u32 offsets of event lists (0 = none)
constexpr uint32_t OBJT_POINT_COUNT = 116;  // u32 n, then n {x, y} f32 pairs
constexpr uint32_t OBJT_FIXED_SIZE = 120;
constexpr int OBJT_EVENT_TYPES = 12;
// An event list: u32 count, then count {event number, code index} pairs.
constexpr uint32_t OBJECT_FLAG_SOLID = 1, OBJECT_FLAG_VISIBLE = 2, OBJECT_FLAG_PERSISTENT = 4;

// ROOM entry.
constexpr uint32_t ROOM_NAME = 0;
constexpr uint32_t ROOM_CAPTION = 4;
constexpr uint32_t ROOM_WIDTH = 8;
constexpr uint32_t ROOM_HEIGHT = 12;
constexpr uint32_t ROOM_SPEED = 16;
constexpr uint32_t ROOM_PERSISTENT = 20;
constexpr uint32_t ROOM_COLOUR = 24;
constexpr uint32_t ROOM_SHOW_COLOUR = 28;
constexpr uint32_t ROOM_CODE = 32;  // creation code index, -1 none
constexpr uint32_t ROOM_FLAGS = 36;  // bit 0 views enabled
constexpr uint32_t ROOM_BACKGROUNDS = 40;  // offset of the background list
constexpr uint32_t ROOM_VIEWS = 44;        // offset of the view list
constexpr uint32_t ROOM_INSTANCES = 48;    // offset of the instance list, 0 = none
constexpr uint32_t ROOM_TILES = 52;        // offset of the tile list, 0 = none
constexpr uint32_t ROOM_PHYSICS = 56;      // non-zero: the room has a physics world
constexpr uint32_t ROOM_WORLD_TOP = 60;    // 4 words: top, left, right, bottom
constexpr uint32_t ROOM_GRAVITY_X = 76;    // f32
constexpr uint32_t ROOM_GRAVITY_Y = 80;    // f32
constexpr uint32_t ROOM_METRES_PER_PIXEL = 84;  // f32
constexpr uint32_t ROOM_FIXED_SIZE = 88;
constexpr uint32_t ROOM_FLAG_VIEWS = 1;
constexpr uint32_t ROOM_PHYSICS_FROM_FORMAT = 6;
// Lists: u32 count, then count records of the sizes below.
constexpr uint32_t ROOM_BACKGROUND_SIZE = 48;  // visible, foreground, index, x, y, htiled, vtiled, hspeed, vspeed, xscale f, yscale f, alpha f
constexpr uint32_t ROOM_VIEW_SIZE = 56;  // visible, xview f, yview f, wview f, hview f, xport, yport, wport, hport, hborder, vborder, hspeed, vspeed, object
constexpr uint32_t ROOM_INSTANCE_SIZE = 20;  // x, y, object, id, creation code index
constexpr uint32_t ROOM_TILE_SIZE = 52;  // x, y, background, left, top, width, height, depth, id, xscale f, yscale f, blend, alpha f
constexpr uint32_t ROOM_MAX_BACKGROUNDS = 8;
constexpr uint32_t ROOM_MAX_VIEWS = 8;

// PATH entry: name, kind, closed, precision, u32 n, n {x, y, speed} f32.
constexpr uint32_t PATH_NAME = 0, PATH_KIND = 4, PATH_CLOSED = 8, PATH_PRECISION = 12, PATH_POINTS = 16;
constexpr uint32_t PATH_POINT_SIZE = 12;

// TMLN entry: name, u32 n, n {step, code index}.
constexpr uint32_t TMLN_NAME = 0, TMLN_MOMENTS = 4;
constexpr uint32_t TMLN_MOMENT_SIZE = 8;

// SCPT entry: name, code index (-1 none).
constexpr uint32_t SCPT_NAME = 0, SCPT_CODE = 4, SCPT_SIZE = 8;

// CODE entry: name (the compiled function's name without "cvx_"), kind
// (1 program, 2 expression), source text (0 = none). From format 14 the
// entry goes on with the unit's bytecode: its byte count (0: none) and
// offset, and its debug-info entry count and offset (both inside the CODE
// chunk, 4-byte aligned).
constexpr uint32_t CODE_NAME = 0, CODE_KIND = 4, CODE_SOURCE = 8, CODE_SIZE = 12;
constexpr uint32_t CODE_BYTECODE_SIZE = 12, CODE_BYTECODE = 16, CODE_DEBUG_COUNT = 20, CODE_DEBUG = 24,
                   CODE_SIZE_WITH_BYTECODE = 28;
constexpr uint32_t CODE_DEBUG_ENTRY_SIZE = 8;  // {code offset s32, source position s32}

// SHDR entry: name, kind (1 GLSL), vertex text, fragment text, u32 n, n attribute names.
constexpr uint32_t SHDR_NAME = 0, SHDR_KIND = 4, SHDR_VERTEX = 8, SHDR_FRAGMENT = 12, SHDR_ATTRIBUTES = 16;
constexpr uint32_t SHADER_KIND_GLSL = 1;

// DAFL entry: name, byte count, offset of the bytes.
constexpr uint32_t DAFL_NAME = 0, DAFL_SIZE = 4, DAFL_DATA = 8, DAFL_ENTRY_SIZE = 12;

// TPAG entry: eleven s16: source x, y, w, h; target x, y, w, h; bounding w, h; texture.
constexpr uint32_t TPAG_ENTRY_SIZE = 22;

// TXTR entry: flags, byte count, offset of the PNG bytes.
constexpr uint32_t TXTR_FLAGS = 0, TXTR_SIZE = 4, TXTR_DATA = 8, TXTR_ENTRY_SIZE = 12;

// VARI body: u32 global slot count, u32 instance slot count, then the global
// slot names and the instance slot names (text offsets). From format 14
// they are followed by u32 U and U records {name text, u32 flags}: the user
// variables the bytecode of the CODE chunk names, record k standing for the
// variable id 100000 + k; flag bit 0: declared global by the code's
// "globalvar" (as compiling the source would declare it).
constexpr uint32_t VARI_GLOBALS = 0, VARI_INSTANCES = 4, VARI_NAMES = 8;
constexpr uint32_t VARI_USER_RECORD_SIZE = 8, VARI_USER_DECLARED_GLOBAL = 1;

// SPRT entry (fixed by the sprite reader).
constexpr uint32_t SPRT_NAME = 0, SPRT_WIDTH = 4, SPRT_HEIGHT = 8, SPRT_BBOX_LEFT = 12, SPRT_BBOX_RIGHT = 16,
                   SPRT_BBOX_BOTTOM = 20, SPRT_BBOX_TOP = 24, SPRT_TRANSPARENT = 28, SPRT_SMOOTH = 32,
                   SPRT_PRELOAD = 36, SPRT_BBOX_MODE = 40, SPRT_PRECISE = 44, SPRT_ORIGIN_X = 48,
                   SPRT_ORIGIN_Y = 52, SPRT_FRAMES = 56, SPRT_FRAME_OFFSETS = 60, SPRT_TYPE = 64,
                   SPRT_TYPED_DATA = 72;

// FONT entry (fixed by the font reader); the chunk ends with a 512-byte
// character table.
constexpr uint32_t FONT_NAME = 0, FONT_FACE = 4, FONT_SIZE = 8, FONT_BOLD = 12, FONT_ITALIC = 16, FONT_FIRST = 20,
                   FONT_CHARSET = 22, FONT_ANTIALIAS = 23, FONT_LAST = 24, FONT_TPAGE = 28, FONT_XSCALE = 32,
                   FONT_YSCALE = 36, FONT_GLYPHS = 40;
constexpr uint32_t FONT_GLYPH_SIZE = 16;
constexpr uint32_t FONT_CHAR_TABLE_SIZE = 512;

// BGND entry (fixed by the background reader).
constexpr uint32_t BGND_NAME = 0, BGND_TRANSPARENT = 4, BGND_SMOOTH = 8, BGND_PRELOAD = 12, BGND_TPAGE = 16,
                   BGND_SIZE = 20;

// SOND entry (fixed by the audio reader): nine words.
constexpr uint32_t SOND_NAME = 0, SOND_KIND = 4, SOND_EXTENSION = 8, SOND_FILE = 12, SOND_EFFECTS = 16,
                   SOND_VOLUME = 20, SOND_PAN = 24, SOND_GROUP = 28, SOND_AUDIO = 32, SOND_SIZE = 36;
// AGRP entry: the group's name first. AUDO entry: u32 byte count, then the bytes.

// EXTN (fixed by the extension reader): package {folder, name, class, u32 F,
// F file offsets}; file {name, final, init, kind, u32 M, M function offsets,
// u32 C, C constants {name, value}}; function {name, id, kind, result kind,
// external name, u32 A, A kinds}.

}  // namespace datafile
