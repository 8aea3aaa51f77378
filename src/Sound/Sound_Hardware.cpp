// The device, the older system's slots and the per-frame sound step.
#include "Sound/Sound_Hardware.h"

#include <AL/alc.h>
#include <AL/alut.h>

#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Base/Base_Profile.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Session/Session_CommandLine.h"
#include "Data/Data_Header.h"
#include "Sound/Audio_Emitter.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/Audio_Voice.h"
#include "Sound/Sound_CD.h"
#include "Sound/Sound_FileCheck.h"
#include "Sound/Sound_Main.h"

float SoundSystem_MusicVolume = 1.0f;

namespace {

SoundHardware* g_hardware = nullptr;
bool g_initialised = false;
std::string g_musicName;  // the file the music player plays; empty for none
float g_musicFadeStep = 0.0f;
int32_t g_musicFadeSteps = 0;
std::string g_currentMusic;  // the music last started by a play
bool g_haveCurrentMusic = false;
std::vector<SoundSlot> g_slots;

bool EndsWith(const char* name, const char* ending) {
  const size_t n = std::strlen(name), e = std::strlen(ending);
  return n >= e && std::strcmp(name + n - e, ending) == 0;
}

int32_t FadeSteps(int32_t ms) { return Audio_FadeUpdates(ms); }

void FreeSlots() {
  for (SoundSlot& s : g_slots)
    if (s.hardware && g_hardware) g_hardware->Free(s.hardware);
  g_slots.clear();
}

// The default device and a current context. The context is the process's,
// so it may be opened on any thread.
bool OpenDevice() {
  int argc = 0;
  char empty[1] = {0};
  char* argv[] = {empty, nullptr};
  return alutInit(&argc, argv) == AL_TRUE;
}

// The device opened ahead; the thread is joined before anything reads ok.
struct Ahead {
  std::thread thread;
  bool ok = false;
};
Ahead g_ahead;

}  // namespace

void SoundSystem_OpenAhead() {
  if (Run_Args.noAudio || g_initialised || g_ahead.thread.joinable()) return;
  try {
    g_ahead.thread = std::thread([] { g_ahead.ok = OpenDevice(); });
  } catch (const std::system_error&) {
    // Opened on the main thread when the sounds are prepared.
  }
}

void SoundSystem_DiscardAhead() {
  if (!g_ahead.thread.joinable()) return;
  g_ahead.thread.join();
  if (g_ahead.ok) alutExit();
  g_ahead.ok = false;
}

void SoundHardware_CheckError() {
  if (!alcGetCurrentContext()) return;
  if (ALenum e = alGetError(); e != AL_NO_ERROR) dbg_csol.Output("AL Error : %08x(%d)\n", e, e);
  if (ALenum e = alutGetError(); e != ALUT_ERROR_NO_ERROR) dbg_csol.Output("ALUT Error : %s\n", alutGetErrorString(e));
}

// ---- SoundHardware ---------------------------------------------------------------

bool SoundHardware::Init() {
  if (Audio_NoAudio) {
    SoundSystem_DiscardAhead();
    return false;
  }
  g_initialised = true;
  g_musicName.clear();
  bool opened;
  if (g_ahead.thread.joinable()) {
    g_ahead.thread.join();
    opened = g_ahead.ok;
    g_ahead.ok = false;
  } else {
    opened = OpenDevice();
  }
  if (!opened) {
    // No device: the game runs silently, as under "-noaudio".
    dbg_csol.Output("Sound: no audio device (%s); the game runs without sound\n", alutGetErrorString(alutGetError()));
    g_initialised = false;
    Audio_NoAudio = true;
    return false;
  }
  SoundHardware_CheckError();
  return true;
}

void SoundHardware::Quit() {
  if (Audio_NoAudio || !g_initialised) return;
  Audio_Quit();
  FreeSlots();
  alutExit();
  MP3_Stop();
  g_initialised = false;
}

