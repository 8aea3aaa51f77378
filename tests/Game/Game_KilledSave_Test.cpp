// The game killed between the renames of a save, as a crash or a power cut
// would stop it: the program runs in develop mode from a recording, opens
// the rig editor on Dov, adds a key frame to the first standing motion and
// saves it with Control+S; a test-only switch kills the process (SIGKILL)
// after the first of the motion's two files was moved in. The set on disk
// is then mixed. The next start finds the save's journal and moves the
// rest in, saying so once: both files are the new ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "InputScript/InputScript.h"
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

TEST(KilledSaveTest, ASaveKilledBetweenItsRenamesIsFinishedAtTheNextStart) {
  char base[] = "/tmp/vx_killed_XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  // The program below a folder named AppData and the project folder with
  // its develop marker: the game's own test for develop mode.
  const std::string root = base, local = root + "/AppData/Local", install = local + "/varnu";
  const std::string project = local + "/Varnu", dov = project + "/data/Doll/Dov", xdg = root + "/xdg";
  fs::create_directories(install);
  fs::create_directories(xdg);
  fs::copy_file(VX_GAME_PATH, install + "/varnu");
  for (const char* lib : {"CVFile.so", "CVResource.so"})
    fs::copy_file(std::string(VX_FS_LIBRARY_DIR) + "/" + lib, install + "/" + lib);
  fs::create_directories(project);
  fs::copy(VX_GAME_ROOT_DIR "/data", project + "/data", fs::copy_options::recursive);
  std::ofstream(project + "/_develop") << "";
  const std::vector<char> base0 = Bytes(dov + "/stand0.motbase"), part0 = Bytes(dov + "/stand0.motpart");
  ASSERT_FALSE(base0.empty());
  const std::string editor = root + "/editor.rec", quiet = root + "/quiet.rec", answers = root + "/answers.txt";
  ASSERT_TRUE(Recording(kEditorScript, editor));
  ASSERT_TRUE(Recording("step 0\nstep 5\n", quiet));
  std::ofstream(answers) << "Dov\n\n" << dov << "/stand0.motbase\n";
  auto run = [&](const std::string& recording, const char* kill) {
    std::string env = "HOME='" + root + "' XDG_DATA_HOME='" + xdg + "' LOCALAPPDATA='" + local + "'";
    if (kill) env += std::string(" VX_FILESET_KILL_AFTER=") + kill;
    const std::string game = "cd '" + install + "' && exec env " + env + " ./varnu -playback '" + recording +
                             "' -dialogs '" + answers + "'";
    return RunUntil({"/bin/sh", "-c", game}, "Input playback ended");
  };

  // The save, killed after its first rename.
  ProcessResult r = run(editor, "1");
  EXPECT_EQ(r.exitCode, -1) << r.output;
  EXPECT_NE(r.output.find("[Develop Mode]"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("stand0.motbase"), std::string::npos) << r.output;
  const std::vector<char> base1 = Bytes(dov + "/stand0.motbase"), part1 = Bytes(dov + "/stand0.motpart");
  EXPECT_GT(base1.size(), base0.size()) << "the base file, moved in first, is the new one";
  EXPECT_EQ(part1, part0) << "the part file is still the old one: the set is mixed";

  // The next start finishes the move: the part file is the new one too.
  r = run(quiet, nullptr);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string said = "Finished a save that was stopped between its renames";
  ASSERT_NE(r.output.find(said), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(said, r.output.find(said) + 1), std::string::npos) << "said once";
  EXPECT_EQ(Bytes(dov + "/stand0.motbase"), base1);
  EXPECT_GT(Bytes(dov + "/stand0.motpart").size(), part0.size());
  for (const auto& e : fs::directory_iterator(dov))
    EXPECT_EQ(e.path().filename().string().find(".vxsave-"), std::string::npos) << e.path();
  EXPECT_FALSE(fs::exists(xdg + "/Varnu/.vxsets") && !fs::is_empty(xdg + "/Varnu/.vxsets"));
  // A third start has nothing to repair.
  r = run(quiet, nullptr);
  EXPECT_EQ(r.output.find(said), std::string::npos) << r.output;
  fs::remove_all(root);
}

}  // namespace
