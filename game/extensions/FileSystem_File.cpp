// The game's file library: files anywhere on the machine by full path (or
// relative to the working directory it is given), text and binary, through
// numbered handles. A handle is a real counting up from 1, never reused in
// a run, so a stale handle never reaches another file; -1 is a failed open.
// Reading handles hold the whole file in memory (a plain file of at most
// 256 MiB; anything else fails the open). Writing handles take the runner's
// file road: the open makes a temporary file beside the target (a write
// that cannot work fails there), the bytes are kept until the close, which
// writes them, syncs and moves the file in; a failed close leaves the old
// file whole. Below the working directory (the project folder) a link is
// followed only while it stays inside it.
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem_Path.h"
#include "Platform/Platform_FileRoad.h"

namespace {

enum class Mode { BinRead, BinWrite, TextRead, TextWrite };

// The largest file a reading handle takes (256 MiB, as the runner's own
// whole-file readers).
constexpr uint64_t kReadLimit = uint64_t{256} << 20;

struct Handle {
  Mode mode;
  std::vector<unsigned char> data;  // a reading handle's bytes, a writing handle's so far
  size_t position = 0;
  std::unique_ptr<FileWriter> out;  // a writing handle's road
};

std::string g_workingDirectory;
std::map<int, Handle> g_handles;
int g_nextHandle = 1;
// The text a string result points at until the next call.
std::string g_text;
// Why the last failed open, close or rename failed, for the game's messages.
std::string g_lastError;

std::string PathOf(const char* path) { return fs::Resolve(path, g_workingDirectory); }
// The full lexical path and the area its links must stay in.
std::string FullOf(const char* path) { return FileRoad_Lexical(PathOf(path)); }
std::string AreaOf(const std::string& full) {
  const std::string area = FileRoad_Lexical(g_workingDirectory);
  return !area.empty() && area != "/" && FileRoad_Inside(full, area) ? area : "";
}
void Said(const FileRoadError& e) { g_lastError = e.Reason(); }

Handle* Find(double handle, bool reading) {
  if (!(handle >= 1 && handle < 2147483647.0)) return nullptr;
  auto it = g_handles.find(int(handle));
  if (it == g_handles.end()) return nullptr;
  bool isReading = it->second.mode == Mode::BinRead || it->second.mode == Mode::TextRead;
  return isReading == reading ? &it->second : nullptr;
}

double Open(const char* path, Mode mode) {
  const std::string file = FullOf(path);
  Handle h;
  h.mode = mode;
  FileRoadError err;
  if (file.empty()) {
    err.Set(path ? path : "", 0, "it is not a path");
    Said(err);
    return -1;
  }
  if (mode == Mode::BinRead || mode == Mode::TextRead) {
    // What was opened must be a plain file, small enough to hold whole: a
    // larger one fails the open unread.
    struct stat st;
    const int in = FileRoad_OpenRead(file, AreaOf(file), &err, &st);
    if (in < 0) {
      Said(err);
      return -1;
    }
    if (uint64_t(st.st_size) > kReadLimit) {
      close(in);
      err.Set(file, EFBIG);
      Said(err);
      return -1;
    }
    h.data.reserve(size_t(st.st_size));
    unsigned char buffer[65536];
    ssize_t n;
    while ((n = read(in, buffer, sizeof buffer)) > 0 && h.data.size() <= kReadLimit)
      h.data.insert(h.data.end(), buffer, buffer + n);
    close(in);
    if (n < 0) {
      err.Set(file, errno);
      Said(err);
      return -1;
    }
  } else {
    h.out = std::make_unique<FileWriter>();
    if (!h.out->Begin(file, AreaOf(file))) {
      Said(h.out->Error());
      return -1;
    }
  }
  int id = g_nextHandle++;
  g_handles.emplace(id, std::move(h));
  return id;
}

double Close(double handle) {
  if (!(handle >= 1 && handle < 2147483647.0)) return 0;
  auto it = g_handles.find(int(handle));
  if (it == g_handles.end()) return 0;
  bool ok = true;
  if (FileWriter* w = it->second.out.get()) {
    ok = w->Write(it->second.data.data(), it->second.data.size()) && w->Commit();
    if (!ok) Said(w->Error());
  }
  g_handles.erase(it);
  return ok ? 1 : 0;
}

bool AtLineEnd(const Handle& h) {
  return h.position < h.data.size() && (h.data[h.position] == '\n' || h.data[h.position] == '\r');
}

}  // namespace

FS_EXPORT double set_working_directory(const char* folder) {
  g_workingDirectory = fs::Expand(folder);
  return 1;
}

namespace {
bool StatOf(const char* path, struct stat* st) {
  const std::string file = FullOf(path);
  return !file.empty() && FileRoad_Stat(file, AreaOf(file), st, nullptr);
}
}  // namespace

