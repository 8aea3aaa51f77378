// The dialogs in a whole headless run of the runner: answers from the file
// of "-dialogs" (or VX_DIALOG_ANSWERS), and a run that meets a dialog
// without an answer ends with a non-zero exit code (the step it is in
// finishes first), naming the prompt on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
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

class DialogRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vx_dialogrun_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }

  // Runs the runner headless to its end: its exit code and everything it
  // printed.
  ProcessResult Run(const std::string& code, const char* answers, bool throughEnvironment) {
    const std::string game = m_dir + "/game.win", answerFile = m_dir + "/answers.txt";
    const auto bytes = Game(code);
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (answers) std::ofstream(answerFile) << answers;
    std::string command = "env -u VX_DIALOG_ANSWERS SDL_VIDEODRIVER=offscreen XDG_DATA_HOME=" + m_dir;
    if (answers && throughEnvironment) command += " VX_DIALOG_ANSWERS=" + answerFile;
    command += std::string(" ") + VX_RUNNER_PATH + " -game " + game + " -oldexec -noaudio";
    if (answers && !throughEnvironment) command += " -dialogs " + answerFile;
    return RunProgram(command);
  }

  std::string m_dir;
};

const char* const kAsk =
    "show_debug_message(\"name=\" + get_string(\"名前は？\", \"x\"));"
    "show_debug_message(\"sure=\" + string(show_question(\"Sure?\")));"
    "game_end();";

TEST_F(DialogRun, AnswersComeFromTheFileOfTheCommandLineOrTheEnvironment) {
  for (bool environment : {false, true}) {
    const ProcessResult r = Run(kAsk, "カンナ\nyes\n", environment);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("name=カンナ"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("sure=1"), std::string::npos) << r.output;
  }
}

TEST_F(DialogRun, AnUnansweredDialogEndsTheRunNamingThePrompt) {
  const ProcessResult r = Run(kAsk, "カンナ\n", false);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.exitCode, -1) << "it ends by itself";
  EXPECT_NE(r.output.find("No answer for the question \"Sure?\""), std::string::npos) << r.output;
}

}  // namespace
