#pragma once
// The variables of other instances, as compiled code reaches them: by a
// target (-3 all, an object index, an instance id) rather than by pointer.
// The instance area defines these services (Object_Target.cpp); they are
// declared here so the compiled-code layer can use them from the core.
//
// Reads take one instance: -3 the first live instance of the room's active
// list; an id that instance unless it is removed (a deactivated one is read
// too); an object index the first live instance of the object and its
// descendants (oldest first), then of the instances changed into it and not
// yet moved (slots also: then of its re-activated instances not yet back in
// the active list). Writes take every one: -3 all live instances; an object
// index every live instance of it and its descendants, then those changed
// into it; an id that instance unless it is removed.
#include "Platform/Platform_AreaState.h"
#include <cstdint>

#include "Value/Value_Main.h"

// Slot n of one instance of the target into out (released first, then a
// copy). No instance: false, out untouched. An index outside the array gives
// real 0 and true (the index error flag keeps what was asked).
bool Variable_GetSlot_ForTarget(int32_t target, int32_t slot, int32_t index, ScriptValue* out);
// A copy of value into slot n (or its element) of every instance of the
// target. Any negative target but -3 writes nothing and gives false; no
// instance is silent and true.
bool Variable_SetSlot_ForTarget(int32_t target, int32_t slot, int32_t index, const ScriptValue* value);
// A variable (built-in or user id) of one instance of the target. No
// instance: false and the no-instance flag.
bool Variable_GetValue_ForTarget(int32_t target, int32_t id, int32_t index, ScriptValue* out);
// The variable of every instance of the target; the result of the last
// write. Another negative target than -3 gives false. When the target
// reaches no instance it is the fatal runtime error "Unable to find any
// instance for object index '%d'".
bool Variable_SetValue_ForTarget(int32_t target, int32_t id, int32_t index, const ScriptValue* value);

// The flags of the variable services, for the messages of the bytecode
// machine: a read found no instance; an index was outside its array (with
// the indices and bounds).
struct VariableIndexError {
  bool set;
  int32_t row, column;
  int32_t rows, columns;
  bool operator==(const VariableIndexError&) const = default;
};
// The instance area owns them (it sets them as it reaches the targets).
struct ObjectTargetFlags {
  bool noInstance = false;
  VariableIndexError indexError{};
  bool operator==(const ObjectTargetFlags&) const = default;
};
extern AreaState<ObjectTargetFlags, "Object"> Object_TargetFlags;
inline constexpr const bool& Variable_NoInstanceFlag = Object_TargetFlags->noInstance;
inline constexpr const VariableIndexError& Variable_IndexError = Object_TargetFlags->indexError;
void Variable_ClearTargetFlags();
