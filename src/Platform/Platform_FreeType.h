#pragma once
// The one FreeType library handle of the runner, started by Font_Init and
// kept for the whole process.
struct FT_LibraryRec_;

// Starts the library when it is not running; on failure prints "Error while
// initialising FreeType %d\n" on the debug console and gives false.
bool FreeType_Start();
// The handle, null when the library did not start.
FT_LibraryRec_* FreeType_Library();
