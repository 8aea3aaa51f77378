#pragma once
// Positional sound: the one listener (index 0, "default") and the emitters
// that voices follow. Positions are room units, given to OpenAL unchanged.
#include <cstdint>
#include <vector>

struct AudioVoice;

struct AudioListener {
  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;
  float lookX = 0, lookY = 0, lookZ = 1;
  float upX = 0, upY = 1, upZ = 0;
  float gain = 1.0f;
  // Pushes position, velocity and orientation to OpenAL.
  void Update();
  void SetGain(float g);
};

struct AudioEmitter {
  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;
  bool inUse = false;
  float reference = 100.0f;
  float maximum = 100000.0f;
  float factor = 1.0f;
  float gain = 1.0f;
  float pitch = 1.0f;
  uint32_t listenerMask = 1;
  std::vector<AudioVoice*> voices;  // slots may be empty

  void Reset();
  void AddVoice(AudioVoice* v);
  void RemoveVoice(AudioVoice* v);
};

void AudioEmitter_RemoveVoice(AudioEmitter* e, AudioVoice* v);

// The listener: made by start-up, lives to process exit.
AudioListener* Audio_Listener();
void Audio_CreateListener();
void Audio_SetListenerPosition(int32_t index, float x, float y, float z);
void Audio_SetListenerVelocity(int32_t index, float x, float y, float z);
void Audio_SetListenerOrientation(int32_t index, float lx, float ly, float lz, float ux, float uy, float uz);
int32_t Audio_GetListenerData(int32_t index);  // a new map, or -1
void Audio_SetMasterGain(int32_t index, double gain);
float Audio_GetMasterGain(int32_t index);
int32_t Audio_GetListenerInfo(int32_t index);  // a new map, or -1
int32_t Audio_GetListenerCount();
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);
void Audio_SetFalloffModel(int32_t model);

// Emitters: plain table indices; records are kept and reused, never removed
// before process exit.
AudioEmitter* Audio_GetEmitter(int32_t index);  // in use, or null
int32_t Audio_EmitterTableSize();
int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t index);
bool Audio_EmitterExists(int32_t index);
void Audio_SetEmitterPosition(int32_t index, float x, float y, float z);
void Audio_SetEmitterVelocity(int32_t index, float x, float y, float z);
void Audio_GetEmitterPosition(int32_t index, float out[3]);
void Audio_GetEmitterVelocity(int32_t index, float out[3]);
void Audio_SetEmitterFalloff(int32_t index, float reference, float maximum, float factor);
void Audio_SetEmitterGain(int32_t index, float gain);
float Audio_GetEmitterGain(int32_t index);
void Audio_SetEmitterPitch(int32_t index, float pitch);
float Audio_GetEmitterPitch(int32_t index);
void Audio_SetEmitterListenerMask(int32_t index, uint32_t mask);
uint32_t Audio_GetEmitterListenerMask(int32_t index);
void Audio_SetVoiceListenerMask(int32_t id, uint32_t mask);
uint32_t Audio_GetVoiceListenerMask(int32_t id);

// The update's emitter pass: moves the voices that play, frees the others.
void Audio_UpdateEmitters();
// Empties every emitter's voice list (the voices are about to go).
void Audio_ClearEmitterVoices();
// Process exit: the emitter records and the listener.
void Audio_FreeEmitters();
