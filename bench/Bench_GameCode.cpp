// One game event on 10,000 instances per step: it reads and writes 10
// instance variables and 3 built-in variables (x, y, image_alpha) and calls
// 2 built-ins (abs, min). The same work as plain C++ over a struct (the
// floor), as a compiled event on the helper layer (called per instance, and
// through the step pass), and as script source on the tree interpreter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Bench_Source.h"
#include "Code/Code_Compiled.h"
#include "Code/Code_Function.h"
#include "Code/Code_Interp.h"
#include "Code/Code_Phase_Services.h"
#include "Code/Code_Record.h"
#include "Function/Function_Math.h"
#include "Object/Object_Event.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Register.h"
#include "Run/Run_Step.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_State.h"

namespace {

constexpr int kInstances = 10000;
// The enumerators are slot numbers and must keep the order of kSlotNames: World binds slot s to
// kSlotNames[s], so a swapped pair would make CompiledStep and the script update different
// variables.
enum : int32_t { A, B, C, D, E, F, G, H, I, J, SLOTS };
const char* const kSlotNames[SLOTS] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
// World's constructor fills these indices, so CompiledStep must not run before a World exists.
int FN_abs = -1, FN_min = -1;
int32_t v_x = -1, v_y = -1, v_image_alpha = -1;

// ---- the floor: plain C++ over a struct ------------------------------------

struct Plain {
  double a, b, c, d, e, f, g, h, i, j;
  float x, y, alpha;
};

// The order matters, since b to j each read a value written just above. From zeros with alpha 1,
// the first step gives a = 1, b = 1, c = -0.25 and d = 0 + 1 - 0.25 = 0.75; e to j then each come
// to 0.75, and alpha to 0.5.
void PlainStep(Plain& p) {
  p.a += 1;
  p.b = p.b * 0.5 + p.a;
  p.c = p.c - p.b * 0.25;
  p.d = p.d * 0.5 + p.a + p.c;
  p.e = std::abs(p.d - p.e);
  p.f = std::min(p.e, p.f + 100);
  p.g = p.g * 0.5 + p.f + p.x;
  p.h = p.h * 0.5 + p.g;
  p.i = p.i * 0.5 + p.h - p.y;
  p.j = p.j * 0.5 + p.i * p.alpha;
  // 0.01 is a double, so the sum is taken in double and rounded to float only on the store.
  p.x = float(p.x + 0.01);
  p.y = float(p.y - 0.01);
  p.alpha = float(1 - p.alpha * 0.5);
}

// ---- the compiled event ----------------------------------------------------

void CompiledStep(CObjInstance** self, CObjInstance** other) {
  using namespace cvx;
  CObjInstance* me = *self;
  AddAssign(Slot(me, A), 1);
  Slot(me, B) = Num(Slot(me, B)) * 0.5 + Num(Slot(me, A));
  Slot(me, C) = Num(Slot(me, C)) - Num(Slot(me, B)) * 0.25;
  Slot(me, D) = Num(Slot(me, D)) * 0.5 + Num(Slot(me, A)) + Num(Slot(me, C));
  Slot(me, E) = Builtin(self, other, FN_abs, Num(Slot(me, D)) - Num(Slot(me, E)));
  Slot(me, F) = Builtin(self, other, FN_min, Slot(me, E), Num(Slot(me, F)) + 100);
  Slot(me, G) = Num(Slot(me, G)) * 0.5 + Num(Slot(me, F)) + Num(Var(me, v_x));
  Slot(me, H) = Num(Slot(me, H)) * 0.5 + Num(Slot(me, G));
  Slot(me, I) = Num(Slot(me, I)) * 0.5 + Num(Slot(me, H)) - Num(Var(me, v_y));
  Slot(me, J) = Num(Slot(me, J)) * 0.5 + Num(Slot(me, I)) * Num(Var(me, v_image_alpha));
  Var(me, v_x) = Num(Var(me, v_x)) + 0.01;
  Var(me, v_y) = Num(Var(me, v_y)) - 0.01;
  Var(me, v_image_alpha) = 1 - Num(Var(me, v_image_alpha)) * 0.5;
}

// The same statements in the same order as PlainStep and CompiledStep; a change to one must go
// into all three, or the timings no longer compare equal work.
const char* const kSource =
    "a += 1; b = b * 0.5 + a; c = c - b * 0.25; d = d * 0.5 + a + c; e = abs(d - e); f = min(e, f + 100); "
    "g = g * 0.5 + f + x; h = h * 0.5 + g; i = i * 0.5 + h - y; j = j * 0.5 + i * image_alpha; "
    "x = x + 0.01; y = y - 0.01; image_alpha = 1 - image_alpha * 0.5;";

// ---- the interpreted event -------------------------------------------------

bool g_compileError = false;

// Works on a copy of the runner's table, so the four replaced entries leave the runner's own
// untouched.
CodeServices SourceServices() {
  CodeServices s = *Code_RunnerServices();
  s.unitText = SourceUnit::Text;
  s.reportError = [](CCode*, int32_t, const char*) { g_compileError = true; };
  s.errorPending = [] { return g_compileError; };
  s.clearError = [] { g_compileError = false; };
  return s;
}

// A room of 10,000 instances of one object whose step event is the
// compiled event.
struct World {
  // Order counts here: names are registered before they are looked up, the slot count is set
  // before slots are bound, and the event is attached before the event lists are built.
  World() {
    Run_RegisterVariables();
    Function_Math_Register();
    Code_Function_Find("abs", &FN_abs);
    Code_Function_Find("min", &FN_min);
    v_x = Variable_BuiltIn_Find("x");
    v_y = Variable_BuiltIn_Find("y");
    v_image_alpha = Variable_BuiltIn_Find("image_alpha");
    Variable_Instance_SetSlotCount(SLOTS);
    for (int32_t s = 0; s < SLOTS; ++s) Variable_Instance_BindSlot(s, Code_Variable_FindOrAdd(kSlotNames[s]));
    int32_t object = Object_Add();
    code = new CCode(CODE_PROGRAM, nullptr, "Object_bench_Step_0");
    // Lets the step pass reach CompiledStep through the object's event; the record is given no
    // script source.
    code->m_nativeEvent = CompiledStep;
    auto* ev = new CEvent;
    ev->m_code = code;
    Object_Get(object)->SetEvent(EVENT_STEP, STEP_NORMAL, ev);
    Object_BuildEventLists();
    Run_SetRoom(new CGameRoom);
    // Fills rows 640 wide: instance 1,000 gets x = 1000 % 640 = 360, y = 1000 / 640 = 1 and id
    // 101000.
    for (int i = 0; i < kInstances; ++i)
      instances.push_back(Instance_CreateWithId(float(i % 640), float(i / 640), object, 100000 + i));
  }
  // The code record goes last because the object's event points at it.
  ~World() {
    Room_FreeLive();
    Instance_FreeAll();
    Object_Free();
    Variable_Reset();
    Code_Function_Free();
    delete code;
  }
  bool Valid() const { return FN_abs >= 0 && FN_min >= 0 && v_x >= 0 && v_y >= 0 && v_image_alpha >= 0; }
  CCode* code;
  std::vector<CObjInstance*> instances;
};

void BM_GameEvent_PlainStruct(benchmark::State& state) {
  std::vector<Plain> plain(kInstances, Plain{});
  for (int i = 0; i < kInstances; ++i) plain[i].x = float(i % 640), plain[i].y = float(i / 640), plain[i].alpha = 1;
  for (auto _ : state) {
    for (Plain& p : plain) PlainStep(p);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(plain.data());
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_GameEvent_PlainStruct)->Unit(benchmark::kMicrosecond);

void BM_GameEvent_Compiled(benchmark::State& state) {
  World world;
  // There is no return here: after SkipWithError the timed loop runs zero times, and World's
  // destructor still cleans up.
  if (!world.Valid()) state.SkipWithError("names not found");
  for (auto _ : state) {
    for (CObjInstance* inst : world.instances) {
      // The event takes pointers to instance pointers, so locals are needed; each instance is its
      // own other.
      CObjInstance* self = inst;
      CObjInstance* other = inst;
      CompiledStep(&self, &other);
    }
  }
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_GameEvent_Compiled)->Unit(benchmark::kMicrosecond);

void BM_GameEvent_CompiledThroughStepPass(benchmark::State& state) {
  World world;
  if (!world.Valid()) state.SkipWithError("names not found");
  // Runs the same event as BM_GameEvent_Compiled, so the difference between the two is the cost of
  // the pass around it.
  for (auto _ : state) HandleStep(STEP_NORMAL);
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_GameEvent_CompiledThroughStepPass)->Unit(benchmark::kMicrosecond);

void BM_GameEvent_TreeInterpreter(benchmark::State& state) {
  World world;
  const CodeServices* saved = Code_Services();
  // Static because Code_SetServices is handed its address, which must stay valid while the table
  // is installed.
  static CodeServices services = SourceServices();
  Code_SetServices(&services);
  SourceUnit unit;
  unit.text = kSource;
  // The short circuit leaves the source uncompiled when a name was not found.
  if (!world.Valid() || !Bench_Compile(&unit)) state.SkipWithError("compile failed");
  ScriptValue result = Value_MakeUndefined();
  for (auto _ : state) {
    for (CObjInstance* inst : world.instances)
      if (!Code_Interp_Run(inst, inst, unit.Code(), &unit.root, true, &result)) state.SkipWithError("run failed");
  }
  ReleaseValue(&result);
  CodeNode_Free(&unit.root);
  Code_SetServices(saved == Code_RunnerServices() ? nullptr : saved);
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_GameEvent_TreeInterpreter)->Unit(benchmark::kMicrosecond);

}  // namespace
