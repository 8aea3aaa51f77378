/*
 * Keeps the growable table of built-in functions, and turns a function name into an index and an
 * index into argument counts or a table entry. Families append their rows at registration; a row's
 * position becomes its function index and is stored in a name index beside the table. A lookup
 * asks the installed script and extension callbacks before that name index. Those callbacks live
 * apart from the table, so freeing the table leaves them installed. An append can move the table,
 * so a pointer to an entry holds only until the next one.
 */
#include "Code/Code_Function.h"

#include <cstring>

#include "Base/Base_NameIndex.h"
#include "Platform/MemoryManager.h"
#include "Value/Value_Error.h"

AreaState<CodeBuiltins, "Code"> Code_Builtins;
AreaState<CodeNative, "Code"> Code_Native;

namespace {

constexpr int32_t TABLE_STEP = 500;

NameIndex& Names() {
  static NameIndex names;
  return names;
}
CodeBuiltins& table = VX_OWN(Code_Builtins);
// The lookups the areas above install at start-up (wiring, kept).
struct Kept {
  FunctionNameLookup findScript = nullptr;
  FunctionNameLookup findExtension = nullptr;
  ExtensionArgCountLookup extensionArgCount = nullptr;
};
Kept kept;

}  // namespace

void Code_Function_SetScriptLookup(FunctionNameLookup findScript) { kept.findScript = findScript; }

void Code_Function_SetExtensionLookup(FunctionNameLookup findExtension, ExtensionArgCountLookup argCount) {
  kept.findExtension = findExtension;
  kept.extensionArgCount = argCount;
}

int Code_Function_Add(const char* name, BuiltinRoutine routine, int argc) {
  if (!name) name = "";
  // Count and capacity both start at 0, so the first append allocates 500 entries and the 501st
  // grows the table to 1000.
  if (Code_Function_Count == table.capacity) {
    table.capacity += TABLE_STEP;
    MEM_SETLENGTH(&table.table, sizeof(BuiltinFunction) * static_cast<size_t>(table.capacity));
  }
  BuiltinFunction& f = Code_Function_Table[Code_Function_Count];
  std::strncpy(f.name, name, BUILTIN_NAME_SIZE - 1);
  f.name[BUILTIN_NAME_SIZE - 1] = '\0';
  f.routine = routine;
  f.argc = argc;
  f.argcMin = f.argcMax = argc;
  f.count = BUILTIN_COUNT_ROUTINE;
  f.calls = -1;
  Names().Insert(name, Code_Function_Count, false);
  return ++table.count;
}

int Code_Function_AddAll(std::span<const BuiltinEntry> rows, BuiltinCount family) {
  const int first = Code_Function_Count;
  for (const BuiltinEntry& e : rows) {
    const int count = Code_Function_Add(e.name, e.routine, e.argc);
    // Taken only after the append, which may have moved the table. The returned number is a count,
    // so the new row sits at count - 1.
    BuiltinFunction& f = Code_Function_Table[count - 1];
    if (e.argcMin != BUILTIN_ARGC_REGISTERED) f.argcMin = e.argcMin;
    if (e.argcMax != BUILTIN_ARGC_REGISTERED) f.argcMax = e.argcMax;
    f.count = e.count != BUILTIN_COUNT_FAMILY ? e.count : family;
    // Any number of arguments leaves nothing for the call to check.
    if (e.argc == BUILTIN_ANY_ARGC || f.count == BUILTIN_COUNT_FAMILY) f.count = BUILTIN_COUNT_ROUTINE;
  }
  return first;
}

void Code_Function_ReportWrongCount(const BuiltinFunction* entry, ScriptValue* result) {
  const BuiltinFunction* saved = Code_CurrentBuiltin;
  // Makes this entry the current built-in just for the report, then puts back the previous one, so
  // a call already in progress keeps its own entry.
  table.current = entry;
  Code_Error_Report("Illegal argument count", false);
  table.current = saved;
  switch (entry->count) {
    case BUILTIN_COUNT_CALL_ZERO: Value_SetReal(result, 0); break;
    case BUILTIN_COUNT_CALL_ONE: Value_SetReal(result, 1); break;
    case BUILTIN_COUNT_CALL_MINUS_ONE: Value_SetReal(result, -1); break;
    case BUILTIN_COUNT_CALL_EMPTY_TEXT: Value_SetString(result, ""); break;
    default: break;
  }
}

bool Code_Function_Find(const char* name, int* index) {
  *index = -1;
  if (!name || !*name) return false;
  int found;
  // Scripts are asked first, so a script hides an extension function or built-in of the same name.
  // Script 3 comes back as 100003.
  if (kept.findScript && (found = kept.findScript(name)) >= 0) {
    *index = FUNCTION_SCRIPT_BASE + found;
    return true;
  }
  if (kept.findExtension && (found = kept.findExtension(name)) >= 0) {
    *index = FUNCTION_EXTENSION_BASE + found;
    return true;
  }
  // With native scripts this branch is skipped and the name is looked up in the name index like
  // any other built-in.
  if (!Code_NativeScripts && std::strcmp(name, "script_execute") == 0) {
    *index = FUNCTION_SCRIPT_EXECUTE;
    return true;
  }
  found = Names().Find(name);
  if (found < 0) return false;
  *index = found;
  return true;
}

int Code_Function_GetArgCount(int index) {
  if (index >= FUNCTION_EXTENSION_BASE) {
    return kept.extensionArgCount ? kept.extensionArgCount(index - FUNCTION_EXTENSION_BASE) : FUNCTION_NO_ARGC;
  }
  // script_execute (499999) also lands here, so it takes any number of arguments, as scripts do.
  if (index >= FUNCTION_SCRIPT_BASE) return BUILTIN_ANY_ARGC;
  if (index >= 0 && index < Code_Function_Count) return Code_Function_Table[index].argc;
  return FUNCTION_NO_ARGC;
}

int Code_Function_GetArgMin(int index) {
  if (index >= 0 && index < Code_Function_Count && index < FUNCTION_SCRIPT_BASE) return Code_Function_Table[index].argcMin;
  return Code_Function_GetArgCount(index);
}

int Code_Function_GetArgMax(int index) {
  if (index >= 0 && index < Code_Function_Count && index < FUNCTION_SCRIPT_BASE) return Code_Function_Table[index].argcMax;
  return Code_Function_GetArgCount(index);
}

const BuiltinFunction* Code_Function_Get(int index) {
  if (index < 0 || index >= Code_Function_Count) return nullptr;
  return &table.table[index];
}

bool Code_Function_Rebind(int index, const char* name, BuiltinRoutine routine) {
  if (index < 0 || index >= Code_Function_Count || std::strcmp(Code_Function_Table[index].name, name) != 0)
    return false;
  Code_Function_Table[index].routine = routine;
  return true;
}

void Code_SetNativeScripts(bool native) { VX_OWN(Code_Native).scripts = native; }

void Code_Function_Free() {
  MemoryManager_Free(table.table);
  // Count and capacity go back to 0 with the pointer, so a later append allocates afresh. The name
  // index has to be cleared as well, or old names would still yield positions in the emptied
  // table.
  table = {};
  Names().Clear();
}

void Code_ReportScriptExecuteRefused() { Code_Error_Report("Trying to execute non-existing script.", false); }
