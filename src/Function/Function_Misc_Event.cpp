// event_perform, event_user, event_perform_object and event_inherited.
#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Function/Function_Misc.h"

namespace {

// The hooks the game loop installs (wiring, kept).
struct Kept {
  FunctionEventHooks hooks{};
};
Kept kept;

constexpr int EVENT_OTHER = 7;
constexpr int EVENT_USER_BASE = 10;  // user event n is other event 10 + n

int RoundedArg(int argc, const ScriptValue* args, int n) { return n < argc ? Arg_GetIntRounded(args, n) : 0; }

BUILTIN(F_EventPerform) {
  const int type = RoundedArg(argc, args, 0);
  const int number = RoundedArg(argc, args, 1);
  if (kept.hooks.perform) kept.hooks.perform(self, other, type, number);
}

// Any n is accepted; the sum is formed in 64 bits and pinned to the int
// range, so a huge n names no event instead of wrapping onto a real one.
BUILTIN(F_EventUser) {
  const int64_t number = static_cast<int64_t>(RoundedArg(argc, args, 0)) + EVENT_USER_BASE;
  if (number > INT32_MAX) return;
  if (kept.hooks.perform) kept.hooks.perform(self, other, EVENT_OTHER, static_cast<int>(number));
}

BUILTIN(F_EventPerformObject) {
  const int object = RoundedArg(argc, args, 0);
  const int type = RoundedArg(argc, args, 1);
  const int number = RoundedArg(argc, args, 2);
  if (kept.hooks.performObject) kept.hooks.performObject(self, other, object, type, number);
}

BUILTIN(F_EventInherited) {
  if (!kept.hooks.currentEvent || !kept.hooks.objectExists || !kept.hooks.objectParent || !kept.hooks.performObject) return;
  int object, type, number;
  if (!kept.hooks.currentEvent(&object, &type, &number) || !kept.hooks.objectExists(object)) return;
  const int parent = kept.hooks.objectParent(object);
  if (parent < 0 || !kept.hooks.objectExists(parent)) return;
  kept.hooks.performObject(self, other, parent, type, number);
}

}  // namespace

void Function_Event_SetHooks(const FunctionEventHooks* hooks) { kept.hooks = hooks ? *hooks : FunctionEventHooks{}; }

void Function_Event_Register() {
  static const BuiltinEntry entries[] = {
      {"event_perform", F_EventPerform, 2},
      {"event_user", F_EventUser, 1},
      {"event_perform_object", F_EventPerformObject, 3},
      {"event_inherited", F_EventInherited, 0},
  };
  Code_Function_AddAll(entries);
}
