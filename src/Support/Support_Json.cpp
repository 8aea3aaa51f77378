#include "Support/Support_Json.h"

#include <json-c/json.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Base_String.h"
#include "Value/Value_Error.h"
#include "Value/Value_Main.h"
#include "Value/Value_Rules.h"
#include "Value/Value_Text.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// The structures being written on the current path (kind mark, handle): a
// mark leading back to one of them would recurse without end.
using Path = std::vector<std::pair<uint32_t, int32_t>>;

json_object* FromValue(const ScriptValue* v, Path* path);

bool OnPath(const Path* path, uint32_t mark, int32_t handle) {
  for (const auto& p : *path) {
    if (p.first == mark && p.second == handle) return true;
  }
  return false;
}

std::string KeyText(const ScriptValue* key) {
  char buf[32];
  switch (key->Kind()) {
    case VALUE_STRING:
      return key->str ? key->str : "";
    case VALUE_REAL:
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(Real_ToInt64(key->real)));
      return buf;
    default: {
      char* text = Value_ToNewString(key);
      std::string s = text ? text : "";
      MemoryManager_Free(text);
      return s;
    }
  }
}

json_object* MapToObject(const CDS_Map* map, int32_t handle, Path* path) {
  json_object* o = json_object_new_object();
  path->push_back({DS_MARK_MAP, handle});
  for (DsMapNode* n = map->FirstNode(); n; n = map->NextNode(n)) {
    std::string key = KeyText(&n->entry.key);
    json_object_object_add(o, key.c_str(), FromValue(&n->entry.value, path));
  }
  path->pop_back();
  return o;
}

json_object* ListToArray(const CDS_List* list, int32_t handle, Path* path) {
  json_object* a = json_object_new_array();
  path->push_back({DS_MARK_LIST, handle});
  for (int32_t i = 0; i < list->Size(); ++i) json_object_array_add(a, FromValue(list->Get(i), path));
  path->pop_back();
  return a;
}

json_object* FromValueAt(const ScriptValue* v, Path* path);

// Only containers count as levels: a number or a text inside the deepest
// structure written is written too, as the decoder reads it.
json_object* FromValue(const ScriptValue* v, Path* path) {
  thread_local int depth = 0;
  thread_local bool reported = false;
  if (depth == 0) reported = false;
  const bool container = (v->kind & (DS_MARK_MAP | DS_MARK_LIST)) || v->kind == VALUE_ARRAY;
  if (!container) return FromValueAt(v, path);
  if (depth >= JSON_MAX_DEPTH) {
    if (!reported) Code_Error_Report("json_encode: data nested too deeply; the deeper levels are written as null", false);
    reported = true;
    return nullptr;
  }
  ++depth;
  json_object* o = FromValueAt(v, path);
  --depth;
  return o;
}

json_object* FromValueAt(const ScriptValue* v, Path* path) {
  if (v->kind & DS_MARK_MAP) {
    int32_t h = DS_TruncToInt(v->real);
    CDS_Map* m = DsMap_Get(h);
    return m && !OnPath(path, DS_MARK_MAP, h) ? MapToObject(m, h, path) : nullptr;
  }
  if (v->kind & DS_MARK_LIST) {
    int32_t h = DS_TruncToInt(v->real);
    CDS_List* l = DsList_Get(h);
    return l && !OnPath(path, DS_MARK_LIST, h) ? ListToArray(l, h, path) : nullptr;
  }
  switch (v->kind) {
    case VALUE_REAL:
      return json_object_new_double(v->real);
    case VALUE_STRING:
      return json_object_new_string(v->str ? v->str : "");
    case VALUE_ARRAY: {
      json_object* a = json_object_new_array();
      if (v->arr) {
        for (int32_t r = 0; r < v->arr->rowCount; ++r) {
          const ScriptArrayRow& row = v->arr->rows[r];
          for (int32_t c = 0; c < row.count; ++c) json_object_array_add(a, FromValue(&row.values[c], path));
        }
      }
      return a;
    }
    case VALUE_UNDEFINED:
      return json_object_new_object();
    // Whole numbers are kept: writing them as null would lose them.
    case VALUE_INT32:
      return json_object_new_int64(v->v32);
    case VALUE_INT64:
      return json_object_new_int64(v->v64);
    default:
      return nullptr;
  }
}

