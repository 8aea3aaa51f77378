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
#include "Sound/Audio_Own.h"
#include "Sound/Audio_Voice.h"
#include "Sound/Sound_CD.h"
#include "Sound/Sound_FileCheck.h"
#include "Sound/Sound_Main.h"

// Written here through VX_OWN only; readers use the const reference SoundSystem_MusicVolume, which
// names this same volume.
AreaState<SoundMusic, "Sound"> Sound_Music;

namespace {

// The music's fade, which the reset (tests) starts afresh.
struct State {
  // Added to the music volume once per tick while musicFadeSteps is above 0.
  float musicFadeStep = 0.0f;
  int32_t musicFadeSteps = 0;
};
State s;

// The opened device ahead; the thread is joined before anything reads ok.
struct Ahead {
  // Joinable means that a device opened ahead has not been claimed yet. Init or
  // SoundSystem_DiscardAhead must join it, since destroying a joinable std::thread ends the
  // process.
  std::thread thread;
  bool ok = false;
};

// The device, the older system's slots and the music live as long as the
// process (the run's end frees them); the device opened ahead holds a thread,
// so this record is never assigned afresh.
struct Kept {
  SoundHardware* hardware = nullptr;
  bool initialised = false;
  std::string musicName;  // the file the music player plays; empty for none
  std::string currentMusic;  // the music last started by a play
  bool haveCurrentMusic = false;
  std::vector<SoundSlot> slots;
  Ahead ahead;
};
Kept kept;

bool EndsWith(const char* name, const char* ending) {
  const size_t n = std::strlen(name), e = std::strlen(ending);
  return n >= e && std::strcmp(name + n - e, ending) == 0;
}

int32_t FadeSteps(int32_t ms) { return Audio_FadeUpdates(ms); }

// Empties the whole table, so slot numbers handed out earlier become invalid and numbering starts
// again at 0. The AL objects are deleted only while a context is current, which is why Quit calls
// this before alutExit.
void FreeSlots() {
  for (SoundSlot& slot : kept.slots)
    if (slot.hardware && kept.hardware) kept.hardware->Free(slot.hardware);
  kept.slots.clear();
}

// The default device and a current context. The context is the process's,
// so it may be opened on any thread.
bool OpenDevice() {
  // alutInit wants a program's argument list; this one holds a single empty, writable name.
  int argc = 0;
  char empty[1] = {0};
  char* argv[] = {empty, nullptr};
  return alutInit(&argc, argv) == AL_TRUE;
}


}  // namespace

// Starts opening the device on a second thread so that Init only has to wait for the remainder.
// Does nothing when sound is off, the device is already up or an opening is pending. If no thread
// can be made, Init finds nothing to join and opens the device itself.
void SoundSystem_OpenAhead() {
  if (Run_Args.noAudio || kept.initialised || kept.ahead.thread.joinable()) return;
  try {
    kept.ahead.thread = std::thread([] { kept.ahead.ok = OpenDevice(); });
  } catch (const std::system_error&) {
    // Opened on the main thread when the sounds are prepared.
  }
}

// Gives up a device opened ahead that Init did not take. The join must come first: it makes ok
// final, and only a successful opening may be paired with alutExit.
void SoundSystem_DiscardAhead() {
  if (!kept.ahead.thread.joinable()) return;
  kept.ahead.thread.join();
  if (kept.ahead.ok) alutExit();
  kept.ahead.ok = false;
}

// Reading an error also clears it, so a later check does not report the same one again. Without a
// current context there is nothing to ask.
void SoundHardware_CheckError() {
  if (!alcGetCurrentContext()) return;
  if (ALenum e = alGetError(); e != AL_NO_ERROR) dbg_csol.Output("AL Error : %08x(%d)\n", e, e);
  if (ALenum e = alutGetError(); e != ALUT_ERROR_NO_ERROR) dbg_csol.Output("ALUT Error : %s\n", alutGetErrorString(e));
}

// ---- SoundHardware ---------------------------------------------------------------

