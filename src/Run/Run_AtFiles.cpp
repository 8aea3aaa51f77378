#include "Run/Run_AtFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Console.h"

namespace {

// The parts of the path an "@" name spells, or nothing when it would leave
// the folder.
bool SplitParts(const std::string& name, std::vector<std::string>* parts) {
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '@') {
      if (part.empty() || part == "." || part == "..") return false;
      parts->push_back(part);
      part.clear();
    } else {
      part += name[i];
    }
  }
  return parts->size() >= 2;
}

// Makes each folder of the path below dirFd (never following a link) and
// returns a descriptor of the last one, or -1.
int OpenFolders(int dirFd, const std::vector<std::string>& parts) {
  int fd = dup(dirFd);
  for (size_t i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
    if (mkdirat(fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
      close(fd);
      return -1;
    }
    int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  return fd;
}

}  // namespace

int Run_MoveAtFiles(const char* folder) {
  int dirFd = open(folder && *folder ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  std::vector<std::string> names;
  if (DIR* d = fdopendir(dup(dirFd))) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).find('@') != std::string::npos) names.push_back(e->d_name);
    closedir(d);
  }
  int moved = 0;
  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    std::vector<std::string> parts;
    if (!SplitParts(name, &parts)) {
      dbg_csol.Output("Start-up: \"%s\" does not name a path inside the folder; left where it is\n", name.c_str());
      continue;
    }
    int target = OpenFolders(dirFd, parts);
    if (target < 0) {
      dbg_csol.Output("Start-up: no folder for \"%s\"; left where it is\n", name.c_str());
      continue;
    }
    // A hard link fails when the name exists, so nothing is ever replaced.
    bool ok = linkat(dirFd, name.c_str(), target, parts.back().c_str(), 0) == 0 &&
              unlinkat(dirFd, name.c_str(), 0) == 0;
    close(target);
    if (ok) {
      ++moved;
    } else {
      dbg_csol.Output("Start-up: \"%s\" not moved (%s)\n", name.c_str(),
                      errno == EEXIST ? "the target exists" : "the move failed");
    }
  }
  close(dirFd);
  return moved;
}
