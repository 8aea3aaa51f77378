// The group table and the loading and unloading of audio groups.
#include "Sound/Audio_Group.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Base/Base_String.h"
#include "IO/IO_Async.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Thread.h"
#include "Data/Data_Image.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/Audio_Own.h"
#include "Sound/Audio_Sound.h"
#include "Sound/Audio_Voice.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// Wiring (tests): called on the loader thread after each prepared sound.
struct Kept {
  void (*soundLoadedHook)(int32_t group) = nullptr;
};
Kept kept;

// In the order of the AudioGroupState values, because SetState uses the state as the index.
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

struct AudioGroup {
  // Not under the lock: the loader thread does not write it, and AudioGroup_Tick moves it on once
  // that thread has ended.
  int32_t state = AUDIOGROUP_UNLOADED;
  int32_t index = 0;
  int32_t soundCount = 0;
  int32_t loaded = 0;    // under lock
  int32_t progress = 0;  // under lock
  // The whole group file, owned by the group. The sounds' data pointers lead into it, so
  // DetachSounds has to run before it is freed.
  uint8_t* image = nullptr;
  size_t imageSize = 0;
  char* name = nullptr;
  std::unique_ptr<CThread> thread;
  Mutex lock{"AudioGroup"};

  ~AudioGroup() {
    // The loader thread works on sounds that point into the image, so it must end before the image
    // is freed.
    if (thread) thread->Join();
    MemoryManager_Free(image);
    MemoryManager_Free(name);
  }
  void SetState(int32_t s) {
    if (s == state) return;
    state = s;
    dbg_csol.Output("Audio group %d -> %s\n", index, kStateNames[s]);
  }
  void SoundLoaded() {
    lock.Lock();
    ++loaded;
    // Whole percent, rounded down: 3 of 8 sounds give 300 / 8 = 37. The test keeps a group without
    // sounds from dividing by zero.
    progress = soundCount > 0 ? loaded * 100 / soundCount : 100;
    lock.Unlock();
  }
  int32_t GetProgress() {
    if (state == AUDIOGROUP_LOADED) return 100;
    // A group that is unloading reports 0, like an unloaded one.
    if (state != AUDIOGROUP_LOADING || !thread) return 0;
    lock.Lock();
    const int32_t p = progress;
    lock.Unlock();
    return p;
  }
};

// A group's loader thread is joined before the group goes (AudioGroup_Free).
struct State {
  std::vector<std::unique_ptr<AudioGroup>> groups;
};
// Some functions below name a local AudioSound pointer s, which hides this table inside their
// loops; there, groups are reached through Group.
State s;

AudioGroup* Group(int32_t g) { return g >= 0 && size_t(g) < s.groups.size() ? s.groups[size_t(g)].get() : nullptr; }

uint32_t U32(const uint8_t* p) {
  uint32_t v;
  // Copied byte by byte because the offsets in a file image need not be aligned for a direct
  // 32-bit read.
  std::memcpy(&v, p, 4);
  return v;
}

// The loader thread: prepares the group's sounds one by one.
void LoadThread(CThread* thread) {
  auto* group = static_cast<AudioGroup*>(thread->Data());
  for (int i = 0; i < AudioOwn.sounds.GetLength(); ++i) {
    AudioSound* s = AudioOwn.sounds.Get(i);
    if (!s || s->group != group->index) continue;
    s->Prepare(group->index);
    group->SoundLoaded();
    if (kept.soundLoadedHook) kept.soundLoadedHook(group->index);
  }
}

// Forgets every pointer of the group's sounds into the file image.
void DetachSounds(int32_t g) {
  for (int i = 0; i < AudioOwn.sounds.GetLength(); ++i) {
    AudioSound* s = AudioOwn.sounds.Get(i);
    if (!s || s->group != g) continue;
    // The buffer goes first, then every pointer into the image, so that the caller can free the
    // image afterwards.
    s->FreeBuffer();
    s->data = nullptr;
    s->oggBytes = nullptr;
    s->oggSize = 0;
  }
}

}  // namespace

