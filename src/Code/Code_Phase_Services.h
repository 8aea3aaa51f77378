#pragma once
// What the script compiler's phases and the tree interpreter need from the
// rest of the runner, gathered in one table of routines. The runner's table
// forwards to the runtime core (built-in table, variables, constants, error
// reporter, instances); tests install a table of their own to compile and
// run code against a small world they control.
#include <cstdint>

#include "Code/Code_Target.h"
#include "Value/Value_Main.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"

struct CCode;
struct CObjInstance;

struct CodeServices {
  // --- the code unit and the compile-error reporter ---
  // The unit's source text, or null when it has none.
  const char* (*unitText)(CCode* code);
  // Code_Error_Compile: records the first error of a compilation or run.
  void (*reportError)(CCode* code, int32_t position, const char* message);
  // The shared compile-error flag.
  bool (*errorPending)();
  void (*clearError)();

  // --- name resolution ---
  bool (*findFunction)(const char* name, int32_t* index);
  // -1 for any count, -100 for an index outside the table.
  int32_t (*functionArgCount)(int32_t index);
  bool (*resolveConstant)(const char* name, ScriptValue* out);
  int32_t (*findOrAddVariable)(const char* name);
  const char* (*variableName)(int32_t id);

  // --- variables (index: packed row * 32000 + column) ---
  bool (*getVariable)(CObjInstance* inst, int32_t id, int32_t index, ScriptValue* out);
  bool (*setVariable)(CObjInstance* inst, int32_t id, int32_t index, const ScriptValue* value);
  bool (*getGlobal)(int32_t id, int32_t index, ScriptValue* out);
  void (*setGlobal)(int32_t id, int32_t index, const ScriptValue* value);
  bool (*globalIsDefined)(int32_t id);
  void (*globalDefine)(int32_t id);
  bool (*getForTarget)(int32_t target, int32_t id, int32_t index, ScriptValue* out);
  bool (*setForTarget)(int32_t target, int32_t id, int32_t index, const ScriptValue* value);
  // The variable-read option: failed reads give real 0 without an error.
  bool (*variableReadOption)();

  // --- the running code's locals (a variable list made on first write) ---
  void* (*localsCreate)();
  bool (*localsGet)(void* locals, int32_t id, int32_t index, ScriptValue* out);
  void (*localsSet)(void* locals, int32_t id, int32_t index, const ScriptValue* value);
  void (*localsDelete)(void* locals);

  // --- instances for with statements ---
  // The instance with that id when it exists (removed or not), else null.
  CObjInstance* (*instanceFind)(int32_t id);
  // Neither removed nor deactivated.
  bool (*instanceIsLive)(CObjInstance* inst);
  // Fills out with the instances a with over the target walks, in walk
  // order: target -3 the current room's list, 0..99999 and below -7 the
  // object's list (itself and descendants; nothing for an unknown object).
  // Returns the count; *out is a managed block the caller frees.
  int32_t (*instanceList)(int32_t target, CObjInstance*** out);

  // --- calls ---
  // Built-in at a table index: result already real 0; counts the call.
  void (*callBuiltin)(int32_t index, ScriptValue* result, CObjInstance* self, CObjInstance* other,
                      int32_t argc, ScriptValue* args);
  // Script at a script index; false after the callee reported an error.
  bool (*callScript)(int32_t script, CObjInstance* self, CObjInstance* other, int32_t argc,
                     ScriptValue* result, ScriptValue* args);
  // Extension function at an extension index; args has 16 entries.
  bool (*callExtension)(int32_t index, CObjInstance* self, CObjInstance* other, int32_t argc,
                        ScriptValue* args, ScriptValue* result);

  // The fewest and the most arguments a call may pass (built-ins with
  // optional arguments); null: exactly functionArgCount.
  int32_t (*functionArgMin)(int32_t index);
  int32_t (*functionArgMax)(int32_t index);

