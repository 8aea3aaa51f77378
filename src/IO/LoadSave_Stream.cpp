/*
 * Keeps a whole file in one growing memory block and moves a byte position over it. LoadSave_fopen
 * begins the writer first and then loads the old bytes; the read, write and seek functions touch
 * just the block, and LoadSave_fclose hands the block to the writer and commits it. A stream ends
 * in either LoadSave_fclose or LoadSave_Discard, since both free the stream, its name, its block
 * and its writer. Sizes and positions are in bytes, and the text flag changes the start position
 * but converts nothing.
 */
#include "IO/LoadSave_Stream.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "IO/LoadSave.h"
#include "IO/LoadSave_Path.h"
#include "Platform/MemoryManager.h"

namespace {

LoadSaveStream* NewStream() { return static_cast<LoadSaveStream*>(MEM_ALLOC(sizeof(LoadSaveStream))); }

// Makes room for at least need bytes; growth doubles, so runs of small
// writes stay cheap.
void Reserve(LoadSaveStream* s, size_t need) {
  // An early return may leave data null when nothing was needed. Otherwise capacity starts from at
  // least 64 and doubles: a need of 100 in an empty stream gives 128.
  if (need <= s->capacity) return;
  size_t cap = s->capacity < 64 ? 64 : s->capacity;
  while (cap < need) cap *= 2;
  s->data = static_cast<uint8_t*>(MEM_REALLOC(s->data, cap));
  s->capacity = cap;
}

size_t Position(const LoadSaveStream* s) { return s->position < 0 ? 0 : static_cast<size_t>(s->position); }

// A name as a full path (against the current directory when relative).
std::string FullPath(const char* name) {
  std::string cwd, full;
  const bool haveCwd = FilePath_CurrentDirectory(&cwd);
  return FilePath_Full(name, haveCwd ? &cwd : nullptr, &full) ? full : std::string();
}

}  // namespace

LoadSaveStream* LoadSave_fopen(const char* name, const char* mode) {
  if (!name || !*name || !mode) return nullptr;
  bool text = false, reading = false, writable = false, append = false;
  for (const char* m = mode; *m; ++m) {
    switch (*m) {
      case 't': text = true; break;
      case 'r': reading = true; break;
      case 'w': writable = true; break;
      // Unlike "w", "a" also loads the old bytes, because close writes the block as the whole file
      // and they would be lost otherwise.
      case 'a': reading = writable = append = true; break;
      case '+': writable = true; break;
      default: break;
    }
  }
  FileWriter* writer = nullptr;
  if (writable) {
    // Written where the save resolver puts the name (a file of the game
    // folder is written into the save area).
    writer = new FileWriter;
    // Begun before anything is read, so a refused name leaves no bytes or stream to free.
    if (!LoadSave_BeginSaveFile(name, writer)) {
      delete writer;
      return nullptr;
    }
  }
  uint8_t* bytes = nullptr;
  size_t size = 0;
  if (reading) {
    bytes = LoadSave_ReadBundleFile(name, &size);
    if (!bytes) bytes = LoadSave_ReadSaveFile(name, &size);
  }
  // A writable stream may start with no bytes: "w" alone skips the reading, and "a" on a file that
  // cannot be read begins empty.
  if (!bytes && !writable) return nullptr;
  LoadSaveStream* s = NewStream();
  s->text = text;
  if (bytes) {
    // The read block is exactly the file; it becomes the stream's storage.
    s->data = bytes;
    // The block may be larger than the file, so the room comes from the memory manager and Reserve
    // can use what is spare.
    s->capacity = MemoryManager_GetSize(bytes);
    s->size = size;
    // Just the position skips the mark. Its three bytes stay in the block, count in size and are
    // written back at close.
    if (text && size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) s->position = 3;
    // Comes after the mark test so that appending wins. "r+" keeps the start position and
    // overwrites from there.
    if (writable && append) s->position = static_cast<int64_t>(size);
  }
  if (writable) {
    s->name = String_Duplicate(name);
    s->writable = 1;
    s->writer = writer;
  }
  return s;
}

LoadSaveStream* LoadSave_OpenMemory(const void* data, size_t size, bool text) {
  LoadSaveStream* s = NewStream();
  s->text = text;
  if (size) {
    // With size 0 this is skipped and data stays null; the readers test the position against size
    // before they touch it.
    Reserve(s, size);
    std::memcpy(s->data, data, size);
    s->size = size;
  }
  return s;
}

bool LoadSave_fclose(LoadSaveStream* s) {
  if (!s) return false;
  bool ok = true;
  if (s->writer) {
    // An empty stream may have no block, so a valid pointer with size 0 stands in and the result
    // is an empty file.
    s->writer->Write(s->data ? s->data : reinterpret_cast<const uint8_t*>(""), s->size);
    ok = LoadSave_CommitWrite(s->writer);
    delete s->writer;
  }
  MemoryManager_Free(s->name);
  MemoryManager_Free(s->data);
  MemoryManager_Free(s);
  return ok;
}

void LoadSave_Discard(LoadSaveStream* s) {
  if (!s) return;
  // The writer goes without a commit, which is what leaves the old file in place. It is null for a
  // read stream, where delete does nothing.
  delete s->writer;
  MemoryManager_Free(s->name);
  MemoryManager_Free(s->data);
  MemoryManager_Free(s);
}

