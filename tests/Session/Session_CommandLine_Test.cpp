// Splitting the command line into tokens and reading the switches.
#include <gtest/gtest.h>

#include <string>

#include "Session/Session_CommandLine.h"

namespace {

TEST(CommandLine, SplitsAtControlBytesWithQuotesGrouping) {
  // Control bytes, spaces and tabs all end a token, and a run of them yields no empty one. Quotes
  // only group: they are dropped and may open in mid-token, so a"b c"d becomes the single token ab
  // cd.
  CommandLine_Split("game.exe  -game \"C:/My Games/a.win\"\t-debug\x01x a\"b c\"d");
  ASSERT_EQ(CommandLineParameterCount, 6);
  EXPECT_STREQ(CommandLineParameters[0], "game.exe");
  EXPECT_STREQ(CommandLineParameters[2], "C:/My Games/a.win");
  EXPECT_STREQ(CommandLineParameters[3], "-debug");
  EXPECT_STREQ(CommandLineParameters[4], "x");
  EXPECT_STREQ(CommandLineParameters[5], "ab cd");
  CommandLine_Free();
}

TEST(CommandLine, KeepsAtMost100TokensAndIgnoresTheRest) {
  std::string line = "prog";
  // This adds t1 to t149 after prog, 150 tokens in all. With prog at index 0, the last one kept,
  // at index 99, is t99.
  for (int i = 1; i < 150; i++) line += " t" + std::to_string(i);
  line += " -debug";
  CommandLine_Split(line.c_str());
  EXPECT_EQ(CommandLineParameterCount, 100);
  EXPECT_STREQ(CommandLineParameters[99], "t99");
  CommandLine_Parse();
  EXPECT_FALSE(Run_Args.debug);  // token 151 was dropped
  CommandLine_Free();
  // Ready-made tokens come in by another way than a line to split, and the same limit of 100 must
  // hold there.
  std::vector<std::string> many(120, "-trace");
  std::vector<const char*> argv;
  for (auto& s : many) argv.push_back(s.c_str());
  CommandLine_SetTokens(int(argv.size()), argv.data());
  EXPECT_EQ(CommandLineParameterCount, 100);
  CommandLine_Free();
}

TEST(CommandLine, ReadsEverySwitch) {
  CommandLine_Split(
      "prog -game g.win -exit back.win -dir /tmp/x -debug -trace -noerrors -oldexec -noaudio -inawindow -ext "
      "-record rec.dat -steam -software -intel -networkdebug -vanillaGFX -audiodebug -output out.txt "
      "-debugoutput dbg.txt -profiledump prof.txt 30 vozadedi://launch/args/");
  // The bare 30 after prof.txt is read as the number of seconds. The last token loses its scheme,
  // slashes and trailing slash to leave launch/args.
  CommandLine_Parse();
  EXPECT_STREQ(Run_Args.gamePath, "g.win");
  EXPECT_STREQ(Run_Args.exitTarget, "back.win");
  EXPECT_STREQ(Run_Args.directory, "/tmp/x");
  for (bool f : {Run_Args.debug, Run_Args.trace, Run_Args.noErrors, Run_Args.oldExec, Run_Args.noAudio,
                 Run_Args.inAWindow, Run_Args.externalsOff, Run_Args.record, Run_Args.steam, Run_Args.software,
                 Run_Args.intel, Run_Args.networkDebug, Run_Args.vanillaGFX, Run_Args.audioDebug})
    EXPECT_TRUE(f);
  // Recording and playback are separate flags, so -record with its file must not turn this one on.
  EXPECT_FALSE(Run_Args.playback);
  EXPECT_STREQ(Run_Args.recordFile, "rec.dat");
  EXPECT_STREQ(Run_Args.outputFile, "out.txt");
  EXPECT_STREQ(Run_Args.debugOutputFile, "dbg.txt");
  EXPECT_STREQ(Run_Args.profileDumpFile, "prof.txt");
  EXPECT_EQ(Run_Args.profileDumpSeconds, 30);
  EXPECT_STREQ(Run_LaunchArgs(), "launch/args");
  EXPECT_EQ(DebugOverlay_Flags, 2 + 16);

  // A new parse starts from nothing; a switch missing its file is ignored.
  CommandLine_Split("prog vozadedi:abc -playback");
  // Here -playback is the last token, so no file follows it. The launch prefix counts without its
  // two slashes as well, giving abc.
  CommandLine_Parse();
  EXPECT_EQ(Run_Args.gamePath, nullptr);
  EXPECT_FALSE(Run_Args.playback);
  EXPECT_EQ(DebugOverlay_Flags, 0);
  EXPECT_STREQ(Run_LaunchArgs(), "abc");
  CommandLine_Free();
}

}  // namespace
