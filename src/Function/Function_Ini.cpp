#include "Function/Function_Ini.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "Base/Base_String.h"
#include "Base/IniFile.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "IO/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

IniFile* g_ini = nullptr;

constexpr const char* INI_NOT_OPEN_READ = "Trying to read from undefined INI file";
constexpr const char* INI_NOT_OPEN_CHANGE = "Trying to change undefined INI file";

// The whole file from the save area when it is there, else from the game
// folder, as a terminated text.
bool ReadIni(const char* name, char** text, size_t* size) {
  size_t n = 0;
  char path[LOADSAVE_PATH_SIZE];
  const bool save = LoadSave_SaveFileExists(name);
  if (!(save ? LoadSave_SavePath(path, sizeof path, name) : LoadSave_BundlePath(path, sizeof path, name))) return false;
  // The bound is the ini's own, with its own line (the reader's would name
  // the whole-file limit).
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) > INI_SIZE_LIMIT) {
    IniFile_ReportTooLarge(name, uint64_t(st.st_size));
    return false;
  }
  uint8_t* bytes = LoadSave_ReadPath(path, &n, INI_SIZE_LIMIT);
  if (!bytes) return false;
  *text = String_DuplicateN(reinterpret_cast<const char*>(bytes), n);
  *size = n;
  MemoryManager_Free(bytes);
  return true;
}

bool WriteIni(const char* name, const char* text, size_t size) { return LoadSave_WriteSaveFile(name, text, size); }

// Writes the open ini when it changed, and frees it.
void CloseIni() {
  if (!g_ini) return;
  MemoryManager_Free(g_ini->ToText());
  delete g_ini;
  g_ini = nullptr;
}

bool IsString(const ScriptValue& v) { return v.Kind() == VALUE_STRING; }
bool IsReal(const ScriptValue& v) { return v.Kind() == VALUE_REAL; }

BUILTIN(F_IniOpen) {
  if (argc != 1 || !IsString(args[0])) {
    Code_Error_Report("invalid parameter", true);
    return;
  }
  CloseIni();
  g_ini = new IniFile(args[0].str, false);
}

BUILTIN(F_IniOpenFromString) {
  CloseIni();
  g_ini = new IniFile();
  g_ini->LoadFromString(argc > 0 && IsString(args[0]) ? args[0].str : "");
}

BUILTIN(F_IniClose) {
  if (!g_ini) {
    Value_SetString(result, "");
    return;
  }
  Value_SetStringOwned(result, g_ini->ToText());
  delete g_ini;
  g_ini = nullptr;
}

BUILTIN(F_IniReadString) {
  Value_SetString(result, "");
  if (argc != 3 || !IsString(args[0]) || !IsString(args[1]) || !(IsString(args[2]) || IsReal(args[2]))) {
    Code_Error_Report("ini_read_string wrong type of arguments", false);
    return;
  }
  if (!g_ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  if (IniKey* k = g_ini->FindKey(args[0].str, args[1].str)) {
    Value_SetString(result, k->value);
  } else if (IsReal(args[2])) {
    char text[32];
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
  Value_SetReal(result, args[2].real);
  if (!g_ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  if (IniKey* k = g_ini->FindKey(args[0].str, args[1].str)) Value_SetReal(result, std::strtod(k->value, nullptr));
}

BUILTIN(F_IniWriteString) {
  if (argc != 3 || !IsString(args[0]) || !IsString(args[1]) || !IsString(args[2])) {
    Code_Error_Report("Wrong argument types for ini_write_string", false);
    return;
  }
  if (!g_ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  g_ini->WriteString(args[0].str, args[1].str, args[2].str);
}

BUILTIN(F_IniWriteReal) {
  if (argc != 3 || !IsString(args[0]) || !IsString(args[1]) || !IsReal(args[2])) {
    Code_Error_Report("Wrong argument types for ini_write_real", false);
    return;
  }
  if (!g_ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  char text[400];
  std::snprintf(text, sizeof text, "%f", args[2].real);
  g_ini->WriteString(args[0].str, args[1].str, text);
}

const char* TextArg(int argc, const ScriptValue* args, int n) {
  return argc > n && IsString(args[n]) ? args[n].str : nullptr;
}

BUILTIN(F_IniKeyExists) {
  Value_SetReal(result, 0.0);
  if (!g_ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  Value_SetReal(result, g_ini->FindKey(TextArg(argc, args, 0), TextArg(argc, args, 1)) ? 1.0 : 0.0);
}

BUILTIN(F_IniSectionExists) {
  Value_SetReal(result, 0.0);
  if (!g_ini) {
    Code_Error_Report(INI_NOT_OPEN_READ, false);
    return;
  }
  Value_SetReal(result, g_ini->FindSection(TextArg(argc, args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_IniKeyDelete) {
  if (!g_ini) {
    Code_Error_Report(INI_NOT_OPEN_CHANGE, false);
    return;
  }
  g_ini->DeleteKey(TextArg(argc, args, 0), TextArg(argc, args, 1));
}

BUILTIN(F_IniSectionDelete) {
  if (!g_ini) {
    Code_Error_Report(INI_NOT_OPEN_CHANGE, false);
    return;
  }
  g_ini->DeleteSection(TextArg(argc, args, 0));
}

}  // namespace

void Function_Ini_InstallFileAccess() {
  IniFile_Read = ReadIni;
  IniFile_Write = WriteIni;
}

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

void Function_Ini_Shutdown() {
  delete g_ini;
  g_ini = nullptr;
}
