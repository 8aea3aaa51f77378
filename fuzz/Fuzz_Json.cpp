// libFuzzer target: arbitrary text through json_decode (every wrapping and
// both parses), the map it makes back through json_encode and a second
// decode, and into an existing map. Any crash, leak or undefined behaviour
// is a fault; -1 is the expected answer to garbage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Value/Value_Main.h"
#include "Function/Function_Json.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

int g_decode, g_encode;

// Calls a one-argument built-in; the result is released by the caller.
void Call(int function, ScriptValue* arg, ScriptValue* result) {
  ScriptValue* args[1] = {arg};
  VM_CallBuiltin(nullptr, nullptr, result, 1, function, args);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dbg_csol.SetEchoToStdout(false);
  rel_csol.SetEchoToStdout(false);
  Function_Json_Register();
  if (!Code_Function_Find("json_decode", &g_decode) || !Code_Function_Find("json_encode", &g_encode)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ScriptValue arg = Value_MakeUndefined();
  ScriptValue result = Value_MakeUndefined();
  Value_SetString(&arg, text.c_str());
  Call(g_decode, &arg, &result);
  if (result.Kind() == VALUE_REAL && result.real >= 0) {
    Value_SetReal(&arg, result.real);
    Call(g_encode, &arg, &result);
    if (result.Kind() != VALUE_STRING) std::abort();
    Value_Copy(&arg, &result);
    Call(g_decode, &arg, &result);
    if (result.Kind() != VALUE_REAL || result.real < 0) std::abort();  // our own text always decodes
  }
  int32_t map = DsMap_Create();
  DsMap_AddReal(map, "default", 1);
  JSON_DecodeIntoMap(text.c_str(), map);
  ReleaseValue(&arg);
  ReleaseValue(&result);
  DS_FreeAll();
  return 0;
}
