// The audio built-ins called by name: the argument checks of the strict
// ones, the older system's guard, CD audio and media commands.
#include "Function/Function_Sound.h"

#include "Function/Function_TestSupport.h"
#include "Sound/Sound_TestSupport.h"

namespace {

// Fixture for calling the audio built-ins by name with the audio system selected. Act covers calls
// that give no result; calls with a value to check go through Real and Call, and reported errors
// are read from log.
class AudioBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Sound_Register();
    CommandLine_Reset();  // no "-noaudio"
    // The system is chosen before SoundSystem_Create runs. The test of the older built-ins depends
    // on this choice, since their guard looks at which system is in use.
    ASSERT_TRUE(UseAudioSystemOfOptions(true));
    SoundSystem_Create();
  }
  // A call whose result is none.
  void Act(const char* name, std::initializer_list<double> reals) {
    // All values are stored before the first pointer into the vector is taken. A push_back after
    // that could move the elements and leave ptrs dangling.
    std::vector<ScriptValue> values;
    for (double d : reals) values.push_back(Value_MakeReal(d));
    int index;
    ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    EXPECT_EQ(m_result.Kind(), VALUE_UNDEFINED) << name;
  }
  // The sound state and the loaded game data are dropped before the base fixture is torn down, the
  // reverse of the order in SetUp.
  void TearDown() override {
    Sound_Reset();
    Data_Reset();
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
  // Two arguments where three are registered: the call is refused with -1 and a count report,
  // before any type is looked at.
  EXPECT_EQ(Real("audio_play_sound", {0, 1}), -1.0);
  EXPECT_TRUE(LogHas(log, "Illegal argument count")) << log;
  ClearErrors();
  // A sound is given by its index, so its name as a text fails the type check even though the
  // count of three is right.
  ScriptValue name = MakeString("sndJump");
  const ScriptValue& r = Call("audio_play_sound", {name, Value_MakeReal(1), Value_MakeReal(0)});
  EXPECT_EQ(r.real, -1.0);
  EXPECT_TRUE(LogHas(log, "Illegal argument type")) << log;
  ReleaseValue(&name);
  // LogHas searches everything logged so far, so the log is emptied here. Otherwise the type
  // report from the call above would satisfy the next check.
  ClearErrors();
  // A number where a file name is due leaves no result, which Act checks. A well-typed name whose
  // file is missing gives -1 instead, as the call further down shows.
  Act("audio_create_stream", {5});
  EXPECT_TRUE(LogHas(log, "Illegal argument type")) << log;
  ClearErrors();
  ScriptValue missing = MakeString("no_such_music.ogg");
  EXPECT_EQ(Call("audio_create_stream", {missing}).real, -1.0);
  ReleaseValue(&missing);
}

