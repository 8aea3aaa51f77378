#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "IO/LoadSave.h"
#include "IO/LoadSave_Path.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

int OpenRegular(const char* path, struct stat* st) {
  if (!path || !*path) return -1;
  // Without blocking: opening a FIFO for reading would wait for a writer.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool RegularFileAt(const char* path) {
  struct stat st;
  int fd = OpenRegular(path, &st);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

uint8_t* LoadSave_ReadPath(const char* path, size_t* size, uint64_t limit) {
  struct stat st;
  int fd = OpenRegular(path, &st);
  if (fd < 0) return nullptr;
  uint64_t want = static_cast<uint64_t>(st.st_size);
  // Judged by the size before reading: a file of gigabytes costs nothing.
  if (want > std::min(limit, LOADSAVE_READ_MOST)) {
    dbg_csol.Output("File too large to read: %s (%llu bytes, at most %llu)\n", path,
                    static_cast<unsigned long long>(want),
                    static_cast<unsigned long long>(std::min(limit, LOADSAVE_READ_MOST)));
    close(fd);
    return nullptr;
  }
  auto* block = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(want ? want : 1));
  size_t got = 0;
  while (got < want) {
    ssize_t n = read(fd, block + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file shrank meanwhile: keep what is there
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (size) *size = got;
  return block;
}

bool LoadSave_BundleFileExists(const char* name) {
  char path[LOADSAVE_PATH_SIZE];
  return LoadSave_BundlePath(path, sizeof path, name) && RegularFileAt(path);
}

bool LoadSave_SaveFileExists(const char* name) {
  char path[LOADSAVE_PATH_SIZE];
  return LoadSave_SavePath(path, sizeof path, name) && RegularFileAt(path);
}

uint8_t* LoadSave_ReadBundleFile(const char* name, size_t* size, uint64_t limit) {
  char path[LOADSAVE_PATH_SIZE];
  if (!LoadSave_BundlePath(path, sizeof path, name)) return nullptr;
  return LoadSave_ReadPath(path, size, limit);
}

uint8_t* LoadSave_ReadSaveFile(const char* name, size_t* size, uint64_t limit) {
  char path[LOADSAVE_PATH_SIZE];
  if (!LoadSave_SavePath(path, sizeof path, name)) return nullptr;
  return LoadSave_ReadPath(path, size, limit);
}

uint8_t* LoadSave_ReadBundleFileWhole(const char* name, size_t* size) { return LoadSave_ReadBundleFile(name, size); }
uint8_t* LoadSave_ReadSaveFileWhole(const char* name, size_t* size) { return LoadSave_ReadSaveFile(name, size); }

bool LoadSave_FindReadFile(char* out, size_t size, const char* name) {
  if (out && size) out[0] = '\0';
  if (!out || !size || !name || !*name) return false;
  if (name[0] == '/' && RegularFileAt(name)) {
    if (std::strlen(name) >= size) return false;
    std::memcpy(out, name, std::strlen(name) + 1);
    return true;
  }
  if (LoadSave_SavePath(out, size, name) && RegularFileAt(out)) return true;
  if (LoadSave_BundlePath(out, size, name) && RegularFileAt(out)) return true;
  out[0] = '\0';
  return false;
}

int LoadSave_OpenSaveFile(const char* name, std::string* path) {
  char full[LOADSAVE_PATH_SIZE];
  if (!LoadSave_SavePath(full, sizeof full, name)) return -1;
  File_CreateDirectoryFor(full);
  // Not through a FIFO or onto a device: only a plain file is written (and
  // truncated only once it is known to be one).
  int fd = open(full, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (path) *path = full;
  return fd;
}

bool File_WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t size) {
  const int fd = LoadSave_OpenSaveFile(name, nullptr);
  if (fd < 0) return false;
  bool ok = File_WriteAll(fd, data, size);
  if (close(fd) != 0) ok = false;
  return ok;
}

bool LoadSave_WritePathReplacing(const char* path, const void* data, size_t size, const char* tempMark) {
  if (!path || !*path) return false;
  const std::string temp = std::string(path) + (tempMark ? tempMark : ".tmp") + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = File_WriteAll(fd, data, size);
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path) != 0) ok = false;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

bool LoadSave_WriteSaveFileReplacing(const char* name, const void* data, size_t size) {
  char path[LOADSAVE_PATH_SIZE];
  if (!LoadSave_SavePath(path, sizeof path, name)) return false;
  File_CreateDirectoryFor(path);
  return LoadSave_WritePathReplacing(path, data, size);
}

bool File_CreateDirectoryFor(const char* path) {
  if (!path) return false;
  std::string p = Path_WithSlashes(path);
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return true;
  if (slash == 0) return true;  // a file in the root: the root exists
  return File_CreateDirectory(p.substr(0, slash).c_str());
}

bool File_CreateDirectory(const char* path) {
  if (!path || !*path) return false;
  std::string p = Path_WithSlashes(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p == "/") return true;
  struct stat st;
  if (stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return true;
  if (slash > 0 && !File_CreateDirectory(p.substr(0, slash).c_str())) return false;
  if (mkdir(p.c_str(), 0777) == 0) return true;
  return errno == EEXIST && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
