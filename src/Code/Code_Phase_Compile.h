#pragma once
// Compiling code units from source, and running them on the tree
// interpreter. CCode::Compile (declared with the code record) runs the four
// phases; these are the pieces around it.
#include <cstdint>

#include "Code/Code_Record.h"
#include "Value/Value_Main.h"

struct CodeCompile {
  // "-oldexec": compiled source runs on the tree interpreter (no bytecode).
  bool oldExec = false;
  // Units whose source CCode::Compile has run through the phases (units
  // whose bytecode came with the data file are not counted).
  int32_t compileCount = 0;
  bool operator==(const CodeCompile&) const = default;
};
extern AreaState<CodeCompile, "Code"> Code_Compile;
inline constexpr const bool& Code_OldExec = Code_Compile->oldExec;
void Code_SetOldExec(bool on);
inline constexpr const int32_t& Code_CompileCount = Code_Compile->compileCount;

// Records the first error of a compilation or run as the pending error text
// (Code_LastError), with the position turned into line and column:
//   program     "Error in code at line %d:\n   %s\n\nat position %d: %s"
//   expression  "Error in expression: %s\n position %d: %s"
// Does nothing while Code_PendingError is set; sets it.
void Code_Error_Compile(CCode* code, int32_t position, const char* message);

// Releases a unit's code tree (the unit's destructor).
void Code_FreeTree(CCode* code);

// The execution entry's "-oldexec" path for a program or expression unit:
// refuses a null self or other and a unit that is not compiled, then runs
// the tree. False after an error (the pending error text says which).
bool Code_Interp_Execute(CObjInstance* self, CObjInstance* other, CCode* code, ScriptValue* result);
