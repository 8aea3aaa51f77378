// Whole runs of a builder-made game through the main routine, in this
// process (offscreen window): the game ends itself, restarts as a fresh
// run, or ends on a fatal error with a code that is not success. Also the
// "@" files moved at start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Base_Random.h"
#include "Builder/Builder_Game.h"
#include "Value/Value_Error.h"
#include "Value/Value_Main.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Run/Run_AtFiles.h"
#include "Run/Run_GameLink.h"
#include "Run/Run_Main.h"
#include "Run/Run_SaveLoad.h"
#include "Session/Session_State.h"
#include "Test_Environment.h"

namespace {

LinkTable s_m;
int s_turn = 0;        // runs of the game in this process
int s_steps = 0;       // steps of the current run
int s_mode = 0;        // 0 end after 3 steps; 1 restart once; 2 a fatal error;
                       // 3 restart once after drawing and setting the tolerance;
                       // 4, 5, 6 a fatal error, then the same code asks for the
                       // game's end, a restart or a room change
std::vector<bool> s_firstTurns;
std::vector<std::string> s_log;
std::vector<uint32_t> s_firstDraws;     // each run's first random draw
std::vector<double> s_startEpsilons;    // each run's comparison tolerance at its start

CVX_EVENT_IN(s_m, objMain, Create, 0) {
  ++s_turn;
  s_steps = 0;
  s_firstTurns.push_back(Run_FirstTurn);
  s_log.push_back("Create");
  s_firstDraws.push_back(Random_NextU32());
  s_startEpsilons.push_back(Compare_Epsilon);
}
CVX_EVENT_IN(s_m, objMain, Step, 0) {
  ++s_steps;
  s_log.push_back("Step");
  if (s_mode == 1 && s_turn == 1) Game_RequestRestart();
  if (s_mode == 3 && s_turn == 1) {
    for (int i = 0; i < 5; ++i) Random_NextU32();
    Compare_SetEpsilon(0.25);  // as math_set_epsilon(0.25) sets it
    Game_RequestRestart();
  }
  if (s_mode >= 2 && s_mode != 3 && s_steps == 2) {
    Code_Error_Report("the game broke", true);
    if (s_mode == 4) Game_RequestEnd();
    if (s_mode == 5) Game_RequestRestart();
    if (s_mode == 6) Run_RequestRoom(0);  // room_goto(rmMain)
  }
  if (s_steps == 3) Game_RequestEnd();
}
CVX_EVENT_IN(s_m, objMain, Other, 3) { s_log.push_back("GameEnd"); }

class RunMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_turn = s_steps = 0;
    s_firstTurns.clear();
    s_log.clear();
    s_firstDraws.clear();
    s_startEpsilons.clear();
    vxbuilder::GameDef g;
    g.header.displayName = "Main test";
    g.header.projectName = "Main project";
    vxbuilder::ObjectDef o;
    o.name = "objMain";
    o.events = {{0, 0, g.AddCode("Object_objMain_Create_0")},
                {3, 0, g.AddCode("Object_objMain_Step_0")},
                {7, 3, g.AddCode("Object_objMain_Other_3")}};
    g.objects.push_back(o);
    vxbuilder::RoomDef r;
    r.name = "rmMain";
    r.speed = 1000;
    r.instances.push_back({0, 0, 0, 0, -1});
    g.rooms.push_back(r);
    std::string error;
    ASSERT_TRUE(vxbuilder::Builder_Write(g, &m_data, &error)) << error;
    char dir[] = "/tmp/vx_main_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
  int Run() {
    GameLink link{m_data.data(), m_data.size(), 0, 0, nullptr, nullptr, &s_m};
    std::string log = m_dir + "/debug.txt";
    const char* argv[] = {"vx_tests", "-debugoutput", log.c_str(), "-noerrors"};
    int code = Run_Main(4, const_cast<char**>(argv), &link);
    std::ifstream f(log);
    m_debug.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return code;
  }
  size_t Count(const std::string& text) {
    size_t n = 0;
    for (size_t at = m_debug.find(text); at != std::string::npos; at = m_debug.find(text, at + 1)) ++n;
    return n;
  }
  std::vector<uint8_t> m_data;
  std::string m_dir, m_debug;
};

TEST_F(RunMainTest, TheGameEndsItselfAndTheRunShutsDown) {
  s_mode = 0;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(s_log, (std::vector<std::string>{"Create", "Step", "Step", "Step", "GameEnd"}));
  EXPECT_EQ(Count("StartGame()\n"), 1u);
  EXPECT_EQ(Count("Shutdown: Window_Destroy"), 1u);
  EXPECT_EQ(s_firstTurns, (std::vector<bool>{true}));
}

