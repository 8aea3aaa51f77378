/*
 * Plays the game from its title step by step, from a recorded key script or live with the pilot
 * choosing keys, and compares the screen with golden images. Enter has to come before Run. While
 * recording, Run hands the pilot a fresh Look, sends and logs the key changes, then advances the
 * game and refreshes player. TearDown writes the log, but only if finished is set.
 */
#include "Game/Game_Road.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Code/Code_Constant.h"
#include "Game/Game_Golden.h"
#include "Game_Names.h"
#include "InputScript/InputScript.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

using namespace cvx;
using namespace game;

void RoadRunTest::TearDown() {
  Room_SetDrawFlag(true);  // the next run in this process draws
  // The closing step line carries the frame count, so the script also covers the steps after the
  // last key change.
  if (recording && !m_script.empty() && finished)
    std::ofstream(m_script) << m_lines << "step " << frame << "\n";
  GameRunTest::TearDown();
}

bool RoadRunTest::Enter(const std::string& script, const char* answer, double seed, road::Style style) {
  recording = std::getenv("VX_RECORD_ROAD") != nullptr;
  m_script = std::string(VX_TEST_SOURCE_DIR "/Game/data/") + script;
  m_lines = "# Written by the road test with VX_RECORD_ROAD=1: the keys its pilot chose.\n";
  if (recording) m_pilot = std::make_unique<road::Pilot>(style);
  if (!StartOnTitle(m_script, recording, answer, seed)) return false;
  frame = 0;
  m_down.fill(false);
  return true;
}

bool RoadRunTest::Run() {
  if (recording && !m_pilot->Done()) {
    const std::array<bool, 256> keys = m_pilot->Keys(Look());
    for (int k = 0; k < 256; ++k) {
      // Only changes are sent and logged: a key wanted from step 12 until step 20 gives a down at
      // 12 and an up at 20.
      if (keys[k] == m_down[k]) continue;
      m_down[k] = keys[k];
      m_lines += "step " + std::to_string(frame) + "\n  key " + (keys[k] ? "down " : "up ") + std::to_string(k) + "\n";
      if (keys[k]) KeyDown(k);
      else KeyUp(k);
    }
  }
  if (!Step()) {
    ADD_FAILURE() << "the run stopped at step " << frame << "\n" << errors;
    return false;
  }
  ++frame;
  // Looked up anew after each step, so player is null once the rig is gone.
  player = Alive(Num(cvx::Global(global::PlayerDoll)));
  return true;
}

CObjInstance* RoadRunTest::Alive(double id) {
  CObjInstance* i = Instance_Find(ToInt(id));
  return i && !i->removed ? i : nullptr;
}

road::View RoadRunTest::Look() {
  road::View v;
  v.frame = frame;
  v.title = Run_RoomIndex != room::rmStageMain;
  CObjInstance* p = Alive(Num(cvx::Global(global::PlayerDoll)));
  // Without a rig the view keeps its defaults, so gameOver stays false and overAlpha -1.
  if (v.title || !p) return v;
  v.player = true;
  v.x = p->x;
  v.y = p->y;
  v.xspeed = Num(Slot(p, instance::xspeed));
  v.frip = Num(Slot(p, instance::Frip));
  v.hp = Num(Slot(p, instance::HP));
  v.air = Truth(Slot(p, instance::isAir));
  v.held = Truth(Slot(p, instance::Binded));
  Instance_ForEach([&](CObjInstance* e) {
    if (e->removed || e->objectIndex != object::objTestEnemy) return;
    // Position and health come from the enemy's rig; one at 0 HP is left out, so the pilot stops
    // fighting it.
    if (CObjInstance* r = Alive(Num(Slot(e, instance::MyDoll))))
      if (Num(Slot(r, instance::HP)) > 0) v.foes.push_back({r->x, r->y, Num(Slot(r, instance::HP))});
  });
  if (CObjInstance* trap = First(object::objSokusiWana))
    if (CObjInstance* r = Alive(Num(Slot(trap, instance::CtrlTarget)))) v.trapX = r->x;
  v.gameOver = Truth(cvx::Global(global::ForceGameOver)) || v.hp <= 0;
  if (CObjInstance* over = First(object::objGameOver)) v.overAlpha = Num(Var(over, vxv_image_alpha));
  return v;
}

void RoadRunTest::Drawing(bool on) {
  Room_SetDrawFlag(on);
  // Reaches only the meters that exist at this call, and hides them whichever way on is set.
  for (CObjInstance* m : Instances(object::objProcessMeter)) m->visible = false;
}

int RoadRunTest::PictureOff(const char* name) {
  if (!player) return -1;
  CObjInstance* cam = First(object::objCamera);
  const double vx = cam ? Num(Var(cam, vxv_view_xview, 0)) : 0, vy = cam ? Num(Var(cam, vxv_view_yview, 0)) : 0;
  const int w = 480, h = 320;
  const int x0 = std::clamp(int(player->x - vx) - w / 2, 0, 1280 - w);
  // The extra 40 puts the player below the middle: at window y 300 the top is 300 - 160 - 40 =
  // 100. The clamp keeps the rectangle inside 1280 x 720.
  const int y0 = std::clamp(int(player->y - vy) - h / 2 - 40, 0, 720 - h);
  return PictureOff(name, x0, y0, w, h);
}

int RoadRunTest::PictureOff(const char* name, int x0, int y0, int w, int h) {
  return GoldenChannelsOff(std::string(VX_TEST_SOURCE_DIR "/Game/data/") + name, ScreenRgba(x0, y0, w, h), w, h);
}

std::map<int32_t, int> RoadRunTest::Census() {
  std::map<int32_t, int> n;
  Instance_ForEach([&](CObjInstance* i) {
    if (!i->removed) ++n[i->objectIndex];
  });
  return n;
}
