// Streamed Ogg playback: what decoding costs per second of audio.
//
// BM_OggDecodeOneStream decodes the game's music (44.1 kHz stereo) through a
// channel's reader into 64 KB halves, as a fill does, as fast as it goes.
// BM_OggStreams16 plays 16 looping streams of it at once through the player
// (four group threads, OpenAL Soft's null output, the audio tick at 60 Hz)
// for one second of wall time per iteration and reads the CPU time of the
// group threads and of the whole process.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Session/Session_CommandLine.h"
#include "Data/Data_TestHeader.h"
#include "Run/Run_Header.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/Audio_Voice.h"
#include "Sound/Sound_Main.h"

namespace {

std::vector<uint8_t> Music() {
  std::ifstream f(std::string(VX_GAME_CONTENT_DIR) + "/data/Sound/Test.ogg", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds (user + system) of this process's threads named prefix*.
double ThreadsCpu(const std::string& prefix) {
  double total = 0;
  const double tick = double(sysconf(_SC_CLK_TCK));
  DIR* d = opendir("/proc/self/task");
  if (!d) return 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string base = std::string("/proc/self/task/") + e->d_name;
    std::string name;
    std::getline(std::ifstream(base + "/comm"), name);
    if (name.rfind(prefix, 0) != 0) continue;
    std::string stat;
    std::getline(std::ifstream(base + "/stat"), stat);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    unsigned long utime = 0, stime = 0;
    // Fields after the name: state (3) ... utime (14), stime (15).
    std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    total += double(utime + stime) / tick;
  }
  closedir(d);
  return total;
}

}  // namespace

static void BM_OggDecodeOneStream(benchmark::State& state) {
  const std::vector<uint8_t> music = Music();
  if (music.empty()) {
    state.SkipWithError("no music file");
    return;
  }
  SOggChannel c;
  std::vector<uint8_t> half(OGG_HALF_BYTES);
  double audioSeconds = 0;
  const double cpu0 = ProcessCpu();
  for (auto _ : state) {
    c.current.bytes = music.data();
    c.current.size = uint32_t(music.size());
    int error = 0;
    if (!c.Open(&error)) {
      state.SkipWithError("the music does not open");
      return;
    }
    c.state = OGG_OPEN;
    const double frameBytes = c.FrameBytes(), rate = double(c.info->rate);
    long got;
    while ((got = c.Read(half.data(), OGG_HALF_BYTES)) > 0) audioSeconds += double(got) / frameBytes / rate;
    c.CloseStream();
  }
  state.counters["audio_s"] = audioSeconds;
  state.counters["cpu_ms_per_audio_s"] = 1000.0 * (ProcessCpu() - cpu0) / audioSeconds;
}
BENCHMARK(BM_OggDecodeOneStream)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

static void BM_OggStreams16(benchmark::State& state) {
  const std::vector<uint8_t> music = Music();
  if (music.empty()) {
    state.SkipWithError("no music file");
    return;
  }
  setenv("ALSOFT_DRIVERS", "null", 1);
  CommandLine_Reset();  // no "-noaudio"
  UseAudioSystemOfOptions(true);
  SoundSystem_Create();
  std::vector<uint8_t> image(4 + music.size());
  const uint32_t n = uint32_t(music.size());
  std::memcpy(image.data(), &n, 4);
  std::memcpy(image.data() + 4, music.data(), n);
  auto* sound = new AudioSound;
  sound->data = image.data();
  sound->compressed = true;
  sound->Prepare(0);
  Audio_AddSoundForTests(sound, "tone");
  for (int i = 0; i < 16; ++i) Audio_PlaySound(0, 1, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // every stream started
  const double threads0 = ThreadsCpu("vx ogg group"), process0 = ProcessCpu();
  const auto wall0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
      Audio_Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  const double threads = ThreadsCpu("vx ogg group") - threads0, process = ProcessCpu() - process0;
  // The streams play in real time: 16 seconds of audio per second of wall time.
  const double audio = 16.0 * wall;
  state.counters["audio_s"] = audio;
  state.counters["decode_cpu_ms_per_audio_s"] = 1000.0 * threads / audio;
  state.counters["process_cpu_ms_per_audio_s"] = 1000.0 * process / audio;
  state.counters["decode_cpu_percent_of_one_core"] = 100.0 * threads / wall;
  SoundSystem_Quit();
  Sound_FreeAll();
}
BENCHMARK(BM_OggStreams16)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
