#pragma once
// What the service built-ins and the achievement queue need of the save
// area: the hook set, its stand-in and the installed set. The stand-in has
// two root folders (the save area and the game folder, both the current
// directory unless set) whose names may not leave them, so the built-ins
// work before the file built-ins install the save-area rules.
#include <cstddef>
#include <cstdint>

// The operations of the save-area rules the services need. The path
// resolvers write a full path into out (always terminated) and return true,
// or write "" and return false when the name is refused.
struct ServiceFileSystem {
  bool (*saveFileExists)(const char* name);
  bool (*bundleFileExists)(const char* name);
  bool (*savePath)(char* out, size_t size, const char* name);
  bool (*bundlePath)(char* out, size_t size, const char* name);
  // A new managed block holding the whole file, its size in *size; null
  // when it cannot be read.
  uint8_t* (*readSaveFile)(const char* name, size_t* size);
  bool (*writeSaveFile)(const char* name, const void* data, size_t size);
};
// Installs the save-area rules (null restores the stand-in).
void Services_InstallFiles(const ServiceFileSystem* fs);
const ServiceFileSystem* Services_Files();
// The stand-in's save area and game folder (null: the current directory).
// Its names stay inside these folders.
void Services_SetFileRoots(const char* saveFolder, const char* gameFolder);
constexpr size_t SERVICE_PATH_SIZE = 4096;
