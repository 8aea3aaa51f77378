// The game's end on damaged data, run for real: the installed game (the
// program, its file-system libraries, its data folder) copied, one file of
// the data damaged, and the game played from the title into the stage with
// a recording and scripted dialog answers, then ended with Escape. A fatal
// stop of the game's own code, or Abort chosen on the error form, ends the
// process with the failure status (255); a damage the game reports and goes
// on from, and an undamaged run, end normally with status 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "InputScript/InputScript.h"
#include "Run/Run_Process.h"

namespace {

namespace fs = std::filesystem;

enum class Damage { None, CutInHalf, Replaced };

struct DamagedRun {
  const char* name;
  const char* file;  // under the data folder
  Damage damage;
  std::vector<uint8_t> bytes;  // the file's new contents (Replaced)
  const char* answers;         // the dialog answers, one a line
  int exitStatus;
  const char* seen;  // a text the run's output must hold
};
void PrintTo(const DamagedRun& run, std::ostream* out) { *out << run.name; }

// A stage file of the current version whose first record has a code no
// reader knows, then the end code.
const std::vector<uint8_t> kUnknownRecord = {0x00, 0x08, 77, 255};

const DamagedRun kRuns[] = {
    {"Undamaged", "", Damage::None, {}, "yes\n", 0, "MapDataVersion"},
    // The game's own fatal stop: show_error(text, true).
    {"StageRecordOfUnknownCode", "Map/TestStage/Area01.dat", Damage::Replaced, kUnknownRecord, "yes\n", 255,
     "FATAL ERROR\n\nIllegal Data."},
    // A refused rig is reported on the error form: Ignore goes on without the
    // rig, Abort ends the game.
    {"RigFileCutShortIgnored", "Doll/Dov/chrpart.dat", Damage::CutInHalf, {}, "yes\nignore\n", 0,
     "cut short: it does not end with its end byte"},
    {"RigFileCutShortAborted", "Doll/Dov/chrpart.dat", Damage::CutInHalf, {}, "yes\nabort\n", 255,
     "Dialog answer for error form \"Code Error\": \"abort\""},
    // A stage file or picture cut short refuses the stage with a message
    // (at each of its two reads), and the game goes on.
    {"StageFileCutShort", "Map/TestStage/Area01.dat", Damage::CutInHalf, {}, "ok\nok\n", 0,
     "it ends before its end code"},
    {"StagePictureCutShort", "Map/TestStage/ground.spr", Damage::CutInHalf, {}, "ok\nok\n", 0,
     "ground.spr: the picture cannot be read"},
};

class GameDamagedDataTest : public ::testing::TestWithParam<DamagedRun> {
 protected:
  void SetUp() override {
    char base[] = "/tmp/vx_damaged_XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    m_root = base;
  }
  void TearDown() override { fs::remove_all(m_root); }
  std::string m_root;
};

TEST_P(GameDamagedDataTest, EndsWithTheStatusOfItsEnd) {
  const DamagedRun& run = GetParam();
  const std::string install = m_root + "/varnu", home = m_root + "/home";
  fs::create_directories(install);
  fs::create_directories(home);
  fs::copy_file(VX_GAME_PATH, install + "/varnu");
  for (const char* lib : {"CVFile.so", "CVResource.so"}) fs::copy_file(std::string(VX_FS_LIBRARY_DIR) + "/" + lib, install + "/" + lib);
  fs::copy(VX_GAME_ROOT_DIR "/data", install + "/data", fs::copy_options::recursive);
  const std::string damaged = install + "/data/" + run.file;
  if (run.damage == Damage::CutInHalf) {
    ASSERT_TRUE(fs::is_regular_file(damaged)) << damaged;
    fs::resize_file(damaged, fs::file_size(damaged) / 2);
  } else if (run.damage == Damage::Replaced) {
    ASSERT_TRUE(fs::is_regular_file(damaged)) << damaged;
    std::ofstream(damaged, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(run.bytes.data()), std::streamsize(run.bytes.size()));
  }
  // Enter on the title, the answers from the character question on, a walk
  // into the stage, Escape.
  const std::string recording = m_root + "/input.rec", answers = m_root + "/answers.txt";
  std::string error;
  Code_Constant_Init();
  const bool written = vxinput::InputScript_Write("step 40\n  key down 13\nstep 41\n  key up 13\n"
                                                  "step 60\n  key down 39\nstep 80\n  key up 39\n"
                                                  "step 90\n  key down 27\nstep 91\n  key up 27\nstep 300\n",
                                                  recording, &error);
  Code_Constant_Free();
  ASSERT_TRUE(written) << error;
  std::ofstream(answers) << run.answers;
  // The helper's watchdog ends a run that would not end by itself, and says so.
  const ProcessResult r = RunProgram("cd '" + install + "' && env HOME='" + home + "' XDG_DATA_HOME='" + home +
                                     "/.local/share' ./varnu -playback '" + recording + "' -dialogs '" +
                                     answers + "'");
  EXPECT_EQ(r.exitCode, run.exitStatus) << r.output;
  EXPECT_NE(r.output.find(run.seen), std::string::npos) << run.seen << "\n" << r.output;
  // Every dialog had its answer: no end was the headless run's own.
  EXPECT_EQ(r.output.find("No answer for the"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Input playback ended"), std::string::npos) << "the game did not end before the recording did";
}

INSTANTIATE_TEST_SUITE_P(Runs, GameDamagedDataTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<DamagedRun>& info) { return std::string(info.param.name); });

}  // namespace
