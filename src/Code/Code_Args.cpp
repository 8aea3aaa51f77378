/*
 * Fetches builtin arguments as C++ values, converting between the number kinds. A getter that
 * meets a wrong kind reports a non-fatal error and returns a fallback, so the builtin carries on
 * with that value. Builtin_CheckArgs instead tests a whole argument list at once and converts
 * nothing.
 */
#include "Code/Code_Args.h"

#include <cstdio>

#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"

namespace {

void ReportKind(int n, const char* expected) {
  char text[CODE_ERROR_TEXT_SIZE];
  const char* name = Code_CurrentBuiltin ? Code_CurrentBuiltin->name : "<unknown>";
  // n counts from 0 but the message counts from 1.
  std::snprintf(text, sizeof text, "%s argument %d incorrect type expecting a %s", name, n + 1, expected);
  Code_Error_Report(text, false);
}

}  // namespace

int32_t Arg_GetInt(const ScriptValue* args, int n) {
  const ScriptValue& v = args[n];
  switch (v.Kind()) {
    case VALUE_REAL:
      return Real_ToInt32(v.real);
    case VALUE_INT32:
      return v.v32;
    case VALUE_INT64:
      // Keeps the low 32 bits: 4294967297 becomes 1.
      return static_cast<int32_t>(v.v64);
    default:
      ReportKind(n, "Number");
      return 0;
  }
}

intptr_t Arg_GetIntOrPtr(const ScriptValue* args, int n) {
  const ScriptValue& v = args[n];
  switch (v.Kind()) {
    case VALUE_REAL:
      return static_cast<intptr_t>(Real_ToInt64(v.real));
    case VALUE_INT32:
      return v.v32;
    case VALUE_INT64:
      return static_cast<intptr_t>(v.v64);
    case VALUE_PTR:
      return reinterpret_cast<intptr_t>(v.ptr);
    default:
      ReportKind(n, "Number or Pointer");
      // The fallback here is -1, not the 0 that Arg_GetInt gives.
      return -1;
  }
}

double Arg_GetReal(const ScriptValue* args, int n) {
  const ScriptValue& v = args[n];
  switch (v.Kind()) {
    case VALUE_REAL:
      return v.real;
    case VALUE_INT32:
      return v.v32;
    case VALUE_INT64:
      return static_cast<double>(v.v64);
    default:
      ReportKind(n, "Number");
      return 0.0;
  }
}

const char* Arg_GetString(const ScriptValue* args, int n) {
  // Returns the value's own text, not a copy, so it must not outlive the argument.
  if (args[n].Kind() == VALUE_STRING) return args[n].str;
  ReportKind(n, "String");
  return nullptr;
}

int32_t Arg_GetIntRounded(const ScriptValue* args, int n) {
  const ScriptValue& v = args[n];
  // Only reals need rounding; integers and wrong kinds take Arg_GetInt's path, including its error
  // report.
  if (v.Kind() == VALUE_REAL) return Real_RoundToInt32(v.real);
  return Arg_GetInt(args, n);
}

bool Arg_GetBool(const ScriptValue* args, int n) { return Flag_IsTrue(Arg_GetReal(args, n)); }

bool Builtin_CheckArgs(int argc, const ScriptValue* args, std::initializer_list<uint32_t> kinds) {
  // The count is checked first, so the loop below cannot index past the arguments.
  if (argc != static_cast<int>(kinds.size())) {
    Code_Error_Report("Illegal argument count", false);
    return false;
  }
  int i = 0;
  for (uint32_t kind : kinds) {
    // The kinds must be equal: an int32 argument fails where a real is listed, though Arg_GetReal
    // would accept it.
    if (args[i++].kind != kind) {
      Code_Error_Report("Illegal argument type", false);
      return false;
    }
  }
  return true;
}
