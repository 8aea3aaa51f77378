#pragma once
// One ini text parsed into sections of key/value pairs. Sections and keys are
// kept newest first: parsing pushes each at the head of its list, writing
// emits the lists in order, and lookups take the first match byte for byte.
#include <cstddef>
#include <cstdint>

struct IniKey {
  IniKey* next;
  char* name;
  char* value;
};

struct IniSection {
  IniSection* next;
  IniKey* keys;
  char* name;
};

// The largest ini file read (8 MiB): a settings file is a few kilobytes, and
// each of its lines costs a key in memory, so a larger file is refused
// unread with the line "Ini file too large: <name> (<n> bytes, at most <m>)"
// and gives an empty ini.
constexpr uint64_t INI_SIZE_LIMIT = uint64_t{8} << 20;
void IniFile_ReportTooLarge(const char* name, uint64_t size);

// How ini files reach the disk. The defaults read and write the named file
// as given; the save-area rules put their own in.
using IniReadFn = bool (*)(const char* name, char** text, size_t* size);  // text: a managed block
using IniWriteFn = bool (*)(const char* name, const char* text, size_t size);
// The save area's rules put their own in (either null: the default).
void IniFile_SetFileAccess(IniReadFn read, IniWriteFn write);
// Back to the defaults (the run's end).
void IniFile_UsePlainFiles();

class IniFile {
 public:
  // Reads and parses the named file; a missing file gives an empty ini.
  // With log set the text is first logged as "%s file contents: %s\n".
  IniFile(const char* name, bool log);
  // An ini without a file name (never written).
  IniFile();
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Parses a copy of text into this ini.
  void LoadFromString(const char* text);
  IniSection* FindSection(const char* section) const;
  IniKey* FindKey(const char* section, const char* key) const;
  const char* ReadString(const char* section, const char* key, const char* def) const;
  int ReadInt(const char* section, const char* key, int def) const;
  // False for a null section or key. In the section "SYSTEM_COMMAND" nothing
  // is stored; the key "INI_FILE_FLUSH" with the value "NOW" writes the file.
  bool WriteString(const char* section, const char* key, const char* value);
  bool DeleteKey(const char* section, const char* key);
  bool DeleteSection(const char* section);
  // The whole ini as a new managed text; a dirty ini with a name is also
  // written to its file.
  char* ToText();

  bool IsDirty() const { return m_dirty; }
  IniSection* Sections() const { return m_sections; }

 private:
  void Parse(char* text, size_t length);
  void SkipWhite();
  bool ReadSection();
  int ReadKey();  // 1 key read, 0 none, -1 dropped

  char* m_name = nullptr;
  int32_t m_length = 0;
  IniSection* m_sections = nullptr;
  int32_t m_pos = 0;
  char* m_text = nullptr;
  int32_t m_line = 0;
  bool m_dirty = false;
};
