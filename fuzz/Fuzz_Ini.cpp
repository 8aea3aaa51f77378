// libFuzzer target: arbitrary bytes (zero bytes included) as an ini file
// through the parser, the lookups, the writer and a second parse of the
// written text. Any crash, leak or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "Base/IniFile.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

const uint8_t* g_data;
size_t g_size;

// Hands the fuzz input to IniFile as the whole file.
bool ReadInput(const char*, char** text, size_t* size) {
  *text = String_DuplicateN(reinterpret_cast<const char*>(g_data), g_size);
  *size = g_size;
  return true;
}

bool WriteNothing(const char*, const char*, size_t) { return true; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dbg_csol.SetEchoToStdout(false);
  rel_csol.SetEchoToStdout(false);
  IniFile_SetFileAccess(ReadInput, WriteNothing);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_data = data;
  g_size = size;
  IniFile ini("fuzz.ini", true);
  for (IniSection* s = ini.Sections(); s; s = s->next) {
    IniSection* first = ini.FindSection(s->name);
    if (!first) std::abort();  // every parsed section is found (the newest of its name)
    for (IniKey* k = s->keys; k; k = k->next) {
      if (first == s && !ini.FindKey(s->name, k->name)) std::abort();
      ini.ReadInt(s->name, k->name, 0);
    }
  }
  if (ini.Sections() && ini.Sections()->keys) ini.DeleteKey(ini.Sections()->name, ini.Sections()->keys->name);
  if (ini.Sections()) ini.DeleteSection(ini.Sections()->name);
  ini.WriteString("added", "key", "value");
  ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW");
  char* text = ini.ToText();
  IniFile again;
  again.LoadFromString(text);
  // What we wrote reads back (in some section of that name: sections of one
  // name come back in the reverse order).
  bool found = false;
  for (IniSection* s = again.Sections(); s && !found; s = s->next) {
    if (std::strcmp(s->name, "added") != 0) continue;
    for (IniKey* k = s->keys; k && !found; k = k->next) found = std::strcmp(k->name, "key") == 0;
  }
  if (!found) std::abort();
  MemoryManager_Free(text);
  return 0;
}
