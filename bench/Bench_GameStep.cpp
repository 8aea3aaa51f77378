// The game's own work on its stage: the player's rig (the first character)
// and ten test enemies around it, with the stage's blocks, tiles, grass,
// wind and effects. One step of every script and the runner's passes
// without drawing, and a whole frame with the draw events, the GL work and
// the present (llvmpipe when run headless), in milliseconds; the draw's
// share is the difference.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

#include "Bench_Game.h"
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

// The game on its stage with the player and ten enemies in view; null when
// it cannot get there.
CObjInstance* Play() {
  static BenchGame g;
  static CObjInstance* player = nullptr;
  static bool tried = false;
  if (tried) return player;
  tried = true;
  dbg_csol.SetEchoToStdout(std::getenv("VX_BENCH_TRACE") != nullptr);
  if (!g.Start()) return nullptr;
  DialogAnswers_SetText("yes\n");  // the first character
  CObjInstance* host = Instance_Find(Instance_Create(0, 0, game::object::objRadar));
  CObjInstance* s = host;
  CObjInstance* o = host;
  Global(game::global::rootDir) = VX_GAME_ROOT_DIR;
  static char temp[] = "/tmp/vx_bench_play_XXXXXX";
  if (mkdtemp(temp)) {
    Global(game::global::tempDir) = temp;
    std::atexit([] { std::system((std::string("rm -rf ") + temp).c_str()); });
  }
  Call(cvx_Script_changeStage, &s, &o, "TestStage/Area01.dat");
  for (int i = 0; i < 20 && Run_RoomIndex != game::room::rmStageMain; ++i) Run_TurnFrame();
  for (int i = 0; i < 5; ++i) Run_TurnFrame();
  player = Instance_Find(ToInt(Global(game::global::PlayerDoll)));
  if (!player) return nullptr;
  // Enemies walk in from both sides; the player outlives the run.
  for (int i = 0; i < 10; ++i)
    Instance_Create(player->x + (i % 2 ? 1 : -1) * (160 + 40 * (i / 2)), player->y - 40, game::object::objTestEnemy);
  Slot(player, game::instance::HP) = 1e9;
  for (int i = 0; i < 30; ++i) Run_TurnFrame();
  return player;
}

void Counters(benchmark::State& state) {
  state.counters["instances"] = Instance_Count();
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
  if (!Play()) return state.SkipWithError("the game does not reach its stage");
  DrawFlag = false;
  for (auto _ : state) DoAStep();
  DrawFlag = true;
  Counters(state);
}

void BM_GameFrame_Whole(benchmark::State& state) {
  if (!Play()) return state.SkipWithError("the game does not reach its stage");
  for (auto _ : state) Run_TurnFrame();
  Counters(state);
}

}  // namespace

BENCHMARK(BM_GameStep_NoDraw)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_GameFrame_Whole)->Unit(benchmark::kMillisecond)->Iterations(300);
