// Sound assets: reading, attaching, preparing and naming.
#include "Sound/Audio_Sound.h"

#include <AL/alc.h>
#include <AL/alut.h>

#include <cstring>

#include "Base/Base_String.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/Platform_Mutex.h"
#include "Data/Data_Image.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/Audio_Own.h"
#include "Sound/Audio_Voice.h"
#include "Sound/Sound_FileCheck.h"

namespace {

// Builds the sound records from the chunks of the data file, makes them playable and finds them by
// name. Audio_Load has to come first, since Audio_WAVs attaches images to the records it made;
// Audio_PrepareSounds then turns the images into OpenAL buffers or leaves them compressed for the
// Ogg engine. Streams named at run time get records of the same type in a table of their own.
// Chunk numbers are copied out with memcpy, so they need no alignment.
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The field owns its text. The old text is freed before the new one is copied, so text must not
// point into the field's own value; null just clears it.
void SetText(char** field, const char* text) {
  MemoryManager_Free(*field);
  *field = text ? String_Duplicate(text) : nullptr;
}

// The AL calls need a current context, so without one the buffer is left alone and just the id is
// cleared.
void DeleteBuffer(ALuint* buffer) {
  if (*buffer && alcGetCurrentContext() && alIsBuffer(*buffer)) alDeleteBuffers(1, buffer);
  *buffer = 0;
}

}  // namespace

// ---- The record ----------------------------------------------------------------

AudioSound::AudioSound() = default;
AudioSound::~AudioSound() { Free(); }

void AudioSound::LoadFromChunk(const uint8_t* entry, const uint8_t* base) {
  // Texts are stored as offsets from base, with 0 for none.
  const uint32_t file = U32(entry + 12);
  SetText(&fileName, file ? reinterpret_cast<const char*>(base + file) : nullptr);
  float volume;
  std::memcpy(&volume, entry + 20, 4);
  gain = volume;
  pitch = 1.0f;
  audioIndex = int32_t(U32(entry + 32));
  fadeStep = 0, fadeTicks = 0;
  data = nullptr;
  alBuffer = 0;
  // A negative length means not yet known; Audio_GetSoundLength works it out when first asked.
  length = -1.0f;
  sampleRate = 0, samples = 0, channels = 1;
  startOffset = 0.0f;
  decodeAtLoad = false;
  group = int32_t(U32(entry + 28));
  // Kind 100 and kinds 1 to 99 stream from a file, 102 stays compressed in memory and 103 is
  // decoded by Prepare. Anything else, 0 included, keeps all three flags off and is loaded as a
  // plain sound file.
  const int32_t kind = int32_t(U32(entry + 4));
  streamedFromFile = compressed = false;
  if (kind == 100) {
    streamedFromFile = compressed = true;
  } else if (kind == 102) {
    compressed = true;
  } else if (kind == 103) {
    decodeAtLoad = true;
  } else if (kind < 100) {
    streamedFromFile = compressed = kind > 0;
  }
  oggBytes = nullptr, oggSize = 0;
  SetText(&resolvedPath, nullptr);
}

void AudioSound::FreeBuffer() {
  if (alBuffer > 0) {
    ALuint b = ALuint(alBuffer);
    DeleteBuffer(&b);
  }
  // From here on -1 marks a record without a buffer, which Audio_GetSoundLength tests for; 0 is
  // the value before preparation.
  alBuffer = -1;
}

void AudioSound::Free() {
  SetText(&fileName, nullptr);
  SetText(&resolvedPath, nullptr);
  if (alBuffer > 0) FreeBuffer();
  queueVoice = nullptr;
}

void AudioSound::Prepare(int32_t forGroup) {
  if (AudioOwn.noAudio || !data) return;
  // With no groups at all the sound is moved to group 0 and prepared whatever group was asked for.
  if (AudioGroup_Count() == 0)
    group = 0;
  else if (group != forGroup)
    return;
  if (streamedFromFile) {
    // Clearing the path makes Audio_StartVoice look the file up again at the next play.
    SetText(&resolvedPath, nullptr);
    return;
  }
  // An image starts with its length in four bytes, and the sound file itself follows.
  const uint32_t n = U32(data);
  const uint8_t* image = data + 4;
  if (decodeAtLoad) {
    oggBytes = image, oggSize = n;
    alBuffer = int32_t(DecompressOgg(image, n, fileName));
    return;
  }
  if (compressed) {
    // This points into the loaded data without a copy, so it holds only as long as that data does.
    oggBytes = image, oggSize = n;
    return;
  }
  if (!Sound_CheckFile(image, n, fileName)) return;
  // Loader threads of two groups may prepare at once; freealut keeps its
  // error in one global.
  static Mutex alutLock("alut");
  alutLock.Lock();
  // Reading the error clears it, so the check after the call sees just this file's result. The
  // lock has to span all three calls.
  alutGetError();
  const ALuint buffer = alutCreateBufferFromFileImage(image, ALsizei(n));
  const bool made = alutGetError() == ALUT_ERROR_NO_ERROR;
  alutLock.Unlock();
  if (made && alGetError() == AL_NO_ERROR) alBuffer = int32_t(buffer);
}

// ---- Chunks ----------------------------------------------------------------------

