// The sound resource built-ins without an audio system, and over the
// operations an audio area installs.
#include <gtest/gtest.h>

#include <string>

#include "Data/Data_TestHeader.h"
#include "Data/Data_Folders.h"
#include "Function/Function_Resource.h"
#include "Function/Function_TestSupport.h"
#include "Platform/Console.h"
#include "Run/Run_Header.h"

namespace {

class SoundBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Resource_SetSoundHooks(nullptr);  // whatever an earlier test's audio area installed
    Function_Resource_RegisterSound();
  }
  void TearDown() override {
    Data_Reset();
    Function_Resource_SetSoundHooks(nullptr);
    BuiltinTest::TearDown();
  }
};

TEST_F(SoundBuiltins, WithoutAnAudioSystemNothingExists) {
  for (bool newSystem : {true, false}) {
    SCOPED_TRACE(newSystem);
    ASSERT_TRUE(UseAudioSystemOfOptions(newSystem));
    EXPECT_EQ(Real("sound_exists", {0}), 0);
    EXPECT_STREQ(Call("sound_get_name", {Value_MakeReal(0)}).str, "<undefined>");
    EXPECT_STREQ(Call("sound_name", {Value_MakeReal(3)}).str, "<undefined>");
    EXPECT_EQ(Real("sound_get_kind", {0}), -1);
    EXPECT_EQ(Real("sound_get_preload", {0}), -1);
  }
  EXPECT_TRUE(log.empty()) << log;

  // The audio system of the options chunk: the older table's built-ins do
  // nothing and give no result.
  ASSERT_TRUE(UseAudioSystemOfOptions(true));
  ScriptValue file = MakeString("snd.wav");
  EXPECT_EQ(Call("sound_add", {file, Value_MakeReal(0), Value_MakeReal(1)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("sound_delete", {Value_MakeReal(0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("sound_replace", {Value_MakeReal(0), file, Value_MakeReal(0), Value_MakeReal(1)}).Kind(),
            VALUE_UNDEFINED);
  EXPECT_TRUE(log.empty()) << log;

  // The older system without a sound device: adding fails, the rest report.
  ASSERT_TRUE(UseAudioSystemOfOptions(false));
  EXPECT_EQ(Call("sound_add", {file, Value_MakeReal(0), Value_MakeReal(1)}).real, -1);
  EXPECT_EQ(Real("sound_delete", {0}), 0);
  EXPECT_TRUE(LogHas(log, "Trying to delete non-existing sound.")) << log;
  ClearErrors();
  EXPECT_EQ(Call("sound_replace", {Value_MakeReal(0), file, Value_MakeReal(0), Value_MakeReal(1)}).real, 0);
  EXPECT_TRUE(LogHas(log, "Trying to replace non-existing sound.")) << log;
  ReleaseValue(&file);
}

// A fake audio area: asset 1 in the audio system, older sound 2.
std::string g_calls;
bool IsAsset(int i) { return i == 1; }
const char* AssetName(int i) { return i == 1 ? "sndJump" : "<undefined>"; }
bool IsOlder(int i) { return i == 2; }
const char* OlderName(int i) { return i == 2 ? "sndOld" : "<undefined>"; }
int Kind(int) { return 3; }
void Release(int i) { g_calls += "release " + std::to_string(i) + ";"; }
bool Replace(int i, const char* file, int kind, bool preload) {
  g_calls += "replace " + std::to_string(i) + " " + file + " " + std::to_string(kind) + (preload ? " p;" : ";");
  return true;
}

TEST_F(SoundBuiltins, InstalledAudioAnswers) {
  FunctionSoundHooks hooks{};
  hooks.audioExists = IsAsset;
  hooks.audioName = AssetName;
  hooks.soundExists = IsOlder;
  hooks.soundName = OlderName;
  hooks.soundKind = Kind;
  hooks.soundRelease = Release;
  hooks.soundReplace = Replace;
  Function_Resource_SetSoundHooks(&hooks);  // the rest keep the answers of no audio system
  g_calls.clear();

  ASSERT_TRUE(UseAudioSystemOfOptions(true));
  EXPECT_EQ(Real("sound_exists", {1}), 1);
  EXPECT_EQ(Real("sound_exists", {2}), 0);
  EXPECT_STREQ(Call("sound_get_name", {Value_MakeReal(1)}).str, "sndJump");
  EXPECT_EQ(Real("sound_get_kind", {2}), 3);  // kinds always read the older table
  Call("sound_discard", {Value_MakeReal(2)});
  EXPECT_EQ(g_calls, "");

  ASSERT_TRUE(UseAudioSystemOfOptions(false));
  EXPECT_EQ(Real("sound_exists", {1}), 0);
  EXPECT_EQ(Real("sound_exists", {1.5}), 1);  // rounded, halves to even: 2
  EXPECT_STREQ(Call("sound_name", {Value_MakeReal(2)}).str, "sndOld");
  EXPECT_EQ(Real("sound_get_preload", {2}), -1);
  Call("sound_discard", {Value_MakeReal(2)});
  ScriptValue file = MakeString("new.ogg");
  EXPECT_EQ(Call("sound_replace", {Value_MakeReal(2), file, Value_MakeReal(1), Value_MakeReal(0.5)}).real, 1);
  EXPECT_EQ(g_calls, "release 2;replace 2 new.ogg 1 p;");
  EXPECT_TRUE(log.empty()) << log;
  ReleaseValue(&file);
}

}  // namespace
