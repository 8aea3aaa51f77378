#pragma once
// The text form of data structures: what ds_*_write gives and ds_*_read
// takes back. Scripts keep these texts in files (players' saves), so the
// form is byte-exact.
//
// Stacks, queues, lists, priority queues and grids are binary records in a
// memory stream, spelt out as two uppercase hexadecimal digits per byte:
//
//   stack     101  count, count values (slot 0 first)
//   queue     201  tail, head, capacity, capacity values (every slot)
//   list      301  size, size values
//   priority  501  count, count priorities, count values
//   grid      601  width, height, cells x outer, y inner
//
// Integers are 32-bit little-endian. A value is its whole kind word, then
// an 8-byte real (kind word exactly 0), a 32-bit length and the bytes
// (exactly 1), or a row count and rows of a length and values (exactly 2);
// any other kind word stands alone. The legacy encoding gives every value a
// kind word, a real and a string.
//
// Maps have a form of their own (see Support_Data_Structures_Text_Map.cpp):
// "T:KEY:VALUE" entries joined by commas.
//
// Readers refuse a text that is not wholly pairs of hexadecimal digits,
// whose marker is not the kind's, whose counts or sizes do not fit the bytes
// that follow, or whose data ends early; a refused text leaves the
// structure as it was.
#include <cstdint>

#include "Value/Value_Main.h"
#include "Support/Support_Stream.h"

constexpr int32_t DS_TEXT_STACK = 101;
constexpr int32_t DS_TEXT_QUEUE = 201;
constexpr int32_t DS_TEXT_LIST = 301;
constexpr int32_t DS_TEXT_PRIORITY = 501;
constexpr int32_t DS_TEXT_GRID = 601;

// Arrays nested deeper than this are written as arrays without rows, and a
// text nesting them deeper is refused (an array may hold itself).
constexpr int DS_TEXT_MAX_DEPTH = 64;

// Writes one value in the stream encoding; false when the stream could not
// take every byte.
bool DsValue_Write(CStream* stream, const ScriptValue* value);
// Reads one value into *value, which must own nothing. False (and *value
// left owning nothing) when the data ends early, a size does not fit the
// bytes left, the kind is unknown or arrays nest too deep. A real carrying
// a nested-structure mark comes back as a plain real (0 in the current
// encoding, which does not carry its number): the text never carries the
// structure a mark named, so a value read from it must not destroy whatever
// has that handle now. A string of length 0 comes back as "".
bool DsValue_Read(CStream* stream, ScriptValue* value, bool legacy);

// Opens a text of a stream-based form: false unless it is one or more pairs
// of hexadecimal digits (either case) and nothing else.
bool DsText_Open(const char* text, CStream* stream);
// The stream's bytes as the text form (a new managed text), or null when the
// stream could not take every byte written (complete false).
char* DsText_Finish(CStream* stream, bool complete);
