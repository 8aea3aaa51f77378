/*
 * Renders synthesised voices into float sample buffers and writes the result as a mono WAV file or
 * a stereo Ogg Vorbis file. Both writers start from a zeroed buffer, let Voice_Render add each
 * voice into it, level the peak with Normalise and then encode. The buffer's size sets the length,
 * so whatever falls outside it is dropped. Each voice's noise seed depends on its index, so
 * reordering voices changes their noise.
 */
#include "Content/Content_Sound.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "Content/Content_Paint.h"

namespace content {

// Pitch moves by a constant ratio per frame, so freq must be above zero: sliding from 440 to 880
// Hz passes about 622 Hz halfway. An end value of zero or less holds the start value.
void Voice_Render(const Voice& v, uint64_t seed, std::vector<float>* out, bool stereo) {
  const int channels = stereo ? 2 : 1;
  const long first = long(v.start * kSampleRate), count = long(v.length * kSampleRate);
  const long frames = long(out->size()) / channels;
  Random rnd(seed);
  double phase = 0, low = 0;
  const double f0 = v.freq, f1 = v.freqEnd > 0 ? v.freqEnd : v.freq;
  const double c0 = v.cutoff, c1 = v.cutoffEnd > 0 ? v.cutoffEnd : v.cutoff;
  // Equal-power panning: the squares of both gains add up to 1. Centre gives 0.707 on each side,
  // pan -1 gives 1 and 0. Outside -1 to 1 one of the roots would be taken of a negative number.
  const double left = std::sqrt(0.5 * (1 - v.pan)), right = std::sqrt(0.5 * (1 + v.pan));
  for (long i = 0; i < count && first + i < frames; i++) {
    if (first + i < 0) continue;
    // u reaches exactly 1 on the last frame, where the envelope's factor 1 - u * u becomes zero. A
    // voice of one frame takes 1 directly, which avoids dividing by zero.
    const double t = double(i) / kSampleRate, u = count > 1 ? double(i) / (count - 1) : 1;
    double f = f0 * std::pow(f1 / f0, u);
    if (v.vibrato > 0) f *= std::pow(2.0, v.vibrato / 12 * std::sin(2 * M_PI * v.vibratoRate * t));
    // Phase is summed frame by frame, not computed from t, so a sliding pitch makes no jumps in
    // the wave. One cycle spans 0 to 1.
    phase += f / kSampleRate;
    phase -= std::floor(phase);
    double s;
    switch (v.wave) {
      case Wave::Sine: s = std::sin(2 * M_PI * phase); break;
      case Wave::Square: s = phase < 0.5 ? 0.6 : -0.6; break;
      case Wave::Saw: s = 2 * phase - 1; break;
      case Wave::Triangle: s = 1 - 4 * std::fabs(phase - 0.5); break;
      default: s = rnd.Unit() * 2 - 1; break;
    }
    if (c0 > 0) {
      const double cut = c0 * std::pow(c1 / c0, u);
      // The share of the gap to s that low closes in one frame, about 0.133 for a cutoff of 1000
      // Hz. It stays between 0 and 1, so the filter can't run away. Any wave with a cutoff passes
      // through here, not just noise.
      const double k = 1 - std::exp(-2 * M_PI * cut / kSampleRate);
      low += k * (s - low);
      s = low;
    }
    // Attack, then an exponential fall that reaches silence at the end.
    const double env = t < v.attack ? t / v.attack : std::exp(-5.0 * (t - v.attack) / std::max(1e-3, v.length - v.attack)) * (1 - u * u);
    const double sample = s * env * v.gain;
    if (stereo) {
      (*out)[size_t(first + i) * 2] += float(sample * left);
      (*out)[size_t(first + i) * 2 + 1] += float(sample * right);
    } else {
      (*out)[size_t(first + i)] += float(sample);
    }
  }
}

static void Put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
static void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

// The channel count only shapes the header; the samples must already be interleaved to match it.
std::vector<uint8_t> Wav_Encode(const std::vector<float>& samples, int channels) {
  std::vector<uint8_t> b;
  const uint32_t data = uint32_t(samples.size() * 2);
  for (char c : std::string("RIFF")) b.push_back(uint8_t(c));
  // The RIFF size leaves out its own first 8 bytes: 44100 samples make 88200 bytes of data and
  // 88236 here.
  Put32(b, 36 + data);
  for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, uint32_t(channels));
  Put32(b, kSampleRate);
  Put32(b, uint32_t(kSampleRate * channels * 2));
  Put16(b, uint32_t(channels * 2));
  Put16(b, 16);
  for (char c : std::string("data")) b.push_back(uint8_t(c));
  Put32(b, data);
  // Clamping comes first because a value beyond full scale would wrap round to the opposite sign
  // in 16 bits.
  for (float s : samples) Put16(b, uint32_t(uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767)))));
  return b;
}