void AudioGroup_SetSoundLoadedHook(void (*hook)(int32_t group)) { kept.soundLoadedHook = hook; }

bool AudioGroup_Load(const uint8_t* body, uint32_t) {
  dbg_csol.Output("AudioGroup_Load()\n");
  AudioGroup_Free();
  const uint32_t at = uint32_t(body - DataFileBase);
  // The chunk holds a count and then one file offset per group, so the offset for group 2 lies at
  // at + 12. Each entry starts with the offset of its name.
  const uint32_t n = DataFile_U32(at);
  for (uint32_t i = 0; i < n; ++i) {
    auto group = std::make_unique<AudioGroup>();
    group->index = int32_t(i);
    const uint32_t entry = DataFile_U32(at + 4 + 4 * i);
    // A zero entry still adds a group, without a name, so that table positions keep matching the
    // sounds' group numbers.
    if (entry)
      if (const char* name = DataFile_Text(DataFile_U32(entry))) group->name = String_Duplicate(name);
    s.groups.push_back(std::move(group));
  }
  return true;
}

int32_t AudioGroup_Count() { return int32_t(s.groups.size()); }

void AudioGroup_AssignSounds() {
  // Zeroed first so that a repeated call does not count sounds twice. AudioGroup_StartLoad refuses
  // groups whose count is 0.
  for (auto& g : s.groups) g->soundCount = 0;
  for (int i = 0; i < AudioOwn.sounds.GetLength(); ++i)
    if (const AudioSound* s = AudioOwn.sounds.Get(i))
      if (AudioGroup* g = Group(s->group)) ++g->soundCount;
}

int32_t AudioGroup_SoundCount(int32_t group) {
  const AudioGroup* g = Group(group);
  return g ? g->soundCount : 0;
}

bool AudioGroup_IsLoaded(int32_t group) {
  // Answered before the table is consulted, so it holds even when the game defines no groups.
  if (group == 0) return true;
  const AudioGroup* g = Group(group);
  return g && g->state == AUDIOGROUP_LOADED;
}

int32_t AudioGroup_GetState(int32_t group) {
  const AudioGroup* g = Group(group);
  return g ? g->state : -1;
}

const char* AudioGroup_GetName(int32_t group) {
  const AudioGroup* g = Group(group);
  if (!g) return "<undefined>";
  return g->name ? g->name : "";
}

double AudioGroup_LoadProgress(int32_t group) {
  if (group == 0) return 100.0;
  AudioGroup* g = Group(group);
  return g ? double(g->GetProgress()) : 0.0;
}

bool AudioGroup_StartLoad(int32_t group) {
  AudioGroup* g = group > 0 && Audio_On() ? Group(group) : nullptr;
  if (!g || g->soundCount == 0 || g->state != AUDIOGROUP_UNLOADED) return false;
  char name[128];
  std::snprintf(name, sizeof name, "audiogroup%d.dat", group);
  size_t size = 0;
  // The image belongs to this function until g->image takes it, so a failure in between has to
  // free it.
  uint8_t* image = LoadSave_ReadBundleFile(name, &size, LOADSAVE_READ_MOST);  // the game's own sound data
  if (!image) {
    dbg_csol.Output("Failed to load %s\n", name);
    return false;
  }
  // The size is checked before the read, as a file under 16 bytes has no complete header.
  const uint32_t chunk = size >= 16 ? U32(image + 12) : 0;
  if (size < 16 || std::memcmp(image + 8, "AUDO", 4) != 0 || chunk == 0) {
    dbg_csol.Output("Format error loading %s\n", name);
    MemoryManager_Free(image);
    return false;
  }
  g->image = image;
  g->imageSize = size;
  g->SetState(AUDIOGROUP_LOADING);
  g->lock.Lock();
  g->loaded = 0;
  g->progress = 0;
  g->lock.Unlock();
  // The chunk and every image stay inside the file: a short or damaged file
  // leaves the sounds it cannot hold without data.
  const uint32_t body = uint32_t(size - 16 < chunk ? size - 16 : chunk);
  // The body is the smaller of the chunk size and what follows the 16-byte header: a 1000-byte
  // file that claims a chunk of 5000 passes 984.
  Audio_WAVs(image + 16, body, image, group);
  for (int i = 0; i < AudioOwn.sounds.GetLength(); ++i) {
    AudioSound* s = AudioOwn.sounds.Get(i);
    if (!s || s->group != group || !s->data) continue;
    const size_t at = size_t(s->data - image);
    // Each image starts with its 4-byte length. At offset 900 of a 1000-byte file, a length up to
    // 96 passes. The first test keeps the read inside the file and the subtraction from wrapping.
    if (at + 4 > size || U32(s->data) > size - at - 4) s->data = nullptr;
  }
  if (!g->thread) g->thread = std::make_unique<CThread>();
  // Started last, because the thread prepares sounds from the pointers checked above.
  g->thread->Start(LoadThread, g);
  return true;
}

