// Starting programs: argument splitting, waiting for the exit status, paths
// with spaces and quotes passed intact.
#include "Platform/Platform_Process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "IO/IO_Sandbox.h"
#include "Test_Wait.h"

namespace {

TEST(ProcessArguments, SplitLikeTheOriginalCommandLine) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"\"my file.txt\" x", {"my file.txt", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
      {"\"it\"\"s\"", {"it\"s"}},
      {"C:\\dir\\ \\\\\"q\"", {"C:\\dir\\", "\\q"}},
      {"\"\"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Process_SplitArguments(c.text), c.args) << c.text;
  EXPECT_TRUE(Process_SplitArguments(nullptr).empty());
}

class Processes : public ::testing::Test {
 protected:
  // A script that writes its arguments, one per line, into out.txt of the
  // folder it runs in, and ends with the exit code of its first argument.
  std::string MakeProgram(const std::string& folder) {
    std::filesystem::create_directories(folder);
    std::string path = folder + "/show args.sh";
    Sandbox::Write(path,
                   "#!/bin/sh\n"
                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > out.txt\n"
                   "exit \"$1\"\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  Sandbox box;
};

TEST_F(Processes, WaitGivesTheExitStatus) {
  std::string program = MakeProgram(box.root + "/my tools");
  int status = -1;
  ASSERT_TRUE(File_CreateProcess(program.c_str(), "3", box.game.c_str(), true, &status));
  EXPECT_EQ(status, 3);
  EXPECT_EQ(Sandbox::Read(box.game + "/out.txt"), "3\n");  // ran in the folder given
  ASSERT_TRUE(File_CreateProcess(program.c_str(), "0", box.game.c_str(), true, &status));
  EXPECT_EQ(status, 0);
}

TEST_F(Processes, PathsWithSpacesAndQuotesArePassedIntact) {
  std::string program = MakeProgram(box.root + "/my \"odd\" tools");
  std::string params = "0 \"" + box.root + "/a dir/it's \\\"x\\\".txt\" ; $(touch pwned) | `id` *";
  int status = -1;
  ASSERT_TRUE(File_CreateProcess(program.c_str(), params.c_str(), box.game.c_str(), true, &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Sandbox::Read(box.game + "/out.txt"),
            "0\n" + box.root + "/a dir/it's \"x\".txt\n;\n$(touch\npwned)\n|\n`id`\n*\n");
  EXPECT_FALSE(Sandbox::Exists(box.game + "/pwned"));  // no shell ever saw the text

  // A quoted program inside the program text, with its own arguments.
  std::string quoted = "\"" + box.root + "/my \\\"odd\\\" tools/show args.sh\" 5";
  ASSERT_TRUE(File_CreateProcess(quoted.c_str(), "extra", box.game.c_str(), true, &status));
  EXPECT_EQ(status, 5);
  EXPECT_EQ(Sandbox::Read(box.game + "/out.txt"), "5\nextra\n");
}

TEST_F(Processes, FailuresAndBackgroundRuns) {
  EXPECT_FALSE(File_CreateProcess(nullptr, "", nullptr, true));
  EXPECT_FALSE(File_CreateProcess("", "", nullptr, true));
  EXPECT_FALSE(File_CreateProcess((box.root + "/no such program").c_str(), "", nullptr, true));
  std::string program = MakeProgram(box.root + "/bg");
  EXPECT_TRUE(File_CreateProcess(program.c_str(), "0", box.game.c_str(), false));
  WaitUntil([&] { return Sandbox::Exists(box.game + "/out.txt"); });
  EXPECT_TRUE(Sandbox::Exists(box.game + "/out.txt"));
}

}  // namespace
