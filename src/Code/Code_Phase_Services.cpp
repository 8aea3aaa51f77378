/*
 * Provides the table of functions through which the compiler reaches names, variables, errors and
 * calls, and picks which table is in force. Everything rests on one shared record, kept: it holds
 * the runner's own table, the installed script routine and a pointer to the current table.
 * Code_SetServices swaps the whole table, while the other setters change entries of the runner's
 * table, whether or not it is the current one. Variable cells have a shortcut that skips the table
 * when its entries are the runner's, and NoteTargetCells records when that holds, so it must run
 * after a change to those entries.
 */
#include "Code/Code_Phase_Services.h"

#include "Code/Code_Call.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Function.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Record.h"
#include "Code/Code_Tree.h"
#include "Code/VM_Exec.h"
#include "Platform/MemoryManager.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"

namespace {

// The runner's table: the runtime core's name tables, variables, globals
// and call services. Instances (with statements, reads and writes through an
// object or instance id) answer "none" until the instance area installs its
// routines with Code_SetInstanceServices, scripts until the scripts' area
// installs its own with Code_SetScriptServices, and every object name is
// "<undefined>" until the object area installs its names.
const char* RunnerUnitText(CCode* code) { return CCode::GetText(code); }
// Code_Error_Compile ignores a report while an error is pending, so the first error is the one
// that stays.
void RunnerReportError(CCode* code, int32_t position, const char* message) {
  Code_Error_Compile(code, position, message);
}
bool RunnerErrorPending() { return Code_PendingError; }
void RunnerClearError() { Code_ClearPendingError(); }
bool RunnerFindFunction(const char* name, int32_t* index) { return Code_Function_Find(name, index); }
int32_t RunnerFunctionArgCount(int32_t index) { return Code_Function_GetArgCount(index); }
int32_t RunnerFunctionArgMin(int32_t index) { return Code_Function_GetArgMin(index); }
int32_t RunnerFunctionArgMax(int32_t index) { return Code_Function_GetArgMax(index); }
bool RunnerResolveConstant(const char* name, ScriptValue* out) { return Code_Constant_ResolveName(name, out); }
int32_t RunnerFindOrAddVariable(const char* name) { return Code_Variable_FindOrAdd(name); }
const char* RunnerVariableName(int32_t id) { return Code_Variable_GetName(id); }
// A null instance counts as "not found" here, and out is then left as it was.
bool RunnerGetVariable(CObjInstance* inst, int32_t id, int32_t index, ScriptValue* out) {
  return inst && Variable_GetValue(inst, id, index, out);
}
bool RunnerSetVariable(CObjInstance* inst, int32_t id, int32_t index, const ScriptValue* value) {
  return inst && Variable_SetValue(inst, id, index, value);
}
bool RunnerGetGlobal(int32_t id, int32_t index, ScriptValue* out) { return Variable_GetGlobal(id, index, out); }
void RunnerSetGlobal(int32_t id, int32_t index, const ScriptValue* value) { Variable_SetGlobal(id, index, value); }
bool RunnerGlobalIsDefined(int32_t id) { return Variable_Global_IsDefined(id); }
void RunnerGlobalDefine(int32_t id) { Variable_Global_Define(id); }
// The value is set to real 0 even though the answer is false, so a caller that goes on after the
// failure still has a defined value.
bool RunnerGetForTarget(int32_t, int32_t, int32_t, ScriptValue* out) {
  Value_SetReal(out, 0);
  return false;
}
bool RunnerSetForTarget(int32_t, int32_t, int32_t, const ScriptValue*) { return false; }
bool RunnerVariableReadOption() { return Variable_ReadOption; }
// Callers hold the list as an untyped pointer. The other locals routines cast it back without a
// check, so they must be given a pointer made here, and RunnerLocalsDelete has to end its life.
void* RunnerLocalsCreate() { return new CVariableList(); }
bool RunnerLocalsGet(void* locals, int32_t id, int32_t index, ScriptValue* out) {
  return static_cast<CVariableList*>(locals)->Get(id, index, out);
}
void RunnerLocalsSet(void* locals, int32_t id, int32_t index, const ScriptValue* value) {
  static_cast<CVariableList*>(locals)->Set(id, index, value);
}
void RunnerLocalsDelete(void* locals) { delete static_cast<CVariableList*>(locals); }
CObjInstance* RunnerInstanceFind(int32_t) { return nullptr; }
bool RunnerInstanceIsLive(CObjInstance*) { return false; }
int32_t RunnerInstanceList(int32_t, CObjInstance*** out) {
  *out = nullptr;
  return 0;
}
void RunnerCallBuiltin(int32_t index, ScriptValue* result, CObjInstance* self, CObjInstance* other, int32_t argc,
                       ScriptValue* args) {
  BuiltinFunction* entry = const_cast<BuiltinFunction*>(Code_Function_Get(index));
  // An index with no entry or no routine is passed over silently, and result keeps what the caller
  // put there.
  if (!entry || !entry->routine) return;
  // Counted before the argument check, so calls refused for a wrong argument count are included.
  ++entry->calls;
  if (!Code_Function_CountFits(entry, argc, result)) return;
  // A routine may run code that calls another builtin, so the outer entry is saved and put back;
  // otherwise the outer one would see the inner as current once it returned.
  const BuiltinFunction* previous = Code_CurrentBuiltin;
  VX_OWN(Code_Builtins).current = entry;
  entry->routine(result, self, other, argc, args);
  VX_OWN(Code_Builtins).current = previous;
}
// No scripts' table yet: every index names no script, reported as the
// table reports an index it does not hold.
bool NoScriptPerform(int32_t, CObjInstance*, CObjInstance*, int32_t, ScriptValue*, ScriptValue*) {
  // There is no code unit here to take a line and position from, so the text and the pending flag
  // are set directly and not through Code_Error_Compile.
  Value_Error_SetLast("In script <undefined>:\nthe script does not exist");
  Code_Pending.Mut<"Code">().pendingError = true;
  return false;
}
int32_t NoScriptBytecode(int32_t, VMCode*) { return -1; }

// An interpreted script reads its arguments from the global argument slots:
// they hold copies of the call's arguments (the rest real 0) for the length
// of the call, and what they held before afterwards.
bool RunnerCallScript(int32_t script, CObjInstance* self, CObjInstance* other, int32_t argc, ScriptValue* result,
                      ScriptValue* args);  // below, after the services
// The order of args and result is the reverse of RunnerCallScript's. The callee takes an array of
// pointers, so one is built over the caller's values, which are not copied here.
bool RunnerCallExtension(int32_t index, CObjInstance* self, CObjInstance* other, int32_t argc, ScriptValue* args,
                         ScriptValue* result) {
  ScriptValue* list[16];
  for (int32_t i = 0; i < argc && i < 16; ++i) list[i] = &args[i];
  VM_CallExtensionFunction(self, other, result, argc, FUNCTION_EXTENSION_BASE + index, list);
  return true;
}

// The cells, inline for Code_VariableCell and behind the table's entries.
[[gnu::always_inline]] inline ScriptValue* InstanceCell(CObjInstance* inst, int32_t id) {
  // Ids below VARIABLE_USER_BASE have no cell to point at, so null tells the caller to read or
  // write them another way.
  if (!inst || id < VARIABLE_USER_BASE) return nullptr;
  InstanceHead* head = Instance_Head(inst);
  const int32_t slot = Variable_Instance_SlotOf(id);
  // An id with a slot still falls through to the instance's variable list when the slot array is
  // absent, and an instance with neither gives null.
  if (slot >= 0 && head->slots) return &head->slots[slot];
  return head->variables ? head->variables->Find(id) : nullptr;
}
// Unlike an instance's slots, the global ones need no null check; an id without a slot is looked
// up in the global list.
[[gnu::always_inline]] inline ScriptValue* GlobalCell(int32_t id) {
  const int32_t slot = Variable_Global_SlotOf(id);
  if (slot >= 0) return &Global_Slots[slot];
  return Variable_Global_List()->Find(id);
}
ScriptValue* RunnerVariableCell(CObjInstance* inst, int32_t id) { return InstanceCell(inst, id); }
// Here target is an instance's id, not one of the TARGET_ codes that Code_VariableCell takes. The
// hint starts at 0 and is dropped after each call, so nothing is remembered between lookups.
ScriptValue* RunnerTargetCell(int32_t target, int32_t id) {
  if (id < VARIABLE_USER_BASE) return nullptr;
  InstanceHead* head = Variable_InstanceOfId(target);
  int32_t hint = 0;
  return head ? Code_InstanceHeadCell(head, id, &hint) : nullptr;
}
ScriptValue* RunnerGlobalCell(int32_t id) { return GlobalCell(id); }
ScriptValue* RunnerLocalsCell(void* locals, int32_t id) {
  return static_cast<CVariableList*>(locals)->Find(id);
}

// The services the runner's areas install at start-up: wiring, which a
// reset keeps.
struct Kept {
  ScriptPerformer performScript = NoScriptPerform;
  // The entries are matched by position, so their order must follow the declaration of
  // CodeServices. Neighbours of the same type, such as the minimum and maximum argument counts,
  // would compile just as well if swapped.
  CodeServices runnerServices = {
    RunnerUnitText,        RunnerReportError,     RunnerErrorPending,     RunnerClearError,
    RunnerFindFunction,    RunnerFunctionArgCount, RunnerResolveConstant, RunnerFindOrAddVariable,
    RunnerVariableName,    RunnerGetVariable,     RunnerSetVariable,      RunnerGetGlobal,
    RunnerSetGlobal,       RunnerGlobalIsDefined, RunnerGlobalDefine,     RunnerGetForTarget,
    RunnerSetForTarget,    RunnerVariableReadOption, RunnerLocalsCreate,  RunnerLocalsGet,
    RunnerLocalsSet,       RunnerLocalsDelete,    RunnerInstanceFind,     RunnerInstanceIsLive,
    RunnerInstanceList,    RunnerCallBuiltin,     RunnerCallScript,       RunnerCallExtension,
    RunnerFunctionArgMin,  RunnerFunctionArgMax,  NoScriptBytecode,       nullptr,
    RunnerVariableCell,    RunnerGlobalCell,      RunnerLocalsCell,      nullptr,
  };
  // Points into this same object, so a copied Kept would still refer to the original's table.
  const CodeServices* services = &runnerServices;
};
Kept kept;

bool RunnerCallScript(int32_t script, CObjInstance* self, CObjInstance* other, int32_t argc, ScriptValue* result,
                      ScriptValue* args) {
  // Both scopes must outlive the call below. They end in reverse order after its result is known,
  // so the previous argument count is restored before the previous slots, also when the script
  // fails.
  ScriptArgumentsScope slots(args, argc);
  ScriptArgumentCountScope count(argc);
  // The routine is looked up at each call, so one installed later takes effect without touching
  // the table.
  return kept.performScript(script, self, other, argc, result, args);
}

}  // namespace

