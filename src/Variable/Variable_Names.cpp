#include "Variable/Variable_Names.h"

#include "Base/Base_String.h"
#include "Base/Base_NameIndex.h"
#include "Platform/MemoryManager.h"

namespace {

BuiltinVariable g_builtins[VARIABLE_BUILTIN_MAX];
int32_t g_builtinCount = 0;
char** g_userNames = nullptr;
int32_t g_userCount = 0;
int32_t g_userCapacity = 0;

NameIndex& BuiltinNames() {
  static NameIndex names;
  return names;
}
NameIndex& UserNames() {
  static NameIndex names;
  return names;
}

}  // namespace

int32_t Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter get, BuiltinVariableSetter set) {
  if (!name || g_builtinCount >= VARIABLE_BUILTIN_MAX || BuiltinNames().Find(name) >= 0) return -1;
  g_builtins[g_builtinCount] = BuiltinVariable{String_Duplicate(name), get, set};
  BuiltinNames().Insert(name, g_builtinCount, false);
  return g_builtinCount++;
}

int32_t Variable_BuiltIn_AddAll(std::span<const BuiltinVariableEntry> rows) {
  int32_t added = 0;
  for (const BuiltinVariableEntry& row : rows)
    if (Variable_BuiltIn_Add(row.name, row.get, row.set) >= 0) ++added;
  return added;
}

const BuiltinVariable* Variable_BuiltIn_Get(int32_t id) {
  if (id < 0 || id >= g_builtinCount) return nullptr;
  return &g_builtins[id];
}

int32_t Variable_BuiltIn_Count() { return g_builtinCount; }

int32_t Variable_BuiltIn_Find(const char* name) { return BuiltinNames().Find(name); }

int32_t Code_Variable_FindOrAdd(const char* name) {
  if (!name) name = "";
  int32_t id = BuiltinNames().Find(name);
  if (id >= 0) return id;
  int32_t at = UserNames().Find(name);
  if (at < 0) {
    if (g_userCount == g_userCapacity) {
      g_userCapacity = g_userCapacity ? g_userCapacity * 2 : 256;
      MEM_SETLENGTH(&g_userNames, sizeof(char*) * static_cast<size_t>(g_userCapacity));
    }
    at = g_userCount++;
    g_userNames[at] = String_Duplicate(name);
    UserNames().Insert(name, at, false);
  }
  return VARIABLE_USER_BASE + at;
}

const char* Code_Variable_GetName(int32_t id) {
  if (id >= 0 && id < g_builtinCount && g_builtins[id].name) return g_builtins[id].name;
  int32_t at = id - VARIABLE_USER_BASE;
  if (id >= VARIABLE_USER_BASE && at < g_userCount && g_userNames[at]) return g_userNames[at];
  return "<unknown variable>";
}

int32_t Code_Variable_UserCount() { return g_userCount; }

uint32_t Variable_NamesGeneration = 0;

void Variable_Names_Free() {
  ++Variable_NamesGeneration;
  for (int32_t i = 0; i < g_builtinCount; ++i) MemoryManager_Free(const_cast<char*>(g_builtins[i].name));
  g_builtinCount = 0;
  for (int32_t i = 0; i < g_userCount; ++i) MemoryManager_Free(g_userNames[i]);
  MemoryManager_Free(g_userNames);
  g_userNames = nullptr;
  g_userCount = g_userCapacity = 0;
  BuiltinNames().Clear();
  UserNames().Clear();
}
