/*
 * Brings the game to a repeatable title screen and moves a rig about in it. StartOnTitle works in
 * stages that build on each other: recording, start, folders, seed. Travel acts on instances of
 * the running game, so it can only follow a successful start.
 */
#include "Game/Game_TitleStart.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "Code/Code_Constant.h"
#include "Game_Names.h"
#include "InputScript/InputScript.h"
#include "Object/Object_Instance.h"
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
    // Freed before the result is looked at, so a script that fails leaves no constant table
    // behind.
    Code_Constant_Free();
    if (!written) {
      ADD_FAILURE() << scriptPath << ": " << error;
      return false;
    }
    args = {"-playback", rec};
  }
  // Set before the start, so the answer is already there if the question comes up while the game
  // starts.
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

void GameTitleStartTest::Travel(CObjInstance* rig, double x, double y) {
  CObjInstance** me = &rig;
  Builtin(me, me, vxf_instance_activate_all);
  // Measured before anything moves, so each part gets the same shift: a rig sent from (100, 50) to
  // (400, 80) takes a part at (110, 40) to (410, 70).
  const double dx = x - rig->x, dy = y - rig->y;
  const Local parts = Slot(rig, instance::PartsList);
  const double n = Num(Builtin(me, me, vxf_ds_list_size, parts));
  for (double i = 0; i < n; ++i) {
    CObjInstance* part = Instance_Find(ToInt(Builtin(me, me, vxf_ds_list_find_value, parts, i)));
    // The list holds ids, and one may name a part that is gone.
    if (!part || part->removed) continue;
    Var(part, vxv_x) = part->x + dx;
    Var(part, vxv_y) = part->y + dy;
  }
  Var(rig, vxv_x) = x;
  Var(rig, vxv_y) = y;
  Slot(rig, instance::xspeed) = 0;
  Slot(rig, instance::yspeed) = 0;
  for (CObjInstance* cam : Instances(object::objCamera)) {
    CObjInstance* s = cam;
    CObjInstance* o = cam;
    EventUser(&s, &o, 0);
  }
}
