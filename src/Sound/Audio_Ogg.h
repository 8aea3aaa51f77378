#pragma once
// Ogg Vorbis: whole-stream decoding into one OpenAL buffer, and the player of
// streamed sounds (kinds 100 and 102 and the streams of audio_create_stream).
//
// The player keeps one channel per source. This version decodes a streamed
// sound whole at its first play (kept on the sound) and plays it on the
// voice's source; the interface is the one a threaded streaming player
// offers, so one can take its place without touching the voices.
#include <AL/al.h>

#include <cstddef>
#include <cstdint>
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
  AudioSound* sound = nullptr;
  float startTime = 0.0f;  // seconds at which the channel started
};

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
  // Releases the streamed voices whose channel has closed.
  void Update();
  // Rate, channels, sample count and length of the sound; false when the
  // stream cannot be read.
  bool ReadSoundInfo(AudioSound* sound);
  OggChannel* FindChannel(int source);

 private:
  std::vector<OggChannel> m_channels;
};

extern COggAudio OggAudio;
