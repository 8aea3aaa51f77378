#pragma once
// Sounds made at run time: buffer sounds (a slice of a data buffer copied
// into an OpenAL buffer, handles from 100000), play queues (buffer after
// buffer on one voice, each handed back as event 74, handles from 200000),
// and recording from capture devices (samples delivered as event 73).
#include <cstdint>

#include <AL/al.h>

// Sample layouts of the buffer built-ins.
constexpr int32_t AUDIO_TYPE_U8 = 1, AUDIO_TYPE_S16 = 4;
constexpr int32_t AUDIO_MONO = 0, AUDIO_STEREO = 1, AUDIO_3D = 2;
constexpr int32_t AUDIO_MIN_RATE = 1000, AUDIO_MAX_RATE = 48000;
constexpr int ASYNC_EVENT_RECORDING = 73;
constexpr int ASYNC_EVENT_PLAY_QUEUE = 74;

int32_t Audio_CreateBufferSound(int32_t buffer, int32_t type, int32_t rate, int32_t offset, int32_t length,
                                int32_t layout);
int32_t Audio_FreeBufferSound(int32_t handle);  // 1 when freed, else 0
// Frees every buffer sound and play queue (shutdown).
void Audio_FreeRuntimeSounds();
// How many buffer sounds were made from the data buffer and still exist.
int32_t Audio_BufferUseCount(int32_t buffer);

int32_t Audio_CreatePlayQueue(int32_t type, int32_t rate, int32_t layout);
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);  // voice id or -1
struct AudioVoice;
// Hands back the processed buffers of a queue's voice as event 74.
void Audio_ProcessQueueBuffers(AudioVoice* voice, int32_t queue, bool shuttingDown);
int32_t Audio_FreePlayQueue(int32_t handle);  // 1 when freed, else 0
// Step 9 of the update: every play queue's processed buffers.
void Audio_TickQueues();

// Recording (16 kHz mono 16-bit).
int32_t Audio_EnumerateRecorders();
int32_t Audio_GetRecorderCount();
int32_t Audio_GetRecorderInfo(int32_t device);  // a new map, or -1
int32_t Audio_StartRecording(int32_t device);   // recorder index, or -1
int32_t Audio_StopRecording(int32_t recorder);  // 0, or -1
// Step 8 of the update: recorders with more than a tenth of a second of
// samples deliver them.
void Audio_TickRecorders();
// One delivery: a new fast buffer of the samples, raised as event 73.
void Audio_DeliverRecording(int32_t recorder, const int16_t* samples, int32_t count);
// Stops every recording (shutdown).
void Audio_FreeRecorders();
