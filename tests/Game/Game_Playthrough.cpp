/*
 * Runs the game on a private copy of its data root and compares what it leaves behind with stored
 * text and pictures. SetUp makes the copy; Play turns a script into a recording and starts the
 * game on it. The test then steps the run itself and calls the checks. The draw flag outlives a
 * run, so Play and TearDown both turn it on again.
 */
#include "Game/Game_Playthrough.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Code/Code_Constant.h"
#include "Game/Game_Golden.h"
#include "Game_Names.h"
#include "InputScript/InputScript.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Room/Room_Draw.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

using namespace game;

void PlaythroughTest::SetUp() {
  setenv("LOCALAPPDATA", "/home/player/.local/share", 1);
  GameRunTest::SetUp();
  std::system(("mkdir -p '" + folder + "/tmp' && cp -r '" VX_GAME_ROOT_DIR "/data' '" + folder + "/'").c_str());
}

void PlaythroughTest::TearDown() {
  unsetenv("LOCALAPPDATA");
  Room_SetDrawFlag(true);  // the next run in this process draws
  GameRunTest::TearDown();
}

bool PlaythroughTest::Play(const std::string& script, const char* name, bool develop) {
  const std::string rec = folder + "/" + name + ".rec";
  std::string error;
  // Loaded just for writing the script and freed before the result is checked, so a failed write
  // leaves no constants behind.
  Code_Constant_Init();
  const bool written = vxinput::InputScript_Write(script, rec, &error);
  Code_Constant_Free();
  if (!written) {
    ADD_FAILURE() << error;
    return false;
  }
  Room_SetDrawFlag(true);
  if (!StartFile(VX_GAME_DESCRIPTION, Game_LinkTable(), {"-playback", rec})) return false;
  cvx::Global(global::rootDir) = folder.c_str();
  cvx::Global(global::tempDir) = (folder + "/tmp").c_str();
  cvx::Global(global::DevelopMode) = develop ? 1 : 0;
  CObjInstance* title = First(object::objVarnuTitle);
  if (!title) {
    ADD_FAILURE() << "no title";
    return false;
  }
  cvx::Builtin(&title, &title, vxf_random_set_seed, 1);
  return true;
}

// Hides just the meters that exist at the call, so call it after Play.
void PlaythroughTest::Drawing(bool on) {
  Room_SetDrawFlag(on);
  // The frame-time meter shows this machine's timing.
  for (CObjInstance* m : Instances(object::objProcessMeter)) m->visible = false;
}

void PlaythroughTest::ExpectPicture(const char* name, double x, double y) {
  CObjInstance* cam = First(object::objCamera);
  ASSERT_NE(cam, nullptr);
  const double vx = cvx::Num(cvx::Var(cam, vxv_view_xview, 0)), vy = cvx::Num(cvx::Var(cam, vxv_view_yview, 0));
  const int w = 320, h = 240;
  const int x0 = std::clamp(int(x - vx) - w / 2, 0, 1280 - w);
  // The crop sits 40 pixels higher than centred and stops above the bottom 16 rows: 400 in the
  // view gives 400 - 120 - 40 = 240, and the top never passes 464.
  const int y0 = std::clamp(int(y - vy) - h / 2 - 40, 0, 720 - 16 - h);
  const std::string golden = std::string(VX_TEST_SOURCE_DIR "/Game/data/") + name;
  const int off = GoldenChannelsOff(golden, ScreenRgba(x0, y0, w, h), w, h);
  // A negative count fails as well; 0 to 200 differing channels pass.
  EXPECT_GE(off, 0);
  EXPECT_LE(off, 200) << golden;
}

void PlaythroughTest::ExpectDump(const char* name, const std::string& text) {
  ExpectGoldenText(std::string(VX_TEST_SOURCE_DIR "/Game/data/") + name, text);
}

std::vector<uint8_t> PlaythroughTest::Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

CObjInstance* PlaythroughTest::Live(const ScriptValue& id) {
  CObjInstance* i = Instance_Find(cvx::ToInt(id));
  // An instance already marked removed can still be found by id, so it counts as gone here.
  return i && !i->removed ? i : nullptr;
}
