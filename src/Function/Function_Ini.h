#pragma once
// The ini built-ins: one open ini file at a time, read from the save area
// when it is there, else from the game folder, and written into the save
// area when closed, replaced or flushed.

// Routes ini file reads and writes through the save-area rules.
void Function_Ini_InstallFileAccess();
void Function_Ini_Register();
// Frees the open ini without writing it (the game has ended).
void Function_Ini_Shutdown();
