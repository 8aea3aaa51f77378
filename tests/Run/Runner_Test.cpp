// The two executables: varnu runs its embedded data; runner loads a file
// given with -game and refuses a damaged one with a message and exit code 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Run/DataFile_Fixture.h"

namespace {

struct Result {
  int exitCode;
  std::string output;
};

Result RunProgram(const std::string& command) {
  Result r{-1, {}};
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vx_runner_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = m_dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  std::string m_dir;
};

// A game whose code all carries source, as the bare runner needs.
std::vector<uint8_t> SourceGame() {
  vxbuilder::GameDef g;
  g.header.displayName = "Source Game";
  vxbuilder::ObjectDef o;
  o.name = "objA";
  o.events.push_back({0, 0, g.AddCode("Object_objA_Create_0", std::string("x = 1;"))});
  g.objects.push_back(o);
  vxbuilder::RoomDef r;
  r.name = "rmA";
  r.instances.push_back({1, 2, 0, 0, -1});
  g.rooms.push_back(r);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
  return bytes;
}

TEST_F(RunnerTest, GameRunsItsEmbeddedDataAndPrintsTheStartUpSteps) {
  Result r = RunProgram(VX_GAME_PATH);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* step : {"varnu runner", "Get Resolution", "Do The Work", "initialise everything!",
                           "Link: every name is bound", "StartGame(): room rmPlaceholder", "objPlaceholder: create event"})
    EXPECT_NE(r.output.find(step), std::string::npos) << step << "\n" << r.output;
}

TEST_F(RunnerTest, RunnerLoadsABuilderMadeFile) {
  std::string path = Write("game.win", SourceGame());
  Result r = RunProgram(std::string(VX_RUNNER_PATH) + " -game " + path);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Game \"Source Game\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("StartGame(): room rmA"), std::string::npos) << r.output;
}

TEST_F(RunnerTest, RunnerRefusesDamagedFilesWithAMessage) {
  std::vector<uint8_t> good = SourceGame();
  std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 3));
  std::vector<uint8_t> garbage = good;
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
    Result r = RunProgram(std::string(VX_RUNNER_PATH) + " -game " + c.path);
    EXPECT_EQ(r.exitCode, 1) << c.path << "\n" << r.output;
    EXPECT_NE(r.output.find(c.path), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
  }
}

TEST_F(RunnerTest, RunnerReadsOptionsIniBesideTheData) {
  std::string path = Write("game.win", SourceGame());
  std::ofstream(m_dir + "/options.ini") << "[DEFAULT]\nDebug=1\n";
  std::string log = m_dir + "/debug.txt";
  Result r = RunProgram(std::string(VX_RUNNER_PATH) + " -game " + path + " -debugoutput " + log);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream f(log);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Do The Work"), std::string::npos) << text;
  EXPECT_NE(text.find("Options file " + m_dir + "/options.ini"), std::string::npos) << text;
}

}  // namespace
