// The game's file library: files anywhere on the machine by full path (or
// relative to the working directory it is given), text and binary, through
// numbered handles. A handle is a real counting up from 1, never reused in
// a run, so a stale handle never reaches another file; -1 is a failed open.
// Reading handles hold the whole file in memory (a plain file of at most
// 256 MiB; anything else fails the open); writing handles write through to
// the file.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "FileSystem_Path.h"

namespace {

enum class Mode { BinRead, BinWrite, TextRead, TextWrite };

// The largest file a reading handle takes (256 MiB, as the runner's own
// whole-file readers).
constexpr uint64_t kReadLimit = uint64_t{256} << 20;

struct Handle {
  Mode mode;
  std::vector<unsigned char> data;  // a reading handle's bytes
  size_t position = 0;
  FILE* out = nullptr;  // a writing handle's file
  size_t written = 0;
};

std::string g_workingDirectory;
std::map<int, Handle> g_handles;
int g_nextHandle = 1;
// The text a string result points at until the next call.
std::string g_text;

std::string PathOf(const char* path) { return fs::Resolve(path, g_workingDirectory); }

Handle* Find(double handle, bool reading) {
  if (!(handle >= 1 && handle < 2147483647.0)) return nullptr;
  auto it = g_handles.find(int(handle));
  if (it == g_handles.end()) return nullptr;
  bool isReading = it->second.mode == Mode::BinRead || it->second.mode == Mode::TextRead;
  return isReading == reading ? &it->second : nullptr;
}

double Open(const char* path, Mode mode) {
  std::string file = PathOf(path);
  Handle h;
  h.mode = mode;
  if (mode == Mode::BinRead || mode == Mode::TextRead) {
    if (!fs::IsFile(file)) return -1;
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return -1;
    // What was opened must be the plain file that was looked at, and small
    // enough to hold whole: a larger one fails the open unread.
    struct stat st;
    if (fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kReadLimit) {
      std::fclose(in);
      return -1;
    }
    h.data.reserve(size_t(st.st_size));
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0 && h.data.size() <= kReadLimit)
      h.data.insert(h.data.end(), buffer, buffer + n);
    bool failed = std::ferror(in);
    std::fclose(in);
    if (failed) return -1;
  } else {
    h.out = std::fopen(file.c_str(), "wb");
    if (!h.out) return -1;
  }
  int id = g_nextHandle++;
  g_handles.emplace(id, std::move(h));
  return id;
}

double Close(double handle) {
  if (!(handle >= 1 && handle < 2147483647.0)) return 0;
  auto it = g_handles.find(int(handle));
  if (it == g_handles.end()) return 0;
  bool ok = !it->second.out || std::fclose(it->second.out) == 0;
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

FS_EXPORT double file_exists(const char* path) { return fs::IsFile(PathOf(path)) ? 1 : 0; }
FS_EXPORT double directory_exists(const char* path) { return fs::IsFolder(PathOf(path)) ? 1 : 0; }
// Moves a file over another in one step (the target is replaced whole or
// not at all), so that a save never leaves a half-written file behind.
FS_EXPORT double file_rename(const char* from, const char* to) {
  std::string a = PathOf(from), b = PathOf(to);
  return fs::IsFile(a) && std::rename(a.c_str(), b.c_str()) == 0 ? 1 : 0;
}

FS_EXPORT double file_delete(const char* path) {
  std::string file = PathOf(path);
  return fs::IsFile(file) && unlink(file.c_str()) == 0 ? 1 : 0;
}

// Mode 0 reads, 1 writes from empty; any other mode is refused.
FS_EXPORT double file_bin_open(const char* path, double mode) {
  if (mode == 0) return Open(path, Mode::BinRead);
  if (mode == 1) return Open(path, Mode::BinWrite);
  return -1;
}

FS_EXPORT double file_bin_size(double handle) {
  if (Handle* h = Find(handle, true)) return double(h->data.size());
  if (Handle* h = Find(handle, false)) return double(h->written);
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
  unsigned char byte = static_cast<unsigned char>(static_cast<int>(whole) & 0xFF);
  if (std::fputc(byte, h->out) == EOF) return 0;
  ++h->written;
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
  std::string s(text);
  if (!s.empty() && std::fwrite(s.data(), 1, s.size(), h->out) != s.size()) return 0;
  h->written += s.size();
  return 1;
}

// Lines end in CR LF; the readers take any of the three ends.
FS_EXPORT double file_text_writeln(double handle) { return file_text_write_string(handle, "\r\n"); }
