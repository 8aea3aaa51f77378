#pragma once
// The audio system: sound records, the voices that play them on OpenAL
// sources, the one integer space of sound handles, start-up and shutdown,
// and the rule by which a play finds a voice. Voice i of the voice list owns
// source i. Everything here runs on the main thread.
#include <AL/al.h>

#include <cstdint>

#include "Base/Base_Array.h"
#include "Platform/Platform_AreaState.h"

class SoundHardware;
struct AudioEmitter;

// Handle space: assets from 0, then one range per kind of run-time sound;
// voice ids from 400000 (handed out from 400001, never reused).
constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr int32_t AUDIO_PLAY_QUEUE_BASE = 200000;
constexpr int32_t AUDIO_STREAM_BASE = 300000;
constexpr int32_t AUDIO_VOICE_BASE = 400000;
constexpr int32_t AUDIO_FIRST_VOICE_ID = 400001;
constexpr float AUDIO_FADING_PRIORITY = -1000000000.0f;
constexpr float AUDIO_PLAIN_MAX_DISTANCE = 100000.0f;

struct AudioSound {
  AudioSound();
  ~AudioSound();
  AudioSound(const AudioSound&) = delete;
  AudioSound& operator=(const AudioSound&) = delete;

  // Fills the record from a SOND entry (offset from the data base).
  void LoadFromChunk(const uint8_t* entry, const uint8_t* base);
  // Deletes the OpenAL buffer and marks it -1 (a group unloads).
  void FreeBuffer();
  // Texts, the OpenAL buffers and a play queue's voice.
  void Free();
  // Prepares a sound of that group: a WAV becomes an OpenAL buffer, an Ogg
  // decoded at load one buffer of its samples; streamed ones keep their bytes.
  void Prepare(int32_t forGroup);
  bool Streamed() const { return streamedFromFile || compressed; }

  char* fileName = nullptr;  // managed
  float gain = 1.0f;
  float pitch = 1.0f;
  const uint8_t* data = nullptr;  // u32 byte count, then the image
  int32_t bufferIndex = -1;
  int32_t audioIndex = -1;
  int32_t alBuffer = -1;
  float fadeStep = 0.0f;
  int32_t fadeTicks = 0;
  bool streamedFromFile = false, compressed = false, decodeAtLoad = false;
  const uint8_t* oggBytes = nullptr;
  uint32_t oggSize = 0;
  char* resolvedPath = nullptr;  // managed
  float length = 0.0f;
  int32_t sampleRate = 0;
  int32_t channels = 1;
  int64_t samples = 0;
  float startOffset = 0.0f;
  int32_t group = 0;
  int32_t queueBufferType = 0, queueLayout = 0;
  struct AudioVoice* queueVoice = nullptr;
  bool playQueue = false;
};

struct AudioVoice {
  bool loop = false;
  bool active = false;
  int32_t stopCounter = 0;
  bool streamed = false;
  bool stopRequested = false;
  int32_t source = -1;
  int32_t id = 0;
  int32_t sound = -1;
  float priority = 1.0f;
  float pitch = 1.0f;
  float gain = 1.0f;
  float fadeStep = 0.0f;
  int32_t fadeTicks = 0;
  int32_t syncGroup = -1;
  uint32_t listenerMask = 1;
  AudioEmitter* emitter = nullptr;
};

// ---- State -------------------------------------------------------------------

// The debug overlay's audio displays the audio offers (Debug/Debug_Audio.cpp):
// the voices' from the first Audio_Init on, the sync group's once an
// Audio_Init found the sound system on. Kept for the rest of the process.
struct AudioDebugDisplays {
  bool voices = false;
  bool syncGroup = false;
};