bool SoundHardware::Init() {
  if (AudioOwn.noAudio) {
    SoundSystem_DiscardAhead();
    return false;
  }
  kept.initialised = true;
  kept.musicName.clear();
  bool opened;
  if (kept.ahead.thread.joinable()) {
    kept.ahead.thread.join();
    opened = kept.ahead.ok;
    // From here the device belongs to the initialised state and Quit closes it; the ahead record
    // no longer claims it.
    kept.ahead.ok = false;
  } else {
    opened = OpenDevice();
  }
  if (!opened) {
    // No device: the game runs silently, as under "-noaudio".
    dbg_csol.Output("Sound: no audio device (%s); the game runs without sound\n", alutGetErrorString(alutGetError()));
    kept.initialised = false;
    // With this flag set, Tick, Quit and the play, stop and volume calls below return early, so
    // nothing touches AL without a device.
    AudioOwn.noAudio = true;
    return false;
  }
  SoundHardware_CheckError();
  return true;
}

// Voices and slots go first because their AL objects need the context that alutExit destroys. A
// second call finds initialised false and does nothing.
void SoundHardware::Quit() {
  if (AudioOwn.noAudio || !kept.initialised) return;
  Audio_Quit();
  FreeSlots();
  alutExit();
  MP3_Stop();
  kept.initialised = false;
}

HardwareSound* SoundHardware::Load(const uint8_t* image, uint32_t size, const char* name) {
  if (!Sound_CheckFile(image, size, name)) return nullptr;
  // Discards an older ALUT error, which the test after decoding would otherwise blame on this
  // file.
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
  // The four sources share one buffer, so up to four plays of a sound can overlap without a second
  // copy of its samples. The caller owns the record and gives it back through Free.
  auto* h = new HardwareSound;
  h->buffer = buffer;
  alGenSources(4, h->sources);
  SoundHardware_CheckError();
  for (ALuint src : h->sources) {
    alSourcei(src, AL_BUFFER, ALint(buffer));
    SoundHardware_CheckError();
  }
  return h;
}

void SoundHardware::Free(HardwareSound* h) {
  if (!h) return;
  if (alcGetCurrentContext()) {
    // The sources must go before the buffer: OpenAL refuses to delete a buffer that is still
    // attached to a source.
    alSourceStopv(4, h->sources);
    alDeleteSources(4, h->sources);
    alDeleteBuffers(1, &h->buffer);
  }
  delete h;
}

void SoundHardware::Play(HardwareSound* h, bool loop) {
  if (!h) return;
  // Sources are taken in turn, 0, 1, 2, 3, then 0 again. A fifth overlapping play therefore
  // restarts the oldest one from its beginning.
  const ALuint src = h->sources[h->nextSource];
  h->nextSource = (h->nextSource + 1) % 4;
  // Set at each play because a fade updates only the sources that are playing, so an idle one may
  // hold an old gain.
  alSourcef(src, AL_GAIN, h->gain * masterVolume);
  alSourcei(src, AL_LOOPING, loop ? 1 : 0);
  alSourcePlay(src);
  SoundHardware_CheckError();
}

void SoundHardware::Stop(HardwareSound* h) {
  if (!h) return;
  for (ALuint src : h->sources) alSourceStop(src);
  SoundHardware_CheckError();
}

bool SoundHardware::Playing(HardwareSound* h) {
  if (!h) return false;
  for (ALuint src : h->sources) {
    ALint state = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
  }
  return false;
}

// Only plans the fade; Tick carries it out, one step per call. The step runs from the current
// value, so a new fade replaces a running one without a jump. Going from 1.0 to 0.25 in 30 steps
// gives -0.025 per tick.
void SoundHardware::SetVolume(HardwareSound* target, float volume, int32_t ms) {
  const int32_t steps = FadeSteps(ms);
  if (!target) {
    s.musicFadeStep = (volume - SoundSystem_MusicVolume) / float(steps);
    s.musicFadeSteps = steps;
    return;
  }
  target->fadeStep = (volume - target->gain) / float(steps);
  target->fadeSteps = steps;
}

