// The repair at start of the sets that processes now gone left half-moved,
// and the sweep of temporary files whose writers are gone.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/Platform_FileRoad.h"
#include "Platform/Platform_FileRoadWalk.h"
#include "Platform/Platform_FileSetRecord.h"

namespace {

bool Gone(long pid) {
  if (pid <= 0 || pid == long(getpid())) return false;
  return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// The process id of a record's name ("<pid>.<n>.vxset"), or 0.
long RecordPid(const std::string& name) {
  const size_t end = std::strlen(fileroad::kRecordEnding);
  if (name.size() <= end || name.compare(name.size() - end, end, fileroad::kRecordEnding) != 0) return 0;
  const std::string stem = name.substr(0, name.size() - end);
  const size_t dot = stem.find('.');
  if (dot == std::string::npos) return 0;
  const std::string pid = stem.substr(0, dot), n = stem.substr(dot + 1);
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  return digits(pid) && digits(n) ? std::stol(pid) : 0;
}

}  // namespace

// ---- Repair at the next start ----------------------------------------------------------

int FileRoad_RecoverSets(const std::string& given, const std::function<void(const SetRepairNote&)>& say) {
  const std::string area = FileRoad_Lexical(given);
  if (area.empty() || area == "/") return 0;
  const int top = open(area.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (top < 0) return 0;
  const std::string folder = area + "/" + FILEROAD_SET_RECORDS;
  // The records' folder is read only as a plain folder of the area: a link
  // there leads to records that are not the area's.
  struct stat st;
  if (fstatat(top, FILEROAD_SET_RECORDS, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    close(top);
    return 0;
  }
  const int fd = S_ISDIR(st.st_mode) && st.st_uid == geteuid()
                     ? openat(top, FILEROAD_SET_RECORDS, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                     : -1;
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) close(fd);
    close(top);
    if (say) say(SetRepairNote{SetRepairNote::kUnread, "The folder of unfinished saves is not a plain folder of " + area +
                                                           " and is not read: " + folder, {}});
    return 0;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    if (RecordPid(e->d_name) != 0) names.push_back(e->d_name);
  }
  closedir(d);
  int repaired = 0;
  for (const std::string& name : names) {
    const long pid = RecordPid(name);
    if (!Gone(pid)) continue;  // a running process's set
    const std::string path = folder + "/" + name;
    std::string text;
    if (!fileroad::ReadRecord(path, area, &text)) {
      if (say) say(SetRepairNote{SetRepairNote::kRefused, "A record of an unfinished save is refused and nothing it names is touched: " +
                                                              path + ": it is not a plain file of at most " +
                                                              std::to_string(fileroad::kRecordMost) + " bytes", {}});
      continue;
    }
    if (fileroad::RepairSet(path, text, area, pid, say)) ++repaired;
  }
  unlinkat(top, FILEROAD_SET_RECORDS, AT_REMOVEDIR);  // the folder goes when no record is left
  close(top);
  return repaired;
}

// ---- Leftover temporaries --------------------------------------------------------------

namespace {

bool Digits(const std::string& s) {
  return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

// Whether an entry is a temporary of the road's own whose process is gone:
// a file being written (name, mark, process id and maybe ".n"), an old file
// kept aside (name, mark, process id) or a set's scratch folder, each of
// this user.
bool Stale(const std::string& name, const struct stat& st) {
  if (st.st_uid != geteuid()) return false;
  struct Form {
    const char* mark;
    bool numbered, folder;
  };
  for (const Form& f : {Form{FILEROAD_TEMP_MARK, true, false}, Form{FILEROAD_KEPT_MARK, false, false},
                        Form{FILEROAD_TEMP_MARK, true, true}}) {
    const size_t at = name.rfind(f.mark);
    if (at == std::string::npos) continue;
    if (f.folder ? !S_ISDIR(st.st_mode) || name.compare(0, at, fileroad::kScratchStart) != 0 : !S_ISREG(st.st_mode))
      continue;
    const std::string tail = name.substr(at + std::strlen(f.mark));
    const size_t dot = tail.find('.');
    const std::string pid = tail.substr(0, dot);
    if (dot != std::string::npos && (!f.numbered || !Digits(tail.substr(dot + 1)))) continue;
    if (f.folder && dot == std::string::npos) continue;
    if (Digits(pid) && Gone(std::stol(pid))) return true;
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
    struct stat st;
    if (fstatat(dir, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (Stale(n, st)) {
      if (fileroad::RemoveTree(dir, n)) {
        ++removed;
        if (say) say(path + "/" + n);
      }
      continue;
    }
    if (depth <= 0 || !S_ISDIR(st.st_mode)) continue;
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
