#pragma once
// File-system helpers of this platform: folder trees, existence tests, the
// parts of names, the run's temporary folder, and the open-file dialog of
// the runner's start. (Messages: IO/IO_Dialog.h.)
#include <cstddef>
#include <cstdio>
#include <string>

// Deletes a folder with everything in it. Symbolic links are never followed:
// a link inside the tree is removed as a link, and a link given as the folder
// itself is refused. Folders without write permission are given it first.
// False for a null, empty or root path, or when anything is left.
bool File_DeleteDirectoryTree(const char* folder);
// The process's current directory as a new managed text ("" when unknown).
char* File_GetCurrentDirectory();
// The name exists and is neither a folder nor a device.
bool File_Exists(const char* name);
// The name exists and is a folder.
bool File_DirectoryExists(const char* name);
// std::fopen for reading plain files ("r" or "rb"), over the file road's
// reader (FileRoad_OpenRead, Platform_FileRoad.h): a name that exists but
// is not a plain file (a FIFO, a device, a folder) is refused at once
// (null) instead of blocking or being read as a file, and below the area
// the installed rule gives for the path a link that leads out of it is not
// followed. Writes take the file road (FileWriter); a writing mode gives
// null.
FILE* File_OpenRegular(const char* path, const char* mode);
// The area a full path's links must stay in ("" for none), as the save-area
// rules give it; installed by them (until then no path has an area).
void File_SetAreaRule(std::string (*rule)(const std::string& fullPath));
// The area of a full path by the installed rule.
std::string File_AreaOf(const std::string& fullPath);

// Parts of a name; "/" and "\" both separate. Each result is a new managed
// text.
// The part before the last separator; "" when there is none or it is the
// first character.
char* File_GetPath(const char* path);
// The part after the last separator; the whole text without one.
char* File_GetName(const char* path);
// "C:" when the text begins with a drive letter and a colon, else "".
char* File_GetDrive(const char* path);
// The extension of the last part, from its last dot (dot included), or "".
char* File_GetExt(const char* path);

// The run's temporary folder: a new folder "cv_ttt_XXXXXX" made with
// mkdtemp under $TMPDIR (when absolute) or /tmp. True when it exists.
bool File_InitTempFolder();
// A copy of the temporary folder's path (no trailing separator), or null.
char* File_GetTempFolder();
// Deletes the temporary folder with its content.
void File_DeleteTempFolder();
// The same without allocating, for the ways out that skip the shutdown
// (fatal errors, out of memory); also run at exit.
void File_DeleteTempFolderNow();

// The desktop's open-file dialog (zenity or kdialog, when installed) with
// one filter; true when a file was chosen, its path then in buffer.
bool File_OpenDialog(void* owner, const char* filterName, const char* filterPattern, char* buffer,
                     size_t size);
// Asks for the game's data file when none was found: a new managed path,
// or null when none was chosen.
char* Runner_AskForGameFile();
