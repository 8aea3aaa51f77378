// The stage music and the attack sounds: the manager's stream, gain and
// fades (also without the music file), and the sounds the scripts choose.
#include <filesystem>
#include <set>
#include <string>

#include "Game/Effects_TestSupport.h"
#include "IO/LoadSave.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Sound/Audio_Main.h"

void cvx_Object_objSoundManager_Other_4(CObjInstance** self, CObjInstance** other);
void cvx_Object_objSoundManager_Other_5(CObjInstance** self, CObjInstance** other);

namespace {

using namespace cvx;
using namespace game;

class SoundManagerTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    StartGame();
  }
  void TearDown() override {
    EffectsTest::TearDown();
    LoadSave_SetGameFolder(nullptr);
  }
  // The test's folder as the game's root folder, holding the stage music.
  void GameFolderWithMusic() {
    std::filesystem::create_directories(folder + "/data/Sound");
    std::filesystem::copy_file(VX_FS_LIBRARY_DIR "/data/Sound/Test.ogg", folder + "/data/Sound/Test.ogg");
    LoadSave_SetGameFolder(folder.c_str());
  }
  // A manager with rootDir as given, after its create and room-start events.
  CObjInstance* Manager(const std::string& root) {
    cvx::Global(global::rootDir) = root.c_str();
    manager = Instance_Find(int32_t(Create(0, 96, object::objSoundManager)));
    CObjInstance* self = manager;
    CObjInstance* other = manager;
    cvx_Object_objSoundManager_Other_4(&self, &other);
    return manager;
  }
  double Audio(int function, double arg) {
    CObjInstance* self = caller;
    CObjInstance* other = caller;
    return Num(Builtin(&self, &other, function, arg));
  }
  void User(int n) {
    CObjInstance* self = manager;
    CObjInstance* other = manager;
    EventUser(&self, &other, n);
  }
  CObjInstance* manager = nullptr;
};

// The music loops at 0.7; user event 0 fades to 0.35 in 2 steps (80 ms at
// 30 steps a second), twice still 0.35; user event 1 back to 0.7; the room's
// end stops it.
TEST_F(SoundManagerTest, MusicGainAndFades) {
  ASSERT_EQ(Real(caller, "room_speed"), 30);
  GameFolderWithMusic();
  Manager(folder);
  EXPECT_EQ(Real(manager, "BGMStream"), 300000);
  EXPECT_EQ(Real(manager, "Volume"), 0.7);
  const double bgm = GlobalReal("bgm");
  EXPECT_GE(bgm, 400001);
  EXPECT_EQ(Audio(vxf_audio_is_playing, bgm), 1);
  EXPECT_NEAR(Audio(vxf_audio_sound_get_gain, bgm), 0.7, 1e-6);
  User(0);
  ASSERT_TRUE(Step());
  EXPECT_NEAR(Audio(vxf_audio_sound_get_gain, bgm), 0.525, 1e-6) << "half way after one of two steps";
  User(0);  // again: the target is still half of Volume, from where it is
  ASSERT_TRUE(Step(2));
  EXPECT_NEAR(Audio(vxf_audio_sound_get_gain, bgm), 0.35, 1e-6);
  ASSERT_TRUE(Step(2));
  EXPECT_NEAR(Audio(vxf_audio_sound_get_gain, bgm), 0.35, 1e-6) << "not a quarter";
  User(1);
  ASSERT_TRUE(Step(2));
  EXPECT_NEAR(Audio(vxf_audio_sound_get_gain, bgm), 0.7, 1e-6);
  CObjInstance* self = manager;
  CObjInstance* other = manager;
  cvx_Object_objSoundManager_Other_5(&self, &other);
  EXPECT_EQ(Audio(vxf_audio_is_playing, bgm), 0);
  EXPECT_EQ(errors, "");
}

// Without the music file the stream is -1, nothing plays and the fades
// touch no sound (sound 0 keeps its gain).
TEST_F(SoundManagerTest, MissingMusicFile) {
  LoadSave_SetGameFolder(folder.c_str());
  Manager(folder);
  EXPECT_EQ(Real(manager, "BGMStream"), -1);
  EXPECT_NE(debug.find("audio_create_stream : could not file file '" + folder + "/data/Sound/Test.ogg'"),
            std::string::npos)
      << debug;
  EXPECT_EQ(GlobalReal("bgm"), -1);
  User(0);
  ASSERT_TRUE(Step(3));
  EXPECT_NEAR(Audio(vxf_audio_sound_get_gain, 0), 1, 1e-6);
  EXPECT_NEAR(Audio(vxf_audio_sound_get_gain, sound::sndTitleDecide), 1, 1e-6);
  EXPECT_EQ(errors, "");
}

// Each call starts a new voice of one of its sounds: the swings 1 to 4
// (never 0), the heavy punches 0 to 2.
TEST_F(SoundManagerTest, AttackSoundsByIndex) {
  struct Case {
    ScriptFunction script;
    std::set<int32_t> sounds;
  };
  const Case cases[] = {
      {cvx_Script_SwingSound, {sound::sndSwing01, sound::sndSwing02, sound::sndSwing03, sound::sndSwing04}},
      {cvx_Script_HeavyPunchSound, {sound::sndHeavyPunch00, sound::sndHeavyPunch01, sound::sndHeavyPunch02}},
  };
  for (const Case& c : cases) {
    std::set<int32_t> heard;
    for (int k = 0; k < 40; ++k) {
      Run(c.script);
      int playing = 0;
      for (int32_t s = 0; s <= 12; ++s)
        if (Audio(vxf_audio_is_playing, s) == 1) heard.insert(s), ++playing;
      EXPECT_EQ(playing, 1);
      CObjInstance* self = caller;
      CObjInstance* other = caller;
      Builtin(&self, &other, vxf_audio_stop_all);
      ASSERT_TRUE(Step());
    }
    EXPECT_EQ(heard, c.sounds);
  }
  // Overlapping calls play together. Voice ids go on counting over the
  // process's runs, so the count starts at the next one.
  const int32_t first = Audio_NextVoiceId;
  Run(cvx_Script_HeavyPunchSound);
  Run(cvx_Script_HeavyPunchSound);
  int voices = 0;
  for (double v = first; v < first + 200; ++v) voices += Audio(vxf_audio_is_playing, v) == 1;
  EXPECT_EQ(voices, 2);
  EXPECT_EQ(errors, "");
}

}  // namespace
