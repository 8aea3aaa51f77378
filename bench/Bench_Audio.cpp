#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Session/Session_CommandLine.h"
#include "Data/Data_TestHeader.h"
#include "Run/Run_Header.h"
#include "Sound/Audio_Voice.h"
#include "Sound/Sound_Main.h"

namespace {

// A looping tone as a WAV image behind its byte count.
std::vector<uint8_t> ToneImage() {
  const uint32_t frames = 22050, data = frames * 2;
  std::vector<uint8_t> w(4 + 44 + data);
  const uint32_t size = 44 + data;
  std::memcpy(&w[0], &size, 4);
  uint8_t* h = &w[4];
  const uint32_t riff = 36 + data, fmtSize = 16, rate = 22050, bytes = 44100;
  const uint16_t pcm = 1, mono = 1, align = 2, bits = 16;
  std::memcpy(h, "RIFF", 4), std::memcpy(h + 4, &riff, 4), std::memcpy(h + 8, "WAVEfmt ", 8);
  std::memcpy(h + 16, &fmtSize, 4), std::memcpy(h + 20, &pcm, 2), std::memcpy(h + 22, &mono, 2);
  std::memcpy(h + 24, &rate, 4), std::memcpy(h + 28, &bytes, 4), std::memcpy(h + 32, &align, 2);
  std::memcpy(h + 34, &bits, 2), std::memcpy(h + 36, "data", 4), std::memcpy(h + 40, &data, 4);
  for (uint32_t f = 0; f < frames; ++f) {
    const int16_t v = int16_t(8000 * std::sin(f * 0.125));
    std::memcpy(h + 44 + 2 * f, &v, 2);
  }
  return w;
}

}  // namespace

// 128 looping voices on the null output, every one fading its gain down and
// up again over a second, as the frame loop's sound step runs them at 60
// steps a second. One iteration is one step; 600 steps are 10 s of game time.
static void BM_AudioTick128FadingVoices(benchmark::State& state) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  CommandLine_Reset();  // no "-noaudio"
  UseAudioSystemOfOptions(true);
  SoundSystem_Create();
  CGameRoom room;
  room.m_speed = 60;
  Run_SetRoom(&room);
  std::vector<uint8_t> image = ToneImage();
  auto* sound = new AudioSound;
  sound->data = image.data();
  sound->Prepare(0);
  Audio_AddSoundForTests(sound, "tone");
  std::vector<int32_t> ids;
  for (int i = 0; i < 128; ++i) ids.push_back(Audio_PlaySound(0, 1, true));
  int64_t step = 0;
  for (auto _ : state) {
    if (step % 60 == 0)
      for (int32_t id : ids) Audio_SetGain(id, (step / 60) % 2 ? 1.0 : 0.1, 1000);
    SoundTick();
    ++step;
  }
  state.counters["voices"] = double(Audio_Voices.GetLength());
  Run_SetRoom(nullptr);
  SoundSystem_Quit();
  Sound_FreeAll();
}
BENCHMARK(BM_AudioTick128FadingVoices)->Iterations(600)->Repetitions(5)->ReportAggregatesOnly(true);
