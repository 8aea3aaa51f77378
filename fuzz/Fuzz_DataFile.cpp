// libFuzzer target: arbitrary bytes as a game data file, through the checks,
// the chunk dispatcher, the binding and a few steps of the game. Any crash, leak or undefined
// behaviour is a fault; a refusal is the expected answer to garbage.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Base/Base_Reset.h"
#include "Value/Value_Error.h"
#include "Code/VM_Exec.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_Image.h"
#include "Run/Run_Link.h"
#include "Run/Run_Game.h"
#include "Run/Run_Reset.h"
#include "Session/Session_State.h"
#include "Run/Run_Step.h"

namespace {

// A game's code may loop for ever (a game that hangs is the game's fault, not
// the runner's). The machine calls the pump every 4096 branches: after a few,
// its own bound on a watch that runs too long ends every further run at its
// next tick, so an input takes a bounded time.
constexpr int kTicks = 4;
int g_ticks = 0;

void CountTicks() {
  if (++g_ticks < kTicks) return;
  VM_CutOff();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dbg_csol.SetEchoToStdout(false);
  rel_csol.SetEchoToStdout(false);
  VM_SetMessagePump(CountTicks);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fatal runtime error of the game's code ends the game (reported), as
  // when a change of game is pending, instead of leaving the process.
  Value_Error_SetExitTargetMode(true);
  g_ticks = 0;
  char* error = nullptr;
  if (DataFile_Use(data, size, "fuzz.win", &error)) {
    std::string why;
    // A few steps of the game the bytes describe.
    if (LoadGameData(&why) && Link_Bind(nullptr) == 0 && StartGame())
      for (int i = 0; i < 3 && New_Room == ROOM_NONE; ++i) DoAStep();
    EndGame();
    // Every area back to its state before the game, as a restart does; the
    // session (release mode) too.
    Run_ResetAreas();
    Session_Reset();
    Base_Reset();
  }
  VM_ClearWatch();
  MemoryManager_Free(error);
  return 0;
}