// Read anywhere; written only by the sound area's files (Sound/Audio_Own.h).
struct AudioState {
  bool newSystem = false;  // the options chunk asks for this system
  bool noAudio = false;    // "-noaudio", or no device could be opened
  int32_t channelCount = 128;
  int32_t voiceLimit = 127;
  int32_t nextVoiceId = AUDIO_FIRST_VOICE_ID;
  uint32_t listenerMask = 1;
  ALuint* sources = nullptr;  // channelCount names
  AudioDebugDisplays debugDisplays;
  cARRAY_CLASS<AudioSound> sounds;  // assets by index
  cARRAY_MEMORY<char> soundNames;
  cARRAY_CLASS<AudioSound> bufferSounds;
  cARRAY_CLASS<AudioSound> playQueues;
  cARRAY_CLASS<AudioSound> streams;
  cARRAY_CLASS<AudioVoice> voices;  // in creation order
};
extern AreaState<AudioState, "Sound"> Audio_State;
inline constexpr const bool& Audio_NewSystem = Audio_State->newSystem;
inline constexpr const bool& Audio_NoAudio = Audio_State->noAudio;
inline constexpr const int32_t& Audio_ChannelCount = Audio_State->channelCount;
inline constexpr const int32_t& Audio_VoiceLimit = Audio_State->voiceLimit;
inline constexpr const int32_t& Audio_NextVoiceId = Audio_State->nextVoiceId;
inline constexpr const uint32_t& Audio_ListenerMask = Audio_State->listenerMask;
inline constexpr ALuint* const& Audio_Sources = Audio_State->sources;
inline constexpr const cARRAY_CLASS<AudioSound>& Audio_Sounds = Audio_State->sounds;
inline constexpr const cARRAY_MEMORY<char>& Audio_SoundNames = Audio_State->soundNames;
inline constexpr const cARRAY_CLASS<AudioSound>& Audio_BufferSounds = Audio_State->bufferSounds;
inline constexpr const cARRAY_CLASS<AudioSound>& Audio_PlayQueues = Audio_State->playQueues;
inline constexpr const cARRAY_CLASS<AudioSound>& Audio_Streams = Audio_State->streams;
inline constexpr const cARRAY_CLASS<AudioVoice>& Audio_Voices = Audio_State->voices;
// Tests and benchmarks: a sound asset at the end of the table, named.
int32_t Audio_AddSoundForTests(AudioSound* sound, const char* name);

// True while the system plays: the options chunk's system and no "-noaudio".
inline bool Audio_On() { return Audio_NewSystem && !Audio_NoAudio; }

// ---- Start-up and shutdown ---------------------------------------------------

void Audio_Init(SoundHardware* hardware);
inline constexpr const AudioDebugDisplays& Audio_DebugDisplays = Audio_State->debugDisplays;
void Audio_Quit();
void Audio_CreateSources(int32_t count);
void Audio_SetChannelCount(int32_t count);
int Audio_GetSystem();

// ---- Handles and voices ------------------------------------------------------

AudioSound* Audio_GetSound(int32_t handle);
inline bool Audio_IsPlayQueueId(int32_t h) { return h >= AUDIO_PLAY_QUEUE_BASE && h < AUDIO_STREAM_BASE; }
inline bool Audio_IsStreamId(int32_t h) { return h >= AUDIO_STREAM_BASE && h < AUDIO_VOICE_BASE; }
inline bool Audio_IsVoiceId(int32_t h) { return h >= AUDIO_VOICE_BASE; }
AudioVoice* Audio_AllocVoice(int32_t handle, float priority);
AudioVoice* Audio_FindVoice(int32_t id);
AudioVoice* Audio_FindQueueVoice(int32_t handle);
void Audio_StopAll(int immediate);
// The OpenAL source name of a voice (0 without one).
ALuint Audio_SourceOf(const AudioVoice* v);

// Logs a pending OpenAL error: "OpenAL error: %d (%s)\n".
void Audio_CheckError(const char* label);
// Reads and clears the pending OpenAL error (0 when none or no context).
ALenum Audio_TakeError();

// Fades count in frames: ms over the milliseconds per frame of the room speed
// (30 without a room), both integer divisions, each at least 1.
int32_t Audio_FadeUpdates(int32_t ms);
