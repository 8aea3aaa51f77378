// The bytecode machine on the programs bench/vm_vs_lua.lua runs in Lua 5.4
// (bench/vm_vs_lua.sh compares the two): recursive fib(30), a 10,000,000
// iteration arithmetic loop, string building, joining 200,000 numbers,
// filling and summing 1,000,000 array cells, and a with-block over 10,000
// instances calling a script.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Bench_Source.h"
#include "Code/Code_Phase_Services.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Gen.h"
#include "Function/Function_String.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Names.h"

namespace {

struct Unit {
  SourceUnit source;
  VMBuffer* code = nullptr;
};

bool g_error = false;
Unit g_scripts[2];  // fib, scr_touch
const char* const kScriptNames[2] = {"fib", "scr_touch"};
std::vector<InstanceHead> g_instances;
InstanceHead g_self = {nullptr, nullptr};

void ReportError(CCode*, int32_t, const char*) {
  g_error = true;
}
bool ErrorPending() { return g_error; }
void ClearError() { g_error = false; }
bool FindFunction(const char* name, int32_t* index) {
  for (int i = 0; i < 2; ++i)
    if (std::strcmp(name, kScriptNames[i]) == 0) return (*index = 100000 + i), true;
  return Code_RunnerServices()->findFunction(name, index);
}
int32_t ArgCount(int32_t index) { return index >= 100000 ? -1 : Code_RunnerServices()->functionArgCount(index); }
int32_t ScriptBytecode(int32_t script, VMCode* out) {
  if (script < 0 || script >= 2) return -1;
  *out = VMCode{g_scripts[script].code, nullptr, nullptr, kScriptNames[script]};
  return 1;
}
bool InstanceIsLive(CObjInstance*) { return true; }
int32_t InstanceList(int32_t target, CObjInstance*** out) {
  *out = nullptr;
  if (target != 0 || g_instances.empty()) return 0;
  *out = static_cast<CObjInstance**>(MEM_ALLOC(sizeof(CObjInstance*) * g_instances.size()));
  for (size_t i = 0; i < g_instances.size(); ++i) (*out)[i] = reinterpret_cast<CObjInstance*>(&g_instances[i]);
  return static_cast<int32_t>(g_instances.size());
}
void MachineError(const char* text) {
  if (!g_error) std::fprintf(stderr, "%s\n", text);
  g_error = true;
}

CodeServices g_services;

bool Compile(Unit* unit, const char* text) {
  unit->source.text = text;
  if (!Bench_Compile(&unit->source)) return false;
  unit->code = Code_Gen_Compile(&unit->source.root, true);
  return unit->code != nullptr;
}

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  Variable_Arguments_Register();
  Function_String_Register();
  g_services = *Code_RunnerServices();
  g_services.unitText = SourceUnit::Text;
  g_services.reportError = ReportError;
  g_services.errorPending = ErrorPending;
  g_services.clearError = ClearError;
  g_services.findFunction = FindFunction;
  g_services.functionArgCount = ArgCount;
  g_services.scriptBytecode = ScriptBytecode;
  g_services.instanceIsLive = InstanceIsLive;
  g_services.instanceList = InstanceList;
  Code_SetServices(&g_services);
  VM_SetErrorHandler(MachineError);
  Compile(&g_scripts[0], "if argument0 < 2 return argument0; return fib(argument0 - 1) + fib(argument0 - 2)");
  Compile(&g_scripts[1], "hits += 1");
  g_instances.assign(10000, InstanceHead{nullptr, nullptr});
  const int32_t hits = Code_Variable_FindOrAdd("hits");
  ScriptValue zero = Value_MakeReal(0);
  for (InstanceHead& inst : g_instances) Variable_SetValue(reinterpret_cast<CObjInstance*>(&inst), hits, ARRAY_INDEX_NONE, &zero);
}

CObjInstance* Self() { return reinterpret_cast<CObjInstance*>(&g_self); }

void Run(benchmark::State& state, const char* text, double expected, size_t expectedLength = 0) {
  SetUp();
  Unit unit;
  if (!Compile(&unit, text)) {
    state.SkipWithError("compile failed");
    return;
  }
  ScriptValue result = Value_MakeUndefined();
  for (auto _ : state) {
    ReleaseValue(&result);
    g_error = false;
    VM_Exec("bench", Self(), Self(), unit.code, &result, nullptr, nullptr);
    if (g_error) state.SkipWithError("run failed");
  }
  if (expectedLength ? !(result.Kind() == VALUE_STRING && result.str && std::strlen(result.str) == expectedLength)
                     : !(result.Kind() == VALUE_REAL && result.real == expected))
    state.SkipWithError("wrong result");
  ReleaseValue(&result);
  delete unit.code;
  CodeNode_Free(&unit.source.root);
}

void BM_VM_Fib30(benchmark::State& state) { Run(state, "return fib(30)", 832040); }
BENCHMARK(BM_VM_Fib30)->Unit(benchmark::kMillisecond);

void BM_VM_ArithmeticLoop10M(benchmark::State& state) {
  Run(state, "var i, s; s = 0; for (i = 0; i < 10000000; i += 1) { s = s + i * 2 - 1 } return s", 99999980000000.0);
}
BENCHMARK(BM_VM_ArithmeticLoop10M)->Unit(benchmark::kMillisecond);

void BM_VM_StringBuilding(benchmark::State& state) {
  Run(state, "var s, i; s = \"\"; for (i = 0; i < 20000; i += 1) { s += \"ab\" } return s", 0, 40000);
}
BENCHMARK(BM_VM_StringBuilding)->Unit(benchmark::kMillisecond);

// The numbers 0 to 199,999 joined into one text by s += string(i)
// (1,088,890 characters).
void BM_VM_JoinNumbers200k(benchmark::State& state) {
  Run(state, "var s, i; s = \"\"; for (i = 0; i < 200000; i += 1) { s += string(i) } return s", 0, 1088890);
}
BENCHMARK(BM_VM_JoinNumbers200k)->Unit(benchmark::kMillisecond);
// The same join written s = s + string(i).
void BM_VM_JoinNumbers200kByPlus(benchmark::State& state) {
  Run(state, "var s, i; s = \"\"; for (i = 0; i < 200000; i += 1) { s = s + string(i) } return s", 0, 1088890);
}
BENCHMARK(BM_VM_JoinNumbers200kByPlus)->Unit(benchmark::kMillisecond);

void BM_VM_ArrayFillAndSum(benchmark::State& state) {
  Run(state,
      "var a, i, j, s; for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) a[i, j] = i + j; "
      "s = 0; for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) s += a[i, j]; return s",
      999000000.0);
}
BENCHMARK(BM_VM_ArrayFillAndSum)->Unit(benchmark::kMillisecond);

void BM_VM_WithLoopCallingAScript(benchmark::State& state) {
  Run(state, "globalvar n; n = 0; with 0 { scr_touch(); n += 1 } return n", 10000);
}
BENCHMARK(BM_VM_WithLoopCallingAScript)->Unit(benchmark::kMillisecond);

}  // namespace
