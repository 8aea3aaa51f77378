// How a game run by the bare runner ends, seen from outside: its exit
// status and its report. Every fatal end exits non-zero, also one raised
// while the game ends (room end, game end, an extension's finalisation); a
// fixture whose shape was refused never ends the game; an error right after
// a statement that makes no code is reported at its own line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Run/Run_Process.h"

namespace {

using namespace vxbuilder;

constexpr int kFatalStatus = 255;  // the fatal exit code -1 as the shell sees it

class RunnerEndsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vx_ends_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }

  // Builds the game and runs it to its end (the process helper's watchdog
  // ends a hung one and says so, apart from the game's exit status).
  ProcessResult Run(GameDef& g, const std::string& options = "-noerrors") {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Builder_Write(g, &bytes, &error)) << error;
    const std::string path = m_dir + "/game.win";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return RunProgram("cd " + m_dir + " && XDG_DATA_HOME=" + m_dir + "/data " + VX_RUNNER_PATH +
                      " -game " + path + " " + options);
  }
  std::string m_dir;
};

// One object, one instance in one room; events as (type, number, source).
struct EventSource {
  int32_t type, number;
  std::string source;
};
GameDef OneObjectGame(const std::vector<EventSource>& events, bool physics = false) {
  GameDef g;
  g.header.displayName = "Ends";
  ObjectDef o;
  o.name = "objA";
  for (const EventSource& e : events)
    o.events.push_back({e.type, e.number,
                        g.AddCode("Object_objA_" + std::to_string(e.type) + "_" + std::to_string(e.number), e.source)});
  g.objects.push_back(o);
  RoomDef r;
  r.name = "rmA";
  r.physics = physics;
  r.instances.push_back({8, 8, 0, 0, -1});
  g.rooms.push_back(r);
  return g;
}

constexpr int32_t kCreate = 0, kOther = 7, kGameEnd = 3, kRoomEnd = 5;

TEST_F(RunnerEndsTest, AFatalErrorWhileTheGameEndsExitsNonZero) {
  struct Case {
    const char* name;
    int32_t number;  // the other event that fails
    const char* report;
  } cases[] = {
      {"room end", kRoomEnd, "of Other Event: Room End"},
      {"game end", kGameEnd, "of Other Event: Game End"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* path : {"-oldexec", ""}) {
      SCOPED_TRACE(*path ? "tree interpreter" : "bytecode");
      GameDef g = OneObjectGame({{kCreate, 0, "show_debug_message(\"created\"); game_end();"},
                                 {kOther, c.number, "ini_open(5);"}});
      ProcessResult r = Run(g, std::string("-noerrors ") + path);
      EXPECT_EQ(r.exitCode, kFatalStatus) << r.output;
      EXPECT_NE(r.output.find("created"), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("ERROR!!! :: FATAL ERROR in object objA"), std::string::npos) << r.output;
      EXPECT_NE(r.output.find(c.report), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("Shutdown: Window_Destroy"), std::string::npos) << "the runner still shuts down\n"
                                                                              << r.output;
    }
  }
  // The same game without the failing event ends with 0.
  GameDef fine = OneObjectGame({{kCreate, 0, "game_end();"}, {kOther, kGameEnd, "show_debug_message(\"bye\");"}});
  ProcessResult r = Run(fine);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("bye"), std::string::npos) << r.output;
}

// A fatal error in the game end event of a restart ends the process with
// the failure code: the game does not start again. (The game end event
// fails only the first time, so a game that did start again would end with
// 0 on its second turn.)
TEST_F(RunnerEndsTest, AFatalErrorWhileTheGameRestartsExitsNonZero) {
  for (const char* path : {"-oldexec", ""}) {
    SCOPED_TRACE(*path ? "tree interpreter" : "bytecode");
    GameDef g = OneObjectGame(
        {{kCreate, 0, "show_debug_message(\"created\"); if (file_exists(\"once\")) game_end(); else game_restart();"},
         {kOther, kGameEnd,
          "if (!file_exists(\"once\")) { f = file_text_open_write(\"once\"); file_text_close(f); ini_open(5); }"}});
    std::system(("rm -rf " + m_dir + "/data").c_str());
    ProcessResult r = Run(g, std::string("-noerrors ") + path);
    EXPECT_EQ(r.exitCode, kFatalStatus) << r.output;
    EXPECT_NE(r.output.find("ERROR!!! :: FATAL ERROR in object objA"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("of Other Event: Game End"), std::string::npos) << r.output;
    const size_t first = r.output.find("created");
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("created", first + 1), std::string::npos) << "the game started again\n" << r.output;
  }
}

TEST_F(RunnerEndsTest, AMissingFinalisationFunctionExitsNonZero) {
  GameDef g = OneObjectGame({{kCreate, 0, "game_end();"}});
  ExtPackageDef pkg;
  pkg.name = "Package";
  ExtFileDef lib;
  lib.fileName = "absent.dll";
  lib.final = "pkg_no_such_final";
  pkg.files = {lib};
  g.extensions.push_back(pkg);
  ProcessResult r = Run(g);
  EXPECT_EQ(r.exitCode, kFatalStatus) << r.output;
  EXPECT_NE(r.output.find("Could not locate finalization function pkg_no_such_final"), std::string::npos) << r.output;
}

