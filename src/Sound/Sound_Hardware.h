#pragma once
// The sound hardware layer: the OpenAL device through freealut, slots that
// hold the older system's loaded sounds (one buffer, four sources each), their
// frame-counted volume fades, and music through the music player.
#include <AL/al.h>

#include <cstdint>

#include "Platform/Platform_AreaState.h"

struct HardwareSound {
  ALuint buffer = 0;
  ALuint sources[4] = {};
  int32_t nextSource = 0;
  float gain = 1.0f;
  float fadeStep = 0.0f;
  int32_t fadeSteps = 0;
};

class SoundHardware {
 public:
  bool Init();  // false when no device could be opened
  void Quit();
  // Null, with a message, for a file that is damaged or cannot be decoded;
  // name says which sound the messages are about.
  HardwareSound* Load(const uint8_t* image, uint32_t size, const char* name = nullptr);
  void Free(HardwareSound* h);
  void Play(HardwareSound* h, bool loop);
  void Stop(HardwareSound* h);
  bool Playing(HardwareSound* h);
  void SetMasterVolume(float v) { masterVolume = v; }
  // target null: the music.
  void SetVolume(HardwareSound* target, float volume, int32_t ms);
  void PlayMP3(const char* file, bool loop);
  void PlayMIDI(const char* file, bool loop);
  void StopMusic();
  bool PlayingMP3();
  void Tick();

  float masterVolume = 1.0f;
};

// Logs "AL Error : %08x(%d)\n" and "ALUT Error : %s\n" for pending errors.
void SoundHardware_CheckError();

struct SoundSlot {
  bool inUse = false;
  int32_t kind = 0;
  HardwareSound* hardware = nullptr;
};

SoundHardware* SoundSystem_Hardware();
int32_t SoundSystem_AllocSlot(int32_t kind);
int32_t SoundSystem_LoadFromData(const uint8_t* image, int32_t kind, const char* name = nullptr);
int32_t SoundSystem_LoadFromStream(const uint8_t* bytes, uint32_t size, int32_t kind, const char* name = nullptr);
void SoundSystem_FreeSlot(int32_t slot);
int32_t SoundSystem_SlotCount();
const SoundSlot* SoundSystem_Slot(int32_t slot);
void SoundSystem_Play(const char* fileName, int32_t slot, bool loop);
void SoundSystem_Stop(const char* fileName, int32_t slot);
bool SoundSystem_IsPlaying(const char* fileName, int32_t slot);
void SoundSystem_StopAll();
void SoundSystem_SetVolume(int32_t slot, double volume, int32_t ms);
void SoundSystem_SetMasterVolume(double volume);
// Music state of the layer: read anywhere, written by the layer.
struct SoundMusic {
  float volume = 1.0f;
};
extern AreaState<SoundMusic, "Sound"> Sound_Music;
inline constexpr const float& SoundSystem_MusicVolume = Sound_Music->volume;
