#pragma once
// Ogg Vorbis: whole-stream decoding (sounds decoded at load) and the player of
// streamed sounds (kinds 100 and 102, the streams of audio_create_stream and
// the sync groups of Audio_OggSync.h).
//
// Channel c plays through source c and belongs to channel group c mod T (T
// worker threads, 4). The main thread posts play, loop, seek and stop as a
// command byte under the group's lock; the group's thread takes the bytes
// once per turn (about 16 ms), decodes into two 64 KB buffers per channel and
// keeps them queued on the source. A channel's in-use mark, cleared by the
// thread when its stream ends, tells the main thread to release the voice.
//
// A posted play copies where the bytes come from (the file path, or the
// address and size of the bytes in memory) into the channel, so a worker never
// reads an AudioSound record: a sound or stream may be freed while its channel
// still closes. Bytes in memory must outlive the channels that read them
// (UsesBytes tells an audio group when it may free its file image).
#include <AL/al.h>
#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Platform_AreaState.h"
#include "Platform/Platform_Mutex.h"
#include "Platform/Platform_Thread.h"

struct AudioSound;
struct AudioVoice;
class OggSyncGroup;

// ---- Whole-stream decoding --------------------------------------------------

// Decodes a whole Ogg Vorbis image to 16-bit samples. More than two channels
// are mixed down to the first two. A read error (a hole, a damaged link)
// ends the decode and keeps what came before it. False for an image that
// does not open, gives no samples or would pass the size limit.
struct OggPcm {
  std::vector<int16_t> samples;  // interleaved
  int32_t channels = 0;
  int32_t rate = 0;
};
constexpr size_t OGG_MAX_DECODED_BYTES = size_t(512) << 20;
// What went wrong, for the decoder's messages: the open's error (0 when it
// opened), the bytes the stream states (total frames x 2 per channel; 0
// when unknown), a read error, the output size that passed the limit.
struct OggDecodeReport {
  int32_t openError = 0;
  int64_t expectedBytes = 0;
  int32_t readError = 0;
  int64_t tooBig = 0;
};
bool Ogg_Decode(const uint8_t* bytes, size_t size, OggPcm* out, OggDecodeReport* report = nullptr);
// Rate, channels and sample count without decoding; false when unreadable.
bool Ogg_ReadInfo(const uint8_t* bytes, size_t size, int32_t* rate, int32_t* channels, int64_t* samples);

// The whole stream in one OpenAL buffer; 0 when it does not decode. Names
// the sound's file on the debug console as it decodes, and what failed; a
// stream that fails part way keeps its first part and says its size.
ALuint DecompressOgg(const uint8_t* bytes, size_t size, const char* fileName);

// ---- The memory data source -----------------------------------------------------

struct OggMemSource {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint32_t pos = 0;
};
// Reads min(remaining, size x count) bytes and returns that byte count.
size_t OggMem_Read(void* out, size_t size, size_t count, void* source);
// Origin 0 start, 1 current, 2 end. A position outside 0..size leaves the
// read position at the size and returns -1; so does an unknown origin
// (which leaves the position alone).
int OggMem_Seek(void* source, ogg_int64_t offset, int origin);
int OggMem_Close(void* source);
long OggMem_Tell(void* source);

// ---- Streams ----------------------------------------------------------------------

constexpr int OGG_HALF_BYTES = 65536;
constexpr int OGG_LOG_BYTES = 2048;
constexpr int OGG_PATH_BYTES = 1024;
constexpr int OGG_TURN_MS = 16;

// The command byte: play (1 or 3 with loop), start paused, start time or
// seek; 8 alone is stop.
enum : uint8_t { OGG_PLAY = 1, OGG_LOOP = 2, OGG_PAUSED = 4, OGG_STOP = 8, OGG_SEEK = 16 };

// Stream states.
enum : int32_t { OGG_CLOSED = 0, OGG_OPEN = 1, OGG_LOOPING = 2, OGG_EXHAUSTED = 3 };

// Where a stream's bytes are: a file (path not empty) or memory.
struct OggSourceDesc {
  char path[OGG_PATH_BYTES] = {0};
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  // From a streamed sound: its resolved path, or its Ogg bytes.
  void From(const AudioSound* sound);
};

