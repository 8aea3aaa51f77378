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
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "InputScript/InputScript.h"
#include "Run/Run_Process.h"

namespace {

namespace fs = std::filesystem;

// Garbled: every byte of the file turned (XOR 0x5A: no line is left whole);
// LinkToDevZero: the file replaced by a link to /dev/zero; Huge: the file
// made sparse and 3 GiB long (it costs no disk).
enum class Damage { None, CutInHalf, Replaced, Garbled, LinkToDevZero, Huge, PastPictureBound };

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
    // A rig's image list shorter than the pictures its parts use refuses the
    // rig, naming the list (the hero would be drawn as his shadow alone).
    {"RigImageListEmptied", "Doll/Dov/image.dat", Damage::Replaced, {}, "yes\nignore\n", 0,
     "file \"/data/Doll/Dov/image.dat\": it holds 0 pictures, but part 0 uses picture 0"},
    {"RigImageListGarbled", "Doll/Dov/image.dat", Damage::Garbled, {}, "yes\nignore\nignore\n", 0,
     "file \"/data/Doll/Dov/image.dat\": it holds 1 pictures, but part"},
    // A background list whose entries do not all load refuses the stage,
    // naming the list (the sky would be a strip of "not found" pictures).
    {"StageBackListEmptied", "Map/TestStage/Area01_back.sprlist", Damage::Replaced, {}, "yes\nok\n", 0,
     "a background names picture 0 of TestStage/Area01_back.sprlist, which holds 0"},
    {"StageBackListGarbled", "Map/TestStage/Area01_back.sprlist", Damage::Garbled, {}, "yes\nok\nok\n", 0,
     "Area01_back.sprlist: its line 1 names"},
    // Names that are not plain files, and a picture of gigabytes: refused
    // unread as damaged files, and the game goes on.
    {"RigBaseIsALinkToDevZero", "Doll/Dov/chrbase.dat", Damage::LinkToDevZero, {}, "yes\nignore\n", 0,
     "file \"/data/Doll/Dov/chrbase.dat\": not a regular file"},
    {"RigPictureOfGigabytes", "Doll/Dov/hip[a].spr", Damage::Huge, {}, "yes\nignore\n", 0,
     "file \"/data/Doll/Dov/hip[a].spr\": 3221225472 bytes, larger than the 4194304 such a file may be"},
    // A picture a byte past what a picture of the game may be (its own are
    // at most 64 KB) is not unscrambled: the stage is refused with a word,
    // and the game goes on.
    {"StagePictureJustPastItsBound", "Map/TestStage/ground.spr", Damage::PastPictureBound, {}, "ok\nok\n", 0,
     "ground.spr: 4194305 bytes, larger than the 4194304 such a file may be"},
    {"StageFileIsALinkToDevZero", "Map/TestStage/Area01.dat", Damage::LinkToDevZero, {}, "yes\nok\n", 0,
     "Area01.dat: not a regular file"},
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
  } else if (run.damage == Damage::Garbled) {
    ASSERT_TRUE(fs::is_regular_file(damaged)) << damaged;
    std::string bytes;
    {
      std::ifstream in(damaged, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (char& c : bytes) c = char(c ^ 0x5A);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  } else if (run.damage == Damage::LinkToDevZero) {
    ASSERT_TRUE(fs::remove(damaged)) << damaged;
    fs::create_symlink("/dev/zero", damaged);
  } else if (run.damage == Damage::Huge) {
    ASSERT_TRUE(fs::is_regular_file(damaged)) << damaged;
    fs::resize_file(damaged, uintmax_t{3} << 30);
  } else if (run.damage == Damage::PastPictureBound) {
    ASSERT_TRUE(fs::is_regular_file(damaged)) << damaged;
    fs::resize_file(damaged, (uintmax_t{4} << 20) + 1);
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
