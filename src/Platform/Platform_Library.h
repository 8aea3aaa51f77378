#pragma once
// Run-time libraries over dlopen: load a shared library by path, find an
// exported entry point by name, unload it. The current directory is kept
// around each load, so a library's start-up code cannot move it.
#include <string>

// The handle of a loaded library, or null with *error (when given) holding
// the loader's text.
void* Library_Open(const char* path, std::string* error = nullptr);
// The address of an exported name, or null.
void* Library_Find(void* library, const char* name);
// Drops the one reference Library_Open took.
void Library_Close(void* library);
// True while the library at path is loaded in the process (by anyone).
bool Library_IsLoaded(const char* path);
// Keeps every loaded library whose file name ends with suffix in the process
// until it ends, whoever unloads it; the number of libraries kept.
int Library_KeepLoaded(const char* suffix);
