#include "Code/Code_Function.h"

#include <cstring>

#include "Base/Base_NameIndex.h"
#include "Platform/MemoryManager.h"
#include "Value/Value_Error.h"

BuiltinFunction* Code_Function_Table = nullptr;
int32_t Code_Function_Count = 0;
const BuiltinFunction* Code_CurrentBuiltin = nullptr;
bool Code_NativeScripts = false;

namespace {

constexpr int32_t TABLE_STEP = 500;

NameIndex& Names() {
  static NameIndex names;
  return names;
}
int32_t g_capacity = 0;
FunctionNameLookup g_findScript = nullptr;
FunctionNameLookup g_findExtension = nullptr;
ExtensionArgCountLookup g_extensionArgCount = nullptr;

}  // namespace

void Code_Function_SetScriptLookup(FunctionNameLookup findScript) { g_findScript = findScript; }

void Code_Function_SetExtensionLookup(FunctionNameLookup findExtension, ExtensionArgCountLookup argCount) {
  g_findExtension = findExtension;
  g_extensionArgCount = argCount;
}

int Code_Function_Add(const char* name, BuiltinRoutine routine, int argc) {
  if (!name) name = "";
  if (Code_Function_Count == g_capacity) {
    g_capacity += TABLE_STEP;
    MEM_SETLENGTH(&Code_Function_Table, sizeof(BuiltinFunction) * static_cast<size_t>(g_capacity));
  }
  BuiltinFunction& f = Code_Function_Table[Code_Function_Count];
  std::strncpy(f.name, name, BUILTIN_NAME_SIZE - 1);
  f.name[BUILTIN_NAME_SIZE - 1] = '\0';
  f.routine = routine;
  f.argc = argc;
  f.argcMin = f.argcMax = argc;
  f.calls = -1;
  Names().Insert(name, Code_Function_Count, false);
  return ++Code_Function_Count;
}

int Code_Function_AddAll(std::span<const BuiltinEntry> rows) {
  const int first = Code_Function_Count;
  for (const BuiltinEntry& e : rows) {
    const int count = Code_Function_Add(e.name, e.routine, e.argc);
    BuiltinFunction& f = Code_Function_Table[count - 1];
    if (e.argcMin != BUILTIN_ARGC_REGISTERED) f.argcMin = e.argcMin;
    if (e.argcMax != BUILTIN_ARGC_REGISTERED) f.argcMax = e.argcMax;
  }
  return first;
}

bool Code_Function_Find(const char* name, int* index) {
  *index = -1;
  if (!name || !*name) return false;
  int found;
  if (g_findScript && (found = g_findScript(name)) >= 0) {
    *index = FUNCTION_SCRIPT_BASE + found;
    return true;
  }
  if (g_findExtension && (found = g_findExtension(name)) >= 0) {
    *index = FUNCTION_EXTENSION_BASE + found;
    return true;
  }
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
    return g_extensionArgCount ? g_extensionArgCount(index - FUNCTION_EXTENSION_BASE) : FUNCTION_NO_ARGC;
  }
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
  return &Code_Function_Table[index];
}

bool Code_Function_Rebind(int index, const char* name, BuiltinRoutine routine) {
  if (index < 0 || index >= Code_Function_Count || std::strcmp(Code_Function_Table[index].name, name) != 0)
    return false;
  Code_Function_Table[index].routine = routine;
  return true;
}

void Code_SetNativeScripts(bool native) { Code_NativeScripts = native; }

void Code_Function_Free() {
  MemoryManager_Free(Code_Function_Table);
  Code_Function_Table = nullptr;
  Code_Function_Count = 0;
  g_capacity = 0;
  Code_CurrentBuiltin = nullptr;
  Names().Clear();
}

void Code_ReportScriptExecuteRefused() { Code_Error_Report("Trying to execute non-existing script.", false); }