// The value of a parsed member or element; false when it is to be left out
// (a null member of an object).
bool ToValue(json_object* o, ScriptValue* out, bool element) {
  switch (json_object_get_type(o)) {
    case json_type_null:
      if (!element) return false;
      Value_SetReal(out, 0.0);
      return true;
    case json_type_boolean:
      Value_SetReal(out, json_object_get_boolean(o) ? 1.0 : 0.0);
      return true;
    case json_type_double:
      Value_SetReal(out, json_object_get_double(o));
      return true;
    case json_type_int: {
      // All 64 bits, as the nearest real (exact up to 2^53).
      int64_t i = json_object_get_int64(o);
      double d = i == INT64_MAX ? static_cast<double>(json_object_get_uint64(o)) : static_cast<double>(i);
      Value_SetReal(out, d);
      return true;
    }
    case json_type_string:
      Value_SetString(out, json_object_get_string(o));
      return true;
    case json_type_object:
      Value_SetReal(out, JSON_MapFromObject(o));
      out->kind |= DS_MARK_MAP;
      return true;
    case json_type_array:
      Value_SetReal(out, JSON_ListFromArray(o));
      out->kind |= DS_MARK_LIST;
      return true;
  }
  return false;
}

// Adds the object's members to map; with onlyNew, members whose keys are
// there already are skipped before their values are made.
void AddMembers(CDS_Map* map, json_object* object, bool onlyNew) {
  json_object_object_foreach(object, key, val) {
    ScriptValue k = Value_MakeUndefined();
    Value_SetString(&k, key);
    if (!(onlyNew && map->Exists(&k))) {
      ScriptValue v = Value_MakeUndefined();
      if (ToValue(val, &v, false)) map->Add(&k, &v);
      ReleaseValue(&v);
    }
    ReleaseValue(&k);
  }
}

}  // namespace

json_object* JSON_FromValue(const ScriptValue* value) {
  Path path;
  return FromValue(value, &path);
}

bool JSON_EncodeMap(int32_t map, char** out) {
  CDS_Map* m = DsMap_Get(map);
  if (!m) return false;
  Path path;
  json_object* o = MapToObject(m, map, &path);
  char* text = String_Duplicate(json_object_to_json_string(o));
  json_object_put(o);
  MemoryManager_Free(*out);
  *out = text;
  return true;
}

int32_t JSON_DecodeIntoMap(const char* text, int32_t map) {
  json_object* o = JSON_ParseObject(text ? text : "");
  if (!o) return -1;
  int32_t result = -1;
  if (map < 0) {
    result = JSON_MapFromObject(o);
  } else if (CDS_Map* m = DsMap_Get(map)) {
    AddMembers(m, o, true);
  }
  json_object_put(o);
  return result;
}

int32_t JSON_MapFromObject(json_object* object) {
  int32_t handle = DsMap_Create();
  AddMembers(DsMap_Get(handle), object, false);
  return handle;
}

int32_t JSON_ListFromArray(json_object* array) {
  int32_t handle = DsList_Create();
  CDS_List* list = DsList_Get(handle);
  size_t n = json_object_array_length(array);
  for (size_t i = 0; i < n; ++i) {
    ScriptValue v = Value_MakeUndefined();
    ToValue(json_object_array_get_idx(array, i), &v, true);
    list->Add(&v);
    ReleaseValue(&v);
  }
  return handle;
}

