/*
 * Times an allocate and free pair through MemoryManager and through malloc at the same three
 * sizes, the second being the floor for the first, and the growth of a table by repeated resizing.
 */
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
    // Makes the pointer count as used, so the compiler cannot drop the malloc and free pair.
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(256)->Arg(4096);

// Growing a table one slot at a time, as the resource tables do.
static void BM_SetLengthGrowth(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int* table = nullptr;
    for (int i = 1; i <= n; ++i) {
      // Resizes on each pass, 1,000 times for n = 1000, with no spare capacity requested.
      MEM_SETLENGTH(&table, static_cast<size_t>(i) * sizeof(int));
      table[i - 1] = i;
    }
    benchmark::DoNotOptimize(table);
    MEM_FREE(table);
  }
}
BENCHMARK(BM_SetLengthGrowth)->Arg(1000);
