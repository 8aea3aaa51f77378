/*
 * Parses ini text into linked lists of sections and keys, serves lookups and edits on them, and
 * turns them back into text. Files are reached through a pair of function pointers shared by all
 * IniFile objects. A load passes the text block from the read function to Parse, which moves one
 * cursor through it with ReadSection and ReadKey. Edits change the lists and set a dirty flag; the
 * file is written only from ToText, so destroying an ini drops edits not yet written.
 */
#include "Base/IniFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_FileRoad.h"
#include "Platform/Platform_Files.h"

void IniFile_ReportTooLarge(const char* name, uint64_t size) {
  dbg_csol.Output("Ini file too large: %s (%llu bytes, at most %llu)\n", name ? name : "",
                  static_cast<unsigned long long>(size), static_cast<unsigned long long>(INI_SIZE_LIMIT));
}

// On success the caller owns the block, which has a NUL after the contents; on failure the outputs
// are left untouched.
static bool ReadPlainFile(const char* name, char** text, size_t* size) {
  // Plain files only: a FIFO would block, a folder has no size.
  FILE* f = name ? File_OpenRegular(name, "rb") : nullptr;
  if (!f) return false;
  struct stat st;
  // A failed fstat becomes -1, which is refused below without a message.
  long n = fstat(fileno(f), &st) == 0 ? long(st.st_size) : -1;
  if (n < 0 || uint64_t(n) > INI_SIZE_LIMIT) {
    if (n > 0) IniFile_ReportTooLarge(name, uint64_t(n));
    std::fclose(f);
    return false;
  }
  char* block = static_cast<char*>(MEM_ALLOC(size_t(n) + 1));
  size_t got = std::fread(block, 1, size_t(n), f);
  std::fclose(f);
  // The read may come up shorter than the size fstat gave, so the bytes really read set the
  // terminator and the size.
  block[got] = 0;
  *text = block;
  *size = got;
  return true;
}

// Through the file road: a failed write leaves the old file whole.
static bool WritePlainFile(const char* name, const char* text, size_t size) {
  if (!name || !*name) return false;
  std::string full = name;
  // Builds an absolute path with forward slashes: in the current directory /g, saves\a.ini becomes
  // /g/saves/a.ini.
  for (char& c : full) c = c == '\\' ? '/' : c;
  if (full[0] != '/') {
    char* cwd = File_GetCurrentDirectory();
    full = std::string(cwd) + "/" + full;
    MemoryManager_Free(cwd);
  }
  full = FileRoad_Lexical(full);
  FileRoadError err;
  if (FileRoad_Write(full, File_AreaOf(full), text, size, 0, &err)) return true;
  dbg_csol.Output("Cannot write \"%s\": %s\n", full.c_str(), err.Reason().c_str());
  return false;
}

namespace {
// How ini files are read and written: plain files, or the save area's
// roads the files area installs.
struct State {
  IniReadFn read = ReadPlainFile;
  IniWriteFn write = WritePlainFile;
};
State s;
}  // namespace

// Each pointer falls back by itself, so neither is ever null and the callers need no check.
void IniFile_SetFileAccess(IniReadFn read, IniWriteFn write) {
  s.read = read ? read : ReadPlainFile;
  s.write = write ? write : WritePlainFile;
}

void IniFile_UsePlainFiles() { IniFile_SetFileAccess(nullptr, nullptr); }

// Comment signs count as white so that SkipWhite enters its loop on them. ReadKey's trimming of
// names uses this too.
static bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || c == ';'; }

static void FreeKey(IniKey* k) {
  MemoryManager_Free(k->name);
  MemoryManager_Free(k->value);
  MemoryManager_Free(k);
}

// Frees a section unlinked from the list, with its keys.
static void FreeSection(IniSection* s) {
  while (s->keys) {
    IniKey* k = s->keys;
    // The link is read before the key's block, which holds it, is freed.
    s->keys = k->next;
    FreeKey(k);
  }
  MemoryManager_Free(s->name);
  MemoryManager_Free(s);
}

IniFile::IniFile() = default;

IniFile::IniFile(const char* name, bool log) {
  // The name is kept even when the read fails, so a missing file can still be created by a later
  // edit and ToText.
  m_name = String_Duplicate(name);
  char* text = nullptr;
  size_t size = 0;
  if (s.read(name, &text, &size)) {
    if (log) dbg_csol.Output("%s file contents: %s\n", name, text);
    Parse(text, size);  // takes the block
  }
}

IniFile::~IniFile() {
  while (m_sections) {
    IniSection* s = m_sections;
    m_sections = s->next;
    FreeSection(s);
  }
  MemoryManager_Free(m_name);
  MemoryManager_Free(m_text);
}

// Adds to what the ini already holds: Parse clears no sections, and the new ones go in front,
// where FindSection meets them first.
void IniFile::LoadFromString(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  Parse(String_DuplicateN(text ? text : "", n), n);
}

