/*
 * Owns the run-state record and changes it through small setters, of which only the room request
 * is conditional.
 */
#include "Session/Session_State.h"

#include "Session/Session_CommandLine.h"
#include "Session/Session_ReleaseMode.h"

AreaState<SessionRunState, "Session"> Session_Run;

namespace {
SessionRunState& s = VX_OWN(Session_Run);
}  // namespace

void Run_State_Reset() { s = {}; }

void Session_Reset() {
  Run_State_Reset();
  CommandLine_Reset();
  Run_SetReleaseMode(true);
}

void Loop_SetFrameWait(bool wait) { s.frameWait = wait; }
void Run_SetRunning(bool running) { s.running = running; }
void Run_SetFps(int32_t fps) { s.fps = fps; }
void Run_PostQuit() { s.quitPosted = true; }
void Run_ClearRoomRequest() { s.newRoom = ROOM_NONE; }

void Run_RequestRoom(int target) {
  // Otherwise the latest request wins: room 3 and then a restart in the same frame leaves -200
  // pending.
  if (s.newRoom != ROOM_ABORT) s.newRoom = target;
}
void Game_RequestEnd() { Run_RequestRoom(ROOM_END_GAME); }
void Game_RequestRestart() { Run_RequestRoom(ROOM_RESTART); }