JsonRefusal JSON_CheckBounds(const char* text, size_t length) {
  if (length > JSON_MAX_TEXT) return JsonRefusal::TooLong;
  // A lexical pass, no parse: brackets outside strings give the depth, and
  // separators and containers the number of elements.
  int depth = 0;
  int64_t elements = 0;
  bool inString = false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[': case '{':
        if (++depth > JSON_MAX_DECODE_DEPTH) return JsonRefusal::TooDeep;
        if (++elements > JSON_MAX_ELEMENTS) return JsonRefusal::TooMany;
        break;
      case ']': case '}': --depth; break;
      case ',':
        if (++elements > JSON_MAX_ELEMENTS) return JsonRefusal::TooMany;
        break;
      default: break;
    }
  }
  return JsonRefusal::None;
}

static_assert(JSON_MAX_TEXT == 33554432 && JSON_MAX_DECODE_DEPTH == 514 && JSON_MAX_ELEMENTS == 500000,
              "the refusal texts name the bounds");

const char* JSON_RefusalText(JsonRefusal why) {
  switch (why) {
    case JsonRefusal::TooLong: return "it is longer than 33554432 bytes";
    case JsonRefusal::TooDeep: return "it is nested deeper than 514 levels";
    case JsonRefusal::TooMany: return "it holds more than 500000 elements";
    case JsonRefusal::None: break;
  }
  return "";
}

namespace {

// A whole number of 19 digits or more may lie beyond 64 bits, where json-c
// gives the 64-bit bounds instead; read as a real (".0" after it) it becomes
// the nearest real, which is also what a whole number within 64 bits becomes
// here. False, out untouched, when the text holds none.
bool WidenLongWholeNumbers(const char* text, size_t length, std::string* out) {
  constexpr size_t kMostExactDigits = 18;
  char quote = 0;  // the quote of the text being passed over (json-c takes ' too)
  bool any = false;
  size_t copied = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '-') continue;
    size_t end = c == '-' ? i + 1 : i;
    const size_t first = end;
    while (end < length && text[end] >= '0' && text[end] <= '9') ++end;
    const size_t digits = end - first;
    const bool real = end < length && (text[end] == '.' || text[end] == 'e' || text[end] == 'E');
    if (real) {
      while (end < length && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                              text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-'))
        ++end;
    } else if (digits > kMostExactDigits) {
      out->append(text + copied, end - copied);
      out->append(".0");
      copied = end;
      any = true;
    }
    i = end > i ? end - 1 : i;
  }
  if (any) out->append(text + copied, length - copied);
  return any;
}

}  // namespace

json_object* JSON_ParseObject(const char* text, JsonRefusal* refused) {
  if (refused) *refused = JsonRefusal::None;
  if (!text) return nullptr;
  // The mark some editors write before UTF-8 says nothing of the data.
  if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
  size_t length = std::strlen(text);
  if (const JsonRefusal why = JSON_CheckBounds(text, length); why != JsonRefusal::None) {
    dbg_csol.Output("JSON text refused: %s\n", JSON_RefusalText(why));
    if (refused) *refused = why;
    return nullptr;
  }
  std::string widened;
  if (WidenLongWholeNumbers(text, length, &widened)) {
    text = widened.c_str();
    length = widened.size();
  }
  // The library's own default depth (32) is far below what the encoder
  // writes; the bounds pass above has already held the depth.
  json_tokener* tok = json_tokener_new_ex(JSON_MAX_DECODE_DEPTH + 1);
  if (!tok) return nullptr;
  json_object* o = json_tokener_parse_ex(tok, text, -1);  // to the terminator, as json_tokener_parse reads
  // Like json_tokener_parse: a text that stops inside a value, or goes on
  // after it, is not one object.
  if (json_tokener_get_error(tok) != json_tokener_success) {
    json_object_put(o);
    o = nullptr;
  }
  json_tokener_free(tok);
  if (o && !json_object_is_type(o, json_type_object)) {
    json_object_put(o);
    return nullptr;
  }
  return o;
}
