// The typed-integer codec and the rig-file frame, the file-system set-up's
// project name, and the shared utility scripts, run in the started game.
#include "Files/Files_Rig.h"
#include "Game/Game_FilesFixture.h"
#include "Session/Session_CommandLine.h"

using namespace game;

VX_USE_EXTENSION(FS_file_bin_open);
VX_USE_EXTENSION(FS_file_bin_close);
VX_USE_EXTENSION(FS_file_bin_read_byte);

namespace {

class GameFilesCodecTest : public GameFilesTest {
 protected:
  cvx::Local Open(const std::string& relative, int mode) {
    CObjInstance* s = me;
    return cvx::Ext(&s, &s, vxe_FS_file_bin_open, Path(relative).c_str(), mode);
  }
  void Close(const cvx::Local& file) {
    CObjInstance* s = me;
    cvx::Ext(&s, &s, vxe_FS_file_bin_close, file);
  }
  double ReadByte(const cvx::Local& file) {
    CObjInstance* s = me;
    return Num(cvx::Ext(&s, &s, vxe_FS_file_bin_read_byte, file));
  }
  // The bytes writeBinaryValue writes for one value.
  std::vector<uint8_t> Written(double value, double selector) {
    cvx::Local file = Open("w.bin", 1);
    Run(cvx_Script_writeBinaryValue, file, value, selector);
    Close(file);
    return ReadBytes(Path("w.bin"));
  }
};

TEST_F(GameFilesCodecTest, ReadsEachWidthAndBias) {
  struct Case {
    std::vector<uint8_t> bytes;
    double selector, value;
  } cases[] = {
      {{0x12, 0x34}, 1, 4660},        {{0x00, 0x00}, 4, -2047},     {{0x07, 0xFF}, 4, 0},
      {{0x00}, 3, -127},              {{0xFF}, 0, 255},             {{0x00, 0x00, 0x01, 0x02}, 2.7, 258},
      {{0x08, 0x00, 0x00, 0x00}, 5, 1},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 2, 4294967295.0},
  };
  for (const Case& c : cases) {
    WriteBytes("r.bin", c.bytes);
    cvx::Local file = Open("r.bin", 0);
    EXPECT_EQ(Num(Run(cvx_Script_readBinaryValue, file, c.selector)), c.value) << "selector " << c.selector;
    Close(file);
  }
}

TEST_F(GameFilesCodecTest, UnknownSelectorsReadNothing) {
  WriteBytes("r.bin", {0x2A, 0x07});
  cvx::Local file = Open("r.bin", 0);
  EXPECT_EQ(Num(Run(cvx_Script_readBinaryValue, file, 6)), -99999);
  EXPECT_EQ(Num(Run(cvx_Script_readBinaryValue, file, -1)), -99999);
  EXPECT_EQ(ReadByte(file), 0x2A);  // the position did not move
  Close(file);
}

TEST_F(GameFilesCodecTest, WritesTruncateMaskAndBias) {
  struct Case {
    double value, selector;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {65536, 1, {0x00, 0x00}},   {-1, 1, {0xFF, 0xFF}},    {2.9, 1, {0x00, 0x02}},
      {-2.9, 1, {0xFF, 0xFE}},    {-127.5, 4, {0x07, 0x7F}}, {300, 0, {300 & 0xFF}},
      {-1, 5, {0x07, 0xFF, 0xFF, 0xFE}}, {-10, 4, {0x07, 0xF5}}, {5, 3, {132}},
      {1, 6, {}},                 {1, -1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.value, c.selector), c.bytes) << c.value << " selector " << c.selector;
  // -127.5 with the bias comes back as -128.
  WriteBytes("r.bin", Written(-127.5, 4));
  cvx::Local file = Open("r.bin", 0);
  EXPECT_EQ(Num(Run(cvx_Script_readBinaryValue, file, 4)), -128);
  Close(file);
}

