// Physics: 1,000 and 5,000 dynamic boxes falling into a container, the
// world's step through the runner (collision categories from the objects'
// events, contacts recorded, events raised, instances placed) against the
// same scene stepped by the library directly. Each run times the first 120
// steps of a fresh scene, so both see the same fall and pile-up.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include "Code/Code_Record.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Main.h"

namespace {

constexpr int kSteps = 120;
constexpr float kScale = 0.1f;  // metres per pixel
constexpr float kHalf = 0.25f;  // a box's half size, metres

int64_t s_events = 0;
void Counting(CObjInstance**, CObjInstance**) { ++s_events; }

// Where box i starts (metres): columns across the container, rows upward.
b2Vec2 BoxAt(int i, int columns) {
  return b2Vec2(1.0f + (i % columns) * 0.6f, 95.0f - (i / columns) * 0.6f);
}
int Columns(int n) { return n <= 1000 ? 40 : 100; }
float Width(int n) { return 2.0f + Columns(n) * 0.6f; }

// The container: a floor and two walls, all boxes, on one static body.
template <class AddBox>
void Container(int n, AddBox add) {
  const float w = Width(n);
  add(w / 2, 100.5f, w / 2, 0.5f);
  add(-0.5f, 50.0f, 0.5f, 50.0f);
  add(w + 0.5f, 50.0f, 0.5f, 50.0f);
}

void Bare(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    b2World world(b2Vec2(0, 10));
    b2BodyDef gd;
    b2Body* ground = world.CreateBody(&gd);
    Container(n, [&](float x, float y, float hx, float hy) {
      b2PolygonShape s;
      const b2Vec2 corners[] = {{x - hx, y - hy}, {x + hx, y - hy}, {x + hx, y + hy}, {x - hx, y + hy}};
      s.Set(corners, 4);
      b2FixtureDef cd;
      cd.shape = &s;
      ground->CreateFixture(&cd);
    });
    b2PolygonShape box;
    box.SetAsBox(kHalf, kHalf);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = 0.5f;
    fd.friction = 0.2f;
    fd.restitution = 0.1f;
    for (int i = 0; i < n; ++i) {
      b2BodyDef bd;
      bd.type = b2_dynamicBody;
      // The runner's way from pixels to metres, so both scenes start alike.
      const b2Vec2 at = BoxAt(i, Columns(n));
      bd.position.Set(float(double(at.x * (1.0f / kScale)) * kScale), float(double(at.y * (1.0f / kScale)) * kScale));
      bd.angle = -0.0f;
      world.CreateBody(&bd)->CreateFixture(&fd);
    }
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) world.Step(1.0f / 60, 10, 10);
    state.PauseTiming();
    double sum = 0;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) sum += b->GetPosition().y;
    state.counters["sum"] = sum;
    state.ResumeTiming();
  }
  state.counters["s/step"] = benchmark::Counter(double(kSteps) * double(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Runner(benchmark::State& state) {
  const int n = int(state.range(0));
  const int32_t boxObject = Object_Add(), wallObject = Object_Add();
  auto* code = new CCode(CODE_PROGRAM, nullptr, "Object_bench_Collision");
  code->m_nativeEvent = Counting;
  for (int32_t other : {boxObject, wallObject}) {
    auto* ev = new CEvent;
    ev->m_code = code;
    Object_Get(boxObject)->SetEvent(EVENT_COLLISION, other, ev);
  }
  Object_BuildEventLists();
  Run_SetRoom(new CGameRoom);
  Run_Room->m_speed = 60;
  for (auto _ : state) {
    state.PauseTiming();
    auto* world = new CPhysicsWorld(kScale, 60);
    const float inverse = 1.0f / kScale;
    CObjInstance* wall = Instance_CreateWithId(0, 0, wallObject, 100000);
    Container(n, [&](float x, float y, float hx, float hy) {
      CPhysicsFixture* f = PhysicsFixture_Create();
      f->SetPolygonShape();
      for (b2Vec2 p : {b2Vec2(x - hx, y - hy), b2Vec2(x + hx, y - hy), b2Vec2(x + hx, y + hy), b2Vec2(x - hx, y + hy)})
        f->AddPoint(p.x, p.y);
      world->BindFixture(f, wall, 0, 0);
      PhysicsFixture_Delete(f->id);
    });
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->SetBoxShape(kHalf, kHalf);
    f->def->density = 0.5f;
    f->def->friction = 0.2f;
    f->def->restitution = 0.1f;
    for (int i = 0; i < n; ++i) {
      const b2Vec2 at = BoxAt(i, Columns(n));
      CObjInstance* box = Instance_CreateWithId(at.x * inverse, at.y * inverse, boxObject, 100001 + i);
      world->BindFixture(f, box, 0, 0);
    }
    PhysicsFixture_Delete(f->id);
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) world->Update(60, false);
    state.PauseTiming();
    double sum = 0;
    for (b2Body* b = world->world->GetBodyList(); b; b = b->GetNext()) sum += b->GetPosition().y;
    state.counters["sum"] = sum;
    delete world;
    Room_FreeLive();
    Instance_FreeAll();
    Run_SetRoom(new CGameRoom);
    Run_Room->m_speed = 60;
    state.ResumeTiming();
  }
  state.counters["s/step"] = benchmark::Counter(double(kSteps) * double(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Room_FreeLive();
  Instance_FreeAll();
  Object_Free();
  delete code;
  benchmark::DoNotOptimize(s_events);
}

}  // namespace

static void BM_PhysicsBoxesBare(benchmark::State& state) { Bare(state); }
// One fresh scene per run (the 5,000-box scene takes seconds to step).
BENCHMARK(BM_PhysicsBoxesBare)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
static void BM_PhysicsBoxesRunner(benchmark::State& state) { Runner(state); }
BENCHMARK(BM_PhysicsBoxesRunner)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The particle layer: 10,000 and 50,000 water particles poured as one block
// into a box, the solve alone timed over 60 steps of a fresh scene.
#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_Particles.h"

namespace {

void Particles(benchmark::State& state) {
  const int n = int(state.range(0));
  const float side = std::sqrt(float(n)) * 0.375f;  // half the block's side at stride 0.75
  for (auto _ : state) {
    state.PauseTiming();
    CPhysicsWorld world(0.1f, 60);
    b2BodyDef bd;
    b2Body* box = world.world->CreateBody(&bd);
    const float w = side * 2 + 4, h = side * 2 + 4;
    for (b2Vec2 c : {b2Vec2(0, h), b2Vec2(-w, 0), b2Vec2(w, 0)}) {
      b2PolygonShape s;
      s.SetAsBox(c.y == 0 ? 1 : w, c.y == 0 ? h : 1, c, 0);
      box->CreateFixture(&s, 0);
    }
    PhysicsParticleSystem* ps = PhysicsParticles_Of(&world);
    b2PolygonShape block;
    block.SetAsBox(side, side);
    PhysicsParticleGroupDef gd;
    gd.position.Set(0, h - side - 2);
    ps->CreateGroup(gd, &block);
    state.ResumeTiming();
    for (int s = 0; s < 60; ++s) ps->Solve(1.0f / 60, b2Vec2(0, 10));
    state.counters["particles"] = ps->Count();
  }
  state.counters["s/step"] = benchmark::Counter(60.0 * double(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

static void BM_PhysicsParticleSolve(benchmark::State& state) { Particles(state); }
BENCHMARK(BM_PhysicsParticleSolve)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
