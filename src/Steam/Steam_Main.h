#pragma once
// The store platform's services: start-up from the game's application id,
// the per-step pump, shutdown, and the work behind the "steam_" built-ins
// (bound in Function/Function_Steam).
//
// The back end is a shared library loaded at start-up ("steam_api.so" beside
// the executable; its interface is Steam_Backend.h). No real store back end
// ships with this system: without the library the game runs on with the
// services off and every built-in answering its default.

// The start-up: nothing for application id 0; otherwise the id file beside
// the executable, then the back end. Tried at most once per process.
void Steam_Init();
bool Steam_IsInitialised();
void Steam_Tick();  // after the network poll
void Steam_Shutdown();

struct ScriptValue;
// A built-in's work once its frame has checked the arguments and found the
// services started; arguments are as the built-in's row lists them. Null for
// a name no family does.
using SteamWork = void (*)(ScriptValue* result, ScriptValue* args);
SteamWork Steam_FindWork(const char* name);

// Tests: the folder the id file is written into and the back-end library
// (null: beside the executable), and a fresh start state (shutting down a
// started back end first).
void Steam_SetAppIdFolder(const char* folder);
void Steam_SetLibraryPath(const char* path);
void Steam_ResetForTests();
