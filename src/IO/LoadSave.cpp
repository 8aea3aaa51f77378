#include "IO/LoadSave.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Base_String.h"
#include "IO/LoadSave_Path.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_Header.h"
#include "Data/Data_Folders.h"

AreaState<LoadSaveGrants, "IO"> IO_LoadSave;

namespace {
LoadSaveGrants& grants = VX_OWN(IO_LoadSave);
}  // namespace

void LoadSave_GrantSave(const char* name, bool prefix) { NameList_Add(&grants.saveList, name, prefix); }
void LoadSave_GrantOpen(const char* name, bool prefix) { NameList_Add(&grants.openList, name, prefix); }

namespace {

struct Setting {
  bool set = false;
  std::string text;
};

struct State {
  Setting gameName;
  Setting gameFolder;      // place form (no trailing "/")
  Setting workingFolder;   // place form
  Setting saveOverride;    // place form
  bool saveMade = false;   // the save area was worked out (it may be missing)
  std::string saveName;    // the game name it was made for
  std::string savePlace;   // place form; valid when saveHave
  bool saveHave = false;
  char* savePrePend = nullptr;  // managed, with the trailing "/"
  std::string gameFolderText;   // with the trailing "/"
};
State s;

// The game's name: as set, else the header's project name, else its name.
std::string GameName() {
  if (s.gameName.set) return s.gameName.text;
  if (Run_ProjectName && *Run_ProjectName) return Run_ProjectName;
  return Run_GameName ? Run_GameName : "";
}

// A folder name that stays one folder below its parent.
std::string SafeFolderName(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
  }
  if (s.find_first_not_of('.') == std::string::npos) s = s.empty() ? "game" : std::string(s.size(), '_');
  return s;
}

void DropCaches();

void MakeSaveArea() {
  std::string name = GameName();
  if (s.saveMade && name == s.saveName) return;
  DropCaches();
  s.saveMade = true;
  s.saveName = name;
  std::string folder;
  if (s.saveOverride.set) {
    folder = s.saveOverride.text;
    s.saveHave = true;
  } else {
    std::string home;
    if (LoadSave_DataHome(&home)) {
      folder = FilePath_Place((home + "/" + SafeFolderName(name.c_str())).c_str());
      s.saveHave = !folder.empty();
    }
  }
  if (!s.saveHave) {
    // Said once per game name: every later write of the game fails.
    rel_csol.Output("No save area for the game \"%.80s%s\": nothing the game saves can be written\n", name.c_str(),
                    name.size() > 80 ? "..." : "");
    return;
  }
  s.savePlace = folder;
  s.savePrePend = String_Duplicate((folder + "/").c_str());
  dbg_csol.Output("SavePrePend = %s\n", s.savePrePend);
}

// The game folder: as set, else the game loader's (the data file's folder,
// or the program's for data inside the program).
std::string GamePlace() { return s.gameFolder.set ? s.gameFolder.text : FilePath_Place(GetGameFileFolder()); }

// The working directory: as set, else the game loader's; false for none.
bool WorkingPlace(std::string* out) {
  if (s.workingFolder.set) {
    *out = s.workingFolder.text;
    return true;
  }
  if (!WorkingDirectory || !*WorkingDirectory) return false;
  *out = FilePath_Place(WorkingDirectory);
  return true;
}

void DropCaches() {
  s.saveMade = false;
  s.saveHave = false;
  s.savePlace.clear();
  MemoryManager_Free(s.savePrePend);
  s.savePrePend = nullptr;
}

void SetPlace(Setting* s, const char* folder) {
  s->set = folder != nullptr && *folder != '\0';
  s->text = s->set ? FilePath_Place(folder) : std::string();
}

bool EntryMatches(const NameListEntry* e, const std::string& path, bool prefixOnly) {
  if (e->prefix) {
    std::string place = e->name;
    if (place == "/") place.clear();
    return FilePath_IsInside(path, place);
  }
  return !prefixOnly && path == e->name;
}

bool ListMatches(const NameListEntry* list, const char* path, bool prefixOnly) {
  if (!path) return false;
  std::string cwd;
  bool haveCwd = FilePath_CurrentDirectory(&cwd);
  std::string full;
  if (!FilePath_Full(path, haveCwd ? &cwd : nullptr, &full)) return false;
  for (const NameListEntry* e = list; e; e = e->next) {
    if (EntryMatches(e, full, prefixOnly)) return true;
  }
  return false;
}

// Of the current directory and the working directory, the one that holds
// path; when both do, the inner one, so that a game folder below the
// current directory keeps its files at the top of the save area. Null when
// neither holds it.
const std::string* InnermostBase(const std::string& path, const std::string* cwd, const std::string* working) {
  bool inCwd = cwd && FilePath_IsInside(path, *cwd);
  bool inWorking = working && FilePath_IsInside(path, *working);
  if (inCwd && inWorking) return cwd->size() >= working->size() ? cwd : working;
  return inCwd ? cwd : (inWorking ? working : nullptr);
}

bool Deliver(char* out, size_t size, const std::string& path) {
  if (!out || size == 0) return false;
  if (path.empty() || path.size() + 1 > size) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

bool LoadSave_DataHome(std::string* out) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    *out = xdg;
    return true;
  }
  const char* home = std::getenv("HOME");
  std::string h;
  if (home && home[0] == '/') {
    h = home;
  } else {
    std::vector<char> buf(16384);
    passwd pw;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
      return false;
    h = found->pw_dir;
  }
  *out = h + "/.local/share";
  return true;
}

