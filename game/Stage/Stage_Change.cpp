// Moving to another stage: the stage set-up room loads the named stage.
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

// changeStage(name): LoadMapData = name, then the stage set-up room.
CVX_SCRIPT(changeStage) {
  Global(global::LoadMapData) = Argument(argc, args, 0);
  Builtin(self, other, vxf_room_goto, room::rmStageSetup);
  return res;
}
