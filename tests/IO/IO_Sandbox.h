#pragma once
// A file sandbox for the save-area tests: its own temporary folder holding
// the game folder ("game", also the current directory and the working
// directory) and the data home ("xdg", through XDG_DATA_HOME), so the save
// area is <root>/xdg/testgame. Everything is removed afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Test_Environment.h"

class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx_files_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    game = root + "/game";
    save = root + "/xdg/testgame";
    std::filesystem::create_directories(game);
    char* cwd = getcwd(nullptr, 0);
    oldCwd = cwd ? cwd : "/";
    free(cwd);
    if (chdir(game.c_str()) != 0) std::abort();
    setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
    LoadSave_Reset();
    LoadSave_SetGameName("testgame");
    LoadSave_SetGameFolder(game.c_str());
    LoadSave_SetWorkingDirectory((game + "/").c_str());
    dbg_csol.SetEchoToStdout(false);
    dbg_csol.SetCapture(&debugLog);
  }
  ~Sandbox() {
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    LoadSave_Reset();
    if (chdir(oldCwd.c_str()) != 0) {
    }
    std::error_code ec;
    // Read-only folders made by a test must not keep the sandbox alive.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink()) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                                          std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(root, ec);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  static void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  }

  // What the sandbox's tests change, put back afterwards.
  SavedEnvironment environment{"HOME", "XDG_DATA_HOME"};
  std::string root, game, save, oldCwd;
  std::string debugLog;  // the debug console's text
};
