/*
 * Times small base routines one at a time: hash lookup, string joining, UTF-8 length, CRC-32 and
 * random reals. Each benchmark stands alone and prepares its input before the timed loop. Results
 * go through DoNotOptimize so that the calls are not removed as unused.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Base/Base_Digest.h"
#include "Base/Base_Random.h"
#include "Base/Base_String.h"
#include "Base/Base_UTF8.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Hash.h"

// Lookups in a table of the physics fixture table's size.
static void BM_HashFind(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Hash<int> h(1024);
  std::vector<int> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) h.Insert(i, &values[static_cast<size_t>(i)]);
  int key = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(h.Find(key));
    // Steps of 7 share no factor with 256 or 4096, so each key comes up once before one repeats:
    // 0, 7, ... 252, then 3.
    key = (key + 7) % n;
  }
}
BENCHMARK(BM_HashFind)->Arg(256)->Arg(4096);

static void BM_StringConcatMany(benchmark::State& state) {
  for (auto _ : state) {
    char* s = String_ConcatMany(nullptr, "__newsprite", "1234");
    benchmark::DoNotOptimize(s);
    MemoryManager_Free(s);
  }
}
BENCHMARK(BM_StringConcatMany);

static void BM_UTF8Length(benchmark::State& state) {
  std::string text;
  // Characters of one, two, three and four bytes: 10 bytes for 4 characters, so 2,560 bytes for
  // 1,024 characters in all.
  for (int i = 0; i < 256; ++i) text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  for (auto _ : state) benchmark::DoNotOptimize(UTF8_Length(text.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UTF8Length);

static void BM_CRC32(benchmark::State& state) {
  std::vector<char> data(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(CRC32_Data(data.data(), data.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_CRC32)->Arg(4096);

static void BM_RandomReal(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Random_Real(1.0));
}
BENCHMARK(BM_RandomReal);
