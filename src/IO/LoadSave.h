#pragma once
// The save area and the file-name rules. Every file the runner or the
// scripts read or write by name goes through two resolvers:
//   LoadSave_BundlePath  reading what came with the game (the game folder)
//   LoadSave_SavePath    the save area, the one place the game may write
// Reads look in the save area first, then beside the game; writes go to the
// save area only. A path outside these places is usable only when a file
// dialog granted it (the open and save name lists).
//
// On this platform the save area is $XDG_DATA_HOME/<game name>/ (by default
// ~/.local/share/<game name>/). Names are UTF-8; a "\" in a name is a
// separator. Paths handed back use "/".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Platform_FileRoad.h"
#include "Platform/Platform_AreaState.h"

// ---- Granted names -------------------------------------------------------------

// One granted name: an exact path, or a folder whose whole tree is granted.
struct NameListEntry {
  NameListEntry* next;
  char* name;      // own copy, a full path
  uint8_t prefix;  // 1 a folder (prefix entry), 0 an exact entry
};
struct LoadSaveGrants {
  // Paths chosen in open-file dialogs: the bundle resolver accepts them.
  NameListEntry* openList = nullptr;
  // Paths chosen in save-file dialogs, and granted folders: the save
  // resolver accepts them.
  NameListEntry* saveList = nullptr;
  bool operator==(const LoadSaveGrants&) const = default;
};
extern AreaState<LoadSaveGrants, "IO"> IO_LoadSave;
inline constexpr NameListEntry* const& LoadSave_OpenList = IO_LoadSave->openList;
inline constexpr NameListEntry* const& LoadSave_SaveList = IO_LoadSave->saveList;

// Pushes a copy of name (made a full path) at the head of the list.
void NameList_Add(NameListEntry** list, const char* name, bool prefix);
// True when an entry matches path: an exact entry equal to it, or a prefix
// entry that it lies in (the match ends at a separator). Letter case counts,
// as it does in this system's file names.
bool NameList_Matches(const NameListEntry* list, const char* path);
// The same, looking at prefix entries only.
bool NameList_PrefixCovers(const NameListEntry* list, const char* path);
void NameList_Free(NameListEntry** list);
// Grants a name to the save resolver (a path chosen in a save dialog, or a
// folder when prefix) or to the bundle resolver (chosen in an open dialog).
void LoadSave_GrantSave(const char* name, bool prefix);
void LoadSave_GrantOpen(const char* name, bool prefix);

// ---- Places ----------------------------------------------------------------

// The game's name from the data file's header names the save area's folder.
// Characters that would leave that folder ("/", "\", a name of only dots)
// are replaced; an empty name gives "game".
void LoadSave_SetGameName(const char* name);
// The folder of the game data file (for data inside the program, the
// program's folder, which is also the default).
void LoadSave_SetGameFolder(const char* folder);
// The folder part of the data-file path as the game was started with it;
// null for none.
void LoadSave_SetWorkingDirectory(const char* folder);
// A save area chosen by the caller (the next run's save folder of a game
// change); null returns to the rule above.
void LoadSave_SetSaveArea(const char* folder);
// Forgets every setting, the cached save area and both name lists.
void LoadSave_Reset();

// The save area with a trailing "/", made once and cached; logs
// "SavePrePend = %s\n" when made. Null when the system gives no home folder
// (then nothing can be written).
const char* GetSavePrePend();
// The save area as GetSavePrePend gives it when it was made already; null
// otherwise (it is not made by asking).
const char* LoadSave_SaveAreaIfMade();
// The game folder with a trailing "/".
const char* LoadSave_GameFolder();
// The user's data folder, this platform's counterpart of the local and the
// roaming application data: $XDG_DATA_HOME when it is absolute, else
// $HOME/.local/share, else the password database's home folder plus
// "/.local/share". False when there is no home folder.
bool LoadSave_DataHome(std::string* out);

// ---- Resolvers ---------------------------------------------------------------

// The size of the path buffers the runner passes.
constexpr size_t LOADSAVE_PATH_SIZE = 4096;

// Write the resolved full path into out (size bytes, always terminated), or
// the empty string when the name is null, empty, refused, or its path would
// not fit; true when a path was written.
bool LoadSave_BundlePath(char* out, size_t size, const char* name);
// Refusals are logged "Error! not allowing save with filename '%s'\n"; a
// granted name that lies in one of the places is redirected there and logged
// "Warning! Save location - redirected to: '%s'\n".
bool LoadSave_SavePath(char* out, size_t size, const char* name);

// ---- Whole files -----------------------------------------------------------------

// Reads and writes take the road of Platform/Platform_FileRoad.h: inside the
// save area a link is followed only while it stays in the save area, and
// every write goes through a temporary file renamed over the target.

