// Sets of files moved in as one: the scratch folder, the record, the renames
// and their undo.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Platform/Platform_FileRoad.h"
#include "Platform/Platform_FileRoadWalk.h"
#include "Platform/Platform_FileSetRecord.h"

using fileroad::Place;
using fileroad::Walk;

namespace {

// The records of sets of this process whose renames were stopped and could
// not be undone. They are finished before this process begins another set
// in their area, so that an older set never lands over a newer one at the
// next start.
struct Left {
  std::string record, area;
};
struct Kept {
  std::vector<Left> left;
};
Kept kept;

std::string Join(const std::string& folder, const std::string& rest) {
  return (folder == "/" ? "" : folder) + "/" + rest;
}

long Hook(const char* name) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : -1;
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

FileSet::~FileSet() {
  if (!m_done) Abort();
}

bool FileSet::WriteRecord(bool moving, unsigned long long key) {
  if (m_record.empty()) return true;
  fileroad::SetRecord r;
  r.moving = moving;
  r.scratch = m_scratch;
  r.key = key;
  if (moving) r.entries = m_entries;
  const std::string text = fileroad::RecordText(r);
  FileRoadError err;
  if (FileRoad_Write(m_record, m_area, text.data(), text.size(), 0, &err)) return true;
  m_error = err;
  return false;
}

bool FileSet::DropRecord() {
  if (m_record.empty()) return true;
  FileRoadError err;
  if (!FileRoad_Remove(m_record, m_area, &err) && err.code != ENOENT) return false;
  // The folder goes when no other set needs it.
  const int area = open(m_area.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (area >= 0) {
    unlinkat(area, FILEROAD_SET_RECORDS, AT_REMOVEDIR);
    close(area);
  }
  m_record.clear();
  return true;
}

bool FileSet::Begin(const std::string& area, const std::string& folder) {
  m_error = FileRoadError();
  m_area = area.empty() ? std::string() : FileRoad_Lexical(area);
  m_scratch.clear();
  m_record.clear();
  m_entries.clear();
  m_done = true;  // nothing to undo until the record is written
  m_stopped = false;
  if (!area.empty() && (m_area.empty() || m_area == "/")) {
    m_error.Set(area, 0, "it is not a folder a set can be kept in");
    return false;
  }
  // What this process left unfinished here is finished first (forward, as
  // its user was told).
  for (auto it = kept.left.begin(); it != kept.left.end();) {
    std::string text;
    if (it->area != m_area) {
      ++it;
      continue;
    }
    if (!fileroad::ReadRecord(it->record, m_area, &text)) {
      it = kept.left.erase(it);
      continue;
    }
    std::string failed;
    if (fileroad::RepairSet(it->record, text, m_area, long(getpid()), [&](const SetRepairNote& n) {
          if (n.kind != SetRepairNote::kFinished) failed = n.line;
        })) {
      it = kept.left.erase(it);
      continue;
    }
    m_error.Set(it->record, 0, ("an earlier save is not finished: " + failed).c_str());
    return false;
  }
  // The scratch folder in the real folder of the targets (one file system
  // with them), named as the repair at start recognises it.
  const int dir = FileRoad_OpenFolder(folder, m_area, &m_error);
  if (dir < 0) return false;
  std::string real;
  if (!FileRoad_RealPath(folder, m_area, &real, &m_error)) {
    close(dir);
    return false;
  }
  std::string leaf;
  for (int n = 0; n < 100 && leaf.empty(); ++n) {
    const std::string name = fileroad::ScratchName(long(getpid()), n);
    struct stat st;
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) leaf = name;
  }
  if (leaf.empty()) {
    close(dir);
    m_error.Set(folder, EEXIST);
    return false;
  }
  m_scratch = Join(real, leaf);
  // The record names the scratch folder before it is made: a process killed
  // from here on leaves nothing that the next start does not clear.
  if (!m_area.empty()) {
    const std::string records = m_area + "/" + FILEROAD_SET_RECORDS;
    struct stat st;
    if (!FileRoad_MakeFolders(records, m_area, &m_error)) {
      close(dir);
      return false;
    }
    if (lstat(records.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      close(dir);
      m_error.Set(records, 0, "it is not a plain folder");
      return false;
    }
    static unsigned counter = 0;
    for (int tries = 0; tries < 1000 && m_record.empty(); ++tries) {
      const std::string name =
          records + "/" + std::to_string(getpid()) + "." + std::to_string(++counter) + fileroad::kRecordEnding;
      if (!FileRoad_Stat(name, m_area, &st, nullptr)) m_record = name;
    }
    if (m_record.empty()) {
      close(dir);
      m_error.Set(records, EEXIST);
      return false;
    }
    if (!WriteRecord(false, 0)) {
      m_record.clear();
      close(dir);
      return false;
    }
  }
  m_done = false;
  if (mkdirat(dir, leaf.c_str(), 0700) != 0) {
    m_error.Set(folder, errno);
    close(dir);
    Abort();
    return false;
  }
  close(dir);
  return true;
}

void FileSet::Add(const std::string& relative) {
  m_entries.push_back(Entry{m_scratch + "/" + relative, Join(fileroad::FolderOf(m_scratch), relative), ""});
}

void FileSet::Abort() {
  for (const Entry& e : m_entries) fileroad::RemovePath(e.written, m_area);
  fileroad::RemovePath(m_scratch, m_area);
  DropRecord();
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
  const long pid = long(getpid());
  // Every new file whole and synced, every target replaceable and reached
  // without a link (so that the record names what the renames change); the
  // folders the targets need are made.
  bool ready = !m_scratch.empty() || fail("", EINVAL);
  for (size_t i = 0; i < m_entries.size() && ready; ++i) {
    Entry& e = m_entries[i];
    Step& s = steps[i];
    FileRoadError err;
    if (!Walk(e.written, m_area, false, false, &s.written, &err) || s.written.leaf.empty()) {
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
    if (!Walk(e.target, m_area, true, true, &s.target, &err) || s.target.leaf.empty()) {
      ready = fail(e.target, err.code ? err.code : EISDIR, err.why.empty() ? nullptr : err.why.c_str());
      break;
    }
    if (s.written.walked != e.written || s.target.walked != e.target) {
      ready = fail(e.target, 0, "a link lies on its way");
      break;
    }
    if (fstatat(s.target.dir, s.target.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(st.st_mode)) ready = fail(e.target, EISDIR);
      else if (!S_ISREG(st.st_mode)) ready = fail(e.target, 0, "it is not a plain file");
      else if ((st.st_mode & S_IWUSR) == 0) ready = fail(e.target, 0, "the file is read-only");
      else if (faccessat(s.target.dir, s.target.leaf.c_str(), W_OK, AT_EACCESS) != 0) ready = fail(e.target, errno);
      s.had = true;
      s.keptLeaf = fileroad::Beside(s.target.leaf, FILEROAD_KEPT_MARK, pid);
    } else if (errno != ENOENT) {
      ready = fail(e.target, errno);
    }
    e.kept = s.had ? Join(fileroad::FolderOf(e.target), s.keptLeaf) : "";
  }
  // The record binds itself to the scratch folder by its inode number: a
  // record copied in from elsewhere names another folder.
  struct stat scratch;
  if (ready && fileroad::Look(m_scratch, m_area, &scratch) != 1) ready = fail(m_scratch, ENOENT);
  if (!ready || !WriteRecord(true, static_cast<unsigned long long>(scratch.st_ino))) {
    Abort();
    return false;
  }
  // The old files kept aside (a second name; a copy where the file system
  // has no such names): the targets stay in place until renamed over.
  size_t aside = 0;
  for (; aside < steps.size(); ++aside) {
    Step& s = steps[aside];
    if (!s.had) continue;
    unlinkat(s.target.dir, s.keptLeaf.c_str(), 0);
    if (linkat(s.target.dir, s.target.leaf.c_str(), s.target.dir, s.keptLeaf.c_str(), 0) == 0) continue;
    int code = errno;
    if (CopyInto(s.target.dir, s.target.leaf, s.keptLeaf, &code)) continue;
    fail(m_entries[aside].target, code);
    break;
  }
  const long killAfter = Hook(FILESET_KILL_AFTER), stopAfter = Hook(FILESET_STOP_AFTER);
  size_t moved = 0;
  bool allMoved = false;
  if (aside == steps.size()) {
    for (; moved < steps.size(); ++moved) {
      if (long(moved) == killAfter) raise(SIGKILL);
      if (long(moved) == stopAfter) raise(SIGSTOP);
      Step& s = steps[moved];
      if (renameat(s.written.dir, s.written.leaf.c_str(), s.target.dir, s.target.leaf.c_str()) != 0) {
        fail(m_entries[moved].target, errno);
        break;
      }
    }
    allMoved = moved == steps.size();
  }
  if (allMoved) {
    std::set<std::string> synced;
    for (Step& s : steps) {
      if (synced.insert(fileroad::FolderOf(s.target.walked)).second) fileroad::SyncFolder(s.target.dir);
      if (s.had) unlinkat(s.target.dir, s.keptLeaf.c_str(), 0);
    }
    fileroad::RemovePath(m_scratch, m_area);
    DropRecord();  // when it stays, the next start finds nothing left to move
    m_done = true;
    return true;
  }
  // Every target back to its old file, last moved first: the new file goes
  // back into the scratch folder, then the old one back in place. Each step
  // leaves the set as the record's repair finishes it (all new), so a
  // failure here (a file system gone read-only) stops the undo and leaves
  // the rest to the next start.
  for (size_t i = moved; i-- > 0 && !m_stopped;) {
    Step& s = steps[i];
    if (renameat(s.target.dir, s.target.leaf.c_str(), s.written.dir, s.written.leaf.c_str()) != 0 ||
        (s.had && renameat(s.target.dir, s.keptLeaf.c_str(), s.target.dir, s.target.leaf.c_str()) != 0))
      m_stopped = true;
  }
  // All old again: the record goes first, so that nothing moves forward
  // at the next start; one that cannot go is left to finish the set there.
  if (!m_stopped && !DropRecord()) m_stopped = true;
  if (m_stopped) {
    if (!m_record.empty()) kept.left.push_back(Left{m_record, m_area});
    m_done = true;
    return false;
  }
  for (size_t i = moved; i < steps.size() && i < aside + 1; ++i)
    if (steps[i].had) unlinkat(steps[i].target.dir, steps[i].keptLeaf.c_str(), 0);
  Abort();
  return false;
}
