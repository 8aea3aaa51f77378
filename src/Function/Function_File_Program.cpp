// Programs, the environment, the command line and zip archives.
#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Function/Function_File_Internal.h"
#include "IO/LoadSave.h"
#include "IO/LoadSave_Unzip.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Files.h"
#include "Platform/Platform_Process.h"
#include "Session/Session_CommandLine.h"

namespace {

// Lets scripts start programs, read environment variables and the command line, and unpack zip
// archives. Each built-in first stores the answer for the case where nothing happens, then
// replaces it once there is a real one, so an early return needs no clean-up of the result. The
// launchers use the current folder as working folder and answer -1 on failure. Apart from the
// command-line table, which is only read, no state is shared between them.
const char* TextArg(int argc, const ScriptValue* args, int n) {
  return argc > n && args[n].Kind() == VALUE_STRING ? args[n].str : nullptr;
}

BUILTIN(F_ExecuteProgram) {
  Value_SetReal(result, 0.0);
  const char* program = TextArg(argc, args, 0);
  const char* parameters = TextArg(argc, args, 1);
  bool wait = Arg_GetBool(args, 2);
  // The folder text belongs to this function: it must outlive the launch and is freed below
  // whether the launch worked or not.
  char* folder = File_GetCurrentDirectory();
  if (!File_CreateProcess(program, parameters, folder, wait)) {
    dbg_csol.Output("Cannot execute %s\n", program ? program : "");
    Value_SetReal(result, -1.0);
  }
  MemoryManager_Free(folder);
}

BUILTIN(F_ExecuteShell) {
  Value_SetReal(result, 0.0);
  const char* file = TextArg(argc, args, 0);
  // Leaving before the folder text is fetched means there is nothing to free; the result stays 0,
  // not -1.
  if (!file) return;
  char* folder = File_GetCurrentDirectory();
  if (!File_ShellExecute(file, TextArg(argc, args, 1), folder)) {
    dbg_csol.Output("Cannot execute %s\n", file);
    Value_SetReal(result, -1.0);
  }
  MemoryManager_Free(folder);
}

BUILTIN(F_EnvironmentGetVariable) {
  Value_SetString(result, "");
  const char* name = Arg_GetString(args, 0);
  if (!name) return;
  char* value = Environment_GetVariable(name);
  if (value) {
    // The result takes over the buffer, so it is not freed here. A variable that is set wins over
    // the fallback below.
    Value_SetStringOwned(result, value);
    return;
  }
  // The application-data folders that games ask for do not exist here:
  // unset, they answer the user's data folder, the place that serves that
  // purpose on this platform.
  std::string home;
  // The names must match exactly, capitals included. Other unset names, or a data folder that
  // can't be found, leave the empty text.
  if ((std::strcmp(name, "LOCALAPPDATA") == 0 || std::strcmp(name, "APPDATA") == 0) && LoadSave_DataHome(&home))
    Value_SetString(result, home.c_str());
}

BUILTIN(F_ParameterCount) { Value_SetReal(result, CommandLineParameterCount); }

BUILTIN(F_ParameterString) {
  Value_SetString(result, "");
  int32_t n = Arg_GetIntRounded(args, 0);
  // With a count of 3, indexes 0 to 2 are answered; a negative index, 3 or more, or a null entry
  // gives the empty text.
  if (n >= 0 && n < CommandLineParameterCount && CommandLineParameters && CommandLineParameters[n])
    Value_SetString(result, CommandLineParameters[n]);
}

BUILTIN(F_ZipUnzip) {
  Value_SetReal(result, 0.0);
  if (argc != 2) {
    Code_Error_Report("Wrong number of arguments to function or script.", false);
    return;
  }
  // Only numbers are reported as a wrong type. Other values that are not strings turn into null
  // below and end quietly with 0.
  if (args[0].Kind() == VALUE_REAL || args[1].Kind() == VALUE_REAL) {
    Code_Error_Report("Wrong type of arguments to zip_unzip()", false);
    return;
  }
  const char* archive = TextArg(argc, args, 0);
  const char* folder = TextArg(argc, args, 1);
  if (!archive || !folder) return;
  // The archive may come from the save area or the game's files, but the target is always a
  // save-area path. If either comes back empty, nothing is unpacked and the result stays 0.
  std::string source = File_ResolveReadOrSave(archive);
  std::string target = File_SavePath(folder);
  if (source.empty() || target.empty()) return;
  Value_SetReal(result, Command_Unzip(source.c_str(), target.c_str()));
}

}  // namespace

void FileProgram_Register() {
  static const BuiltinEntry entries[] = {
      {"execute_program", F_ExecuteProgram, 3},
      {"execute_shell", F_ExecuteShell, 2},
      BuiltinCountBy({"environment_get_variable", F_EnvironmentGetVariable, 1}, BUILTIN_COUNT_CALL_EMPTY_TEXT),
      {"parameter_count", F_ParameterCount, 0},
      BuiltinCountBy({"parameter_string", F_ParameterString, 1}, BUILTIN_COUNT_CALL_EMPTY_TEXT),
      BuiltinCountBy({"zip_unzip", F_ZipUnzip, 2}, BUILTIN_COUNT_ROUTINE),
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL_ZERO);
}
