#include "Function/Function_Json.h"

#include <json-c/json.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "Code/Code_Function.h"
#include "Value/Value_Main.h"
#include "Value/Value_Text.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures.h"

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

BUILTIN(F_JsonEncode) {
  char* text = nullptr;
  if (argc < 1 || !JSON_EncodeMap(DS_HandleTrunc(&args[0]), &text)) text = String_Duplicate("");
  Value_SetStringOwned(result, text);
}

BUILTIN(F_JsonDecode) {
  Value_SetReal(result, -1.0);
  if (argc < 1) return;
  // A text past the length bound is refused before it is copied and wrapped.
  if (args[0].Kind() == VALUE_STRING && args[0].str && std::strlen(args[0].str) > JSON_MAX_TEXT) {
    JSON_ParseObject(args[0].str);  // its refusal line
    return;
  }
  std::string text;
  if (args[0].kind == VALUE_REAL) {
    char number[400];
    std::snprintf(number, sizeof number, "%.2f", args[0].real);
    text = std::string("{\"default\":\"") + number + "\"}";
  } else if (args[0].Kind() == VALUE_STRING) {
    text = args[0].str ? args[0].str : "";
  } else {
    char* t = Value_ToNewString(&args[0]);
    text = t ? t : "";
    MemoryManager_Free(t);
  }
  // A byte-order mark before the text (as some editors save UTF-8) is passed
  // over: the text after it decides what is wrapped.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  size_t first = 0, last = text.size();
  while (first < last && IsSpace(text[first])) ++first;
  while (last > first && IsSpace(text[last - 1])) --last;
  std::string wrapped;
  if (last > first && text[first] == '{' && text[last - 1] == '}') {
    wrapped = text;
  } else if (last > first && text[first] == '[' && text[last - 1] == ']') {
    wrapped = "{\"default\":" + text + "}";
  } else {
    wrapped = "{\"default\":\"" + text + "\"}";
  }
  JsonRefusal refused = JsonRefusal::None;
  json_object* o = JSON_ParseObject(wrapped.c_str(), &refused);
  // A text refused for its size or depth is not tried again as a string.
  if (!o && refused == JsonRefusal::None) o = JSON_ParseObject(("{\"default\":\"" + text + "\"}").c_str());
  if (!o) return;
  Value_SetReal(result, JSON_MapFromObject(o));
  json_object_put(o);
}

}  // namespace

void Function_Json_Register() {
  static const BuiltinEntry entries[] = {
      {"json_encode", F_JsonEncode, 1},
      {"json_decode", F_JsonDecode, 1},
  };
  Code_Function_AddAll(entries);
}
