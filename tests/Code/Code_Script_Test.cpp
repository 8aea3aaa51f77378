// The script tests of tests/Code/Scripts, run two ways:
// - ScriptInWorld: compiled and run in this process against the test world
//   (checks the tree interpreter and the expected outputs themselves);
// - ScriptInRunner: built into a data file and run by "runner -game FILE
//   -oldexec", comparing its user console output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Code_ScriptCase.h"
#include "Code_TestWorld.h"
#include "Platform/Console.h"
#include "Test_Wait.h"
#include "Value/Value_Error.h"

namespace {

// ---- in this process -------------------------------------------------------

// Reports that do not stop the code (the built-ins' own) go to the user
// console, which joins the output as the runner's does.
struct UserConsoleInOutput {
  explicit UserConsoleInOutput(std::string* output) {
    Value_Error_SetShowErrors(false);
    rel_csol.SetCapture(output);
  }
  ~UserConsoleInOutput() {
    rel_csol.SetCapture(nullptr);
    Value_Error_SetShowErrors(true);
  }
};

std::string RunInWorld(const ScriptCase& c, bool bytecode) {
  TestWorld world;
  UserConsoleInOutput console(&world.output);
  world.bytecode = bytecode;
  world.ClearObjects();
  for (size_t i = 0; i < c.objects.size(); ++i)
    world.AddObject(c.objects[i].name, static_cast<int32_t>(i), c.ObjectIndex(c.objects[i].parent));
  int32_t runnerObject = static_cast<int32_t>(c.objects.size());
  for (const auto& [name, count] : c.instances)
    for (int k = 0; k < count; ++k) world.AddInstance(c.ObjectIndex(name));
  for (const auto& [name, source] : c.scripts) world.AddScript(name, source);

  // As the game loads: every unit is compiled first, scripts then the rest.
  auto compileError = [&](const std::string& heading) {
    world.output += "ERROR!!! :: " + heading + "\n" + world.errorText + "\n";
  };
  for (auto& script : world.scripts) {
    world.errorFlag = false;
    if (!world.Compile(script.unit.get())) compileError("COMPILATION ERROR in Script: " + script.name);
  }
  std::vector<std::unique_ptr<TestUnit>> runs;
  for (const std::string& source : c.runs) {
    runs.push_back(std::make_unique<TestUnit>());
    runs.back()->text = source;
    world.errorFlag = false;
    if (!world.Compile(runs.back().get())) compileError("COMPILATION ERROR in code action");
  }
  for (auto& unit : runs) {
    if (world.stopped) break;  // a fatal error of the machine ends the game
    TestInstance* self = world.AddInstance(runnerObject);
    if (!unit->compiled) continue;
    ScriptValue result = Value_MakeUndefined();
    if (!world.Execute(unit.get(), self, self, &result)) world.output += "ERROR!!! :: " + world.errorText + "\n";
    ReleaseValue(&result);
  }
  return world.output;
}

class ScriptInWorld : public ::testing::TestWithParam<ScriptPath> {};

TEST_P(ScriptInWorld, OutputMatches) {
  ScriptCase c;
  std::string error;
  ASSERT_TRUE(ScriptCase_Load(GetParam().name, &c, &error, GetParam().bytecode)) << error;
  std::string output = RunInWorld(c, GetParam().bytecode);
  EXPECT_EQ(ScriptCase_Match(c.expected, output), "") << "output:\n" << output;
}

// ---- through the runner ----------------------------------------------------

std::vector<uint8_t> BuildGame(const ScriptCase& c, bool withBytecode = false) {
  vxbuilder::GameDef g;
  g.bytecode = withBytecode;
  g.header.displayName = "Script test";
  for (const ScriptCase::Object& o : c.objects) {
    vxbuilder::ObjectDef def;
    def.name = o.name;
    def.parent = c.ObjectIndex(o.parent);
    g.objects.push_back(def);
  }
  vxbuilder::ObjectDef runner;
  runner.name = "obj_script_runner";
  g.objects.push_back(runner);
  int32_t runnerObject = static_cast<int32_t>(g.objects.size()) - 1;
  for (const auto& [name, source] : c.scripts) {
    vxbuilder::ScriptDef s;
    s.name = name;
    s.code = g.AddCode("Script_" + name, source);
    g.scripts.push_back(s);
  }
  vxbuilder::RoomDef room;
  room.name = "rm_script_test";
  for (const auto& [name, count] : c.instances)
    for (int k = 0; k < count; ++k) room.instances.push_back({0, 0, c.ObjectIndex(name), 0, -1});
  for (size_t k = 0; k < c.runs.size(); ++k) {
    int32_t code = g.AddCode("RoomCC_rm_script_test_" + std::to_string(k) + "_Create", c.runs[k]);
    room.instances.push_back({0, 0, runnerObject, 0, code});
  }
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

struct RunnerResult {
  std::string output;   // the user console (-output)
  std::string console;  // everything the runner printed
};

// Runs the runner on the game until it ends, the expected output is
// complete, or the tests' watchdog runs out (a game with a frame loop does
// not end by itself).
RunnerResult RunRunner(const std::string& dir, const std::vector<uint8_t>& game,
                       const std::vector<std::string>& expected, bool oldExec = true) {
  std::string gamePath = dir + "/game.win", outPath = dir + "/output.txt", logPath = dir + "/console.txt";
  std::remove(outPath.c_str());  // "-output" appends: start each run afresh
  std::ofstream(gamePath, std::ios::binary)
      .write(reinterpret_cast<const char*>(game.data()), static_cast<std::streamsize>(game.size()));
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    if (oldExec)
      execl(VX_RUNNER_PATH, VX_RUNNER_PATH, "-game", gamePath.c_str(), "-oldexec", "-noerrors", "-output",
            outPath.c_str(), static_cast<char*>(nullptr));
    else
      execl(VX_RUNNER_PATH, VX_RUNNER_PATH, "-game", gamePath.c_str(), "-noerrors", "-output", outPath.c_str(),
            static_cast<char*>(nullptr));
    _exit(127);
  }
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    bool complete = ScriptCase_Match(expected, ReadText(outPath)).empty();
    if (complete || std::chrono::steady_clock::now() - start > kTestWatchdog) {
      if (complete) std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let trailing lines arrive
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {ReadText(outPath), ReadText(logPath)};
}

std::string Tail(const std::string& text, int lines) {
  size_t at = text.size();
  for (int n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
  return at == std::string::npos ? text : text.substr(at + 1);
}

class ScriptInRunner : public ::testing::TestWithParam<ScriptPath> {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vx_script_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
  std::string m_dir;
};

TEST_P(ScriptInRunner, OutputMatches) {
  // The runner must first be able to run interpreted code in a room: make
  // instances, compile their creation code and register show_debug_message.
  ScriptCase probe;
  probe.runs.push_back("show_debug_message(\"probe ok\")");
  probe.expected.push_back("probe ok");
  RunnerResult p = RunRunner(m_dir, BuildGame(probe), probe.expected);
  if (p.output.find("probe ok") == std::string::npos) {
    GTEST_SKIP() << "The runner cannot run script source in a room yet: it needs instances (the objects and "
                    "rooms issues), the compile of event, room and instance code at load (Object_Prepare, "
                    "Room_Prepare: CCode::Compile) and the built-in families registered at start-up "
                    "(Function_Debug_Register among them). The runner's console ends:\n"
                 << Tail(p.console, 6);
  }
  ScriptCase c;
  std::string error;
  ASSERT_TRUE(ScriptCase_Load(GetParam().name, &c, &error, GetParam().bytecode)) << error;
  RunnerResult r = RunRunner(m_dir, BuildGame(c), c.expected, !GetParam().bytecode);
  EXPECT_EQ(ScriptCase_Match(c.expected, r.output), "") << "output:\n" << r.output << "\nconsole:\n" << r.console;
}

// The bytecode cases once more with the bytecode in the data file, made by
// the builder: the same output, error reports (with their lines, from the
// file's debug information) included.
class ScriptFromDataFile : public ScriptInRunner {};

TEST_P(ScriptFromDataFile, OutputMatches) {
  ScriptCase c;
  std::string error;
  ASSERT_TRUE(ScriptCase_Load(GetParam().name, &c, &error, true)) << error;
  RunnerResult r = RunRunner(m_dir, BuildGame(c, true), c.expected, false);
  EXPECT_EQ(ScriptCase_Match(c.expected, r.output), "") << "output:\n" << r.output << "\nconsole:\n" << r.console;
}

// Scripts are compiled when the game loads, and a compile error is shown
// under the script's heading with its line and column.
TEST_F(ScriptInRunner, ScriptSourceIsCompiledAtLoad) {
  ScriptCase c;
  c.scripts.push_back({"scr_fine", "return 1"});
  c.scripts.push_back({"scr_bad", "a = 1\nx = 5 div 0.5"});
  RunnerResult r = RunRunner(m_dir, BuildGame(c), {"~ Division by 0."});
  EXPECT_EQ(ScriptCase_Match({"~ COMPILATION ERROR in Script: scr_bad", "Error in code at line 2:", "   x = 5 div 0.5",
                              "", "at position 11: Division by 0."},
                             r.output),
            "")
      << r.output << r.console;
  EXPECT_EQ(r.output.find("scr_fine"), std::string::npos) << r.output;
}

// Built-ins with optional arguments compile and run in each of their forms;
// the event and buffer constants have their values; the string helpers and
// the other-platform families are reachable; a long flat chain compiles.
TEST_F(ScriptInRunner, OptionalFormsConstantsAndFamiliesReachAGame) {
  std::string chain = "1";
  for (int i = 1; i < 1500; ++i) chain += " + 1";
  ScriptCase c;
  c.runs.push_back(
      "m = ds_map_create(16)\n"
      "ds_map_add(m, \"k\", 7)\n"
      "show_debug_message(ds_map_find_value(m, \"k\"))\n"
      "l = ds_list_create()\n"
      "ds_list_add(l, 5)\n"
      "t = ds_list_write(l)\n"
      "l2 = ds_list_create()\n"
      "ds_list_read(l2, t, 1)\n"
      "ds_list_read(l2, t)\n"
      "show_debug_message(ds_list_size(l2))\n"
      "display_set_gui_maximise()\n"
      "display_set_gui_maximise(1, 1, 0, 0)\n"
      "show_debug_message(is_real(device_mouse_x_to_gui(0)))\n"
      "show_debug_message(is_real(device_mouse_y_to_gui()))\n"
      "achievement_map_leaderboard(\"a\", \"b\")\n"
      "show_debug_message(chr(65) + chr(ord(\"z\")))\n"
      "show_debug_message(string(is_string(\"a\")) + string(is_real(\"a\")))\n"
      "b = buffer_create(16, buffer_fixed, 1)\n"
      "buffer_fill(b, 0, buffer_u8, 65, 10)\n"
      "buffer_seek(b, buffer_seek_start, 2)\n"
      "show_debug_message(buffer_read(b, buffer_u8))\n"
      "show_debug_message(string(ev_step) + \",\" + string(ev_user3) + \",\" + string(ev_draw_post) + \",\" + "
      "string(ev_system_event) + \",\" + string(buffer_text))\n"
      "show_debug_message(is_real(push_get_first_local_notification(ds_map_create())))\n"
      "show_debug_message(" + chain + ")\n"
      "show_debug_message(string(sprite_width) + \",\" + string(sprite_yoffset))\n"
      "show_debug_message(string_pos(\"cv_ttt_\", temp_directory) > 0)\n");
  c.expected = {"7", "1", "1", "1", "Az", "10", "65", "3,13,77,75,13", "1", "1500", "0,0", "1"};
  RunnerResult r = RunRunner(m_dir, BuildGame(c), c.expected);
  EXPECT_EQ(ScriptCase_Match(c.expected, r.output), "") << "output:\n" << r.output << "\nconsole:\n" << r.console;
}

// A fatal error ends the running code at once: the statement after it does
// not run.
TEST_F(ScriptInRunner, FatalErrorEndsTheScriptAtOnce) {
  ScriptCase c;
  c.runs.push_back("show_debug_message(\"before\")\nini_open(5)\nshow_debug_message(\"after the fatal error\")\n");
  RunnerResult r = RunRunner(m_dir, BuildGame(c), {"before", "~ invalid parameter"});
  EXPECT_EQ(ScriptCase_Match({"before", "~ invalid parameter"}, r.output), "") << r.output;
  EXPECT_NE(r.output.find("FATAL ERROR"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("after the fatal error"), std::string::npos) << r.output;
}

// Runaway recursion keeps the cause in the message: the call-stack prefix
// is bounded, not the cause.
TEST_F(ScriptInRunner, DeepRecursionKeepsItsCause) {
  ScriptCase c;
  c.scripts.push_back({"scr_down", "return scr_down(argument0 + 1)"});
  c.runs.push_back("scr_down(0)\nshow_debug_message(\"done\")\n");
  RunnerResult r = RunRunner(m_dir, BuildGame(c), {"~ Script calls nested too deeply."});
  EXPECT_NE(r.output.find("Script calls nested too deeply."), std::string::npos) << r.output;
}

// On the bytecode machine runaway recursion stops at the stack's limit with
// a clear error, not a crash, naming the line of the call.
TEST_F(ScriptInRunner, DeepRecursionOnTheMachineStopsAtTheStackLimit) {
  ScriptCase c;
  c.scripts.push_back({"scr_down", "var a, b;\na = argument0 + 1;\nb = a * 2;\nreturn scr_down(a) + b;\n"});
  c.runs.push_back("scr_down(0)\nshow_debug_message(\"never\")\n");
  RunnerResult r = RunRunner(m_dir, BuildGame(c), {"~ Stack overflow..."}, false);
  EXPECT_NE(r.output.find("Stack overflow..."), std::string::npos) << r.output << r.console;
  EXPECT_EQ(r.output.find("never"), std::string::npos) << r.output;
  const size_t frame = r.output.find("stack frame is\n");
  ASSERT_NE(frame, std::string::npos) << r.output;
  const std::string deepest = r.output.substr(frame + 15, r.output.find('\n', frame + 15) - frame - 15);
  EXPECT_NE(deepest.find("scr_down (line 4)"), std::string::npos) << deepest;
}

// An error on a very long line keeps its cause and position: the quoted
// line is shortened around the place instead.
TEST_F(ScriptInRunner, ErrorOnALongLineKeepsItsCause) {
  ScriptCase c;
  c.scripts.push_back({"scr_long", "a = 1;" + std::string(5000, ' ') + "x = 5 div 0.5"});
  RunnerResult r = RunRunner(m_dir, BuildGame(c), {"~ Division by 0."});
  EXPECT_NE(r.output.find("Division by 0."), std::string::npos) << r.output.substr(0, 400);
  EXPECT_NE(r.output.find("at position 5017: Division by 0."), std::string::npos) << r.output.substr(0, 400);
  EXPECT_LT(r.output.size(), 2000u);
}

// The everyday math, random and text built-ins of the core, from a game.
// The built-ins that only compute, called from the bytecode machine's
// block programs with their arguments read in place (a local's text, a
// local's array, a number, a text where a number was), and their errors in
// the middle of a loop: the output the tree interpreter gives.
TEST_F(ScriptInRunner, ComputingBuiltinsInLoopsGiveWhatTheTreeInterpreterGives) {
  ScriptCase c;
  c.runs.push_back(
      "var t, i, n, c, words, s, a, v;\n"
      "t = \"one two, three  four; five\"; n = string_length(t); words = 0; i = 1\n"
      "while (i <= n) { c = string_byte_at(t, i); if (c >= 97 && c <= 122) { while (c >= 97 && c <= 122) {"
      " i += 1; c = string_byte_at(t, i) } words += 1 } else i += 1 }\n"
      "show_debug_message(words)\n"
      "s = 0; for (i = 1; i <= 20; i += 1) s = s + sqrt(i) * floor(i / 3) + sign(i - 10) + power(i, 2)\n"
      "show_debug_message(floor(s * 1000))\n"
      "a[3] = 1; v = 0; s = 0; for (i = 0; i < 4; i += 1) { s = s + is_array(a) + is_real(v) * 10; if (i == 1) v = \"x\";"
      " if (i == 2) v = 3 }\n"
      "show_debug_message(s)\n"
      "v = 4; for (i = 0; i < 3; i += 1) { show_debug_message(string_length(v)); if (i == 0) v = \"four\" else v = 12.5 }\n"
      "s = 0; for (i = 0; i < 3; i += 1) { s = s + max(i, 1); if (i == 1) s = s + max(\"text\", 2) }\n"
      "show_debug_message(s)\n"
      "s = 0; for (i = 2; i >= -2; i -= 1) s = s + sqrt(i)\n"
      "show_debug_message(\"after \" + string(floor(s * 1000)))\n");
  c.expected = {"5", "3102919", "34", "~ string_length argument 1 incorrect type", "0", "4",
                "~ string_length argument 1 incorrect type", "0", "~ Error max(): illegal argument", "4",
                "~ sqrt: the value is negative", "~ sqrt: the value is negative", "after 2414"};
  const std::vector<uint8_t> game = BuildGame(c);
  RunnerResult tree = RunRunner(m_dir, game, c.expected, true);
  RunnerResult bytecode = RunRunner(m_dir, game, c.expected, false);
  EXPECT_NE(tree.output.find("after"), std::string::npos) << tree.output;
  // The machine's reports also name the line of the call; without those
  // lines the outputs are the same.
  std::string lines, plain;
  std::istringstream in(bytecode.output);
  for (std::string line; std::getline(in, line);) {
    if (line == "stack frame is" && std::getline(in, line)) {
      lines += line.substr(line.find("(line")) + " ";
      continue;
    }
    plain += line + "\n";
  }
  EXPECT_EQ(plain, tree.output);
  EXPECT_EQ(lines, "(line 9) (line 9) (line 10) (line 12) (line 12) ");
}

TEST_F(ScriptInRunner, EverydayMathAndTextBuiltins) {
  ScriptCase c;
  c.runs.push_back(
      "show_debug_message(floor(-2.5))\n"
      "show_debug_message(frac(3.75))\n"
      "show_debug_message(sqr(3) + sqrt(16))\n"
      "show_debug_message(power(2, 10))\n"
      "show_debug_message(round(exp(1) * 1000))\n"
      "show_debug_message(ln(1) + log2(8) + log10(1000) + logn(3, 81))\n"
      "show_debug_message(round(radtodeg(arctan2(1, 1))))\n"
      "show_debug_message(round(radtodeg(arcsin(1))))\n"
      "show_debug_message(mean(1, 2, 3, 6))\n"
      "show_debug_message(median(5, 1, 3))\n"
      "random_set_seed(42)\n"
      "a = random_range(10, 20)\n"
      "b = irandom_range(3, 1)\n"
      "show_debug_message(a >= 10 && a < 20 && b >= 1 && b <= 3)\n"
      "show_debug_message(choose(7, 7, 7))\n"
      "show_debug_message(string_upper(\"abc\") + string_lower(\"DEF\"))\n"
      "show_debug_message(string_char_at(\"héllo\", 2) + string_char_at(\"abc\", 9) + \"|\")\n"
      "show_debug_message(string_ord_at(\"A\", 1))\n"
      "show_debug_message(string_byte_at(\"A\", 1))\n"
      "show_debug_message(string_repeat(\"ab\", 3))\n"
      "show_debug_message(string_insert(\"XY\", \"abc\", 2))\n"
      "show_debug_message(string_letters(\"a1b2c3\") + string_lettersdigits(\"a-1!\"))\n"
      "show_debug_message(is_array(0))\n"
      "x = sqrt(-1)\n"
      "");
  c.expected = {"-3", "0.75", "13", "1024", "2718", "10", "45", "90", "3", "3", "1", "7", "ABCdef", "é|", "65", "65", "ababab", "aXYbc", "abca1", "0", "~ sqrt: the value is negative"};
  RunnerResult r = RunRunner(m_dir, BuildGame(c), c.expected);
  EXPECT_EQ(ScriptCase_Match(c.expected, r.output), "") << "output:\n" << r.output;
}

std::string CaseName(const ::testing::TestParamInfo<ScriptPath>& info) {
  return info.param.name + (info.param.bytecode ? "_bytecode" : "_tree");
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptInWorld, ::testing::ValuesIn(ScriptCase_Paths()), CaseName);
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptInRunner, ::testing::ValuesIn(ScriptCase_Paths()), CaseName);
std::vector<ScriptPath> BytecodePaths() {
  std::vector<ScriptPath> paths;
  for (const ScriptPath& p : ScriptCase_Paths())
    if (p.bytecode) paths.push_back(p);
  return paths;
}
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFromDataFile, ::testing::ValuesIn(BytecodePaths()), CaseName);

TEST(ScriptCaseMatch, PlainLinesContainsLinesAndErrorReports) {
  std::vector<std::string> expected = {"a", "~ boom", "b"};
  EXPECT_EQ(ScriptCase_Match(expected, "a\nERROR!!! :: x\nline with boom\nmore\nb\n"), "");
  EXPECT_NE(ScriptCase_Match(expected, "a\nstray\nERROR!!! :: boom\nb\n"), "");
  EXPECT_NE(ScriptCase_Match(expected, "a\nERROR!!! :: boom\n"), "");
  EXPECT_NE(ScriptCase_Match({"a"}, "a\nb\n"), "");
  EXPECT_EQ(ScriptCase_Match({"a"}, "a\nERROR!!! :: late\ndetail\n"), "");
}

}  // namespace
