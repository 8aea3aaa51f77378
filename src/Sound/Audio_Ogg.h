#pragma once
// Ogg Vorbis: whole-stream decoding into one OpenAL buffer, and the player of
// streamed sounds (kinds 100 and 102 and the streams of audio_create_stream).
//
// The player keeps one channel per source. This version decodes a streamed
// sound whole on a worker thread at its first play (the buffer is kept on
// the sound) and starts the voice's source once the samples are there; the
// interface is the one a threaded streaming player offers, so one can take
// its place without touching the voices.
#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct AudioSound;
struct AudioVoice;

// Decodes a whole Ogg Vorbis image to 16-bit samples. More than two channels
// are mixed down to the first two. False for an image that does not decode
// or would pass the size limit.
struct OggPcm {
  std::vector<int16_t> samples;  // interleaved
  int32_t channels = 0;
  int32_t rate = 0;
};
constexpr size_t OGG_MAX_DECODED_BYTES = size_t(512) << 20;
bool Ogg_Decode(const uint8_t* bytes, size_t size, OggPcm* out);
// Rate, channels and sample count without decoding; false when unreadable.
bool Ogg_ReadInfo(const uint8_t* bytes, size_t size, int32_t* rate, int32_t* channels, int64_t* samples);

// The whole stream in one OpenAL buffer; 0 when it does not decode.
ALuint DecompressOgg(const uint8_t* bytes, size_t size);

struct OggChannel {
  bool inUse = false;
  bool loop = false;
  bool waiting = false;  // the sound is still being decoded
  bool paused = false;   // paused while waiting
  AudioSound* sound = nullptr;
  float startTime = 0.0f;  // seconds at which the channel started
};

struct OggDecodeJob;

class COggAudio {
 public:
  // Threads and channel count of the player; channels are per source.
  void Init(int threads, int channels);
  void Shutdown();
  // Starts the sound on the source from offset seconds; false when it cannot
  // be decoded.
  bool PlaySound(int source, AudioSound* sound, bool loop, float offset, int syncGroup);
  void StopSound(int source);
  void PauseSound(int source);
  void ResumeSound(int source);
  void SetTrackPosition(int source, float seconds);
  // Seconds played on the channel of the source.
  float GetPosition(int source);
  // Starts the channels whose sound has been decoded, then releases the
  // streamed voices whose channel has closed.
  void Update();
  // The sound is going away: its decoding is abandoned (waited for).
  void ForgetSound(AudioSound* sound);
  // True while a worker decodes the sound.
  bool Decoding(const AudioSound* sound) const { return m_jobs.count(sound) != 0; }
  // Rate, channels, sample count and length of the sound; false when the
  // stream cannot be read.
  bool ReadSoundInfo(AudioSound* sound);
  OggChannel* FindChannel(int source);

 private:
  void Start(int source);
  void FinishJobs();

  std::vector<OggChannel> m_channels;
  std::map<const AudioSound*, std::unique_ptr<OggDecodeJob>> m_jobs;
};

// Made once and never destroyed: sounds freed at process exit may still ask it.
extern COggAudio& OggAudio;
