#pragma once
// External library calls: a table of definitions (library, entry point,
// argument and result kinds), each library loaded once, calls marshalled
// through libffi. Reals go as double, strings as pointers to their UTF-8
// text (64-bit pointers whole); results are a double or a text the runner
// copies. A definition is addressed by its index, never reused.
#include <cstdint>

#include "Value/Value_Main.h"

constexpr int DLL_MAX_ARGS = 16;
// Definitions with more arguments than this take reals only.
constexpr int DLL_MAX_MIXED_ARGS = 4;

// Defines entry `entry` of `library` with argc arguments, argument i a
// string when stringFlags[i] is 1 (null: all reals), and a string result
// when resultString. The convention is accepted and not used: this platform
// has one. The library name resolves to the save area, then beside the
// game, then the name as given; a name ending in ".dll" is tried with ".so"
// in its place first. A library already loaded under the same resolved path
// is shared. The entry is looked up under its plain name, then as
// "_<name>@<argument bytes>". An entry whose name contains
// "RegisterCallbacks" is called once with the runner's four services.
// Returns the index, or -1 with a debug-console line saying why.
int DLL_Define(const char* library, const char* entry, int convention, int argc, const int* stringFlags,
               bool resultString);
// Calls definition index with argc values. The result is real 0 for an
// index that names no definition, a different count, a freed library or
// "-ext"; otherwise the entry's double, or a copy of its text (a null text
// gives a string without text). An argument of another kind than declared
// goes as "" (string declared) or 0.0 (real declared; integers convert).
void DLL_Call(int index, int argc, const ScriptValue* args, ScriptValue* result);
// Unloads the library whose resolved path is the text (or its ".so"
// spelling) once; every definition of it then calls nothing.
void DLL_Free(const char* library);

// The number of definitions and what a definition holds (tests, messages).
int DLL_Count();
const char* DLL_LibraryPath(int index);  // null outside the table
bool DLL_IsLoaded(int index);
// Unloads every library and forgets every definition (tests; a process's
// libraries otherwise stay loaded until it ends).
void DLL_FreeAll();
