/*
 * Checks where a TConsole's texts go: a file that is appended to, a capture string, and a hook,
 * set outside the console object, that takes texts of limited length. Echo to stdout is off
 * throughout.
 */
#include "Platform/Console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string g_hooked;
void Hook(const char* text) { g_hooked += text; }

}  // namespace

TEST(Console, OutputFileIsAppendedTo) {
  char tmpl[] = "/tmp/vx_console_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::path dir = tmpl;
  std::filesystem::path file = dir / "debug.txt";
  {
    std::ofstream pre(file);
    pre << "earlier\n";
  }
  TConsole c;
  c.SetEchoToStdout(false);
  ASSERT_TRUE(c.SetFile(file.c_str()));
  c.Output("step %d: %s\n", 3, "Create Window");
  std::string big(3000, 'x');
  c.Output("%s%s\n", big.c_str(), big.c_str());  // longer than the formatting buffer
  // Letting go of the file first means that all of the text is in it when ReadFile looks.
  ASSERT_TRUE(c.SetFile(nullptr));
  EXPECT_EQ(ReadFile(file), "earlier\nstep 3: Create Window\n" + big + big + "\n");
  EXPECT_FALSE(c.SetFile((dir / "missing" / "x.txt").c_str()));
  std::filesystem::remove_all(dir);
}

TEST(Console, HookGetsTextsUpTo4KB) {
  TConsole c;
  c.SetEchoToStdout(false);
  std::string captured;
  c.SetCapture(&captured);
  g_hooked.clear();
  Console_SetOutputHook(Hook);
  c.Output("hello %s\n", "world");
  std::string at(CONSOLE_HOOK_MAX_TEXT, 'a');
  // One character over the limit keeps the whole text from the hook, with no cut version, while
  // the capture still gets it.
  std::string over(CONSOLE_HOOK_MAX_TEXT + 1, 'b');
  c.Print(at.c_str());
  c.Print(over.c_str());
  Console_SetOutputHook(nullptr);
  c.Print("after\n");
  EXPECT_EQ(g_hooked, "hello world\n" + at);
  EXPECT_EQ(captured, "hello world\n" + at + over + "after\n");
  // captured is declared after c and so is destroyed first; c must not keep pointing at it.
  c.SetCapture(nullptr);
}
