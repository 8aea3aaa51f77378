// Five seconds of play with OpenAL Soft writing the mix to a wave file: the
// stage music from the room's start, halved at 2 s by the game-over fade,
// and a heavy punch at 3.5 s, heard where the device's own clock put them.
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

// The device's clock: the time of all it has mixed, which for the wave
// writer is the time into the file however late the game's start or steps
// run. It moves once per mixed block, so what is read between two equal
// readings belongs to one moment of the mix.
class DeviceClock {
 public:
  bool Open() {
    m_device = alcGetContextsDevice(alcGetCurrentContext());
    if (!m_device || !alcIsExtensionPresent(m_device, "ALC_SOFT_device_clock")) return false;
    m_get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(m_device, "alcGetInteger64vSOFT"));
    return m_get != nullptr;
  }
  double Seconds() const {
    ALCint64SOFT ns = 0;
    m_get(m_device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
    return double(ns) / 1e9;
  }
  // The clock at the moment read() was read.
  template <class F>
  double At(F read) const {
    for (;;) {
      const double before = Seconds();
      read();
      if (Seconds() == before) return before;
    }
  }

 private:
  ALCdevice* m_device = nullptr;
  LPALCGETINTEGER64VSOFT m_get = nullptr;
};

class SoundCaptureTest : public EffectsTest {
 public:
  // The game's root folder holds the music; the music from the room start,
  // its fade at 2 s, the punch at 3.5 s, five seconds in all, at the room's
  // pace, all on the device's clock: however slowly this thread or the
  // steps run, the events fall at their times in the file (the first step
  // from then on). Printed for the checking process, in the file's seconds:
  // where the music's first sample was mixed (the clock less the position
  // the game reports once it plays), the fade's call and the step its gain
  // settles in, the punch's call and the step after it.
  void Play() {
    StartGame();
    DeviceClock clock;
    ASSERT_TRUE(clock.Open()) << "the device tells its clock";
    std::filesystem::create_directories(folder + "/data/Sound");
    std::filesystem::copy_file(VX_FS_LIBRARY_DIR "/data/Sound/Test.ogg", folder + "/data/Sound/Test.ogg");
    LoadSave_SetGameFolder(folder.c_str());
    cvx::Global(global::rootDir) = folder.c_str();
    CObjInstance* manager = Instance_Find(int32_t(Create(0, 96, object::objSoundManager)));
    ASSERT_NE(manager, nullptr);
    CObjInstance* self = manager;
    CObjInstance* other = manager;
    const double start = clock.Seconds();
    cvx_Object_objSoundManager_Other_4(&self, &other);
    const int32_t music = cvx::ToInt(cvx::Global(global::bgm));
    const float halfGain = float(cvx::Num(cvx::Slot(manager, instance::Volume)) * 0.5);
    double musicFrom = -1, fade = -1, settled = -1, punch = -1, punchStepped = -1;
    for (int frame = 1;; ++frame) {
      while (clock.Seconds() < start + frame / 30.0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const double now = clock.Seconds();
      if (now >= start + 5.0) break;
      if (fade < 0 && now >= start + 2.0) fade = now, EventUser(&self, &other, 0);
      const bool punching = punch < 0 && now >= start + 3.5;
      if (punching) punch = now, Run(cvx_Script_HeavyPunchSound);
      ASSERT_TRUE(Step()) << errors;
      if (punching) punchStepped = clock.Seconds();
      if (fade >= 0 && settled < 0 && std::fabs(Audio_GetGain(music) - halfGain) < 1e-4f) settled = clock.Seconds();
      if (musicFrom < 0) {
        float at = 0;
        const double now = clock.At([&] { at = Audio_GetTrackPos(music); });
        if (at > 0) musicFrom = now - at;
      }
    }
    EXPECT_EQ(End(), 0);
    std::printf("capture-times %f %f %f %f %f\n", musicFrom, fade, settled, punch, punchStepped);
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
  const ProcessResult r = RunProgram("env VX_SOUND_CAPTURE_CHILD=1 ALSOFT_DRIVERS=wave ALSOFT_CONF=" + folder +
                                     "/alsoft.conf /proc/" + std::to_string(getpid()) +
                                     "/exe --gtest_filter=SoundCaptureTest.MusicAndAnAttackSoundAtTheirTimes");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  double musicFrom, fade, settled, punch, punchStepped;
  const size_t at = r.output.find("capture-times ");
  ASSERT_NE(at, std::string::npos) << r.output;
  ASSERT_EQ(std::sscanf(r.output.c_str() + at, "capture-times %lf %lf %lf %lf %lf", &musicFrom, &fade, &settled, &punch,
                        &punchStepped),
            5);
  Wave w;
  ASSERT_TRUE(ReadWave(out, &w));
  ASSERT_EQ(w.channels, 2);
  const size_t frames = w.samples.size() / 2;
  const double written = double(frames) / w.rate;
  EXPECT_GT(written, 4.5) << "about five seconds written";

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
  size_t first = 0;
  while (first < frames && std::abs(int(w.samples[2 * first])) < 300) ++first;
  const double onset = double(first) / w.rate;
  const std::string facts = r.output.substr(at, r.output.find('\n', at) - at) + ", " + std::to_string(written) +
                            " s written, sound from " + std::to_string(onset);
  SCOPED_TRACE(facts);
  ASSERT_GE(musicFrom, 0) << "the music played";
  ASSERT_GE(settled, fade) << "the fade settled";
  // The music from where the game says its first sample went, at full gain
  // until the fade, at half once the fade has settled (a change reaches the
  // next mixed block, 50 ms at most here).
  EXPECT_GE(onset, musicFrom - 0.01);
  EXPECT_LE(onset, musicFrom + 0.1);
  const int full = loudest(onset + 0.1, fade), half = loudest(settled + 0.1, punch - 0.05);
  EXPECT_GT(half, 1000) << "the music goes on";
  EXPECT_LT(half, full * 0.75) << "halved at the fade";
  // The punch, far above the halved music, when it was played: after its
  // call (less the 50 ms window it falls in), by the block after its step.
  size_t hit = size_t((settled + 0.1) * 20);
  while (hit < peak.size() && peak[hit] < 2 * half) ++hit;
  const double heard = double(hit) / 20;
  EXPECT_GE(heard, punch - 0.05) << "the punch";
  EXPECT_LE(heard, punchStepped + 0.1) << "the punch";
  EXPECT_LT(loudest(heard + 0.6, written), loudest(heard, heard + 0.3) / 2) << "one punch only";
}

}  // namespace
