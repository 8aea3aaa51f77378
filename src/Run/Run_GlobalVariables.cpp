// Global built-in variables: input values, score, frame rate, folders,
// project name and purchases.
#include <string>

#include "Base/Base_UTF8.h"
#include "Value/Value_Rules.h"
#include "IO/IO_InputState.h"
#include "Object/Object_Variables.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Files.h"
#include "Run/Run_Header.h"
#include "Run/Run_GlobalVariables.h"
#include "Run/Run_Load.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Names.h"

namespace {

// Sets the result and returns true in one expression, so a numeric getter can end with a single
// return.
bool Real(ScriptValue* out, double d) {
  Value_SetReal(out, d);
  return true;
}
// Turns a script value into a whole number for the input state, which takes int32_t: the value's
// number is read first and then rounded.
int32_t Rounded(const ScriptValue* v) { return Real_RoundToInt32(Variable_NumberOf(v)); }

// keyboard_key, keyboard_lastkey, mouse_button, mouse_lastbutton: whole
// numbers through the input state.
template <int32_t (*Get)()>
bool GetInput(CObjInstance*, int32_t, ScriptValue* out) {
  return Real(out, Get());
}
// The input function is a template argument, not a run-time one, so each instantiation is a plain
// function with the signature a table row takes.
template <void (*Set)(int32_t)>
bool SetInput(CObjInstance*, int32_t, const ScriptValue* v) {
  Set(Rounded(v));
  return true;
}
// The mouse functions take a further argument, fixed at 0 here. These four wrappers give them the
// shape GetInput and SetInput accept.
int32_t MouseButton() { return IO_GetMouseButton(0); }
void SetMouseButton(int32_t b) { IO_SetMouseButton(b, 0); }
int32_t LastButton() { return IO_GetLastButton(0); }
void SetLastButton(int32_t b) { IO_SetLastButton(b, 0); }

// keyboard_lastchar: read as its one-character text; written as the code of
// the text's first character (a number is taken as the code itself).
bool GetLastChar(CObjInstance*, int32_t, ScriptValue* out) {
  // A code up to 0x10FFFF takes at most four bytes in UTF-8, so eight leave room for the
  // terminator written at the advanced pointer.
  char text[8] = {};
  char* at = text;
  const int32_t code = IO_GetLastChar();
  // Zero, a negative code or one above 0x10FFFF skips the encoding, and the result is an empty
  // text. Code 65 gives "A", and 233 gives the two bytes C3 A9.
  if (code > 0 && code <= 0x10FFFF) UTF8_Encode(&at, uint32_t(code));
  *at = 0;
  Value_SetString(out, text);
  return true;
}
bool SetLastChar(CObjInstance*, int32_t, const ScriptValue* v) {
  if (v->Kind() == VALUE_STRING) {
    const char* at = v->str ? v->str : "";
    // Characters after the first are ignored: "AB" stores 65. An empty or null text stores 0,
    // which GetLastChar reads back as "".
    IO_SetLastChar(*at ? int32_t(UTF8_Decode(&at)) : 0);
  } else {
    IO_SetLastChar(Rounded(v));
  }
  return true;
}

bool GetKeyboardString(CObjInstance*, int32_t, ScriptValue* out) {
  Value_SetString(out, IO_GetKeyboardString());
  return true;
}
bool SetKeyboardString(CObjInstance*, int32_t, const ScriptValue* v) {
  // A number is not converted to text here: assigning anything but a string empties the keyboard
  // string.
  IO_SetKeyboardString(v->Kind() == VALUE_STRING && v->str ? v->str : "");
  return true;
}

bool GetScore(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, Run_Score); }
bool SetScore(CObjInstance*, int32_t, const ScriptValue* v) {
  // The number is passed on unrounded, unlike in the input setters, so a fraction reaches
  // Run_SetScore.
  Run_SetScore(Variable_NumberOf(v));
  return true;
}
bool GetFpsReal(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, DebugOverlay_Fps); }
bool GetIapData(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, IAP_DataIndex); }
bool GetWorkingDirectory(CObjInstance*, int32_t, ScriptValue* out) {
  Value_SetString(out, WorkingDirectory ? WorkingDirectory : "");
  return true;
}
// The run's temporary folder; "" when it could not be made.
bool GetTempDirectory(CObjInstance*, int32_t, ScriptValue* out) {
  // The folder text is owned here, so it is freed below, after the result has been set from it.
  char* folder = File_GetTempFolder();
  Value_SetString(out, folder ? folder : "");
  MemoryManager_Free(folder);
  return true;
}
// The folder of the program, without a trailing separator.
bool GetProgramDirectory(CObjInstance*, int32_t, ScriptValue* out) {
  std::string folder = GetExecutablePath() ? GetExecutablePath() : "";
  const size_t slash = folder.find_last_of('/');
  // "/opt/game/runner" gives "/opt/game". A path without a slash gives "", and so does "/runner",
  // whose slash is at position 0.
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
  Value_SetString(out, folder.c_str());
  return true;
}
bool GetProjectName(CObjInstance*, int32_t, ScriptValue* out) {
  Value_SetString(out, Run_ProjectName ? Run_ProjectName : "");
  return true;
}

}  // namespace

void Run_GlobalVariables_Register() {
  // Static storage keeps the rows valid after this function returns. A row with two entries names
  // no setter.
  static constexpr BuiltinVariableEntry rows[] = {
      {"keyboard_key", GetInput<IO_GetCurrentKey>, SetInput<IO_SetCurrentKey>},
      {"keyboard_lastkey", GetInput<IO_GetLastKey>, SetInput<IO_SetLastKey>},
      {"keyboard_lastchar", GetLastChar, SetLastChar},
      {"keyboard_string", GetKeyboardString, SetKeyboardString},
      {"mouse_button", GetInput<MouseButton>, SetInput<SetMouseButton>},
      {"mouse_lastbutton", GetInput<LastButton>, SetInput<SetLastButton>},
      {"score", GetScore, SetScore},
      {"fps_real", GetFpsReal},
      {"iap_data", GetIapData},
      {"working_directory", GetWorkingDirectory},
      {"program_directory", GetProgramDirectory},
      {"temp_directory", GetTempDirectory},
      {"game_project_name", GetProjectName},
  };
  Variable_BuiltIn_AddAll(rows);
}