void IniFile::SkipWhite() {
  while (m_pos < m_length && IsWhite(m_text[m_pos])) {
    char c = m_text[m_pos];
    if (c == '#' || c == ';') {
      while (m_pos < m_length && m_text[m_pos] != '\n' && m_text[m_pos] != '\r') m_pos++;
      if (m_pos < m_length && m_text[m_pos] == '\r') m_pos++;
      if (m_pos < m_length && m_text[m_pos] == '\n') m_pos++;
      // Counted even when the comment ends the text, so ReadKey sees "a=;x" as having no value.
      m_line++;
    } else {
      // Only the newline counts, so a CRLF pair is one line.
      if (c == '\n') m_line++;
      m_pos++;
    }
  }
}

// Moves to the next "[" and pushes a section named by the text up to "]"; whatever lies before the
// bracket is passed over.
bool IniFile::ReadSection() {
  SkipWhite();
  while (m_pos < m_length && m_text[m_pos] != '[') m_pos++;
  if (m_pos >= m_length) return false;
  int32_t start = m_pos + 1, end = start;
  while (end < m_length && m_text[end] != ']') end++;
  if (end >= m_length) {
    // An unclosed header uses up the rest of the text, which also ends Parse's loop.
    m_pos = m_length;
    return false;
  }
  // Nothing sets keys here: the code relies on MEM_ALLOC giving zeroed memory, as do the records
  // WriteString makes.
  IniSection* s = static_cast<IniSection*>(MEM_ALLOC(sizeof(IniSection)));
  s->name = String_DuplicateN(m_text + start, size_t(end - start));
  s->next = m_sections;
  m_sections = s;
  m_pos = end + 1;
  return true;
}

// Reads one name and value at the cursor into the newest section, so a ReadSection must have
// succeeded before it.
int IniFile::ReadKey() {
  SkipWhite();
  if (m_pos >= m_length || m_text[m_pos] == '[') return 0;
  int32_t start = m_pos, eq = m_pos;
  while (eq < m_length && m_text[eq] != '=') eq++;
  if (eq >= m_length) {
    m_pos = m_length;
    return 0;
  }
  int32_t nameEnd = eq;
  while (nameEnd > start && IsWhite(m_text[nameEnd - 1])) nameEnd--;
  m_pos = eq + 1;
  // SkipWhite may run on into later lines; a changed line count afterwards shows that it did.
  int32_t line = m_line;
  SkipWhite();
  // In "a=", newline, "b=2" the key a is dropped and the cursor already stands at b. An "a=" that
  // ends the text crosses no line and is kept with an empty value.
  if (m_line != line) return -1;  // nothing after "=" on its line
  int32_t vStart = m_pos, vEnd;
  if (m_pos < m_length && (m_text[m_pos] == '"' || m_text[m_pos] == '\'')) {
    // Between quotes "#" and ";" are plain text, and what follows the closing quote on the line is
    // ignored: "x;y" z gives x;y.
    char quote = m_text[m_pos];
    vStart = ++m_pos;
    while (m_pos < m_length && m_text[m_pos] != quote && m_text[m_pos] != '\r' && m_text[m_pos] != '\n') m_pos++;
    vEnd = m_pos;
    if (m_pos < m_length && m_text[m_pos] == quote)
      while (m_pos < m_length && m_text[m_pos] != '\r' && m_text[m_pos] != '\n') m_pos++;
  } else {
    // Without quotes a comment sign ends the value: 1 ;x gives 1 once the blank is trimmed.
    while (m_pos < m_length && m_text[m_pos] != '#' && m_text[m_pos] != ';' && m_text[m_pos] != '\r' &&
           m_text[m_pos] != '\n')
      m_pos++;
    vEnd = m_pos;
  }
  while (vEnd > vStart && (m_text[vEnd - 1] == ' ' || m_text[vEnd - 1] == '\t')) vEnd--;
  IniKey* k = static_cast<IniKey*>(MEM_ALLOC(sizeof(IniKey)));
  k->name = String_DuplicateN(m_text + start, size_t(nameEnd - start));
  k->value = String_DuplicateN(m_text + vStart, size_t(vEnd - vStart));
  // Pushed in front, so of two equal names in a section the later one is found.
  k->next = m_sections->keys;
  m_sections->keys = k;
  return 1;
}

// Takes ownership of text and frees it at the end, which is why names and values are copied out of
// it.
void IniFile::Parse(char* text, size_t length) {
  MemoryManager_Free(m_text);
  m_text = text;
  m_length = int32_t(length);
  m_line = 0;
  // Steps over a UTF-8 byte order mark.
  m_pos = (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) ? 3 : 0;
  // Keys ahead of the first header are skipped, as no section exists to hold them.
  if (ReadSection())
    while (m_pos < m_length) {
      int got = ReadKey();
      // Both 1 and -1 moved the cursor past a pair; 0 means a header or nothing more to read.
      if (got) continue;
      if (m_pos < m_length && m_text[m_pos] == '[') {
        if (!ReadSection()) break;
      } else {
        break;
      }
    }
  MemoryManager_Free(m_text);
  m_text = nullptr;
  m_length = 0;
}