HardwareSound* SoundHardware::Load(const uint8_t* image, uint32_t size, const char* name) {
  if (!Sound_CheckFile(image, size, name)) return nullptr;
  alutGetError();
  const ALuint buffer = alutCreateBufferFromFileImage(image, ALsizei(size));
  if (ALenum e = alutGetError(); e != ALUT_ERROR_NO_ERROR) {
    dbg_csol.Output("ALUT error on load %08x(%d) : %s\n", e, e, alutGetErrorString(e));
    return nullptr;
  }
  if (ALenum e = alGetError(); e != AL_NO_ERROR) {
    dbg_csol.Output("AL error on load %08x(%d)\n", e, e);
    return nullptr;
  }
  auto* h = new HardwareSound;
  h->buffer = buffer;
  alGenSources(4, h->sources);
  SoundHardware_CheckError();
  for (ALuint s : h->sources) {
    alSourcei(s, AL_BUFFER, ALint(buffer));
    SoundHardware_CheckError();
  }
  return h;
}

void SoundHardware::Free(HardwareSound* h) {
  if (!h) return;
  if (alcGetCurrentContext()) {
    alSourceStopv(4, h->sources);
    alDeleteSources(4, h->sources);
    alDeleteBuffers(1, &h->buffer);
  }
  delete h;
}

void SoundHardware::Play(HardwareSound* h, bool loop) {
  if (!h) return;
  const ALuint src = h->sources[h->nextSource];
  h->nextSource = (h->nextSource + 1) % 4;
  alSourcef(src, AL_GAIN, h->gain * masterVolume);
  alSourcei(src, AL_LOOPING, loop ? 1 : 0);
  alSourcePlay(src);
  SoundHardware_CheckError();
}

void SoundHardware::Stop(HardwareSound* h) {
  if (!h) return;
  for (ALuint s : h->sources) alSourceStop(s);
  SoundHardware_CheckError();
}

bool SoundHardware::Playing(HardwareSound* h) {
  if (!h) return false;
  for (ALuint s : h->sources) {
    ALint state = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
  }
  return false;
}

void SoundHardware::SetVolume(HardwareSound* target, float volume, int32_t ms) {
  const int32_t steps = FadeSteps(ms);
  if (!target) {
    g_musicFadeStep = (volume - SoundSystem_MusicVolume) / float(steps);
    g_musicFadeSteps = steps;
    return;
  }
  target->fadeStep = (volume - target->gain) / float(steps);
  target->fadeSteps = steps;
}

void SoundHardware::PlayMP3(const char* file, bool loop) {
  if (!g_musicName.empty()) StopMusic();
  g_musicName = file;
  MP3_Play(file, loop);
}

void SoundHardware::PlayMIDI(const char* file, bool loop) {
  std::string name = file;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  PlayMP3((name + ".mp3").c_str(), loop);
}

void SoundHardware::StopMusic() {
  g_musicName.clear();
  MP3_Stop();
}

bool SoundHardware::PlayingMP3() { return MP3_IsPlaying(); }

void SoundHardware::Tick() {
  if (Audio_NoAudio) return;
  Audio_CheckError("SoundHardware::Tick");
  for (SoundSlot& slot : g_slots) {
    HardwareSound* h = slot.hardware;
    if (!slot.inUse || !h || h->fadeSteps <= 0) continue;
    h->gain += h->fadeStep;
    if (h->gain < 0) h->gain = 0;
    if (h->gain > 1) h->gain = 1;
    --h->fadeSteps;
    for (ALuint s : h->sources) {
      ALint state = 0;
      alGetSourcei(s, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING) alSourcef(s, AL_GAIN, h->gain * masterVolume);
    }
  }
  if (g_musicFadeSteps > 0) {
    --g_musicFadeSteps;
    SoundSystem_MusicVolume += g_musicFadeStep;
    MP3_SetVolume(SoundSystem_MusicVolume);
  }
}

// ---- The sound system ---------------------------------------------------------------

SoundHardware* SoundSystem_Hardware() { return g_hardware; }

bool SoundSystem_Create() {
  Audio_NoAudio = Run_Args.noAudio;
  Audio_NewSystem = Run_NewAudio;
  if (!g_hardware) g_hardware = new SoundHardware;
  g_hardware->masterVolume = 1.0f;
  g_hardware->Init();
  FreeSlots();
  Audio_Init(g_hardware);
  return true;
}

bool SoundSystem_Quit() {
  if (g_hardware) g_hardware->Quit();
  return true;
}

void Sound_Reset() {
  // The channel count a game set stays for the next start of the device, as
  // for a restarted game; a new process starts from the default.
  Audio_SetChannelCount(128);
  Ogg_SetHoldWorkers(false);
  AudioGroup_Free();
  AudioGroup_SetSoundLoadedHook(nullptr);
  SoundSystem_Quit();
  SoundSystem_DiscardAhead();
  Sound_FreeAll();
  SoundSystem_MusicVolume = 1.0f;
  g_musicFadeSteps = 0;
  g_musicFadeStep = 0;
}

