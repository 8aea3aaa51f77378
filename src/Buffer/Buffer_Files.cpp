/*
 * Reads and writes whole files, and opens files for partial reads, through a replaceable table of
 * functions. The public functions at the end call whatever table is installed, looking in the save
 * area before the game's folder. The built-in table turns each script name into an absolute path
 * with Resolve, which gives an empty path for a refused name; the readers, openers and writer all
 * treat that as failure. Roots and permitted prefixes are shared state, so setting the roots has
 * to come before permitting locations.
 */
#include "Buffer/Buffer_Files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Buffer/Buffer_Class.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_FileRoad.h"
#include "Platform/Platform_Files.h"

namespace fs = std::filesystem;

namespace {

struct State {
  std::string saveRoot;
  std::string gameRoot;
  std::vector<std::string> permitted;  // folder prefixes granted for writing
};
State s;

// Gives an absolute, normalized root, as the comparison in Inside works on path text alone. A
// relative root is taken from the current directory at each call, so changing directory moves it.
fs::path RootPath(const std::string& root) {
  std::error_code ec;
  fs::path p = root.empty() ? fs::current_path(ec) : fs::path(root);
  return fs::absolute(p, ec).lexically_normal();
}

// Compares whole path components, not characters. With root /g/save, /g/save/a gives "a" and is
// inside, while /g/saves/a gives "../saves/a" and is not. The root itself gives "." and counts as
// inside.
bool Inside(const fs::path& path, const fs::path& root) {
  fs::path rel = path.lexically_relative(root);
  if (rel.empty()) return false;
  auto first = rel.begin();
  return first == rel.end() || *first != "..";
}

// Resolves a script's file name under root: names are relative to it, and
// neither an absolute name elsewhere nor ".." steps may leave it, unless the
// result lies under a permitted folder (save side only). Windows separators
// are accepted. Empty when refused.
std::string Resolve(const char* name, const std::string& rootText, bool permitted) {
  if (!name || !*name) return {};
  std::string text(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  const fs::path root = RootPath(rootText);
  fs::path path = fs::path(text).is_absolute() ? fs::path(text) : root / text;
  // Must come before the check: under /g/save, "a/../../x" becomes /g/x here, and only then shows
  // that it leaves the root.
  path = path.lexically_normal();
  if (Inside(path, root)) return path.string();
  if (permitted) {
    const std::string full = path.string();
    for (const std::string& prefix : s.permitted) {
      if (full.size() >= prefix.size() && strncasecmp(full.c_str(), prefix.c_str(), prefix.size()) == 0) return full;
    }
  }
  return {};
}

bool Readable(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec) && access(path.c_str(), R_OK) == 0;
}

uint8_t* ReadWhole(const std::string& path, size_t* size, uint64_t limit) {
  // An empty path, meaning a refused name, is not readable and so ends here too.
  if (!Readable(path)) return nullptr;
  FILE* f = File_OpenRegular(path.c_str(), "rb");
  if (!f) return nullptr;
  uint8_t* block = nullptr;
  long length = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
  // The length is tested before anything is allocated, and a failed ftell leaves -1, which is
  // refused as well.
  if (length >= 0 && static_cast<uint64_t>(length) <= limit && static_cast<uint64_t>(length) < UINT32_MAX - 64 &&
      std::fseek(f, 0, SEEK_SET) == 0) {
    // At least one byte is requested, so an empty file still returns a block and null keeps
    // meaning failure.
    block = static_cast<uint8_t*>(MEM_ALLOC(std::max<size_t>(static_cast<size_t>(length), 1)));
    if (std::fread(block, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
      MEM_FREE(block);
      block = nullptr;
    } else if (size) {
      *size = static_cast<size_t>(length);
    }
  }
  std::fclose(f);
  return block;
}

int OpenRegular(const std::string& path, int64_t* size, uint64_t limit) {
  if (!Readable(path)) return -1;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  // Type and size are taken from the open descriptor, so they describe the very file the caller
  // will read from.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit) {
    close(fd);
    return -1;
  }
  *size = static_cast<int64_t>(st.st_size);
  return fd;
}

bool StandInSaveExists(const char* name) { return Readable(Resolve(name, s.saveRoot, true)); }
bool StandInBundleExists(const char* name) { return Readable(Resolve(name, s.gameRoot, false)); }
uint8_t* StandInReadSave(const char* name, size_t* size, uint64_t limit) {
  return ReadWhole(Resolve(name, s.saveRoot, true), size, limit);
}
uint8_t* StandInReadBundle(const char* name, size_t* size, uint64_t limit) {
  return ReadWhole(Resolve(name, s.gameRoot, false), size, limit);
}

int StandInOpenSave(const char* name, int64_t* size, uint64_t limit) {
  return OpenRegular(Resolve(name, s.saveRoot, true), size, limit);
}
int StandInOpenBundle(const char* name, int64_t* size, uint64_t limit) {
  return OpenRegular(Resolve(name, s.gameRoot, false), size, limit);
}

bool StandInWrite(const char* name, const void* data, size_t size) {
  const std::string path = Resolve(name, s.saveRoot, true);
  if (path.empty()) return false;
  return FileRoad_Write(path, "", data, size, FileWriter::kMakeFolders, nullptr);
}

void StandInPermit(const char* prefix) {
  // An empty prefix would match every path in Resolve, so it is dropped.
  if (prefix && *prefix) s.permitted.emplace_back(prefix);
}

const BufferFileSystem kStandIn = {StandInSaveExists, StandInBundleExists, StandInReadSave, StandInReadBundle,
                                   StandInWrite,      StandInPermit,       StandInOpenSave, StandInOpenBundle};
// Wiring: the file system the buffers read and write through.
struct Kept {
  const BufferFileSystem* fs = &kStandIn;
};
Kept kept;

}  // namespace