// Never null, as Code_SetServices replaces null with the runner's table. The answer can change
// with each install, so a pointer held across one may be out of date.
const CodeServices* Code_Services() { return kept.services; }

AreaState<CodeCellsInlineKept, "Code"> Code_CellsInlineKept;
namespace {
// The flags are a snapshot of the current table, not a live test. Setters that leave the compared
// entries alone, like those for scripts and object names, have no need to call it.
void NoteTargetCells() {
  const CodeServices* s = kept.services;
  CodeCellsInlineKept& inlined = VX_OWN(Code_CellsInlineKept);
  // True only while the current table holds the runner's routine, which Code_SetInstanceServices
  // puts in when idsInTable is set.
  inlined.targetCells = s->targetCell == RunnerTargetCell;
  inlined.cells = s->variableCell == RunnerVariableCell && s->globalCell == RunnerGlobalCell &&
                  s->globalIsDefined == RunnerGlobalIsDefined;
}
}  // namespace

// Returns a pointer to the variable's storage, or null when it has none that can be reached this
// way. An unspecified target means the global if that id is defined as one, and otherwise the
// variable of self.
ScriptValue* Code_VariableCell(int32_t target, int32_t id, CObjInstance* self, CObjInstance* other) {
  const CodeServices* s = kept.services;
  // The runner's own cells (also in a table that changed other entries),
  // without the three calls through the table: this runs on every read of
  // a variable.
  if (s->variableCell == RunnerVariableCell && s->globalCell == RunnerGlobalCell &&
      s->globalIsDefined == RunnerGlobalIsDefined) {
    // All three entries must be the runner's own: replacing even one, say globalIsDefined, sends
    // every lookup through the table so that the replacement is honoured.
    switch (target) {
      case TARGET_SELF: return InstanceCell(self, id);
      case TARGET_OTHER: return InstanceCell(other, id);
      case TARGET_GLOBAL: return GlobalCell(id);
      case TARGET_UNSPECIFIED: return Variable_Global_IsDefined(id) ? GlobalCell(id) : InstanceCell(self, id);
      // Any other target, such as an instance id, has no cell here; RunnerTargetCell deals with
      // those.
      default: return nullptr;
    }
  }
  // A table may leave out the cell entries, in which case no variable has a cell.
  if (!s->variableCell || !s->globalCell) return nullptr;
  switch (target) {
    case TARGET_SELF: return s->variableCell(self, id);
    case TARGET_OTHER: return s->variableCell(other, id);
    case TARGET_GLOBAL: return s->globalCell(id);
    case TARGET_UNSPECIFIED: return s->globalIsDefined(id) ? s->globalCell(id) : s->variableCell(self, id);
    default: return nullptr;
  }
}
// The pointer is stored and the table is not copied, so it must stay alive while it is in force.
// Null goes back to the runner's table with whatever has been installed in it.
void Code_SetServices(const CodeServices* services) {
  kept.services = services ? services : &kept.runnerServices;
  NoteTargetCells();
}

