// The motion pass over 10,000 moving instances (with friction and
// gravity), and the collision pass of one pair of objects with 500
// instances each spread over a room (250,000 pairs a step for a walk of
// the lists; the spatial index tests only those near each other).
#include <benchmark/benchmark.h>

#include "Code/Code_Record.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Object/Object_Motion.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

int64_t s_hits = 0;
void CountingCollision(CObjInstance**, CObjInstance**) { ++s_hits; }

struct MotionWorld {
  explicit MotionWorld(int perObject) {
    const int32_t sprite = Sprite_AddEmpty();
    CSprite* s = Sprite_Data(sprite);
    s->m_frameCount = 1;
    s->m_width = s->m_height = 16;
    s->m_bboxLeft = s->m_bboxTop = 0;
    s->m_bboxRight = s->m_bboxBottom = 15;
    a = Object_Add();
    b = Object_Add();
    code = new CCode(CODE_PROGRAM, nullptr, "Object_bench_Collision");
    code->m_nativeEvent = CountingCollision;
    auto* ev = new CEvent;
    ev->m_code = code;
    Object_Get(a)->SetEvent(EVENT_COLLISION, b, ev);
    Object_Get(a)->m_sprite = Object_Get(b)->m_sprite = sprite;
    Object_BuildEventLists();
    Run_SetRoom(new CGameRoom);
    for (int i = 0; i < perObject * 2; ++i) {
      CObjInstance* inst =
          Instance_CreateWithId(float((i * 37) % 1280), float((i * 53) % 720), i % 2 ? b : a, 100000 + i);
      Motion_SetDirection(inst, i % 360);
      Motion_SetSpeed(inst, 1 + i % 3);
      inst->friction = 0.01f;
      inst->gravity = 0.02f;
    }
  }
  ~MotionWorld() {
    Room_FreeLive();
    Instance_FreeAll();
    Object_Free();
    Sprite_Free();
    delete code;
  }
  int32_t a, b;
  CCode* code;
};

}  // namespace

static void BM_MotionPassOf10000Instances(benchmark::State& state) {
  MotionWorld world(5000);
  for (auto _ : state) HandleInstanceMovement(false);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_MotionPassOf10000Instances)->Unit(benchmark::kMicrosecond);

static void BM_CollisionPass500By500(benchmark::State& state) {
  MotionWorld world(500);
  for (auto _ : state) HandleCollision();
  benchmark::DoNotOptimize(s_hits);
  state.counters["pairs/s"] = benchmark::Counter(double(state.iterations()) * 250000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CollisionPass500By500)->Unit(benchmark::kMicrosecond);
