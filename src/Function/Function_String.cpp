#include "Function/Function_String.h"

#include <cstdio>
#include <cstring>

#include "Base/Base_String.h"
#include "Base/Base_UTF8.h"
#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Value/Value_Text.h"
#include "Platform/MemoryManager.h"

namespace {

// The position of character n (0-based) of text, or its end when it is
// shorter.
const char* Advance(const char* text, int64_t n) {
  while (n-- > 0 && *text) UTF8_Decode(&text);
  return text;
}

// The text of argument n, or null (reported) when it is not a string.
const char* Text(const ScriptValue* args, int n) { return Arg_GetString(args, n); }

void SetText(ScriptValue* result, const char* text) { Value_SetString(result, text ? text : ""); }
void SetBytes(ScriptValue* result, const char* text, size_t n) { Value_SetStringOwned(result, String_DuplicateN(text, n)); }

// A real as it is; a string as the number it spells; an integer as its
// value; any other kind 0.
BUILTIN(F_Real) {
  double d = 0.0;
  switch (args[0].Kind()) {
    case VALUE_REAL:
      d = args[0].real;
      break;
    case VALUE_STRING:
      d = String_ToReal(args[0].str);
      break;
    case VALUE_INT32:
      d = args[0].v32;
      break;
    case VALUE_INT64:
      d = static_cast<double>(args[0].v64);
      break;
    default:
      break;
  }
  Value_SetReal(result, d);
}

BUILTIN(F_String) {
  Value_SetStringOwned(result, Value_ToNewString(&args[0]));
}

// string_format(value, total, decimals): a number in fixed point with
// exactly that many decimals, padded on the left with blanks to total +
// decimals characters; a text unchanged.
BUILTIN(F_StringFormat) {
  double d;
  switch (args[0].Kind()) {
    case VALUE_REAL:
      d = args[0].real;
      break;
    case VALUE_INT32:
      d = args[0].v32;
      break;
    case VALUE_INT64:
      d = static_cast<double>(args[0].v64);
      break;
    default:
      Value_SetStringOwned(result, Value_ToNewString(&args[0]));
      return;
  }
  int32_t total = Arg_GetIntRounded(args, 1);
  int32_t decimals = Arg_GetIntRounded(args, 2);
  if (total < 0) total = 0;
  if (decimals < 0) decimals = 0;
  if (total > 1000) total = 1000;
  if (decimals > 100) decimals = 100;
  int width = total + decimals;
  int n = std::snprintf(nullptr, 0, "%*.*f", width, decimals, d);
  if (n < 0) n = 0;
  char* text = static_cast<char*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(n) + 1));
  std::snprintf(text, static_cast<size_t>(n) + 1, "%*.*f", width, decimals, d);
  Value_SetStringOwned(result, text);
}

BUILTIN(F_StringLength) {
  Value_SetReal(result, static_cast<double>(UTF8_Length(Text(args, 0))));
}

// count characters from the 1-based index (both rounded); an index below 1
// counts as 1, a negative count as 0, and the count is cut at the end.
BUILTIN(F_StringCopy) {
  const char* text = Text(args, 0);
  int64_t index = Arg_GetIntRounded(args, 1);
  int64_t count = Arg_GetIntRounded(args, 2);
  if (!text) text = "";
  if (index < 1) index = 1;
  if (count < 0) count = 0;
  const char* start = Advance(text, index - 1);
  const char* end = Advance(start, count);
  SetBytes(result, start, static_cast<size_t>(end - start));
}

// The text without count characters from the 1-based index (both rounded;
// an index below 1 counts as 1; a count of 0 or less removes nothing).
BUILTIN(F_StringDelete) {
  const char* text = Text(args, 0);
  int64_t index = Arg_GetIntRounded(args, 1);
  int64_t count = Arg_GetIntRounded(args, 2);
  if (!text) text = "";
  if (index < 1) index = 1;
  if (count < 0) count = 0;
  const char* start = Advance(text, index - 1);
  const char* end = Advance(start, count);
  char* out = static_cast<char*>(MEM_ALLOC_NOCLEAR(std::strlen(text) + 1));
  size_t head = static_cast<size_t>(start - text);
  std::memcpy(out, text, head);
  std::strcpy(out + head, end);
  Value_SetStringOwned(result, out);
}

