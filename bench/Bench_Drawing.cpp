// The drawing built-ins as compiled code calls them, on the CPU side only
// (no device: the batch is filled and dropped): rig parts through the
// primitive builder (a textured strip of four vertices each) and filled
// circles of the default precision.
#include <benchmark/benchmark.h>

#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Function/Function_Graphics.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TexturePages.h"

namespace {
// Ties the drawing functions to a scope: registered and set up on entry, shut down and freed on
// exit. A benchmark declares it first, so it is destroyed after everything else that the benchmark
// declares.
struct Builtins {
  Builtins() {
    Function_Graphics_Register();
    Draw_Init();
  }
  ~Builtins() {
    VertexBatch_Shutdown();
    Code_Function_Free();
  }
  int Find(const char* name) {
    int index = -1;
    Code_Function_Find(name, &index);
    return index;
  }
};

// Builds the array of argument pointers that a built-in takes. There is room for eight and no
// check, so args must not be longer; the longest lists here have six. Self and other are null, so
// only functions that need no instance can be called this way.
void Call(int index, ScriptValue* result, std::vector<ScriptValue>& args) {
  ScriptValue* ptrs[8];
  for (size_t i = 0; i < args.size(); ++i) ptrs[i] = &args[i];
  VM_CallBuiltin(nullptr, nullptr, result, static_cast<int>(args.size()), index, ptrs);
}
}  // namespace

static void BM_RigPartsThroughTheBuilder(benchmark::State& state) {
  Builtins b;
  // Registered by address and also handed to the script side as a pointer, so it has to stay in
  // place until TPage_Unregister at the end.
  const TPageEntry entry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0};
  TPage_Register(&entry);
  // The names are looked up before the timed loop, so only calls by index are measured.
  const int begin = b.Find("draw_primitive_begin_texture"), vertex = b.Find("draw_vertex_texture_colour"),
            end = b.Find("draw_primitive_end");
  ScriptValue result = Value_MakeUndefined();
  std::vector<ScriptValue> beginArgs{Value_MakeReal(5), Value_MakeUndefined()};
  Value_SetPointer(&beginArgs[1], const_cast<TPageEntry*>(&entry));
  std::vector<ScriptValue> vertexArgs(6, Value_MakeReal(0));
  std::vector<ScriptValue> none;
  const int parts = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < parts; ++i) {
      Call(begin, &result, beginArgs);
      for (int c = 0; c < 4; ++c) {
        // The low bit of c picks the right edge and the high bit the lower one, which gives the
        // zigzag order of a strip. Part 641 gets (1, 1), (17, 1), (1, 17) and (17, 17), and the
        // same bits give the texture corners 0 and 1.
        vertexArgs[0].real = i % 640 + (c & 1) * 16;
        vertexArgs[1].real = (i / 640) % 480 + (c >> 1) * 16;
        vertexArgs[2].real = c & 1;
        vertexArgs[3].real = c >> 1;
        vertexArgs[4].real = 0xFFFFFF;
        vertexArgs[5].real = 1;
        Call(vertex, &result, vertexArgs);
      }
      Call(end, &result, none);
    }
    // Flushing once per iteration keeps the vertices of one iteration from piling up in the next.
    GraphicsFlush();
  }
  state.SetItemsProcessed(state.iterations() * parts);
  TPage_Unregister(&entry);
}
BENCHMARK(BM_RigPartsThroughTheBuilder)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_FilledCircles(benchmark::State& state) {
  Builtins b;
  const int circle = b.Find("draw_circle_colour");
  ScriptValue result = Value_MakeUndefined();
  std::vector<ScriptValue> args{Value_MakeReal(0), Value_MakeReal(0), Value_MakeReal(8),
                                Value_MakeReal(0xFFFFFF), Value_MakeReal(0x0000FF), Value_MakeReal(0)};
  const int circles = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < circles; ++i) {
      // Only the position changes from circle to circle, and the other four arguments stay as set
      // above. Circle 1,283 is drawn at (3, 2).
      args[0].real = i % 640;
      args[1].real = (i / 640) % 480;
      Call(circle, &result, args);
    }
    GraphicsFlush();
  }
  state.SetItemsProcessed(state.iterations() * circles);
}
BENCHMARK(BM_FilledCircles)->Arg(10000)->Unit(benchmark::kMillisecond);
