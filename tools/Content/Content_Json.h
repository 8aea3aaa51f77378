#pragma once
// Small readers over json-c for the content descriptions: a missing key
// gives the default.
#include <json-c/json.h>

#include <string>

namespace content::json {

inline json_object* Get(json_object* o, const char* key) {
  json_object* v = nullptr;
  return o && json_object_object_get_ex(o, key, &v) ? v : nullptr;
}
inline size_t Len(json_object* a) {
  return a && json_object_is_type(a, json_type_array) ? json_object_array_length(a) : 0;
}
inline json_object* At(json_object* a, size_t i) { return json_object_array_get_idx(a, i); }
inline std::string Str(json_object* o, const char* key, const std::string& def = "") {
  json_object* v = Get(o, key);
  return v ? json_object_get_string(v) : def;
}
inline double Num(json_object* o, const char* key, double def) {
  json_object* v = Get(o, key);
  return v ? json_object_get_double(v) : def;
}

}  // namespace content::json