// Each call replaces the whole set: an entry left null returns to the runner's default and does
// not keep the one installed before. If another table is in force, the change shows only once the
// runner's table is current again.
void Code_SetInstanceServices(const CodeInstanceServices& services) {
  kept.runnerServices.instanceFind = services.instanceFind ? services.instanceFind : RunnerInstanceFind;
  kept.runnerServices.instanceIsLive = services.instanceIsLive ? services.instanceIsLive : RunnerInstanceIsLive;
  kept.runnerServices.instanceList = services.instanceList ? services.instanceList : RunnerInstanceList;
  kept.runnerServices.getForTarget = services.getForTarget ? services.getForTarget : RunnerGetForTarget;
  kept.runnerServices.setForTarget = services.setForTarget ? services.setForTarget : RunnerSetForTarget;
  // Left null when ids are not in the table, so callers can tell that a target's cell cannot be
  // looked up.
  kept.runnerServices.targetCell = services.idsInTable ? RunnerTargetCell : nullptr;
  NoteTargetCells();
}
// Gives the runner's table even while another is in force, which lets a caller base its own table
// on it and change a few entries.
const CodeServices* Code_RunnerServices() { return &kept.runnerServices; }

// The perform routine is kept beside the table because RunnerCallScript, which stays in the table,
// has to set up the argument slots around it.
void Code_SetScriptServices(const CodeScriptServices& services) {
  kept.performScript = services.perform ? services.perform : NoScriptPerform;
  kept.runnerServices.scriptBytecode = services.scriptBytecode ? services.scriptBytecode : NoScriptBytecode;
}
// Stored as given, with no default put in for null, unlike the script and instance routines.
void Code_SetObjectNames(ObjectNamer objectName) { kept.runnerServices.objectName = objectName; }