// The frame: a base file without elements keeps every default; a frame
// without its end byte is read until the counter reaches the file size.
// A frame is read up to its end byte; a file that does not end with one
// (cut, or with bytes after it) is refused before any value is read, and so
// is a base file that gives the rig no part.
TEST_F(GameFilesCodecTest, FrameReaderStopsAtTheEndByteAndRefusesAFileWithoutIt) {
  Mkdir("data/Doll/R");
  cvx::Slot(me, instance::PartsList) = Call(vxf_ds_list_create);
  cvx::Slot(me, instance::SpriteData) = Call(vxf_ds_list_create);
  WriteBytes("data/Doll/R/chrbase.dat", {0x00, 0x00, 0x01, 0x01, 0x2C, 0xFF});
  Run(cvx_Script_readDollBaseData, "/data/Doll/R/chrbase.dat");
  EXPECT_EQ(Slot(me, instance::HPMax), 300);
  EXPECT_NE(errors.find("file \"/data/Doll/R/chrbase.dat\": it gives the rig no part"), std::string::npos) << errors;
  files::ForgetRefusal(me);
  files::ForgetReportedRefusals();  // the same refusal is reported once a run
  WriteBytes("data/Doll/R/chrbase.dat", {0x00, 0x00, 0xFF, 0x01, 0x01, 0x2C});
  errors.clear();
  Run(cvx_Script_readDollBaseData, "/data/Doll/R/chrbase.dat");
  EXPECT_EQ(Slot(me, instance::PartsNum), 0);
  EXPECT_EQ(Slot(me, instance::HPMax), 100);
  EXPECT_EQ(Slot(me, instance::MaskSprite), sprite::sprMask);
  EXPECT_EQ(Slot(me, instance::DrawInterpolation), 1);
  EXPECT_EQ(Slot(me, instance::DollScale), 1);
  EXPECT_NE(errors.find("objDollData:readDollBaseData(/data/Doll/R/chrbase.dat)"), std::string::npos) << debug << errors;
  EXPECT_NE(errors.find("file \"/data/Doll/R/chrbase.dat\": cut short: it does not end with its end byte"),
            std::string::npos) << errors;
  files::ForgetRefusal(me);
  files::ForgetReportedRefusals();  // the same refusal is reported once a run
  // No end byte: nothing is read (the reads past the end would give key 0
  // with the value 0 until the counter reached the size).
  WriteBytes("data/Doll/R/chrbase.dat", {0x00, 0x00, 0x01, 0x01, 0x2C, 0x03, 0x00, 0x00, 0x05});
  errors.clear();
  Run(cvx_Script_readDollBaseData, "/data/Doll/R/chrbase.dat");
  EXPECT_EQ(Slot(me, instance::HPMax), 100);
  EXPECT_EQ(Slot(me, instance::DrawInterpolation), 1);
  EXPECT_EQ(Slot(me, instance::PartsNum), 0);
  EXPECT_EQ(ListSize(cvx::Slot(me, instance::PartsList)), 0);
  EXPECT_NE(errors.find("cut short: it does not end with its end byte"), std::string::npos) << errors;
  files::ForgetRefusal(me);
  files::ForgetReportedRefusals();  // the same refusal is reported once a run
}

