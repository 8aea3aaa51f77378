// Whole runs driven by input recordings: a run recorded with "-record" and
// played back with "-playback" ends with the same instance state step for
// step; an input script made with vx_input_script drives keys, text and the
// mouse; a damaged recording stops the run before its first step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Run/Run_OneRoomGame.h"
#include "Run/Run_Process.h"

namespace {

// The player moves right while the right arrow is held, jumps 10 down per
// press of Space and goes to the mouse on a left click. selfDriven: the
// game presses its own keys through the window (keyboard_key_press).
std::vector<uint8_t> InputGame(bool selfDriven) {
  vxbuilder::GameDef g;
  g.header.displayName = "Input Game";
  g.header.windowWidth = 320;
  g.header.windowHeight = 240;
  vxbuilder::ObjectDef o;
  o.name = "objPlayer";
  std::string step =
      "n += 1;"
      "if (keyboard_check(vk_right)) x += 2;"
      "if (keyboard_check_pressed(vk_space)) y += 10;"
      "if (mouse_check_button_pressed(mb_left)) { x = mouse_x; y = mouse_y; }"
      "show_debug_message(\"dump \" + string(n) + \" \" + string(x) + \" \" + string(y) + \" [\" + keyboard_string + "
      "\"] \" + string(keyboard_key));"
      "if (n == 12) game_end();";
  if (selfDriven)
    step +=
        "if (n == 2) keyboard_key_press(vk_right);"
        "if (n == 6) keyboard_key_release(vk_right);"
        "if (n == 7) keyboard_key_press(vk_space);"
        "if (n == 8) keyboard_key_release(vk_space);";
  o.events.push_back({0, 0, g.AddCode("Object_objPlayer_Create_0", std::string("n = 0;"))});
  o.events.push_back({3, 0, g.AddCode("Object_objPlayer_Step_0", step)});
  g.objects.push_back(o);
  return OneRoomGame(g, "rmInput", 320, 240);
}

// The "dump" lines of a run's output.
std::vector<std::string> Dumps(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("dump ", 0) == 0) lines.push_back(line);
  return lines;
}

class RunnerInput : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vx_runinput_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string WriteGame(bool selfDriven) {
    const std::vector<uint8_t> game = InputGame(selfDriven);
    return Write(selfDriven ? "driven.win" : "game.win", std::string(game.begin(), game.end()));
  }
  ProcessResult Run(const std::string& game, const std::string& args) {
    return RunProgram(std::string(VX_RUNNER_PATH) + " -game " + game + " -oldexec " + args);
  }
  std::string m_dir;
};

TEST_F(RunnerInput, ARecordedRunPlaysBackToTheSameState) {
  const std::string game = WriteGame(true);
  const std::string rec = m_dir + "/run.rec";
  ProcessResult recorded = Run(game, "-record " + rec);
  ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
  const std::vector<std::string> first = Dumps(recorded.output);
  ASSERT_EQ(first.size(), 12u) << recorded.output;
  // The game's own key presses reached it through the window: right held
  // over steps 3 to 6, Space pressed in step 8.
  EXPECT_EQ(first[7], "dump 8 8 10 [] 32") << recorded.output;
  EXPECT_EQ(first[11], "dump 12 8 10 [] 0") << recorded.output;

  ProcessResult played = Run(game, "-playback " + rec);
  ASSERT_EQ(played.exitCode, 0) << played.output;
  EXPECT_EQ(Dumps(played.output), first) << played.output;
}

TEST_F(RunnerInput, AnInputScriptDrivesKeysTextAndTheMouse) {
  const std::string script = Write("script.txt",
                                   "# right held for two steps, then a click with text\n"
                                   "step 1\n"
                                   "  key down right\n"
                                   "step 3\n"
                                   "  key up right\n"
                                   "  mouse move 40 30\n"
                                   "  mouse click left\n"
                                   "  type \"h\xC3\xA9\"\n"
                                   "step 5\n");
  const std::string rec = m_dir + "/script.rec";
  ProcessResult tool = RunProgram(std::string(VX_INPUT_SCRIPT_PATH) + " " + script + " -o " + rec);
  ASSERT_EQ(tool.exitCode, 0) << tool.output;
  ProcessResult played = Run(WriteGame(false), "-playback " + rec);
  ASSERT_EQ(played.exitCode, 0) << played.output;
  const std::vector<std::string> dumps = Dumps(played.output);
  ASSERT_EQ(dumps.size(), 12u) << played.output;
  const std::vector<std::string> want = {"dump 1 0 0 [] 0",       "dump 2 2 0 [] 39",       "dump 3 4 0 [] 39",
                                         "dump 4 40 30 [h\xC3\xA9] 72", "dump 5 40 30 [h\xC3\xA9] 0",
                                         "dump 6 40 30 [h\xC3\xA9] 0"};
  EXPECT_EQ(std::vector<std::string>(dumps.begin(), dumps.begin() + 6), want);
  // Then live input (none here) carries on from the replayed state.
  EXPECT_EQ(dumps[11], "dump 12 40 30 [h\xC3\xA9] 0");
  EXPECT_NE(played.output.find("Input playback ended; live input resumes"), std::string::npos);

  // A script the tool cannot read writes nothing and says where.
  ProcessResult bad = RunProgram(std::string(VX_INPUT_SCRIPT_PATH) + " " + Write("bad.txt", "step 0\nkey down ?!\n") +
                                 " -o " + m_dir + "/bad.rec");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.output.find("line 2: unknown key \"?!\""), std::string::npos) << bad.output;
}

TEST_F(RunnerInput, ADamagedRecordingStopsTheRunBeforeItsFirstStep) {
  const std::string rec = Write("damaged.rec", "a text file, not a recording");
  ProcessResult r = Run(WriteGame(false), "-playback " + rec);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("Input playback: " + rec + ": not an input recording"), std::string::npos) << r.output;
  EXPECT_TRUE(Dumps(r.output).empty()) << r.output;
}

}  // namespace
