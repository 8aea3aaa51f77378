#pragma once
// The store platform's services: start-up from the game's application id,
// the per-step pump, shutdown, and the "steam_" built-ins.
//
// No store back end ships with this system, so a start with an id above 0
// writes the id file and then finds no library: the game runs on with the
// services off and every built-in answering its default.

// Runs Steam_Init, then registers every "steam_" built-in whatever the
// outcome of the start.
void Function_Steam_Register();

// The start-up: nothing for application id 0; otherwise the id file beside
// the executable, then the back end. Tried at most once per process.
void Steam_Init();
bool Steam_IsInitialised();
void Steam_Tick();  // after the network poll
void Steam_Shutdown();

// Tests: the folder the id file is written into (null: the executable's
// folder), and a fresh start state.
void Steam_SetAppIdFolder(const char* folder);
void Steam_ResetForTests();
