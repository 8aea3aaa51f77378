// Whole files of the save area and the game folder, over the file road.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "IO/LoadSave.h"
#include "IO/LoadSave_Path.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Files.h"

namespace {

// Tests by opening and closing again, so a file that exists but cannot be opened for reading
// counts as absent, and a link the save area's rule refuses does too.
bool RegularFileAt(const char* path) {
  if (!path || !*path) return false;
  const int fd = LoadSave_OpenPath(path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Gives the area in place form when path lies in it, else "". The path is made lexical first
// because the inside test compares paths as text.
std::string AreaIn(const char* area, const std::string& path) {
  if (!area) return "";
  std::string place = FilePath_Place(area);
  if (place.empty()) return "";  // a save area at the root holds no links to refuse
  return FilePath_IsInside(FileRoad_Lexical(path), place) ? place : "";
}

// The rule every plain-file reader of the platform takes (File_OpenRegular):
// the save area once it is known. Asking would make it before the game has
// named it.
std::string KnownAreaOf(const std::string& path) { return AreaIn(LoadSave_SaveAreaIfMade(), path); }
// The constant exists only for its initialiser, which registers the rule during static
// initialisation; the comma drops the call's result and yields true.
const bool g_ruleInstalled = (File_SetAreaRule(KnownAreaOf), true);

}  // namespace

// Unlike KnownAreaOf, this works out the save area when that has not happened yet, so it suits the
// writing side, which needs the area anyway.
std::string LoadSave_AreaOf(const std::string& path) { return AreaIn(GetSavePrePend(), path); }

void LoadSave_ReportWrite(const FileRoadError& error) {
  dbg_csol.Output("Cannot write \"%s\": %s\n", error.path.c_str(), error.Reason().c_str());
}

// Only link refusals pass the first test. After 1000 different paths the set stops growing and
// further refusals go unsaid, which bounds its memory in a long run.
void LoadSave_ReportRead(const FileRoadError& error) {
  if (!error.link) return;
  static std::set<std::string> said;
  if (said.size() < 1000 && said.insert(error.path).second)
    dbg_csol.Output("Not reading \"%s\": %s\n", error.path.c_str(), error.Reason().c_str());
}

// Reading asks KnownAreaOf, so opening a file never makes the save area. The caller owns the
// descriptor and must close it.
int LoadSave_OpenPath(const char* path, struct stat* st) {
  if (!path || !*path) return -1;
  const std::string full = LoadSave_FullPath(path);
  FileRoadError err;
  const int fd = FileRoad_OpenRead(full, KnownAreaOf(full), &err, st);
  if (fd < 0) LoadSave_ReportRead(err);
  return fd;
}

// The size comes from the descriptor already open, so swapping the file at that path afterwards
// cannot mix two files. When null is returned, *size is left untouched.
uint8_t* LoadSave_ReadPath(const char* path, size_t* size, uint64_t limit) {
  struct stat st;
  const int fd = LoadSave_OpenPath(path, &st);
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
  // One byte is taken for an empty file so that null can keep meaning failure. The block is not
  // cleared: if the file shrinks during reading, the bytes past *size are undefined.
  auto* block = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(want ? want : 1));
  size_t got = 0;
  // One read may return less than asked, hence the loop. A file that grows meanwhile is still cut
  // at want, the size of the block.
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

// Resolving comes first for a second reason: LoadSave_SavePath makes the save area, so the open
// that follows already knows it and applies its link rule.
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

// Default arguments are not part of a function's type, so a pointer to the three-argument reader
// would not fit a two-argument table.
uint8_t* LoadSave_ReadBundleFileWhole(const char* name, size_t* size) { return LoadSave_ReadBundleFile(name, size); }
uint8_t* LoadSave_ReadSaveFileWhole(const char* name, size_t* size) { return LoadSave_ReadSaveFile(name, size); }

bool LoadSave_FindReadFile(char* out, size_t size, const char* name) {
  if (out && size) out[0] = '\0';
  if (!out || !size || !name || !*name) return false;
  // An absolute name skips the name rules here; when it cannot be opened it falls through to the
  // resolvers like any other name.
  if (name[0] == '/' && RegularFileAt(name)) {
    // Equal length is refused too, as the terminator needs a byte: a 4096-byte buffer takes at
    // most 4095 characters.
    if (std::strlen(name) >= size) return false;
    std::memcpy(out, name, std::strlen(name) + 1);
    return true;
  }
  if (LoadSave_SavePath(out, size, name) && RegularFileAt(out)) return true;
  if (LoadSave_BundlePath(out, size, name) && RegularFileAt(out)) return true;
  // The bundle resolver may have written a path at which no file could be opened, so out is
  // emptied again.
  out[0] = '\0';
  return false;
}

// After true the writer is open and the caller must finish it; after false the failure has been
// logged already.
bool LoadSave_BeginSaveFile(const char* name, FileWriter* writer, unsigned flags) {
  char full[LOADSAVE_PATH_SIZE];
  if (!LoadSave_SavePath(full, sizeof full, name)) return false;  // the resolver said why
  if (writer->Begin(full, LoadSave_AreaOf(full), flags | FileWriter::kMakeFolders)) return true;
  LoadSave_ReportWrite(writer->Error());
  return false;
}

bool LoadSave_CommitWrite(FileWriter* writer) {
  if (writer->Commit()) return true;
  LoadSave_ReportWrite(writer->Error());
  return false;
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t size) {
  FileWriter w;
  if (!LoadSave_BeginSaveFile(name, &w)) return false;
  // The result of Write is not looked at here: a failed writer makes the commit fail, and that
  // reports it.
  w.Write(data, size);
  return LoadSave_CommitWrite(&w);
}

std::string LoadSave_FullPath(const char* name) {
  std::string cwd, full;
  const bool haveCwd = FilePath_CurrentDirectory(&cwd);
  return name && FilePath_Full(name, haveCwd ? &cwd : nullptr, &full) ? full : std::string();
}

bool LoadSave_WritePath(const char* path, const void* data, size_t size) {
  const std::string full = LoadSave_FullPath(path);
  if (full.empty()) return false;
  FileRoadError err;
  if (FileRoad_Write(full, LoadSave_AreaOf(full), data, size, 0, &err)) return true;
  LoadSave_ReportWrite(err);
  return false;
}

// For "saves/slot1/data.bin" this makes "saves/slot1". A bare "data.bin" needs no folder and
// succeeds at once.
bool File_CreateDirectoryFor(const char* path) {
  if (!path) return false;
  std::string p = FilePath_WithSlashes(path);
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return true;
  if (slash == 0) return true;  // a file in the root: the root exists
  return File_CreateDirectory(p.substr(0, slash).c_str());
}

bool File_CreateDirectory(const char* path) {
  if (!path || !*path) return false;
  std::string p = FilePath_WithSlashes(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p == "/") return true;
  if (p.find('/') == std::string::npos) return true;
  std::string full;
  std::string cwd;
  const bool haveCwd = FilePath_CurrentDirectory(&cwd);
  if (!FilePath_Full(p.c_str(), haveCwd ? &cwd : nullptr, &full)) return false;
  return FileRoad_MakeFolders(full, LoadSave_AreaOf(full), nullptr);
}

// ---- Repair at start ---------------------------------------------------------------------

namespace {
// What the user is still to be told of the start's repair: a restart keeps
// it (a new start clears it).
struct Kept {
  std::vector<SetRepairNote> repairNotes;
};
// Kept apart from the state LoadSave_Reset clears, so the notes outlive a reset until they are
// taken or the next LoadSave_RepairSaveArea drops them.
Kept kept;
}  // namespace

void LoadSave_RepairSets(const std::string& area) {
  FileRoad_RecoverSets(area, [](const SetRepairNote& note) {
    dbg_csol.Output("%s\n", note.line.c_str());
    const bool tell = note.kind == SetRepairNote::kFinished || note.kind == SetRepairNote::kRemoved ||
                      note.kind == SetRepairNote::kFailed;
    // Past 100 waiting notes a set is still logged, but no longer kept for the user.
    if (tell && kept.repairNotes.size() < 100) kept.repairNotes.push_back(note);
  });
}

std::vector<SetRepairNote> LoadSave_TakeRepairNotes() {
  std::vector<SetRepairNote> notes;
  notes.swap(kept.repairNotes);
  return notes;
}

// Set the game's name or the save area override beforehand, since GetSavePrePend settles the
// folder to repair from them. Without a save area the old notes are still dropped and nothing else
// happens.
void LoadSave_RepairSaveArea() {
  kept.repairNotes.clear();  // a new start: what an earlier run did not tell is old
  const char* area = GetSavePrePend();
  if (!area) return;
  // Sets first: a set that was moving needs its new files, which the sweep
  // would take for leftovers.
  LoadSave_RepairSets(FilePath_Place(area));
  FileRoad_SweepStale(FilePath_Place(area), 4,
                      [](const std::string& path) { dbg_csol.Output("Removed an unfinished save: %s\n", path.c_str()); });
}
