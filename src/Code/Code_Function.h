#pragma once
// The built-in function table and the function index space.
//
//   0 .. 99999        built-in: the position in the table
//   100000 + i        script i
//   499999            script_execute (only for games that are not natively
//                     compiled; natively compiled games call the built-in)
//   500000 + id       extension function id
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "Platform/Platform_AreaState.h"
#include "Value/Value_Main.h"

struct CObjInstance;

// Every built-in has this form. It gets copies of the arguments, checks
// them itself, and leaves the result undefined when it sets none.
using BuiltinRoutine = void (*)(ScriptValue* result, CObjInstance* self, CObjInstance* other, int argc,
                                ScriptValue* args);
// Every built-in is written with this signature, its parameters always
// named so; a routine uses what it needs:
//   BUILTIN(F_Abs) { ... }
#define BUILTIN(name)                                                                            \
  void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CObjInstance* self,           \
            [[maybe_unused]] CObjInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

constexpr int BUILTIN_NAME_SIZE = 64;
constexpr int BUILTIN_ANY_ARGC = -1;
constexpr int FUNCTION_SCRIPT_BASE = 100000;
constexpr int FUNCTION_SCRIPT_EXECUTE = 499999;
// script_execute given no number for its script (a name text, or nothing):
// "Trying to execute non-existing script." reported as the built-in reports
// it, not fatal; nothing runs and the calling code goes on.
void Code_ReportScriptExecuteRefused();
constexpr int FUNCTION_EXTENSION_BASE = 500000;
constexpr int FUNCTION_NO_ARGC = -100;

// Who answers a call whose argument count is outside the row's range, and
// with what result. The call answers for most built-ins: it reports the
// non-fatal "Illegal argument count" and does not run the routine, whose
// result is then undefined or the preset the row names (the result such a
// routine sets first, before anything can fail). A routine with its own
// answer (another message, a count that picks a variant, a tolerated short
// call) is marked BUILTIN_COUNT_ROUTINE and gets every call.
enum BuiltinCount : int8_t {
  BUILTIN_COUNT_FAMILY,      // a row's default: what its family registers with
  BUILTIN_COUNT_ROUTINE,     // the routine checks the count itself
  BUILTIN_COUNT_CALL,        // the call checks; the result stays undefined
  BUILTIN_COUNT_CALL_ZERO,   // ... and is the real 0
  BUILTIN_COUNT_CALL_ONE,    // ... the real 1
  BUILTIN_COUNT_CALL_MINUS_ONE,  // ... the real -1
  BUILTIN_COUNT_CALL_EMPTY_TEXT,  // ... the empty string
};

struct BuiltinFunction {
  char name[BUILTIN_NAME_SIZE];
  BuiltinRoutine routine;
  int32_t argc;     // as registered; BUILTIN_ANY_ARGC for any number
  int32_t calls;    // call counter, -1 from registration
  int32_t argcMin;  // the fewest and the most arguments a call may pass: argc, unless
  int32_t argcMax;  // the built-in was registered with optional arguments
  BuiltinCount count;  // who answers a wrong count (never BUILTIN_COUNT_FAMILY here)
};

// The call's side of the count check: true when the call may run the
// routine; otherwise "Illegal argument count" has been reported and the
// result holds what the entry names for a wrong count. Every road that runs
// a routine asks this first (compiled code, the bytecode machine and its
// blocks, the tree interpreter).
void Code_Function_ReportWrongCount(const BuiltinFunction* entry, ScriptValue* result);
[[gnu::always_inline]] inline bool Code_Function_CountFits(const BuiltinFunction* entry, int argc,
                                                           ScriptValue* result) {
  if ((argc >= entry->argcMin && argc <= entry->argcMax) || entry->count == BUILTIN_COUNT_ROUTINE) [[likely]]
    return true;
  Code_Function_ReportWrongCount(entry, result);
  return false;
}

