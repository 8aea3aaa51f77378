#pragma once
// What the data-structure built-in families share: the readings of handle,
// position and text arguments.
#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Value/Value_Main.h"
#include "Support/Support_Data_Structures.h"

namespace dsfn {

// Argument n's payload as a real, rounded half to even (R) or truncated (T).
inline int32_t R(const ScriptValue* args, int n) { return DS_HandleRound(&args[n]); }
inline int32_t T(const ScriptValue* args, int n) { return DS_HandleTrunc(&args[n]); }

inline void SetBool(ScriptValue* result, bool b) { Value_SetReal(result, b ? 1.0 : 0.0); }

// A new managed text as the string result (a string without text for null).
inline void SetText(ScriptValue* result, char* text) { Value_SetStringOwned(result, text); }

// The arguments of ds_*_read (handle, text [, legacy]): the handle through
// the checked integer reader, the text through the checked string reader,
// legacy when a third argument is given and reads above 0. ok is false when
// the text is not a string (reported); a string without text reads as "".
struct ReadArgs {
  int32_t handle;
  const char* text;
  bool legacy;
  bool ok;
};
inline ReadArgs GetReadArgs(int argc, const ScriptValue* args) {
  ReadArgs r{};
  r.handle = Arg_GetInt(args, 0);
  r.ok = args[1].Kind() == VALUE_STRING;
  r.text = Arg_GetString(args, 1);
  if (!r.text) r.text = "";
  r.legacy = argc >= 3 && Arg_GetInt(args, 2) > 0;
  return r;
}

}  // namespace dsfn
