// The game's resource library: it moves files between the runner's save
// area, where the runner's save and load built-ins work, and any path. A
// saver asks for a temporary name, lets the built-in write it, and exports
// it to the wanted path; a loader copies (imports) the file into the save
// area under a new name and lets the built-in load that. Both kinds of
// names are remembered, and clean_temporary removes those files at the
// game's end. Nothing is converted: an export or import copies the bytes.
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "FileSystem_Path.h"
#include "Platform/Platform_FileRoad.h"

namespace {

std::string g_saveArea;  // the runner's save area, with a trailing "/"
// Every name handed out in this run, relative to the save area.
std::set<std::string> g_temporary;
unsigned g_counter = 0;
std::string g_text;  // the text a string result points at until the next call

// A name not taken in the save area nor handed out before: the first
// argument (a prefix), "fstemp", the process and a counter, then the ending.
std::string NewName(const std::string& prefix, const std::string& ending) {
  for (;;) {
    char middle[64];
    std::snprintf(middle, sizeof middle, "fstemp%d_%u", int(getpid()), ++g_counter);
    std::string name = prefix + middle + ending;
    if (!g_temporary.count(name) && !fs::IsFile(g_saveArea + name)) {
      g_temporary.insert(name);
      return name;
    }
  }
}

// A name the runner's built-ins gave (relative to the save area) as a path.
std::string SavedPath(const char* name) {
  std::string n = fs::Expand(name);
  return !n.empty() && n[0] == '/' ? n : g_saveArea + n;
}

double Export(const char* name, const char* destination) {
  if (!name || !destination || !*destination) return 0;
  return fs::CopyFile(SavedPath(name), fs::Expand(destination)) ? 1 : 0;
}

const char* Import(const char* path) {
  g_text.clear();
  std::string from = fs::Expand(path);
  if (g_saveArea.empty() || !fs::IsFile(from)) return g_text.c_str();
  std::string name = NewName("", fs::Ending(from));
  if (fs::CopyFile(from, g_saveArea + name, FileRoad_Lexical(g_saveArea))) g_text = name;
  return g_text.c_str();
}

}  // namespace

FS_EXPORT double set_cv_save_area(const char* folder) {
  g_saveArea = fs::AsFolder(fs::Expand(folder));
  return g_saveArea.empty() ? 0 : 1;
}

FS_EXPORT const char* find_unique_fname(const char* prefix, const char* ending) {
  g_text = NewName(fs::Expand(prefix), ending ? ending : "");
  return g_text.c_str();
}

FS_EXPORT double export_raw(const char* name, const char* destination) { return Export(name, destination); }
FS_EXPORT double export_image(const char* name, const char* destination) { return Export(name, destination); }
// The extra real (a quality or format hint) has no use when nothing is
// converted.
FS_EXPORT double export_image_adv(const char* name, const char* destination, double) {
  return Export(name, destination);
}

FS_EXPORT const char* copy_fast(const char* path) { return Import(path); }
FS_EXPORT const char* import_image(const char* path) { return Import(path); }

// Removes every temporary name and copy handed out since the last clean that
// names a file in the save area; nothing else is touched.
FS_EXPORT double clean_temporary() {
  double removed = 0;
  for (const std::string& name : g_temporary)
    if (fs::IsFile(g_saveArea + name) && unlink((g_saveArea + name).c_str()) == 0) ++removed;
  g_temporary.clear();
  return removed;
}
