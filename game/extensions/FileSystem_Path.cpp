#include "FileSystem_Path.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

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

bool CopyFile(const std::string& from, const std::string& to) {
  if (!IsFile(from)) return false;
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  char buffer[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok &= std::fwrite(buffer, 1, n, out) == n;
  ok &= !std::ferror(in);
  std::fclose(in);
  ok &= std::fclose(out) == 0;
  return ok;
}

std::string Ending(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

}  // namespace fs
