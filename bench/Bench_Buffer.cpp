// Binary buffers: typed writes and reads, wrap buffers, growth, fills and
// block copies. A run of writes into a grow buffer should reallocate a
// logarithmic number of times; wrap buffers pay for their byte-wise path.
#include <benchmark/benchmark.h>

#include <vector>

#include "Buffer/Buffer_Class.h"
#include "Platform/MemoryManager.h"

namespace {

// The buffer is made anew in each iteration, so a grow buffer repeats its whole growth every time
// and construction is part of the measured cost.
void BM_BufferWriteS32(benchmark::State& state, int32_t kind) {
  const int64_t n = state.range(0);
  ScriptValue v = Value_MakeReal(12345);
  for (auto _ : state) {
    // Only the grow kind starts small, at 16 bytes. The other kinds get exactly the space of n
    // writes, 65,536 * 4 = 262,144 bytes, so a fixed buffer is filled to its last byte and a wrap
    // buffer never has to go round.
    Buffer_Standard b(kind == BUFFER_GROW ? 16 : static_cast<int32_t>(n * 4), kind, 4);
    for (int64_t i = 0; i < n; ++i) b.Write(BUFFER_S32, &v);
    benchmark::DoNotOptimize(b.Data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK_CAPTURE(BM_BufferWriteS32, fixed, BUFFER_FIXED)->Arg(1 << 16);
BENCHMARK_CAPTURE(BM_BufferWriteS32, grow, BUFFER_GROW)->Arg(1 << 16);
BENCHMARK_CAPTURE(BM_BufferWriteS32, wrap, BUFFER_WRAP)->Arg(1 << 16);

void BM_BufferReadF64(benchmark::State& state) {
  const int64_t n = state.range(0);
  Buffer_Standard b(static_cast<int32_t>(n * 8), BUFFER_FIXED, 8);
  ScriptValue out = Value_MakeReal(0);
  for (auto _ : state) {
    // The reads of one iteration use up the whole buffer, so the next one has to start again from
    // the front.
    b.Seek(0, 0);
    for (int64_t i = 0; i < n; ++i) b.Read(BUFFER_F64, &out);
    benchmark::DoNotOptimize(out.real);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BufferReadF64)->Arg(1 << 16);

void BM_BufferStringRoundTrip(benchmark::State& state) {
  // The buffer lives across iterations: it grows while the first one writes, and later ones write
  // the same bytes over the same places, so growth hardly shows in the result.
  Buffer_Standard b(0, BUFFER_GROW, 1);
  for (auto _ : state) {
    b.Seek(0, 0);
    for (int i = 0; i < 256; ++i) b.WriteString("objDollData.part.name");
    b.Seek(0, 0);
    // ReadString hands over a block that the caller has to free, so allocation and release are
    // timed too.
    for (int i = 0; i < 256; ++i) MemoryManager_Free(b.ReadString());
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_BufferStringRoundTrip);

void BM_BufferFill(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  Buffer_Standard b(size, BUFFER_FIXED, 4);
  ScriptValue v = Value_MakeReal(7);
  for (auto _ : state) {
    b.Fill(0, -1, BUFFER_U16, &v);
    benchmark::DoNotOptimize(b.Data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BufferFill)->Arg(1 << 20);

void BM_BufferWriteBytesGrow(benchmark::State& state) {
  std::vector<uint8_t> chunk(4096, 1);
  const int64_t chunks = state.range(0);
  for (auto _ : state) {
    // Starts empty every time, so each iteration grows from 0 to 64 * 4,096 = 262,144 bytes.
    Buffer_Standard b(0, BUFFER_GROW, 1);
    for (int64_t i = 0; i < chunks; ++i) b.WriteBytes(chunk.data(), 1, static_cast<int64_t>(chunk.size()));
    benchmark::DoNotOptimize(b.Data());
  }
  state.SetBytesProcessed(state.iterations() * chunks * 4096);
}
BENCHMARK(BM_BufferWriteBytesGrow)->Arg(64);

void BM_BufferCopyWrapped(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  Buffer_Standard src(size, BUFFER_WRAP, 1), dst(size, BUFFER_WRAP, 1);
  for (auto _ : state) {
    // Both sides pass their end at different points. With 1,048,576 bytes the source starts at
    // 524,288 and wraps after 524,288 bytes, while the target starts at 349,525 and wraps after
    // 699,051.
    src.Copy(size / 2, size, &dst, size / 3);
    benchmark::DoNotOptimize(dst.Data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BufferCopyWrapped)->Arg(1 << 20);

}  // namespace
