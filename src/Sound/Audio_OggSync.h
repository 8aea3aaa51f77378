#pragma once
// Sync groups: several streamed Ogg sounds decoded side by side on one
// thread, kept at the same sample frame, mixed in software with a gain per
// member and played through one source with two buffers.
//
// The main thread adds sounds and posts play, stop, pause and resume under
// the group's lock; each tick it publishes the members' sound gains there.
// The thread never reads a sound record. The published position (the base
// of the track position) is atomic, as is everything else the main thread
// reads without the lock.
#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Sound/Audio_Ogg.h"

// Mixes bytes / 2 samples into mix with a gain ramp from `from` to `to`
// across the values: value = gain x sample + mix, truncated toward zero and
// held to -32767..32767.
void OggSync_MixSamples(int16_t* mix, const int16_t* samples, int bytes, float from, float to);

class OggSyncGroup {
 public:
  OggSyncGroup();
  ~OggSyncGroup();

  bool Create(int32_t index, int32_t members, bool loop);
  void Shutdown();

  // Main thread.
  void AddSound(int32_t handle, const AudioSound* sound);
  void Play();
  void Stop();
  void Pause();
  void Resume();
  bool Playing() const { return m_playing; }
  float TrackPos();
  void PublishGains();
  bool UsesBytes(const uint8_t* begin, const uint8_t* end);
  // The lines of the sync overlay's text, top down, with their device
  // colours when asked for; the source's queued buffers and their play
  // position (0..100 of the first) for the boxes.
  void DebugLines(std::vector<std::string>* lines, std::vector<uint32_t>* colours = nullptr);
  int32_t DebugQueued(float* marker);

  // The thread's steps.
  void Run();
  void OpenStreams(int count, bool loop, int32_t startMs);
  void UpdateStreams(int count, int chunks, bool loop);
  long MixChunk(SOggChannel& member, float gain, bool loop);
  void Log(const char* format, ...);
  void DropMember(SOggChannel& member);

  std::unique_ptr<SOggChannel[]> members;
  int32_t memberCount = 0;
  int32_t added = 0;
  int32_t index = -1;
  std::atomic<int64_t> published{0};
  std::atomic<int64_t> position{0};
  std::atomic<int32_t> fails{0};
  std::atomic<uint32_t> turns{0};  // finished turns, for tests

 private:
  void Destroy();
  void Request(bool OggSyncGroup::*request);
  void Restart(int count);
  void Refill(int count);
  void Load(ALuint buffer, int half);

  // Under the lock.
  char m_log[OGG_LOG_BYTES] = {0};
  bool m_logPending = false;
  bool m_quit = false;
  bool m_stopRequest = false, m_playRequest = false, m_pauseRequest = false, m_resumeRequest = false;

  bool m_active = false;
  bool m_loop = false;
  bool m_playing = false;  // main thread
  std::vector<int32_t> m_handles;  // main thread: the sound of each member
  std::vector<int32_t> m_rates;    // main thread
  std::vector<float> m_gains;      // the thread's copy of the published gains
  std::unique_ptr<Mutex> m_lock;
  CThread m_thread;
  uint8_t* m_mix = nullptr;
  uint8_t* m_mixHalf[2] = {nullptr, nullptr};
  ALuint m_buffers[2] = {0, 0};
  ALuint m_source = 0;
  int32_t m_currentMix = 0;
  // The format of the mix: the first opened member's.
  int32_t m_channels = 2, m_rate = 44100;
  int64_t m_chunkFrames = OGG_HALF_BYTES / 4;
};

// Timing records of the sync threads for the overlay: what a turn spent on
// opening, seeking, mixing and sleeping. Kept (for the last two seconds)
// only while the sync overlay shows a group.
struct OggTimingRecord {
  uint32_t colour;
  int64_t start, end;  // microseconds
};
void OggTiming_Add(uint32_t colour, int64_t start, int64_t end);
// Drops the records that ended more than two seconds before now; the rest,
// newest first.
std::vector<OggTimingRecord> OggTiming_Prune(int64_t now);

// The audio system's sync-group operations.
int32_t Audio_CreateSyncGroup(bool looping);
void Audio_DestroySyncGroup(int32_t index);
int32_t Audio_PlayInSyncGroup(int32_t index, int32_t handle);
void Audio_StartSyncGroup(int32_t index);
void Audio_StopSyncGroup(int32_t index);
void Audio_PauseSyncGroup(int32_t index);
void Audio_ResumeSyncGroup(int32_t index);
float Audio_GetSyncGroupTrackPos(int32_t index);
bool Audio_SyncGroupIsPlaying(int32_t index);
// Mode 32 of the debug overlay for a group, 0 for -1.
void Audio_SetSyncGroupDebug(int32_t index);
void Audio_SyncDebugLines(std::vector<std::string>* lines);