// Runs every row through both refusals: first with one argument too few, then with the right count
// but a text in first place. Rows with minusOne set must answer -1 both times; for the others just
// the report is checked.
TEST_F(AudioBuiltins, StrictRowsOfGroupsBuffersQueuesRecordingAndSyncGroups) {
  const struct {
    const char* name;
    int argc;
    bool minusOne;  // the result is -1 before the check
  } rows[] = {
      {"audio_create_buffer_sound", 6, true}, {"audio_create_play_queue", 3, true},
      {"audio_free_play_queue", 1, false},    {"audio_queue_sound", 4, false},
      {"audio_start_recording", 1, false},    {"audio_stop_recording", 1, false},
      {"audio_get_recorder_info", 1, false},  {"audio_create_sync_group", 1, false},
      {"audio_destroy_sync_group", 1, false}, {"audio_play_in_sync_group", 2, false},
      {"audio_start_sync_group", 1, false},   {"audio_stop_sync_group", 1, false},
      {"audio_pause_sync_group", 1, false},   {"audio_resume_sync_group", 1, false},
      {"audio_sync_group_get_track_pos", 1, false}, {"audio_sync_group_is_playing", 1, false},
      {"audio_sync_group_debug", 1, false},   {"audio_group_set_gain", 3, false},
  };
  for (const auto& r : rows) {
    ClearErrors();
    // A row with argc 1 gives an empty list here, so the built-in is called with a count of 0 and
    // must not read the argument pointer.
    std::vector<ScriptValue> few(size_t(r.argc - 1), Value_MakeReal(0));
    int index = -1;
    ASSERT_TRUE(Code_Function_Find(r.name, &index)) << r.name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : few) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, int(ptrs.size()), index, ptrs.data());
    EXPECT_TRUE(LogHas(log, "Illegal argument count")) << r.name << log;
    if (r.minusOne) { EXPECT_EQ(m_result.real, -1.0) << r.name; }
    ClearErrors();
    // The count is now right, so the call gets as far as the type check. Slot 0 alone holds a
    // text, which makes it the argument that is refused.
    std::vector<ScriptValue> typed(size_t(r.argc), Value_MakeReal(0));
    typed[0] = MakeString("x");
    // The old pointers lead to the values of the short call and must go before those of the full
    // call are added.
    ptrs.clear();
    for (ScriptValue& v : typed) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, int(ptrs.size()), index, ptrs.data());
    EXPECT_TRUE(LogHas(log, "Illegal argument type")) << r.name << log;
    if (r.minusOne) { EXPECT_EQ(m_result.real, -1.0) << r.name; }
    ReleaseValue(&typed[0]);
  }
  ClearErrors();
  // Group 0 counts as loaded from the start: progress 100, loaded 1, and a request to load it
  // answers 0.
  EXPECT_EQ(Real("audio_group_load_progress", {0}), 100.0);
  EXPECT_EQ(Real("audio_group_is_loaded", {0.4}), 1.0) << "0.4 is group 0";
  EXPECT_EQ(Real("audio_group_load", {0}), 0.0);
  EXPECT_STREQ(Call("audio_group_name", {Value_MakeReal(9)}).str, "<undefined>");
  EXPECT_EQ(Real("audio_get_recorder_count", {}), 0.0);
  // Id 0 for this first group also shows that the refused calls in the loop above used up no id.
  // Group 0 exists but does not play, so its position is 0; group 3 does not exist and gives -1.
  EXPECT_EQ(Real("audio_create_sync_group", {1}), 0.0);
  EXPECT_EQ(Real("audio_sync_group_is_playing", {0}), 0.0);
  EXPECT_EQ(Real("audio_sync_group_get_track_pos", {0}), 0.0);
  EXPECT_EQ(Real("audio_sync_group_get_track_pos", {3}), -1.0);
}

TEST_F(AudioBuiltins, IdsRoundHalvesToEven) {
  // Makes emitters 0 to 3, so that id 4 is the first one missing.
  for (int i = 0; i < 4; ++i) Real("audio_emitter_create", {});
  Act("audio_emitter_gain", {2.5, 0.5});  // emitter 2
  EXPECT_EQ(Real("audio_emitter_get_gain", {2}), 0.5);
  // 3.5 rounds to 4, so emitter 3 keeps its gain of 1. Cutting the fraction off would have picked
  // emitter 3 and set it to 0.25.
  Act("audio_emitter_gain", {3.5, 0.25});  // emitter 4 does not exist
  EXPECT_EQ(Real("audio_emitter_get_gain", {3}), 1.0);
  EXPECT_EQ(Real("audio_emitter_get_y", {40}), 0.0);
}

TEST_F(AudioBuiltins, OlderAudioBuiltinsDoNothingUnderTheAudioSystem) {
  // The guard comes before any look at the index, so sound 3 need not exist for the call to pass
  // silently.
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
  // An empty reply may be held as a null pointer, which EXPECT_STREQ would not take as equal to
  // "".
  EXPECT_STREQ(reply.str ? reply.str : "", "");
  ReleaseValue(&cmd);
  // A wrong argument type is reported, yet the result is still a string, so a script can use it as
  // text either way.
  const ScriptValue& bad = Call("MCI_command", {Value_MakeReal(3)});
  ASSERT_EQ(bad.Kind(), VALUE_STRING);
  EXPECT_TRUE(LogHas(log, "MCI_command argument 1 incorrect type expecting a String")) << log;
  EXPECT_EQ(Real("audio_music_is_playing", {}), 0.0);
}

}  // namespace
