// The test program's own folders (Test_Environment.cpp): a test program
// started with the caller's home and data folder leaves both as they were,
// though a game it runs in-process and a runner it starts write their save
// areas, and its private folders are gone once it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Builder/Builder_Game.h"
#include "Game/Game_RunFixture.h"
#include "Run/Run_Process.h"

namespace {

namespace fs = std::filesystem;

LinkTable s_none;

// A game that shows its folders and ends at once.
vxbuilder::GameDef EndingGame(const char* name) {
  vxbuilder::GameDef g;
  g.header.name = name;
  g.header.displayName = name;
  vxbuilder::ObjectDef o;
  o.name = "objA";
  o.events.push_back({0, 0, g.AddCode("Object_objA_Create_0", "game_end();")});
  g.objects.push_back(o);
  vxbuilder::RoomDef r;
  r.name = "rmA";
  r.instances.push_back({1, 2, 0, 0, -1});
  g.rooms.push_back(r);
  return g;
}

class TestFolders : public GameRunTest {
 protected:
  // In the child: a game in this process and a runner started from it.
  void Child() {
    std::printf("private home: %s\n", getenv("HOME"));
    ASSERT_TRUE(Start(EndingGame("In Process"), s_none)) << errors;
    Step(2);
    End();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vxbuilder::Builder_Write(EndingGame("Started"), &bytes, &error)) << error;
    const std::string path = folder + "/game.win";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const ProcessResult r = RunProgram(std::string(VX_RUNNER_PATH) + " -game '" + path + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(getenv("HOME")).parent_path()))
      std::printf("private file: %s\n", e.path().c_str());
  }
};

TEST_F(TestFolders, AChildTestProgramLeavesTheCallersHomeAlone) {
  if (getenv("VX_TEST_FOLDERS_CHILD")) return Child();
  const std::string home = folder + "/caller-home";
  fs::create_directories(home);
  const ProcessResult r = RunProgram(
      "env -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR HOME='" + home +
      "' VX_TEST_FOLDERS_CHILD=1 /proc/" + std::to_string(getpid()) +
      "/exe --gtest_filter=TestFolders.AChildTestProgramLeavesTheCallersHomeAlone");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const size_t at = r.output.find("private home: ");
  ASSERT_NE(at, std::string::npos) << r.output;
  const std::string privateHome = r.output.substr(at + 14, r.output.find('\n', at) - at - 14);
  // The games did write into the child's own folders.
  EXPECT_NE(privateHome, home);
  EXPECT_NE(r.output.find("In Process/playerachievementcache.dat\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Started/playerachievementcache.dat\n"), std::string::npos) << r.output;
  std::string left;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(home)) left += e.path().string() + "\n";
  EXPECT_EQ(left, "") << "written into the caller's home";
  EXPECT_FALSE(fs::exists(fs::path(privateHome).parent_path())) << "the private folders are left behind";
}

}  // namespace
