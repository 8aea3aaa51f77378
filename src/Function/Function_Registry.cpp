/*
 * Gives scripts named values kept as text in the IO registry: the writers turn their argument into
 * text, and the readers look that text up and hand it back as a string or a number. Each lookup or
 * write starts from the name in the first argument, which must be a string. A missing entry reads
 * as an empty string or 0, so only the existence test tells it from a stored empty text or zero.
 */
#include "Function/Function_Registry.h"

#include <cstdio>
#include <cstdlib>

#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "IO/IO_Registry.h"

namespace {

// A name argument: the text of a string, null for anything else.
const char* NameArg(int argc, const ScriptValue* args, int n) {
  return argc > n && args[n].Kind() == VALUE_STRING ? args[n].str : nullptr;
}

BUILTIN(F_RegistryWriteString) {
  const char* name = NameArg(argc, args, 0);
  if (!name || argc < 2) return;
  // A value that is not a string is stored as empty text, not converted.
  IO_Registry_Write(name, args[1].Kind() == VALUE_STRING ? args[1].str : "");
}

// A null name does nothing, as for the string form.
BUILTIN(F_RegistryWriteReal) {
  const char* name = NameArg(argc, args, 0);
  if (!name || argc < 2) return;
  char text[400];
  // Six decimals are kept, so 0.1234567 is stored as 0.123457. The longest double in this form
  // takes 317 characters and fits.
  std::snprintf(text, sizeof text, "%f", Arg_GetReal(args, 1));
  IO_Registry_Write(name, text);
}

BUILTIN(F_RegistryReadString) {
  const char* name = NameArg(argc, args, 0);
  const char* value = name ? IO_Registry_Find(name) : nullptr;
  Value_SetString(result, value ? value : "");
}

BUILTIN(F_RegistryReadReal) {
  const char* name = NameArg(argc, args, 0);
  const char* value = name ? IO_Registry_Find(name) : nullptr;
  // strtod takes the leading number: "12abc" reads as 12, and text without one as 0.
  Value_SetReal(result, value ? std::strtod(value, nullptr) : 0.0);
}

BUILTIN(F_RegistryExists) {
  const char* name = NameArg(argc, args, 0);
  Value_SetReal(result, name && IO_Registry_Exists(name) ? 1.0 : 0.0);
}

BUILTIN(F_RegistryReadStringExt) {
  Value_SetString(result, "");
}

BUILTIN(F_RegistryZero) {
  Value_SetReal(result, 0.0);
}

BUILTIN(F_RegistryNothing) {}

}  // namespace

void Function_Registry_Register() {
  static const BuiltinEntry entries[] = {
      {"registry_write_string", F_RegistryWriteString, 2},
      {"registry_write_real", F_RegistryWriteReal, 2},
      {"registry_read_string", F_RegistryReadString, 1},
      {"registry_read_real", F_RegistryReadReal, 1},
      {"registry_exists", F_RegistryExists, 1},
      {"registry_write_string_ext", F_RegistryNothing, 3},
      {"registry_write_real_ext", F_RegistryNothing, 3},
      {"registry_read_string_ext", F_RegistryReadStringExt, 2},
      {"registry_read_real_ext", F_RegistryZero, 2},
      {"registry_exists_ext", F_RegistryZero, 2},
      {"registry_set_root", F_RegistryNothing, 1},
  };
  Code_Function_AddAll(entries);
}