// The project name from the command line, folders cut at "\" and "/".
TEST_F(GameFilesCodecTest, ProjectNameFromTheCommandLine) {
  struct Case {
    std::vector<const char*> words;
    const char* name;
  } cases[] = {
      {{"C:\\Games\\Kite.exe"}, "Kite"},
      {{"D:\\Tools\\Runner.exe", "-game", "E:\\Work\\Kite.win"}, "Kite"},
      {{"D:\\Tools\\Runner.exe", "-game"}, "Runner"},
      {{"D:\\Tools\\Runner.exe", "-other", "E:\\Work\\Kite.win"}, "Runner"},
      {{"D:\\Tools\\runner.exe", "-game", "E:\\Work\\Kite.win"}, "runner"},
      {{"C:\\A\\my.game.exe"}, "my.game"},
      {{"C:/Games/Kite.exe"}, "Kite"},
      {{"/opt/varnu/varnu"}, "Varnu"},  // the data file's spelling of the game's name
      {{"/opt/varnu/other"}, "other"},
      {{"/opt/vx/runner", "-game", "/home/a/Kite.win"}, "Kite"},
      {{"Kite.exe"}, "Kite"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    CommandLine_SetTokens(int(c.words.size()), c.words.data());
    EXPECT_EQ(ValueText(Run(cvx_Script__guess_project_filename)), c.name) << (c.words.empty() ? "" : c.words[0]);
  }
  EXPECT_EQ(Num(Run(cvx_Script__string_rpos, "\\", "C:\\Games\\Kite.exe")), 9);
  EXPECT_EQ(Num(Run(cvx_Script__string_rpos, ".", "abc")), 3);
  EXPECT_EQ(Num(Run(cvx_Script__string_rpos, "x", "")), 0);
  EXPECT_EQ(Num(Run(cvx_Script__string_rpos, "aa", "aaa")), 2);
  EXPECT_EQ(Num(Run(cvx_Script_FS_cvfilesystem_initialize_detail)), 0);
}

// The set-up hands both libraries the runner's save area; the wrappers then
// save and load at any path through it.
TEST_F(GameFilesCodecTest, WrappersSaveAndLoadAnywhereThroughTheSaveArea) {
  const char* words[] = {"/opt/varnu/varnu"};
  CommandLine_SetTokens(1, words);
  EXPECT_EQ(Num(Run(cvx_Script__cvfilesystem_initialize, 1)), 0);
  cvx::Local buffer = Call(vxf_buffer_create, 4, 0, 1);  // buffer_fixed, alignment 1
  for (int b : {7, 8, 9, 10}) Call(vxf_buffer_write, buffer, 1, b);  // buffer_u8
  Mkdir("elsewhere");
  Run(cvx_Script__buffer_save, buffer, Path("elsewhere/a.bin").c_str());
  Run(cvx_Script__buffer_save, buffer, Path("elsewhere/b.bin").c_str());
  EXPECT_EQ(ReadBytes(Path("elsewhere/a.bin")), (std::vector<uint8_t>{7, 8, 9, 10}));
  EXPECT_EQ(ReadBytes(Path("elsewhere/b.bin")), (std::vector<uint8_t>{7, 8, 9, 10}));
  cvx::Local loaded = Run(cvx_Script__buffer_load, Path("elsewhere/a.bin").c_str());
  EXPECT_EQ(Num(Call(vxf_buffer_get_size, loaded)), 4);
  EXPECT_EQ(Num(Run(cvx_Script__buffer_load_ext, buffer, Path("elsewhere/a.bin").c_str(), 0)), 0);
  // A script index that names no script runs nothing; the save still exports.
  EXPECT_EQ(Num(Run(cvx_Script__std_save, Path("elsewhere/c.bin").c_str(), 99999)), 0);
}

TEST_F(GameFilesCodecTest, AnglesAndChoices) {
  const double diffs[][3] = {{10, 350, 20}, {350, 10, -20}, {0, 180, -180}, {180, 0, -180}, {725, 0, 5}, {-10, 10, -20}};
  for (const auto& d : diffs) EXPECT_EQ(Num(Run(cvx_Script_angle_diff, d[0], d[1])), d[2]) << d[0] << " " << d[1];
  EXPECT_EQ(Num(Run(cvx_Script_angle_diff, "a", 10)), 0);  // not a number: a difference of 0
  EXPECT_EQ(Num(Run(cvx_Script_angle_rev, 30)), 150);
  EXPECT_EQ(Num(Run(cvx_Script_angle_rev, -90)), 270);
  EXPECT_EQ(ValueText(Run(cvx_Script_tri_exp, 0.6, "x", "y")), "x");
  EXPECT_EQ(ValueText(Run(cvx_Script_tri_exp, 0.5, "x", "y")), "y");
  const std::pair<const char*, double> chars[] = {{"5a", 1}, {"-", 1}, {".", 1}, {"/", 0}, {"", 0}, {"a1", 0}};
  for (const auto& [text, is] : chars) EXPECT_EQ(Num(Run(cvx_Script_isNumChar, text)), is) << text;
  EXPECT_EQ(Num(Run(cvx_Script_count_text_file_line, "/no/such/file")), 10);
  Run(cvx_Script_outputDebugMessage, 12.5);
  EXPECT_NE(errors.find("objDollData:12.50\n"), std::string::npos) << debug << errors;
}

TEST_F(GameFilesCodecTest, ListHelpers) {
  cvx::Local list = Call(vxf_ds_list_create);
  for (int v = 1; v <= 5; ++v) Call(vxf_ds_list_add, list, v);
  EXPECT_EQ(Num(Run(cvx_Script_safe_list, list, 0)), 1);
  EXPECT_EQ(Num(Run(cvx_Script_safe_list, list, 5)), -4);
  EXPECT_EQ(Num(Run(cvx_Script_safe_list, list, -1)), -4);
  EXPECT_EQ(Num(Run(cvx_Script_ds_list_reverse, list)), 1);
  EXPECT_EQ(ValueText(Run(cvx_Script_dump_list, list)), "5,4,3,2,1,");
  cvx::Local one = Call(vxf_ds_list_create);
  Call(vxf_ds_list_add, one, "a");
  EXPECT_EQ(Num(Run(cvx_Script_ds_list_reverse, one)), 0);
  EXPECT_EQ(ValueText(Run(cvx_Script_dump_list, one)), "a,");
  cvx::Local array;
  cvx::Elem(array, 0) = "x";
  cvx::Elem(array, 1) = 2;
  EXPECT_EQ(ValueText(Run(cvx_Script_dump_array, array)), "x,2,");
  // Draw order: falling depth, equal depths in their order, -1e7 never chosen.
  auto sorted = [&](std::vector<double> depths) {
    cvx::Local ids = Call(vxf_ds_list_create);
    std::vector<double> made;
    for (double d : depths) {
      CObjInstance* inst = NewHolder();
      inst->depth = float(d);
      Call(vxf_ds_list_add, ids, inst->id);
      made.push_back(inst->id);
    }
    Run(cvx_Script_ds_list_sort_draworder, ids);
    std::vector<size_t> order;
    for (double i = 0; i < ListSize(ids); ++i) {
      double id = Num(Call(vxf_ds_list_find_value, ids, i));
      for (size_t k = 0; k < made.size(); ++k)
        if (made[k] == id) order.push_back(k);
    }
    return order;
  };
  EXPECT_EQ(sorted({5, 9, 1, 7}), (std::vector<size_t>{1, 3, 0, 2}));
  EXPECT_EQ(sorted({5, 9, 5}), (std::vector<size_t>{1, 0, 2}));
  EXPECT_EQ(sorted({-20000000, 5}), (std::vector<size_t>{0, 1}));
}

}  // namespace
