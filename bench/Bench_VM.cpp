// The bytecode machine on the programs bench/vm_vs_lua.lua runs in Lua 5.4
// (bench/vm_vs_lua.sh compares the two): recursive fib(30), a 10,000,000
// iteration arithmetic loop, string building, joining 200,000 numbers,
// filling and summing 1,000,000 array cells, and a with-block over 10,000
// instances calling a script; the wider suite is Bench_VM_Suite.cpp. The
// world all of them run in is here.
#include "Bench_VM.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bench_Source.h"
#include "Code/Code_Phase_Services.h"
#include "Code/VM_Exec.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Function.h"
#include "Code/VM_Gen.h"
#include "Function/Function_Array.h"
#include "Function/Function_Instance.h"
#include "Function/Function_Math.h"
#include "Function/Function_String.h"
#include "Object/Object_Main.h"
#include "Object/Object_RoomInstances.h"
#include "Object/Object_Target.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Names.h"

namespace {

// One piece of program text, its parse tree and the bytecode made from it. Compile fills all of
// it; code stays null until that succeeds. The units in g_scripts are kept for the whole process,
// while VMBench_Run frees the one it makes.
struct Unit {
  SourceUnit source;
  VMBuffer* code = nullptr;
};

// Latched by the first compile or run error, so one fault prints one message instead of a cascade.
// Compile and each benchmark iteration clear it before they start.
bool g_error = false;
// Every script a program may call, by name (index 100000 + its place).
struct Script {
  const char* name;
  const char* source;
  // Empty until SetUp compiles source into it. ScriptBytecode hands its code to the machine, so it
  // must not be freed while programs can still run.
  Unit unit;
};
// The place in this table fixes a script's index: fib is 100000, scr_touch 100001, scr_queens
// 100002. Names are looked up here and not among compiled units, so a script may call itself or
// one further down. The globals a script uses are the caller's to prepare: scr_queens with n = 8
// reads global.qd2 at row - c + n, from 1 to 15, so those cells must be set first.
Script g_scripts[] = {
    {"fib", "if argument0 < 2 return argument0; return fib(argument0 - 1) + fib(argument0 - 2)", {}},
    {"scr_touch", "hits += 1", {}},
    {"scr_queens",
     "var row, n, c, count; row = argument0; n = argument1; if (row == n) return 1; count = 0;"
     "for (c = 0; c < n; c += 1) {"
     "  if (global.qcol[c] == 0) if (global.qd1[row + c] == 0) if (global.qd2[row - c + n] == 0) {"
     "    global.qcol[c] = 1; global.qd1[row + c] = 1; global.qd2[row - c + n] = 1;"
     "    count += scr_queens(row + 1, n);"
     "    global.qcol[c] = 0; global.qd1[row + c] = 0; global.qd2[row - c + n] = 0;"
     "  }"
     "}"
     "return count;",
     {}},
    {"scr_hanoi",
     "if (argument0 == 0) return 0; var m; m = scr_hanoi(argument0 - 1, argument1, argument3, argument2);"
     "global.hsum += argument1 * 3 + argument2;"
     "return m + 1 + scr_hanoi(argument0 - 1, argument3, argument2, argument1);",
     {}},
    {"scr_permute",
     "var n, k, t; n = argument0; global.pctr += 1;"
     "if (n != 1) {"
     "  scr_permute(n - 1);"
     "  for (k = n - 1; k >= 1; k -= 1) {"
     "    t = global.perm[n]; global.perm[n] = global.perm[k]; global.perm[k] = t;"
     "    scr_permute(n - 1);"
     "    t = global.perm[n]; global.perm[n] = global.perm[k]; global.perm[k] = t;"
     "  }"
     "}"
     "return 0;",
     {}},
    {"scr_make",
     "var n; if (argument0 == 0) { n[1] = 0; n[0] = 0; return n; }"
     "n[1] = scr_make(argument0 - 1); n[0] = scr_make(argument0 - 1); return n;",
     {}},
    {"scr_check",
     "var t; t = argument0; if (is_array(t[0])) return 1 + scr_check(t[0]) + scr_check(t[1]); return 1;", {}},
    {"scr_idle", "count += 1; global.hold = (global.hold * 5 + 1) mod 1024; return 0;", {}},
    {"scr_worker", "work = (work + global.hold) mod 977; count += 1; global.packets += 1; return 1;", {}},
    {"scr_handler", "if (global.packets > 0) { global.packets -= 1; done += 1; } count += 1; return 2;", {}},
    {"scr_device", "state = 1 - state; count += 1; return 3;", {}},
    // The instance programs' scripts: each object an instance of the room,
    // reached through its id.
    {"scr_body",
     "var b; b = instance_create(0, 0, obj_body);"
     "b.px = argument0; b.py = argument1; b.pz = argument2; b.vx = argument3; b.vy = argument4; b.vz = argument5;"
     "b.mass = argument6; return b;",
     {}},
    {"scr_rt_task",
     "var t; t = instance_create(0, 0, obj_task); t.kind = argument0; t.queue = noone; t.count = 0; t.sum = 0;"
     "t.toggle = 0; t.seed = 1; t.next = noone; return t;",
     {}},
    {"scr_rt_send",
     "var p, t, q; p = argument0; t = argument1; p.link = noone;"
     "if (t.queue == noone) { t.queue = p; } else { q = t.queue; while (q.link != noone) q = q.link; q.link = p; }",
     {}},
    {"scr_rt_take", "var t, p; t = argument0; p = t.queue; t.queue = p.link; return p;", {}},
    {"scr_rt_idle", "var t; t = argument0; t.count += 1; t.seed = (t.seed * 5 + 1) mod 1024; return 0;", {}},
    {"scr_rt_work",
     "var t, p, h; t = argument0; p = scr_rt_take(t); t.count += 1; p.datum = (p.datum + t.count) mod 26;"
     "if (t.toggle == 0) h = t.h1; else h = t.h2; t.toggle = 1 - t.toggle; scr_rt_send(p, h); return 1;",
     {}},
    {"scr_rt_handle",
     "var t, p; t = argument0; p = scr_rt_take(t); t.count += 1; t.sum += p.datum; scr_rt_send(p, t.device);"
     "return 2;",
     {}},
    {"scr_rt_device",
     "var t, p; t = argument0; p = scr_rt_take(t); t.count += 1; t.sum = (t.sum + p.datum * 3) mod 10007;"
     "scr_rt_send(p, t.worker); return 3;",
     {}},
    {"scr_tree_make",
     "var t; t = instance_create(0, 0, obj_tree); t.val = argument0;"
     "if (argument0 > 0) { t.left = scr_tree_make(argument0 - 1); t.right = scr_tree_make(argument0 - 1); }"
     "else { t.left = noone; t.right = noone; }"
     "return t;",
     {}},
    {"scr_tree_sum",
     "var t; t = argument0; if (t.left == noone) return t.val;"
     "return t.val + scr_tree_sum(t.left) + scr_tree_sum(t.right);",
     {}},
};
constexpr int32_t kScriptCount = static_cast<int32_t>(sizeof g_scripts / sizeof g_scripts[0]);
// Sized once in SetUp. InstanceList gives out the addresses of the elements, so neither vector may
// grow or shrink while a program runs.
std::vector<InstanceHead> g_instances;  // object 0
std::vector<InstanceHead> g_tasks;      // object 1
// Self and other of every benchmark program. It is only an InstanceHead passed as a CObjInstance,
// so code that receives it must not touch anything beyond the head.
InstanceHead g_self = {nullptr, nullptr};
// The objects of the instance programs: real objects of the runner (after
// two that stand for objects 0 and 1), whose instances live in a room.
const char* const kRoomObjects[] = {"obj_body", "obj_node", "obj_task", "obj_packet", "obj_ball", "obj_tree", "obj_unit"};
// Place in kRoomObjects plus this gives the object's index: obj_body is 2, obj_node 3, and
// obj_unit, the last, 8.
constexpr int32_t kFirstRoomObject = 2;

// Tells the bare heads of this file from the runner's real instances by address alone, without
// reading through the pointer, so it also works for a pointer whose instance is gone.
bool IsBenchHead(CObjInstance* inst) {
  auto in = [inst](std::vector<InstanceHead>& v) {
    auto* p = reinterpret_cast<InstanceHead*>(inst);
    return !v.empty() && p >= v.data() && p < v.data() + v.size();
  };
  return reinterpret_cast<InstanceHead*>(inst) == &g_self || in(g_instances) || in(g_tasks);
}

void ReportError(CCode*, int32_t position, const char* message) {
  if (!g_error) std::fprintf(stderr, "at %d: %s\n", position, message);
  g_error = true;
}
bool ErrorPending() { return g_error; }
void ClearError() { g_error = false; }
// The table is searched first, so a script here hides a runner function of the same name; other
// names go on to the runner.
bool FindFunction(const char* name, int32_t* index) {
  for (int i = 0; i < kScriptCount; ++i)
    if (std::strcmp(name, g_scripts[i].name) == 0) return (*index = 100000 + i), true;
  return Code_RunnerServices()->findFunction(name, index);
}
// Scripts have no count to report: the table mixes ones called with no argument (scr_touch) and
// with seven (scr_body).
int32_t ArgCount(int32_t index) { return index >= 100000 ? -1 : Code_RunnerServices()->functionArgCount(index); }
// Takes the place in g_scripts, from 0, and not the index from 100000 that FindFunction returns.
// The code handed out is null if that script failed to compile.
int32_t ScriptBytecode(int32_t script, VMCode* out) {
  if (script < 0 || script >= kScriptCount) return -1;
  *out = VMCode{g_scripts[script].unit.code, nullptr, nullptr, g_scripts[script].name};
  return 1;
}
bool InstanceIsLive(CObjInstance* inst) {
  return IsBenchHead(inst) || Code_RunnerServices()->instanceIsLive(inst);
}
// Objects 0 and 1 are answered from the two vectors, and other targets by the runner. The array is
// newly allocated on each call, but the heads it points to still belong to the vectors. An empty
// list gives null and 0.
int32_t InstanceList(int32_t target, CObjInstance*** out) {
  *out = nullptr;
  if (target != 0 && target != 1) return Code_RunnerServices()->instanceList(target, out);
  std::vector<InstanceHead>* list = target == 0 ? &g_instances : &g_tasks;
  if (list->empty()) return 0;
  *out = static_cast<CObjInstance**>(MEM_ALLOC(sizeof(CObjInstance*) * list->size()));
  for (size_t i = 0; i < list->size(); ++i) (*out)[i] = reinterpret_cast<CObjInstance*>(&(*list)[i]);
  return static_cast<int32_t>(list->size());
}
// Turns an object's name into its index as a real, so obj_task gives 4. This holds only because
// SetUp adds objects until the runner has at least nine, indices 0 to 8.
bool ResolveConstant(const char* name, ScriptValue* out) {
  for (int32_t k = 0; k < static_cast<int32_t>(sizeof kRoomObjects / sizeof kRoomObjects[0]); ++k)
    if (std::strcmp(name, kRoomObjects[k]) == 0) return *out = Value_MakeReal(kFirstRoomObject + k), true;
  return Code_RunnerServices()->resolveConstant(name, out);
}
// Run errors arrive here without a position; they share the latch with ReportError.
void MachineError(const char* text) {
  if (!g_error) std::fprintf(stderr, "%s\n", text);
  g_error = true;
}

// The runner's services with some entries replaced. The replacements fall back to
// Code_RunnerServices() and not to this table, where they would call themselves without end. Its
// address is given to Code_SetServices, so it has to outlive SetUp.
CodeServices g_services;

// False when either the parse or the code generation fails. The error flag is cleared first so
// that an earlier program's error does not count against this one.
bool Compile(Unit* unit, const char* text) {
  unit->source.text = text;
  g_error = false;
  if (!Bench_Compile(&unit->source)) return false;
  unit->code = Code_Gen_Compile(&unit->source.root, true);
  return unit->code != nullptr;
}

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  Variable_Arguments_Register();
  ScriptValue constant = Value_MakeReal(0);
  // Each group is registered only if one name from it cannot be found yet, so that a world already
  // set up in this process is not registered twice.
  if (!Code_Constant_ResolveName("global", &constant)) Code_Constant_Init();
  int32_t found;
  if (!Code_Function_Find("string", &found)) Function_String_Register();
  if (!Code_Function_Find("sqrt", &found)) Function_MathMore_Register();
  if (!Code_Function_Find("is_array", &found)) Function_Array_Register();
  if (!Code_Function_Find("instance_create", &found)) Function_Instance_Register();
  // The room of the instance programs.
  while (Object_Count() < kFirstRoomObject + static_cast<int32_t>(sizeof kRoomObjects / sizeof kRoomObjects[0]))
    Object_Add();
  Object_BuildEventLists();
  Run_SetRoom(new CGameRoom);
  Object_InstallTargetServices();
  // Copies the table as it stands now, so services installed in the runner's table after this line
  // would not reach the programs.
  g_services = *Code_RunnerServices();
  g_services.resolveConstant = ResolveConstant;
  g_services.unitText = SourceUnit::Text;
  g_services.reportError = ReportError;
  g_services.errorPending = ErrorPending;
  g_services.clearError = ClearError;
  g_services.findFunction = FindFunction;
  g_services.functionArgCount = ArgCount;
  g_services.scriptBytecode = ScriptBytecode;
  g_services.instanceIsLive = InstanceIsLive;
  g_services.instanceList = InstanceList;
  // Has to come before the scripts are compiled, since they name each other and the room's
  // objects, which only the replaced lookups know.
  Code_SetServices(&g_services);
  VM_SetErrorHandler(MachineError);
  for (Script& s : g_scripts)
    if (!Compile(&s.unit, s.source)) std::fprintf(stderr, "%s does not compile\n", s.name);
  g_instances.assign(10000, InstanceHead{nullptr, nullptr});
  const int32_t hits = Code_Variable_FindOrAdd("hits");
  ScriptValue zero = Value_MakeReal(0);
  // scr_touch does hits += 1, which needs a value to start from. The count is not reset between
  // runs and keeps growing, so no program should expect a fixed value of it.
  for (InstanceHead& inst : g_instances) Variable_SetValue(reinterpret_cast<CObjInstance*>(&inst), hits, ARRAY_INDEX_NONE, &zero);
  g_tasks.assign(40, InstanceHead{nullptr, nullptr});
  const int32_t kind = Code_Variable_FindOrAdd("kind");
  // Kinds run 0, 1, 2, 3, 0, ... through the list, ten tasks of each.
  for (size_t i = 0; i < g_tasks.size(); ++i) {
    ScriptValue k = Value_MakeReal(static_cast<double>(i % 4));
    Variable_SetValue(reinterpret_cast<CObjInstance*>(&g_tasks[i]), kind, ARRAY_INDEX_NONE, &k);
  }
}

}  // namespace

