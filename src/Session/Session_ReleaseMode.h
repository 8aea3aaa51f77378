#pragma once
// Release mode: a game built for release switches off the argument checks of
// the grid accessors and the vertex built-ins. Each family with such
// routines registers a binder that installs its checking or non-checking
// routines; Run_SetReleaseMode calls every binder.
using ReleaseModeBinder = void (*)(bool checking);

void Run_AddReleaseModeBinder(ReleaseModeBinder binder);
// Stores the checking flag (on at start) and rebinds every family.
void Run_SetReleaseMode(bool checking);
bool Run_ArgumentChecking();
