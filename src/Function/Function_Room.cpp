/*
 * Registers three script built-ins that only pass requests on: room_goto checks its room index
 * first, while game_end and game_restart take no arguments.
 */
#include "Function/Function_Room.h"

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Room/Room_Main.h"
#include "Session/Session_State.h"

namespace {

BUILTIN(F_RoomGoto) {
  int32_t room = Arg_GetIntRounded(args, 0);
  if (!Room_Exists(room)) {
    Code_Error_Report("room_goto: the room does not exist", false);
    // Leaving here keeps Run_RequestRoom from being called with a missing room.
    return;
  }
  Run_RequestRoom(room);
}

BUILTIN(F_GameEnd) { Game_RequestEnd(); }
BUILTIN(F_GameRestart) { Game_RequestRestart(); }

}  // namespace

void Function_Room_Register() {
  static const BuiltinEntry entries[] = {
      {"room_goto", F_RoomGoto, 1},
      {"game_end", F_GameEnd, 0},
      {"game_restart", F_GameRestart, 0},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
