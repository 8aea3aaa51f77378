// The instance and collision queries of a bare runner in a room that grows
// with its instances (the same number of them on every 48 x 48 pixels):
// every instance moves, and in its step switches a partner off and on again
// by id, then asks each query once (collision_point, _rectangle, _circle,
// _ellipse and _line, place_meeting, place_free, place_empty,
// instance_position, instance_place, instance_nearest and _furthest,
// move_contact_solid over a few pixels); the collision pass raises the
// events of two objects' meetings. A built-in this runner lacks is left
// out (the counter "queries" says how many each instance asks). The cost
// of a step per instance should stay flat from 1,000 to 16,000 instances.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Record.h"
#include "Function/Function_Instance.h"
#include "Function/Function_Motion.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Step.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Value/Value_Main.h"

namespace {

constexpr int kSpacing = 48;  // pixels of room side per instance, squared

int64_t s_found = 0;   // query answers that named an instance
int64_t s_meetings = 0;
int32_t s_first = 0;   // the first instance id
int32_t s_count = 0;
double s_side = 0;     // the room's side in pixels
int32_t s_objA = -1, s_objB = -1;

// A built-in by name and the arguments of one call.
struct Query {
  BuiltinRoutine routine = nullptr;
  int argc = 0;
};
std::vector<Query> s_queries;

struct QueryCall {
  const char* name;
  int argc;
};
// Each call's arguments come from the instance; see Ask.
constexpr QueryCall kCalls[] = {
    {"instance_deactivate_object", 1}, {"instance_activate_object", 1}, {"collision_point", 5},
    {"collision_rectangle", 7},        {"collision_circle", 6},         {"collision_ellipse", 7},
    {"collision_line", 7},             {"place_meeting", 3},            {"place_free", 2},
    {"place_empty", 2},                {"instance_position", 3},        {"instance_place", 3},
    {"instance_nearest", 3},           {"instance_furthest", 3},        {"move_contact_solid", 2},
};

void Ask(CObjInstance* self, int which, ScriptValue* args) {
  const double x = self->x, y = self->y;
  const double partner = double(s_first + (self->id - s_first + 1) % s_count);
  const double target = (self->id & 1) ? s_objA : s_objB;
  double a[7] = {};
  switch (which) {
    case 0:
    case 1: a[0] = partner; break;
    case 2: a[0] = x + 20, a[1] = y + 4, a[2] = target, a[3] = 0, a[4] = 1; break;
    case 3: a[0] = x - 24, a[1] = y - 8, a[2] = x + 24, a[3] = y + 8, a[4] = target, a[5] = 0, a[6] = 1; break;
    case 4: a[0] = x + 8, a[1] = y + 8, a[2] = 24, a[3] = target, a[4] = 0, a[5] = 1; break;
    case 5: a[0] = x - 20, a[1] = y - 20, a[2] = x + 36, a[3] = y + 36, a[4] = target, a[5] = 1, a[6] = 1; break;
    case 6: a[0] = x, a[1] = y, a[2] = x + 60, a[3] = y + 30, a[4] = target, a[5] = 0, a[6] = 1; break;
    case 7: a[0] = x + 4, a[1] = y, a[2] = target; break;
    case 8: a[0] = x, a[1] = y + 2; break;
    case 9: a[0] = x - 2, a[1] = y; break;
    case 10: a[0] = x + 30, a[1] = y, a[2] = target; break;
    case 11: a[0] = x, a[1] = y + 4, a[2] = target; break;
    case 12:
    case 13: a[0] = x, a[1] = y, a[2] = target; break;
    case 14: a[0] = double((self->id * 7) % 360), a[1] = 3; break;
  }
  for (int k = 0; k < kCalls[which].argc; ++k) Value_SetReal(&args[k], a[k]);
}

// The step event: each query once, then back inside the room.
void AskAll(CObjInstance** self, CObjInstance** other) {
  CObjInstance* me = *self;
  ScriptValue args[7];
  for (size_t q = 0; q < s_queries.size(); ++q) {
    if (!s_queries[q].routine) continue;
    Ask(me, int(q), args);
    ScriptValue result = Value_MakeUndefined();
    s_queries[q].routine(&result, me, *other, s_queries[q].argc, args);
    if (result.Kind() == VALUE_REAL && result.real >= INSTANCE_ID_FIRST) ++s_found;
    ReleaseValue(&result);
  }
  if (me->x < 0 || me->x > s_side) Motion_SetHspeed(me, -me->hspeed);
  if (me->y < 0 || me->y > s_side) Motion_SetVspeed(me, -me->vspeed);
}

void Meet(CObjInstance**, CObjInstance**) { ++s_meetings; }

// n instances of two objects (B a child of A; A solid, with a collision
// event with B) spread evenly, with small speeds in all directions.
struct QueryWorld {
  explicit QueryWorld(int n) {
    Function_Instance_Register();
    Function_Motion_Register();
    Function_Collision_Register();
    s_queries.clear();
    for (const QueryCall& c : kCalls) {
      int index = -1;
      Query q;
      if (Code_Function_Find(c.name, &index)) q = Query{Code_Function_Get(index)->routine, c.argc};
      s_queries.push_back(q);
    }
    const int32_t sprite = Sprite_AddEmpty();
    CSprite* s = Sprite_Data(sprite);
    s->m_frameCount = 1;
    s->m_width = s->m_height = 16;
    s->m_bboxLeft = s->m_bboxTop = 0;
    s->m_bboxRight = s->m_bboxBottom = 15;
    s_objA = Object_Add();
    s_objB = Object_Add();
    CGameObject* a = Object_Get(s_objA);
    CGameObject* b = Object_Get(s_objB);
    b->m_parent = s_objA;
    a->m_sprite = b->m_sprite = sprite;
    a->m_flags |= 1;  // solid
    Object_LinkParents();
    step = new CCode(CODE_PROGRAM, nullptr, "Object_bench_Step_0");
    step->m_nativeEvent = AskAll;
    meet = new CCode(CODE_PROGRAM, nullptr, "Object_bench_Collision");
    meet->m_nativeEvent = Meet;
    auto* ev = new CEvent;
    ev->m_code = step;
    a->SetEvent(EVENT_STEP, STEP_NORMAL, ev);
    ev = new CEvent;
    ev->m_code = meet;
    a->SetEvent(EVENT_COLLISION, s_objB, ev);
    Object_BuildEventLists();
    Run_SetRoom(new CGameRoom);
    const int side = int(std::ceil(std::sqrt(double(n))));
    s_side = double(side) * kSpacing;
    Run_Room->m_width = int32_t(s_side);
    Run_Room->m_height = int32_t(s_side);
    s_first = Instance_LastId + 1;
    s_count = n;
    uint32_t r = 12345;
    auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < n; ++i) {
      const float x = float((i % side) * kSpacing + int(next() % 32));
      const float y = float((i / side) * kSpacing + int(next() % 32));
      CObjInstance* inst = Instance_CreateWithId(x, y, (i % 3) ? s_objA : s_objB, Instance_TakeId());
      Motion_SetHspeed(inst, double(int(next() % 21) - 10) / 10);
      Motion_SetVspeed(inst, double(int(next() % 21) - 10) / 10);
    }
  }
  ~QueryWorld() {
    Room_FreeLive();
    Instance_FreeAll();
    Object_Free();
    Sprite_Free();
    Code_Function_Free();
    delete step;
    delete meet;
  }
  CCode* step;
  CCode* meet;
};

}  // namespace

static void BM_QueriesPerInstance(benchmark::State& state) {
  const int n = int(state.range(0));
  QueryWorld world(n);
  for (auto _ : state) DoAStep();
  benchmark::DoNotOptimize(s_found);
  benchmark::DoNotOptimize(s_meetings);
  int asked = 0;
  for (const Query& q : s_queries) asked += q.routine != nullptr;
  state.counters["queries"] = asked;
  state.counters["per_instance"] =
      benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueriesPerInstance)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);