// A save whose writer was killed is removed at the next start from the
// game's own save area, which is named by the data's header.
TEST_F(RunMainTest, TheGamesOwnSaveAreaIsSweptOfUnfinishedSaves) {
  s_mode = 0;
  const std::string home = m_dir + "/xdg";
  const SavedEnvironment saved({"XDG_DATA_HOME"});
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  const std::string dead = std::string(GAME_SAVE_TEMP_MARK) + "999999999";
  const std::string own = home + "/Main project/slots/one.sav" + dead;
  const std::string kept = home + "/Main project/two.sav";
  for (const std::string& f : {own, kept}) {
    std::filesystem::create_directories(std::filesystem::path(f).parent_path());
    std::ofstream(f) << "partial";
  }
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(std::filesystem::exists(own));
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_EQ(Count("Removed an unfinished save: " + own), 1u) << m_debug;
}

TEST_F(RunMainTest, ARestartIsAFreshRunInTheSameProcess) {
  s_mode = 1;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(s_turn, 2);
  EXPECT_EQ(s_firstTurns, (std::vector<bool>{true, false}));
  EXPECT_EQ(s_log, (std::vector<std::string>{"Create", "Step", "GameEnd", "Create", "Step", "Step", "Step",
                                             "GameEnd"}));
  EXPECT_EQ(Count("StartGame()\n"), 2u);  // "-debugoutput" appends: both runs
  EXPECT_EQ(Count("Shutdown: Window_Destroy"), 2u);
}

// What the first run drew and set does not reach the restarted one: it
// draws the same random sequence and compares with the default tolerance.
TEST_F(RunMainTest, ARestartedRunStartsWithTheFirstRunsRandomSequenceAndTolerance) {
  s_mode = 3;
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(s_turn, 2);
  EXPECT_EQ(s_firstDraws[1], s_firstDraws[0]);
  EXPECT_EQ(s_startEpsilons, (std::vector<double>{COMPARE_EPSILON_DEFAULT, COMPARE_EPSILON_DEFAULT}));
  Compare_SetEpsilon(COMPARE_EPSILON_DEFAULT);
}

TEST_F(RunMainTest, AFatalErrorEndsTheRunWithAFailureCode) {
  // Compiled code goes on after the report until it returns: what it asks
  // for then does not turn the end into another.
  for (int mode : {2, 4, 5, 6}) {
    SCOPED_TRACE(mode);
    s_turn = s_steps = 0;
    s_log.clear();
    std::remove((m_dir + "/debug.txt").c_str());  // "-debugoutput" appends
    s_mode = mode;
    EXPECT_EQ(Run(), CODE_FATAL_EXIT_CODE);
    EXPECT_EQ(s_log, (std::vector<std::string>{"Create", "Step", "Step"}));  // no game end or new run after the error
    EXPECT_EQ(Count("Shutdown: Window_Destroy"), 1u);
  }
}

// ---- "@" files ---------------------------------------------------------------------

class AtFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vx_at_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    mkdir((m_dir + "/work").c_str(), 0777);
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir + "/work/" + name) << text; }
  std::string Read(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  std::string m_dir;
};

TEST_F(AtFilesTest, OnlyPathsInsideTheFolderAreTakenAndNothingIsReplaced) {
  Write("data@maps@one.txt", "one");      // moved, folders made
  Write("data@two.txt", "two new");       // the target exists: stays
  mkdir((m_dir + "/work/data").c_str(), 0777);
  std::ofstream(m_dir + "/work/data/two.txt") << "two old";
  Write("@etc@escape.txt", "absolute");   // refused
  Write("..@escape.txt", "up");           // refused
  Write("data@..@..@escape2.txt", "up");  // refused
  Write("data@@x.txt", "empty part");     // refused
  Write("plain.txt", "no at sign");
  symlink(m_dir.c_str(), (m_dir + "/work/link").c_str());
  Write("link@escape3.txt", "through a link");  // refused: a folder on the way is a link
  EXPECT_EQ(Run_MoveAtFiles((m_dir + "/work").c_str()), 1);
  EXPECT_EQ(Read(m_dir + "/work/data/maps/one.txt"), "one");
  EXPECT_FALSE(Exists(m_dir + "/work/data@maps@one.txt"));
  EXPECT_EQ(Read(m_dir + "/work/data/two.txt"), "two old");
  EXPECT_TRUE(Exists(m_dir + "/work/data@two.txt"));
  EXPECT_FALSE(Exists("/etc/escape.txt"));
  EXPECT_FALSE(Exists(m_dir + "/escape.txt"));
  EXPECT_FALSE(Exists(m_dir + "/escape2.txt"));
  EXPECT_FALSE(Exists(m_dir + "/escape3.txt"));
  EXPECT_TRUE(Exists(m_dir + "/work/@etc@escape.txt"));
  EXPECT_TRUE(Exists(m_dir + "/work/link@escape3.txt"));
}

}  // namespace
