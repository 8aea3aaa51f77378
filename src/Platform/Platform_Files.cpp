/*
 * Gives callers with C strings their file work: path splitting, existence tests, tree deletion,
 * the run's temporary folder, a file chooser and read-only opening. Strings returned as char* are
 * copies that the caller releases with MemoryManager_Free. The shared state is kept:
 * File_InitTempFolder fills in the folder, and the two delete functions clear it, one for the
 * normal end and one for exit. File_OpenRegular asks the rule set by File_SetAreaRule for a path's
 * area, so the rule has to be set before it can count.
 */
#include "Platform/Platform_Files.h"
#include "Platform/Platform_FileRoad.h"

#include <dirent.h>
#include <ftw.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Platform_String.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_FileChooser.h"

namespace {

// The run's temporary folder, made by File_InitTempFolder and removed by
// File_DeleteTempFolder (the run's end) or at the process's exit; the rule
// that names a path's save area is wiring from above. Nothing resets them.
struct Kept {
  char* tempFolder = nullptr;
  // An empty first byte tells the exit handler there is nothing to remove.
  char tempFolderAtExit[4096] = {};  // the same path, for the exit handler
  // Stays true after the folder is deleted, so making another one does not register the handler
  // twice.
  bool atExitRegistered = false;
  std::string (*areaRule)(const std::string&) = nullptr;
};
Kept kept;

// Null becomes an empty string, which the callers test for.
std::string WithSlashes(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

// Deeper trees than this are not deleted (a guard against runaway nesting).
constexpr int TREE_DEPTH_LIMIT = 512;

// Deletes the folder name inside the open folder parentFd: its entries
// first, links as links, then the folder itself.
bool DeleteTreeAt(int parentFd, const char* name, int depth) {
  // Each level keeps a descriptor open while its subfolders are deleted, and depth 0 is the folder
  // first named.
  if (depth > TREE_DEPTH_LIMIT) return false;
  int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A folder its owner may not read is given the owner's rights and tried once more.
  if (fd < 0 && errno == EACCES) {
    struct stat st;
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      fchmodat(parentFd, name, (st.st_mode & 07777) | S_IRWXU, 0);
      fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
  }
  if (fd < 0) return false;
  struct stat self;
  // Reading alone was enough to open it, but removing entries also needs write and search rights:
  // mode 0555 becomes 0755.
  if (fstat(fd, &self) == 0 && (self.st_mode & S_IRWXU) != S_IRWXU) fchmod(fd, (self.st_mode & 07777) | S_IRWXU);
  // From here closedir closes fd as well; only a failed fdopendir leaves it to be closed by hand.
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  // The names first, so that removing entries does not disturb the listing.
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error, and errno alone tells them apart.
  errno = 0;
  bool ok = true;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  if (errno != 0) ok = false;
  int dfd = dirfd(dir);
  for (const std::string& n : names) {
    if (!ok) break;
    struct stat st;
    if (fstatat(dfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that has vanished since the listing counts as deleted.
      ok = errno == ENOENT;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      ok = DeleteTreeAt(dfd, n.c_str(), depth + 1);
    } else {
      ok = unlinkat(dfd, n.c_str(), 0) == 0 || errno == ENOENT;
    }
  }
  closedir(dir);
  // The folder must be empty by now, so an entry added after the listing makes this fail.
  return ok && unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

// "a/b.txt" splits into "a" and "b.txt". "/b.txt" has an empty folder part, and a path without a
// separator is all name.
char* SplitAt(const char* path, bool after) {
  if (!path) return String_Duplicate("");
  const char* last = nullptr;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') last = p;
  }
  if (after) return String_Duplicate(last ? last + 1 : path);
  if (!last || last == path) return String_Duplicate("");
  return String_DuplicateN(path, static_cast<size_t>(last - path));
}

}  // namespace

// Refuses an empty path, the root, and a last step of "." or "..". A link as the last step is not
// followed, so its target stays and the result is false.
bool File_DeleteDirectoryTree(const char* folder) {
  std::string path = WithSlashes(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path == "/") return false;
  size_t slash = path.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  if (last == "." || last == "..") return false;
  int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return false;
  bool ok = DeleteTreeAt(parentFd, last.c_str(), 0);
  close(parentFd);
  return ok;
}

char* File_GetCurrentDirectory() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    // The buffer doubles from 4096 bytes; the last try is made with 2 MiB, after which the result
    // is an empty string.
    if (errno != ERANGE || buf.size() > (1u << 20)) return String_Duplicate("");
    buf.resize(buf.size() * 2);
  }
  return String_Duplicate(buf.data());
}

