/*
 * Gives variable names their ids and turns ids back into names. Built-in and user variables each
 * have an array of records and a NameIndex from name to array position, and the two must change
 * together. Lookups try the built-ins first, and freeing the names empties both arrays and both
 * indexes.
 */
#include "Variable/Variable_Names.h"

#include "Base/Base_String.h"
#include "Base/Base_NameIndex.h"
#include "Platform/MemoryManager.h"

namespace {

struct State {
  BuiltinVariable builtins[VARIABLE_BUILTIN_MAX]{};
  int32_t builtinCount = 0;
  char** userNames = nullptr;  // managed, each name too
  int32_t userCount = 0;
  int32_t userCapacity = 0;
};
State s;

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
  // A null name is refused here with -1, while Code_Variable_FindOrAdd takes it as an empty one.
  if (!name || s.builtinCount >= VARIABLE_BUILTIN_MAX || BuiltinNames().Find(name) >= 0) return -1;
  s.builtins[s.builtinCount] = BuiltinVariable{String_Duplicate(name), get, set};
  BuiltinNames().Insert(name, s.builtinCount, false);
  // The id is the count before this entry, the same position the index was given.
  return s.builtinCount++;
}

int32_t Variable_BuiltIn_AddAll(std::span<const BuiltinVariableEntry> rows) {
  int32_t added = 0;
  for (const BuiltinVariableEntry& row : rows)
    if (Variable_BuiltIn_Add(row.name, row.get, row.set) >= 0) ++added;
  return added;
}

const BuiltinVariable* Variable_BuiltIn_Get(int32_t id) {
  if (id < 0 || id >= s.builtinCount) return nullptr;
  return &s.builtins[id];
}

int32_t Variable_BuiltIn_Count() { return s.builtinCount; }

int32_t Variable_BuiltIn_Find(const char* name) { return BuiltinNames().Find(name); }

int32_t Code_Variable_FindOrAdd(const char* name) {
  if (!name) name = "";
  // A name registered as a built-in after it got a user id resolves to the built-in from then on;
  // the older user id still has its name.
  int32_t id = BuiltinNames().Find(name);
  if (id >= 0) return id;
  int32_t at = UserNames().Find(name);
  if (at < 0) {
    if (s.userCount == s.userCapacity) {
      // Room for 256 names at first, then 512, 1024 and so on. Ids are positions, so moving the
      // array leaves them valid.
      s.userCapacity = s.userCapacity ? s.userCapacity * 2 : 256;
      MEM_SETLENGTH(&s.userNames, sizeof(char*) * static_cast<size_t>(s.userCapacity));
    }
    at = s.userCount++;
    s.userNames[at] = String_Duplicate(name);
    UserNames().Insert(name, at, false);
  }
  return VARIABLE_USER_BASE + at;
}

const char* Code_Variable_GetName(int32_t id) {
  if (id >= 0 && id < s.builtinCount && s.builtins[id].name) return s.builtins[id].name;
  int32_t at = id - VARIABLE_USER_BASE;
  if (id >= VARIABLE_USER_BASE && at < s.userCount && s.userNames[at]) return s.userNames[at];
  return "<unknown variable>";
}

int32_t Code_Variable_UserCount() { return s.userCount; }

AreaState<VariableNamesKept, "Variable"> Variable_NamesKept;

void Variable_Names_Free() {
  // The generation lives outside s, so clearing s below does not set it back.
  ++VX_OWN(Variable_NamesKept).generation;
  for (int32_t i = 0; i < s.builtinCount; ++i) MemoryManager_Free(const_cast<char*>(s.builtins[i].name));
  for (int32_t i = 0; i < s.userCount; ++i) MemoryManager_Free(s.userNames[i]);
  MemoryManager_Free(s.userNames);
  s = {};
  BuiltinNames().Clear();
  UserNames().Clear();
}
