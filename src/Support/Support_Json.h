#pragma once
// JSON over json-c: data-structure maps to JSON text and back. Nested maps
// and lists travel as values carrying the nesting marks.
#include <cstddef>
#include <cstdint>

struct json_object;
struct ScriptValue;

// The JSON of one stored value (a new json-c object; the caller puts it):
//   map mark      the object of that map (null when none)
//   list mark     the array of that list (null when none)
//   real          a number; 32- and 64-bit integers a whole number
//   string        a string
//   array         one flat array of every element, row after row
//   undefined     an empty object; anything else null
// A structure that contains itself through its marks is written once; the
// inner mark that leads back to it becomes null.
json_object* JSON_FromValue(const ScriptValue* value);
// *out (a managed string, the old one freed) = the JSON text of the map as
// json_encode gives it; false, *out unchanged, when map names no map.
bool JSON_EncodeMap(int32_t map, char** out);
// Parses text; a negative map makes a new map from the object and returns
// its handle; otherwise the object's members whose keys are not there yet
// are added to that map and the result is -1. -1 when text is not an object.
int32_t JSON_DecodeIntoMap(const char* text, int32_t map);
// A new map (list) from a parsed object (array), in a free slot: its handle.
int32_t JSON_MapFromObject(json_object* object);
int32_t JSON_ListFromArray(json_object* array);

// Structures and arrays nested deeper than this below the map being encoded
// are written as null (the values inside the deepest ones are written): the
// encoder, the library's printer and its release all recurse per level.
constexpr int JSON_MAX_DEPTH = 513;
// What a text to decode may be: the top object and the encoder's depth below
// it, so that whatever decodes encodes again whole (a bare array counts the
// object json_decode wraps it in); at most 32 MiB long; at most
// 500,000 elements (array elements, object members and containers,
// counted by their separators and brackets). A game's own data stays far
// below; a larger text, such as a hostile web response, would cost many
// gigabytes and seconds to parse and turn into maps.
constexpr int JSON_MAX_DECODE_DEPTH = JSON_MAX_DEPTH + 1;
constexpr size_t JSON_MAX_TEXT = size_t{32} << 20;
constexpr int64_t JSON_MAX_ELEMENTS = 500000;

enum class JsonRefusal { None, TooLong, TooDeep, TooMany };
// Whether a text of length bytes lies within the bounds above (a lexical
// pass, no parse).
JsonRefusal JSON_CheckBounds(const char* text, size_t length);
// The reason as the refusal line gives it ("it is nested deeper than ...").
const char* JSON_RefusalText(JsonRefusal why);

// The json-c object of a text when it is a JSON object; null otherwise
// (the caller puts it). A UTF-8 byte-order mark before the text is passed
// over; whole numbers beyond 64 bits are read as the nearest real (json-c
// alone gives the 64-bit bounds). A text outside the bounds is not parsed: it is
// logged "JSON text refused: <reason>" and *refused says why.
json_object* JSON_ParseObject(const char* text, JsonRefusal* refused = nullptr);
