// The store platform's built-ins with no back end: every one answers its
// default, argument checks still report, and the start-up writes the id
// file only for an application id above 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Data/Data_Folders.h"
#include "Data/Data_TestHeader.h"
#include "Function/Function_TestSupport.h"
#include "Function/Function_Steam.h"
#include "Run/Run_Header.h"
#include "Steam/Steam_Main.h"

namespace fs = std::filesystem;

// Fixture that sends the id file to a temporary folder of its own and captures the debug console,
// so that a test can check what start-up wrote and said.
class SteamBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    dbg_csol.SetEchoToStdout(false);
    dbg_csol.SetCapture(&debug);
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vx_steam_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    Steam_SetAppIdFolder(folder.c_str());
    // Start-up is tried once per process. Without this reset just the first test to register the
    // built-ins would see it run.
    Steam_ResetForTests();
  }
  void TearDown() override {
    Data_Reset();  // the Steam id the game's header gave
    Steam_ResetForTests();
    Steam_SetAppIdFolder(nullptr);
    fs::remove_all(folder);
    // The console holds a pointer to the debug member, so it must be detached before the fixture
    // and its string are destroyed.
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    BuiltinTest::TearDown();
  }
  std::string IdFile() const { return folder + "/steam_appid.txt"; }

  std::string debug;
  std::string folder;
};

TEST_F(SteamBuiltins, ApplicationIdZeroLoadsNothingAndWritesNothing) {
  // The id has to be set before the built-ins are registered, because Function_Steam_Register also
  // runs the start-up that reads it.
  ASSERT_TRUE(UseSteamAppId(0));
  Function_Steam_Register();
  EXPECT_FALSE(Steam_IsInitialised());
  EXPECT_FALSE(fs::exists(IdFile()));
  EXPECT_EQ(debug, "");
  // The defaults differ by built-in: the initialised query answers 0, while the user id answers
  // -1.
  EXPECT_EQ(Real("steam_initialised", {}), 0);
  EXPECT_EQ(Real("steam_get_user_steam_id", {}), -1);
}

TEST_F(SteamBuiltins, PositiveIdWritesTheIdFileAndRunsOnWithoutTheBackEnd) {
  ASSERT_TRUE(UseSteamAppId(480));
  { std::ofstream(IdFile()) << "old contents\n"; }
  Function_Steam_Register();
  // The whole file is compared in binary. It must hold the three digits and nothing else, so the
  // old contents are gone and no line end follows the id.
  std::ifstream in(IdFile(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "480");
  EXPECT_NE(debug.find("steamfile:" + IdFile() + "\n"), std::string::npos) << debug;
  EXPECT_NE(debug.find("Steam_Init\n"), std::string::npos);
  EXPECT_NE(debug.find("SteamInit failed: Error loading steam_api.dll\n"), std::string::npos);
  EXPECT_FALSE(Steam_IsInitialised());
  EXPECT_EQ(Real("steam_initialised", {}), 0);
  // Start-up is tried once per process.
  debug.clear();
  // The failed attempt above counts as the one try, so this call just logs its message, although
  // Steam_IsInitialised is still false.
  Steam_Init();
  EXPECT_EQ(debug, "Steam already initialised\n");
  // Pump and shutdown do nothing when the services are off.
  Steam_Tick();
  Steam_Shutdown();
  EXPECT_EQ(debug, "Steam already initialised\n");
}

TEST_F(SteamBuiltins, EveryBuiltinAnswersItsDefault) {
  Function_Steam_Register();
  int registered = 0;
  // Counts the table entries whose name begins with "steam_"; rfind with position 0 matches at the
  // start of the name and nowhere else. Adding or removing such a built-in means changing the
  // total below.
  for (int i = 0; i < Code_Function_Count; ++i)
    if (std::string(Code_Function_Table[i].name).rfind("steam_", 0) == 0) ++registered;
  EXPECT_EQ(registered, 74);

  ScriptValue name = MakeString("save.txt"), text = MakeString("hello"), item = Value_MakeUndefined();
  // The item id must be a 64-bit integer. Passing the real n in its place would be refused with a
  // type error, as the next test shows.
  Value_SetInt64(&item, 42);
  const ScriptValue n = Value_MakeReal(3);
  EXPECT_EQ(Real("steam_activate_overlay", {5}), -1);
  EXPECT_EQ(Real("steam_get_app_id", {}), -1);
  EXPECT_EQ(Real("steam_set_stat_avg_rate", {}), -1);  // count error leaves the default too
  ClearErrors();
  const ScriptValue& written = Call("steam_file_write", {name, text, Value_MakeReal(1000)});
  ASSERT_EQ(written.Kind(), VALUE_REAL);
  EXPECT_EQ(written.real, -1);
  for (const char* textBuiltin : {"steam_get_persona_name", "steam_file_read"}) {
    const ScriptValue& r = std::string(textBuiltin) == "steam_file_read" ? Call(textBuiltin, {name})
                                                                          : Call(textBuiltin, {});
    ASSERT_EQ(r.Kind(), VALUE_STRING) << textBuiltin;
    ASSERT_NE(r.str, nullptr) << textBuiltin;
    EXPECT_STREQ(r.str, "") << textBuiltin;
  }
  const struct {
    const char* name;
    std::initializer_list<ScriptValue> args;
  } int64Cases[] = {
      {"steam_ugc_create_query_user", {n, n, n, n}},
      {"steam_ugc_create_query_user_ex", {n, n, n, n, n, n, n}},
      {"steam_ugc_create_query_all", {n, n, n}},
      {"steam_ugc_create_query_all_ex", {n, n, n, n, n}},
      {"steam_ugc_start_item_update", {n, item}},
  };
  // These built-ins answer with a 64-bit integer, so their -1 is read from v64 and not from real.
  for (const auto& c : int64Cases) {
    const ScriptValue& r = Call(c.name, c.args);
    ASSERT_EQ(r.Kind(), VALUE_INT64) << c.name;
    EXPECT_EQ(r.v64, -1) << c.name;
  }
  // Nothing logged since the last ClearErrors means that these calls passed their argument checks,
  // so the defaults come from the missing back end and not from a refusal.
  EXPECT_EQ(log, "");
  ReleaseValue(&name);
  ReleaseValue(&text);
}

TEST_F(SteamBuiltins, ArgumentChecksReportAndKeepTheDefault) {
  Function_Steam_Register();
  // A real where a 64-bit integer is listed.
  const ScriptValue& r = Call("steam_ugc_start_item_update", {Value_MakeReal(1), Value_MakeReal(2)});
  ASSERT_EQ(r.Kind(), VALUE_INT64);
  EXPECT_EQ(r.v64, -1);
  EXPECT_TRUE(LogHas(log, "Illegal argument type")) << log;
  ClearErrors();
  // One argument too many is refused, yet the result is still an empty string and not an undefined
  // value.
  const ScriptValue& persona = Call("steam_get_persona_name", {Value_MakeReal(1)});
  ASSERT_EQ(persona.Kind(), VALUE_STRING);
  EXPECT_STREQ(persona.str, "");
  EXPECT_TRUE(LogHas(log, "Illegal argument count")) << log;
  ClearErrors();
  // steam_initialised takes no check.
  EXPECT_EQ(Real("steam_initialised", {1, 2}), 0);
  EXPECT_EQ(log, "");
}
