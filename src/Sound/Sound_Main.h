#pragma once
// The sound layer that owns the audio device for both sound systems (start-up,
// the per-frame step, shutdown), and the older sound table that plays the
// game's sounds when the options chunk does not ask for the audio system.
#include <cstddef>
#include <cstdint>

#include "Sound/Audio_Main.h"
#include "Sound/Audio_Sound.h"

class CStream;

// ---- The device and the frame step ---------------------------------------------

bool SoundSystem_Create();  // the device, then the audio system
// Starts opening the device on a worker thread (unless -noaudio), so that it
// opens while the window and the graphics device are made; the next
// SoundSystem_Create takes it. SoundSystem_DiscardAhead closes one never
// taken (a start-up that failed before the sounds).
void SoundSystem_OpenAhead();
void SoundSystem_DiscardAhead();
bool SoundSystem_Quit();    // after the frame loop, before the shutdown frees
void SoundTick();           // once a frame, before the step

// ---- The older sound table -----------------------------------------------------

class CSound {
 public:
  // Its block from the memory manager, as every resource table's record.
  static void* operator new(size_t size);
  static void operator delete(void* block);

  CSound();
  ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  void Clear();
  void LoadFromChunk(const uint8_t* entry, const uint8_t* base);
  bool LoadFromFile(const char* file, int32_t kind, bool preload);
  void Load();
  // An ".mp3" of a kind other than 0: played by the music player, not decoded here.
  bool Music() const;
  int32_t GetSlot();
  void Preload();
  void Release();

  int32_t kind = -1;
  char* extension = nullptr;  // managed
  char* fileName = nullptr;   // managed
  CStream* stream = nullptr;
  bool preload = true;
  int32_t effects = 0;
  double volume = 1.0;
  double pan = 0.0;
  int32_t slot = -1;
  const uint8_t* data = nullptr;
  int32_t audioIndex = -1;
};

void Sound_ClearTables();
bool Sound_Init(const uint8_t* body, uint32_t size);  // SOND, older layout
bool Wave_Init(const uint8_t* body, uint32_t size);   // AUDO
bool Sound_PreloadAll();
CSound* Sound_Get(int32_t index);
bool Sound_Exists(int32_t index);
const char* Sound_GetName(int32_t index);  // "<undefined>" when none
int32_t Sound_Find(const char* name);       // the lowest index, or -1
int32_t Sound_Count();
int32_t Sound_Add(const char* file, int32_t kind, bool preload);
bool Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);
void Sound_FreeAll();

// The whole area back to the state of a new process: the channel count at
// its default, the device closed (and one opened ahead), every sound, voice,
// stream and emitter of both systems freed, the music at full volume, the
// stream workers let go and no loader hook (tests).
void Sound_Reset();
