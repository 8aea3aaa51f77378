// Programs, the environment, the command line and zip archives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <string>

#include "Function/Function_FileTestSupport.h"
#include "Run/Run_CommandLine.h"

namespace {

using Programs = FileBuiltinTest;

TEST_F(Programs, ExecuteProgramWaitsAndReportsFailure) {
  std::string program = box.root + "/my prog.sh";
  Sandbox::Write(program, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + box.root + "/args.txt\"\n");
  chmod(program.c_str(), 0755);
  EXPECT_EQ(Number("execute_program", {program, "\"a b\" c", 1}), 0);
  EXPECT_EQ(Sandbox::Read(box.root + "/args.txt"), "a b|c|");
  EXPECT_EQ(Number("execute_program", {box.root + "/nothing here", "", 1}), -1);
  EXPECT_NE(box.debugLog.find("Cannot execute " + box.root + "/nothing here\n"), std::string::npos);
  EXPECT_EQ(Number("execute_shell", {1.0, ""}), 0);  // no file: nothing happens
}

TEST_F(Programs, EnvironmentAndParameters) {
  setenv("VX_TEST_VALUE", "grün", 1);
  EXPECT_EQ(Text("environment_get_variable", {"VX_TEST_VALUE"}), "grün");
  EXPECT_EQ(Text("environment_get_variable", {"VX_TEST_UNSET_NAME"}), "");
  EXPECT_EQ(Text("environment_get_variable", {1.0}), "");
  EXPECT_TRUE(LogHas(log, "expecting a String"));

  // The application-data folders answer the user's data folder unless set.
  unsetenv("LOCALAPPDATA");
  unsetenv("APPDATA");
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(Text("environment_get_variable", {"LOCALAPPDATA"}), "/data/home");
  EXPECT_EQ(Text("environment_get_variable", {"APPDATA"}), "/data/home");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(Text("environment_get_variable", {"LOCALAPPDATA"}), "/home/player/.local/share");
  setenv("LOCALAPPDATA", "/given", 1);
  EXPECT_EQ(Text("environment_get_variable", {"LOCALAPPDATA"}), "/given");
  EXPECT_EQ(Text("environment_get_variable", {"localappdata"}), "");

  const char* tokens[] = {"game", "-x", "two words"};
  CommandLine_SetTokens(3, tokens);
  EXPECT_EQ(Number("parameter_count"), 3);
  EXPECT_EQ(Text("parameter_string", {2}), "two words");
  EXPECT_EQ(Text("parameter_string", {-1}), "");
  EXPECT_EQ(Text("parameter_string", {3}), "");
  CommandLine_Free();
}

// Entries whose names would leave the folder are not written.
TEST_F(Programs, UnzipIntoTheSaveArea) {
  std::string archive = box.game + "/pack.zip";
  int error = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  auto add = [&](const char* name, const char* text) {
    zip_source_t* src = zip_source_buffer(z, text, std::strlen(text), 0);
    ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8), 0) << name;
  };
  add("a.txt", "A");
  add("d/b.txt", "B");
  add("empty.txt", "");
  add("../evil.txt", "E");
  add("d/../../evil2.txt", "E");
  add("/abs.txt", "E");
  add("..\\win.txt", "E");
  ASSERT_EQ(zip_close(z), 0);

  EXPECT_EQ(Number("zip_unzip", {"pack.zip", "unpacked"}), 7);
  EXPECT_EQ(Sandbox::Read(box.save + "/unpacked/a.txt"), "A");
  EXPECT_EQ(Sandbox::Read(box.save + "/unpacked/d/b.txt"), "B");
  EXPECT_FALSE(Sandbox::Exists(box.save + "/unpacked/empty.txt"));
  for (const char* escaped : {"/evil.txt", "/evil2.txt", "/win.txt", "/xdg/evil.txt"})
    EXPECT_FALSE(Sandbox::Exists(box.save + escaped) || Sandbox::Exists(box.root + escaped)) << escaped;
  EXPECT_FALSE(Sandbox::Exists("/abs.txt"));

  EXPECT_EQ(Number("zip_unzip", {"missing.zip", "x"}), 0);
  EXPECT_NE(box.debugLog.find("Unable to open"), std::string::npos);
  EXPECT_EQ(Number("zip_unzip", {1.0, "x"}), 0);
  EXPECT_TRUE(LogHas(log, "Wrong type of arguments to zip_unzip()"));
  ClearErrors();
  EXPECT_EQ(Number("zip_unzip", {"pack.zip"}), 0);
  EXPECT_TRUE(LogHas(log, "Wrong number of arguments to function or script."));
}

}  // namespace
