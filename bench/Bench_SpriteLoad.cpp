// Loading sprites from PNG files with the table operation sprite_add uses:
// 200 files of 256 x 256 pixels read, decoded, cut and uploaded, per pass.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

static void BM_SpriteAddPng(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!Window_Create(64, 64, "bench", 0) || !GraphicsDevice_Init()) {
    state.SkipWithError("no graphics device");
    return;
  }
  std::string folder = (std::filesystem::temp_directory_path() / "vx_bench_XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  // Different pictures, so the decoder does real work on each.
  std::vector<std::string> paths;
  std::vector<uint8_t> rgba(256 * 256 * 4);
  for (int i = 0; i < count; ++i) {
    for (size_t p = 0; p < rgba.size(); ++p) rgba[p] = static_cast<uint8_t>((p * 31 + static_cast<size_t>(i) * 7) >> 3);
    size_t size = 0;
    uint8_t* png = PNG_Encode(rgba.data(), 256, 256, &size);
    paths.push_back(folder + "/pic" + std::to_string(i) + ".png");
    FILE* f = std::fopen(paths.back().c_str(), "wb");
    if (f) {
      std::fwrite(png, 1, size, f);
      std::fclose(f);
    }
    MemoryManager_Free(png);
  }
  SpriteLoadOptions options;
  options.frames = 1;
  for (auto _ : state) {
    Sprite_Init();
    for (const std::string& path : paths) benchmark::DoNotOptimize(Sprite_Add(path.c_str(), options));
    Sprite_Free();
  }
  // Images per second; the time per pass / count is the time per image.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
  std::filesystem::remove_all(folder);
  GraphicsDevice_Shutdown();
  Window_Destroy();
}
BENCHMARK(BM_SpriteAddPng)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
