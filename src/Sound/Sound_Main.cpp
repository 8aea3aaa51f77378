// The older sound table and its records.
#include "Sound/Sound_Main.h"

#include <cstring>

#include "Base/Base_String.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/Platform_Files.h"
#include "Data/Data_Image.h"
#include "Sound/Audio_Emitter.h"
#include "Sound/Sound_FileCheck.h"
#include "Sound/Sound_Hardware.h"
#include "Support/Support_Stream.h"

namespace {

int32_t g_count = 0;
cARRAY_MEMORY<char> g_names;
cARRAY_CLASS<CSound> g_sounds;

uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

char* CopyAt(const uint8_t* base, uint32_t offset) {
  return offset ? String_Duplicate(reinterpret_cast<const char*>(base + offset)) : nullptr;
}

void Grow() {
  ++g_count;
  g_names.setLength(g_count);
  g_sounds.setLength(g_count);
}

}  // namespace

// ---- CSound ------------------------------------------------------------------------

CSound::CSound() { Clear(); }
CSound::~CSound() { Clear(); }

void CSound::Clear() {
  kind = -1;
  MemoryManager_Free(extension);
  MemoryManager_Free(fileName);
  extension = fileName = nullptr;
  volume = 1.0, effects = 0, pan = 0.0, preload = true;
  delete stream;
  stream = nullptr;
  if (slot >= 0) SoundSystem_FreeSlot(slot);
  slot = -1;
}

void CSound::LoadFromChunk(const uint8_t* entry, const uint8_t* base) {
  Clear();
  kind = int32_t(U32(entry + 4));
  extension = CopyAt(base, U32(entry + 8));
  fileName = CopyAt(base, U32(entry + 12));
  effects = int32_t(U32(entry + 16));
  float v, p;
  std::memcpy(&v, entry + 20, 4);
  std::memcpy(&p, entry + 24, 4);
  volume = v, pan = p;
  preload = U32(entry + 28) != 0;
  audioIndex = int32_t(U32(entry + 32));
}

bool CSound::LoadFromFile(const char* file, int32_t k, bool pre) {
  Clear();
  if (!file || !(LoadSave_SaveFileExists(file) || LoadSave_BundleFileExists(file))) return false;
  extension = File_GetExt(file);
  fileName = File_GetName(file);
  stream = new CStream(0);
  stream->LoadFile(file, 0);
  kind = k;
  preload = pre;
  // A damaged file the decoder would get is refused now, named, not at its
  // first play.
  if (!Music() && kind != 3 && !Sound_CheckFile(stream->GetData(), size_t(stream->GetSize()), file)) {
    Clear();
    return false;
  }
  if (preload) Load();
  return true;
}

bool CSound::Music() const { return kind != 0 && extension && std::strncmp(extension, ".mp3", 4) == 0; }

void CSound::Load() {
  if (Music()) {
    slot = SoundSystem_LoadFromData(nullptr, kind);
  } else if (kind >= 0 && kind != 3) {
    if (!data && !stream) return;
    slot = data ? SoundSystem_LoadFromData(data, kind, fileName)
                : SoundSystem_LoadFromStream(stream->GetData(), uint32_t(stream->GetSize()), kind, fileName);
  } else if (kind == 3) {
    slot = SoundSystem_LoadFromData(nullptr, 3);
  }
  if (slot >= 0) SoundSystem_SetVolume(slot, volume, 0);
}

int32_t CSound::GetSlot() {
  if (slot < 0) Load();
  return slot;
}

void CSound::Preload() {
  if (preload) Load();
}

void CSound::Release() {
  if (slot >= 0) SoundSystem_FreeSlot(slot);
  slot = -1;
}

// ---- The table ----------------------------------------------------------------------

void Sound_ClearTables() {
  g_names.Clear();
  g_sounds.Clear();
  g_count = 0;
}

bool Sound_Init(const uint8_t* body, uint32_t) {
  dbg_csol.Output("Sound_Init()\n");
  g_count = int32_t(U32(body));
  g_names.setLength(g_count);
  g_sounds.setLength(g_count);
  for (int32_t i = 0; i < g_count; ++i) {
    const uint32_t at = U32(body + 4 + 4 * size_t(i));
    if (!at) {
      g_sounds.Set(i, nullptr);
      g_names.Set(i, nullptr);
      continue;
    }
    auto* s = new CSound;
    s->LoadFromChunk(DataFileBase + at, DataFileBase);
    g_sounds.Set(i, s);
    g_names.Set(i, CopyAt(DataFileBase, U32(DataFileBase + at)));
  }
  return true;
}

bool Wave_Init(const uint8_t* body, uint32_t size) {
  dbg_csol.Output("Wave_Init()\n");
  const uint32_t count = size >= 4 ? U32(body) : 0;
  for (int32_t i = 0; i < g_count; ++i) {
    CSound* s = g_sounds.Get(i);
    if (!s) continue;
    const bool known = s->audioIndex >= 0 && uint32_t(s->audioIndex) < count && 8 + 4 * uint64_t(s->audioIndex) <= size;
    const uint32_t at = known ? U32(body + 4 + 4 * size_t(s->audioIndex)) : 0;
    s->data = at ? DataFileBase + at : nullptr;
  }
  return true;
}

bool Sound_PreloadAll() {
  for (int32_t i = 0; i < g_count; ++i)
    if (CSound* s = g_sounds.Get(i)) s->Preload();
  return true;
}

CSound* Sound_Get(int32_t index) { return g_sounds.Get(index); }
bool Sound_Exists(int32_t index) { return index >= 0 && index < g_count && g_sounds.Get(index); }
int32_t Sound_Count() { return g_count; }

const char* Sound_GetName(int32_t index) {
  if (!Sound_Exists(index)) return "<undefined>";
  return g_names.Get(index);
}

int32_t Sound_Find(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < g_count; ++i) {
    const char* n = g_names.Get(i);
    if (g_sounds.Get(i) && n && std::strcmp(n, name) == 0) return i;
  }
  return -1;
}

int32_t Sound_Add(const char* file, int32_t kind, bool preload) {
  Grow();
  const int32_t index = g_count - 1;
  g_names.Set(index, String_Duplicate(file ? file : ""));
  auto* s = new CSound;
  g_sounds.Set(index, s);
  return s->LoadFromFile(file, kind, preload) ? index : -1;
}

bool Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload) {
  if (index < 0 || index >= g_count) return false;
  auto* s = new CSound;
  g_sounds.Set(index, s);
  return s->LoadFromFile(file, kind, preload);
}

bool Sound_Delete(int32_t index) {
  if (!Sound_Exists(index)) return false;
  g_sounds.Set(index, nullptr);
  g_names.Set(index, nullptr);
  return true;
}

void Sound_FreeAll() {
  Sound_ClearTables();
  Audio_Sounds.Clear();
  Audio_SoundNames.Clear();
  Audio_Streams.Clear();
  Audio_Voices.Clear();
  Audio_FreeEmitters();
}
