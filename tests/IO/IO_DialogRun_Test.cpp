// The dialogs in a whole headless run of the runner: answers from the file
// of "-dialogs" (or VX_DIALOG_ANSWERS), and a run that meets a dialog
// without an answer ends with a non-zero exit code (the step it is in
// finishes first), naming the prompt on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Run/Run_Process.h"

namespace {

std::vector<uint8_t> Game(const std::string& roomCode) {
  vxbuilder::GameDef g;
  g.header.displayName = "Dialog test";
  vxbuilder::ObjectDef o;
  o.name = "obj_asker";
  g.objects.push_back(o);
  vxbuilder::RoomDef room;
  room.name = "rm_ask";
  room.instances.push_back({0, 0, 0, 0, g.AddCode("RoomCC_rm_ask_0_Create", roomCode)});
  g.rooms.push_back(room);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
  return bytes;
}

std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class DialogRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vx_dialogrun_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }

  // Runs the runner headless; the exit code (-1 when it had to be killed).
  int Run(const std::string& code, const char* answers, bool throughEnvironment) {
    const std::string game = m_dir + "/game.win", answerFile = m_dir + "/answers.txt";
    const auto bytes = Game(code);
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (answers) std::ofstream(answerFile) << answers;
    pid_t pid = fork();
    if (pid == 0) {
      int out = open((m_dir + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open((m_dir + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      setenv("ASAN_OPTIONS", ChildSanitizerOptions().c_str(), 1);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
      unsetenv("VX_DIALOG_ANSWERS");
      std::vector<const char*> argv = {VX_RUNNER_PATH, "-game", game.c_str(), "-oldexec", "-noaudio"};
      if (answers && throughEnvironment) setenv("VX_DIALOG_ANSWERS", answerFile.c_str(), 1);
      if (answers && !throughEnvironment) {
        argv.push_back("-dialogs");
        argv.push_back(answerFile.c_str());
      }
      argv.push_back(nullptr);
      execv(VX_RUNNER_PATH, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    out = ReadText(m_dir + "/out.txt");
    err = ReadText(m_dir + "/err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string m_dir, out, err;
};

const char* const kAsk =
    "show_debug_message(\"name=\" + get_string(\"名前は？\", \"x\"));"
    "show_debug_message(\"sure=\" + string(show_question(\"Sure?\")));"
    "game_end();";

TEST_F(DialogRun, AnswersComeFromTheFileOfTheCommandLineOrTheEnvironment) {
  for (bool environment : {false, true}) {
    EXPECT_EQ(Run(kAsk, "カンナ\nyes\n", environment), 0) << out << err;
    EXPECT_NE(out.find("name=カンナ"), std::string::npos) << out;
    EXPECT_NE(out.find("sure=1"), std::string::npos) << out;
  }
}

TEST_F(DialogRun, AnUnansweredDialogEndsTheRunNamingThePrompt) {
  const int code = Run(kAsk, "カンナ\n", false);
  EXPECT_NE(code, 0);
  EXPECT_NE(code, -1) << "the run must not wait for an answer";
  EXPECT_NE(err.find("No answer for the question \"Sure?\""), std::string::npos) << err;
}

}  // namespace
