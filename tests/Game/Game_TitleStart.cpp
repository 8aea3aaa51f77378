#include "Game/Game_TitleStart.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "Code/Code_Constant.h"
#include "Game_Names.h"
#include "InputScript/InputScript.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

using namespace cvx;
using namespace game;

bool GameTitleStartTest::StartOnTitle(const std::string& scriptPath, bool live, const std::string& answer,
                                      double seed) {
  std::vector<std::string> args;
  if (!live) {
    std::ifstream in(scriptPath);
    std::stringstream text;
    text << in.rdbuf();
    const std::string rec = folder + "/input.rec";
    std::string error;
    // The script may name keys by their constants.
    Code_Constant_Init();
    const bool written = vxinput::InputScript_Write(text.str(), rec, &error);
    Code_Constant_Free();
    if (!written) {
      ADD_FAILURE() << scriptPath << ": " << error;
      return false;
    }
    args = {"-playback", rec};
  }
  AnswerDialogs({answer});
  if (!StartFile(VX_GAME_DESCRIPTION, Game_LinkTable(), args)) return false;
  // The stage and the rigs from the built game's folder; the pictures'
  // unscrambled copies into the test's own.
  cvx::Global(global::rootDir) = VX_GAME_ROOT_DIR;
  cvx::Global(global::tempDir) = folder.c_str();
  CObjInstance* title = First(object::objVarnuTitle);
  if (!title) {
    ADD_FAILURE() << "no title";
    return false;
  }
  Builtin(&title, &title, vxf_random_set_seed, seed);
  return true;
}