bool AudioGroup_Unload(int32_t group) {
  AudioGroup* g = group > 0 ? Group(group) : nullptr;
  if (!g || g->state != AUDIOGROUP_LOADED) return false;
  g->SetState(AUDIOGROUP_UNLOADING);
  // The voices only begin to fade here; AudioGroup_Tick frees the memory once they are done.
  Audio_StopGroup(group);
  return true;
}

void AudioGroup_Tick() {
  for (size_t i = 1; i < s.groups.size(); ++i) {
    AudioGroup* g = s.groups[i].get();
    const int32_t index = int32_t(i);
    if (g->state == AUDIOGROUP_UNLOADING) {
      // Both must hold before the image may go: no active voice of the group and no stream reading
      // its bytes. Otherwise the next tick asks again.
      if (!Audio_GroupIsSilent(index) || Ogg_Engine->audio->UsesBytes(g->image, g->image + g->imageSize)) continue;
      DetachSounds(index);
      MemoryManager_Free(g->image);
      g->image = nullptr;
      g->imageSize = 0;
      g->SetState(AUDIOGROUP_UNLOADED);
    } else if (g->state == AUDIOGROUP_LOADING) {
      if (!g->thread || g->thread->IsRunning()) continue;
      // Joined before the state changes, so a group marked loaded has no thread still preparing
      // its sounds.
      g->thread->Join();
      g->SetState(AUDIOGROUP_LOADED);
      const int32_t map = DsMap_CreateWithValues(2, "type", 0.0, "audiogroup_load", "group_id", double(index),
                                                 static_cast<const char*>(nullptr));
      Async_CreateEventWithMap(map, ASYNC_EVENT_SAVE_LOAD);
    }
  }
}

void AudioGroup_Free() {
  // A loader thread still preparing sounds finishes before its group goes.
  for (auto& g : s.groups)
    if (g->thread) g->thread->Join();
  // Has to precede the reset of s, whose group destructors free the images these sounds point
  // into.
  for (size_t i = 1; i < s.groups.size(); ++i)
    if (s.groups[i]->image) DetachSounds(int32_t(i));
  s = {};
}

void Audio_StopGroup(int32_t group) {
  if (!Audio_On()) return;
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i) {
    AudioVoice* v = AudioOwn.voices.Get(i);
    if (!v || !v->active) continue;
    const AudioSound* s = Audio_GetSound(v->sound);
    // False asks for a fade instead of an immediate stop, so the voices can stay active for a
    // while after this returns.
    if (s && s->group == group) AudioVoice_Stop(v, false);
  }
}

bool Audio_GroupIsSilent(int32_t group) {
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i) {
    const AudioVoice* v = AudioOwn.voices.Get(i);
    // Looks at active alone and not at stopCounter, so a voice that is still fading out keeps the
    // group from being silent.
    if (!v || !v->active) continue;
    const AudioSound* s = Audio_GetSound(v->sound);
    if (s && s->group == group) return false;
  }
  return true;
}