// ---- Granted names ----------------------------------------------------------------

void NameList_Add(NameListEntry** list, const char* name, bool prefix) {
  if (!list || !name || !*name) return;
  std::string cwd;
  bool haveCwd = FilePath_CurrentDirectory(&cwd);
  std::string full;
  if (!FilePath_Full(name, haveCwd ? &cwd : nullptr, &full)) return;
  auto* e = static_cast<NameListEntry*>(MEM_ALLOC(sizeof(NameListEntry)));
  e->next = *list;
  e->name = String_Duplicate(full.c_str());
  e->prefix = prefix ? 1 : 0;
  *list = e;
}

bool NameList_Matches(const NameListEntry* list, const char* path) { return ListMatches(list, path, false); }

bool NameList_PrefixCovers(const NameListEntry* list, const char* path) { return ListMatches(list, path, true); }

void NameList_Free(NameListEntry** list) {
  while (*list) {
    NameListEntry* e = *list;
    *list = e->next;
    MemoryManager_Free(e->name);
    MemoryManager_Free(e);
  }
}

// ---- Places ----------------------------------------------------------------------

void LoadSave_SetGameName(const char* name) {
  s.gameName.set = name != nullptr;
  s.gameName.text = name ? name : "";
  DropCaches();
}

void LoadSave_SetGameFolder(const char* folder) { SetPlace(&s.gameFolder, folder); }

void LoadSave_SetWorkingDirectory(const char* folder) { SetPlace(&s.workingFolder, folder); }

void LoadSave_SetSaveArea(const char* folder) {
  SetPlace(&s.saveOverride, folder);
  DropCaches();
}

void LoadSave_Reset() {
  MemoryManager_Free(s.savePrePend);
  NameList_Free(&grants.openList);
  NameList_Free(&grants.saveList);
  s = {};
  grants = {};
}

const char* GetSavePrePend() {
  MakeSaveArea();
  return s.savePrePend;
}

const char* LoadSave_SaveAreaIfMade() { return s.saveMade && s.saveHave ? s.savePrePend : nullptr; }

const char* LoadSave_GameFolder() {
  s.gameFolderText = GamePlace() + "/";
  return s.gameFolderText.c_str();
}

// ---- Resolvers ---------------------------------------------------------------------

bool LoadSave_BundlePath(char* out, size_t size, const char* name) {
  if (out && size) out[0] = '\0';
  std::string cwd;
  bool haveCwd = FilePath_CurrentDirectory(&cwd);
  std::string full;
  if (!FilePath_Full(name, haveCwd ? &cwd : nullptr, &full)) return false;
  std::string game = GamePlace();
  std::string working;
  bool haveWorking = WorkingPlace(&working);
  std::string result;
  // A path already in the game folder stays as it is, so resolving twice
  // gives the same file.
  const std::string* base = InnermostBase(full, haveCwd ? &cwd : nullptr, haveWorking ? &working : nullptr);
  if (FilePath_IsInside(full, game)) {
    result = full;
  } else if (base) {
    result = FilePath_Join(game, FilePath_After(full, *base));
  } else if (NameList_Matches(grants.openList, full.c_str())) {
    result = full;
  }
  // The file road's own names (its records and temporaries) are not the
  // game's to read.
  if (result.empty() || FileRoad_OwnPath(result, FilePath_IsInside(result, game) ? game : std::string())) return false;
  return Deliver(out, size, result);
}

bool LoadSave_SavePath(char* out, size_t size, const char* name) {
  if (out && size) out[0] = '\0';
  std::string cwd;
  bool haveCwd = FilePath_CurrentDirectory(&cwd);
  std::string full;
  if (!FilePath_Full(name, haveCwd ? &cwd : nullptr, &full)) {
    if (name && *name) dbg_csol.Output("Error! not allowing save with filename '%s'\n", name);
    return false;
  }
  bool allowed = NameList_Matches(grants.saveList, full.c_str());
  MakeSaveArea();
  std::string working;
  bool haveWorking = WorkingPlace(&working);
  std::string result;
  bool placed = false;
  if (s.saveHave) {
    placed = true;
    // A path already in the save area first, so that resolving twice gives
    // the same file even when the save area lies in the current directory.
    const std::string* base = InnermostBase(full, haveCwd ? &cwd : nullptr, haveWorking ? &working : nullptr);
    if (FilePath_IsInside(full, s.savePlace)) {
      result = full;
    } else if (base) {
      result = FilePath_Join(s.savePlace, FilePath_After(full, *base));
    } else {
      placed = false;
    }
  }
  if (placed) {
    if (allowed) dbg_csol.Output("Warning! Save location - redirected to: '%s'\n", result.c_str());
  } else if (allowed) {
    result = full;
  } else {
    dbg_csol.Output("Error! not allowing save with filename '%s'\n", full.c_str());
    return false;
  }
  // The file road's own names (the records of sets moving in, temporaries
  // being written) are the runner's: a game that could write them could
  // steer the repair at the next start.
  if (FileRoad_OwnPath(result, placed ? s.savePlace : std::string())) {
    dbg_csol.Output("Error! not allowing save with filename '%s'\n", result.c_str());
    return false;
  }
  if (!Deliver(out, size, result)) {
    dbg_csol.Output("Error! not allowing save with filename '%s'\n", full.c_str());
    return false;
  }
  return true;
}
