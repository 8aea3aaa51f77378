#pragma once
// Run-state words shared by the error reporter, the frame loop and the
// areas that read the loop's state. Any file reads them; only the functions
// below write them (the record is the area's: Platform/Platform_AreaState.h).
//
// New_Room is the pending room switch that the frame loop carries out at the
// end of a frame: ROOM_NONE nothing, a room index changes room, and the
// negative codes below end, restart or reload the game. Run_QuitPosted
// stands for the quit message that ends the frame loop; the message pump
// clears the running flag when it sees it.

constexpr int ROOM_NONE = -1;
constexpr int ROOM_END_GAME = -100;   // end the game (also a game with an exit target)
constexpr int ROOM_RESTART = -200;    // restart the game
constexpr int ROOM_LOAD_GAME = -300;  // load a saved game
constexpr int ROOM_ABORT = -400;      // a fatal error ends the run

#include <cstdint>

#include "Platform/Platform_AreaState.h"

struct SessionRunState {
  int newRoom = ROOM_NONE;
  bool quitPosted = false;
  // Whether the tick waits for the room speed at all (on at start).
  bool frameWait = true;
  // The game runs while this is set; the message pump and the room switch
  // clear it.
  bool running = false;
  // Frames completed by the frame loop (Run_Loop.h) in the previous whole
  // second of the clock (0 during the first second).
  int32_t fps = 0;
  bool operator==(const SessionRunState&) const = default;
};
extern AreaState<SessionRunState, "Session"> Session_Run;

inline constexpr const int& New_Room = Session_Run->newRoom;
inline constexpr const bool& Run_QuitPosted = Session_Run->quitPosted;
inline constexpr const bool& Loop_FrameWait = Session_Run->frameWait;
inline constexpr const bool& Run_Running = Session_Run->running;
inline constexpr const int32_t& Run_Fps = Session_Run->fps;

// The loop's switches: whether the tick waits (the debugger's "run free"
// turns it off), the running flag (cleared when the message pump sees the
// window close), the frames of the last whole second (the loop counts them).
void Loop_SetFrameWait(bool wait);
void Run_SetRunning(bool running);
void Run_SetFps(int32_t fps);
// The quit message of the run: the loop's running flag is cleared at the end
// of the frame.
void Run_PostQuit();

// Asks for a room switch at the end of the frame (a room index or one of
// the codes above). Once a fatal error has asked for ROOM_ABORT nothing
// replaces it, so code that runs on after the error cannot undo the end.
void Run_RequestRoom(int target);
// game_end and game_restart: the game ends (-100) or restarts (-200) at the
// end of the frame; the calling code runs on to its end.
void Game_RequestEnd();
void Game_RequestRestart();

// The switch is carried out (or refused): nothing is pending. A run that
// was aborted stays aborted: the switch reads the error reporter's abort
// before New_Room.
void Run_ClearRoomRequest();

// The run-state words back to those of a new run: nothing pending, no quit,
// not running, the tick waits, fps 0. A game's restart calls it; the
// command line, the turn's input, is read afresh by each turn.
void Run_State_Reset();
// The whole area back to the state of a new process: the run-state words,
// the command line and its switches, the overlay flags, argument checking on
// (tests, the fuzz targets).
void Session_Reset();
