#pragma once
// What the file built-in families share: the slot tables (the files area's,
// IO/IO_FileTable.h), name resolution for reading, and the registration of
// each family.
#include <cstdint>
#include <string>

#include "Code/Code_Function.h"
#include "Value/Value_Main.h"
#include "IO/IO_FileTable.h"
#include "IO/LoadSave_Stream.h"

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
