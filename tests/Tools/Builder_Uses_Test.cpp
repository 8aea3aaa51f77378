// vx_build --builtins with roots, as the build runs it: each .cpp (and .inc)
// file gets the header of the records it and the headers it includes name,
// the shared header declares none, and a file's first use of a built-in
// rewrites only that file's header, so only that file is compiled again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "Run/Run_Process.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class BuilderUses : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vx_uses_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    ASSERT_EQ(std::system(("mkdir -p " + m_dir + "/game/Lib " + m_dir + "/tests/Game").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
  void Plant(const std::string& path, const std::string& text) { std::ofstream(m_dir + "/" + path) << text; }
  ProcessResult Build() {
    return RunProgram("cd " + m_dir + " && " + VX_BUILD_PATH + " --builtins " + m_dir +
                      "/out/Game_Builtins --uses game --uses tests 2>&1");
  }
  std::string Uses(const std::string& file) { return ReadAll(m_dir + "/out/uses/" + file + ".h"); }
  // The header's modification time in nanoseconds (0 when it is missing).
  long long Written(const std::string& file) {
    struct stat st {};
    if (stat((m_dir + "/out/" + file).c_str(), &st) != 0) return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  std::string m_dir;
};

TEST_F(BuilderUses, EachFileGetsTheRecordsItAndItsHeadersName) {
  Plant("game/Lib/Lib.h", "#pragma once\ninline double Lib() { return vxv_x.value; }\n");
  Plant("game/A.cpp", "#include \"Lib/Lib.h\"\n#include \"Run/Run_GameLink.h\"\n"
                      "int a = vxf_max.value + vxf_point_distance.value;\n");
  Plant("game/B.cpp", "int b = 0;  // names nothing\n");
  // From the tests, the game's header is found below the game root; a word
  // that is no built-in is left out.
  Plant("tests/Game/T.cpp", "#  include \"Lib/Lib.h\"\n// vxf_no_such_builtin\n");
  ProcessResult r = Build();
  ASSERT_EQ(r.exitCode, 0) << r.output;

  const std::string a = Uses("game/A.cpp");
  EXPECT_NE(a.find("extern BuiltinLinkName<0, -1> vxf_max;\n"), std::string::npos) << a;
  EXPECT_NE(a.find("extern BuiltinLinkName<4, 4> vxf_point_distance;\n"), std::string::npos) << a;
  EXPECT_NE(a.find("extern LinkName vxv_x;\n"), std::string::npos) << a;
  EXPECT_EQ(Uses("game/B.cpp").find("extern"), std::string::npos);
  const std::string t = Uses("tests/Game/T.cpp");
  EXPECT_NE(t.find("extern LinkName vxv_x;\n"), std::string::npos) << t;
  EXPECT_EQ(t.find("no_such_builtin"), std::string::npos) << t;
  EXPECT_FALSE(std::ifstream(m_dir + "/out/uses/game/Lib/Lib.h.h")) << "a header is declared for its includers";

  const std::string shared = ReadAll(m_dir + "/out/Game_Builtins.h");
  EXPECT_EQ(shared.find("extern"), std::string::npos) << "the shared header declares no record";
  EXPECT_NE(shared.find("#include VX_FILE_USES"), std::string::npos);
  EXPECT_NE(ReadAll(m_dir + "/out/Game_Builtins.cpp").find("BuiltinLinkName<1, 1> vxf_random{"), std::string::npos)
      << "the source still defines every record";

  // B's first use of a built-in: B's header alone is written again.
  const long long sharedAt = Written("Game_Builtins.h"), aAt = Written("uses/game/A.cpp.h"),
                  bAt = Written("uses/game/B.cpp.h");
  ASSERT_EQ(std::system("sleep 0.05"), 0);  // a rewrite gets a later time stamp
  Plant("game/B.cpp", "int b = vxf_random.value;\n");
  r = Build();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(Uses("game/B.cpp").find("extern BuiltinLinkName<1, 1> vxf_random;\n"), std::string::npos);
  EXPECT_NE(Written("uses/game/B.cpp.h"), bAt);
  EXPECT_EQ(Written("uses/game/A.cpp.h"), aAt);
  EXPECT_EQ(Written("Game_Builtins.h"), sharedAt);
}

}  // namespace
