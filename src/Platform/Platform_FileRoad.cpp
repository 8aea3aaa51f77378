/*
 * Reads, writes, renames and removes files by full path while holding them inside an area folder;
 * an empty area means the whole file system. Walk resolves a path step by step on folder
 * descriptors, following links itself, and yields the last folder's descriptor and a leaf name, on
 * which the other functions act with *at calls. FileWriter fills a temporary file beside the
 * target: Begin, then Write as often as needed, then Commit to rename it into place or Finish to
 * leave it under its temporary name.
 */
#include "Platform/Platform_FileRoad.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "Platform/Platform_FileRoadWalk.h"

// ---- Errors and path text ------------------------------------------------------------

std::string FileRoadError::Reason() const {
  if (!why.empty()) return why;
  return code ? std::strerror(code) : "no reason given";
}

// An own text wins over the number and leaves code at 0; without one, a number of 0 becomes EIO so
// that Reason has something to say. The link mark is cleared here, so a caller has to set it after
// this call.
void FileRoadError::Set(const std::string& file, int errorNumber, const char* own) {
  path = file;
  code = own ? 0 : (errorNumber ? errorNumber : EIO);
  why = own ? own : "";
  link = false;
}

namespace {

using fileroad::CloseFd;
using fileroad::Place;
using fileroad::Walk;

// Empty steps are dropped, so "/a//b/" gives "a" and "b", and "/" gives nothing.
std::vector<std::string> Steps(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find('/', i);
    if (j == std::string::npos) j = text.size();
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// The rest of text after place when text begins with place at a separator
// (the root holds everything).
bool After(const std::string& text, const std::string& place, std::string* rest) {
  if (place == "/") {
    *rest = text;
    return true;
  }
  // With place "/data/a", the text "/data/a/b" leaves "/b" and "/data/a" itself leaves an empty
  // rest. "/data/ab" shares the letters but has no separator there, so it is refused.
  if (text.size() < place.size() || text.compare(0, place.size(), place) != 0) return false;
  if (text.size() > place.size() && text[place.size()] != '/') return false;
  *rest = text.substr(place.size());
  return true;
}

// Makes the area's own folder and those above it, the system following
// links there as it does (the area's own path is trusted).
bool MakeTrusted(const std::string& folder) {
  std::string made;
  for (const std::string& s : Steps(folder)) {
    made += "/" + s;
    if (mkdir(made.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

namespace fileroad {

// Fills out with an open folder and the name within it. A missing last step is still a success, so
// that writers can create it; readers get their error when they use the leaf. The leaf is empty
// when the path ends on a folder reached without a name, such as the area itself. With followLast
// off, a link in last place is the leaf itself, not what it points to.
bool Walk(const std::string& path, const std::string& area, bool makeFolders, bool followLast, Place* out,
          FileRoadError* err) {
  const std::string full = FileRoad_Lexical(path);
  if (full.empty()) {
    err->Set(path, 0, "it is not a full path");
    return false;
  }
  // Both sides are in lexical form before they are compared, since the comparison is one of plain
  // text.
  const std::string root = area.empty() ? "/" : FileRoad_Lexical(area);
  if (root.empty() || !FileRoad_Inside(full, root)) {
    err->Set(path, 0, ("it lies outside " + area).c_str());
    return false;
  }
  // The area's own path is trusted as the system resolves it; absolute
  // links may name it either way.
  std::string rootReal = root;
  if (char* real = realpath(root.c_str(), nullptr)) {
    rootReal = real;
    std::free(real);
  }
  // fds holds the area's folder and then one descriptor for each entry of names, so it is one
  // longer than names throughout. Going up a level must pop both.
  std::vector<int> fds;
  std::vector<std::string> names;
  struct Closer {
    std::vector<int>* fds;
    ~Closer() {
      for (int& fd : *fds) CloseFd(fd);
    }
  } closer{&fds};
  int rootFd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // The area's folder is made just when it is missing and the caller asked for folders; other
  // errors are reported as they are.
  if (rootFd < 0 && errno == ENOENT && makeFolders && MakeTrusted(root))
    rootFd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) {
    err->Set(path, errno);
    return false;
  }
  fds.push_back(rootFd);
  auto walked = [&](const std::string& step) {
    std::string w = root == "/" ? "" : root;
    for (const std::string& n : names) w += "/" + n;
    if (!step.empty()) w += "/" + step;
    return w.empty() ? std::string("/") : w;
  };
  auto toRoot = [&] {
    while (fds.size() > 1) {
      CloseFd(fds.back());
      fds.pop_back();
    }
    names.clear();
  };
  std::string rest;
  After(full, root, &rest);
  std::deque<std::string> todo;
  for (std::string& s : Steps(rest)) todo.push_back(std::move(s));
  int links = 0;
  std::string leaf;
  while (!todo.empty()) {
    std::string step = std::move(todo.front());
    todo.pop_front();
    if (step == ".") continue;
    // The given path lost its ".." steps in FileRoad_Lexical, so one found here came from a link.
    // With names empty the walk stands at the area's folder, and going up would leave it.
    if (step == "..") {
      if (names.empty()) {
        if (area.empty()) continue;  // ".." of the root is the root
        err->Set(path, 0, ("a link leads out of " + area).c_str());
        err->link = true;
        return false;
      }
      CloseFd(fds.back());
      fds.pop_back();
      names.pop_back();
      continue;
    }
    const bool last = todo.empty();
    const int cur = fds.back();
    struct stat st;
    if (fstatat(cur, step.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int e = errno;
      if (e == ENOENT && last) {
        leaf = step;
        break;
      }
      if (e == ENOENT && makeFolders) {
        if (mkdirat(cur, step.c_str(), 0777) != 0 && errno != EEXIST) {
          err->Set(path, errno);
          return false;
        }
        // The step goes back in the queue to be looked at afresh, so a folder just made, or
        // something another process put there first, goes through the same checks as one that was
        // there before.
        todo.push_front(step);
        continue;
      }
      err->Set(path, e);
      return false;
    }
    if (S_ISLNK(st.st_mode) && (!last || followLast)) {
      // Counts the links of the whole walk, which is what ends a ring of links pointing at each
      // other.
      if (++links > kMostLinks) {
        err->Set(path, ELOOP);
        return false;
      }
      // Some file systems report a link size of 0, so a size out of range falls back to PATH_MAX.
      // The text is taken by its length n and needs no terminator.
      std::vector<char> buf(size_t(st.st_size > 0 && st.st_size < PATH_MAX ? st.st_size : PATH_MAX) + 1);
      const ssize_t n = readlinkat(cur, step.c_str(), buf.data(), buf.size() - 1);
      if (n <= 0) {
        err->Set(path, n < 0 ? errno : ENOENT);
        return false;
      }
      const std::string target(buf.data(), size_t(n));
      std::vector<std::string> more;
      if (target[0] == '/') {
        std::string inside;
        // Say the area is /data, which the system resolves to /mnt/d: a link to /mnt/d/x/y is
        // accepted through rootReal, and the walk starts again from the area's folder with x and
        // y.
        if (!After(target, root, &inside) && !After(target, rootReal, &inside)) {
          err->Set(path, 0, ("the link " + walked(step) + " leads out of " + area).c_str());
          err->link = true;
          return false;
        }
        toRoot();
        more = Steps(inside);
      } else {
        // A relative target counts from the folder holding the link. That is still the current
        // one, because the link's own name was not entered.
        more = Steps(target);
      }
      // Pushed from the back so that the order survives: a target of x, y with z still to do gives
      // x, y, z.
      for (auto it = more.rbegin(); it != more.rend(); ++it) todo.push_front(*it);
      continue;
    }
    if (last) {
      leaf = step;
      break;
    }
    if (!S_ISDIR(st.st_mode)) {
      err->Set(path, ENOTDIR);
      return false;
    }
    // O_NOFOLLOW makes the open fail if a link has taken the folder's place since it was examined.
    const int fd = openat(cur, step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      err->Set(path, errno);
      return false;
    }
    fds.push_back(fd);
    names.push_back(step);
  }
  out->walked = walked(leaf);
  out->leaf = leaf;
  out->dir = fds.back();
  // Taken off the list so that the Closer leaves it open: it now belongs to the caller's Place.
  fds.pop_back();
  return true;
}

// The folder descriptor as a real one (fsync does not take an O_PATH one).
void SyncFolder(int dir) {
  // Syncing the folder makes a rename in it last through a crash. Failure is not reported, as the
  // rename itself has already happened.
  const int d = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return;
  fsync(d);  // a file system that cannot sync folders has nothing to lose here
  close(d);
}

// A name that is already gone counts as removed, and a link is removed itself without entering its
// target.
bool RemoveTree(int dir, const std::string& name) {
  struct stat st;
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlinkat(dir, name.c_str(), 0) == 0;
  const int fd = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return false;
  }
  // The names are collected first, because what readdir returns while entries are being deleted is
  // not defined.
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  bool ok = true;
  // The call stands before "&& ok" so that the remaining entries are still tried after one has
  // failed.
  for (const std::string& n : names) ok = RemoveTree(dirfd(d), n) && ok;
  closedir(d);
  return unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0 && ok;
}

}  // namespace fileroad

namespace {

using fileroad::SyncFolder;

// Goes on after a short write from where it stopped: if 4096 of 10000 bytes were taken, the next
// call offers 5904. A write that takes nothing is reported as a full disk, because errno is not
// set then.
bool WriteAll(int fd, const void* data, size_t size, int* code) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *code = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// The temporary name beside leaf: leaf, the mark, the process id and, past
// the first, a number; cut at the front of leaf to fit a name's limit.
std::string TempName(const std::string& leaf, int n) {
  std::string tail = std::string(FILEROAD_TEMP_MARK) + std::to_string(getpid());
  if (n > 0) tail += "." + std::to_string(n);
  // With a NAME_MAX of 255 and a tail of 20 bytes, 235 remain, so a leaf of 250 keeps its first
  // 235. The tail stays whole, as it is what tells the names apart.
  const size_t room = NAME_MAX > tail.size() ? NAME_MAX - tail.size() : 0;
  return (leaf.size() > room ? leaf.substr(0, room) : leaf) + tail;
}

// Whether a target found by fstatat may be replaced; false with *err.
bool Replaceable(int dir, const std::string& leaf, const struct stat& st, const std::string& path, FileRoadError* err) {
  // Renaming over a file needs write permission on the folder, not on the file, so the file's own
  // permissions have to be asked about here. Folders come first to get their own error number.
  if (S_ISDIR(st.st_mode)) {
    err->Set(path, EISDIR);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    err->Set(path, 0, "it is not a plain file");
    return false;
  }
  // Root may write anything: the owner's own mode says whether the file is
  // meant to change.
  if ((st.st_mode & S_IWUSR) == 0) {
    err->Set(path, 0, "the file is read-only");
    return false;
  }
  if (faccessat(dir, leaf.c_str(), W_OK, AT_EACCESS) != 0) {
    err->Set(path, errno);
    return false;
  }
  return true;
}

}  // namespace

// Works on the text alone, without looking at links. "/a/./b/../c//d" becomes "/a/c/d", a ".." at
// the top is dropped, and a relative or empty path gives "", which Walk takes as a refusal.
std::string FileRoad_Lexical(const std::string& path) {
  if (path.empty() || path[0] != '/') return "";
  std::vector<std::string> steps;
  for (std::string& s : Steps(path)) {
    if (s == ".") continue;
    if (s == "..") {
      if (!steps.empty()) steps.pop_back();
      continue;
    }
    steps.push_back(std::move(s));
  }
  std::string out;
  for (const std::string& s : steps) out += "/" + s;
  return out.empty() ? "/" : out;
}

// Both paths are expected in the form FileRoad_Lexical gives: an area of "/a/" would not match
// "/a/b".
bool FileRoad_Inside(const std::string& path, const std::string& area) {
  std::string rest;
  return After(path, area, &rest);
}

// ---- Reading ---------------------------------------------------------------------------

int FileRoad_OpenRead(const std::string& path, const std::string& area, FileRoadError* err, struct stat* st) {
  FileRoadError local;
  if (!err) err = &local;
  Place p;
  if (!Walk(path, area, false, true, &p, err)) return -1;
  if (p.leaf.empty()) {
    err->Set(path, EISDIR);
    return -1;
  }
  // Without blocking: opening a FIFO for reading would wait for a writer.
  const int fd = openat(p.dir, p.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err->Set(path, errno);
    return -1;
  }
  struct stat own;
  if (!st) st = &own;
  // Asked of the open descriptor, so the answer is about the very file that will be read, even if
  // its name has passed to another since.
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    const bool folder = S_ISDIR(st->st_mode);
    close(fd);
    if (folder) err->Set(path, EISDIR);
    else err->Set(path, 0, "it is not a plain file");
    return -1;
  }
  // The flag was there for the opening alone; the caller gets a descriptor with ordinary blocking
  // reads.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool FileRoad_Stat(const std::string& path, const std::string& area, struct stat* st, FileRoadError* err) {
  FileRoadError local;
  if (!err) err = &local;
  Place p;
  if (!Walk(path, area, false, true, &p, err)) return false;
  // An empty leaf means that the path is the folder already held open.
  const int r = p.leaf.empty() ? fstat(p.dir, st) : fstatat(p.dir, p.leaf.c_str(), st, AT_SYMLINK_NOFOLLOW);
  if (r != 0) err->Set(path, errno);
  return r == 0;
}

int FileRoad_OpenFolder(const std::string& path, const std::string& area, FileRoadError* err) {
  FileRoadError local;
  if (!err) err = &local;
  Place p;
  if (!Walk(path, area, false, true, &p, err)) return -1;
  // Walk's descriptor is an O_PATH one, which cannot list entries, so the folder is opened again
  // for reading, through "." when there is no leaf.
  const int fd = openat(p.dir, p.leaf.empty() ? "." : p.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) err->Set(path, errno);
  return fd;
}

bool FileRoad_RealPath(const std::string& path, const std::string& area, std::string* real, FileRoadError* err) {
  FileRoadError local;
  if (!err) err = &local;
  Place p;
  if (!Walk(path, area, false, true, &p, err)) return false;
  *real = p.walked;
  return true;
}

// ---- Writing ---------------------------------------------------------------------------

FileWriter::~FileWriter() { Abort(); }

// Returns false so that callers can record the error and return in one statement.
bool FileWriter::Fail(int code, const char* own) {
  m_error.Set(m_given, code, own);
  return false;
}

bool FileWriter::Begin(const std::string& path, const std::string& area, unsigned flags) {
  // A writer may be used again: whatever an earlier Begin left unfinished is removed first, and
  // its error is cleared after that.
  Abort();
  m_error = FileRoadError();
  m_given = path;
  Place p;
  if (!Walk(path, area, (flags & kMakeFolders) != 0, true, &p, &m_error)) return false;
  if (p.leaf.empty()) return Fail(EISDIR);
  struct stat st;
  m_replace = false;
  if (fstatat(p.dir, p.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!Replaceable(p.dir, p.leaf, st, path, &m_error)) return false;
    m_replace = true;
    m_mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Fail(errno);
  }
  // O_EXCL refuses a name that exists, so a leftover or another writer's file is not touched and
  // the next number is tried. The names run from n = 0 to 100; after that, or on another error,
  // Begin fails.
  for (int n = 0; m_fd < 0; ++n) {
    const std::string name = TempName(p.leaf, n);
    m_fd = openat(p.dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
      m_temp = name;
    } else if (errno != EEXIST || n >= 100) {
      return Fail(errno);
    }
  }
  m_leaf = p.leaf;
  m_target = p.walked;
  const size_t slash = m_target.find_last_of('/');
  // The temporary file shares the folder of the resolved target, not that of a link leading to it,
  // so the later rename stays within one folder.
  m_tempPath = m_target.substr(0, slash + 1) + m_temp;
  m_dir = p.Take();
  // The new file keeps the mode of the one it replaces.
  if (m_replace) fchmod(m_fd, m_mode);
  if ((flags & kKeepOld) && m_replace) {
    // The old contents are copied in so that later writes append to them, while the old file
    // itself stays as it is until Commit.
    const int in = openat(m_dir, m_leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
      Fail(errno);
      Abort();
      return false;
    }
    char piece[65536];
    for (;;) {
      const ssize_t n = read(in, piece, sizeof piece);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        Fail(errno);
        break;
      }
      // Write has recorded its own error by then, so the Failed test below covers reading and
      // writing alike.
      if (n == 0 || !Write(piece, size_t(n))) break;
    }
    close(in);
    if (Failed()) {
      Abort();
      return false;
    }
  }
  return true;
}

bool FileWriter::Write(const void* data, size_t size) {
  // After one failure further writes are refused and Close reports false, so a caller may check
  // just the end of a series.
  if (m_fd < 0 || Failed()) return false;
  int code = 0;
  if (size && !WriteAll(m_fd, data, size, &code)) return Fail(code);
  return true;
}

bool FileWriter::Close() {
  if (m_fd < 0) return false;
  bool ok = !Failed();
  // The data has to reach the disk before Commit renames the file, or a crash could leave the
  // target's name on an incomplete file.
  if (ok && fsync(m_fd) != 0) ok = Fail(errno);
  // The descriptor is closed even after a failure, and an error recorded earlier is not
  // overwritten by this one.
  if (close(m_fd) != 0 && ok) ok = Fail(errno);
  m_fd = -1;
  return ok;
}

bool FileWriter::Commit() {
  if (m_dir < 0 || !Close()) {
    Abort();
    return false;
  }
  // The rename swaps the file in one step: a reader opening the name finds the old contents or the
  // complete new ones.
  if (renameat(m_dir, m_temp.c_str(), m_dir, m_leaf.c_str()) != 0) {
    Fail(errno);
    Abort();
    return false;
  }
  // The temporary name no longer exists; emptying it keeps Abort, which the destructor also calls,
  // from trying to remove it.
  m_temp.clear();
  SyncFolder(m_dir);
  CloseFd(m_dir);
  return true;
}

// Ends the writing as Commit does, but without the rename: the synced file stays under its
// temporary name, and removing or renaming it falls to the caller.
bool FileWriter::Finish() {
  if (m_dir < 0 || !Close()) {
    Abort();
    return false;
  }
  m_temp.clear();  // the set's now
  CloseFd(m_dir);
  return true;
}

// May be called at any stage and more than once. The recorded error stays, and the file is
// unlinked while its folder is still open.
void FileWriter::Abort() {
  CloseFd(m_fd);
  if (m_dir >= 0 && !m_temp.empty()) unlinkat(m_dir, m_temp.c_str(), 0);
  m_temp.clear();
  CloseFd(m_dir);
}

bool FileRoad_Write(const std::string& path, const std::string& area, const void* data, size_t size, unsigned flags,
                    FileRoadError* err) {
  FileWriter w;
  // The chain stops at the first failure, and the writer's destructor then removes the temporary
  // file, leaving an existing target as it was.
  const bool ok = w.Begin(path, area, flags) && w.Write(data, size) && w.Commit();
  if (!ok && err) *err = w.Error();
  return ok;
}

bool FileRoad_MakeFolders(const std::string& path, const std::string& area, FileRoadError* err) {
  FileRoadError local;
  if (!err) err = &local;
  Place p;
  if (!Walk(path, area, true, true, &p, err)) return false;
  if (p.leaf.empty()) return true;
  // For a/b/c below the area, Walk has made a and b but leaves the missing last step, so c is made
  // here.
  if (mkdirat(p.dir, p.leaf.c_str(), 0777) == 0) return true;
  const int e = errno;
  struct stat st;
  // A folder that was already there, or that another process made meanwhile, is as good as a new
  // one; something else under that name gives ENOTDIR.
  if (e == EEXIST && fstatat(p.dir, p.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) return true;
  err->Set(path, e == EEXIST ? ENOTDIR : e);
  return false;
}

bool FileRoad_Rename(const std::string& from, const std::string& to, const std::string& area, FileRoadError* err) {
  FileRoadError local;
  if (!err) err = &local;
  Place a, b;
  // The target as a writer takes it: a link there is followed (while it
  // stays inside), so the file it names is replaced, never the outside.
  if (!Walk(from, area, false, false, &a, err) || !Walk(to, area, false, true, &b, err)) return false;
  if (a.leaf.empty()) {
    err->Set(from, EISDIR);
    return false;
  }
  if (b.leaf.empty()) {
    err->Set(to, EISDIR);
    return false;
  }
  struct stat st;
  // A missing target is fine, since there is nothing to replace.
  if (fstatat(b.dir, b.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !Replaceable(b.dir, b.leaf, st, to, err))
    return false;
  if (renameat(a.dir, a.leaf.c_str(), b.dir, b.leaf.c_str()) != 0) {
    err->Set(to, errno);
    return false;
  }
  // The folder that gained the name is synced before the one that lost it.
  SyncFolder(b.dir);
  SyncFolder(a.dir);
  return true;
}

bool FileRoad_Remove(const std::string& path, const std::string& area, FileRoadError* err) {
  FileRoadError local;
  if (!err) err = &local;
  Place p;
  if (!Walk(path, area, false, false, &p, err)) return false;
  struct stat st;
  // A missing file passes this test and gets its error from unlinkat below. A link is removed
  // itself, as the walk did not follow it.
  if (p.leaf.empty() || (fstatat(p.dir, p.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))) {
    err->Set(path, EISDIR);
    return false;
  }
  if (unlinkat(p.dir, p.leaf.c_str(), 0) != 0) {
    err->Set(path, errno);
    return false;
  }
  return true;
}
