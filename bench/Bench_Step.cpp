// The event passes over many instances: a step event dispatched to 10,000
// instances (events per second), a whole step of a room of 10,000, the
// cost per instance of a whole step of moving instances from 10,000 to
// 100,000 (which should stay flat as the room grows), and a whole step of
// 50,000 sprites that move and turn back at the room's edges in their
// boundary event (the bunnymark's work without drawing).
#include <benchmark/benchmark.h>

#include "Code/Code_Record.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_Event.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Step.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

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
    Run_SetRoom(new CGameRoom);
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

namespace {

// Turns back at the room's edges, as the bunnymark's boundary event does.
void Bounce(CObjInstance** self, CObjInstance**) {
  CObjInstance* i = *self;
  if ((i->x < 0 && i->hspeed < 0) || (i->x > 1276 && i->hspeed > 0)) Motion_SetHspeed(i, -i->hspeed);
  if ((i->y < 0 && i->vspeed < 0) || (i->y > 716 && i->vspeed > 0)) Motion_SetVspeed(i, -i->vspeed);
}

struct BounceWorld {
  explicit BounceWorld(int n) {
    const int32_t sprite = Sprite_AddEmpty();
    CSprite* s = Sprite_Data(sprite);
    s->m_frameCount = 1;
    s->m_width = s->m_height = 4;
    s->m_bboxLeft = s->m_bboxTop = 0;
    s->m_bboxRight = s->m_bboxBottom = 3;
    int32_t object = Object_Add();
    Object_Get(object)->m_sprite = sprite;
    code = new CCode(CODE_PROGRAM, nullptr, "Object_bench_Other_1");
    code->m_nativeEvent = Bounce;
    auto* ev = new CEvent;
    ev->m_code = code;
    Object_Get(object)->SetEvent(EVENT_OTHER, OTHER_BOUNDARY, ev);
    Object_BuildEventLists();
    Run_SetRoom(new CGameRoom);
    Run_Room->m_width = 1280;
    Run_Room->m_height = 720;
    for (int i = 0; i < n; ++i) {
      CObjInstance* inst = Instance_CreateWithId(float((i * 37) % 1276), float((i * 53) % 716), object, 100000 + i);
      Motion_SetHspeed(inst, float(i % 13) / 2 - 3);
      Motion_SetVspeed(inst, float(i % 7) - 3);
    }
  }
  ~BounceWorld() {
    Room_FreeLive();
    Instance_FreeAll();
    Object_Free();
    Sprite_Free();
    delete code;
  }
  CCode* code;
};

}  // namespace

static void BM_BouncingStepOf50000Instances(benchmark::State& state) {
  BounceWorld world(50000);
  for (auto _ : state) DoAStep();
  state.counters["ns/instance"] =
      benchmark::Counter(double(state.iterations()) * 50000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BouncingStepOf50000Instances)->Unit(benchmark::kMicrosecond);
