/*
 * Gives scripts access to a single open ini file, which IO_Ini holds between calls; no handle is
 * passed, so a file must be opened before it can be read or changed. Reading, writing and deleting
 * fetch the current file on each call and report an error when there is none. Numbers are stored
 * as text and parsed again on reading. Closing hands a text back to the script.
 */
#include "Function/Function_Ini.h"

#include <cstdio>
#include <cstdlib>

#include "Base/IniFile.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "IO/IO_Ini.h"

namespace {

constexpr const char* INI_NOT_OPEN_READ = "Trying to read from undefined INI file";
constexpr const char* INI_NOT_OPEN_CHANGE = "Trying to change undefined INI file";

bool IsString(const ScriptValue& v) { return v.Kind() == VALUE_STRING; }
bool IsReal(const ScriptValue& v) { return v.Kind() == VALUE_REAL; }

// Needs exactly one string; anything else is reported and leaves the current file as it was.
BUILTIN(F_IniOpen) {
  if (argc != 1 || !IsString(args[0])) {
    Code_Error_Report("invalid parameter", true);
    return;
  }
  IO_Ini_Open(args[0].str);
}

BUILTIN(F_IniOpenFromString) {
  // A missing argument or one of another kind is not an error here: it opens an empty text.
  IO_Ini_OpenFromString(argc > 0 && IsString(args[0]) ? args[0].str : "");
}

BUILTIN(F_IniClose) {
  // Closing with no file open is not an error and gives an empty string.
  if (!IO_Ini_Current()) {
    Value_SetString(result, "");
    return;
  }
  // The result takes ownership of the returned text, so it must not be freed here.
  Value_SetStringOwned(result, IO_Ini_Close());
}

BUILTIN(F_IniReadString) {
  // Set first, so that the error returns below leave an empty string.
  Value_SetString(result, "");
  if (argc != 3 || !IsString(args[0]) || !IsString(args[1]) || !(IsString(args[2]) || IsReal(args[2]))) {
    Code_Error_Report("ini_read_string wrong type of arguments", false);
    return;
  }
  IniFile* ini = IO_Ini_Current();
  if (!ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  if (IniKey* k = ini->FindKey(args[0].str, args[1].str)) {
    Value_SetString(result, k->value);
  } else if (IsReal(args[2])) {
    char text[32];
    // A numeric default is returned as whole-number text: 3.0 gives "3".
    std::snprintf(text, sizeof text, "%d", Real_ToInt32(args[2].real));
    Value_SetString(result, text);
  } else {
    Value_SetString(result, args[2].str ? args[2].str : "");
  }
}

BUILTIN(F_IniReadReal) {
  Value_SetReal(result, 0.0);
  if (argc != 3 || !IsString(args[0]) || !IsString(args[1]) || !IsReal(args[2])) {
    Code_Error_Report("ini_read_real wrong type of arguments", false);
    return;
  }
  // The default is in place before the check for an open file, so a script gets it even then.
  // ini_read_string returns an empty string in that case.
  Value_SetReal(result, args[2].real);
  IniFile* ini = IO_Ini_Current();
  if (!ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  // strtod reads the leading number and ignores the rest: "12abc" gives 12. A key whose text has
  // no number gives 0, not the default.
  if (IniKey* k = ini->FindKey(args[0].str, args[1].str)) Value_SetReal(result, std::strtod(k->value, nullptr));
}

BUILTIN(F_IniWriteString) {
  if (argc != 3 || !IsString(args[0]) || !IsString(args[1]) || !IsString(args[2])) {
    Code_Error_Report("Wrong argument types for ini_write_string", false);
    return;
  }
  IniFile* ini = IO_Ini_Current();
  if (!ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  ini->WriteString(args[0].str, args[1].str, args[2].str);
}

BUILTIN(F_IniWriteReal) {
  if (argc != 3 || !IsString(args[0]) || !IsString(args[1]) || !IsReal(args[2])) {
    Code_Error_Report("Wrong argument types for ini_write_real", false);
    return;
  }
  IniFile* ini = IO_Ini_Current();
  if (!ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  // %f writes every digit: the largest double has 309 before the point, so with sign, point, six
  // decimals and terminator it needs 318 characters.
  char text[400];
  // Six decimals are kept: 0.1234567 is stored as "0.123457", and 0.0000001 reads back as 0.
  std::snprintf(text, sizeof text, "%f", args[2].real);
  ini->WriteString(args[0].str, args[1].str, text);
}

// The text of an argument, or null when it is missing or not a string. The exists and delete
// built-ins pass that null on instead of reporting an error.
const char* TextArg(int argc, const ScriptValue* args, int n) {
  return argc > n && IsString(args[n]) ? args[n].str : nullptr;
}

BUILTIN(F_IniKeyExists) {
  Value_SetReal(result, 0.0);
  IniFile* ini = IO_Ini_Current();
  if (!ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  Value_SetReal(result, ini->FindKey(TextArg(argc, args, 0), TextArg(argc, args, 1)) ? 1.0 : 0.0);
}

BUILTIN(F_IniSectionExists) {
  Value_SetReal(result, 0.0);
  IniFile* ini = IO_Ini_Current();
  if (!ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  Value_SetReal(result, ini->FindSection(TextArg(argc, args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_IniKeyDelete) {
  IniFile* ini = IO_Ini_Current();
  if (!ini) {
    Code_Error_Report(INI_NOT_OPEN_CHANGE, false);
    return;
  }
  ini->DeleteKey(TextArg(argc, args, 0), TextArg(argc, args, 1));
}

BUILTIN(F_IniSectionDelete) {
  IniFile* ini = IO_Ini_Current();
  if (!ini) {
    Code_Error_Report(INI_NOT_OPEN_CHANGE, false);
    return;
  }
  ini->DeleteSection(TextArg(argc, args, 0));
}

}  // namespace

void Function_Ini_Register() {
  static const BuiltinEntry entries[] = {
      {"ini_open", F_IniOpen, 1},
      {"ini_open_from_string", F_IniOpenFromString, 1},
      {"ini_close", F_IniClose, 0},
      {"ini_read_string", F_IniReadString, 3},
      {"ini_read_real", F_IniReadReal, 3},
      {"ini_write_string", F_IniWriteString, 3},
      {"ini_write_real", F_IniWriteReal, 3},
      {"ini_key_exists", F_IniKeyExists, 2},
      {"ini_section_exists", F_IniSectionExists, 1},
      {"ini_key_delete", F_IniKeyDelete, 2},
      {"ini_section_delete", F_IniSectionDelete, 1},
  };
  Code_Function_AddAll(entries);
}
