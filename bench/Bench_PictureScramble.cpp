// The scrambling copy of the game's pictures (crypt_sprite_with_name; the
// same copy unscrambles a ".spr" picture into its temporary file when a
// sprite or background is made from it), in the started game, on files of
// 64 KiB (the largest picture the game has), 1 MiB and 8 MiB of random
// bytes: bytes per second.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Bench_Game.h"
#include "Game_Builtins.h"
#include "Game_Names.h"
#include "Object/Object_InstanceLife.h"

namespace {

void BM_PictureScrambleCopy(benchmark::State& state) {
  static BenchGame g;
  if (!g.running && !g.Start()) {
    state.SkipWithError("the game does not start");
    return;
  }
  static char folder[] = "/tmp/vx_bench_scramble_XXXXXX";
  static const bool made = mkdtemp(folder) != nullptr;
  if (!made) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const size_t size = static_cast<size_t>(state.range(0));
  const std::string source = std::string(folder) + "/picture.png", target = std::string(folder) + "/picture.spr";
  std::vector<unsigned char> bytes(size);
  std::mt19937 random(7);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
  if (FILE* f = std::fopen(source.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  CObjInstance* host = Instance_Find(int32_t(cvx::Create(0, 0, game::object::objCamera)));
  CObjInstance* s = host;
  CObjInstance* o = host;
  double written = 0;
  for (auto _ : state) {
    cvx::Local done = cvx::Call(cvx_Script_crypt_sprite_with_name, &s, &o, source.c_str(), target.c_str());
    written = cvx::Num(done);
  }
  state.counters["written"] = written;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  std::remove(source.c_str());
  std::remove(target.c_str());
}

}  // namespace

BENCHMARK(BM_PictureScrambleCopy)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