// stat follows links, so a link to a regular file counts as one.
bool File_Exists(const char* name) {
  std::string path = WithSlashes(name);
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool File_DirectoryExists(const char* name) {
  std::string path = WithSlashes(name);
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char* File_GetPath(const char* path) { return SplitAt(path, false); }

char* File_GetName(const char* path) { return SplitAt(path, true); }

char* File_GetDrive(const char* path) {
  if (path && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') return String_DuplicateN(path, 2);
  return String_Duplicate("");
}

// The dot is sought only after the last separator and is part of the result: "a.b/c" gives "",
// "x.tar.gz" gives ".gz".
char* File_GetExt(const char* path) {
  if (!path) return String_Duplicate("");
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  const char* dot = std::strrchr(name, '.');
  return String_Duplicate(dot ? dot : "");
}

bool File_InitTempFolder() {
  // A second call makes no new folder; it reports whether the first still exists.
  if (kept.tempFolder) return File_DirectoryExists(kept.tempFolder);
  // A relative TMPDIR is ignored, since the path would change meaning with the current directory.
  const char* env = std::getenv("TMPDIR");
  std::string base = env && env[0] == '/' ? env : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string pattern = base + "/cv_ttt_XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
  // terminator.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return false;
  kept.tempFolder = String_Duplicate(name.data());
  // Removed on every way out of the process: the normal shutdown deletes it
  // first; exit() (out of memory, tests) and fatal errors through
  // File_DeleteTempFolderNow.
  if (name.size() < sizeof kept.tempFolderAtExit) {
    std::memcpy(kept.tempFolderAtExit, name.data(), name.size());
    if (!kept.atExitRegistered) kept.atExitRegistered = std::atexit(File_DeleteTempFolderNow) == 0;
  }
  return true;
}

namespace {
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);  // what cannot go is left; the walk goes on
  return 0;
}
}  // namespace

// FTW_DEPTH visits a folder's entries before the folder, which must be empty to go, and FTW_PHYS
// keeps the walk from following links. Clearing the path makes a second call do nothing.
void File_DeleteTempFolderNow() {
  if (!kept.tempFolderAtExit[0]) return;
  // No allocation of ours here: this may run after memory has run out.
  nftw(kept.tempFolderAtExit, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  kept.tempFolderAtExit[0] = '\0';
}

char* File_GetTempFolder() { return String_Duplicate(kept.tempFolder); }

void File_DeleteTempFolder() {
  // Cleared first, so the exit handler does not walk this path again later.
  kept.tempFolderAtExit[0] = '\0';
  if (!kept.tempFolder) return;
  File_DeleteDirectoryTree(kept.tempFolder);
  MemoryManager_Free(kept.tempFolder);
  kept.tempFolder = nullptr;
}

bool File_OpenDialog(void* /*owner*/, const char* filterName, const char* filterPattern, char* buffer,
                     size_t size) {
  if (!buffer || size == 0) return false;
  buffer[0] = '\0';
  FileChooserFilter filter;
  filter.name = filterName ? filterName : "All Files";
  filter.patterns.push_back(filterPattern && *filterPattern ? filterPattern : "*");
  std::string chosen;
  if (Platform_ChooseFile(false, {filter}, "", "", &chosen) != FILE_CHOOSER_CHOSEN) return false;
  // A path that does not fit with its terminator is refused, not cut, and buffer stays empty.
  if (chosen.size() + 1 > size) return false;
  std::memcpy(buffer, chosen.c_str(), chosen.size() + 1);
  return true;
}

// Returns null when nothing was chosen.
char* Runner_AskForGameFile() {
  char path[4096];
  if (!File_OpenDialog(nullptr, "All Files (*.*)", "*", path, sizeof path)) return nullptr;
  return String_Duplicate(path);
}


void File_SetAreaRule(std::string (*rule)(const std::string& fullPath)) { kept.areaRule = rule; }

std::string File_AreaOf(const std::string& fullPath) { return kept.areaRule ? kept.areaRule(fullPath) : std::string(); }

// Takes only read modes, and the stream is always binary whatever the mode says. The caller closes
// it, and its descriptor with it.
FILE* File_OpenRegular(const char* path, const char* mode) {
  if (!path || !*path || !mode || mode[0] != 'r' || std::strchr(mode, '+')) return nullptr;
  std::string full = WithSlashes(path);
  // A relative path is completed from the current directory first, because the area rule works on
  // full paths.
  if (full[0] != '/') {
    char* cwd = File_GetCurrentDirectory();
    full = std::string(cwd) + "/" + full;
    MemoryManager_Free(cwd);
  }
  const int fd = FileRoad_OpenRead(full, File_AreaOf(FileRoad_Lexical(full)), nullptr);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "rb");
  // A failed fdopen does not take over the descriptor.
  if (!f) close(fd);
  return f;
}
