// The event passes over many instances: a step event dispatched to 10,000
// instances (events per second), and a whole step of a room of 10,000.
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
    for (int i = 0; i < n; ++i) Instance_CreateWithId(float(i % 640), float(i / 640), object, 100000 + i);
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
