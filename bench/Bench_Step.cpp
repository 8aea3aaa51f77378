// The event passes over many instances: a step event dispatched to 10,000
// instances (events per second), a whole step of a room of 10,000, and the
// cost per instance of a whole step of moving instances from 10,000 to
// 100,000 (which should stay flat as the room grows).
#include <benchmark/benchmark.h>

#include "Code/Code_Record.h"
#include "Object/Object_Event.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Step.h"

namespace {

int64_t s_counter = 0;
void CountingStep(CObjInstance** self, CObjInstance**) { s_counter += (*self)->id & 1; }

// A room of n instances of one object whose step event is a compiled
// function (and a parent object that has the begin step, as games have).
struct StepWorld {
  explicit StepWorld(int n) {
    int32_t parent = Object_Add();
    int32_t object = Object_Add();
    Object_Get(object)->m_parent = parent;
    Object_LinkParents();
    code = new CCode(CODE_PROGRAM, nullptr, "Object_bench_Step_0");
    code->m_nativeEvent = CountingStep;
    for (int32_t number : {STEP_NORMAL, STEP_BEGIN}) {
      auto* ev = new CEvent;
      ev->m_code = code;
      Object_Get(number == STEP_NORMAL ? object : parent)->SetEvent(EVENT_STEP, number, ev);
    }
    Object_BuildEventLists();
    Run_Room = new CGameRoom;
    for (int i = 0; i < n; ++i) {
      CObjInstance* inst = Instance_CreateWithId(float(i % 640), float(i / 640), object, 100000 + i);
      inst->hspeed = (i & 1) ? 0.5f : -0.5f;  // moved by the motion pass
    }
  }
  ~StepWorld() {
    Room_FreeLive();
    Instance_FreeAll();
    Object_Free();
    delete code;
  }
  CCode* code;
};

}  // namespace

static void BM_StepEventTo10000Instances(benchmark::State& state) {
  StepWorld world(10000);
  for (auto _ : state) HandleStep(STEP_NORMAL);
  benchmark::DoNotOptimize(s_counter);
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["events/s"] = benchmark::Counter(double(state.iterations()) * 10000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepEventTo10000Instances)->Unit(benchmark::kMicrosecond);

static void BM_WholeStepOf10000Instances(benchmark::State& state) {
  StepWorld world(10000);
  for (auto _ : state) DoAStep();
  benchmark::DoNotOptimize(s_counter);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WholeStepOf10000Instances)->Unit(benchmark::kMicrosecond);

static void BM_WholeStepPerInstance(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  StepWorld world(n);
  for (auto _ : state) DoAStep();
  benchmark::DoNotOptimize(s_counter);
  state.counters["ns/instance"] =
      benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeStepPerInstance)->Arg(10000)->Arg(30000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);