  // --- the bytecode machine ---
  // A script's bytecode for a call inside the machine's own frame: -1 no
  // such script, 0 the script has no bytecode (callScript runs it), 1 *out
  // filled. Null: every script goes through callScript.
  int32_t (*scriptBytecode)(int32_t script, struct VMCode* out);
  // An object's name for error messages; null gives "<undefined>".
  const char* (*objectName)(int32_t index);

  // --- cells for changes in place (s += text); null: none ---
  // The cell a write of a user variable of an instance, of a global, or of
  // a local in a locals list would change, when it already exists; null for
  // built-in variables and variables not made yet.
  ScriptValue* (*variableCell)(CObjInstance* inst, int32_t id);
  ScriptValue* (*globalCell)(int32_t id);
  ScriptValue* (*localsCell)(void* locals, int32_t id);
  // The existing cell of user variable id in the one instance a read or
  // write through the target (an instance id) reaches; null for any other
  // target, where the variable is not made yet, or where the table cannot
  // say (the full road through getForTarget and setForTarget answers).
  ScriptValue* (*targetCell)(int32_t target, int32_t id);
};

// The table in use. Never null.
const CodeServices* Code_Services();
// The existing cell a write of variable id through target would change, for
// the targets that name self, other or the globals (as the writes resolve
// them); null for any other target or where the table has no cell.
ScriptValue* Code_VariableCell(int32_t target, int32_t id, CObjInstance* self, CObjInstance* other);
// The cell targetCell gives for variable id through an instance id target,
// read inline where the table's routine is the runner's (the instances of
// Variable_InstanceIds), on every field access of the bytecode machine.
// Code_TargetCellsInline and Code_CellsInline (below) follow the services
// installed (kept with them).
struct CodeCellsInlineKept {
  bool targetCells = false;
  bool cells = true;
};
extern AreaState<CodeCellsInlineKept, "Code"> Code_CellsInlineKept;
inline constexpr const bool& Code_TargetCellsInline = Code_CellsInlineKept->targetCells;
static_assert(TARGET_INSTANCE_FIRST == VARIABLE_INSTANCE_ID_FIRST);
// The cell of user variable id in an instance's head; in its own list the
// place *hint is tried first (and set).
[[gnu::always_inline]] inline ScriptValue* Code_InstanceHeadCell(InstanceHead* head, int32_t id, int32_t* hint) {
  if (head->slots) {
    const int32_t slot = Variable_Instance_SlotOf(id);
    if (slot >= 0) return &head->slots[slot];
  }
  return head->variables ? head->variables->FindHinted(id, hint) : nullptr;
}
// For a user variable id (the machine's field operations take no other).
[[gnu::always_inline]] inline ScriptValue* Code_TargetCellHinted(int32_t target, int32_t id, int32_t* hint) {
  if (Code_TargetCellsInline) {
    // The table holds instance ids only: an object index or a negative
    // target matches no entry.
    InstanceHead* head = Variable_InstanceOfId(target);
    return head ? Code_InstanceHeadCell(head, id, hint) : nullptr;
  }
  ScriptValue* (*cell)(int32_t, int32_t) = Code_Services()->targetCell;
  return cell ? cell(target, id) : nullptr;
}
// The cell a store of user variable id through the target changes: as
// Code_TargetCellHinted, and where the instance is known but has no such
// variable yet, the one the store makes (as Variable_SetValue makes it).
[[gnu::always_inline]] inline ScriptValue* Code_TargetCellForStore(int32_t target, int32_t id, int32_t* hint) {
  if (Code_TargetCellsInline) {
    InstanceHead* head = Variable_InstanceOfId(target);
    if (!head) return nullptr;
    ScriptValue* cell = Code_InstanceHeadCell(head, id, hint);
    return cell ? cell : Variable_Instance_MakeCell(head, id);
  }
  ScriptValue* (*cell)(int32_t, int32_t) = Code_Services()->targetCell;
  return cell ? cell(target, id) : nullptr;
}
// Code_VariableCell for self, other and the globals, a variable of an
// instance's own list tried first at *hint (and *hint set), inline where the
// table's cells are the runner's (Code_CellsInline).
inline constexpr const bool& Code_CellsInline = Code_CellsInlineKept->cells;
[[gnu::always_inline]] inline ScriptValue* Code_InstanceCellHinted(CObjInstance* inst, int32_t id, int32_t* hint) {
  if (!inst || id < VARIABLE_USER_BASE) return nullptr;
  return Code_InstanceHeadCell(Instance_Head(inst), id, hint);
}
[[gnu::always_inline]] inline ScriptValue* Code_VariableCellHinted(int32_t target, int32_t id, CObjInstance* self,
                                                                 CObjInstance* other, int32_t* hint) {
  if (!Code_CellsInline) return Code_VariableCell(target, id, self, other);
  switch (target) {
    case TARGET_SELF: return Code_InstanceCellHinted(self, id, hint);
    case TARGET_OTHER: return Code_InstanceCellHinted(other, id, hint);
    case TARGET_UNSPECIFIED:
      if (!Variable_Global_IsDefined(id)) return Code_InstanceCellHinted(self, id, hint);
      [[fallthrough]];
    case TARGET_GLOBAL: {
      const int32_t slot = Variable_Global_SlotOf(id);
      if (slot >= 0) return &Global_Slots[slot];
      return Variable_Global_List()->FindHinted(id, hint);
    }
    default: return nullptr;
  }
}
inline ScriptValue* Code_TargetCell(int32_t target, int32_t id) {
  int32_t hint = 0;
  return id >= VARIABLE_USER_BASE ? Code_TargetCellHinted(target, id, &hint) : nullptr;
}
// Installs a table (tests); null puts the runner's table back.
void Code_SetServices(const CodeServices* services);
// The runner's own table.
const CodeServices* Code_RunnerServices();

