#pragma once
// Synthesised sounds: layered voices (tones and filtered noise under
// envelopes) mixed into 16-bit WAV files, and the stage music, a pattern
// sequencer over the same voices encoded as Ogg Vorbis.
#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One voice of a sound: a wave whose pitch slides from freq to freqEnd
// (exponentially), shaped by attack and an exponential decay to silence at
// start + length; noise goes through a one-pole low-pass sliding from
// cutoff to cutoffEnd.
struct Voice {
  Wave wave = Wave::Sine;
  double start = 0, length = 0.2, attack = 0.005, freq = 440, freqEnd = 0, gain = 0.5;
  double cutoff = 0, cutoffEnd = 0;  // Hz; 0 = none
  double vibrato = 0, vibratoRate = 6;  // semitone depth, Hz
  double pan = 0;                    // -1 left, 1 right (music only)
};

struct Sound {
  std::string name, file;
  double seconds = 0.5, gain = 1;
  uint64_t seed = 1;
  std::vector<Voice> voices;
};

// Adds the voice into out (mono, or interleaved stereo when stereo).
void Voice_Render(const Voice& v, uint64_t seed, std::vector<float>* out, bool stereo);
// Mixes the sound and writes it as a mono 16-bit WAV file.
bool Sound_WriteWav(const Sound& s, const std::string& path, std::string* error);
// The WAV file of interleaved 16-bit samples.
std::vector<uint8_t> Wav_Encode(const std::vector<float>& samples, int channels);

// The music: voices placed in time by the sequencer, written as Ogg Vorbis.
struct Music {
  std::string file;
  double seconds = 60;
  double quality = 0.4;
  std::vector<Voice> voices;
};
bool Music_WriteOgg(const Music& m, const std::string& path, std::string* error);

}  // namespace content