// A scoped hold of a group's lock.
struct OggLock {
  explicit OggLock(Mutex& m) : m_lock(m) { m_lock.Lock(); }
  ~OggLock() { m_lock.Unlock(); }
  OggLock(const OggLock&) = delete;
  OggLock& operator=(const OggLock&) = delete;
  Mutex& m_lock;
};

// Appends a formatted message (at most 255 characters) to a thread's log
// text under its lock, cutting what does not fit.
void Ogg_AppendLog(char (&log)[OGG_LOG_BYTES], bool* pending, Mutex& lock, const char* format, va_list args);
// Takes every buffer queued on the source off it.
void Ogg_UnqueueAll(ALuint source);

// The stream of one channel, or of one member of a sync group.
struct SOggChannel {
  SOggChannel();
  ~SOggChannel();
  SOggChannel(const SOggChannel&) = delete;
  SOggChannel& operator=(const SOggChannel&) = delete;

  // Two AL buffers and the own 128 KB block; source 0 for a sync member.
  void Init(ALuint source, int32_t index);
  void Destroy();
  // Opens the decoder over the current source description. Quiet: false
  // with the reason in *error (the decoder's code, or 0 for a file that
  // cannot be opened).
  bool Open(int* error);
  // Stops the source, unqueues its buffers and clears the decoder.
  void CloseStream();
  // Decodes into out up to n bytes, mixing more than two channels down to
  // two; the decoder's result (bytes, 0 at the end, negative on error).
  long Read(uint8_t* out, int n);
  // Decodes up to 64 KB into half; a looping stream goes on from byte 0 at
  // its end, and a rewind that yields nothing ends the half (a stream
  // without samples would loop for ever). The bytes decoded; -1 on a decoder
  // error, with its code in *readError. A failed rewind's code goes to
  // *seekError (the half ends there).
  long DecodeHalf(uint8_t* half, bool loop, int* readError, int* seekError);
  // Bytes per sample frame as decoded (2 or 4).
  int FrameBytes() const { return info && info->channels == 1 ? 2 : 4; }

  // Worker-owned.
  OggVorbis_File vf{};
  vorbis_info* info = nullptr;
  uint8_t* own = nullptr;
  uint8_t* ownHalf[2] = {nullptr, nullptr};
  int32_t ownCurrent = 0;
  ALuint buffers[2] = {0, 0};
  bool buffersMade = false;
  ALuint source = 0;
  int32_t index = -1;
  OggSourceDesc current;
  OggMemSource mem;
  int32_t state = OGG_CLOSED;
  int32_t seekMs = 0;
  float mixedGain = 1.0f;
  int64_t totalFrames = INT64_MAX;

  // Shared under the owner's lock.
  bool inUse = false;
  uint8_t command = 0;
  OggSourceDesc posted;
  const AudioSound* postedSound = nullptr;  // identity only, never read by a worker
  const AudioSound* currentSound = nullptr;
  float postedTime = 0.0f;
  float gain = 1.0f;  // a sync member's sound gain, published by the main thread

  // Written by the worker, read by the main thread without the lock.
  std::atomic<int32_t> bufferCounter{0};
  // Main thread only: the start or seek time last posted.
  float startTime = 0.0f;
};

// The channels served by one worker thread.
struct OggChannelGroup {
  OggChannelGroup();
  ~OggChannelGroup();

  bool Create(int32_t group, int32_t stride, int32_t count);
  void Shutdown();
  void Destroy();
  // Formats into the log text (printed by the main thread).
  void Log(const char* format, ...);
  void FlushLog();

  // Main thread, under the lock.
  void PostPlay(int32_t slot, const AudioSound* sound, bool loop, float start);
  void PostStop(int32_t slot);
  void PostSeek(int32_t slot, float seconds);
  void MarkPaused(int32_t slot, bool paused);

