// The content tool: the game's pictures, sounds and music come out the same,
// byte for byte, on every run, and a broken description is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Run/Run_Process.h"

namespace {

// A file that cannot be opened reads as an empty string with no failure of its own, so a caller
// that needs the file has to check for that.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vx_content_XXXXXX";
    // mkdtemp replaces the X's inside dir itself, so dir has to be a writable array, and m_dir
    // takes the name only afterwards.
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
  // Puts the output directory and its list side by side under m_dir: out "a" gives a/ and a.list.
  // 2>&1 brings the tool's error text into output, where the tests look for the reason.
  ProcessResult Make(const std::string& in, const std::string& out) {
    return RunProgram(std::string(VX_CONTENT_PATH) + " " + in + " " + m_dir + "/" + out + " --short-music --stamp " +
                      m_dir + "/" + out + ".list 2>&1");
  }
  std::string m_dir;
};

TEST_F(ContentTest, TwoRunsGiveTheSameBytes) {
  const std::string content = VX_TEST_SOURCE_DIR "/../game/content";
  ProcessResult a = Make(content, "a"), b = Make(content, "b");
  ASSERT_EQ(a.exitCode, 0) << a.output;
  ASSERT_EQ(b.exitCode, 0) << b.output;
  std::string list = ReadAll(m_dir + "/a.list");
  ASSERT_EQ(list, ReadAll(m_dir + "/b.list"));
  std::vector<std::string> files;
  // A list of "x\ny\n" gives "x" and "y"; text after the last line break would be dropped.
  for (size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1)
    files.push_back(list.substr(at, end - at));
  // Without a lower bound, an empty list would let the loop below pass with nothing compared.
  ASSERT_GT(files.size(), 40u);
  for (const std::string& f : files) {
    std::string one = ReadAll(m_dir + "/a/" + f);
    ASSERT_FALSE(one.empty()) << f;
    // Compared inside EXPECT_TRUE so that a difference prints the file's name and not its binary
    // content.
    EXPECT_TRUE(one == ReadAll(m_dir + "/b/" + f)) << f << " differs between two runs";
  }
  // What the game reads: pictures, WAV sounds, and the music as Ogg Vorbis.
  EXPECT_EQ(ReadAll(m_dir + "/a/pictures/sprVarnuTitle.png").substr(1, 3), "PNG");
  std::string wav = ReadAll(m_dir + "/a/sounds/sndTitleDecide.wav");
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // Bytes 4 to 7 hold the RIFF size, which varies with the sound, so the check steps over them.
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  std::string ogg = ReadAll(m_dir + "/a/data/Sound/Test.ogg");
  EXPECT_EQ(ogg.substr(0, 4), "OggS");
  EXPECT_NE(ogg.find("vorbis"), std::string::npos);
}

TEST_F(ContentTest, ABrokenDescriptionIsRefusedWithItsReason) {
  const struct {
    const char* pictures;
    const char* reason;
  } kCases[] = {
      {R"({"pictures": [{"name": "a", "painter": "nope", "size": [4, 4]}]})", "no painter called \"nope\""},
      {R"({"pictures": [{"name": "a", "painter": "solid", "size": [0, 4]}]})", "out of range"},
      {R"({"pictures": [{"name": "a", "painter": "solid"}]})", "needs a size"},
      {R"({"pictures": )", "cannot be read as JSON"},
  };
  for (const auto& c : kCases) {
    std::system(("rm -rf " + m_dir + "/in && mkdir -p " + m_dir + "/in").c_str());
    std::ofstream(m_dir + "/in/pictures.json") << c.pictures;
    ProcessResult r = Make(m_dir + "/in", "out");
    // Exactly 1 tells a refusal from a crash or from a tool the shell could not start.
    EXPECT_EQ(r.exitCode, 1) << c.pictures;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
  }
}

}  // namespace
