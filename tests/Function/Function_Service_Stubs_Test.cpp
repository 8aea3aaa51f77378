/*
 * Checks the built-ins for services that this platform does not offer, such as tiles, cloud saves
 * and push messages: they have to be registered, check their arguments and give fixed answers. The
 * fixture registers them and collects two text streams, log for the user console and debug for the
 * debug console, and the tests tell the two apart. Values made by S and N go through CallOwned,
 * which calls a built-in by name and then releases them. Registration writes one line to debug, so
 * tests that compare debug whole either expect that line or clear it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "Function/Function_Service.h"
#include "Function/Function_TestSupport.h"
#include "IO/IO_Async.h"
#include "IO/LoadSave.h"
#include "Support/Support_Data_Structures.h"

// Debug output goes into a member string, so the global console holds a pointer into the fixture
// from SetUp until TearDown.
class OtherPlatformBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // The save area is settled first (an earlier test may have left it for
    // another game name): its one line is not this test's.
    char path[LOADSAVE_PATH_SIZE];
    // Called for its side effect; the path is not used. It has to come before SetCapture, or the
    // line it may write would land in debug and break the exact comparisons.
    LoadSave_SavePath(path, sizeof path, "settle");
    dbg_csol.SetEchoToStdout(false);
    dbg_csol.SetCapture(&debug);
    Vexa_Functions_Register();
    Function_Win8_Register();
    // Capture is already on at this point, because this call writes a line that the tests expect
    // to find in debug.
    InitPushFunctions();
  }
  void TearDown() override {
    AchievementCache_Clear();
    DS_FreeAll();
    // Detached while debug still exists; the console would otherwise keep a pointer to a destroyed
    // string.
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    BuiltinTest::TearDown();
  }
  static ScriptValue S(const char* text) { return MakeString(text); }
  static ScriptValue N(double d) { return Value_MakeReal(d); }
  // Calls with owned arguments and releases them afterwards.
  const ScriptValue& CallOwned(const char* name, std::initializer_list<ScriptValue> args) {
    const ScriptValue& r = Call(name, args);
    // List elements are const, so the loop releases through a copy. The caller must not use its
    // arguments again afterwards.
    for (ScriptValue v : args) ReleaseValue(&v);
    return r;
  }
  // -999 stands for an unregistered name, since -1 is itself a registered count, as for
  // xboxone_fire_event.
  static int ArgCount(const char* name) {
    int index;
    if (!Code_Function_Find(name, &index)) return -999;
    return Code_Function_GetArgCount(index);
  }

  std::string debug;
};

TEST_F(OtherPlatformBuiltins, RegisteredWithTheirCounts) {
  const struct {
    const char* name;
    int argc;
  } cases[] = {
      {"achievement_login", 0}, {"Vexa_LoginAchievements", 0}, {"achievement_send_challenge", 5},
      {"achievement_map_leaderboard", 3}, {"cloud_file_save", 2}, {"ads_disable", 1}, {"Vexa_DisableAds", 0},
      {"Vexa_EnableAds", 5}, {"clickable_add_ext", 8}, {"shop_leave_rating", 4}, {"Vexa_GetPictureSprite", 0},
      {"facebook_post_message", 7}, {"openfeint_send_challenge", 3}, {"Vexa_OF_SendChallengeResult", 2},
      {"zureverivaLogin", 2}, {"immersion_play_effect", 1}, {"winphone_tile_wide_content", 2},
      {"winphone_tile_cycle_images", -1}, {"winphone_tile_background_colour", 1}, {"win8_secondarytile_pin", 8},
      {"win8_livetile_notification_end", 0}, {"push_local_notification", 4}, {"xboxone_fire_event", -1},
      {"xboxone_sprite_add_from_gamerpicture", 4}, {"extension_stubfunc_string", 0}, {"analytics_event_ext", -1},
      {"os_lock_orientation", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ArgCount(c.name), c.argc) << c.name;
  // Besides the push line, registering writes nothing to the debug console.
  EXPECT_EQ(debug, "InitPushFunctions...\n");
}

TEST_F(OtherPlatformBuiltins, FixedAnswers) {
  EXPECT_EQ(Real("xboxone_get_user_count", {}), -1);
  EXPECT_EQ(Real("xboxone_fire_event", {1, 2, 3}), -1);
  EXPECT_EQ(Real("push_get_first_local_notification", {0}), -1);
  EXPECT_EQ(Real("Vexa_GetDevice", {}), -1);
  EXPECT_EQ(Real("facebook_request_read_permissions", {0}), -1);
  EXPECT_EQ(Real("achievement_available", {}), 0);
  EXPECT_EQ(Real("extension_stubfunc_real", {}), 0);
  const ScriptValue& idle = Call("facebook_status", {});
  ASSERT_EQ(idle.Kind(), VALUE_STRING);
  EXPECT_STREQ(idle.str, "IDLE");
  const ScriptValue& user = Call("facebook_user_id", {});
  ASSERT_EQ(user.Kind(), VALUE_STRING);
  // Two kinds of empty text are told apart here: facebook_user_id gives a real empty string,
  // zureverivaIsLoaded a string value whose pointer is null. Code that reads str has to allow for
  // both.
  ASSERT_NE(user.str, nullptr);
  EXPECT_STREQ(user.str, "");
  const ScriptValue& none = Call("zureverivaIsLoaded", {});
  EXPECT_EQ(none.Kind(), VALUE_STRING);
  EXPECT_EQ(none.str, nullptr);
  EXPECT_EQ(CallOwned("openfeint_accept_challenge", {}).Kind(), VALUE_STRING);
  EXPECT_TRUE(log.empty()) << log;
  EXPECT_EQ(debug, "InitPushFunctions...\n");
}

TEST_F(OtherPlatformBuiltins, ArgumentChecksKeepThePreset) {
  // Bad calls with the texts they must log. The advertising slots refused are -1, 5 and 7, while 4
  // is accepted further down, so 4 is the last valid slot.
  const struct {
    const char* name;
    std::initializer_list<double> reals;
    const char* message;
  } cases[] = {
      {"achievement_login", {1}, "Illegal argument count"},
      {"achievement_post", {1, 2}, "Illegal argument type"},  // the name must be a string
      {"achievement_map_leaderboard", {1}, "Illegal argument count"},
      {"ads_enable", {1, 2}, "Illegal argument count"},
      {"ads_disable", {5}, "Illegal advertising slot number"},
      {"ads_disable", {-1}, "Illegal advertising slot number"},
      {"ads_move", {0, 0, 7}, "Illegal advertising slot number"},
      {"facebook_login", {1}, "Illegal argument count"},
      {"facebook_user_id", {1}, "Illegal argument count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScriptValue> args;
    for (double d : c.reals) args.push_back(N(d));
    int index;
    // index starts uninitialised, so an unknown name must stop the test before the call uses it.
    ASSERT_TRUE(Code_Function_Find(c.name, &index));
    // Filled in a second loop, once args has its final size: growing the vector can move its
    // elements and would leave earlier pointers dangling.
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : args) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    EXPECT_TRUE(LogHas(log, c.message)) << log;
    // The error is reported, but the script run goes on.
    EXPECT_FALSE(Value_Error_RunAborted());
    ClearErrors();
  }
  // The slots that exist pass.
  EXPECT_EQ(Real("ads_disable", {4}), 0);
  EXPECT_EQ(Real("achievement_map_leaderboard", {1, 2}), 0);
  EXPECT_EQ(CallOwned("achievement_post", {S("first_win"), N(100)}).real, 0);
  EXPECT_EQ(CallOwned("shop_leave_rating", {S("a"), S("b"), S("c"), S("d")}).real, 0);
  EXPECT_TRUE(log.empty()) << log;
  Call("immersion_play_effect", {});
  EXPECT_TRUE(LogHas(log, "Too few arguments to immersion_play()"));
}

// Acceptable arguments get the line saying the feature is not supported, wrong ones a usage line.
// debug is cleared between these calls because its whole contents are compared.
TEST_F(OtherPlatformBuiltins, ConsoleLines) {
  debug.clear();
  EXPECT_EQ(CallOwned("win8_share_text", {S("a"), S("b"), S("c")}).real, 0);
  EXPECT_EQ(debug, "Windows8 functionality not supported\n");
  debug.clear();
  EXPECT_EQ(Real("push_local_notification", {0, 0, 0, 0}), 0);
  EXPECT_EQ(debug, "Push notification functionality not supported on this platform\n");

  debug.clear();
  // A number is no title: the usage line replaces the unsupported line, and the answer is still 0.
  EXPECT_EQ(Real("winphone_tile_title", {1}), 0);
  EXPECT_EQ(debug, "incorrect arguments to winphone_tile_title( title )\n");
  debug.clear();
  CallOwned("winphone_tile_title", {S("Title")});
  EXPECT_EQ(debug, "Windows Phone functionality not supported on this platform\n");
  debug.clear();
  Real("winphone_tile_background_colour", {255});
  EXPECT_EQ(debug, "Windows Phone functionality not supported on this platform\n");

  debug.clear();
  // The index has to be a number; the content may be one too, as the call with 1 and 0 below
  // shows. A bad index is reported twice, as a usage line in debug and as an error in log.
  CallOwned("winphone_tile_wide_content", {N(1), S("0")});
  EXPECT_EQ(debug, "incorrect arguments to winphone_tile_wide_content( content, index )\n");
  EXPECT_TRUE(LogHas(log, "Illegal argument type"));
  ClearErrors();
  debug.clear();
  Real("winphone_tile_wide_content", {1, 0});
  EXPECT_EQ(debug, "Windows Phone functionality not supported on this platform\n");
  debug.clear();
  // Registered with -1, yet not without limits: a single argument is refused.
  Real("winphone_tile_cycle_images", {1});
  EXPECT_EQ(debug,
            "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
  EXPECT_TRUE(LogHas(log, "Illegal argument count"));
  ClearErrors();

  CallOwned("achievement_event", {S("x")});
  EXPECT_EQ(log, "Calling F_Vexa_AchievementEvent\n");  // the user console
}

TEST_F(OtherPlatformBuiltins, CloudIdsAreNotTaken) {
  // Ids handed out before: the next is not 0, which a refusal answers.
  for (int i = 0; i < 41; ++i) Async_TakeId();
  const int32_t next = Async_NextId;
  // The answer is the id the next request would get, but nothing takes it: three calls in a row
  // see the same number, and the counter is unchanged after them.
  EXPECT_EQ(CallOwned("cloud_string_save", {S("data"), S("desc")}).real, next);
  EXPECT_EQ(CallOwned("cloud_string_save", {N(1), S("desc")}).real, next);  // one string is enough
  EXPECT_EQ(Real("cloud_synchronise", {}), next);
  EXPECT_EQ(Async_NextId, next);
  EXPECT_TRUE(log.empty()) << log;
  // With two numbers neither argument is a string, so the call is refused.
  EXPECT_EQ(Real("cloud_string_save", {1, 2}), 0);
  EXPECT_TRUE(LogHas(log, "Illegal argument type"));
  debug.clear();
  EXPECT_EQ(CallOwned("cloud_file_save", {S("no_such_file.dat"), S("d")}).real, 0);
  EXPECT_EQ(debug, "ERROR!!! :: Failed to open file: no_such_file.dat\n");
}

TEST_F(OtherPlatformBuiltins, AnalyticsParameters) {
  // After the event name come pairs of a string and a number. Here "score" is followed by the
  // string "high", so the pair is malformed; below, "score" with 3 is a pair and 99 is left over.
  const ScriptValue& r = CallOwned("analytics_event_ext", {S("level"), S("score"), S("high")});
  EXPECT_EQ(r.Kind(), VALUE_STRING);
  EXPECT_TRUE(LogHas(log, "malformed analytics parameter must be string, number pair"));
  ClearErrors();
  CallOwned("analytics_event_ext", {S("level"), S("score"), N(3), N(99)});  // the odd last one is ignored
  CallOwned("analytics_event", {S("start")});
  Real("os_lock_orientation", {2});
  Real("os_powersave_enable", {1});
  EXPECT_TRUE(log.empty()) << log;
}
