#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Platform/MemoryManager.h"

static void BM_MemoryManagerAllocFree(benchmark::State& state) {
  size_t n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = MemoryManager_Alloc(n, __FILE__, __LINE__, false);
    benchmark::DoNotOptimize(p);
    MemoryManager_Free(p);
  }
}
BENCHMARK(BM_MemoryManagerAllocFree)->Arg(16)->Arg(256)->Arg(4096);

static void BM_MallocFree(benchmark::State& state) {
  size_t n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(n);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(256)->Arg(4096);
