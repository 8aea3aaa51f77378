#include "IO/IO_ServiceFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/MemoryManager.h"
#include "Platform/Platform_FileRoad.h"
#include "Platform/Platform_Files.h"

namespace fs = std::filesystem;

namespace {

// The stand-in's folders and the installed file system are set at
// start-up: a restart keeps them.
struct Kept {
  // While this is empty, lookups and reads use the current directory, but saves are refused.
  std::string saveRoot;
  std::string gameRoot;
  const ServiceFileSystem* files = nullptr;  // null: the stand-in
};
Kept kept;

// The full path of name under root, or "" when it would leave the root.
std::string Resolve(const char* name, const std::string& rootText) {
  // The check works on the text of the path alone, so the file need not exist yet. With the root
  // "/save", "a\b.txt" gives "/save/a/b.txt", while "a/../../x" becomes "/x", which is "../x" from
  // the root and is refused. An absolute name is accepted when it lies under the root.
  if (!name || !*name) return {};
  std::string text(name);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  std::error_code ec;
  const fs::path root = fs::absolute(rootText.empty() ? fs::current_path(ec) : fs::path(rootText), ec)
                            .lexically_normal();
  const fs::path path = (fs::path(text).is_absolute() ? fs::path(text) : root / text).lexically_normal();
  const fs::path rel = path.lexically_relative(root);
  if (rel.empty() || *rel.begin() == "..") return {};
  return path.string();
}

// A path that does not fit with its terminator is refused, not cut, since a cut path would name
// another file: a size of 8 takes at most 7 characters. Out is emptied first, so a refusal still
// leaves a terminated text.
bool Write(char* out, size_t size, const std::string& path) {
  if (!out || size == 0) return false;
  out[0] = '\0';
  if (path.empty() || path.size() >= size) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

// The regular-file test keeps folders out, including the root itself, which Resolve lets through
// for a name such as ".".
bool IsReadableFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool StandInSaveExists(const char* name) { return IsReadableFile(Resolve(name, kept.saveRoot)); }
bool StandInBundleExists(const char* name) { return IsReadableFile(Resolve(name, kept.gameRoot)); }
bool StandInSavePath(char* out, size_t size, const char* name) { return Write(out, size, Resolve(name, kept.saveRoot)); }
bool StandInBundlePath(char* out, size_t size, const char* name) {
  return Write(out, size, Resolve(name, kept.gameRoot));
}

// The size comes from the bytes read, not from an earlier look at the file. An empty file gives a
// block and a size of 0, so null always means failure, and then *size is left alone. The caller
// frees the block.
uint8_t* StandInReadSave(const char* name, size_t* size) {
  const std::string path = Resolve(name, kept.saveRoot);
  if (!IsReadableFile(path)) return nullptr;
  FILE* f = File_OpenRegular(path.c_str(), "rb");
  if (!f) return nullptr;
  std::string bytes;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return nullptr;
  auto* block = static_cast<uint8_t*>(MEM_ALLOC(bytes.size() + 1));
  std::memcpy(block, bytes.data(), bytes.size());
  if (size) *size = bytes.size();
  return block;
}

bool StandInWriteSave(const char* name, const void* data, size_t size) {
  // Until a save area is known nothing is written: never into the working
  // folder.
  if (kept.saveRoot.empty()) return false;
  const std::string path = Resolve(name, kept.saveRoot);
  if (path.empty()) return false;
  return FileRoad_Write(path, "", data, size, FileWriter::kMakeFolders, nullptr);
}

// The entries follow the field order of ServiceFileSystem. The save and bundle functions have
// matching types, so the compiler would not notice a swapped pair.
const ServiceFileSystem kStandIn = {StandInSaveExists, StandInBundleExists, StandInSavePath,
                                    StandInBundlePath, StandInReadSave,     StandInWriteSave};

}  // namespace

// Only the pointer is kept, so the table must live as long as it is installed.
void Services_InstallFiles(const ServiceFileSystem* files) { kept.files = files; }
const ServiceFileSystem* Services_Files() { return kept.files ? kept.files : &kStandIn; }

void Services_SetFileRoots(const char* saveFolder, const char* gameFolder) {
  kept.saveRoot = saveFolder ? saveFolder : "";
  kept.gameRoot = gameFolder ? gameFolder : "";
}
