#pragma once
// Inside the file road (Platform_FileRoad.cpp and Platform_FileSet.cpp):
// the walk of a path below an area, one step at a time.
#include <unistd.h>

#include <string>

#include "Platform/Platform_FileRoad.h"

namespace fileroad {

constexpr int kMostLinks = 40;

inline void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Where a walk ended: the folder holding the last step (an O_PATH
// descriptor, owned) and the last step's name ("" when the path names the
// walk's top folder itself).
struct Place {
  int dir = -1;
  std::string leaf;
  std::string walked;  // the full path as walked, links resolved
  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place() { CloseFd(dir); }
  int Take() {
    int d = dir;
    dir = -1;
    return d;
  }
};

// The walk of path below area ("" for none). Links are read and followed by
// hand, only while they stay inside the area; the last step too when
// followLast is set. With makeFolders the folders missing on the way (and
// the area itself) are made. False with *err when refused or failed.
bool Walk(const std::string& path, const std::string& area, bool makeFolders, bool followLast, Place* out,
          FileRoadError* err);

// Syncs the folder an O_PATH descriptor names.
void SyncFolder(int dir);
// Removes a name below dir: a file or link, or a folder with everything in
// it (links inside are removed as links, never followed).
bool RemoveTree(int dir, const std::string& name);

}  // namespace fileroad
