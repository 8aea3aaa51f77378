#pragma once
// Playing sounds on voices: the three plays, start, stop with its one-update
// fade-out, pause and resume, gains with frame-counted fades, pitch, length
// and play position, and the per-frame update.
#include <cstdint>
#include <vector>

#include "Sound/Audio_Main.h"

// Each returns the new voice id; -1 when the system is off or no voice can be
// had. A handle that names no sound logs "Error: no sound exists for soundid
// %d\n" and gives -1 (not 0, which is the handle of asset 0).
int32_t Audio_PlaySound(int32_t handle, double priority, bool loop);
int32_t Audio_PlaySoundAt(int32_t handle, double x, double y, double z, double reference, double maximum, double factor,
                          bool loop, double priority);
int32_t Audio_PlaySoundOn(int32_t emitter, int32_t handle, bool loop, double priority);

bool Audio_StartVoice(AudioSound* sound, AudioVoice* voice);
// The source settings of a voice without a position: relative, at the
// listener, the plain maximum distance.
void AudioVoice_SetPlainSource(AudioVoice* voice, float gain, float pitch);
void AudioVoice_Stop(AudioVoice* voice, bool immediate);
void AudioVoice_Release(AudioVoice* voice);
void Audio_StopSound(int32_t handle);

void AudioVoice_Pause(AudioVoice* voice);
void AudioVoice_Resume(AudioVoice* voice);
void Audio_PauseSound(int32_t handle);
void Audio_ResumeSound(int32_t handle);
void Audio_PauseAll();
void Audio_ResumeAll();

bool AudioVoice_IsPlaying(const AudioVoice* voice);
bool AudioVoice_IsPaused(const AudioVoice* voice);
bool Audio_IsPlaying(int32_t handle);
bool Audio_IsPaused(int32_t handle);
bool Audio_Exists(int32_t handle);

float AudioSound_GetGain(int32_t handle);
float Audio_GetGain(int32_t handle);
void Audio_SetGain(int32_t handle, double gain, int32_t ms);
void AudioVoice_SetGain(AudioVoice* voice, float gain, int32_t ms);
void AudioVoice_ApplyGain(AudioVoice* voice);
void Audio_ApplySoundGain(int32_t handle);
void Audio_SetGroupGain(int32_t group, double gain, int32_t ms);

float Audio_GetPitch(int32_t handle);
void Audio_SetPitch(int32_t handle, double pitch);

float Audio_GetSoundLength(int32_t handle);
void Audio_SetTrackPos(int32_t handle, double seconds);
float Audio_GetTrackPos(int32_t handle);

void Audio_Tick();

// The voice overlay: mode 16 of the debug overlay.
void Audio_SetDebug(bool on);
// One row of the voice overlay per source that plays, in source order: what
// the overlay prints ("%d" x5, "%08x") and the boxes of the queued buffers.
struct AudioDebugRow {
  uint32_t source;
  int32_t buffer, processed, queued, gain65536, sampleOffset;
  float marker;  // 0..100: the play position within the current buffer
};
// The debug overlay draws them in mode 16 (Debug/Debug_Audio.cpp).
void Audio_DebugRows(std::vector<AudioDebugRow>* rows);
