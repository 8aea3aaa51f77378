// The parts of file names. "/" and "\" both separate folders.
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Function/Function_File_Internal.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Files.h"

namespace {

// Takes file names apart for scripts and swaps extensions. Arguments come through a helper that
// gives null for a missing or non-string value, and each built-in decides what null means: an
// error report, an empty result, or a null passed on to the platform helper. The two folder
// built-ins share one splitter and differ only in whether the separator goes back on the end.
// Nothing is kept between calls.
const char* TextArg(int argc, const ScriptValue* args, int n) {
  return argc > n && args[n].Kind() == VALUE_STRING ? args[n].str : nullptr;
}

// The folder part of path, and the separator that ended it ("/" for a path
// that had to be resolved). A bare name is looked up as a file to read.
std::string FolderPart(const char* path, char* separator) {
  size_t cut = std::string::npos;
  for (size_t i = 0; path[i]; ++i) {
    if (path[i] == '/' || path[i] == '\\') cut = i;
  }
  // A separator at index 0 does not count as a folder, so "/x.txt" goes to the file lookup just
  // like a bare name.
  if (cut != std::string::npos && cut > 0) {
    *separator = path[cut];
    // For "a/b\c.txt" the cut is 3: the folder is "a/b" and the separator "\", so filename_path
    // answers "a/b\" and filename_dir "a/b".
    return std::string(path, cut);
  }
  *separator = '/';
  std::string resolved;
  if (!File_ResolveExisting(path, &resolved)) return std::string();
  size_t slash = resolved.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string() : resolved.substr(0, slash);
}

BUILTIN(F_FilenameName) {
  const char* path = TextArg(argc, args, 0);
  Value_SetStringOwned(result, File_GetName(path ? path : ""));
}

BUILTIN(F_FilenamePath) {
  const char* path = TextArg(argc, args, 0);
  if (!path) {
    Code_Error_Report("null string passed to filename_path", true);
    return;
  }
  char separator;
  std::string folder = FolderPart(path, &separator);
  // An empty folder stays empty; adding the separator would turn "not found" into the root folder.
  if (!folder.empty()) folder += separator;
  Value_SetString(result, folder.c_str());
}

BUILTIN(F_FilenameDir) {
  const char* path = TextArg(argc, args, 0);
  if (!path) {
    Code_Error_Report("null string passed to filename_dir", true);
    return;
  }
  char separator;
  std::string folder = FolderPart(path, &separator);
  // A doubled separator leaves one behind: "a//b" is cut at 2 into "a/", and this makes it "a".
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  Value_SetString(result, folder.c_str());
}

BUILTIN(F_FilenameDrive) {
  const char* path = TextArg(argc, args, 0);
  Value_SetStringOwned(result, File_GetDrive(path));
}

BUILTIN(F_FilenameExt) {
  const char* path = TextArg(argc, args, 0);
  Value_SetStringOwned(result, File_GetExt(path));
}

BUILTIN(F_FilenameChangeExt) {
  const char* path = TextArg(argc, args, 0);
  const char* ext = TextArg(argc, args, 1);
  if (!path || !ext) {
    Value_SetString(result, "");
    return;
  }
  std::string p = path;
  size_t dot = p.find_last_of('.');
  std::string out;
  if (dot != std::string::npos) {
    // The old dot goes with the old extension, so the new one brings its own: "save.dat" with
    // ".bak" gives "save.bak".
    out = p.substr(0, dot) + ext;
  } else if (*ext && *ext != '.') {
    // With no dot to replace, one is supplied: "save" with "bak" gives "save.bak".
    out = p + "." + ext;
  } else {
    out = p + ext;
  }
  Value_SetString(result, out.c_str());
}

}  // namespace

void FileNames_Register() {
  static const BuiltinEntry entries[] = {
      {"filename_name", F_FilenameName, 1},
      {"filename_path", F_FilenamePath, 1},
      {"filename_dir", F_FilenameDir, 1},
      {"filename_drive", F_FilenameDrive, 1},
      {"filename_ext", F_FilenameExt, 1},
      {"filename_change_ext", F_FilenameChangeExt, 2},
  };
  Code_Function_AddAll(entries);
}
