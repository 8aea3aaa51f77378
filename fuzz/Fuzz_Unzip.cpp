// libFuzzer target: arbitrary bytes as an archive given to zip_unzip's
// unpacker, into a save area of its own. Nothing may be written outside
// the folder, and no run may pass the total bound (set low here).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Value/Value_Error.h"
#include "IO/LoadSave.h"
#include "IO/LoadSave_Unzip.h"
#include "Platform/Console.h"

namespace {
std::string g_root, g_save, g_archive;
constexpr uint64_t kLimit = 4u << 20;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dbg_csol.SetEchoToStdout(false);
  rel_csol.SetEchoToStdout(false);
  char pattern[] = "/tmp/vx_fuzz_unzip_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  g_root = pattern;
  g_save = g_root + "/save";
  g_archive = g_root + "/in.zip";
  std::filesystem::create_directories(g_save);
  LoadSave_SetSaveArea(g_save.c_str());
  Unzip_SetTotalLimit(kLimit);
  Value_Error_SetShowErrors(false);  // a bound's runtime message goes to the console only
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_archive.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  Command_Unzip(g_archive.c_str(), (g_save + "/out").c_str());
  namespace fs = std::filesystem;
  uint64_t written = 0;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(g_root, ec)) {
    const std::string path = e.path().string();
    if (path == g_archive || path == g_save || path.rfind(g_save + "/out", 0) == 0) {
      if (e.is_regular_file(ec)) written += e.file_size(ec);
      continue;
    }
    std::fprintf(stderr, "written outside the folder: %s\n", path.c_str());
    std::abort();
  }
  if (written > kLimit + size) std::abort();
  fs::remove_all(g_save + "/out", ec);
  return 0;
}