// physics_fixture_set_box_shape(f, 0, 8) is refused where it is set; the
// bind of the shapeless fixture reports it and binds nothing, and the game
// goes on, with the error form answered or not shown at all.
TEST_F(RunnerEndsTest, AFixtureWhoseFirstShapeWasRefusedNeverEndsTheGame) {
  const std::string create =
      "f = physics_fixture_create();\n"
      "physics_fixture_set_density(f, 1);\n"
      "physics_fixture_set_box_shape(f, 0, 8);\n"
      "k = physics_fixture_bind(f, id);\n"
      "show_debug_message(\"bound \" + string(k));\n"
      "physics_fixture_set_box_shape(f, 4, 8);\n"
      "show_debug_message(\"then \" + string(physics_fixture_bind(f, id)));\n"
      "game_end();\n";
  std::ofstream(m_dir + "/answers.txt") << "ignore\nignore\nignore\nignore\n";
  for (const std::string& options : {std::string("-noerrors"), "-dialogs " + m_dir + "/answers.txt"}) {
    for (const char* path : {" -oldexec", ""}) {
      SCOPED_TRACE(options + path);
      GameDef g = OneObjectGame({{kCreate, 0, create}}, true);
      ProcessResult r = Run(g, options + path);
      EXPECT_EQ(r.exitCode, 0) << r.output;
      EXPECT_NE(r.output.find("physics_fixture_set_box_shape(1, 0, 8): the shape is not valid and is not set"),
                std::string::npos)
          << r.output;
      EXPECT_NE(r.output.find("The physics fixture has no shape (its shape was not valid); nothing is bound to objA"),
                std::string::npos)
          << r.output;
      EXPECT_NE(r.output.find("bound -1"), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("then 0"), std::string::npos) << "a valid shape binds afterwards\n" << r.output;
      EXPECT_EQ(r.output.find("FATAL"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("No fixture shape data present"), std::string::npos) << r.output;
    }
  }
}

// On the bytecode path (compiled at load, or carried in the data file) an
// error in the statement right after a var or globalvar is reported at its
// own line, as the tree interpreter reports it.
TEST_F(RunnerEndsTest, AnErrorAfterAVarIsReportedAtItsOwnLine) {
  struct Case {
    const char* source;
    int line;
  } cases[] = {
      {"x = 1;\nvar a;\nini_open(5);\n", 3},
      {"var a;\nini_open(5);\n", 2},
      {"globalvar g;\nini_open(5);\n", 2},
      {"var a, b;\nvar c;\n\nini_open(5);\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (bool carried : {false, true}) {
      SCOPED_TRACE(carried ? "bytecode in the data file" : "compiled at load");
      GameDef g = OneObjectGame({{kCreate, 0, c.source}});
      g.bytecode = carried;
      ProcessResult r = Run(g);
      EXPECT_EQ(r.exitCode, kFatalStatus) << r.output;
      const std::string frame = "stack frame is\nObject.objA.Create.0 (line " + std::to_string(c.line) + ")";
      EXPECT_NE(r.output.find(frame), std::string::npos) << frame << "\n" << r.output;
    }
  }
  // A script that begins with var reports its failing first statement.
  GameDef g = OneObjectGame({{kCreate, 0, "scr_bad(5);"}});
  ScriptDef s;
  s.name = "scr_bad";
  s.code = g.AddCode("Script_scr_bad", std::string("var a;\nini_open(argument0);\n"));
  g.scripts.push_back(s);
  ProcessResult r = Run(g);
  EXPECT_EQ(r.exitCode, kFatalStatus) << r.output;
  EXPECT_NE(r.output.find("Script.scr_bad (line 2)"), std::string::npos) << r.output;
}

// The files a game comes with are read beside its data file; entries of the
// included-files chunk (of a data file made elsewhere) are not read, and the
// console says so.
TEST_F(RunnerEndsTest, IncludedFilesAreReadBesideTheGameNotFromTheDataFile) {
  GameDef g = OneObjectGame({{kCreate, 0,
                              "show_debug_message(\"inside: \" + string(file_exists(\"inside.txt\")));\n"
                              "show_debug_message(\"beside: \" + string(file_exists(\"beside.txt\")));\n"
                              "game_end();\n"}});
  g.dataFiles.push_back(DataFileDef{"inside.txt", {'h', 'i'}});
  std::ofstream(m_dir + "/beside.txt") << "hi";
  ProcessResult r = Run(g);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("inside: 0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("beside: 1"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("LoadGameData: chunk DAFL skipped: included files are not read from the data file; a game "
                          "reads its files beside it\n"),
            std::string::npos)
      << r.output;
}

}  // namespace