struct CodeBuiltins {
  BuiltinFunction* table = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  // The entry being called; the argument readers name it in their messages.
  const BuiltinFunction* current = nullptr;
  bool operator==(const CodeBuiltins&) const = default;
};
extern AreaState<CodeBuiltins, "Code"> Code_Builtins;
inline constexpr BuiltinFunction* const& Code_Function_Table = Code_Builtins->table;
inline constexpr const int32_t& Code_Function_Count = Code_Builtins->count;
inline constexpr const BuiltinFunction* const& Code_CurrentBuiltin = Code_Builtins->current;
struct CodeNative {
  // The game's scripts are natively compiled (a link record was given).
  bool scripts = false;
  bool operator==(const CodeNative&) const = default;
};
extern AreaState<CodeNative, "Code"> Code_Native;
inline constexpr const bool& Code_NativeScripts = Code_Native->scripts;
void Code_SetNativeScripts(bool native);
// Replaces the routine of the entry at index when that entry still carries
// name (the table may have been freed and rebuilt since it was looked up);
// false when it does not.
bool Code_Function_Rebind(int index, const char* name, BuiltinRoutine routine);

// Appends an entry (the table grows by 500 entries at a time) and returns
// the new number of entries. A name registered twice makes two entries;
// lookups find the first. The families register through
// Code_Function_AddAll; this is the table's own step.
int Code_Function_Add(const char* name, BuiltinRoutine routine, int argc);

// A call passes exactly the registered count (or any number for
// BUILTIN_ANY_ARGC) unless its row names a range.
constexpr int BUILTIN_ARGC_REGISTERED = INT32_MIN;

// One row of a table of built-ins. A built-in with optional arguments names
// the fewest and the most a call may pass after its registered count:
//   {"ds_map_create", F_DsMapCreate, 0, 0, 1},
struct BuiltinEntry {
  const char* name;
  BuiltinRoutine routine;
  int argc;
  int argcMin = BUILTIN_ARGC_REGISTERED;
  int argcMax = BUILTIN_ARGC_REGISTERED;
  BuiltinCount count = BUILTIN_COUNT_FAMILY;
};

// A row whose wrong count is answered otherwise than its family's rows:
//   BuiltinCountBy({"tile_get_id", F_TileGetId, 1}, BUILTIN_COUNT_ROUTINE),
constexpr BuiltinEntry BuiltinCountBy(BuiltinEntry row, BuiltinCount count) {
  row.count = count;
  return row;
}

// The one way a family registers its built-ins: its table, row by row, in
// order, with who answers a wrong count for the rows that do not say
// (BUILTIN_COUNT_ROUTINE for a family whose routines check for themselves).
// Returns the function index of the first row.
int Code_Function_AddAll(std::span<const BuiltinEntry> rows, BuiltinCount family = BUILTIN_COUNT_ROUTINE);

// A family whose own rows describe each built-in (its name and count beside
// what the routine needs) makes its table from them at compile time, one
// routine per row:
//   constexpr auto kEntries = Code_Function_Rows<std::size(kRows)>(
//       [](auto i) { return BuiltinEntry{kRows[i].name, F_Row<i>, kRows[i].argc}; });
template <size_t N, class Make>
constexpr std::array<BuiltinEntry, N> Code_Function_Rows(Make make) {
  return [&]<size_t... I>(std::index_sequence<I...>) {
    return std::array<BuiltinEntry, N>{make(std::integral_constant<size_t, I>{})...};
  }(std::make_index_sequence<N>{});
}

// The function index of a name, searching scripts, extension functions,
// "script_execute" and the built-ins by exact name, in that order. Sets
// *index to -1 first; false for a null, empty or unknown name.
bool Code_Function_Find(const char* name, int* index);
// -1 for scripts and script_execute, a built-in's registered count, an
// extension function's count; FUNCTION_NO_ARGC for anything else.
int Code_Function_GetArgCount(int index);
// The fewest and the most arguments a call of the index may pass: a
// built-in's registered range, otherwise Code_Function_GetArgCount.
int Code_Function_GetArgMin(int index);
int Code_Function_GetArgMax(int index);
// The entry of a built-in index, or null.
const BuiltinFunction* Code_Function_Get(int index);
// Frees the table (shutdown).
void Code_Function_Free();

// Lookups that the script and extension areas supply.
using FunctionNameLookup = int (*)(const char* name);  // index within its kind, or -1
using ExtensionArgCountLookup = int (*)(int id);     // count, or FUNCTION_NO_ARGC
void Code_Function_SetScriptLookup(FunctionNameLookup findScript);
void Code_Function_SetExtensionLookup(FunctionNameLookup findExtension, ExtensionArgCountLookup argCount);
