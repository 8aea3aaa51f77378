#include "Data/Data_Folders.h"

#include <unistd.h>

#include <climits>

#include "Data/Data_Header.h"
#include "Data/Data_Image.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_String.h"

char* WorkingDirectory = nullptr;
bool Options_Orientations[4] = {true, true, true, true};
static char* s_gameFolder = nullptr;

const char* GetExecutablePath() {
  static char* path = nullptr;
  if (!path) {
    char buf[PATH_MAX];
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
  if (!s_gameFolder) s_gameFolder = String_Duplicate(Data_FolderOf(DataFilePath ? DataFilePath : GetExecutablePath()).c_str());
  return s_gameFolder;
}

void Data_Folders_Free() {
  MemoryManager_Free(WorkingDirectory);
  WorkingDirectory = nullptr;
  MemoryManager_Free(s_gameFolder);
  s_gameFolder = nullptr;
}

void Data_SetWorkingDirectory(const char* folder) {
  char* copy = folder ? String_Duplicate(folder) : nullptr;
  MemoryManager_Free(WorkingDirectory);
  WorkingDirectory = copy;
}

void Options_SetOrientations(const bool allowed[4]) {
  for (int i = 0; i < 4; ++i) Options_Orientations[i] = allowed[i];
}

void Data_Reset() {
  DataFile_Release();
  Data_Folders_Free();
  Data_Header_Reset();
  for (bool& allowed : Options_Orientations) allowed = true;
}
