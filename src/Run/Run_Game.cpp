#include "Run/Run_Game.h"

#include <cstdio>
#include <cstdlib>

#include "Base/Base_Random.h"
#include "Code/Code_Constant.h"
#include "Value/Value_Error.h"
#include "Code/Code_Record.h"
#include "Value/Value_Main.h"
#include "Debug/Debug_Profiler.h"
#include "Extension/Extension_Main.h"
#include "Function/Function_Service.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Object/Object_Motion.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"
#include "Room/Room_Main.h"
#include "Run/Run_ChunkDispatch.h"
#include "Session/Session_CommandLine.h"
#include "Data/Data_Image.h"
#include "Run/Run_Header.h"
#include "Run/Run_Link.h"
#include "Session/Session_State.h"
#include "Script/Script_Main.h"
#include "Sound/Sound_Main.h"

bool GameChange_Pending() { return GameChange_Request.pending && GameChange_Request.game; }

namespace {

// The fixed seeds of the C library's generator and of the runtime's own at
// the start of every run.
constexpr unsigned C_RANDOM_SEED = 0;
constexpr uint32_t RUNTIME_RANDOM_SEED = 0;

}  // namespace

bool Game_Prepare() {
  dbg_csol.Output("Extension_Prepare() \n");
  if (!Extension_Prepare()) {
    rel_csol.Output("Failed to prepare extension packages.\n");
    return false;
  }
  dbg_csol.Output("Code_Constant_Prepare()\n");
  if (!Code_Constant_Prepare()) return false;
  dbg_csol.Output("Script_Prepare()\n");
  Script_Prepare();
  dbg_csol.Output("TimeLine_Prepare()\n");
  TimeLine_Prepare();
  // A unit that does not compile has been shown; the game starts without it,
  // as with scripts.
  dbg_csol.Output("Object_Prepare()\n");
  Object_Prepare();
  dbg_csol.Output("Room_Prepare()\n");
  Room_Prepare();
  dbg_csol.Output("Sound_Prepare() \n");
  SoundSystem_Create();
  if (!Sound_PreloadAll()) {
    rel_csol.Output("Failed to prepare the sounds.\n");
    return false;
  }
  Audio_PrepareSounds();
  dbg_csol.Output("InitGraphics()\n");
  return true;
}

void Run_ResetDraws() {
  std::srand(C_RANDOM_SEED);
  Random_Seed(RUNTIME_RANDOM_SEED);
  Compare_SetEpsilon(COMPARE_EPSILON_DEFAULT);
}

bool Run_DoTheWork(const GameLink* link) {
  // A run restarted in the same process starts as the first did: the same
  // random sequence and the default comparison tolerance, whatever the last
  // run drew or set.
  Run_ResetDraws();
  std::string error;
  if (!LoadGameData(&error)) {
    rel_csol.Output("The game data \"%s\" cannot be loaded: %s\n", DataFilePath, error.c_str());
    return false;
  }
  int problems = Link_Bind(link);
  if (problems) {
    rel_csol.Output("The compiled code and the game data \"%s\" do not match: %d names are unbound (see above)\n",
                    DataFilePath, problems);
    return false;
  }
  dbg_csol.Output("Link: every name is bound\n");
  if (!Game_Prepare()) return false;
  return Run_Start();
}

bool Run_Start() {
  // "-profiledump FILE SECONDS": the profiler records from the first frame.
  if (Run_Args.profileDumpFile) Profiler_Init(Run_Args.profileDumpFile, Run_Args.profileDumpSeconds);
  return StartGame();
}

bool StartGame() {
  dbg_csol.Output("StartGame()\n");
  Object_BuildEventLists();
  Event_Reset();
  Instance_ResetIds(Run_NextInstanceId);
  Room_LastTileId = (Run_NextTileId > TILE_ID_FIRST ? Run_NextTileId : TILE_ID_FIRST) - 1;
  if (!Extension_Initialise()) return false;
  int32_t first = Room_First();
  if (!Room_Exists(first)) {
    rel_csol.Output("StartGame(): the game has no first room\n");
    return false;
  }
  dbg_csol.Output("StartGame(): room %s\n", Room_Name(first));
  StartRoom(first, true);
  return true;
}

void EndGame() {
  // Events run while nothing is pending; after a fatal error no more game
  // code runs.
  if (!Value_Error_RunAborted()) {
    Run_ClearRoomRequest();
    if (Run_Room) {
      Event_PerformAll(EVENT_OTHER, OTHER_ROOM_END);
      Event_PerformAll(EVENT_OTHER, OTHER_GAME_END);
    }
  }
  Room_FreeLive();
  Instance_FreeAll();
  if (Extension_Finalise()) {
    if (Window_Exists()) Window_SetCursor(0);
    Audio_StopAll(1);
  }
}
