// The game stopped between the renames of a save: the program runs in
// develop mode from a recording, opens the rig editor on Dov, adds a key
// frame to the first standing motion and saves it with Control+S; after the
// first of the motion's two files was moved in, a test-only switch kills
// the process (SIGKILL, as a crash or a power cut would), or stops it while
// the test remounts the project's file system read-only. The set on disk is
// then mixed. What the user is told and what the disk holds agree: the
// next start finds the save's record in the project folder and moves the
// rest in, and says so once in the game's message at start; after the
// remount the editor's failure message says so beforehand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "IO/IO_Mount.h"
#include "InputScript/InputScript.h"
#include "Platform/Platform_FileRoad.h"
#include "Run/Run_Process.h"

namespace {

namespace fs = std::filesystem;

std::vector<char> Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

bool Recording(const std::string& script, const std::string& path) {
  std::string error;
  Code_Constant_Init();
  const bool written = vxinput::InputScript_Write(script, path, &error);
  Code_Constant_Free();
  EXPECT_TRUE(written) << error;
  return written;
}

// Page Down opens the editor (keys by number); a click on the add button
// appends a key frame; Control+S saves the motion.
constexpr const char* kEditorScript = R"(
step 2
  key down 34
step 3
  key up 34
step 16
  mouse move 626 90
step 18
  mouse down left
step 19
  mouse up left
step 30
  key down 17
step 31
  key tap 83
step 32
  key up 17
step 60
)";

class KilledSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char base[] = "/tmp/vx_killed_XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    // The program below a folder named AppData and the project folder with
    // its develop marker: the game's own test for develop mode.
    root = base;
    local = root + "/AppData/Local";
    install = local + "/varnu";
    project = local + "/Varnu";
    dov = project + "/data/Doll/Dov";
    xdg = root + "/xdg";
    fs::create_directories(install);
    fs::create_directories(xdg);
    fs::copy_file(VX_GAME_PATH, install + "/varnu");
    for (const char* lib : {"CVFile.so", "CVResource.so"})
      fs::copy_file(std::string(VX_FS_LIBRARY_DIR) + "/" + lib, install + "/" + lib);
    editor = root + "/editor.rec";
    quiet = root + "/quiet.rec";
    answers = root + "/answers.txt";
    ASSERT_TRUE(Recording(kEditorScript, editor));
    ASSERT_TRUE(Recording("step 0\nstep 5\n", quiet));
    // The rig's name, the editor's prompt, the save dialog, then any
    // message (the editor's failure, the game's message at start).
    std::ofstream(answers) << "Dov\n\n" << dov << "/stand0.motbase\nok\nok\n";
  }
  void TearDown() override {
    mount.Unmount();
    fs::remove_all(root);
  }
  // The project folder with the game's data and the develop marker (on a
  // file system of its own when mounted first).
  void MakeProject() {
    fs::create_directories(project);
    fs::copy(VX_GAME_ROOT_DIR "/data", project + "/data", fs::copy_options::recursive);
    std::ofstream(project + "/_develop") << "";
    base0 = Bytes(dov + "/stand0.motbase");
    part0 = Bytes(dov + "/stand0.motpart");
    ASSERT_FALSE(base0.empty());
  }
  std::string Command(const std::string& recording, const char* hook, const char* after) {
    std::string env = "HOME='" + root + "' XDG_DATA_HOME='" + xdg + "' LOCALAPPDATA='" + local + "'";
    if (hook) env += std::string(" ") + hook + "=" + after;
    return "cd '" + install + "' && exec env " + env + " ./varnu -playback '" + recording + "' -dialogs '" + answers + "'";
  }
  ProcessResult Run(const std::string& recording, const char* hook = nullptr, const char* after = nullptr) {
    return RunUntil({"/bin/sh", "-c", Command(recording, hook, after)}, "Input playback ended");
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The next start finishes the move: the part file is the new one too, the
  // player is told once, nothing of the save is left.
  void NextStartFinishes(const std::vector<char>& base1) {
    ProcessResult r = Run(quiet);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string said = "Finished a save that was stopped between its renames";
    EXPECT_EQ(Count(r.output, said), 1u) << r.output;
    const std::string told = "Dialog answer for message \"前回途中で止まった保存を、起動時に完了しました。\n" + dov +
                             "/stand0.motbase\n" + dov + "/stand0.motpart\"";
    EXPECT_EQ(Count(r.output, told), 1u) << "the game's message at start says it once\n" << r.output;
    EXPECT_EQ(Bytes(dov + "/stand0.motbase"), base1);
    EXPECT_GT(Bytes(dov + "/stand0.motpart").size(), part0.size());
    for (const auto& e : fs::directory_iterator(dov))
      EXPECT_EQ(e.path().filename().string().find(".vxsave-"), std::string::npos) << e.path();
    EXPECT_FALSE(fs::exists(project + "/.vxsets"));
    // A third start has nothing to repair nor to tell.
    r = Run(quiet);
    EXPECT_EQ(r.output.find(said), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Dialog answer for message"), std::string::npos) << r.output;
  }

  std::string root, local, install, project, dov, xdg, editor, quiet, answers;
  std::vector<char> base0, part0;
  TinyMount mount;
};

TEST_F(KilledSaveTest, ASaveKilledBetweenItsRenamesIsFinishedAtTheNextStart) {
  MakeProject();
  // The save, killed after its first rename.
  ProcessResult r = Run(editor, FILESET_KILL_AFTER, "1");
  EXPECT_EQ(r.exitCode, -1) << r.output;
  EXPECT_NE(r.output.find("[Develop Mode]"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("stand0.motbase"), std::string::npos) << r.output;
  const std::vector<char> base1 = Bytes(dov + "/stand0.motbase"), part1 = Bytes(dov + "/stand0.motpart");
  EXPECT_GT(base1.size(), base0.size()) << "the base file, moved in first, is the new one";
  EXPECT_EQ(part1, part0) << "the part file is still the old one: the set is mixed";
  EXPECT_FALSE(fs::is_empty(project + "/.vxsets")) << "the set's record is kept in the project folder";
  NextStartFinishes(base1);
}

// The project's file system goes read-only between the renames: neither
// the rest of the move nor its undo can be done. The editor's failure
// message says that the next start finishes the save, and it does.
TEST_F(KilledSaveTest, ASaveStoppedByAReadOnlyRemountSaysTheNextStartFinishesIt) {
  VX_MOUNT_OR_SKIP(mount, project, 64u << 20);
  MakeProject();
  int stops = 0;
  ProcessResult r = RunUntilWithStops({"/bin/sh", "-c", Command(editor, FILESET_STOP_AFTER, "1")}, "Input playback ended",
                                      [&] {
                                        ++stops;
                                        mount.ReadOnly(true);
                                      });
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string failed = "Dialog answer for message \"保存に失敗しました。\n" + dov + "/stand0.motpart\n";
  const size_t at = r.output.find(failed);
  ASSERT_NE(at, std::string::npos) << r.output;
  const std::string message = r.output.substr(at, r.output.find("\": \"", at) - at);
  EXPECT_NE(message.find("Read-only file system\n保存は途中で止まりました。次回の起動時に残りのファイルを置き換えて、保存を完了します。"),
            std::string::npos)
      << message;
  const std::vector<char> base1 = Bytes(dov + "/stand0.motbase");
  EXPECT_GT(base1.size(), base0.size());
  EXPECT_EQ(Bytes(dov + "/stand0.motpart"), part0) << "mixed while the file system is read-only";
  mount.ReadOnly(false);
  NextStartFinishes(base1);
}

}  // namespace
