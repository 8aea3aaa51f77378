// The older sound table and its records.
#include "Sound/Sound_Main.h"

#include <cstring>

#include "Base/Base_ResourceTable.h"
#include "Base/Base_String.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/Platform_Files.h"
#include "Data/Data_Image.h"
#include "Sound/Audio_Emitter.h"
#include "Sound/Audio_Own.h"
#include "Sound/Sound_FileCheck.h"
#include "Sound/Sound_Hardware.h"
#include "Support/Support_Stream.h"

namespace {

// The sounds by index with their names (Base/Base_ResourceTable.h); the
// sound area lives as long as the process (the run's end frees them).
struct Kept {
  ResourceTable<CSound> sounds;
};
Kept kept;

// Copied out because p need not be aligned for a 32-bit read.
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Offsets count from the start of the data file, and 0 means no text, giving null. The duplicate
// belongs to the sound until Clear frees it.
char* CopyAt(const uint8_t* base, uint32_t offset) {
  return offset ? String_Duplicate(reinterpret_cast<const char*>(base + offset)) : nullptr;
}

}  // namespace

// ---- CSound ------------------------------------------------------------------------

void* CSound::operator new(size_t size) { return MEM_ALLOC(size); }
void CSound::operator delete(void* block) { MemoryManager_Free(block); }

// The member initialisers run first, so the pointers are null and slot is -1 when Clear looks for
// something to free.
CSound::CSound() { Clear(); }
CSound::~CSound() { Clear(); }

// Frees the strings, the stream and the slot. data is not freed, because Wave_Init points it into
// the loaded data file.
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

// Reads the words from byte 4 to byte 35; the name offset at byte 0 is read in Sound_Init.
// audioIndex becomes a pointer only in Wave_Init.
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

// Clear comes first, so a null or missing file leaves an empty sound of kind -1. The stream is
// kept, because Load reads it again after a Release.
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

// Only four characters are compared, in exact case. Kind 1 with ".mp3" is music; kind 0 with the
// same extension is decoded in Load.
bool CSound::Music() const { return kind != 0 && extension && std::strncmp(extension, ".mp3", 4) == 0; }

// Music and kind 3 get a slot without any bytes. Other kinds from 0 up use the data file's bytes
// if set, else the stream; with neither, or a negative kind, slot stays as it was.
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

// Loads on first use, and again after Release, which keeps the bytes to load from.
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

void Sound_ClearTables() { kept.sounds.Clear(); }

bool Sound_Init(const uint8_t* body, uint32_t) {
  dbg_csol.Output("Sound_Init()\n");
  kept.sounds.Load(
      body, ResourceTable<CSound>::ChunkCount(body),
      [](uint32_t at) {
        auto* s = new CSound;
        s->LoadFromChunk(DataFileBase + at, DataFileBase);
        return s;
      },
      [](uint32_t at) -> const char* {
        const uint32_t name = U32(DataFileBase + at);
        return name ? reinterpret_cast<const char*>(DataFileBase + name) : nullptr;
      });
  return true;
}

// Must follow Sound_Init, whose sounds it walks. The body is a count word, then one offset word
// per audio entry.
bool Wave_Init(const uint8_t* body, uint32_t size) {
  dbg_csol.Output("Wave_Init()\n");
  const uint32_t count = size >= 4 ? U32(body) : 0;
  for (int32_t i = 0; i < kept.sounds.Count(); ++i) {
    CSound* s = kept.sounds.Get(i);
    if (!s) continue;
    // The count word, the earlier offsets and the entry's own offset must fit: index 2 needs a
    // size of 16 and is read at byte 12. The 64-bit product cannot wrap for a large index.
    const bool known = s->audioIndex >= 0 && uint32_t(s->audioIndex) < count && 8 + 4 * uint64_t(s->audioIndex) <= size;
    const uint32_t at = known ? U32(body + 4 + 4 * size_t(s->audioIndex)) : 0;
    s->data = at ? DataFileBase + at : nullptr;
  }
  return true;
}

bool Sound_PreloadAll() {
  for (int32_t i = 0; i < kept.sounds.Count(); ++i)
    if (CSound* s = kept.sounds.Get(i)) s->Preload();
  return true;
}

CSound* Sound_Get(int32_t index) { return kept.sounds.Get(index); }
bool Sound_Exists(int32_t index) { return kept.sounds.Exists(index); }
int32_t Sound_Count() { return kept.sounds.Count(); }

// A sound whose slot has no name (one replaced after a delete) reads as
// null, as it always has (the table's Name would give "<undefined>").
const char* Sound_GetName(int32_t index) {
  return kept.sounds.Exists(index) ? kept.sounds.SlotName(index) : "<undefined>";
}

int32_t Sound_Find(const char* name) { return kept.sounds.Find(name); }

int32_t Sound_Add(const char* file, int32_t kind, bool preload) {
  auto* s = new CSound;
  const int32_t index = kept.sounds.Append(s, file ? file : "");
  return s->LoadFromFile(file, kind, preload) ? index : -1;
}

// The new record is in the table before its file is read, so a failed load leaves an empty sound
// at that index.
bool Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload) {
  if (!kept.sounds.InTable(index)) return false;
  auto* s = kept.sounds.Put(index, new CSound);
  return s->LoadFromFile(file, kind, preload);
}

bool Sound_Delete(int32_t index) { return kept.sounds.Delete(index); }

void Sound_FreeAll() {
  Sound_ClearTables();
  AudioOwn.sounds.Clear();
  AudioOwn.soundNames.Clear();
  AudioOwn.streams.Clear();
  AudioOwn.voices.Clear();
  Audio_FreeEmitters();
}
