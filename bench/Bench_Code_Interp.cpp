// The tree interpreter ("-oldexec"): a recursive fib(25) script, a
// 1,000,000-iteration arithmetic loop and a join of 200,000 numbers,
// compiled from source and run through
// the code services of the runtime core.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "Bench_Source.h"
#include "Code/Code_Interp.h"
#include "Code/Code_Phase_Services.h"
#include "Function/Function_String.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Instance.h"

namespace {

using BenchUnit = SourceUnit;
// The script behind the name fib. It is global because CallScript runs its tree for every nested
// call, and it is compiled once and kept for all benchmarks.
BenchUnit g_fib;
// The error state behind three of the services: ReportError raises it, ErrorPending reads it and
// ClearError lowers it.
bool g_error = false;
InstanceHead g_self = {nullptr, nullptr};  // an instance without slots or variables

void ReportError(CCode*, int32_t, const char*) { g_error = true; }
bool ErrorPending() { return g_error; }
void ClearError() { g_error = false; }
// Adds one name to those of the runner: fib gets the index 100000, and other names are passed on.
// ArgCount has to test for the same number, or the runner would be asked about an index that was
// made up here.
bool FindFunction(const char* name, int32_t* index) {
  if (std::strcmp(name, "fib") == 0) return (*index = 100000), true;
  return Code_RunnerServices()->findFunction(name, index);
}
int32_t ArgCount(int32_t index) { return index == 100000 ? -1 : Code_RunnerServices()->functionArgCount(index); }

// A script call as the runner makes one: the argument slots are filled for
// the call and restored afterwards.
bool CallScript(int32_t, CObjInstance* self, CObjInstance* other, int32_t argc, ScriptValue* result,
                ScriptValue* args) {
  // The index parameter is not looked at, since fib is the one script these services add. The two
  // scopes last until the return, so the nested run sees its own arguments and the caller gets its
  // own back, which fib needs for its second call with argument0 - 2.
  ScriptArgumentsScope slots(args, argc);
  ScriptArgumentCountScope count(argc);
  g_error = false;
  return Code_Interp_Run(self, other, g_fib.Code(), &g_fib.root, true, result);
}

CodeServices MakeServices() {
  // Starts from a copy of the runner's table, so services that are not replaced below keep working
  // as they do there.
  CodeServices s = *Code_RunnerServices();
  s.unitText = SourceUnit::Text;
  s.reportError = ReportError;
  s.errorPending = ErrorPending;
  s.clearError = ClearError;
  s.findFunction = FindFunction;
  s.functionArgCount = ArgCount;
  s.callScript = CallScript;
  return s;
}
// Static, so that the address given to Code_SetServices stays valid after SetUp returns.
CodeServices g_services;

bool Compile(BenchUnit* unit) { return Bench_Compile(unit); }

void SetUp() {
  // Every benchmark calls SetUp, and the library may enter a benchmark function more than once, so
  // the registrations and the compile of g_fib are guarded to happen once.
  static bool done = false;
  if (done) return;
  done = true;
  Variable_Arguments_Register();
  Function_String_Register();
  g_services = MakeServices();
  // Installed before g_fib is compiled, because its text calls fib by name and FindFunction is
  // what knows that name.
  Code_SetServices(&g_services);
  g_fib.text = "if argument0 < 2 return argument0; return fib(argument0 - 1) + fib(argument0 - 2)";
  Compile(&g_fib);
}

// The object is only a head behind a cast pointer, so scripts run on it must keep to locals and
// arguments, as the ones here do.
CObjInstance* Self() { return reinterpret_cast<CObjInstance*>(&g_self); }

void BM_TreeInterp_Fib25(benchmark::State& state) {
  SetUp();
  BenchUnit caller;
  caller.text = "return fib(25)";
  if (!Compile(&caller)) state.SkipWithError("compile failed");
  ScriptValue result = Value_MakeUndefined();
  for (auto _ : state) {
    if (!Code_Interp_Run(Self(), Self(), caller.Code(), &caller.root, true, &result)) state.SkipWithError("run failed");
  }
  // fib(25) with fib(0) = 0 and fib(1) = 1. One run makes 242,785 calls of fib, so the time is
  // mostly that of script calls.
  if (result.real != 75025) state.SkipWithError("wrong result");
  ReleaseValue(&result);
  CodeNode_Free(&caller.root);
}
BENCHMARK(BM_TreeInterp_Fib25)->Unit(benchmark::kMillisecond);

void BM_TreeInterp_ArithmeticLoop1M(benchmark::State& state) {
  SetUp();
  BenchUnit loop;
  loop.text = "var i, s; s = 0; for (i = 0; i < 1000000; i += 1) { s = s + i * 2 - 1 } return s";
  if (!Compile(&loop)) state.SkipWithError("compile failed");
  ScriptValue result = Value_MakeUndefined();
  for (auto _ : state) {
    if (!Code_Interp_Run(Self(), Self(), loop.Code(), &loop.root, true, &result)) state.SkipWithError("run failed");
  }
  // The sum of 2i - 1 for i from 0 to 999,999: 999,999,000,000 - 1,000,000. It is a whole number
  // far below 2^53, so the comparison of reals is exact.
  if (result.real != 999998000000.0) state.SkipWithError("wrong result");
  ReleaseValue(&result);
  CodeNode_Free(&loop.root);
}
BENCHMARK(BM_TreeInterp_ArithmeticLoop1M)->Unit(benchmark::kMillisecond);

// The numbers 0 to 199,999 joined into one text by s += string(i), and by
// s = s + string(i).
void Join(benchmark::State& state, const char* text) {
  SetUp();
  BenchUnit join;
  join.text = text;
  if (!Compile(&join)) state.SkipWithError("compile failed");
  ScriptValue result = Value_MakeUndefined();
  for (auto _ : state) {
    if (!Code_Interp_Run(Self(), Self(), join.Code(), &join.root, true, &result)) state.SkipWithError("run failed");
  }
  // The digits of all numbers: 10 * 1 + 90 * 2 + 900 * 3 + 9,000 * 4 + 90,000 * 5 + 100,000 * 6 =
  // 1,088,890. The kind is tested first, as str means something only for a string.
  if (!(result.Kind() == VALUE_STRING && result.str && std::strlen(result.str) == 1088890))
    state.SkipWithError("wrong result");
  ReleaseValue(&result);
  CodeNode_Free(&join.root);
}
void BM_TreeInterp_JoinNumbers200k(benchmark::State& state) {
  Join(state, "var s, i; s = \"\"; for (i = 0; i < 200000; i += 1) { s += string(i) } return s");
}
BENCHMARK(BM_TreeInterp_JoinNumbers200k)->Unit(benchmark::kMillisecond);
void BM_TreeInterp_JoinNumbers200kByPlus(benchmark::State& state) {
  Join(state, "var s, i; s = \"\"; for (i = 0; i < 200000; i += 1) { s = s + string(i) } return s");
}
BENCHMARK(BM_TreeInterp_JoinNumbers200kByPlus)->Unit(benchmark::kMillisecond);

}  // namespace
