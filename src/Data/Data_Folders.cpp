/*
 * Keeps the paths and orientations that loading records in one shared state, and returns the whole
 * data area to its starting state in Data_Reset. The strings in that state are owned copies,
 * released by Data_Folders_Free.
 */
#include "Data/Data_Folders.h"

#include <unistd.h>

#include <climits>

#include "Data/Data_ChunkCheck.h"
#include "Data/Data_Header.h"
#include "Data/Data_Image.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_String.h"

AreaState<DataFolders, "Data"> Data_Folders;

namespace {
DataFolders& s = VX_OWN(Data_Folders);
}  // namespace

const char* GetExecutablePath() {
  static char* path = nullptr;
  if (!path) {
    char buf[PATH_MAX];
    // readlink writes no terminator, hence the byte held back and the zero stored after it; on
    // failure the path becomes "".
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    buf[n > 0 ? n : 0] = 0;
    path = String_Duplicate(buf);
  }
  return path;
}

std::string Data_FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

const char* GetGameFileFolder() {
  if (!s.gameFolder) s.gameFolder = String_Duplicate(Data_FolderOf(DataFilePath ? DataFilePath : GetExecutablePath()).c_str());
  return s.gameFolder;
}

void Data_Folders_Free() {
  MemoryManager_Free(s.workingDirectory);
  s.workingDirectory = nullptr;
  MemoryManager_Free(s.gameFolder);
  s.gameFolder = nullptr;
}

void Data_SetWorkingDirectory(const char* folder) {
  // Copied before the old string is freed, so the argument may be WorkingDirectory itself.
  char* copy = folder ? String_Duplicate(folder) : nullptr;
  MemoryManager_Free(s.workingDirectory);
  s.workingDirectory = copy;
}

void Options_SetOrientations(const bool allowed[4]) {
  for (int i = 0; i < 4; ++i) s.orientations[i] = allowed[i];
}

void Data_Reset() {
  DataFile_Release();
  // Must come before the assignment below, which would overwrite the pointers and leak their
  // strings.
  Data_Folders_Free();
  s = {};
  Data_Header_Reset();
  Chunk_ClearRefusalReason();
}
