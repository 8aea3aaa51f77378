// Extension calls: a real-argument function of the game's file library,
// called by function index the way compiled code calls it (copies, call
// kind, definition, libffi), and through the definition table alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Extension/Extension_Main.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_Image.h"
#include "Extension/Extension_Library.h"

namespace {

// A data file beside the library that declares FS_file_bin_size (r -> r).
struct ExtensionWorld {
  // Describes a game with one extension function, writes it to memory and loads it from there. The
  // steps are joined by &&, so the first failure skips the rest and leaves ok false, which the
  // benchmarks must test before calling.
  ExtensionWorld() {
    vxbuilder::GameDef g;
    vxbuilder::ExtPackageDef pkg;
    pkg.name = "Bench";
    vxbuilder::ExtFileDef file;
    file.fileName = "CVFile.dll";
    vxbuilder::ExtFunctionDef fn;
    fn.name = "FS_file_bin_size";
    fn.externalName = "file_bin_size";
    // Both benchmarks reach the function through this id, as FUNCTION_EXTENSION_BASE + 1 and as
    // Extension_Definition(1), so the three have to change together.
    fn.id = 1;
    fn.args = {2};
    file.functions.push_back(fn);
    pkg.files.push_back(file);
    g.extensions.push_back(pkg);
    std::vector<uint8_t> bytes;
    std::string error;
    std::string path = std::string(VX_FS_LIBRARY_DIR) + "/bench.win";
    char* why = nullptr;
    ok = vxbuilder::Builder_Write(g, &bytes, &error) && DataFile_Use(bytes.data(), bytes.size(), path.c_str(), &why) &&
         LoadGameData(&error) && Extension_Prepare() && Extension_Definition(1) >= 0;
  }
  ~ExtensionWorld() {
    // Runs in the reverse order of the setup and also after a setup that failed halfway.
    Extension_Free();
    DLL_FreeAll();
    DataFile_Release();
  }
  bool ok = false;
};

void BM_ExtensionCallOneReal(benchmark::State& state) {
  ExtensionWorld world;
  if (!world.ok) {
    state.SkipWithError("the file library is not beside the benchmark's data");
    return;
  }
  ScriptValue arg = Value_MakeReal(-1), result = Value_MakeUndefined();
  ScriptValue* args[] = {&arg};
  for (auto _ : state) {
    // The argument goes in through an array of pointers, whereas DLL_Call takes the values
    // themselves. Argument and function are the same in both benchmarks, so the difference in time
    // is the cost of the longer way.
    VM_CallExtensionFunction(nullptr, nullptr, &result, 1, FUNCTION_EXTENSION_BASE + 1, args);
    benchmark::DoNotOptimize(result.real);
  }
}
BENCHMARK(BM_ExtensionCallOneReal)->Iterations(1000000);

void BM_DefinitionCallOneReal(benchmark::State& state) {
  ExtensionWorld world;
  if (!world.ok) {
    state.SkipWithError("the file library is not beside the benchmark's data");
    return;
  }
  ScriptValue arg = Value_MakeReal(-1), result = Value_MakeUndefined();
  // Looked up once outside the loop, so the step from id to definition is not timed. The world's
  // ok already ensures that it is not negative.
  int index = Extension_Definition(1);
  for (auto _ : state) {
    DLL_Call(index, 1, &arg, &result);
    benchmark::DoNotOptimize(result.real);
  }
}
BENCHMARK(BM_DefinitionCallOneReal)->Iterations(1000000);

}  // namespace
