// The two executables: varnu runs its embedded data; runner loads a file
// given with -game and refuses a damaged one with a message and exit code 1.
// Both run until their window is closed (SIGTERM) and then end cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Run/DataFile_Fixture.h"
#include "Run/Run_Process.h"

namespace {

using Result = ProcessResult;

// Runs the built executables as child processes and judges them from outside, by exit status,
// printed text and files left behind. A test gets a fresh temporary folder in m_dir, builds game
// data with SourceGame, stores it there with Write and passes the returned path to the runner.
// Games that call game_end, and runs that are refused, go through RunProgram; a game that would go
// on by itself goes through RunUntil, which is given the line of output to wait for. TearDown
// removes the folder with whatever the run left in it.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal. If it fails, the fatal assertion in SetUp keeps the test body from running.
    char dir[] = "/tmp/vx_runner_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = m_dir + "/" + name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a runner can open it. An empty vector still creates a file, of length 0.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  std::string m_dir;
};

// A game whose code all carries source, as the bare runner needs.
std::vector<uint8_t> SourceGame(const char* create = "x = 1;") {
  vxbuilder::GameDef g;
  g.header.displayName = "Source Game";
  vxbuilder::ObjectDef o;
  o.name = "objA";
  // Event type 0, number 0 is the create event, so the given source runs as soon as the room makes
  // its instance.
  o.events.push_back({0, 0, g.AddCode("Object_objA_Create_0", std::string(create))});
  g.objects.push_back(o);
  vxbuilder::RoomDef r;
  r.name = "rmA";
  // The instance stands at (1, 2) and names its object by index: 0 is objA, the first one pushed.
  // Without an instance the create code would never run.
  r.instances.push_back({1, 2, 0, 0, -1});
  g.rooms.push_back(r);
  std::vector<uint8_t> bytes;
  std::string error;
  // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After a
  // failed build the caller still gets the bytes and goes on.
  EXPECT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
  return bytes;
}

// Where a text stands in the output; npos when missing.
size_t At(const std::string& output, const std::string& text) { return output.find(text); }

TEST_F(RunnerTest, GameStartsRunsItsRoomAndShutsDownInOrderWhenTheWindowCloses) {
  // No -game here: this executable brings its own data. The text waited for is the last start step
  // in the list below, so the steps before it are already printed when the run is brought to its
  // end.
  Result r = RunUntil({VX_GAME_PATH}, "StartGame(): room rmInit");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const char* const steps[] = {"varnu runner",
                               "Get Resolution",
                               "HighScore..",
                               "Create Window",
                               "Init Graphics",
                               "IO Init",
                               "Process Messages",
                               "Splash!",
                               "Start Frame",
                               "Part Create Textures",
                               "Debug Init Remote Interface",
                               "VM Init",
                               "Create Score Form",
                               "Create Error Form",
                               "Do The Work",
                               "initialise everything!",
                               "Link: every name is bound",
                               "Extension_Prepare() ",
                               "Code_Constant_Prepare()",
                               "Script_Prepare()",
                               "TimeLine_Prepare()",
                               "Object_Prepare()",
                               "Room_Prepare()",
                               "Sound_Prepare() ",
                               "InitGraphics()",
                               "StartGame()",
                               "StartGame(): room rmInit",
                               "Shutdown: IO_End",
                               "Shutdown: Network_FreeAll",
                               "Shutdown: Steam_Shutdown",
                               "Shutdown: Code_Function_Free",
                               "Shutdown: DS_FreeAll",
                               "Shutdown: Room_Free",
                               "Shutdown: Instance_FreeAll",
                               "Shutdown: Object_Free",
                               "Shutdown: ParticleSystem_ClearAll",
                               "Shutdown: Script_Free",
                               "Shutdown: Sound_FreeAll",
                               "Shutdown: Profiler_Shutdown",
                               "Shutdown: GraphicsDevice_Shutdown",
                               "Shutdown: Window_Destroy"};
  size_t last = 0;
  for (const char* step : steps) {
    // The newline keeps a step from matching the beginning of a longer line: "StartGame()" alone
    // would also be found in "StartGame(): room rmInit". Only the end is tied down, so text may
    // stand before the step on its line.
    size_t at = At(r.output, std::string(step) + "\n");
    // Fatal, because npos carried into last would make the remaining steps look out of order too.
    ASSERT_NE(at, std::string::npos) << step << "\n" << r.output;
    // Equality is allowed for the first step, which may stand at offset 0, where last begins.
    EXPECT_GE(at, last) << step << " is out of order\n" << r.output;
    last = at;
  }
}

