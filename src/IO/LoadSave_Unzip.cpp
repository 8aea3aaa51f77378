#include "IO/LoadSave_Unzip.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Value/Value_Error.h"
#include "IO/IO_LibraryOnDemand.h"
#include "IO/LoadSave.h"
#include "IO/LoadSave_Path.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// The limit set for the process (tests lower it): a restart keeps it.
struct Kept {
  uint64_t totalLimit = UNZIP_TOTAL_LIMIT;
};
Kept kept;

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

// What one unpacking may still write: the total bound, or the free space of
// the file system the folder is on (its nearest existing folder) less the
// reserve, whichever is less.
uint64_t WriteBudget(const std::string& folder) {
  std::string place = folder;
  struct statvfs fs;
  while (!place.empty() && statvfs(place.c_str(), &fs) != 0) {
    const size_t slash = place.find_last_of('/');
    place = slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "/" : "") : place.substr(0, slash);
  }
  if (place.empty()) return kept.totalLimit;
  const uint64_t free = uint64_t(fs.f_bavail) * fs.f_frsize;
  const uint64_t usable = free > UNZIP_FREE_SPACE_RESERVE ? free - UNZIP_FREE_SPACE_RESERVE : 0;
  return usable < kept.totalLimit ? usable : kept.totalLimit;
}

// A bound passed: the message on the debug console and as a runtime error.
template <typename... Args>
void Refuse(const char* format, Args... args) {
  char text[1024];
  std::snprintf(text, sizeof text, format, args...);
  dbg_csol.Output("%s\n", text);
  Code_Error_Report(text, false);
}

enum class EntryEnd { Written, Failed, TotalBound, RatioBound };

// Streams one open entry to its file; the file is removed again unless the
// entry was written whole.
EntryEnd WriteEntry(const ZipApi* zip, zip_file_t* f, const std::string& target, uint64_t packed, uint64_t declared,
                    uint64_t* budget, FileRoadError* failure) {
  char full[LOADSAVE_PATH_SIZE];
  if (!LoadSave_SavePath(full, sizeof full, target.c_str())) {
    failure->Set(target, 0, "the name is not allowed");
    return EntryEnd::Failed;
  }
  FileWriter out;
  if (!out.Begin(full, LoadSave_AreaOf(full), FileWriter::kMakeFolders)) {
    *failure = out.Error();
    return EntryEnd::Failed;
  }
  const uint64_t ratioBound = packed > UNZIP_RATIO_ALLOWANCE / UNZIP_RATIO_LIMIT
                                  ? packed * UNZIP_RATIO_LIMIT
                                  : UNZIP_RATIO_ALLOWANCE;
  auto* chunk = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(UNZIP_CHUNK));
  EntryEnd end = EntryEnd::Written;
  uint64_t got = 0;
  for (;;) {
    const zip_int64_t n = zip->fread(f, chunk, UNZIP_CHUNK);
    if (n <= 0) break;
    got += uint64_t(n);
    if (got > *budget) {
      end = EntryEnd::TotalBound;
      break;
    }
    if (got > ratioBound) {
      end = EntryEnd::RatioBound;
      break;
    }
    if (!out.Write(chunk, size_t(n))) {
      end = EntryEnd::Failed;
      break;
    }
  }
  MemoryManager_Free(chunk);
  // Only an entry read whole replaces what was there.
  if (end == EntryEnd::Written && !out.Commit()) end = EntryEnd::Failed;
  if (end == EntryEnd::Written) {
    *budget -= got;
    if (got < declared) dbg_csol.Output("read underflow detected\n");
  } else {
    *failure = out.Error();
    out.Abort();
  }
  return end;
}

}  // namespace

void Unzip_SetTotalLimit(uint64_t bytes) { kept.totalLimit = bytes ? bytes : UNZIP_TOTAL_LIMIT; }

int Command_Unzip(const char* archive, const char* folder) {
  int error = 0;
  const ZipApi* zip = ZipApi_Get();
  // The archive is opened by the file road (below the save area no link out
  // of it is followed) and handed to the library open.
  const int fd = zip && archive && *archive ? LoadSave_OpenPath(archive) : -1;
  zip_t* z = fd >= 0 ? zip->fdopen(fd, ZIP_RDONLY, &error) : nullptr;
  if (!z && fd >= 0) close(fd);
  if (!z) {
    dbg_csol.Output("Unable to open %s for decompression\n", archive ? archive : "");
    return 0;
  }
  const zip_int64_t count = zip->get_num_entries(z, 0);
  if (count > UNZIP_ENTRY_LIMIT) {
    Refuse("UNZIP: %s holds %lld entries, more than the %lld one archive may unpack; nothing was unpacked", archive,
           static_cast<long long>(count), static_cast<long long>(UNZIP_ENTRY_LIMIT));
    zip->close(z);
    return 0;
  }
  const std::string base = folder ? folder : "";
  const uint64_t allowed = WriteBudget(base);
  uint64_t budget = allowed;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip->stat_init(&st);
    if (zip->stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) continue;
    if (!(st.valid & ZIP_STAT_SIZE) || st.size == 0) continue;
    std::string name = FilePath_WithSlashes(st.name);
    if (!SafeEntryName(name)) {
      dbg_csol.Output("UNZIP: skipping entry outside the folder: %s\n", st.name);
      continue;
    }
    // The records and temporaries of the file road are the runner's own.
    if (FileRoad_OwnPath(name, "")) {
      dbg_csol.Output("UNZIP: skipping entry with a name of the runner's own: %s\n", st.name);
      continue;
    }
    zip_file_t* f = zip->fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    if (!f) continue;
    const uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    FileRoadError failure;
    const EntryEnd end = WriteEntry(zip, f, base + "/" + name, packed, st.size, &budget, &failure);
    zip->fclose(f);
    // One line for a failed entry: the file and the reason.
    if (end == EntryEnd::Failed)
      dbg_csol.Output("UNZIP: Failed to write compressed file entry :o \"%s\": %s\n", failure.path.c_str(),
                      failure.Reason().c_str());
    if (end == EntryEnd::TotalBound) {
      Refuse("UNZIP: %s unpacks to more than %llu bytes, more than one archive may write here; stopped at entry %s",
             archive, static_cast<unsigned long long>(allowed), name.c_str());
      zip->close(z);
      return 0;
    }
    if (end == EntryEnd::RatioBound) {
      Refuse("UNZIP: %s: entry %s expands to more than %llu times its packed size; stopped there", archive,
             name.c_str(), static_cast<unsigned long long>(UNZIP_RATIO_LIMIT));
      zip->close(z);
      return 0;
    }
  }
  zip->close(z);
  return static_cast<int>(count);
}
