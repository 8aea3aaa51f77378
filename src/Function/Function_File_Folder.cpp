// Files and folders: existence, deletion, renaming, copying, folders,
// attributes and wildcard searches.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Function/Function_File_Internal.h"
#include "IO/LoadSave.h"
#include "IO/LoadSave_Path.h"
#include "Platform/Console.h"
#include "Platform/Platform_Files.h"

namespace {

// What a resolved path names, by the file road: below the save area a link
// that leads out of it names nothing.
bool StatPath(const std::string& path, struct stat* st) {
  if (path.empty() || path[0] != '/') return false;
  return FileRoad_Stat(path, LoadSave_AreaOf(path), st, nullptr);
}

// The attribute bits scripts see.
enum FileAttribute : int32_t {
  FA_READONLY = 1,
  FA_HIDDEN = 2,
  FA_SYSTEM = 4,
  FA_DIRECTORY = 16,
  FA_ARCHIVE = 32,
};
constexpr int32_t FA_MASK = 0x37;
constexpr size_t COPY_PIECE = 4096;

struct FileSearch {
  bool searching = false;
  size_t position = 0;
  std::vector<std::string> names;
};
FileSearch s;  // the search file_find_first began

// Attributes of an entry: read-only without any write permission, hidden
// for a name beginning with a dot, folder, archive for a regular file (as a
// file that was ever written carries it), system for anything else.
int32_t Attributes(const std::string& path, const std::string& name) {
  struct stat st;
  if (!StatPath(path, &st)) return 0;
  int32_t a = 0;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) a |= FA_READONLY;
  if (!name.empty() && name[0] == '.') a |= FA_HIDDEN;
  if (S_ISDIR(st.st_mode)) {
    a |= FA_DIRECTORY;
  } else if (S_ISREG(st.st_mode)) {
    a |= FA_ARCHIVE;
  } else {
    a |= FA_SYSTEM;
  }
  return a & FA_MASK;
}

bool Exists(const std::string& path) {
  struct stat st;
  return StatPath(path, &st);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

std::string LastPart(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The bytes of one UTF-8 character starting at s[i].
size_t CharLength(const std::string& text, size_t i) {
  size_t n = 1;
  while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Wildcard match without regard to letter case: "*" any run, "?" one
// character; "*.*" also matches names without a dot.
bool WildMatch(const std::string& pattern, const std::string& name) {
  std::string p = pattern == "*.*" ? "*" : pattern;
  size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
  while (ni < name.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && p[pi] == '?') {
      ++pi;
      ni += CharLength(name, ni);
    } else if (pi < p.size() && std::tolower(static_cast<unsigned char>(p[pi])) ==
                                    std::tolower(static_cast<unsigned char>(name[ni]))) {
      ++pi;
      ++ni;
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      starN += CharLength(name, starN);
      ni = starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// Adds the entries of the mask's folder that match it and the requested
// attributes, in name order, skipping names already found.
void Collect(const std::string& mask, int32_t wanted, std::vector<std::string>* found) {
  if (mask.empty()) return;
  size_t slash = mask.find_last_of('/');
  std::string folder = slash == 0 ? "/" : mask.substr(0, slash);
  std::string pattern = mask.substr(slash + 1);
  const int fd = folder.empty() || folder[0] != '/' ? -1 : FileRoad_OpenFolder(folder, LoadSave_AreaOf(folder), nullptr);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) close(fd);
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !WildMatch(pattern, name)) continue;
    // The file road's records and temporaries are the runner's, not the game's.
    if (FileRoad_OwnName(name)) continue;
    // A link that leads out of the save area (or nowhere) is not listed.
    struct stat st;
    if (!StatPath(folder + "/" + name, &st)) continue;
    int32_t a = Attributes(folder + "/" + name, name);
    bool take = (a & FA_DIRECTORY) ? (wanted & FA_DIRECTORY) != 0
                                   : (wanted & ~FA_DIRECTORY) == 0 || (wanted & a) != 0;
    if (take) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
  });
  for (std::string& n : names) {
    if (std::find(found->begin(), found->end(), n) == found->end()) found->push_back(std::move(n));
  }
}

void SetNextFound(ScriptValue* result) {
  if (s.searching && s.position < s.names.size()) {
    Value_SetString(result, s.names[s.position++].c_str());
  } else {
    Value_SetString(result, "");
  }
}

void EndSearch() {
  s = {};
}

// Whether path lies strictly below the save area once every link in its
// folders is followed: the last step itself is never followed.
bool StrictlyInSaveArea(const std::string& path) {
  const char* area = GetSavePrePend();
  if (!area || path.empty()) return false;
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return false;
  std::string last = path.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return false;
  char parent[PATH_MAX], root[PATH_MAX];
  std::string parentPath = slash == 0 ? "/" : path.substr(0, slash);
  if (!realpath(parentPath.c_str(), parent) || !realpath(area, root)) return false;
  std::string place = root;
  if (place == "/") place.clear();
  return FilePath_IsInside(parent, place);
}

BUILTIN(F_FileExists) {
  Value_SetReal(result, 0.0);
  const char* name = Arg_GetString(args, 0);
  if (name && (LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name))) Value_SetReal(result, 1.0);
}

BUILTIN(F_FileDelete) {
  Value_SetReal(result, 0.0);
  const char* name = Arg_GetString(args, 0);
  if (!name) return;
  std::string path = File_SavePath(name);
  if (!path.empty() && FileRoad_Remove(path, LoadSave_AreaOf(path), nullptr)) Value_SetReal(result, 1.0);
}