void BufferFiles_Install(const BufferFileSystem* fs) { kept.fs = fs ? fs : &kStandIn; }

void BufferFiles_SetRoots(const char* saveFolder, const char* gameFolder) {
  s = {saveFolder ? saveFolder : "", gameFolder ? gameFolder : "", {}};
}

uint8_t* BufferFiles_Read(const char* name, size_t* size) {
  // A file a buffer cannot hold is refused unread (it would cost its whole
  // size in memory and time, and then fit nowhere).
  const uint64_t limit = static_cast<uint64_t>(BUFFER_MAX_SIZE);
  // The save area decides by existence alone: if its file is there but too large or fails to read,
  // the result is null and the bundle is not tried.
  if (kept.fs->saveFileExists(name)) return kept.fs->readSaveFile(name, size, limit);
  if (kept.fs->bundleFileExists(name)) return kept.fs->readBundleFile(name, size, limit);
  return nullptr;
}

BufferFileOpen BufferFiles_Open(const char* name, int* fd, int64_t* size) {
  *fd = -1;
  *size = 0;
  // Both openers are required; a file system with just one of them is treated as able to read
  // whole files only.
  if (!kept.fs->openSaveFile || !kept.fs->openBundleFile) return BufferFileOpen::kWholeOnly;
  // As a whole read: a file a buffer cannot hold is not read at all.
  const uint64_t limit = static_cast<uint64_t>(BUFFER_MAX_SIZE);
  if (kept.fs->saveFileExists(name)) *fd = kept.fs->openSaveFile(name, size, limit);
  else if (kept.fs->bundleFileExists(name)) *fd = kept.fs->openBundleFile(name, size, limit);
  // An opener that refuses a file returns -1, so an oversized or unreadable file is reported as
  // missing.
  return *fd >= 0 ? BufferFileOpen::kOpened : BufferFileOpen::kMissing;
}

bool BufferFiles_Write(const char* name, const void* data, size_t size) { return kept.fs->writeSaveFile(name, data, size); }

void BufferFiles_PermitLocation(const char* prefix) { kept.fs->permitSaveLocation(prefix); }