int64_t LoadSave_ftell(const LoadSaveStream* s) { return s ? s->position : 0; }

int64_t LoadSave_fseek(LoadSaveStream* s, int64_t offset, int whence) {
  if (!s) return 0;
  int64_t size = static_cast<int64_t>(s->size);
  switch (whence) {
    case 0:
      // No upper limit here or for whence 1: a later write past the end fills the gap, and a read
      // there gives nothing.
      s->position = offset < 0 ? 0 : offset;
      break;
    case 1: {
      int64_t p = s->position + offset;
      s->position = p < 0 ? 0 : p;
      break;
    }
    case 2: {
      // The offset counts backwards: with size 10, 3 gives position 7, 0 or less gives 10, and 15
      // gives 0.
      int64_t back = offset < 0 ? 0 : (offset > size ? size : offset);
      s->position = size - back;
      break;
    }
    default:
      break;
  }
  return s->position;
}

bool LoadSave_feof(const LoadSaveStream* s) { return !s || Position(s) >= s->size; }

bool LoadSave_feoln(const LoadSaveStream* s) {
  if (LoadSave_feof(s)) return true;
  uint8_t c = s->data[Position(s)];
  return c == '\r' || c == '\n';
}

int LoadSave_fgetc(LoadSaveStream* s) {
  if (!s) return 0xFF;
  size_t p = Position(s);
  s->position = static_cast<int64_t>(p) + 1;
  return p < s->size ? s->data[p] : 0xFF;
}

size_t LoadSave_ReadReal(LoadSaveStream* s, double* value) {
  *value = 0.0;
  if (!s) return 0;
  size_t p = Position(s);
  while (p < s->size && std::isspace(s->data[p])) ++p;
  // Stored before the number is looked for, so white space stays consumed when none follows: "
  // abc" returns 0 with the position on "a".
  s->position = static_cast<int64_t>(p);
  // The bytes hold no terminator: convert a bounded copy of the run that can
  // belong to a number (up to the next white space, control byte or end).
  size_t end = p;
  while (end < s->size && s->data[end] > ' ' && s->data[end] != 0x7F) ++end;
  if (end == p) return 0;
  std::string token(reinterpret_cast<const char*>(s->data + p), end - p);
  char* stop = nullptr;
  double d = std::strtod(token.c_str(), &stop);
  // The token may run on past the number. "12.5abc" uses 4 characters and leaves the position on
  // "a"; skipped white space is not counted.
  size_t used = static_cast<size_t>(stop - token.c_str());
  if (used == 0) return 0;
  *value = d;
  s->position = static_cast<int64_t>(p + used);
  return used;
}

size_t LoadSave_fread(void* data, size_t size, size_t count, LoadSaveStream* s) {
  if (!s || !data || size == 0 || count == 0) return 0;
  size_t want = size * count;
  // Dividing back detects a product that wrapped around size_t; such a request reads nothing.
  if (want / size != count) return 0;
  size_t p = Position(s);
  if (p >= s->size) return 0;
  // Bytes are counted, not items: 3 items of 4 bytes with 10 bytes left copy and return 10.
  size_t n = s->size - p < want ? s->size - p : want;
  std::memcpy(data, s->data + p, n);
  s->position = static_cast<int64_t>(p + n);
  return n;
}

size_t LoadSave_fwrite(const void* data, size_t size, size_t count, LoadSaveStream* s) {
  if (!s || !data || size == 0 || count == 0) return 0;
  size_t n = size * count;
  if (n / size != count) return 0;
  size_t p = Position(s);
  size_t end = p + n;
  // Catches a position plus length that wrapped, before Reserve would be asked for too small a
  // block.
  if (end < p) return 0;
  Reserve(s, end);
  // A write after a seek past the end fills the gap with zero bytes (the
  // block is zero-filled as it grows).
  if (p > s->size) std::memset(s->data + s->size, 0, p - s->size);
  std::memcpy(s->data + p, data, n);
  // Overwriting inside the file leaves its size alone; the stream does not shrink.
  if (end > s->size) s->size = end;
  s->position = static_cast<int64_t>(end);
  return n;
}

size_t LoadSave_fputs(LoadSaveStream* s, const char* text) {
  if (!s || !text) return 0;
  std::string out;
  for (const char* c = text; *c; ++c) {
    // The start test comes first so that c[-1] stays within text. A CR written by an earlier call
    // is not seen, so an LF that begins text gets its own CR.
    if (*c == '\n' && (c == text || c[-1] != '\r')) out += '\r';
    out += *c;
  }
  return LoadSave_fwrite(out.data(), 1, out.size(), s);
}

bool LoadSave_WriteFileRaw(const char* name, const void* data, size_t size) {
  const std::string full = name ? FullPath(name) : std::string();
  FileRoadError err;
  // An empty full path skips the write and leaves err unset, which selects the "no such file" text
  // below.
  if (!full.empty() && FileRoad_Write(full, LoadSave_AreaOf(full), data, size, 0, &err))
    return true;
  std::fprintf(stderr, "_WriteFile: %s\n", err.Failed() ? err.Reason().c_str() : "no such file");
  return false;
}