FS_EXPORT double file_exists(const char* path) {
  struct stat st;
  return StatOf(path, &st) && S_ISREG(st.st_mode) ? 1 : 0;
}
FS_EXPORT double directory_exists(const char* path) {
  struct stat st;
  return StatOf(path, &st) && S_ISDIR(st.st_mode) ? 1 : 0;
}
// Moves a file over another in one step (the target is replaced whole or
// not at all), so that a save never leaves a half-written file behind; a
// read-only target is not replaced.
FS_EXPORT double file_rename(const char* from, const char* to) {
  const std::string a = FullOf(from), b = FullOf(to);
  struct stat st;
  FileRoadError err;
  if (a.empty() || b.empty() || !StatOf(from, &st) || !S_ISREG(st.st_mode)) return 0;
  if (FileRoad_Rename(a, b, AreaOf(a) == AreaOf(b) ? AreaOf(a) : "", &err)) return 1;
  Said(err);
  return 0;
}

FS_EXPORT double file_delete(const char* path) {
  const std::string file = FullOf(path);
  struct stat st;
  if (!StatOf(path, &st) || !S_ISREG(st.st_mode)) return 0;
  return FileRoad_Remove(file, AreaOf(file), nullptr) ? 1 : 0;
}

// Why the last failed open, close or rename failed ("" before any failure).
FS_EXPORT const char* file_last_error() { return g_lastError.c_str(); }

// Mode 0 reads, 1 writes from empty; any other mode is refused.
FS_EXPORT double file_bin_open(const char* path, double mode) {
  if (mode == 0) return Open(path, Mode::BinRead);
  if (mode == 1) return Open(path, Mode::BinWrite);
  return -1;
}

FS_EXPORT double file_bin_size(double handle) {
  if (Handle* h = Find(handle, true)) return double(h->data.size());
  if (Handle* h = Find(handle, false)) return double(h->data.size());
  return 0;
}

// The next byte, 0 to 255; 0 past the end (the position stays there).
FS_EXPORT double file_bin_read_byte(double handle) {
  Handle* h = Find(handle, true);
  if (!h || h->mode != Mode::BinRead || h->position >= h->data.size()) return 0;
  return h->data[h->position++];
}

// Appends the low 8 bits of the value truncated toward zero (so -1 gives
// 255 and 256 gives 0); a value that is not a number writes 0.
FS_EXPORT double file_bin_write_byte(double handle, double value) {
  Handle* h = Find(handle, false);
  if (!h || h->mode != Mode::BinWrite) return 0;
  double whole = std::isfinite(value) ? std::trunc(std::fmod(value, 256.0)) : 0.0;
  h->data.push_back(static_cast<unsigned char>(static_cast<int>(whole) & 0xFF));
  return 1;
}

FS_EXPORT double file_bin_close(double handle) { return Close(handle); }
FS_EXPORT double file_text_close(double handle) { return Close(handle); }
FS_EXPORT double file_text_open_read(const char* path) { return Open(path, Mode::TextRead); }
FS_EXPORT double file_text_open_write(const char* path) { return Open(path, Mode::TextWrite); }

// The rest of the line without its end; "" at a line end or past the end.
FS_EXPORT const char* file_text_read_string(double handle) {
  g_text.clear();
  Handle* h = Find(handle, true);
  if (h && h->mode == Mode::TextRead)
    while (h->position < h->data.size() && !AtLineEnd(*h)) g_text += char(h->data[h->position++]);
  return g_text.c_str();
}

// Past the rest of the line and its end: "\r\n", "\n" or "\r".
FS_EXPORT double file_text_readln(double handle) {
  Handle* h = Find(handle, true);
  if (!h || h->mode != Mode::TextRead) return 0;
  while (h->position < h->data.size() && !AtLineEnd(*h)) ++h->position;
  if (h->position < h->data.size() && h->data[h->position] == '\r') ++h->position;
  if (h->position < h->data.size() && h->data[h->position] == '\n') ++h->position;
  return 1;
}

// At a line end, or at the end (so a reader that stops at either stops).
FS_EXPORT double file_text_eoln(double handle) {
  Handle* h = Find(handle, true);
  if (!h || h->mode != Mode::TextRead) return 1;
  return AtLineEnd(*h) || h->position >= h->data.size() ? 1 : 0;
}

FS_EXPORT double file_text_eof(double handle) {
  Handle* h = Find(handle, true);
  if (!h || h->mode != Mode::TextRead) return 1;
  return h->position >= h->data.size() ? 1 : 0;
}

FS_EXPORT double file_text_write_string(double handle, const char* text) {
  Handle* h = Find(handle, false);
  if (!h || h->mode != Mode::TextWrite || !text) return 0;
  const size_t n = std::strlen(text);
  h->data.insert(h->data.end(), text, text + n);
  return 1;
}

// Lines end in CR LF; the readers take any of the three ends.
FS_EXPORT double file_text_writeln(double handle) { return file_text_write_string(handle, "\r\n"); }
