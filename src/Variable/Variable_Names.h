#pragma once
// Variable ids and names.
//
// Built-in variables are the entries of the built-in variable table (at most
// 500); their id is the entry's position, always below 10000. User
// variables (every other name the game's code uses) have the id 100000 +
// their position in the user name table. Ids in between name nothing.
#include <cstdint>
#include <span>

#include "Value/Value_Main.h"

struct CObjInstance;

constexpr int32_t VARIABLE_BUILTIN_MAX = 500;
constexpr int32_t VARIABLE_BUILTIN_LIMIT = 10000;  // every built-in id is below
constexpr int32_t VARIABLE_USER_BASE = 100000;     // the first user id

// Reads the variable of inst (index: element or ARRAY_INDEX_NONE) into out.
using BuiltinVariableGetter = bool (*)(CObjInstance* inst, int32_t index, ScriptValue* out);
// Writes it; an entry without a setter cannot be written.
using BuiltinVariableSetter = bool (*)(CObjInstance* inst, int32_t index, const ScriptValue* value);

struct BuiltinVariable {
  const char* name;  // managed copy
  BuiltinVariableGetter get;
  BuiltinVariableSetter set;  // null: read-only
};

// One row of an area's built-in variables: the name, the getter and the
// setter (none: read-only).
//   {"x", GetFloat<&CObjInstance::x>, SetMotion<Motion_SetX>},
struct BuiltinVariableEntry {
  const char* name;
  BuiltinVariableGetter get;
  BuiltinVariableSetter set = nullptr;
};

// The one way an area registers its built-in variables: its table, row by
// row, in order (ids follow the order). A row whose name is taken, or that
// finds the table full, is not added. Returns how many rows were added.
int32_t Variable_BuiltIn_AddAll(std::span<const BuiltinVariableEntry> rows);
// The table's own step: adds one built-in variable and returns its id; -1
// when the table is full or the name is taken.
int32_t Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter get, BuiltinVariableSetter set);
// The entry of a built-in id, or null.
const BuiltinVariable* Variable_BuiltIn_Get(int32_t id);
int32_t Variable_BuiltIn_Count();
// The id of a built-in name, or -1.
int32_t Variable_BuiltIn_Find(const char* name);

// The id of a name: the built-in's, else the user variable's, a new user id
// being added for a name never seen. Never fails (a null name counts as "").
int32_t Code_Variable_FindOrAdd(const char* name);
// The name of an id, or "<unknown variable>".
const char* Code_Variable_GetName(int32_t id);
int32_t Code_Variable_UserCount();

// Frees both tables (part of Variable_Reset).
void Variable_Names_Free();
// Counts the frees: an id taken before the last free may name another
// variable now, so whoever keeps ids by name (the bytecode machine's
// argument variables) looks them up again when it changed.
// Counts on for the whole process (kept through every reset), so that a
// cache of ids made before a reset is told from one made after.
struct VariableNamesKept {
  uint32_t generation = 0;
  bool operator==(const VariableNamesKept&) const = default;
};
extern AreaState<VariableNamesKept, "Variable"> Variable_NamesKept;
inline constexpr const uint32_t& Variable_NamesGeneration = Variable_NamesKept->generation;
