#pragma once
// The game's folders: the executable's path, the folder of the data file,
// the working directory loading records, and the orientations options.ini
// allows (read by the program's loading, Run_Load.h).
#include <string>

// The folder (with its trailing "/") of the data-file path as loading
// recorded it; the built-in variable working_directory reads it.
extern char* WorkingDirectory;
// The four orientations options.ini allows (landscape, landscape flipped,
// portrait, portrait flipped).
extern bool Options_Orientations[4];

// The executable's full path (made once, kept).
const char* GetExecutablePath();
// The folder of the game data file with a trailing "/" (for data inside the
// program, the program's folder); made once per load.
const char* GetGameFileFolder();
// The folder of a path with its trailing "/"; "./" for a bare name.
std::string Data_FolderOf(const std::string& path);
// Frees the working directory and the data file's folder (unloading).
void Data_Folders_Free();
