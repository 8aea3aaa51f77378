#pragma once
// What the file built-in families share: the slot tables, name resolution
// for reading, and the registration of each family.
#include <cstdint>
#include <string>

#include "Code/Code_Function.h"
#include "Value/Value_Main.h"
#include "IO/LoadSave_Stream.h"

// Slots 1 to 31 of each table are for the scripts; slot 0 stays empty.
constexpr int FILE_SLOT_COUNT = 32;

struct FileSlot {
  char* name;  // resolved name, kept after a close until the slot is reused
  int32_t mode;
  LoadSaveStream* stream;
};

enum FileTextState : int32_t { TEXT_FREE = 0, TEXT_READ = 1, TEXT_WRITE = 2 };

extern FileSlot File_BinTable[FILE_SLOT_COUNT];
extern uint8_t File_BinOpen[FILE_SLOT_COUNT];
extern FileSlot File_TextTable[FILE_SLOT_COUNT];
extern int32_t File_TextState[FILE_SLOT_COUNT];

constexpr const char* FILE_ERROR_MAXIMUM = "Cannot open another file (maximum exceeded).";

// The path of a file to read: the save area when the file is there, else the
// game folder when it is there; false (path empty) when neither has it.
bool File_ResolveExisting(const char* name, std::string* path);
// As File_ResolveExisting, else the save-area path (a new file; empty when
// the name is refused).
std::string File_ResolveReadOrSave(const char* name);
// The save-area path of a name ("" when refused).
std::string File_SavePath(const char* name);
std::string File_BundlePath(const char* name);

void FileBin_Register();
void FileBin_Shutdown();
void FileText_Register();
void FileText_Shutdown();
void FileLegacy_Register();
void FileLegacy_Shutdown();
void FileFolder_Register();
void FileFolder_Shutdown();
void FileNames_Register();
void FileProgram_Register();
void FileHttp_Register();
void FileHttp_Shutdown();
