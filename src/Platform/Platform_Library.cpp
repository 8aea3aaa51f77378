#include "Platform/Platform_Library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

void* Library_Open(const char* path, std::string* error) {
  if (!path || !*path) {
    if (error) *error = "no library name";
    return nullptr;
  }
  char cwd[PATH_MAX];
  bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;
  // RTLD_LOCAL: a library's names never reach other libraries. (Deep
  // binding would keep the program's names away from it too, but the
  // sanitizer runtime refuses it; the program exports no names anyway.)
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle && error) {
    const char* text = dlerror();
    *error = text ? text : "cannot be loaded";
  }
  if (haveCwd && chdir(cwd) != 0) {
    // The folder we came from is gone; nothing better to do than stay.
  }
  return handle;
}

void* Library_Find(void* library, const char* name) {
  if (!library || !name) return nullptr;
  return dlsym(library, name);
}

void Library_Close(void* library) {
  if (library) dlclose(library);
}

bool Library_IsLoaded(const char* path) {
  void* handle = path ? dlopen(path, RTLD_NOW | RTLD_NOLOAD) : nullptr;
  if (!handle) return false;
  dlclose(handle);
  return true;
}
