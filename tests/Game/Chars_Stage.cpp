/*
 * Drives the whole game from its title into the play room and compares pictures and text with
 * golden data. In a live run Key sends a key to the game and appends it to the script text,
 * stamped with the steps run so far; in playback it does nothing and the calls just advance the
 * game through Run. Enter picks the mode and resets the step count and key states, and TearDown
 * saves a live script if nothing failed.
 */
#include "Game/Chars_Stage.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Code/Code_Constant.h"
#include "Game/Game_Golden.h"
#include "InputScript/InputScript.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Main.h"
#include "Run/Run_Link.h"

using namespace cvx;
using namespace game;

void CharsStageTest::TearDown() {
  Room_SetDrawFlag(true);  // the next run in this process draws
  // The closing step line holds the full length of the play, so steps run after the last key are
  // kept.
  if (m_live && !m_script.empty() && !HasFailure())
    std::ofstream(m_script) << m_lines << "step " << m_frame << "\n";
  GameRunTest::TearDown();
}

bool CharsStageTest::Enter(const char* script, bool first, double seed) {
  m_live = std::getenv("VX_WRITE_GOLDEN") != nullptr;
  m_script = std::string(VX_TEST_SOURCE_DIR "/Game/data/") + script;
  m_lines = "# Written by the test with VX_WRITE_GOLDEN=1: the keys of its play.\n";
  if (!StartOnTitle(m_script, m_live, first ? "yes" : "no", seed)) return false;
  // Reset before the Tap below, whose enter key is already stamped: down at step 0, up at step 1.
  m_frame = 0;
  m_down.fill(false);
  Tap(13);
  for (int i = 0; i < 5 && Run_RoomIndex != room::rmStageMain; ++i) Run();
  player = Alive(Num(cvx::Global(global::PlayerDoll)));
  if (Run_RoomIndex != room::rmStageMain || !player) {
    ADD_FAILURE() << "the play room did not start with a player\n" << errors;
    return false;
  }
  ctrl = Alive(Num(Slot(player, instance::Controller)));
  m_motions.clear();
  return ctrl != nullptr;
}

void CharsStageTest::Drawing(bool on) { Builtin(&player, &player, vxf_draw_enable_drawevent, on ? 1 : 0); }

bool CharsStageTest::Run(int steps) {
  for (int i = 0; i < steps; ++i) {
    if (!Step()) {
      ADD_FAILURE() << "the run stopped\n" << errors;
      return false;
    }
    ++m_frame;
    // The step has been counted by now, so key stamps stay in line even after the rig is gone.
    if (!player || player->removed) continue;
    const int m = int(N(player, instance::MotNum));
    if (m_motions.empty() || m_motions.back() != m) m_motions.push_back(m);
  }
  return true;
}

void CharsStageTest::Key(int32_t key, bool down) {
  if (!m_live) return;  // the recording holds it
  // A key already in the wanted state adds no second line to the script.
  if (key < 0 || key > 255 || m_down[key] == down) return;
  m_down[key] = down;
  std::string name = std::to_string(key);
  if (key >= 'A' && key <= 'Z') name = std::string(1, char(key - 'A' + 'a'));
  else if (key == 13) name = "enter";
  static const char* const kArrows[] = {"left", "up", "right", "down"};
  // For example 38 gives kArrows[1], "up".
  if (key >= 37 && key <= 40) name = kArrows[key - 37];
  m_lines += "step " + std::to_string(m_frame) + "\n  key " + (down ? "down " : "up ") + name + "\n";
  if (down) KeyDown(key);
  else KeyUp(key);
}
void CharsStageTest::Press(int32_t key) { Key(key, true); }
void CharsStageTest::Release(int32_t key) { Key(key, false); }

void CharsStageTest::Tap(int32_t key, int after) {
  Press(key);
  Run();
  Release(key);
  Run(after);
}

CObjInstance* CharsStageTest::Alive(double id) {
  CObjInstance* i = Instance_Find(ToInt(id));
  return i && !i->removed ? i : nullptr;
}

void CharsStageTest::Travel(double x, double y) { GameTitleStartTest::Travel(player, x, y); }

// Counts an instance if it exists during one of the calls, so short-lived ones need a call while
// they live. Ids stay in m_seen, so the total never falls.
int CharsStageTest::Made(int32_t object) {
  for (CObjInstance* i : Instances(object))
    if (std::find(m_seen.begin(), m_seen.end(), std::make_pair(object, i->id)) == m_seen.end())
      m_seen.emplace_back(object, i->id);
  return int(std::count_if(m_seen.begin(), m_seen.end(), [&](auto& s) { return s.first == object; }));
}

void CharsStageTest::Shot(const char* name) {
  // Clear of the process meter along the bottom edge, whose bars follow
  // the real time a step took.
  const int w = 640, h = 320;
  CObjInstance* cam = First(object::objCamera);
  const double vx = cam ? Num(Var(cam, vxv_view_xview, 0)) : 0, vy = cam ? Num(Var(cam, vxv_view_yview, 0)) : 0;
  // Keeps the picture inside the view: a rig at 1200 across would start it at 880, which is cut to
  // 640.
  const int x0 = std::clamp(int(player->x - vx) - w / 2, 0, 1280 - w);
  const int y0 = std::clamp(int(player->y - vy) - h / 2 - 40, 0, 720 - 16 - h);
  const std::string golden = std::string(VX_TEST_SOURCE_DIR "/Game/data/") + name;
  const int off = GoldenChannelsOff(golden, ScreenRgba(x0, y0, w, h), w, h);
  // A negative result fails too, and up to 200 differing channels pass.
  if (off < 0 || off > 200) failures.push_back(golden + " differs in " + std::to_string(off) + " channels");
}

void CharsStageTest::ExpectDump(const char* name, const std::string& text) {
  ExpectGoldenText(std::string(VX_TEST_SOURCE_DIR "/Game/data/") + name, text);
}

std::string CharsStageTest::Motions() const {
  std::string s = "motions";
  for (int m : m_motions) s += " " + std::to_string(m);
  return s;
}
