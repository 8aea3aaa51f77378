// The game installed in a folder its player cannot write: copied there as a
// package installs it (the program, its file-system libraries, its data),
// started from that folder by an ordinary user, it plays the title and the
// stage with every rig and stage picture found; the pictures' temporary
// copies go to a private folder of the user's, which is gone once the game
// has ended, and nothing is written into the installed folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "InputScript/InputScript.h"
#include "Run/Run_Process.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ReadOnlyInstallTest, PlaysTheTitleAndTheStageWithEveryPicture) {
  char base[] = "/tmp/vx_readonly_XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const std::string root = base, install = root + "/varnu", home = root + "/home";
  fs::create_directories(install);
  fs::create_directories(home + "/.cache");
  fs::copy_file(VX_GAME_PATH, install + "/varnu");
  for (const char* lib : {"CVFile.so", "CVResource.so"}) fs::copy_file(std::string(VX_FS_LIBRARY_DIR) + "/" + lib, install + "/" + lib);
  fs::copy(VX_GAME_ROOT_DIR "/data", install + "/data", fs::copy_options::recursive);
  // Enter on the title, "yes" to the character question (Dov), then the
  // stage plays until the recording ends.
  const std::string recording = root + "/input.rec", answers = root + "/answers.txt";
  std::string error;
  Code_Constant_Init();
  const bool written = vxinput::InputScript_Write("step 40\n  key down 13\nstep 41\n  key up 13\n"
                                                  "step 120\n  key down 39\nstep 160\n  key up 39\n",
                                                  recording, &error);
  Code_Constant_Free();
  ASSERT_TRUE(written) << error;
  std::ofstream(answers) << "yes\n";
  // An ordinary user: nobody, when the test runs as root; otherwise the
  // test's own user, with the installed folder made read-only.
  const bool asRoot = geteuid() == 0;
  std::system(("chmod -R a+rX,go-w '" + root + "'").c_str());
  if (asRoot) {
    ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown((home + "/.cache").c_str(), kNobody, kNobody), 0);
  } else {
    std::system(("chmod -R a-w '" + install + "'").c_str());
    if (access(install.c_str(), W_OK) == 0) GTEST_SKIP() << "this user can write a read-only folder";
  }
  const std::vector<std::string> before = Listing(install);
  const std::string game = "cd '" + install + "' && exec env -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME HOME='" + home +
                           "' XDG_DATA_HOME='" + home + "/.local/share' ./varnu -playback '" + recording +
                           "' -dialogs '" + answers + "'";
  std::vector<std::string> argv = {"/bin/sh", "-c", game};
  if (asRoot) argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  const ProcessResult r = RunUntil(argv, "Input playback ended");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The title, the question, the stage and its rigs.
  for (const char* seen : {"Dialog answer for question", "setupDoll(Dov)", "setupDoll(TestEnemy)", "MapDataVersion",
                           "cannot be written: the pictures' temporary copies go to", "Input playback ended"})
    EXPECT_NE(r.output.find(seen), std::string::npos) << seen << "\n" << r.output;
  // Every picture found: a missing one would have asked for a message.
  EXPECT_EQ(r.output.find("見つかりませんでした"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("No answer for the message"), std::string::npos) << r.output;
  EXPECT_EQ(Listing(install), before);
  EXPECT_TRUE(fs::is_empty(home + "/.cache")) << "the private folder is left behind";
  std::system(("chmod -R u+w '" + root + "' && rm -rf '" + root + "'").c_str());
}

}  // namespace
