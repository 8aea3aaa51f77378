#include "Session/Session_State.h"

#include "Session/Session_CommandLine.h"
#include "Session/Session_ReleaseMode.h"

int New_Room = ROOM_NONE;
bool Run_QuitPosted = false;
bool Loop_FrameWait = true;
bool Run_Running = false;
int32_t Run_Fps = 0;

void Run_State_Reset() {
  New_Room = ROOM_NONE;
  Run_QuitPosted = false;
  Loop_FrameWait = true;
  Run_Running = false;
  Run_Fps = 0;
}

void Session_Reset() {
  Run_State_Reset();
  CommandLine_Reset();
  Run_SetReleaseMode(true);
}

void Loop_SetFrameWait(bool wait) { Loop_FrameWait = wait; }
void Run_SetRunning(bool running) { Run_Running = running; }
void Run_SetFps(int32_t fps) { Run_Fps = fps; }
void Run_PostQuit() { Run_QuitPosted = true; }
void Run_ClearRoomRequest() { New_Room = ROOM_NONE; }

void Run_RequestRoom(int target) {
  if (New_Room != ROOM_ABORT) New_Room = target;
}
void Game_RequestEnd() { Run_RequestRoom(ROOM_END_GAME); }
void Game_RequestRestart() { Run_RequestRoom(ROOM_RESTART); }