BUILTIN(F_FileRename) {
  Value_SetReal(result, 0.0);
  const char* from = Arg_GetString(args, 0);
  const char* to = Arg_GetString(args, 1);
  if (!from || !to || !LoadSave_SaveFileExists(from)) return;
  std::string a = File_SavePath(from), b = File_SavePath(to);
  if (a.empty() || b.empty()) return;
  // Both names below the save area, no link out of it on the way; a
  // read-only file is not replaced.
  FileRoadError err;
  if (FileRoad_Rename(a, b, LoadSave_AreaOf(a), &err)) Value_SetReal(result, 1.0);
  else LoadSave_ReportWrite(err);
}

BUILTIN(F_FileCopy) {
  Value_SetReal(result, -1.0);
  const char* from = Arg_GetString(args, 0);
  const char* to = Arg_GetString(args, 1);
  if (!from || !to) return;
  std::string source;
  File_ResolveExisting(from, &source);
  struct stat a;
  const int in = source.empty() ? -1 : LoadSave_OpenPath(source.c_str(), &a);
  if (in < 0) {
    dbg_csol.Output("Unable to open source file %s\n", from);
    return;
  }
  std::string target = File_SavePath(to);
  struct stat b;
  // Copying a file onto itself changes nothing.
  if (!target.empty() && StatPath(target, &b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
    close(in);
    Value_SetReal(result, 0.0);
    return;
  }
  FileWriter out;
  if (target.empty() || !out.Begin(target, LoadSave_AreaOf(target), FileWriter::kMakeFolders)) {
    close(in);
    if (target.empty()) dbg_csol.Output("Unable to open destination file %s\n", to);
    else LoadSave_ReportWrite(out.Error());
    return;
  }
  char piece[COPY_PIECE];
  bool readFailed = false;
  for (;;) {
    const ssize_t n = read(in, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readFailed = true;
    if (n <= 0 || !out.Write(piece, size_t(n))) break;
  }
  close(in);
  if (readFailed) {
    dbg_csol.Output("Unable to read source file %s\n", from);
    return;  // the writer goes, the target stays as it was
  }
  if (LoadSave_CommitWrite(&out)) Value_SetReal(result, 0.0);
}

BUILTIN(F_DirectoryExists) {
  Value_SetReal(result, 0.0);
  const char* name = Arg_GetString(args, 0);
  if (!name) return;
  std::string save = File_SavePath(name);
  std::string bundle = File_BundlePath(name);
  if (IsFolder(save) || IsFolder(bundle)) Value_SetReal(result, 1.0);
}

BUILTIN(F_DirectoryCreate) {
  Value_SetReal(result, 0.0);
  const char* name = Arg_GetString(args, 0);
  if (!name) return;
  std::string path = File_SavePath(name);
  FileRoadError err;
  if (path.empty()) return;
  if (FileRoad_MakeFolders(path, LoadSave_AreaOf(path), &err)) Value_SetReal(result, 1.0);
  else LoadSave_ReportWrite(err);
}

// Only a folder strictly inside the save area is deleted; a refused name
// (an empty path) and the save area itself are left alone.
BUILTIN(F_DirectoryDestroy) {
  const char* name = Arg_GetString(args, 0);
  if (!name) return;
  std::string path = File_SavePath(name);
  if (!StrictlyInSaveArea(path)) return;
  File_DeleteDirectoryTree(path.c_str());
}

BUILTIN(F_FileAttributes) {
  Value_SetReal(result, 0.0);
  const char* name = Arg_GetString(args, 0);
  if (!name) return;
  std::string save = File_SavePath(name);
  std::string path = Exists(save) ? save : File_BundlePath(name);
  if (Exists(path)) Value_SetReal(result, Attributes(path, LastPart(path)));
}

BUILTIN(F_FileFindFirst) {
  Value_SetString(result, "");
  EndSearch();
  const char* mask = Arg_GetString(args, 0);
  if (!mask) return;
  auto wanted = static_cast<int32_t>(Arg_GetInt(args, 1));
  Collect(File_SavePath(mask), wanted, &s.names);
  Collect(File_BundlePath(mask), wanted, &s.names);
  s.searching = !s.names.empty();
  SetNextFound(result);
}

BUILTIN(F_FileFindNext) { SetNextFound(result); }

BUILTIN(F_FileFindClose) { EndSearch(); }

}  // namespace

void FileFolder_Register() {
  static const BuiltinEntry entries[] = {
      {"file_exists", F_FileExists, 1},
      {"file_delete", F_FileDelete, 1},
      {"file_rename", F_FileRename, 2},
      BuiltinCountBy({"file_copy", F_FileCopy, 2}, BUILTIN_COUNT_CALL_MINUS_ONE),
      {"directory_exists", F_DirectoryExists, 1},
      {"directory_create", F_DirectoryCreate, 1},
      BuiltinCountBy({"directory_destroy", F_DirectoryDestroy, 1}, BUILTIN_COUNT_CALL),
      {"file_attributes", F_FileAttributes, 2},
      BuiltinCountBy({"file_find_first", F_FileFindFirst, 2}, BUILTIN_COUNT_CALL_EMPTY_TEXT),
      {"file_find_next", F_FileFindNext, 0},
      {"file_find_close", F_FileFindClose, 0},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL_ZERO);
}

void FileFolder_Shutdown() { EndSearch(); }
