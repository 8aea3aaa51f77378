// Loading the game's stage (the content tool's TestStage/Area01: its three
// sprite lists, their pictures and every block, tile and background layer)
// in the started game: cold, with every picture loaded and unscrambled, as
// the set-up room does, and warm, every picture a cache hit, as the play
// room does.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Bench_Game.h"
#include "Game_Builtins.h"
#include "Game_Names.h"
#include "Object/Object_InstanceLife.h"
#include "Platform/Console.h"
#include "Session/Session_CommandLine.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Loop.h"
#include "Run/Run_Main.h"

namespace {

void Prepare(CObjInstance** self) {
  CObjInstance* o = *self;
  using namespace cvx;
  Global(game::global::rootDir) = VX_GAME_ROOT_DIR;
  // Pictures are unscrambled through a temporary file in the temporary folder.
  static char temp[] = "/tmp/vx_bench_stage_XXXXXX";
  static const bool made = mkdtemp(temp) != nullptr && std::atexit([] { rmdir(temp); }) == 0;
  if (made) Global(game::global::tempDir) = temp;
  if (!Exists(self, &o, Global(game::global::MapCacheObject)))
    Global(game::global::MapCacheObject) = Create(0, 0, game::object::objMapCache);
  Global(game::global::MapTileList) = Builtin(self, &o, vxf_ds_list_create);
  for (int i = 0; i < 8; ++i) {
    Elem(Global(game::global::background_offsetx), i) = 0;
    Elem(Global(game::global::background_offsety), i) = 0;
    Elem(Global(game::global::background_scrollx), i) = 1;
    Elem(Global(game::global::background_scrolly), i) = 1;
  }
}

// Removes the stage's elements and records, so the next load starts clean.
void Clear(CObjInstance** self) {
  CObjInstance* host = *self;
  CObjInstance* o = host;
  for (cvx::With w(self, &o, game::object::objBlockBase); w; w.Next()) cvx::Destroy(self);
  for (cvx::With w(self, &o, game::object::objMapData); w; w.Next()) cvx::Destroy(self);
  Run_TurnFrame();
}

void StageLoad(benchmark::State& state, bool cold) {
  static BenchGame g;
  dbg_csol.SetEchoToStdout(std::getenv("VX_BENCH_TRACE") != nullptr);
  if (!g.running && !g.Start()) {
    state.SkipWithError("the game does not start");
    return;
  }
  CObjInstance* host = Instance_Find(int32_t(cvx::Create(0, 0, game::object::objCamera)));
  CObjInstance* s = host;
  CObjInstance* o = host;  // self and other apart: a with-block swaps them
  Prepare(&s);
  double tiles = 0;
  for (auto _ : state) {
    if (cold) cvx::Global(game::global::MapCacheObject) = cvx::Create(0, 0, game::object::objMapCache);
    cvx::Local rec = cvx::Call(cvx_Script_loadMapData, &s, &o, "TestStage/Area01.dat");
    benchmark::DoNotOptimize(rec);
    state.PauseTiming();
    tiles = cvx::Num(cvx::Builtin(&s, &o, vxf_ds_list_size, cvx::Global(game::global::MapTileList)));
    Clear(&s);
    state.ResumeTiming();
  }
  state.counters["tiles"] = tiles;
}

void BM_StageLoad_Cold(benchmark::State& state) { StageLoad(state, true); }
void BM_StageLoad_Warm(benchmark::State& state) { StageLoad(state, false); }

}  // namespace

BENCHMARK(BM_StageLoad_Cold)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_StageLoad_Warm)->Unit(benchmark::kMillisecond)->Iterations(8);
