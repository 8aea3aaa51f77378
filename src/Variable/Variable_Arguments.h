#pragma once
// The argument slots argument0 .. argument15 and the argument count of the
// running script. script_execute, the script service and extension calls
// give the callee slots of their own (ScriptArgumentsScope); the bytecode
// machine's calls give it slots in the call's record on the machine's
// stack. Either points Script_Arguments there for the length of the call;
// natively compiled scripts get their arguments passed directly.
#include "Platform/Platform_AreaState.h"
#include "Value/Value_Main.h"

constexpr int SCRIPT_ARGUMENT_SLOTS = 16;

// The slots outside every call.
struct VariableArgumentBase {
  ScriptValue slots[SCRIPT_ARGUMENT_SLOTS]{};
};
extern AreaState<VariableArgumentBase, "Variable"> Variable_ArgumentBase;
// The slots in use (the base slots outside every call) and the count.
struct VariableArguments {
  ScriptValue* slots = Variable_ArgumentBase.Mut<"Variable">().slots;
  int count = 0;
  bool operator==(const VariableArguments&) const = default;
};
extern AreaState<VariableArguments, "Variable"> Variable_Args;
inline constexpr ScriptValue* const& Script_Arguments = Variable_Args->slots;
inline constexpr const int& Script_ArgumentCount = Variable_Args->count;
inline constexpr const ScriptValue* Script_ArgumentBase = Variable_ArgumentBase->slots;

// The bytecode machine's calls point the slots at the call's own and set
// the callee's count, and put the caller's back as they leave (inline: once
// a call).
inline void Script_SetArgumentSlots(ScriptValue* slots) { Variable_Args.Mut<"Variable">().slots = slots; }
inline void Script_SetArgumentCount(int count) { Variable_Args.Mut<"Variable">().count = count; }

// For the length of a call (script_execute, the script service, an
// extension function's code): the slots in use are the scope's own, holding
// copies of args[0..argc) and real 0 after them; the caller's come back when
// the scope ends, untouched.
class ScriptArgumentsScope {
 public:
  ScriptArgumentsScope(const ScriptValue* args, int argc) : m_caller(Script_Arguments) {
    for (int i = 0; i < argc && i < SCRIPT_ARGUMENT_SLOTS; ++i) Value_Copy(&m_slots[i], &args[i]);
    Script_SetArgumentSlots(m_slots);
  }
  ~ScriptArgumentsScope() {
    for (ScriptValue& v : m_slots) FreeValue(&v);
    Script_SetArgumentSlots(m_caller);
  }
  ScriptArgumentsScope(const ScriptArgumentsScope&) = delete;
  ScriptArgumentsScope& operator=(const ScriptArgumentsScope&) = delete;

 private:
  static_assert(VALUE_REAL == 0, "zeroed slots are real 0");
  ScriptValue* m_caller;
  ScriptValue m_slots[SCRIPT_ARGUMENT_SLOTS]{};
};

// The argument count argc for the length of a call, the caller's after it.
class ScriptArgumentCountScope {
 public:
  explicit ScriptArgumentCountScope(int argc) : m_saved(Script_ArgumentCount) { Script_SetArgumentCount(argc); }
  ~ScriptArgumentCountScope() { Script_SetArgumentCount(m_saved); }
  ScriptArgumentCountScope(const ScriptArgumentCountScope&) = delete;
  ScriptArgumentCountScope& operator=(const ScriptArgumentCountScope&) = delete;

 private:
  int m_saved;
};

// Registers the built-in variables argument0 .. argument15, argument (the
// slots as an array, argument[i]) and argument_count (read-only).
void Variable_Arguments_Register();
// The base slots in use again, released (undefined), and the count 0 (part
// of Variable_Reset).
void Variable_Arguments_Clear();