void SoundHardware::PlayMP3(const char* file, bool loop) {
  if (!kept.musicName.empty()) StopMusic();
  kept.musicName = file;
  MP3_Play(file, loop);
}

void SoundHardware::PlayMIDI(const char* file, bool loop) {
  // Plays the MP3 of the same base name instead: "town.mid" becomes "town.mp3". Only the part from
  // the last dot is replaced.
  std::string name = file;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  PlayMP3((name + ".mp3").c_str(), loop);
}

void SoundHardware::StopMusic() {
  kept.musicName.clear();
  MP3_Stop();
}

bool SoundHardware::PlayingMP3() { return MP3_IsPlaying(); }

void SoundHardware::Tick() {
  if (AudioOwn.noAudio) return;
  Audio_CheckError("SoundHardware::Tick");
  for (SoundSlot& slot : kept.slots) {
    HardwareSound* h = slot.hardware;
    if (!slot.inUse || !h || h->fadeSteps <= 0) continue;
    // The fade moves the sound's own gain, held within 0 to 1; the master volume is multiplied in
    // only when the value goes to a source, so it never builds up in the stored gain.
    h->gain += h->fadeStep;
    if (h->gain < 0) h->gain = 0;
    if (h->gain > 1) h->gain = 1;
    --h->fadeSteps;
    for (ALuint src : h->sources) {
      ALint state = 0;
      alGetSourcei(src, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING) alSourcef(src, AL_GAIN, h->gain * masterVolume);
    }
  }
  if (s.musicFadeSteps > 0) {
    --s.musicFadeSteps;
    VX_OWN(Sound_Music).volume += s.musicFadeStep;
    MP3_SetVolume(SoundSystem_MusicVolume);
  }
}

// ---- The sound system ---------------------------------------------------------------

SoundHardware* SoundSystem_Hardware() { return kept.hardware; }

// The flags must be set before Init, which reads noAudio and may set it when no device opens.
// Audio_Init follows once the device is decided. Returns true even without a device, since the
// game then runs silently. The SoundHardware object is made once and reused by later calls.
bool SoundSystem_Create() {
  AudioOwn.noAudio = Run_Args.noAudio;
  AudioOwn.newSystem = Run_NewAudio;
  if (!kept.hardware) kept.hardware = new SoundHardware;
  kept.hardware->masterVolume = 1.0f;
  kept.hardware->Init();
  FreeSlots();
  Audio_Init(kept.hardware);
  return true;
}

bool SoundSystem_Quit() {
  if (kept.hardware) kept.hardware->Quit();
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
  // Catches a device that was opened ahead but never taken by Init, which SoundSystem_Quit does
  // not close.
  SoundSystem_DiscardAhead();
  Sound_FreeAll();
  VX_OWN(Sound_Music) = {};
  s = {};
}

void SoundTick() {
  if (AudioOwn.noAudio) return;
  Profiler_BeginSection(PROFILER_SOUND_TICK);
  if (kept.hardware) kept.hardware->Tick();
  Audio_Tick();
  Profiler_EndSection();
}

// Takes the first unused slot or appends one; the index is the caller's handle. Kind 3 is stored
// as 1, the kind whose volume calls go to the music. Appending may move the table, so a pointer
// from SoundSystem_Slot must not be kept across this call.
int32_t SoundSystem_AllocSlot(int32_t kind) {
  size_t i = 0;
  while (i < kept.slots.size() && kept.slots[i].inUse) ++i;
  if (i == kept.slots.size()) kept.slots.emplace_back();
  kept.slots[i] = SoundSlot{true, kind == 3 ? 1 : kind, nullptr};
  return int32_t(i);
}

