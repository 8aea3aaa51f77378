/*
 * Turns path text into usable paths, tests what lies there and copies files whole. References and
 * backslashes are replaced first; only the result is tested for being absolute and, if it is not,
 * joined to the base folder. The file tests use stat, so they follow links. A copy reads the
 * source in blocks into a writer and commits it as the last step.
 */
#include "FileSystem_Path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "Platform/Platform_FileRoad.h"

namespace fs {

namespace {

std::string UserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

std::string Variable(const std::string& name) {
  if (const char* v = std::getenv(name.c_str())) return v;
  std::string upper = name;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (const char* v = std::getenv(upper.c_str())) return v;
  if (upper == "LOCALAPPDATA" || upper == "APPDATA") return UserDataFolder();
  return "%" + name + "%";
}

}  // namespace

std::string Expand(const char* text) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p; ++p) {
    if (*p == '%') {
      const char* end = p + 1;
      while (*end && *end != '%') ++end;
      // A lone or unclosed "%" is copied as text, and so is the first of "%%", whose second may
      // then open a reference. A replaced value is not scanned again: with HOME=/home/u,
      // "%HOME%\a" gives "/home/u/a".
      if (*end == '%' && end > p + 1) {
        out += Variable(std::string(p + 1, end));
        p = end;
        continue;
      }
    }
    out += *p == '\\' ? '/' : *p;
  }
  return out;
}

std::string Resolve(const char* path, const std::string& base) {
  std::string p = Expand(path);
  if (p.empty() || p[0] == '/' || base.empty()) return p;
  return AsFolder(base) + p;
}

std::string AsFolder(const std::string& folder) {
  if (folder.empty()) return folder;
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f == "/" ? f : f + "/";
}

bool IsFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyFile(const std::string& from, const std::string& to, const std::string& toArea) {
  const std::string source = FileRoad_Lexical(from), target = FileRoad_Lexical(to);
  if (source.empty() || target.empty()) return false;
  const int in = FileRoad_OpenRead(source, "", nullptr);
  if (in < 0) return false;
  FileWriter out;
  bool ok = out.Begin(target, toArea);
  char buffer[65536];
  ssize_t n = 0;
  while (ok && (n = read(in, buffer, sizeof buffer)) > 0) ok = out.Write(buffer, size_t(n));
  close(in);
  // n is 0 only at the end of the source; a failed read leaves -1 and skips the commit, so a
  // partial copy never replaces the target.
  return ok && n == 0 && out.Commit();
}

std::string Ending(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  // A dot in a folder name does not count: "a.b/c" gives "", "a/b.tar.gz" gives ".gz".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

}  // namespace fs