  // The worker's steps.
  void Run();
  void StartStream(SOggChannel& c, bool loop, int32_t startMs, bool paused);
  void SeekStream(SOggChannel& c, int32_t ms);
  void ServiceStream(SOggChannel& c, bool loop);
  long FillBuffer(SOggChannel& c, ALuint buffer, bool loop);
  // Fills and queues the first two buffers and plays; false (the stream
  // ended) when the first yields nothing.
  bool QueueFirstBuffers(SOggChannel& c, bool loop);
  void EndStream(SOggChannel& c);
  void CloseAll();

  char log[OGG_LOG_BYTES] = {0};
  bool logPending = false;
  bool quit = false;
  bool active = false;
  std::unique_ptr<SOggChannel[]> channels;
  int32_t count = 0;
  int32_t first = -1;
  uint8_t* scratch = nullptr;
  uint8_t* halves[2] = {nullptr, nullptr};
  int32_t currentHalf = 0;
  std::vector<uint8_t> snapshot;
  std::unique_ptr<Mutex> lock;
  CThread thread;
  std::atomic<uint32_t> turns{0};  // finished turns, for tests and benchmarks
};

class COggAudio {
 public:
  // T threads; C = the source count rounded up to a multiple of T.
  void Init(int threads, int sources);
  // Ends every channel group and sync group; their threads are joined.
  void Shutdown();

  bool PlaySound(int channel, AudioSound* sound, bool loop, float start, int syncGroup);
  void StopSound(int channel);
  void SetTrackPosition(int channel, float seconds);
  void PauseSound(int channel);
  void ResumeSound(int channel);
  // Prints the groups' logs and releases the streamed voices whose channel
  // is no longer in use; publishes the sync members' gains.
  void Update();
  bool ReadSoundInfo(AudioSound* sound);
  // The channel's record when its group runs (syncGroup -1), or the first
  // member of that sync group with that channel index.
  SOggChannel* FindChannel(int channel, int syncGroup = -1);
  // Seconds played on a channel: buffers refilled, the source's offset and
  // the posted start time; 0 without a running group.
  float GetPosition(int channel, int soundChannels, int rate);
  // True while a channel or sync member may read bytes in [begin, end).
  bool UsesBytes(const uint8_t* begin, const uint8_t* end);
  // True while the channel's stream is in use (posted or playing).
  bool ChannelInUse(int channel);

  // Sync groups (Audio_OggSync.cpp).
  int CreateSyncGroup(bool loop);
  void DestroySyncGroup(int index);
  OggSyncGroup* SyncGroup(int index);
  bool SyncGroupIsPlaying(int index);
  float GetSyncGroupTrackPos(int index);
  void SetSyncDebugGroup(int index) { m_syncDebug = index; }
  int SyncDebugGroup() const { return m_syncDebug; }
  int SyncGroupCount() const { return int(m_sync.size()); }

  int Threads() const { return m_threads; }
  int Channels() const { return m_channels; }
  // The group of a channel with its slot; started when it is not active.
  OggChannelGroup* GetChannelGroup(int channel, int* slot);
  // The group of a channel without starting it (null before Init).
  OggChannelGroup* GroupOf(int channel);

 private:
  std::unique_ptr<OggChannelGroup[]> m_groups;
  std::vector<std::unique_ptr<OggSyncGroup>> m_sync;
  int m_threads = 0;
  int m_channels = 0;
  int m_syncDebug = -1;
};

// The streams' engine and its workers' hold. The engine is made once and
// never destroyed (sounds freed at process exit may still ask it); it holds
// threads and locks, and the hold is an atomic the workers read, so this
// record lives as long as the process and is never assigned afresh.
COggAudio* Ogg_MakeEngine();  // the one engine, never destroyed
struct OggEngine {
  COggAudio* audio = Ogg_MakeEngine();
  // Test and benchmark hook: while set, the worker threads skip their turns
  // (no command is taken, no buffer refilled). Written only through
  // Ogg_SetHoldWorkers.
  std::atomic<bool> holdWorkers{false};
};
extern AreaState<OggEngine, "Sound"> Ogg_Engine;
inline constexpr const std::atomic<bool>& Ogg_HoldWorkers = Ogg_Engine->holdWorkers;
inline void Ogg_SetHoldWorkers(bool hold) {
  Ogg_Engine.Mut<"Sound">().holdWorkers.store(hold, std::memory_order_release);
}