// The area a full path's links must stay in: the save area when the path
// lies in it, else "" (a path granted by a dialog, the game's own folder:
// the system follows links there).
std::string LoadSave_AreaOf(const std::string& path);
// A failed write said once on the debug console: "Cannot write "<file>":
// <reason>".
void LoadSave_ReportWrite(const FileRoadError& error);
// A read refused because a link leads out of the save area, said once per
// path on the debug console (a missing file says nothing).
void LoadSave_ReportRead(const FileRoadError& error);

// Whether the name resolves to a regular file that can be opened for reading.
bool LoadSave_BundleFileExists(const char* name);
bool LoadSave_SaveFileExists(const char* name);
// The largest file the whole-file readers take by default (256 MiB): text
// and binary file streams, secure maps, the highscore table, pictures and
// models added at run time. A larger file is refused before a byte is read,
// with the line "File too large to read: <path> (<n> bytes, at most <m>)".
constexpr uint64_t LOADSAVE_READ_LIMIT = uint64_t{256} << 20;
// The largest a managed block can hold whole: for the game's own data that
// may be larger (audio groups) and for buffers, which pass their own bound.
constexpr uint64_t LOADSAVE_READ_MOST = UINT32_MAX - 64;

// The whole file in a new managed block holding exactly its bytes (an empty
// file gives a 1-byte block and size 0), or null. *size is set when given.
// Only a regular file is read (a device, FIFO or folder gives null), and
// only one of at most limit bytes.
uint8_t* LoadSave_ReadBundleFile(const char* name, size_t* size, uint64_t limit = LOADSAVE_READ_LIMIT);
uint8_t* LoadSave_ReadSaveFile(const char* name, size_t* size, uint64_t limit = LOADSAVE_READ_LIMIT);
// Resolves with the save resolver, makes the folders the path needs and
// writes the file whole through the road; false (said once) when it cannot
// be written, the old file then as it was.
bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t size);
// A file of the save area written a piece at a time: Begin resolves the
// name and starts the writer (folders made); false, said once, when the
// write cannot work. Finish the writer with LoadSave_CommitWrite.
bool LoadSave_BeginSaveFile(const char* name, FileWriter* writer, unsigned flags = 0);
// Commits a writer (or abandons a failed one), saying a failure once.
bool LoadSave_CommitWrite(FileWriter* writer);

// A name as a full lexical path (against the current directory when it is
// relative); "" when there is none.
std::string LoadSave_FullPath(const char* name);
// Replaces the file at a full path through the road (no name rules; the
// folder must exist; links bound to the save area when the path is in it).
// False, said once, on failure.
bool LoadSave_WritePath(const char* path, const void* data, size_t size);

// Makes the folder that holds path (the part before its last separator).
bool File_CreateDirectoryFor(const char* path);
// Makes a folder and every missing parent; true when it exists afterwards.
// False for a null or empty path; a path without a separator counts as done.
// Below the save area no link that leaves it is followed.
bool File_CreateDirectory(const char* path);

// The file an image loader reads by name: an absolute path naming a readable
// regular file as it is (the game keeps its pictures below a data root of
// its own and unpacks them into temporary files), else the save area's file,
// else the game folder's. The path goes into out (size bytes); false, with
// out empty, when there is no such file.
bool LoadSave_FindReadFile(char* out, size_t size, const char* name);

// Reads a whole file by its full path (no name rules): the block as above.
uint8_t* LoadSave_ReadPath(const char* path, size_t* size, uint64_t limit = LOADSAVE_READ_LIMIT);
// The two-argument forms, for tables of function pointers.
uint8_t* LoadSave_ReadBundleFileWhole(const char* name, size_t* size);
uint8_t* LoadSave_ReadSaveFileWhole(const char* name, size_t* size);
// Opens a full path for reading by the road (the save area's link rule
// when it lies there): the descriptor, or -1.
int LoadSave_OpenPath(const char* path, struct stat* st = nullptr);

// The unfinished work of an earlier run in the save area put right at
// start: sets of files left half-moved are finished, and temporary files of
// processes that are gone are removed; each said on the debug console.
void LoadSave_RepairSaveArea();
// The sets of files that processes now gone left half-moved in area (the
// save area, or a project folder whose records the game keeps there)
// finished or removed (FileRoad_RecoverSets), each said on the debug
// console; what the user is to be told is kept for LoadSave_TakeRepairNotes.
void LoadSave_RepairSets(const std::string& area);
// What the repairs since the last call did that the user is to be told (a
// set finished, one removed, one that could not be finished yet): one note
// a set, taken once.
std::vector<SetRepairNote> LoadSave_TakeRepairNotes();
