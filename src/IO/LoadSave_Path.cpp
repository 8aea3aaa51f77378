/*
 * Turns names into absolute path text and compares such paths by prefix, purely on strings: apart
 * from getcwd nothing asks the file system, so links are not resolved and a path need not exist. A
 * folder goes through FilePath_Place and a name through FilePath_Full; FilePath_IsInside then
 * decides whether FilePath_After may cut the one from the other.
 */
#include "IO/LoadSave_Path.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

std::string FilePath_WithSlashes(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

bool FilePath_CurrentDirectory(std::string* out) {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    // ERANGE means the buffer was too small. It doubles from 4096 bytes, and 2 MiB is the last
    // size tried.
    if (errno != ERANGE || buf.size() > (1u << 20)) return false;
    buf.resize(buf.size() * 2);
  }
  *out = buf.data();
  if (out->empty() || (*out)[0] != '/') return false;  // "(unreachable)" and the like
  while (!out->empty() && out->back() == '/') out->pop_back();
  return true;
}

bool FilePath_Full(const char* name, const std::string* base, std::string* out) {
  if (!name || !*name) return false;
  std::string text = FilePath_WithSlashes(name);
  std::string whole;
  if (text[0] == '/') {
    whole = text;
  } else {
    if (!base) return false;
    whole = *base + "/" + text;
  }
  std::vector<std::string> steps;
  size_t i = 0;
  // A ".." with no step left is dropped: "/a/./b/../c" gives "/a/c" and "/../x" gives "/x".
  while (i <= whole.size()) {
    size_t j = whole.find('/', i);
    if (j == std::string::npos) j = whole.size();
    std::string step = whole.substr(i, j - i);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    i = j + 1;
  }
  out->clear();
  for (const std::string& s : steps) *out += "/" + s;
  if (out->empty()) *out = "/";
  return true;
}

std::string FilePath_Place(const char* folder) {
  std::string full;
  if (!folder || !*folder) return full;
  std::string cwd;
  bool haveCwd = FilePath_CurrentDirectory(&cwd);
  if (!FilePath_Full(folder, haveCwd ? &cwd : nullptr, &full)) return std::string();
  if (full == "/") full.clear();
  return full;
}

bool FilePath_IsInside(const std::string& path, const std::string& place) {
  if (path.size() < place.size() || path.compare(0, place.size(), place) != 0) return false;
  // Equal sizes are settled first, so the index stays inside path.
  return path.size() == place.size() || path[place.size()] == '/';
}

std::string FilePath_After(const std::string& path, const std::string& place) {
  if (path.size() <= place.size() + 1) return std::string();
  return path.substr(place.size() + 1);
}

std::string FilePath_Join(const std::string& place, const std::string& rest) {
  return rest.empty() ? place : place + "/" + rest;
}
