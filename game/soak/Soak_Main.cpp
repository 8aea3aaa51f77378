// vx_soak: the game playing itself for a long time, as fast as it can.
//
//   vx_soak [MINUTES]    (default 30 minutes of game time)
//
// Run from the game's root folder (it lies there, beside varnu). It writes
// an input script (walk, run, jump, attack in combos, charge magic, R after
// a game over), turns it into a recording, starts the game with it and the
// first character's answer, and steps without the frame wait. Every minute
// of game time it logs the live instances, rigs, data structures, surfaces,
// sounds and the resident memory; at the end it reports the figures and
// fails when memory grew beyond the bound or counts drifted upwards.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "Game_Names.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "InputScript/InputScript.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Session/Session_CommandLine.h"
#include "Run/Run_GameLink.h"
#include "Run/Run_Loop.h"
#include "Room/Room_Draw.h"
#include "Run/Run_Main.h"
#include "Session/Session_State.h"
#include "Sound/Audio_Main.h"
#include "Support/Support_Data_Structures.h"

extern "C" const uint8_t vx_game_data[];
extern "C" const uint8_t vx_game_data_end[];

namespace {

constexpr int kStepsPerMinute = 30 * 60;

// One minute of play, repeated: long walks both ways, dashes, jumps and
// double jumps, combos, a charged magic, and R now and then (it restarts
// only on the game-over screen).
std::string MinuteOfInput(int minute) {
  std::ostringstream s;
  const int base = minute * kStepsPerMinute;
  auto at = [&](int t) -> std::ostream& { return s << "step " << base + t << "\n"; };
  const char* dir = minute % 3 == 2 ? "left" : "right";
  at(0) << "  key down " << dir << "\n";
  at(200) << "  key up " << dir << "\n";
  at(210) << "  key tap " << dir << "\n";
  at(215) << "  key tap " << dir << "\n";
  at(240) << "  key tap up\n";
  at(250) << "  key tap up\n";
  for (int i = 0; i < 6; ++i) at(300 + i * 8) << "  key tap z\n";
  at(400) << "  key down z\n";
  at(470) << "  key up z\n";
  at(500) << "  key down " << dir << "\n";
  at(900) << "  key up " << dir << "\n";
  for (int i = 0; i < 4; ++i) at(920 + i * 10) << "  key tap x\n";
  at(980) << "  key tap c\n";
  at(1000) << "  key tap v\n";
  at(1100) << "  key down " << dir << "\n  key tap up\n";
  at(1500) << "  key up " << dir << "\n";
  for (int i = 0; i < 5; ++i) at(1550 + i * 40) << "  key tap r\n";
  return s.str();
}

long ResidentKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct Counts {
  int instances = 0, rigs = 0, parts = 0, structures = 0, surfaces = 0, voices = 0;
  long rssKb = 0;
};

Counts Take() {
  Counts c;
  c.instances = Instance_Count();
  Instance_ForEach([&](CObjInstance* i) {
    c.rigs += i->objectIndex == game::object::objDoll;
    c.parts += i->objectIndex == game::object::objParts;
  });
  // Live structures of the six kinds; handles are small and reused.
  for (int kind = 1; kind <= 6; ++kind)
    for (int h = 0; h < 100000; ++h) c.structures += DS_Exists(h, kind);
  c.surfaces = Surface_Count();
  for (int i = 0; i < Audio_Voices.GetLength(); ++i)
    if (Audio_Voices.Get(i) && Audio_Voices.Get(i)->active) ++c.voices;
  c.rssKb = ResidentKb();
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  char dir[] = "/tmp/vx_soak_XXXXXX";
  if (!mkdtemp(dir)) return 2;
  const std::string recording = std::string(dir) + "/soak.rec", answers = std::string(dir) + "/answers.txt";
  std::string script;
  for (int m = 0; m < minutes; ++m) script += MinuteOfInput(m);
  script += "step " + std::to_string(minutes * kStepsPerMinute) + "\n";
  std::string error;
  Code_Constant_Init();  // the key names (the runner sets them up again at start)
  const bool written = vxinput::InputScript_Write(script, recording, &error);
  Code_Constant_Free();
  if (!written) {
    std::fprintf(stderr, "vx_soak: %s\n", error.c_str());
    return 2;
  }
  std::ofstream(answers) << "yes\n";

  Game_LinkTable().shared = &Game_BuiltinNames();
  GameLink link{vx_game_data,          uint64_t(vx_game_data_end - vx_game_data),
                game::GlobalSlotCount, game::InstanceSlotCount,
                game::GlobalSlotNames, game::InstanceSlotNames,
                &Game_LinkTable()};
  const char* tokens[] = {argv[0], "-noerrors", "-playback", recording.c_str(), "-dialogs", answers.c_str()};
  CommandLine_SetTokens(6, tokens);
  if (!Run_TurnStart(&link)) return 1;
  Loop_SetFrameWait(false);
  // Any key on the title: the first recorded key starts the game.
  std::vector<Counts> log;
  int step = 0, gameOvers = 0;
  bool running = true, over = false;
  for (; running && step < minutes * kStepsPerMinute; ++step) {
    // Every tenth frame is drawn: the draw path runs, the soak runs faster
    // than real time under a software renderer.
    Room_SetDrawFlag(step % 10 == 0);
    running = Run_TurnFrame();
    bool overNow = false;
    Instance_ForEach([&](CObjInstance* i) { overNow |= i->objectIndex == game::object::objGameOver; });
    gameOvers += overNow && !over;
    if (overNow != over && std::getenv("VX_SOAK_TRACE")) {
      std::vector<int> byObject(64);
      Instance_ForEach([&](CObjInstance* i) {
        if (i->objectIndex >= 0 && i->objectIndex < 64) ++byObject[size_t(i->objectIndex)];
      });
      std::printf("step %d game over %d:", step, int(overNow));
      for (int k = 0; k < 64; ++k)
        if (byObject[size_t(k)]) std::printf(" %d:%d", k, byObject[size_t(k)]);
      std::printf("\n");
    }
    over = overNow;
    if (step % kStepsPerMinute == kStepsPerMinute - 1) {
      const Counts c = Take();
      log.push_back(c);
      std::printf("minute %3zu: instances %5d rigs %3d parts %4d structures %5d surfaces %3d voices %3d rss %6ld KB"
                  " game overs %d\n",
                  log.size(), c.instances, c.rigs, c.parts, c.structures, c.surfaces, c.voices, c.rssKb, gameOvers);
      std::fflush(stdout);
    }
  }
  Room_SetDrawFlag(true);
  const int code = Run_TurnEnd();
  std::system((std::string("rm -rf ") + dir).c_str());
  if (!running) {
    std::printf("vx_soak: the game ended after %d steps (exit %d)\n", step, code);
    return 1;
  }
  if (log.size() < 4) return 0;
  // After the first minutes the counts must stay bounded: the largest of
  // the second half no more than the largest of the first half plus room
  // for what a minute of play holds at once.
  const size_t half = log.size() / 2;
  Counts early, late;
  for (size_t i = 1; i < log.size(); ++i) {
    Counts& m = i < half ? early : late;
    m.instances = std::max(m.instances, log[i].instances);
    m.structures = std::max(m.structures, log[i].structures);
    m.surfaces = std::max(m.surfaces, log[i].surfaces);
    m.rssKb = std::max(m.rssKb, log[i].rssKb);
  }
  const long growthKb = late.rssKb - log[1].rssKb;
  std::printf("vx_soak: %d steps; peak rss %ld KB; rss growth after minute 2: %ld KB\n", step,
              std::max(early.rssKb, late.rssKb), growthKb);
  bool ok = true;
  if (late.instances > early.instances * 2 + 200) ok = false, std::printf("vx_soak: instances grow\n");
  if (late.structures > early.structures * 2 + 50) ok = false, std::printf("vx_soak: structures grow\n");
  if (late.surfaces > early.surfaces + 4) ok = false, std::printf("vx_soak: surfaces grow\n");
  if (growthKb > 64 * 1024) ok = false, std::printf("vx_soak: memory grows beyond 64 MB\n");
  return ok ? 0 : 1;
}
