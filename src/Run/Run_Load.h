#pragma once
// Finding and loading the game data: the data linked into the executable, or
// the file of "-game", or "data.win" beside the executable; then
// "options.ini" beside it.
#include "Run/Run_GameLink.h"

class IniFile;

// The folder (with its trailing "/") of the data-file path as loading
// recorded it; the built-in variable working_directory reads it.
extern char* WorkingDirectory;
// "options.ini" beside the data file while the game runs; null when none.
// Its [IO_VIRTUAL_BUTTONS] section is for the input state.
extern IniFile* Run_OptionsIni;
// The four orientations options.ini allows (landscape, landscape flipped,
// portrait, portrait flipped).
extern bool Options_Orientations[4];

// The executable's full path (made once, kept).
const char* GetExecutablePath();
// The folder of the game data file with a trailing "/" (for data inside the
// program, the program's folder); made once per load.
const char* GetGameFileFolder();

// Loads the game's data: from the link when it carries data, else from the
// data path. A missing or damaged file is reported with a message naming
// the file and what is wrong; the result is then false and *exitCode 1.
bool RunnerLoadGame(const GameLink* link, int* exitCode);
// Frees what RunnerLoadGame made.
void RunnerUnloadGame();