// What the instance area supplies to the runner's table: instances by id,
// liveness, the instance list of a with statement, and variable reads and
// writes through a target (all, an object index, an instance id). A null
// routine keeps the table's answer of "no instance".
struct CodeInstanceServices {
  CObjInstance* (*instanceFind)(int32_t id);
  bool (*instanceIsLive)(CObjInstance* inst);
  int32_t (*instanceList)(int32_t target, CObjInstance*** out);
  bool (*getForTarget)(int32_t target, int32_t id, int32_t index, ScriptValue* out);
  bool (*setForTarget)(int32_t target, int32_t id, int32_t index, const ScriptValue* value);
  // The reads and writes through an instance id reach the instances
  // Variable_InstanceIds holds (the table's targetCell then reads them).
  bool idsInTable;
};
void Code_SetInstanceServices(const CodeInstanceServices& services);

// What the scripts' area supplies to the runner's table: running a script
// with its arguments (false after the script reported an error, or when the
// index names no script), and a script's bytecode as scriptBytecode gives
// it. A null routine keeps the table's answer of "no such script".
using ScriptPerformer = bool (*)(int32_t script, CObjInstance* self, CObjInstance* other, int32_t argc,
                                 ScriptValue* result, ScriptValue* args);
struct CodeScriptServices {
  ScriptPerformer perform;
  int32_t (*scriptBytecode)(int32_t script, struct VMCode* out);
};
void Code_SetScriptServices(const CodeScriptServices& services);

// The object names of error messages, which the object area installs; null
// (as before it does) gives "<undefined>" for every object.
using ObjectNamer = const char* (*)(int32_t index);
void Code_SetObjectNames(ObjectNamer objectName);

// Short forms used throughout the compiler and the interpreter.
inline void Code_ReportError(CCode* code, int32_t position, const char* message) {
  Code_Services()->reportError(code, position, message);
}
inline bool Code_ErrorPending() { return Code_Services()->errorPending(); }
inline void Code_ClearError() { Code_Services()->clearError(); }
