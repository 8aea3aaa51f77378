// The game's own work on its stage: the player's rig (the first character)
// and 10, 40, 160 or 320 test enemies around it, with the stage's blocks,
// tiles, grass, wind and effects. One step of every script and the
// runner's passes without drawing, and a whole frame with the draw events,
// the GL work and the present (llvmpipe when run headless), in
// milliseconds and per enemy (a step that grows with what is on the stage
// keeps its cost per enemy as the count grows); the draw's share is the
// difference.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

#include "Bench_Game.h"
#include "Debug/Debug_Profiler.h"
#include "Game_Names.h"
#include "IO/IO_DialogAnswers.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Platform/Console.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Main.h"
#include "Run/Run_Step.h"

namespace {

using namespace cvx;

// The game on its stage with the player and n enemies walking in from both
// sides, each count on a fresh stage (the room is entered anew, so the
// enemies of another count are gone); null when it cannot get there.
CObjInstance* Play(int enemies) {
  static BenchGame g;
  static bool started = false, failed = false;
  static int current = -1;
  static CObjInstance* player = nullptr;
  if (failed) return nullptr;
  if (current == enemies) return player;
  if (!started) {
    started = true;
    dbg_csol.SetEchoToStdout(std::getenv("VX_BENCH_TRACE") != nullptr);
    if (!g.Start()) {
      failed = true;
      return nullptr;
    }
    Global(game::global::rootDir) = VX_GAME_ROOT_DIR;
    static char temp[] = "/tmp/vx_bench_play_XXXXXX";
    if (mkdtemp(temp)) {
      Global(game::global::tempDir) = temp;
      std::atexit([] { std::system((std::string("rm -rf ") + temp).c_str()); });
    }
  }
  DialogAnswers_SetText("yes\n");  // the first character
  CObjInstance* host = Instance_Find(Instance_Create(0, 0, game::object::objRadar));
  CObjInstance* s = host;
  CObjInstance* o = host;
  Call(cvx_Script_changeStage, &s, &o, "TestStage/Area01.dat");
  for (int i = 0; i < 5 && Run_RoomIndex == game::room::rmStageMain; ++i) Run_TurnFrame();
  for (int i = 0; i < 20 && Run_RoomIndex != game::room::rmStageMain; ++i) Run_TurnFrame();
  for (int i = 0; i < 5; ++i) Run_TurnFrame();
  player = Instance_Find(ToInt(Global(game::global::PlayerDoll)));
  current = enemies;
  if (!player || Run_RoomIndex != game::room::rmStageMain) {
    failed = true;
    return player = nullptr;
  }
  // Enemies walk in from both sides, 40 pixels apart; the player outlives
  // the run. Those beyond the view's margin wait deactivated by the camera.
  for (int i = 0; i < enemies; ++i)
    Instance_Create(player->x + (i % 2 ? 1 : -1) * (160 + 40 * (i / 2)), player->y - 40, game::object::objTestEnemy);
  Slot(player, game::instance::HP) = 1e9;
  for (int i = 0; i < 30; ++i) Run_TurnFrame();
  return player;
}

void Counters(benchmark::State& state) {
  state.counters["instances"] = Instance_Count();
  int enemies = 0, active = 0, activeRigs = 0;
  Instance_ForEach([&](CObjInstance* i) {
    enemies += i->objectIndex == game::object::objTestEnemy;
    active += i->Live();
    activeRigs += i->Live() && i->objectIndex == game::object::objDoll;
  });
  state.counters["enemies"] = enemies;
  state.counters["active"] = active;
  state.counters["active_rigs"] = activeRigs;
  int rigs = 0, parts = 0;
  Instance_ForEach([&](CObjInstance* i) {
    rigs += i->objectIndex == game::object::objDoll;
    parts += i->objectIndex == game::object::objParts;
  });
  state.counters["rigs"] = rigs;
  state.counters["parts"] = parts;
}

// Every script and the runner's passes of a step, drawing switched off.
void BM_GameStep_NoDraw(benchmark::State& state) {
  if (!Play(int(state.range(0)))) return state.SkipWithError("the game does not reach its stage");
  Room_SetDrawFlag(false);
  for (auto _ : state) DoAStep();
  Room_SetDrawFlag(true);
  Counters(state);
  state.counters["per_enemy"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GameFrame_Whole(benchmark::State& state) {
  if (!Play(int(state.range(0)))) return state.SkipWithError("the game does not reach its stage");
  for (auto _ : state) Run_TurnFrame();
  Counters(state);
  state.counters["per_enemy"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}


// A whole frame split by the profiler's own sections: scripts (the game's
// events and scripts, outermost code units), GL (batch flushes, which the
// application surface's copies to and from the window are timed as, and
// the end of the frame with the present, outermost) and the runner (the
// rest of the frame). Milliseconds a frame; GL time met inside a script
// counts as GL.
struct FrameSplit {
  double scripts = 0, gl = 0;  // microseconds over every recorded frame
};

void SplitWalk(const ProfileNode* nodes, int32_t parent, bool inCode, bool inGl, FrameSplit* s) {
  for (int32_t c = nodes[parent].firstChild; c >= 0; c = nodes[c].nextSibling) {
    const ProfileNode& n = nodes[c];
    const int group = int(n.key >> 28), id = int(n.key & 0x0FFFFFFFu);
    const bool gl = group == PROFILER_GROUP_SECTION && (id == PROFILER_GRAPHICS_FLUSH || id == PROFILER_END_FRAME);
    const bool code = group == PROFILER_GROUP_CODE;
    if (gl && !inGl) {
      s->gl += double(n.total);
      if (inCode) s->scripts -= double(n.total);
    } else if (code && !inCode && !inGl) {
      s->scripts += double(n.total);
    }
    SplitWalk(nodes, c, inCode || code, inGl || gl, s);
  }
}

void BM_GameFrame_Split(benchmark::State& state) {
  if (!Play(int(state.range(0)))) return state.SkipWithError("the game does not reach its stage");
  Profiler_Init(nullptr, 0);
  Profiler_SetEnabled(true);
  for (auto _ : state) Run_TurnFrame();
  const ProfilerView v = Profiler_View();
  FrameSplit s;
  if (v.nodeCount > 0) SplitWalk(v.nodes, 0, false, false, &s);
  const double frames = v.frameCount > 0 ? double(v.frameCount) : 1.0;
  const double frameMs = double(v.totalFrameTime) / frames / 1000.0;
  state.counters["fps"] = frameMs > 0 ? 1000.0 / frameMs : 0.0;
  state.counters["frame_ms"] = frameMs;
  state.counters["scripts_ms"] = s.scripts / frames / 1000.0;
  state.counters["gl_ms"] = s.gl / frames / 1000.0;
  state.counters["runner_ms"] = frameMs - (s.scripts + s.gl) / frames / 1000.0;
  Profiler_Shutdown();
  Counters(state);
}

}  // namespace

// Each count on its fresh stage: the step, then the whole frame.
void EnemyCounts(benchmark::internal::Benchmark* b) {
  for (int n : {10, 40, 160, 320}) b->Arg(n);
}
BENCHMARK(BM_GameStep_NoDraw)->Apply(EnemyCounts)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_GameFrame_Whole)->Apply(EnemyCounts)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_GameFrame_Split)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(300);