bool Audio_Load(const uint8_t* body, uint32_t) {
  dbg_csol.Output("Audio_Load()\n");
  const uint32_t n = U32(body);
  AudioOwn.sounds.setLength(int(n));
  AudioOwn.soundNames.setLength(int(n));
  for (uint32_t i = 0; i < n; ++i) {
    // The count is followed by a table of offsets: entry 2 is read at byte 12. An offset of 0
    // leaves an empty slot, so later sounds keep their index, which is their handle.
    const uint32_t at = U32(body + 4 + 4 * i);
    if (!at) continue;
    const uint8_t* entry = DataFileBase + at;
    auto* s = new AudioSound;
    s->LoadFromChunk(entry, DataFileBase);
    AudioOwn.sounds.Set(int(i), s);
    const uint32_t name = U32(entry);
    AudioOwn.soundNames.Set(int(i), String_Duplicate(name ? reinterpret_cast<const char*>(DataFileBase + name) : ""));
  }
  return true;
}

void Audio_WAVs(const uint8_t* body, uint32_t size, const uint8_t* base, int32_t group) {
  dbg_csol.Output("Audio_WAVs()\n");
  const uint32_t count = size >= 4 ? U32(body) : 0;
  for (int i = 0; i < AudioOwn.sounds.GetLength(); ++i) {
    AudioSound* s = AudioOwn.sounds.Get(i);
    if (!s) continue;
    if (AudioGroup_Count() == 0) s->group = 0;
    if (s->group != group) continue;
    // The slot of index i ends at byte 8 + 4i, so index 2 needs a chunk of at least 16 bytes. The
    // sum is done in 64 bits so that a large index cannot wrap round and pass.
    const bool known = s->audioIndex >= 0 && uint32_t(s->audioIndex) < count && 8 + 4 * uint64_t(s->audioIndex) <= size;
    const uint32_t at = known ? U32(body + 4 + 4 * s->audioIndex) : 0;
    // A sound of this group without an image gets null, and Prepare then passes it by.
    s->data = at ? base + at : nullptr;
  }
}

bool Audio_LoadWaves(const uint8_t* body, uint32_t size) {
  Audio_WAVs(body, size, DataFileBase, 0);
  return true;
}

void Audio_PrepareSounds() {
  if (!Audio_On()) return;
  // Groups must be assigned first, because Prepare compares the sound's group with the one asked
  // for.
  AudioGroup_AssignSounds();
  for (int i = 0; i < AudioOwn.sounds.GetLength(); ++i)
    if (AudioSound* s = AudioOwn.sounds.Get(i)) s->Prepare(0);
}

// ---- Names -------------------------------------------------------------------------

int32_t Audio_FindSound(const char* name) {
  if (!name) return -1;
  // Runs from the end so that the last of several equal names wins, and skips names whose slot has
  // no sound.
  for (int i = AudioOwn.soundNames.GetLength() - 1; i >= 0; --i) {
    const char* n = AudioOwn.soundNames.Get(i);
    if (n && AudioOwn.sounds.Get(i) && std::strcmp(n, name) == 0) return i;
  }
  return -1;
}

const char* Audio_GetName(int32_t handle) {
  if (!AudioOwn.newSystem) return "<undefined>";
  if (Audio_IsVoiceId(handle)) {
    const AudioVoice* v = Audio_FindVoice(handle);
    handle = v ? v->sound : -1;
  }
  const char* name = handle >= 0 && AudioOwn.sounds.Get(handle) ? AudioOwn.soundNames.Get(handle) : nullptr;
  return name ? name : "<undefined>";
}

int32_t Audio_GetType(int32_t handle) {
  const AudioSound* s = AudioOwn.noAudio ? nullptr : Audio_GetSound(handle);
  if (!s) return -1;
  return s->streamedFromFile ? 1 : 0;
}

// ---- Streams ----------------------------------------------------------------------

int32_t Audio_CreateStream(const char* name) {
  char path[LOADSAVE_PATH_SIZE];
  if (!name || !*name) name = "";
  // The path is left holding the first place that has the file; the bundle is tried only when the
  // save area fails.
  if (!(LoadSave_SaveFileExists(name) && LoadSave_SavePath(path, sizeof path, name)) &&
      !(LoadSave_BundleFileExists(name) && LoadSave_BundlePath(path, sizeof path, name))) {
    dbg_csol.Output("audio_create_stream : could not file file '%s'\n", name);
    return -1;
  }
  // The first empty slot is reused, so the handle of a destroyed stream can come back for another
  // file.
  int slot = 0;
  while (slot < AudioOwn.streams.GetLength() && AudioOwn.streams.Get(slot)) ++slot;
  if (slot == AudioOwn.streams.GetLength()) AudioOwn.streams.setLength(slot + 1);
  auto* s = new AudioSound;
  s->streamedFromFile = s->compressed = true;
  s->alBuffer = 0;
  s->channels = 1;
  s->length = 0;
  SetText(&s->fileName, path);
  // With the path already set, Audio_StartVoice does not search the bundle, which would miss a
  // file from the save area.
  SetText(&s->resolvedPath, path);
  AudioOwn.streams.Set(slot, s);
  const int32_t handle = AUDIO_STREAM_BASE + slot;
  dbg_csol.Output("create stream %d\n", handle);
  return handle;
}

int32_t Audio_DestroyStream(int32_t handle) {
  if (!Audio_IsStreamId(handle)) {
    dbg_csol.Output("audio_destroy_stream : Invalid stream id: %d\n", handle);
    return -1;
  }
  const int slot = handle - AUDIO_STREAM_BASE;
  if (!AudioOwn.streams.Get(slot)) return -1;
  // The voices are stopped at once and before the slot is emptied, since a voice finds its sound
  // through this handle.
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i) {
    AudioVoice* v = AudioOwn.voices.Get(i);
    if (v && v->sound == handle) AudioVoice_Stop(v, true);
  }
  AudioOwn.streams.Set(slot, nullptr);
  return 1;
}
