// Five seconds of play with OpenAL Soft writing the mix to a wave file: the
// stage music from the room's start, halved at 2 s by the game-over fade,
// and a heavy punch at 3.5 s, heard at those times.
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "Game/Effects_TestSupport.h"
#include "Sound/Sound_TestSupport.h"
#include "Run/Run_Process.h"
#include "IO/LoadSave.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"

void cvx_Object_objSoundManager_Other_4(CObjInstance** self, CObjInstance** other);

namespace {

using namespace cvx;
using namespace game;

class SoundCaptureTest : public EffectsTest {
 public:
  // The game's root folder holds the music; the music from the room start,
  // its fade at 2 s (frame 60), the punch at 3.5 s (frame 105), five seconds
  // at the room's pace. The wave file starts when the game opens its device,
  // somewhere in the game's start; the device's clock (the samples it has
  // mixed, which the writer has written) gives each event's time in the
  // file, printed for the checking process.
  static double DeviceSeconds() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) return -1;
    auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    ALCint64SOFT ns = -1;
    if (get) get(device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
    return ns >= 0 ? double(ns) / 1e9 : -1;
  }

  void Play() {
    StartGame();
    std::filesystem::create_directories(folder + "/data/Sound");
    std::filesystem::copy_file(VX_FS_LIBRARY_DIR "/data/Sound/Test.ogg", folder + "/data/Sound/Test.ogg");
    LoadSave_SetGameFolder(folder.c_str());
    cvx::Global(global::rootDir) = folder.c_str();
    CObjInstance* manager = Instance_Find(int32_t(Create(0, 96, object::objSoundManager)));
    ASSERT_NE(manager, nullptr);
    std::string times = "capture-times";
    auto mark = [&] { times += " " + std::to_string(DeviceSeconds()); };
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    CObjInstance* self = manager;
    CObjInstance* other = manager;
    mark();
    cvx_Object_objSoundManager_Other_4(&self, &other);
    for (int frame = 1; frame <= 150; ++frame) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(frame * 1000000 / 30));
      if (frame == 60) mark(), EventUser(&self, &other, 0);
      if (frame == 105) mark(), Run(cvx_Script_HeavyPunchSound);
      ASSERT_TRUE(Step()) << errors;
    }
    EXPECT_EQ(End(), 0);
    std::printf("%s\n", times.c_str());
  }

 protected:
  void TearDown() override {
    EffectsTest::TearDown();
    LoadSave_SetGameFolder(nullptr);
  }
};

// The play runs in a process of its own: OpenAL Soft reads its output
// settings once per process, so the wave writer must be chosen before any
// other test opens a device.
TEST_F(SoundCaptureTest, MusicAndAnAttackSoundAtTheirTimes) {
  if (std::getenv("VX_SOUND_CAPTURE_CHILD")) return Play();
  const std::string out = folder + "/out.wav";
  std::ofstream(folder + "/alsoft.conf") << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                                            "frequency = 22050\n[wave]\nfile = "
                                         << out << "\n";
  const ProcessResult r = RunProgram("timeout 60 env VX_SOUND_CAPTURE_CHILD=1 ALSOFT_DRIVERS=wave ALSOFT_CONF=" + folder +
                                     "/alsoft.conf /proc/" + std::to_string(getpid()) +
                                     "/exe --gtest_filter=SoundCaptureTest.MusicAndAnAttackSoundAtTheirTimes");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  double music, fade, punch;
  const size_t at = r.output.find("capture-times ");
  ASSERT_NE(at, std::string::npos) << r.output;
  ASSERT_EQ(std::sscanf(r.output.c_str() + at, "capture-times %lf %lf %lf", &music, &fade, &punch), 3);
  ASSERT_GE(music, 0) << "the device tells its clock";
  Wave w;
  ASSERT_TRUE(ReadWave(out, &w));
  ASSERT_EQ(w.channels, 2);
  const size_t frames = w.samples.size() / 2;
  EXPECT_GT(double(frames) / w.rate, 4.5) << "about five seconds written";

  // The loudest sample of each 50 ms.
  const size_t window = size_t(w.rate / 20);
  std::vector<int> peak(frames / window, 0);
  for (size_t f = 0; f < peak.size() * window; ++f)
    peak[f / window] = std::max({peak[f / window], std::abs(int(w.samples[2 * f])), std::abs(int(w.samples[2 * f + 1]))});
  auto loudest = [&](double from, double to) {
    int m = 0;
    for (size_t k = size_t(std::max(0.0, from) * 20); k < size_t(std::max(0.0, to) * 20) && k < peak.size(); ++k)
      m = std::max(m, peak[k]);
    return m;
  };
  // The music from its start (a streamed voice starts once its first buffers
  // are decoded), at full gain until the fade, at half after it.
  size_t first = 0;
  while (first < frames && std::abs(int(w.samples[2 * first])) < 300) ++first;
  const double onset = double(first) / w.rate;
  const std::string facts = r.output.substr(at, r.output.find('\n', at) - at) + ", " +
                            std::to_string(double(frames) / w.rate) + " s written, sound from " + std::to_string(onset);
  SCOPED_TRACE(facts);
  EXPECT_GE(onset, music - 0.05);
  EXPECT_LE(onset, music + 0.8);
  const int full = loudest(onset + 0.1, fade), half = loudest(fade + 0.25, punch - 0.05);
  EXPECT_GT(half, 1000) << "the music goes on";
  EXPECT_LT(half, full * 0.75) << "halved at the fade";
  // The punch, far above the halved music, when it was played.
  size_t hit = size_t((fade + 0.25) * 20);
  while (hit < peak.size() && peak[hit] < 2 * half) ++hit;
  const double heard = double(hit) / 20;
  EXPECT_GE(heard, punch - 0.15) << "the punch";
  EXPECT_LE(heard, punch + 0.3) << "the punch";
  EXPECT_LT(loudest(heard + 0.6, 5), loudest(heard, heard + 0.3) / 2) << "one punch only";
}

}  // namespace
