#pragma once
// The game's folders: the executable's path, the folder of the data file,
// the working directory loading records, and the orientations options.ini
// allows (read by the program's loading, Run_Load.h).
#include <string>

#include "Platform/Platform_AreaState.h"

struct DataFolders {
  // The folder (with its trailing "/") of the data-file path as loading
  // recorded it; the built-in variable working_directory reads it.
  char* workingDirectory = nullptr;
  // The four orientations options.ini allows (landscape, landscape
  // flipped, portrait, portrait flipped).
  bool orientations[4] = {true, true, true, true};
  char* gameFolder = nullptr;  // GetGameFileFolder's, made once per load
  bool operator==(const DataFolders&) const = default;
};
// Any file reads these; only the functions below write them.
extern AreaState<DataFolders, "Data"> Data_Folders;
inline constexpr char* const& WorkingDirectory = Data_Folders->workingDirectory;
inline constexpr const bool (&Options_Orientations)[4] = Data_Folders->orientations;

// Loading records the working directory (a copy; null forgets it).
void Data_SetWorkingDirectory(const char* folder);
// The orientations options.ini allows, in the order above.
void Options_SetOrientations(const bool allowed[4]);

// The executable's full path (made once, kept).
const char* GetExecutablePath();
// The folder of the game data file with a trailing "/" (for data inside the
// program, the program's folder); made once per load.
const char* GetGameFileFolder();
// The folder of a path with its trailing "/"; "./" for a bare name.
std::string Data_FolderOf(const std::string& path);
// Frees the working directory and the data file's folder (unloading).
void Data_Folders_Free();
// The whole area back to the state of a new process: no image, nothing read
// of its header and options, no folders, every orientation allowed. The
// image counter (DataFileSerial) counts on, so that an image taken later is
// never taken for one before the reset (tests, the data-file fuzz target).
void Data_Reset();
