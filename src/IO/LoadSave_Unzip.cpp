#include "IO/LoadSave_Unzip.h"

#include <cstdint>
#include <string>

#include "IO/IO_LibraryOnDemand.h"
#include "IO/LoadSave.h"
#include "IO/LoadSave_Path.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// An entry name that stays inside the folder: relative, no ".." step.
bool SafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  if (name.size() > 1 && name[1] == ':') return false;  // a drive letter
  size_t i = 0;
  while (i <= name.size()) {
    size_t j = name.find('/', i);
    if (j == std::string::npos) j = name.size();
    if (name.compare(i, j - i, "..") == 0 && j - i == 2) return false;
    i = j + 1;
  }
  return true;
}

}  // namespace

int Command_Unzip(const char* archive, const char* folder) {
  int error = 0;
  const ZipApi* zip = ZipApi_Get();
  zip_t* z = zip && archive && *archive ? zip->open(archive, ZIP_RDONLY, &error) : nullptr;
  if (!z) {
    dbg_csol.Output("Unable to open %s for decompression\n", archive ? archive : "");
    return 0;
  }
  zip_int64_t count = zip->get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip->stat_init(&st);
    if (zip->stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) continue;
    if (!(st.valid & ZIP_STAT_SIZE) || st.size == 0) continue;
    std::string name = Path_WithSlashes(st.name);
    if (!SafeEntryName(name)) {
      dbg_csol.Output("UNZIP: skipping entry outside the folder: %s\n", st.name);
      continue;
    }
    if (st.size > UINT32_MAX - 64) continue;  // larger than a block can hold
    zip_file_t* f = zip->fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    if (!f) continue;
    auto* bytes = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(st.size));
    zip_uint64_t got = 0;
    while (got < st.size) {
      zip_int64_t n = zip->fread(f, bytes + got, st.size - got);
      if (n <= 0) break;
      got += static_cast<zip_uint64_t>(n);
    }
    zip->fclose(f);
    if (got < st.size) dbg_csol.Output("read underflow detected\n");
    std::string target = std::string(folder ? folder : "") + "/" + name;
    if (!LoadSave_WriteSaveFile(target.c_str(), bytes, got))
      dbg_csol.Output("UNZIP: Failed to write compressed file entry :o\n");
    MemoryManager_Free(bytes);
  }
  zip->close(z);
  return static_cast<int>(count);
}
