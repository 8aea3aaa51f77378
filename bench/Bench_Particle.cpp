// 100,000 live particles updated and drawn a frame, against LOVE's particle
// system running the same emitter (bench/love_particles) in the same run.
// Both draw 8 x 8 squares into a 640 x 480 window on whatever GL the machine
// gives (offscreen llvmpipe when no display is set), present every frame,
// and keep 100,000 particles alive: each lives 100 steps, 1,000 are streamed
// a step over the window less a 64-pixel border, moving 0.2 to 0.6 pixels a
// step in any direction (so every particle stays in view and is really
// drawn), shrinking to half, fading from white to orange and out.
// BM_ParticlesLove is skipped when `love` is not installed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Particle/Particle_Core.h"
#include "Particle/Particle_Main.h"
#include "Platform/Platform_Window.h"

namespace {
constexpr int kLive = 100000;
constexpr int kLife = 100;
constexpr int kLoveFrames = 200;

void UseOffscreenWithoutDisplay() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

void Report(benchmark::State& state, double frames) {
  state.counters["particles"] = kLive;
  state.counters["particles/s"] = benchmark::Counter(frames * kLive, benchmark::Counter::kIsRate);
}

// The emitter, warmed up to 100,000 live particles; the system's index.
int32_t MakeEmitter() {
  Particle_Free();
  const int32_t s = ParticleSystem_Create(), t = ParticleType_Create();
  ParticleType_Shape(t, PT_SHAPE_SQUARE);
  ParticleType_Life(t, kLife, kLife);
  ParticleType_Speed(t, 0.2f, 0.6f, 0, 0);
  ParticleType_Direction(t, 0, 360, 0, 0);
  ParticleType_Size(t, 0.125f, 0.125f, -0.0625f / kLife, 0);
  ParticleType_Colour2(t, 0xFFFFFF, 0x0080FF);
  ParticleType_Alpha2(t, 1, 0);
  const int32_t e = ParticleEmitter_Create(s);
  ParticleEmitter_Region(s, e, 64, 576, 64, 416, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
  ParticleEmitter_Stream(s, e, t, kLive / kLife);
  for (int i = 0; i < kLife; ++i) ParticleSystem_UpdateAll();
  return s;
}
}  // namespace

// The parts: the update alone, and the vertices written without a device.
static void BM_ParticlesUpdateOnly(benchmark::State& state) {
  MakeEmitter();
  for (auto _ : state) ParticleSystem_UpdateAll();
  Report(state, static_cast<double>(state.iterations()));
  Particle_Free();
}
BENCHMARK(BM_ParticlesUpdateOnly)->Unit(benchmark::kMillisecond);

static void BM_ParticlesVerticesOnly(benchmark::State& state) {
  const int32_t s = MakeEmitter();
  for (auto _ : state) {
    ParticleSystem_Draw(s);
    GraphicsFlush();
  }
  Report(state, static_cast<double>(state.iterations()));
  Particle_Free();
}
BENCHMARK(BM_ParticlesVerticesOnly)->Unit(benchmark::kMillisecond);

static void BM_Particles(benchmark::State& state) {
  UseOffscreenWithoutDisplay();
  if (!Window_Create(640, 480, "bench", 0) || !GraphicsDevice_Init()) {
    state.SkipWithError("no window or GL 3.3 device");
    return;
  }
  Particle_CreateShapeTextures();
  const int32_t s = MakeEmitter();
  if (ParticleSystem_Count(s) != kLive) state.SkipWithError("the emitter does not keep 100,000 alive");
  for (auto _ : state) {
    GraphicsDevice_StartFrame();
    Graphics_Clear(0xFF000000u, 1.0f, 0, 7);
    ParticleSystem_UpdateAll();
    ParticleSystem_DrawAtDepth(0);
    GraphicsDevice_EndFrame(true);
  }
  Report(state, static_cast<double>(state.iterations()));
  Particle_Free();
  Particle_DestroyShapeTextures();
  GraphicsDevice_Shutdown();
  Window_Destroy();
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// LOVE's frames of the same emitter, timed by the script itself.
static void BM_ParticlesLove(benchmark::State& state) {
  UseOffscreenWithoutDisplay();
  if (std::system("command -v love > /dev/null 2>&1") != 0) {
    state.SkipWithError("love is not installed");
    return;
  }
  const std::string command = std::string("love '") + VX_BENCH_SOURCE_DIR + "/love_particles' " +
                              std::to_string(kLoveFrames) + " 2>/dev/null";
  for (auto _ : state) {
    FILE* out = popen(command.c_str(), "r");
    double ms = -1, live = 0;
    char line[256];
    while (out && std::fgets(line, sizeof line, out)) {
      std::sscanf(line, "ms_per_frame %lf", &ms);
      std::sscanf(line, "live %lf", &live);
    }
    if (out) pclose(out);
    if (ms <= 0 || live != kLive) {
      state.SkipWithError("love gave no timing or not 100,000 live particles");
      return;
    }
    state.SetIterationTime(ms / 1000.0);
  }
  Report(state, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ParticlesLove)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