// The image starts with a 4-byte length in host byte order, followed by that many bytes of sound
// file. A slot is returned even when nothing is loaded; its hardware then stays null, which Play,
// Stop and Playing accept.
int32_t SoundSystem_LoadFromData(const uint8_t* image, int32_t kind, const char* name) {
  const int32_t slot = SoundSystem_AllocSlot(kind);
  if (kept.slots[size_t(slot)].kind != 1 && image && kept.hardware && !AudioOwn.noAudio) {
    uint32_t n;
    std::memcpy(&n, image, 4);
    kept.slots[size_t(slot)].hardware = kept.hardware->Load(image + 4, n, name);
  }
  return slot;
}

int32_t SoundSystem_LoadFromStream(const uint8_t* bytes, uint32_t size, int32_t kind, const char* name) {
  const int32_t slot = SoundSystem_AllocSlot(kind);
  if (bytes && kept.hardware && !AudioOwn.noAudio)
    kept.slots[size_t(slot)].hardware = kept.hardware->Load(bytes, size, name);
  return slot;
}

void SoundSystem_FreeSlot(int32_t) {}

int32_t SoundSystem_SlotCount() { return int32_t(kept.slots.size()); }

const SoundSlot* SoundSystem_Slot(int32_t slot) {
  return slot >= 0 && size_t(slot) < kept.slots.size() ? &kept.slots[size_t(slot)] : nullptr;
}

// The file name's ending decides, case-sensitively, between music and slot. Music is remembered
// under the name given here, so a ".mid" name still matches in SoundSystem_Stop and
// SoundSystem_IsPlaying although the player receives the ".mp3" name.
void SoundSystem_Play(const char* fileName, int32_t slot, bool loop) {
  if (AudioOwn.noAudio || !kept.hardware) return;
  const char* name = fileName ? fileName : "";
  if (EndsWith(name, ".mp3")) {
    kept.currentMusic = name, kept.haveCurrentMusic = true;
    return kept.hardware->PlayMP3(name, loop);
  }
  if (EndsWith(name, ".mid") || EndsWith(name, ".midi")) {
    kept.currentMusic = name, kept.haveCurrentMusic = true;
    return kept.hardware->PlayMIDI(name, loop);
  }
  if (const SoundSlot* s = SoundSystem_Slot(slot)) kept.hardware->Play(s->hardware, loop);
}

void SoundSystem_Stop(const char* fileName, int32_t slot) {
  if (AudioOwn.noAudio || !kept.hardware) return;
  // The slot is ignored when the name is that of the current music; any other name falls through
  // to the slot.
  if (kept.haveCurrentMusic && fileName && kept.currentMusic == fileName) {
    kept.hardware->StopMusic();
    kept.haveCurrentMusic = false;
    return;
  }
  if (const SoundSlot* s = SoundSystem_Slot(slot)) kept.hardware->Stop(s->hardware);
}

bool SoundSystem_IsPlaying(const char* fileName, int32_t slot) {
  if (AudioOwn.noAudio || !kept.hardware) return false;
  if (kept.haveCurrentMusic && fileName && kept.currentMusic == fileName) return kept.hardware->PlayingMP3();
  const SoundSlot* s = SoundSystem_Slot(slot);
  return s && kept.hardware->Playing(s->hardware);
}

void SoundSystem_StopAll() {
  if (AudioOwn.noAudio || !kept.hardware) return;
  for (SoundSlot& s : kept.slots) kept.hardware->Stop(s.hardware);
  kept.hardware->StopMusic();
}

void SoundSystem_SetVolume(int32_t slot, double volume, int32_t ms) {
  if (AudioOwn.noAudio || !kept.hardware) return;
  const SoundSlot* s = SoundSystem_Slot(slot);
  if (!s) return;
  if (s->kind == 1)
    kept.hardware->SetVolume(nullptr, float(volume), ms);
  else if (s->hardware)
    kept.hardware->SetVolume(s->hardware, float(volume), ms);
}

// Only stores the factor. A sound already playing takes it up at its next fade step, others when
// they are next played.
void SoundSystem_SetMasterVolume(double volume) {
  if (kept.hardware) kept.hardware->SetMasterVolume(float(volume));
}
