// Textured quads through the vertex batch: 100,000 per frame, each drawn with
// TPage_DrawExt from one page, the frame flushed and presented. Runs on
// whatever GL the machine gives (offscreen llvmpipe when no display is set).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Platform_Window.h"

static void BM_BatchTexturedQuads(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!Window_Create(640, 480, "bench", 0) || !GraphicsDevice_Init()) {
    state.SkipWithError("no window or GL 3.3 device");
    return;
  }
  std::vector<uint32_t> px(64 * 64, 0xFFFFFFFFu);
  const int page = Texture_CreateFromPixels(64, 64, px.data(), px.size() * 4);
  const TPageEntry entry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(page)};
  const int quads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    GraphicsDevice_StartFrame();
    Graphics_Clear(0xFF000000u, 1.0f, 0, 7);
    for (int i = 0; i < quads; ++i)
      TPage_DrawExt(&entry, 8, 8, static_cast<float>(i % 640), static_cast<float>((i / 640) % 480), 1.0f, 1.0f,
                    0.0f, 0xFFFFFF, 1.0f);
    GraphicsDevice_EndFrame(true);
  }
  state.SetItemsProcessed(state.iterations() * quads);
  state.counters["quads/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * quads,
                                                 benchmark::Counter::kIsRate);
  GraphicsDevice_Shutdown();
  Window_Destroy();
}
BENCHMARK(BM_BatchTexturedQuads)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
