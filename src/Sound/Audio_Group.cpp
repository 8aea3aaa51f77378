// The group table.
#include "Sound/Audio_Group.h"

#include "Base/Base_Array.h"
#include "Base/Base_String.h"
#include "Platform/Console.h"
#include "Run/Run_Data.h"

namespace {

cARRAY_MEMORY<char> g_names;
int32_t g_count = 0;

}  // namespace

bool AudioGroup_Load(const uint8_t* body, uint32_t) {
  dbg_csol.Output("AudioGroup_Load()\n");
  AudioGroup_Free();
  const uint32_t at = uint32_t(body - DataFileBase);
  const uint32_t n = DataFile_U32(at);
  if (n == 0) return true;
  g_count = int32_t(n);
  g_names.setLength(g_count);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t entry = DataFile_U32(at + 4 + 4 * i);
    if (!entry) continue;
    if (const char* name = DataFile_Text(DataFile_U32(entry))) g_names.Set(int(i), String_Duplicate(name));
  }
  return true;
}

int32_t AudioGroup_Count() { return g_count; }

bool AudioGroup_IsLoaded(int32_t group) { return group == 0; }

const char* AudioGroup_GetName(int32_t group) {
  if (group < 0 || group >= g_count) return "<undefined>";
  const char* name = g_names.Get(group);
  return name ? name : "<undefined>";
}

void AudioGroup_Tick() {}

void AudioGroup_Free() {
  g_names.Clear();
  g_count = 0;
}
