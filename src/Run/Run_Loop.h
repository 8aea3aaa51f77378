#pragma once
// The frame loop's tick: pacing to the room speed, the audio tick, the
// frame start, one step, the frame end with the present, and the pending
// room switch.
#include <cstdint>

// The clock the pacing reads and waits with (Timing_Time and Timing_Sleep
// unless a test puts its own in).
struct LoopClock {
  int64_t (*now)();             // microseconds
  void (*sleep)(int64_t micros);
};
extern LoopClock Loop_Clock;
void Loop_SetClock(LoopClock clock);
void Loop_ResetClock();

// Loop_FrameWait, Run_Running, Run_Fps: the frame loop's state words
// (Session_State.h).

// How the run ended (the pending room the switch met).
enum RunEndReason : int32_t {
  RUN_END_NONE = 0,  // the loop was left otherwise (the window closed)
  RUN_END_GAME,      // -100
  RUN_END_RESTART,   // -200
  RUN_END_ABORT,     // -400: a fatal error, or a change of game
};
extern RunEndReason Run_EndReason;

// Microseconds between frames: 1,000,000 / the room speed (a speed below 1
// counts as 1; 60 without a room).
int64_t Loop_FrameInterval();
// One frame tick.
void Mainloop_Process();
// The pending room switch at the end of a frame: -1 nothing, a room index
// changes room, -100 ends and -200 restarts the game, -300 loads a saved
// game, -400 ends the run.
void Run_RoomSwitch();
// Back to the state of a new run.
void Loop_Reset();