// Code that carries only source is compiled at load and runs on the
// bytecode machine; no -oldexec is needed.
TEST_F(RunnerTest, SourceCodeRunsOnTheBytecodeMachine) {
  // The product is worked out by the game, so "bytecode 42" can only be printed by code that
  // really ran, not by an echo of the source.
  std::string path = Write("game.win", SourceGame("show_debug_message(\"bytecode \" + string(6 * 7)); game_end();"));
  Result r = RunProgram(std::string(VX_RUNNER_PATH) + " -game " + path);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("bytecode 42"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("carries source but no compiled function"), std::string::npos) << r.output;
}

TEST_F(RunnerTest, RunnerLoadsABuilderMadeFile) {
  std::string path = Write("game.win", SourceGame());
  // The default code, x = 1, never ends the game, so the run has to be ended from outside once the
  // room has started.
  Result r = RunUntil({VX_RUNNER_PATH, "-game", path, "-oldexec"}, "StartGame(): room rmA");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Game \"Source Game\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("StartGame(): room rmA"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Shutdown: Window_Destroy"), std::string::npos) << r.output;
}

TEST_F(RunnerTest, GameEndEndsTheRunCleanly) {
  std::string path = Write("game.win", SourceGame("show_debug_message(\"bye\"); game_end();"));
  Result r = RunProgram(std::string(VX_RUNNER_PATH) + " -game " + path + " -oldexec");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("bye"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Shutdown: Window_Destroy"), std::string::npos) << r.output;
}

TEST_F(RunnerTest, ProfileDumpIsWrittenIntoTheSaveAreaAtTheEnd) {
  std::string path = Write("game.win", SourceGame("show_debug_message(\"bye\"); game_end();"));
  // XDG_DATA_HOME moves the save area into the test's folder, so nothing is written to the user's
  // home and TearDown removes it all.
  Result r = RunProgram("XDG_DATA_HOME=" + m_dir + "/data " + std::string(VX_RUNNER_PATH) + " -game " + path +
                        " -profiledump prof.txt 0");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const size_t at = r.output.find("Dumping profile data to " + m_dir + "/data/");
  ASSERT_NE(at, std::string::npos) << r.output;
  const size_t end = r.output.find('\n', at);
  // 24 is the length of "Dumping profile data to ", so this cuts out the path up to the end of the
  // line. The folder the runner picks below data is thus taken from its own message.
  const std::string file = r.output.substr(at + 24, end - at - 24);
  // "/prof.txt" has 9 characters. The subtraction cannot wrap, since the text found above already
  // includes m_dir and "/data/".
  EXPECT_EQ(file.substr(file.size() - 9), "/prof.txt");
  std::ifstream in(file);
  std::string first, blank, count;
  std::getline(in, first);
  std::getline(in, blank);
  std::getline(in, count);
  EXPECT_NE(first.find(" (Win32)"), std::string::npos) << first << r.output;
  // rfind with position 0 looks only at the start of the line, so it tests for a prefix.
  EXPECT_EQ(count.rfind("Frame Count:", 0), 0u) << count;
}

// A dump path with a folder is the user's own: written there (relative to
// the current folder), never into the save area; a folder that does not
// exist fails with the path named.
TEST_F(RunnerTest, ProfileDumpWithAFolderIsWrittenWhereAsked) {
  std::string path = Write("game.win", SourceGame("show_debug_message(\"bye\"); game_end();"));
  // Only work/out is made; work/missing stays absent for the second run.
  std::filesystem::create_directories(m_dir + "/work/out");
  auto run = [&](const std::string& dump) {
    // The cd makes work the folder that relative dump paths start from, while the save area lies
    // outside it in data. A dump in the wrong one of the two can therefore be told apart.
    return RunProgram("cd " + m_dir + "/work && XDG_DATA_HOME=" + m_dir + "/data " + std::string(VX_RUNNER_PATH) +
                      " -game " + path + " -profiledump " + dump + " 0");
  };
  Result r = run("out/prof.txt");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Dumping profile data to out/prof.txt\n"), std::string::npos) << r.output;
  std::ifstream in(m_dir + "/work/out/prof.txt");
  std::string first, blank, count;
  std::getline(in, first);
  std::getline(in, blank);
  std::getline(in, count);
  EXPECT_EQ(count.rfind("Frame Count:", 0), 0u) << count << r.output;
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/data/game/out/prof.txt"));
  EXPECT_EQ(r.output.find("FAILED"), std::string::npos) << r.output;

  r = run("missing/prof.txt");
  EXPECT_NE(r.output.find("Dumping profile data to missing/prof.txt\n...FAILED to open file"), std::string::npos)
      << r.output;
  // The failed dump must not create the folder it was asked to write into.
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/work/missing"));
}

TEST_F(RunnerTest, RunnerRefusesDamagedFilesWithAMessage) {
  std::vector<uint8_t> good = SourceGame();
  // Keeps the first third of the bytes, so the file begins correctly and then stops short.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 3));
  std::vector<uint8_t> garbage = good;
  // Leaves the first 8 bytes and the length alone and changes bytes 8, 15, 22 and so on. XOR with
  // a value other than zero is sure to alter the byte it touches.
  for (size_t i = 8; i < garbage.size(); i += 7) garbage[i] ^= 0x5A;
  struct Case {
    std::string path;
    const char* expect;
  } cases[] = {
      {Write("truncated.win", truncated), "truncated"},
      {Write("garbage.win", garbage), "cannot be loaded"},
      {Write("empty.win", {}), "too short"},
      {m_dir + "/missing.win", "cannot be read"},
  };
  for (const Case& c : cases) {
    // The expected texts differ by kind of damage, so a refusal for another reason does not pass.
    Result r = RunProgram(std::string(VX_RUNNER_PATH) + " -game " + c.path);
    EXPECT_EQ(r.exitCode, 1) << c.path << "\n" << r.output;
    EXPECT_NE(r.output.find(c.path), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
  }
}

// Special files as the game data or as options.ini are refused at once
// with a message; nothing is read whole or waited on (a run that waits
// is killed by a watchdog that still leaves the test within its time).
constexpr int kRefusedAtOnceWatchdogMs = 60000;
TEST_F(RunnerTest, SpecialFilesAreRefusedAtOnce) {
  const std::string fifo = m_dir + "/fifo.win", folder = m_dir + "/folder.win", sparse = m_dir + "/sparse.win";
  // Opening a FIFO for reading normally blocks until a writer opens it, and none ever does here,
  // so a plain open would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(folder);
  // Extends an empty file to 1 GiB without writing data; where the file system supports holes it
  // takes almost no disk space. Like the endless /dev/zero, it shows whether the runner tries to
  // read everything.
  std::filesystem::resize_file(Write("sparse.win", {}), uintmax_t(1) << 30);
  for (const std::string& path : {std::string("/dev/zero"), fifo, folder, sparse}) {
    Result r = RunProgram(std::string(VX_RUNNER_PATH) + " -game " + path, kRefusedAtOnceWatchdogMs);
    EXPECT_EQ(r.exitCode, 1) << path << "\n" << r.output;
    EXPECT_NE(r.output.find("cannot be read"), std::string::npos) << r.output;
  }
  // options.ini as a FIFO or a folder: ignored, and the game starts.
  std::string game = Write("game.win", SourceGame());
  for (bool asFolder : {false, true}) {
    const std::string ini = m_dir + "/options.ini";
    // Clears the FIFO of the first turn; a folder cannot be created where it still stands.
    std::filesystem::remove_all(ini);
    if (asFolder) std::filesystem::create_directories(ini);
    else ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
    Result r = RunUntil({VX_RUNNER_PATH, "-game", game, "-oldexec"}, "StartGame(): room", kRefusedAtOnceWatchdogMs);
    EXPECT_NE(r.output.find("StartGame(): room"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Out of Memory"), std::string::npos) << r.output;
  }
  std::filesystem::remove_all(m_dir + "/options.ini");
}

// The user's files named with "@" in the working folder are left alone
// when no game loads (a missing data file), and the working folder gets no
// file of the runner's.
TEST_F(RunnerTest, NothingIsMovedOrWrittenWhenNoGameLoads) {
  const std::string work = m_dir + "/work";
  std::filesystem::create_directories(work);
  std::ofstream(work + "/john@example.com.txt") << "mail";
  // The missing file is looked for in m_dir, outside the working folder, so work holds just the
  // one file placed there.
  Result r = RunProgram("cd " + work + " && " + std::string(VX_RUNNER_PATH) + " -game " + m_dir + "/missing.win");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(work)) names.push_back(e.path().filename().string());
  // Comparing the whole listing catches both a moved file and an added one. With a single expected
  // name the unspecified order of the iterator does not matter.
  EXPECT_EQ(names, std::vector<std::string>{"john@example.com.txt"});
}

TEST_F(RunnerTest, RunnerReadsOptionsIniBesideTheData) {
  std::string path = Write("game.win", SourceGame());
  // The file lies beside game.win, and no cd is done, so the runner has to find it from the path
  // of the data and not from the working folder.
  std::ofstream(m_dir + "/options.ini") << "[DEFAULT]\nDebug=1\n";
  std::string log = m_dir + "/debug.txt";
  Result r = RunUntil({VX_RUNNER_PATH, "-game", path, "-oldexec", "-debugoutput", log}, "StartGame(): room");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream f(log);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Do The Work"), std::string::npos) << text;
  EXPECT_NE(text.find("Options file " + m_dir + "/options.ini"), std::string::npos) << text;
}

}  // namespace