IniSection* IniFile::FindSection(const char* section) const {
  if (!section) return nullptr;
  for (IniSection* s = m_sections; s; s = s->next)
    if (std::strcmp(s->name, section) == 0) return s;
  return nullptr;
}

// Looks only in the first section of that name, so keys of an older section with the same name
// stay hidden.
IniKey* IniFile::FindKey(const char* section, const char* key) const {
  IniSection* s = FindSection(section);
  if (!s || !key) return nullptr;
  for (IniKey* k = s->keys; k; k = k->next)
    if (std::strcmp(k->name, key) == 0) return k;
  return nullptr;
}

// The result belongs to the key, not the caller, and ends when the key is rewritten or deleted or
// the ini destroyed; def is handed back as given.
const char* IniFile::ReadString(const char* section, const char* key, const char* def) const {
  IniKey* k = FindKey(section, key);
  return k ? k->value : def;
}

// def covers only a missing key: a value that does not start with a number gives 0 through atoi.
int IniFile::ReadInt(const char* section, const char* key, int def) const {
  IniKey* k = FindKey(section, key);
  return k ? std::atoi(k->value) : def;
}

bool IniFile::WriteString(const char* section, const char* key, const char* value) {
  // Set ahead of the checks, so the flush command below finds the ini dirty and writes even
  // without an earlier edit.
  m_dirty = true;
  if (!section || !key) return false;
  if (std::strcmp(section, "SYSTEM_COMMAND") == 0) {
    // ToText is called here for its write; the text it returns is freed at once.
    if (std::strcmp(key, "INI_FILE_FLUSH") == 0 && value && std::strcmp(value, "NOW") == 0)
      MemoryManager_Free(ToText());
    return true;
  }
  IniSection* s = FindSection(section);
  if (!s) {
    s = static_cast<IniSection*>(MEM_ALLOC(sizeof(IniSection)));
    s->name = String_Duplicate(section);
    s->next = m_sections;
    m_sections = s;
  }
  IniKey* k = FindKey(section, key);
  if (!k) {
    k = static_cast<IniKey*>(MEM_ALLOC(sizeof(IniKey)));
    k->name = String_Duplicate(key);
    k->next = s->keys;
    s->keys = k;
  }
  MemoryManager_Free(k->value);
  k->value = String_Duplicate(value ? value : "");
  return true;
}

bool IniFile::DeleteKey(const char* section, const char* key) {
  IniSection* s = FindSection(section);
  if (!s || !key) return false;
  // Walks the links rather than the keys, so the first key unlinks the same way as a later one.
  for (IniKey** at = &s->keys; *at; at = &(*at)->next)
    if (std::strcmp((*at)->name, key) == 0) {
      IniKey* k = *at;
      *at = k->next;
      FreeKey(k);
      m_dirty = true;
      return true;
    }
  return false;
}

// Removes only the first match; an older section of the same name then becomes the one lookups
// find.
bool IniFile::DeleteSection(const char* section) {
  if (!section) return false;
  for (IniSection** at = &m_sections; *at; at = &(*at)->next)
    if (std::strcmp((*at)->name, section) == 0) {
      IniSection* s = *at;
      *at = s->next;
      FreeSection(s);
      m_dirty = true;
      return true;
    }
  return false;
}

char* IniFile::ToText() {
  size_t n = 0;
  for (IniSection* s = m_sections; s; s = s->next) {
    // The sizes must match the puts below: 4 bytes of brackets and line end per section, 5 of
    // equals sign, quotes and line end per key. Section a with b=1 takes 5 + 7 = 12.
    n += std::strlen(s->name) + 4;
    for (IniKey* k = s->keys; k; k = k->next) n += std::strlen(k->name) + std::strlen(k->value) + 5;
  }
  char* text = static_cast<char*>(MEM_ALLOC(n + 1));
  char* p = text;
  auto put = [&](const char* t) {
    size_t len = std::strlen(t);
    std::memcpy(p, t, len);
    p += len;
  };
  for (IniSection* s = m_sections; s; s = s->next) {
    put("[");
    put(s->name);
    put("]\r\n");
    for (IniKey* k = s->keys; k; k = k->next) {
      put(k->name);
      put("=\"");
      put(k->value);
      put("\"\r\n");
    }
  }
  *p = 0;
  // Outside the loops, s is the file-wide State again, not a section.
  if (m_dirty && m_name) {
    s.write(m_name, text, n);
    m_dirty = false;
  }
  return text;
}
