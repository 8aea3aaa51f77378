// The input snapshot of every step, with a few keys and some typed text
// arriving between steps, and the same while a recording is written (one
// unbuffered, flushed record a step).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"

namespace {
void Feed(int64_t i) {
  IO_OnKeyDown(65 + int32_t(i % 26), false);
  IO_OnChar(uint32_t('a' + i % 26));
  IO_OnMouseMove(int32_t(i % 640), int32_t(i % 480));
  IO_OnKeyUp(65 + int32_t((i + 13) % 26));
}
}  // namespace

static void BM_InputSnapshot(benchmark::State& state) {
  IO_ResetInputState();
  int64_t i = 0;
  for (auto _ : state) {
    Feed(i++);
    IO_StartFrame();
  }
  benchmark::DoNotOptimize(IO_KeyDown(65));
  IO_ResetInputState();
}
BENCHMARK(BM_InputSnapshot);

static void BM_InputSnapshotRecorded(benchmark::State& state) {
  IO_ResetInputState();
  char path[] = "/tmp/vx_bench_input_XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  const char* why = nullptr;
  if (!IO_StartRecording(path, &why)) {
    state.SkipWithError(why ? why : "cannot record");
    return;
  }
  int64_t i = 0;
  for (auto _ : state) {
    Feed(i++);
    IO_StartFrame();
  }
  IO_StopRecording();
  std::remove(path);
  IO_ResetInputState();
  state.SetBytesProcessed(state.iterations() * 3034);
}
BENCHMARK(BM_InputSnapshotRecorded);
