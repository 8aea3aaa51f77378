#pragma once
// The ini file the scripts have open: one at a time, read from the save area
// when it is there, else from the game folder, and written into the save
// area when closed, replaced or flushed.
class IniFile;

// Routes ini file reads and writes through the save-area rules.
void IO_Ini_InstallFileAccess();
// The open ini, or null.
IniFile* IO_Ini_Current();
// Opens the named file, or one made from a text, after closing the open one
// (written when it changed).
void IO_Ini_Open(const char* name);
void IO_Ini_OpenFromString(const char* text);
// Closes the open ini (written when it changed) and gives its text, a
// managed block the caller owns; null when none is open.
char* IO_Ini_Close();
// Frees the open ini without writing it (the game has ended).
void IO_Ini_Free();
