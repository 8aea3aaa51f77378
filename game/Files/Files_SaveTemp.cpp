// The editors' saves of several files as one set: every file is written
// into a fresh folder beside the chosen file, then the runner's file road
// moves them all in together (FileSet): all new or all old, also when the
// process is killed between the renames (the next start finishes the move
// from the set's record in the project folder, RepairProjectSaves). A
// failure names the file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Files/Files_Rig.h"
#include "IO/LoadSave.h"
#include "IO/LoadSave_Path.h"
#include "Platform/Platform_FileRoad.h"

VX_USE_EXTENSION(FS_file_last_error);

namespace files {

namespace {

std::string g_failedFile;  // noted by a writer of the set being written

// A set whose renames stopped and could not be undone: the next start
// finishes it (its record is in the project folder), or, for a set saved
// outside the project folder, it stays part new and part old.
constexpr const char* kFinishedAtNextStart = "保存は途中で止まりました。次回の起動時に残りのファイルを置き換えて、保存を完了します。";
constexpr const char* kLeftMixed = "保存は途中で止まりました。一部のファイルだけが新しくなっています。";

std::string Slashes(std::string s) {
  for (char& c : s) c = c == '\\' ? '/' : c;
  return s;
}

// Every regular file below folder, as paths relative to it.
void Collect(const std::string& folder, const std::string& below, std::vector<std::string>* out) {
  DIR* d = opendir((folder + (below.empty() ? "" : "/" + below)).c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  for (const std::string& n : names) {
    const std::string rel = below.empty() ? n : below + "/" + n;
    struct stat st;
    if (lstat((folder + "/" + rel).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) Collect(folder, rel, out);
    else if (S_ISREG(st.st_mode)) out->push_back(rel);
  }
}

}  // namespace

std::string ProjectArea(const std::string& path) {
  const std::string root = FileRoad_Lexical(Slashes(Text(Global(game::global::rootDir))));
  return !root.empty() && root != "/" && FileRoad_Inside(path, root) ? root : "";
}

void NoteFailedFile(const ScriptValue& path) { g_failedFile = Slashes(Text(path)); }

bool CopyWithin(const std::string& from, const std::string& to) {
  const std::string source = FileRoad_Lexical(Slashes(from)), target = FileRoad_Lexical(Slashes(to));
  if (source.empty() || target.empty()) return false;
  const int in = FileRoad_OpenRead(source, ProjectArea(source), nullptr);
  if (in < 0) return false;
  FileWriter out;
  bool ok = out.Begin(target, ProjectArea(target));
  char piece[65536];
  ssize_t n = 0;
  while (ok && (n = read(in, piece, sizeof piece)) > 0) ok = out.Write(piece, size_t(n));
  close(in);
  return ok && n == 0 && out.Commit();
}

bool SaveSet(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen, const std::vector<std::string>& besides,
             const char* failureText, const std::function<bool(const ScriptValue& temporaryChosen)>& write) {
  std::string cwd;
  const bool haveCwd = FilePath_CurrentDirectory(&cwd);
  std::string target;
  FilePath_Full(Slashes(Text(chosen)).c_str(), haveCwd ? &cwd : nullptr, &target);
  const size_t slash = target.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string area = ProjectArea(target);
  auto fail = [&](const std::string& file, const std::string& why) {
    std::string text = failureText + file;
    if (!why.empty()) text += "\n" + why;
    Trace(self, other, Local(("not saved: " + file + (why.empty() ? "" : ": " + why)).c_str()));
    ShowMessage(self, other, Local(text.c_str()));
    return false;
  };
  if (target.empty() || leaf.empty() || dir.empty()) return fail(Text(chosen), "");
  // The set's scratch folder: in the chosen file's folder (one file system
  // with the targets), named so that a leftover is recognised. The set's
  // record (in the project folder) names it before it is made, so a process
  // killed from here on leaves nothing that the next start does not clear.
  FileSet set;
  if (!set.Begin(area, dir)) return fail(set.Error().path, set.Error().Reason());
  const std::string scratch = set.Scratch();
  // A writer that refuses what it was given, or a file it could not write,
  // makes nothing count.
  g_failedFile.clear();
  if (!write(Local((scratch + "/" + leaf).c_str()))) {
    std::string file = g_failedFile.empty() ? target : g_failedFile;
    if (file.compare(0, scratch.size(), scratch) == 0) file = dir + file.substr(scratch.size());
    const std::string why = g_failedFile.empty() ? "" : Text(Ext(self, other, vxe_FS_file_last_error));
    set.Abort();
    return fail(file, why);
  }
  std::vector<std::string> names = besides;
  names.push_back(leaf);
  for (const std::string& name : names) {
    struct stat st;
    if (lstat((scratch + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      set.Abort();
      return fail(dir + "/" + name, "");
    }
  }
  // Every file written, those in subfolders (pictures) too, moves to the
  // same place beside the chosen name.
  // In a fixed order: the chosen file, the files beside it as named, then
  // the rest (pictures) by name.
  std::vector<std::string> written;
  Collect(scratch, "", &written);
  std::sort(written.begin(), written.end(), [&](const std::string& x, const std::string& y) {
    auto rank = [&](const std::string& n) -> size_t {
      if (n == leaf) return 0;
      const auto at = std::find(besides.begin(), besides.end(), n);
      return at != besides.end() ? size_t(at - besides.begin()) + 1 : besides.size() + 1;
    };
    return rank(x) != rank(y) ? rank(x) < rank(y) : x < y;
  });
  for (const std::string& rel : written) set.Add(rel);
  if (set.Commit()) return true;
  // Stopped between the renames and not put back: the user is told what
  // the disk will hold.
  std::string why = set.Error().Reason();
  if (set.Unfinished()) why += "\n" + std::string(kFinishedAtNextStart);
  else if (set.Stopped()) why += "\n" + std::string(kLeftMixed);
  return fail(set.Error().path, why);
}

void RepairProjectSaves(CObjInstance** self, CObjInstance** other) {
  const std::string root = FileRoad_Lexical(Slashes(Text(Global(game::global::rootDir))));
  if (!root.empty() && root != "/") LoadSave_RepairSets(root);
  std::string text;
  for (const SetRepairNote& note : LoadSave_TakeRepairNotes()) {
    if (!text.empty()) text += "\n";
    if (note.kind == SetRepairNote::kFinished) text += "前回途中で止まった保存を、起動時に完了しました。";
    else if (note.kind == SetRepairNote::kRemoved) text += "前回途中で止まった保存を取り消しました。ファイルは保存前のままです。";
    else text += "前回途中で止まった保存を完了できませんでした。次回の起動時にもう一度行います。";
    for (const std::string& file : note.files) text += "\n" + file;
  }
  if (!text.empty()) ShowMessage(self, other, Local(text.c_str()));
}

bool SaveThroughTemporary(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen,
                          const std::vector<std::string>& besides,
                          const std::function<bool(const ScriptValue& temporaryChosen)>& write) {
  return SaveSet(self, other, chosen, besides, "保存に失敗しました。\n", write);
}

}  // namespace files
