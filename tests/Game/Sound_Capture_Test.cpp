// Five seconds of play with OpenAL Soft writing the mix to a wave file: the
// stage music from the room's start, halved at 1 s by the game-over fade,
// and a heavy punch at 2 s, heard at those times.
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
  // its fade at 1 s (frame 30), the punch at 2 s (frame 60), five seconds
  // at the room's pace.
  void Play() {
    StartGame();
    std::filesystem::create_directories(folder + "/data/Sound");
    std::filesystem::copy_file(VX_FS_LIBRARY_DIR "/data/Sound/Test.ogg", folder + "/data/Sound/Test.ogg");
    LoadSave_SetGameFolder(folder.c_str());
    cvx::Global(global::rootDir) = folder.c_str();
    CObjInstance* manager = Instance_Find(int32_t(Create(0, 96, object::objSoundManager)));
    ASSERT_NE(manager, nullptr);
    const auto start = std::chrono::steady_clock::now();
    {
      CObjInstance* self = manager;
      CObjInstance* other = manager;
      cvx_Object_objSoundManager_Other_4(&self, &other);
    }
    for (int frame = 1; frame <= 150; ++frame) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(frame * 1000000 / 30));
      if (frame == 30) {
        CObjInstance* self = manager;
        CObjInstance* other = manager;
        EventUser(&self, &other, 0);
      }
      if (frame == 60) Run(cvx_Script_HeavyPunchSound);
      ASSERT_TRUE(Step()) << errors;
    }
    EXPECT_EQ(End(), 0);
  }

 protected:
  void TearDown() override {
    EffectsTest::TearDown();
    LoadSave_SetGameFolder(nullptr);
  }
};

void PlayFiveSeconds(SoundCaptureTest* t) { t->Play(); }

// The play runs in a process of its own: OpenAL Soft reads its output
// settings once per process, so the wave writer must be chosen before any
// other test opens a device.
TEST_F(SoundCaptureTest, MusicAndAnAttackSoundAtTheirTimes) {
  if (std::getenv("VX_SOUND_CAPTURE_CHILD")) return PlayFiveSeconds(this);
  const std::string out = folder + "/out.wav";
  std::ofstream(folder + "/alsoft.conf") << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                                            "frequency = 22050\n[wave]\nfile = "
                                         << out << "\n";
  const ProcessResult r = RunProgram("timeout 60 env VX_SOUND_CAPTURE_CHILD=1 ALSOFT_DRIVERS=wave ALSOFT_CONF=" + folder +
                                     "/alsoft.conf /proc/" + std::to_string(getpid()) +
                                     "/exe --gtest_filter=SoundCaptureTest.MusicAndAnAttackSoundAtTheirTimes");
  ASSERT_EQ(r.exitCode, 0) << r.output;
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
    for (size_t k = size_t(from * 20); k < size_t(to * 20) && k < peak.size(); ++k) m = std::max(m, peak[k]);
    return m;
  };
  // The music from the start (a streamed voice starts once its first buffers
  // are decoded), and all along.
  size_t onset = 0;
  while (onset < frames && std::abs(int(w.samples[2 * onset])) < 300) ++onset;
  EXPECT_LT(double(onset) / w.rate, 0.6);
  const int full = loudest(0.2, 1.0), half = loudest(1.3, 1.95);
  EXPECT_GT(half, 1000) << "the music goes on";
  EXPECT_LT(half, full * 0.75) << "halved after 1 s";
  // The punch: far above the halved music, first at about 2 s.
  size_t hit = size_t(1.3 * 20);
  while (hit < peak.size() && peak[hit] < 2 * half) ++hit;
  const double at = double(hit) / 20;
  EXPECT_NEAR(at, 2.0, 0.2) << "the punch";
  EXPECT_LT(loudest(2.6, 4.5), 2 * half) << "one punch only";
}

}  // namespace
