#include "Platform/Platform_Library.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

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

int Library_KeepLoaded(const char* suffix) {
  if (!suffix || !*suffix) return 0;
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  const size_t n = std::strlen(suffix);
  int kept = 0;
  for (const std::string& name : names) {
    if (name.size() < n || name.compare(name.size() - n, n, suffix) != 0) continue;
    // With RTLD_NOLOAD this only raises the loaded library's flags.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    if (!handle) continue;
    dlclose(handle);
    ++kept;
  }
  return kept;
}