// The 1-based character position of the first occurrence; 0 when it does
// not occur or either text is empty.
BUILTIN(F_StringPos) {
  const char* needle = Text(args, 0);
  const char* text = Text(args, 1);
  double pos = 0;
  if (needle && text && *needle && *text) {
    const char* at = std::strstr(text, needle);
    if (at) {
      char* head = String_DuplicateN(text, static_cast<size_t>(at - text));
      pos = static_cast<double>(UTF8_Length(head)) + 1;
      MemoryManager_Free(head);
    }
  }
  Value_SetReal(result, pos);
}

// Replaces the first, or every, occurrence of find (left to right, without
// overlaps). An empty find changes nothing.
void Replace(ScriptValue* result, const ScriptValue* args, bool all) {
  const char* text = Text(args, 0);
  const char* find = Text(args, 1);
  const char* with = Text(args, 2);
  if (!text) text = "";
  if (!with) with = "";
  if (!find || !*find) {
    SetText(result, text);
    return;
  }
  size_t findLen = std::strlen(find);
  size_t withLen = std::strlen(with);
  size_t hits = 0;
  for (const char* p = std::strstr(text, find); p; p = std::strstr(p + findLen, find)) {
    ++hits;
    if (!all) break;
  }
  size_t textLen = std::strlen(text);
  char* out = static_cast<char*>(MEM_ALLOC_NOCLEAR(textLen - hits * findLen + hits * withLen + 1));
  char* w = out;
  const char* r = text;
  for (size_t i = 0; i < hits; ++i) {
    const char* at = std::strstr(r, find);
    std::memcpy(w, r, static_cast<size_t>(at - r));
    w += at - r;
    std::memcpy(w, with, withLen);
    w += withLen;
    r = at + findLen;
  }
  std::strcpy(w, r);
  Value_SetStringOwned(result, out);
}

BUILTIN(F_StringReplace) {
  Replace(result, args, false);
}

BUILTIN(F_StringReplaceAll) {
  Replace(result, args, true);
}

BUILTIN(F_StringDigits) {
  const char* text = Text(args, 0);
  if (!text) text = "";
  char* out = static_cast<char*>(MEM_ALLOC_NOCLEAR(std::strlen(text) + 1));
  char* w = out;
  for (const char* p = text; *p; ++p) {
    if (*p >= '0' && *p <= '9') *w++ = *p;
  }
  *w = '\0';
  Value_SetStringOwned(result, out);
}

// The number of occurrences of find in text, without overlaps; 0 for an
// empty find.
BUILTIN(F_StringCount) {
  const char* find = Text(args, 0);
  const char* text = Text(args, 1);
  double n = 0;
  if (find && text && *find) {
    size_t len = std::strlen(find);
    for (const char* p = std::strstr(text, find); p; p = std::strstr(p + len, find)) ++n;
  }
  Value_SetReal(result, n);
}

// The code of the first character; 0 for an empty text.
BUILTIN(F_Ord) {
  const char* text = Text(args, 0);
  Value_SetReal(result, text ? UTF8_Decode(&text) : 0);
}

// The character of a code point; a code outside 1..0x10FFFF gives "" (a
// code of 0 would end the text at once).
BUILTIN(F_Chr) {
  double code = Arg_GetReal(args, 0);
  char bytes[8] = {};
  if (code >= 1 && code <= 0x10FFFF) {
    char* end = bytes;
    UTF8_Encode(&end, static_cast<uint32_t>(code));
    *end = '\0';
  }
  SetText(result, bytes);
}

BUILTIN(F_IsString) {
  Value_SetReal(result, args[0].Kind() == VALUE_STRING ? 1.0 : 0.0);
}

BUILTIN(F_IsReal) {
  Value_SetReal(result, args[0].Kind() == VALUE_REAL ? 1.0 : 0.0);
}


}  // namespace

void Function_String_Register() {
  static const BuiltinEntry entries[] = {
      {"real", F_Real, 1},
      {"string", F_String, 1},
      {"string_format", F_StringFormat, 3},
      {"string_length", F_StringLength, 1},
      {"string_copy", F_StringCopy, 3},
      {"string_delete", F_StringDelete, 3},
      {"string_pos", F_StringPos, 2},
      {"string_replace", F_StringReplace, 3},
      {"string_replace_all", F_StringReplaceAll, 3},
      {"string_digits", F_StringDigits, 1},
      {"string_count", F_StringCount, 2},
      {"ord", F_Ord, 1},
      {"chr", F_Chr, 1},
      {"is_string", F_IsString, 1},
      {"is_real", F_IsReal, 1},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
