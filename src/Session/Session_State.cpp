#include "Session/Session_State.h"

int New_Room = ROOM_NONE;
bool Run_QuitPosted = false;
bool Loop_FrameWait = true;
bool Run_Running = false;
int32_t Run_Fps = 0;

void Run_State_Reset() {
  New_Room = ROOM_NONE;
  Run_QuitPosted = false;
}

void Run_RequestRoom(int target) {
  if (New_Room != ROOM_ABORT) New_Room = target;
}
void Game_RequestEnd() { Run_RequestRoom(ROOM_END_GAME); }
void Game_RequestRestart() { Run_RequestRoom(ROOM_RESTART); }