// Compilation stays outside the timed loop. Each iteration drops the previous result, so only the
// last one is checked after the loop. An expectedLength of 0 means a real is expected, which also
// means an empty string cannot be asked for.
void VMBench_Run(benchmark::State& state, const char* text, double expected, size_t expectedLength) {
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
    CObjInstance* self = reinterpret_cast<CObjInstance*>(&g_self);
    VM_Exec("bench", self, self, unit.code, &result, nullptr, nullptr);
    // The instances a program destroyed are freed as a frame's end frees them.
    Room_FreeRemovedInstances();
    if (g_error) state.SkipWithError("run failed");
  }
  // The real is compared exactly, without tolerance, so a program has to return a value that is
  // reproducible to the last bit, for instance by rounding with floor.
  if (expectedLength ? !(result.Kind() == VALUE_STRING && result.str && std::strlen(result.str) == expectedLength)
                     : !(result.Kind() == VALUE_REAL && result.real == expected)) {
    std::fprintf(stderr, "the result: kind %u, %.17g\n", result.Kind(), result.real);
    state.SkipWithError("wrong result");
  }
  ReleaseValue(&result);
  delete unit.code;
  CodeNode_Free(&unit.source.root);
}

namespace {

// With calls ending at arguments below 2, fib(30) makes 2,692,537 calls, so script call and return
// dominate.
void BM_VM_Fib30(benchmark::State& state) { VMBench_Run(state, "return fib(30)", 832040); }
BENCHMARK(BM_VM_Fib30)->Unit(benchmark::kMillisecond);

void BM_VM_ArithmeticLoop10M(benchmark::State& state) {
  // The sum of 2i - 1 for i below 10^7 is 10^14 - 2 * 10^7. It stays below 2^53, so every partial
  // sum is exact in a double.
  VMBench_Run(state, "var i, s; s = 0; for (i = 0; i < 10000000; i += 1) { s = s + i * 2 - 1 } return s", 99999980000000.0);
}
BENCHMARK(BM_VM_ArithmeticLoop10M)->Unit(benchmark::kMillisecond);

void BM_VM_StringBuilding(benchmark::State& state) {
  // 20,000 pieces of two characters give the length 40,000; the 0 before it is ignored once a
  // length is given.
  VMBench_Run(state, "var s, i; s = \"\"; for (i = 0; i < 20000; i += 1) { s += \"ab\" } return s", 0, 40000);
}
BENCHMARK(BM_VM_StringBuilding)->Unit(benchmark::kMillisecond);

// The numbers 0 to 199,999 joined into one text by s += string(i)
// (1,088,890 characters).
void BM_VM_JoinNumbers200k(benchmark::State& state) {
  // The length by digits: 10 + 90 * 2 + 900 * 3 + 9,000 * 4 + 90,000 * 5 + 100,000 * 6 =
  // 1,088,890.
  VMBench_Run(state, "var s, i; s = \"\"; for (i = 0; i < 200000; i += 1) { s += string(i) } return s", 0, 1088890);
}
BENCHMARK(BM_VM_JoinNumbers200k)->Unit(benchmark::kMillisecond);
// The same join written s = s + string(i).
void BM_VM_JoinNumbers200kByPlus(benchmark::State& state) {
  VMBench_Run(state, "var s, i; s = \"\"; for (i = 0; i < 200000; i += 1) { s = s + string(i) } return s", 0, 1088890);
}
BENCHMARK(BM_VM_JoinNumbers200kByPlus)->Unit(benchmark::kMillisecond);

void BM_VM_ArrayFillAndSum(benchmark::State& state) {
  // Each index adds 1,000 * 499,500 over the grid, and the two together give 999,000,000.
  VMBench_Run(state,
      "var a, i, j, s; for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) a[i, j] = i + j; "
      "s = 0; for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) s += a[i, j]; return s",
      999000000.0);
}
BENCHMARK(BM_VM_ArrayFillAndSum)->Unit(benchmark::kMillisecond);

void BM_VM_WithLoopCallingAScript(benchmark::State& state) {
  // globalvar makes n one shared counter; otherwise n inside the with-block would belong to each
  // instance. Setting it to 0 first keeps iterations independent, and the result is the number of
  // instances of object 0.
  VMBench_Run(state, "globalvar n; n = 0; with 0 { scr_touch(); n += 1 } return n", 10000);
}
BENCHMARK(BM_VM_WithLoopCallingAScript)->Unit(benchmark::kMillisecond);

}  // namespace
