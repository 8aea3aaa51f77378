// Sets of files moved in as one, their journals and the repair at the next
// start, and the sweep of temporary files whose writers are gone.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Platform/Platform_FileRoad.h"
#include "Platform/Platform_FileRoadWalk.h"

using fileroad::CloseFd;
using fileroad::Place;
using fileroad::Walk;

namespace {

// The mark of an old file kept aside while its set moves in.
constexpr const char* kKeptMark = ".vxsave-old.";
constexpr const char* kJournalEnding = ".vxset";

// A name beside leaf: leaf, mark and the process id, cut at the front of
// leaf to fit a name's limit.
std::string Beside(const std::string& leaf, const char* mark) {
  const std::string tail = std::string(mark) + std::to_string(getpid());
  const size_t room = NAME_MAX > tail.size() ? NAME_MAX - tail.size() : 0;
  return (leaf.size() > room ? leaf.substr(0, room) : leaf) + tail;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool Gone(long pid) {
  if (pid <= 0 || pid == long(getpid())) return false;
  return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// ---- The journal's text: lines of fields, each field "length:bytes" ----------------

void Field(std::string* out, const std::string& s) { *out += " " + std::to_string(s.size()) + ":" + s; }

struct Journal {
  bool moving = false;
  std::string scratch, scratchArea;
  std::vector<FileSet::Entry> entries;
};

std::string JournalText(const Journal& j) {
  std::string t = "vxset 1\nstate ";
  t += j.moving ? "moving" : "writing";
  t += "\nscratch";
  Field(&t, j.scratch);
  Field(&t, j.scratchArea);
  t += "\n";
  for (const FileSet::Entry& e : j.entries) {
    t += "entry";
    Field(&t, e.written);
    Field(&t, e.target);
    Field(&t, e.area);
    Field(&t, e.kept);
    t += "\n";
  }
  return t + "end\n";
}

struct Cursor {
  const std::string& t;
  size_t at = 0;
  bool Word(const char* w) {
    const size_t n = std::strlen(w);
    if (t.compare(at, n, w) != 0) return false;
    at += n;
    return true;
  }
  bool Take(std::string* out) {
    if (!Word(" ")) return false;
    size_t colon = t.find(':', at);
    if (colon == std::string::npos || colon == at || colon - at > 9) return false;
    const std::string digits = t.substr(at, colon - at);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const size_t n = std::stoul(digits);
    if (colon + 1 + n > t.size()) return false;
    *out = t.substr(colon + 1, n);
    at = colon + 1 + n;
    return true;
  }
};

bool ParseJournal(const std::string& text, Journal* j) {
  Cursor c{text};
  if (!c.Word("vxset 1\nstate ")) return false;
  if (c.Word("moving")) j->moving = true;
  else if (!c.Word("writing")) return false;
  if (!c.Word("\nscratch") || !c.Take(&j->scratch) || !c.Take(&j->scratchArea) || !c.Word("\n")) return false;
  while (c.Word("entry")) {
    FileSet::Entry e;
    if (!c.Take(&e.written) || !c.Take(&e.target) || !c.Take(&e.area) || !c.Take(&e.kept) || !c.Word("\n")) return false;
    j->entries.push_back(std::move(e));
  }
  return c.Word("end\n") && c.at == text.size();
}

bool ReadText(const std::string& path, std::string* text) {
  const int fd = FileRoad_OpenRead(path, "", nullptr);
  if (fd < 0) return false;
  char piece[4096];
  ssize_t n;
  while ((n = read(fd, piece, sizeof piece)) > 0) {
    if (text->size() > (64u << 20)) break;  // no journal is that large
    text->append(piece, size_t(n));
  }
  close(fd);
  return n == 0;
}

// Removes what path names (a file, or a folder and all in it), below area.
void RemovePath(const std::string& path, const std::string& area) {
  if (path.empty()) return;
  FileRoadError err;
  Place p;
  if (Walk(path, area, false, false, &p, &err) && !p.leaf.empty()) fileroad::RemoveTree(p.dir, p.leaf);
}

bool CopyInto(int dir, const std::string& from, const std::string& to, int* code) {
  const int in = openat(dir, from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) {
    *code = errno;
    return false;
  }
  const int out = openat(dir, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    *code = errno;
    close(in);
    return false;
  }
  bool ok = true;
  char piece[65536];
  for (;;) {
    ssize_t n = read(in, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) ok = false, *code = errno;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, piece + done, size_t(n - done));
      if (w <= 0) {
        ok = false;
        *code = w < 0 ? errno : ENOSPC;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (ok && fsync(out) != 0) ok = false, *code = errno;
  if (close(out) != 0 && ok) ok = false, *code = errno;
  close(in);
  if (!ok) unlinkat(dir, to.c_str(), 0);
  return ok;
}

}  // namespace

// ---- FileSet ---------------------------------------------------------------------------

FileSet::~FileSet() {
  if (!m_done) Abort();
}

bool FileSet::WriteJournal(bool moving) {
  if (m_journal.empty()) return true;
  Journal j;
  j.moving = moving;
  j.scratch = m_scratch;
  j.scratchArea = m_scratchArea;
  j.entries = m_entries;
  const std::string text = JournalText(j);
  FileRoadError err;
  if (FileRoad_Write(m_journal, "", text.data(), text.size(), 0, &err)) return true;
  m_error = err;
  return false;
}

void FileSet::DropJournal() {
  if (m_journal.empty()) return;
  FileRoad_Remove(m_journal, "", nullptr);
  rmdir(FolderOf(m_journal).c_str());  // the folder goes when no other set needs it
  m_journal.clear();
}

bool FileSet::Begin(const std::string& journalFolder, const std::string& scratch, const std::string& area) {
  m_scratch = scratch;
  m_scratchArea = area;
  m_error = FileRoadError();
  if (journalFolder.empty()) return true;
  if (!FileRoad_MakeFolders(journalFolder, "", &m_error)) return false;
  static unsigned counter = 0;
  for (int tries = 0; tries < 1000; ++tries) {
    const std::string name = journalFolder + "/" + std::to_string(getpid()) + "." + std::to_string(++counter) + kJournalEnding;
    struct stat st;
    if (!FileRoad_Stat(name, "", &st, nullptr)) {
      m_journal = name;
      break;
    }
  }
  if (m_journal.empty()) {
    m_error.Set(journalFolder, EEXIST);
    return false;
  }
  return WriteJournal(false);
}

void FileSet::Add(const std::string& written, const std::string& target, const std::string& area) {
  m_entries.push_back(Entry{written, target, area, ""});
}

void FileSet::Abort() {
  for (const Entry& e : m_entries) RemovePath(e.written, e.area);
  RemovePath(m_scratch, m_scratchArea);
  DropJournal();
  m_done = true;
}

bool FileSet::Commit() {
  struct Step {
    Place written, target;
    bool had = false;
    std::string keptLeaf;
  };
  std::vector<Step> steps(m_entries.size());
  auto fail = [&](const std::string& path, int code, const char* own = nullptr) {
    m_error.Set(path, code, own);
    return false;
  };
  // Every new file whole and synced, every target replaceable; the folders
  // the targets need are made.
  bool ready = true;
  for (size_t i = 0; i < m_entries.size() && ready; ++i) {
    Entry& e = m_entries[i];
    Step& s = steps[i];
    FileRoadError err;
    if (!Walk(e.written, e.area, false, false, &s.written, &err) || s.written.leaf.empty()) {
      ready = fail(e.target, err.code ? err.code : ENOENT, err.why.empty() ? nullptr : err.why.c_str());
      break;
    }
    const int fd = openat(s.written.dir, s.written.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fsync(fd) != 0) {
      const int code = fd < 0 ? errno : (S_ISREG(st.st_mode) ? errno : EISDIR);
      if (fd >= 0) close(fd);
      ready = fail(e.target, code);
      break;
    }
    close(fd);
    if (!Walk(e.target, e.area, true, true, &s.target, &err) || s.target.leaf.empty()) {
      ready = fail(e.target, err.code ? err.code : EISDIR, err.why.empty() ? nullptr : err.why.c_str());
      break;
    }
    if (fstatat(s.target.dir, s.target.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(st.st_mode)) ready = fail(e.target, EISDIR);
      else if (!S_ISREG(st.st_mode)) ready = fail(e.target, 0, "it is not a plain file");
      else if ((st.st_mode & S_IWUSR) == 0) ready = fail(e.target, 0, "the file is read-only");
      else if (faccessat(s.target.dir, s.target.leaf.c_str(), W_OK, AT_EACCESS) != 0) ready = fail(e.target, errno);
      s.had = true;
      s.keptLeaf = Beside(s.target.leaf, kKeptMark);
    } else if (errno != ENOENT) {
      ready = fail(e.target, errno);
    }
    e.written = s.written.walked;
    e.target = s.target.walked;
    e.kept = s.had ? FolderOf(e.target) + "/" + s.keptLeaf : "";
  }
  if (!ready || !WriteJournal(true)) {
    Abort();
    return false;
  }
  // The old files kept aside (a second name; a copy where the file system
  // has no such names): the targets stay in place until renamed over.
  size_t kept = 0;
  for (; kept < steps.size(); ++kept) {
    Step& s = steps[kept];
    if (!s.had) continue;
    unlinkat(s.target.dir, s.keptLeaf.c_str(), 0);
    if (linkat(s.target.dir, s.target.leaf.c_str(), s.target.dir, s.keptLeaf.c_str(), 0) == 0) continue;
    int code = errno;
    if (CopyInto(s.target.dir, s.target.leaf, s.keptLeaf, &code)) continue;
    fail(m_entries[kept].target, code);
    break;
  }
  const char* killText = std::getenv(FILESET_KILL_AFTER);
  const long killAfter = killText && *killText ? std::strtol(killText, nullptr, 10) : -1;
  size_t moved = kept < steps.size() ? 0 : steps.size() + 1;  // no move when keeping failed
  if (kept == steps.size()) {
    for (moved = 0; moved < steps.size(); ++moved) {
      if (long(moved) == killAfter) raise(SIGKILL);
      Step& s = steps[moved];
      if (renameat(s.written.dir, s.written.leaf.c_str(), s.target.dir, s.target.leaf.c_str()) != 0) {
        fail(m_entries[moved].target, errno);
        break;
      }
    }
  }
  if (moved != steps.size()) {
    // Every old file back, every new one that came in where none was gone.
    const size_t undo = moved > steps.size() ? 0 : moved;
    for (size_t i = 0; i < undo; ++i) {
      Step& s = steps[i];
      if (s.had) renameat(s.target.dir, s.keptLeaf.c_str(), s.target.dir, s.target.leaf.c_str());
      else unlinkat(s.target.dir, s.target.leaf.c_str(), 0);
    }
    for (size_t i = undo; i < steps.size() && i < kept + 1; ++i)
      if (steps[i].had) unlinkat(steps[i].target.dir, steps[i].keptLeaf.c_str(), 0);
    Abort();
    return false;
  }
  std::set<std::string> synced;
  for (Step& s : steps) {
    if (synced.insert(FolderOf(s.target.walked)).second) fileroad::SyncFolder(s.target.dir);
    if (s.had) unlinkat(s.target.dir, s.keptLeaf.c_str(), 0);
  }
  RemovePath(m_scratch, m_scratchArea);
  DropJournal();
  m_done = true;
  return true;
}

// ---- Repair at the next start ----------------------------------------------------------

int FileRoad_RecoverSets(const std::string& journalFolder, const std::function<void(const std::string&)>& say) {
  if (journalFolder.empty()) return 0;
  const int fd = FileRoad_OpenFolder(journalFolder, "", nullptr);
  if (fd < 0) return 0;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return 0;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    const size_t end = std::strlen(kJournalEnding);
    if (n.size() > end && n.compare(n.size() - end, end, kJournalEnding) == 0) names.push_back(n);
  }
  closedir(d);
  int repaired = 0;
  for (const std::string& name : names) {
    const size_t dot = name.find('.');
    const std::string digits = name.substr(0, dot);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!Gone(std::stol(digits))) continue;  // a running process's set
    const std::string path = journalFolder + "/" + name;
    std::string text;
    Journal j;
    if (!ReadText(path, &text) || !ParseJournal(text, &j)) {
      if (say) say("A record of an unfinished save cannot be read and is removed: " + path);
      FileRoad_Remove(path, "", nullptr);
      continue;
    }
    if (!j.moving) {
      // Stopped while writing: nothing was moved in, the old files stand.
      RemovePath(j.scratch, j.scratchArea);
      for (const FileSet::Entry& e : j.entries) RemovePath(e.written, e.area);
      if (say) say("Removed an unfinished save that was stopped before its files were moved in: " +
                   (j.scratch.empty() ? path : j.scratch));
      FileRoad_Remove(path, "", nullptr);
      ++repaired;
      continue;
    }
    // Stopped between the renames: every new file that is still waiting
    // moves in, so the whole set is the new one.
    std::string failed, list;
    for (const FileSet::Entry& e : j.entries) {
      struct stat st;
      FileRoadError err;
      if (FileRoad_Stat(e.written, e.area, &st, nullptr) && !FileRoad_Rename(e.written, e.target, e.area, &err) &&
          failed.empty())
        failed = e.target + ": " + err.Reason();
      list += (list.empty() ? "" : ", ") + e.target;
    }
    if (!failed.empty()) {
      if (say) say("An unfinished save could not be finished (tried again at the next start): " + failed);
      continue;
    }
    for (const FileSet::Entry& e : j.entries) RemovePath(e.kept, e.area);
    RemovePath(j.scratch, j.scratchArea);
    FileRoad_Remove(path, "", nullptr);
    if (say) say("Finished a save that was stopped between its renames; the new files are in place: " + list);
    ++repaired;
  }
  return repaired;
}

// ---- Leftover temporaries --------------------------------------------------------------

namespace {

// Whether a name is a temporary (or a kept old file) of a process that is gone.
bool StaleName(const std::string& name) {
  for (const char* mark : {FILEROAD_TEMP_MARK, kKeptMark}) {
    const size_t at = name.rfind(mark);
    if (at == std::string::npos) continue;
    std::string tail = name.substr(at + std::strlen(mark));
    const size_t dot = tail.find('.');
    const std::string pid = tail.substr(0, dot);
    const std::string number = dot == std::string::npos ? "0" : tail.substr(dot + 1);
    auto digits = [](const std::string& s) {
      return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (digits(pid) && digits(number) && Gone(std::stol(pid))) return true;
  }
  return false;
}

int Sweep(int dir, const std::string& path, int depth, const std::function<void(const std::string&)>& say) {
  const int fd = dup(dir);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) close(fd);
    return 0;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  int removed = 0;
  for (const std::string& n : names) {
    if (StaleName(n)) {
      if (fileroad::RemoveTree(dir, n)) {
        ++removed;
        if (say) say(path + "/" + n);
      }
      continue;
    }
    struct stat st;
    if (depth <= 0 || fstatat(dir, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
    const int sub = openat(dir, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    removed += Sweep(sub, path + "/" + n, depth - 1, say);
    close(sub);
  }
  return removed;
}

}  // namespace

int FileRoad_SweepStale(const std::string& folder, int depth, const std::function<void(const std::string&)>& say) {
  const std::string top = FileRoad_Lexical(folder);
  if (top.empty()) return 0;
  const int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int removed = Sweep(fd, top == "/" ? "" : top, depth, say);
  close(fd);
  return removed;
}
