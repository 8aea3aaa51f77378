#include "IO/IO_Ini.h"

#include <sys/stat.h>

#include <cstdint>

#include "Base/Base_String.h"
#include "Base/IniFile.h"
#include "IO/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

struct State {
  IniFile* ini = nullptr;  // the open ini, owned
};
State s;

// The whole file from the save area when it is there, else from the game
// folder, as a terminated text.
bool ReadIni(const char* name, char** text, size_t* size) {
  size_t n = 0;
  char path[LOADSAVE_PATH_SIZE];
  const bool save = LoadSave_SaveFileExists(name);
  if (!(save ? LoadSave_SavePath(path, sizeof path, name) : LoadSave_BundlePath(path, sizeof path, name))) return false;
  // The bound is the ini's own, with its own line (the reader's would name
  // the whole-file limit).
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) > INI_SIZE_LIMIT) {
    IniFile_ReportTooLarge(name, uint64_t(st.st_size));
    return false;
  }
  uint8_t* bytes = LoadSave_ReadPath(path, &n, INI_SIZE_LIMIT);
  if (!bytes) return false;
  *text = String_DuplicateN(reinterpret_cast<const char*>(bytes), n);
  *size = n;
  MemoryManager_Free(bytes);
  return true;
}

bool WriteIni(const char* name, const char* text, size_t size) { return LoadSave_WriteSaveFile(name, text, size); }

}  // namespace

void IO_Ini_InstallFileAccess() {
  IniFile_SetFileAccess(ReadIni, WriteIni);
}

IniFile* IO_Ini_Current() { return s.ini; }

void IO_Ini_Open(const char* name) {
  MemoryManager_Free(IO_Ini_Close());
  s.ini = new IniFile(name, false);
}

void IO_Ini_OpenFromString(const char* text) {
  MemoryManager_Free(IO_Ini_Close());
  s.ini = new IniFile();
  s.ini->LoadFromString(text);
}

char* IO_Ini_Close() {
  if (!s.ini) return nullptr;
  char* text = s.ini->ToText();
  delete s.ini;
  s.ini = nullptr;
  return text;
}

void IO_Ini_Free() {
  delete s.ini;
  s = {};
}