void SoundTick() {
  if (Audio_NoAudio) return;
  Profiler_BeginSection(PROFILER_SOUND_TICK);
  if (g_hardware) g_hardware->Tick();
  Audio_Tick();
  Profiler_EndSection();
}

int32_t SoundSystem_AllocSlot(int32_t kind) {
  size_t i = 0;
  while (i < g_slots.size() && g_slots[i].inUse) ++i;
  if (i == g_slots.size()) g_slots.emplace_back();
  g_slots[i] = SoundSlot{true, kind == 3 ? 1 : kind, nullptr};
  return int32_t(i);
}

int32_t SoundSystem_LoadFromData(const uint8_t* image, int32_t kind, const char* name) {
  const int32_t slot = SoundSystem_AllocSlot(kind);
  if (g_slots[size_t(slot)].kind != 1 && image && g_hardware && !Audio_NoAudio) {
    uint32_t n;
    std::memcpy(&n, image, 4);
    g_slots[size_t(slot)].hardware = g_hardware->Load(image + 4, n, name);
  }
  return slot;
}

int32_t SoundSystem_LoadFromStream(const uint8_t* bytes, uint32_t size, int32_t kind, const char* name) {
  const int32_t slot = SoundSystem_AllocSlot(kind);
  if (bytes && g_hardware && !Audio_NoAudio) g_slots[size_t(slot)].hardware = g_hardware->Load(bytes, size, name);
  return slot;
}

void SoundSystem_FreeSlot(int32_t) {}

int32_t SoundSystem_SlotCount() { return int32_t(g_slots.size()); }

const SoundSlot* SoundSystem_Slot(int32_t slot) {
  return slot >= 0 && size_t(slot) < g_slots.size() ? &g_slots[size_t(slot)] : nullptr;
}

void SoundSystem_Play(const char* fileName, int32_t slot, bool loop) {
  if (Audio_NoAudio || !g_hardware) return;
  const char* name = fileName ? fileName : "";
  if (EndsWith(name, ".mp3")) {
    g_currentMusic = name, g_haveCurrentMusic = true;
    return g_hardware->PlayMP3(name, loop);
  }
  if (EndsWith(name, ".mid") || EndsWith(name, ".midi")) {
    g_currentMusic = name, g_haveCurrentMusic = true;
    return g_hardware->PlayMIDI(name, loop);
  }
  if (const SoundSlot* s = SoundSystem_Slot(slot)) g_hardware->Play(s->hardware, loop);
}

void SoundSystem_Stop(const char* fileName, int32_t slot) {
  if (Audio_NoAudio || !g_hardware) return;
  if (g_haveCurrentMusic && fileName && g_currentMusic == fileName) {
    g_hardware->StopMusic();
    g_haveCurrentMusic = false;
    return;
  }
  if (const SoundSlot* s = SoundSystem_Slot(slot)) g_hardware->Stop(s->hardware);
}

bool SoundSystem_IsPlaying(const char* fileName, int32_t slot) {
  if (Audio_NoAudio || !g_hardware) return false;
  if (g_haveCurrentMusic && fileName && g_currentMusic == fileName) return g_hardware->PlayingMP3();
  const SoundSlot* s = SoundSystem_Slot(slot);
  return s && g_hardware->Playing(s->hardware);
}

void SoundSystem_StopAll() {
  if (Audio_NoAudio || !g_hardware) return;
  for (SoundSlot& s : g_slots) g_hardware->Stop(s.hardware);
  g_hardware->StopMusic();
}

void SoundSystem_SetVolume(int32_t slot, double volume, int32_t ms) {
  if (Audio_NoAudio || !g_hardware) return;
  const SoundSlot* s = SoundSystem_Slot(slot);
  if (!s) return;
  if (s->kind == 1)
    g_hardware->SetVolume(nullptr, float(volume), ms);
  else if (s->hardware)
    g_hardware->SetVolume(s->hardware, float(volume), ms);
}

void SoundSystem_SetMasterVolume(double volume) {
  if (g_hardware) g_hardware->SetMasterVolume(float(volume));
}
