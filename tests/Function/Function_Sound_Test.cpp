// The audio built-ins called by name: the argument checks of the strict
// ones, the older system's guard, CD audio and media commands.
#include "Function/Function_Sound.h"

#include "Function/Function_TestSupport.h"
#include "Sound/Sound_TestSupport.h"

namespace {

class AudioBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Sound_Register();
    Run_Args.noAudio = false;
    Run_NewAudio = true;
    SoundSystem_Create();
  }
  // A call whose result is none.
  void Act(const char* name, std::initializer_list<double> reals) {
    std::vector<ScriptValue> values;
    for (double d : reals) values.push_back(Value_MakeReal(d));
    int index;
    ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    EXPECT_EQ(m_result.Kind(), VALUE_UNDEFINED) << name;
  }
  void TearDown() override {
    SoundSystem_Quit();
    Sound_FreeAll();
    BuiltinTest::TearDown();
  }
};

TEST_F(AudioBuiltins, RegisteredWithTheirArgumentCounts) {
  const struct {
    const char* name;
    int argc;
  } rows[] = {{"audio_play_sound", 3},  {"audio_create_stream", 1}, {"audio_sound_gain", 3},
              {"audio_stop_all", 0},    {"audio_is_playing", 1},    {"audio_play_sound_at", 9},
              {"audio_emitter_get_vz", 1}, {"sound_effect_chorus", 8}, {"cd_set_track_position", 1},
              {"MCI_command", 1}};
  for (const auto& r : rows) {
    int index = -1;
    ASSERT_TRUE(Code_Function_Find(r.name, &index)) << r.name;
    EXPECT_EQ(Code_Function_GetArgCount(index), r.argc) << r.name;
  }
}

TEST_F(AudioBuiltins, StrictArgumentsAreChecked) {
  EXPECT_EQ(Real("audio_play_sound", {0, 1}), -1.0);
  EXPECT_TRUE(LogHas(log, "Illegal argument count")) << log;
  ClearErrors();
  ScriptValue name = MakeString("sndJump");
  const ScriptValue& r = Call("audio_play_sound", {name, Value_MakeReal(1), Value_MakeReal(0)});
  EXPECT_EQ(r.real, -1.0);
  EXPECT_TRUE(LogHas(log, "Illegal argument type")) << log;
  ReleaseValue(&name);
  ClearErrors();
  Act("audio_create_stream", {5});
  EXPECT_TRUE(LogHas(log, "Illegal argument type")) << log;
  ClearErrors();
  ScriptValue missing = MakeString("no_such_music.ogg");
  EXPECT_EQ(Call("audio_create_stream", {missing}).real, -1.0);
  ReleaseValue(&missing);
}

TEST_F(AudioBuiltins, IdsRoundHalvesToEven) {
  for (int i = 0; i < 4; ++i) Real("audio_emitter_create", {});
  Act("audio_emitter_gain", {2.5, 0.5});  // emitter 2
  EXPECT_EQ(Real("audio_emitter_get_gain", {2}), 0.5);
  Act("audio_emitter_gain", {3.5, 0.25});  // emitter 4 does not exist
  EXPECT_EQ(Real("audio_emitter_get_gain", {3}), 1.0);
  EXPECT_EQ(Real("audio_emitter_get_y", {40}), 0.0);
}

TEST_F(AudioBuiltins, OlderAudioBuiltinsDoNothingUnderTheAudioSystem) {
  Act("sound_play", {3});
  Act("sound_3d_set_sound_cone", {3, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(log, "") << "no report, whatever the index";
}

TEST_F(AudioBuiltins, CdAndMediaCommands) {
  EXPECT_EQ(Real("cd_present", {}), 0.0);
  EXPECT_EQ(Real("cd_track_position", {}), 0.0);
  ScriptValue cmd = MakeString("open cdaudio");
  const ScriptValue& reply = Call("MCI_command", {cmd});
  ASSERT_EQ(reply.Kind(), VALUE_STRING);
  EXPECT_STREQ(reply.str ? reply.str : "", "");
  ReleaseValue(&cmd);
  const ScriptValue& bad = Call("MCI_command", {Value_MakeReal(3)});
  ASSERT_EQ(bad.Kind(), VALUE_STRING);
  EXPECT_TRUE(LogHas(log, "MCI_command argument 1 incorrect type expecting a String")) << log;
  EXPECT_EQ(Real("audio_music_is_playing", {}), 0.0);
}

}  // namespace
