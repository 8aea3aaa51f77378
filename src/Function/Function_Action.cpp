/*
 * Gives scripts a value comparison, a move of the calling instance, particle effects, a highscore
 * reset and dialogs. Function_Action_Register enters the built-ins in the function table, and a
 * script call then reaches them with its arguments, its result slot and the calling instance. The
 * move and the effect share the Action_Relative flag, which has to be set before they run because
 * they only read it. The message, info and video dialogs clear the input state once they return.
 */
#include "Function/Function_Action.h"

#include <cstring>

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "IO/IO_Dialog.h"
#include "IO/IO_Highscore.h"
#include "IO/IO_Input.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_Instance.h"
#include "Particle/Particle_Effect.h"

AreaState<FunctionAction, "Function"> Function_Action;

namespace {

bool IsNumber(const ScriptValue* v) {
  const uint32_t k = v->Kind();
  return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64;
}
// Call this only after IsNumber has agreed: every kind without a case of its own is read through
// the real member.
double NumberOf(const ScriptValue* v) {
  switch (v->Kind()) {
    case VALUE_INT32:
      return v->v32;
    case VALUE_INT64:
      return double(v->v64);
    default:
      return v->real;
  }
}

// action_if_variable(value, test value, operation): 0 equal, 1 smaller, 2
// larger, 3 smaller or equal, 4 larger or equal. Numbers compare exactly;
// strings byte by byte (a string without text as the empty text). Values of
// different kinds cannot be compared: "Cannot compare arguments." and false.
BUILTIN(F_ActionIfVariable) {
  // False is stored first, so the early returns for NaN and for mismatched kinds need no result of
  // their own.
  Value_SetReal(result, 0);
  const ScriptValue* a = &args[0];
  const ScriptValue* b = &args[1];
  const int32_t op = Arg_GetIntRounded(args, 2);
  int order;  // -1, 0, 1
  if (IsNumber(a) && IsNumber(b)) {
    const double x = NumberOf(a), y = NumberOf(b);
    // Only NaN differs from itself. Without this line both tests below would fail, order would
    // become 0, and operations 0, 3 and 4 would hold.
    if (x != x || y != y) return;  // NaN: no comparison holds
    order = x < y ? -1 : x > y ? 1 : 0;
  } else if (a->Kind() == VALUE_STRING && b->Kind() == VALUE_STRING) {
    const int c = std::strcmp(a->str ? a->str : "", b->str ? b->str : "");
    order = c < 0 ? -1 : c > 0 ? 1 : 0;
  } else if (a->Kind() == VALUE_UNDEFINED && b->Kind() == VALUE_UNDEFINED) {
    // Two undefined values count as equal, so operations 0, 3 and 4 hold for them.
    order = 0;
  } else {
    Code_Error_Report("Cannot compare arguments.", false);
    return;
  }
  bool holds = false;
  // For 3 against 5 order is -1, so operations 1 and 3 hold. An operation outside 0 to 4 leaves
  // holds false.
  switch (op) {
    case 0: holds = order == 0; break;
    case 1: holds = order < 0; break;
    case 2: holds = order > 0; break;
    case 3: holds = order <= 0; break;
    case 4: holds = order >= 0; break;
    default: break;
  }
  Value_SetReal(result, holds ? 1 : 0);
}

BUILTIN(F_ActionMoveTo) {
  if (!self) return;
  double x = Arg_GetReal(args, 0), y = Arg_GetReal(args, 1);
  // With the instance at x 100, an argument of 10 moves it to 110 when relative and to 10
  // otherwise.
  if (Action_Relative) {
    x += self->x;
    y += self->y;
  }
  Motion_SetX(self, x);
  Motion_SetY(self, y);
}

// action_effect(kind, x, y, size, colour, where): where below 0.5 puts the
// effect behind the instances.
BUILTIN(F_ActionEffect) {
  float x = float(Arg_GetReal(args, 1)), y = float(Arg_GetReal(args, 2));
  // Unlike action_move_to, this also works without an instance; the position is then taken as
  // absolute.
  if (Action_Relative && self) {
    x += self->x;
    y += self->y;
  }
  // The colour passes through a 64-bit integer, so the cast to uint32_t keeps its low 32 bits.
  Effect_Create(Arg_GetReal(args, 5) < 0.5, Arg_GetIntRounded(args, 0), x, y, Arg_GetIntRounded(args, 3),
                uint32_t(Real_ToInt64(Arg_GetReal(args, 4))));
}

BUILTIN(F_ActionHighscoreClear) { Highscore_Clear(); }

// A string without text becomes the empty text, so the dialogs get no null from a string argument.
// Other kinds are left to Arg_GetString.
const char* Text(const ScriptValue* args, int n) {
  if (args[n].Kind() == VALUE_STRING) return args[n].str ? args[n].str : "";
  return Arg_GetString(args, n);
}

BUILTIN(F_ActionIfQuestion) {
  Value_SetReal(result, Dialog_ShowQuestion(Dialog_Caption(), Text(args, 0)) ? 1 : 0);
}

// The dialogs leave no key or button held behind them.
BUILTIN(F_ActionMessage) {
  Dialog_ShowMessage(Text(args, 0));
  IO_Clear();
}

BUILTIN(F_ActionShowInfo) {
  Dialog_ShowInfo();
  IO_Clear();
}

BUILTIN(F_ActionShowVideo) {
  Dialog_ShowVideo(Text(args, 0), Arg_GetBool(args, 1), Arg_GetBool(args, 2));
  IO_Clear();
}

}  // namespace

void Function_Action_Register() {
  static const BuiltinEntry entries[] = {
      {"action_if_variable", F_ActionIfVariable, 3},
      {"action_move_to", F_ActionMoveTo, 2},
      {"action_effect", F_ActionEffect, 6},
      {"action_highscore_clear", F_ActionHighscoreClear, 0},
      {"action_if_question", F_ActionIfQuestion, 1},
      {"action_message", F_ActionMessage, 1},
      {"action_show_info", F_ActionShowInfo, 0},
      {"action_show_video", F_ActionShowVideo, 3},
  };
  // The bodies index args without looking at argc, so they depend on the count given in each row.
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