// Scales the mix down when it would clip, or (raise) to exactly the ceiling.
static void Normalise(std::vector<float>* s, double ceiling, bool raise = false) {
  float peak = 0;
  for (float v : *s) peak = std::max(peak, std::fabs(v));
  // A silent mix has a peak of 0 and is left alone, since raising it would divide by zero.
  if (peak > ceiling || (raise && peak > 0))
    for (float& v : *s) v = float(v * ceiling / peak);
}

bool Sound_WriteWav(const Sound& s, const std::string& path, std::string* error) {
  std::vector<float> mix(size_t(s.seconds * kSampleRate), 0.0f);
  for (size_t i = 0; i < s.voices.size(); i++) Voice_Render(s.voices[i], s.seed * 1000 + i, &mix, false);
  // The gain goes in before Normalise, so a loud setting is pulled back under the ceiling instead
  // of clipping.
  for (float& v : mix) v = float(v * s.gain);
  Normalise(&mix, 0.95);
  std::vector<uint8_t> bytes = Wav_Encode(mix, 1);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!f) *error = "cannot write " + path;
  return bool(f);
}

bool Music_WriteOgg(const Music& m, const std::string& path, std::string* error) {
  const long frames = long(m.seconds * kSampleRate);
  std::vector<float> mix(size_t(frames) * 2, 0.0f);
  for (size_t i = 0; i < m.voices.size(); i++) Voice_Render(m.voices[i], 77 + i, &mix, true);
  // The tails that run past the end come back at the start, so the loop is seamless.
  std::vector<float> tail(size_t(kSampleRate) * 4 * 2, 0.0f);
  for (size_t i = 0; i < m.voices.size(); i++) {
    Voice v = m.voices[i];
    if (v.start + v.length <= m.seconds) continue;
    // A voice at 59 s lasting 3 s in a 60 s piece now starts at -1 s, so its last two seconds land
    // at the start of the tail buffer.
    v.start -= m.seconds;
    Voice_Render(v, 77 + i, &tail, true);
  }
  for (size_t i = 0; i < tail.size() && i < mix.size(); i++) mix[i] += tail[i];
  Normalise(&mix, 0.85, true);

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot write " + path;
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kSampleRate, float(m.quality))) {
    std::fclose(f);
    vorbis_info_clear(&vi);
    *error = "the Vorbis encoder refuses its settings";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Stage");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5641524E);  // a fixed serial number: the same bytes every run
  ogg_packet header, comment, code;
  // The three Vorbis headers must come first in the stream, and the flush below ends their page so
  // that audio begins on a fresh one.
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  bool ok = true;
  auto write = [&](const ogg_page& page) {
    ok = ok && std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
         std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
  };
  while (ogg_stream_flush(&os, &og)) write(og);
  const long chunk = 4096;
  for (long at = 0;;) {
    const long n = std::min(chunk, frames - at);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (long i = 0; i < n; i++) {
        buf[0][i] = mix[size_t(at + i) * 2];
        buf[1][i] = mix[size_t(at + i) * 2 + 1];
      }
    }
    // After the last samples n is 0, which tells the encoder to finish; the loop still drains its
    // remaining packets before it breaks.
    vorbis_analysis_wrote(&vd, int(std::max(0L, n)));  // 0 marks the end
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) write(og);
      }
    }
    if (n <= 0) break;
    at += n;
  }
  while (ogg_stream_flush(&os, &og)) write(og);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // fclose stands first so that the file is closed even after a failed write, and its own failure
  // counts too.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) *error = "cannot write " + path;
  return ok;
}

}  // namespace content
