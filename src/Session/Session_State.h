#pragma once
// Run-state words shared by the error reporter, the frame loop and the
// areas that read the loop's state.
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

extern int New_Room;
extern bool Run_QuitPosted;

// Whether the tick waits for the room speed at all (on at start).
extern bool Loop_FrameWait;
// The game runs while this is set; the message pump and the room switch
// clear it.
extern bool Run_Running;
// Frames completed by the frame loop (Run_Loop.h) in the previous whole second of the clock (0 during the
// first second).
extern int32_t Run_Fps;

// Asks for a room switch at the end of the frame (a room index or one of
// the codes above). Once a fatal error has asked for ROOM_ABORT nothing
// replaces it, so code that runs on after the error cannot undo the end.
void Run_RequestRoom(int target);
// game_end and game_restart: the game ends (-100) or restarts (-200) at the
// end of the frame; the calling code runs on to its end.
void Game_RequestEnd();
void Game_RequestRestart();

// Back to the state of a new run (the restart loop, tests).
void Run_State_Reset();
