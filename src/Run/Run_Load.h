#pragma once
// Finding and loading the game data: the data linked into the executable, or
// the file of "-game", or "data.win" beside the executable; then
// "options.ini" beside it.
#include "Platform/Platform_AreaState.h"
#include "Data/Data_Folders.h"
#include "Run/Run_GameLink.h"

class IniFile;

// "options.ini" beside the data file while the game runs; null when none.
// Its [IO_VIRTUAL_BUTTONS] section is for the input state.
struct RunOptions {
  IniFile* ini = nullptr;
  bool operator==(const RunOptions&) const = default;
};
extern AreaState<RunOptions, "Run"> Run_Options;
inline constexpr IniFile* const& Run_OptionsIni = Run_Options->ini;

// Loads the game's data: from the link when it carries data, else from the
// data path. A missing or damaged file is reported with a message naming
// the file and what is wrong; the result is then false and *exitCode 1.
bool RunnerLoadGame(const GameLink* link, int* exitCode);
// Frees what RunnerLoadGame made.
void RunnerUnloadGame();
