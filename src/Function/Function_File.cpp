/*
 * Ties the scripts' file built-ins to the save-area and bundle rules by handing tables of LoadSave
 * functions to the buffers, the services and the memory streams. The path helpers here look for an
 * existing file in the save area first and then in the bundle, and a name found in neither
 * resolves to a save-area path. Function_File_Register puts the hooks in before it registers the
 * families, and Function_File_Shutdown closes what is open before it takes the buffer and ini
 * hooks out again.
 */
#include "Function/Function_File.h"

#include <sys/stat.h>
#include <unistd.h>

#include "Support/Support_Stream.h"

#include "Base/IniFile.h"
#include "Buffer/Buffer_Files.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_File_Internal.h"
#include "Function/Function_Ini.h"
#include "Function/Function_Json.h"
#include "Function/Function_Registry.h"
#include "Function/Function_Service.h"
#include "IO/IO_Ini.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Support/Support_Data_Structures.h"
#include "IO/IO_SecureMap.h"

namespace {

void PermitSaveLocation(const char* prefix) { LoadSave_GrantSave(prefix, true); }

// A buffer reads a part of a file in place: opened with the readers' rules.
int OpenResolved(bool (*resolve)(char*, size_t, const char*), const char* name, int64_t* size, uint64_t limit) {
  char path[LOADSAVE_PATH_SIZE];
  if (!resolve(path, sizeof path, name)) return -1;
  struct stat st;
  const int fd = LoadSave_OpenPath(path, &st);
  if (fd < 0) return -1;
  // The size comes from the stat the open filled in, so the path is not looked up a second time.
  const uint64_t length = static_cast<uint64_t>(st.st_size);
  // The limit is inclusive: with a limit of 100, a file of 100 bytes is opened and one of 101 is
  // closed again and answered with -1.
  if (length > limit) {
    dbg_csol.Output("File too large to read: %s (%llu bytes, at most %llu)\n", path,
                    static_cast<unsigned long long>(length), static_cast<unsigned long long>(limit));
    close(fd);
    return -1;
  }
  *size = static_cast<int64_t>(length);
  // The caller owns the descriptor from here on; size is written only on this successful way out.
  return fd;
}
int OpenSaveFile(const char* name, int64_t* size, uint64_t limit) {
  return OpenResolved(LoadSave_SavePath, name, size, limit);
}
int OpenBundleFile(const char* name, int64_t* size, uint64_t limit) {
  return OpenResolved(LoadSave_BundlePath, name, size, limit);
}

// Entries match the members by position, and a save function has the same type as its bundle
// partner, so swapping the two would still compile.
const BufferFileSystem kSaveAreaFiles = {
    LoadSave_SaveFileExists, LoadSave_BundleFileExists, LoadSave_ReadSaveFile, LoadSave_ReadBundleFile,
    LoadSave_WriteSaveFile,  PermitSaveLocation,        OpenSaveFile,          OpenBundleFile,
};

const ServiceFileSystem kServiceFiles = {
    LoadSave_SaveFileExists, LoadSave_BundleFileExists,  LoadSave_SavePath,
    LoadSave_BundlePath,     LoadSave_ReadSaveFileWhole, LoadSave_WriteSaveFile,
};

}  // namespace

bool File_ResolveExisting(const char* name, std::string* path) {
  // Cleared first, because the result is read from whether path is empty and an old value would
  // pass for a find.
  path->clear();
  if (LoadSave_SaveFileExists(name)) {
    *path = File_SavePath(name);
  } else if (LoadSave_BundleFileExists(name)) {
    *path = File_BundlePath(name);
  }
  return !path->empty();
}

std::string File_ResolveReadOrSave(const char* name) {
  std::string path;
  if (File_ResolveExisting(name, &path)) return path;
  return File_SavePath(name);
}

std::string File_SavePath(const char* name) {
  char path[LOADSAVE_PATH_SIZE];
  LoadSave_SavePath(path, sizeof path, name);
  return path;
}

std::string File_BundlePath(const char* name) {
  char path[LOADSAVE_PATH_SIZE];
  LoadSave_BundlePath(path, sizeof path, name);
  return path;
}

namespace {
// Memory streams read whole files the way every reader does: the save area
// first, then the game's folder.
bool StreamReadFile(const char* name, uint8_t** bytes, int64_t* length) {
  size_t size = 0;
  // A save file that exists but cannot be read leaves data null, so the bundle's copy is tried
  // next.
  uint8_t* data = LoadSave_SaveFileExists(name) ? LoadSave_ReadSaveFile(name, &size) : nullptr;
  if (!data) data = LoadSave_ReadBundleFile(name, &size);
  if (!data) return false;
  *bytes = data;
  *length = static_cast<int64_t>(size);
  return true;
}
}  // namespace

namespace {

// ds_map_secure_save (result always 0) and ds_map_secure_load (-1 on
// failure), over the secure map files.
BUILTIN(F_DsMapSecureSave) {
  Value_SetReal(result, 0.0);
  if (argc < 2 || args[1].Kind() != VALUE_STRING) return;
  DsMap_SecureSave(DS_HandleRound(&args[0]), args[1].str);
}

BUILTIN(F_DsMapSecureLoad) {
  Value_SetReal(result, -1.0);
  // The -1 set above stays the answer when the name is missing or not a string.
  if (argc < 1 || args[0].Kind() != VALUE_STRING) return;
  Value_SetReal(result, DsMap_SecureLoad(args[0].str));
}

}  // namespace

void Function_File_Register() {
  BufferFiles_Install(&kSaveAreaFiles);
  Stream_SetFileReader(StreamReadFile);
  Services_InstallFiles(&kServiceFiles);
  IO_Ini_InstallFileAccess();
  Function_Data_Structures_SetSecureMapRoutines(F_DsMapSecureSave, F_DsMapSecureLoad);
  // Emptying the four families first lets a new start begin with no open files and no running
  // search, even if no shutdown came before it.
  FileBin_Shutdown();
  FileText_Shutdown();
  FileLegacy_Shutdown();
  FileFolder_Shutdown();
  FileBin_Register();
  FileText_Register();
  FileLegacy_Register();
  FileFolder_Register();
  FileNames_Register();
  FileProgram_Register();
  FileHttp_Register();
  Function_Ini_Register();
  Function_Registry_Register();
  Function_Json_Register();
}

void Function_File_Shutdown() {
  FileHttp_Shutdown();
  // Runs while the save-area rules are still in force; the plain-file rules return only at the
  // end.
  IO_Ini_Free();
  FileBin_Shutdown();
  FileText_Shutdown();
  FileLegacy_Shutdown();
  FileFolder_Shutdown();
  // The save-area rules go with the run that put them in: buffers and ini
  // files read and write as given again until the next start.
  BufferFiles_Install(nullptr);
  IniFile_UsePlainFiles();
}
