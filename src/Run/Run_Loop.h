#pragma once
// The frame loop's tick: pacing to the room speed, the audio tick, the
// frame start, one step, the frame end with the present, and the pending
// room switch.
#include <cstdint>

#include "Platform/Platform_AreaState.h"
#include "Platform/Timing.h"

// The clock the pacing reads and waits with (Timing_Time and Timing_Sleep
// unless a test puts its own in).
struct LoopClock {
  int64_t (*now)() = Timing_Time;  // microseconds
  void (*sleep)(int64_t micros) = Timing_Sleep;
  bool operator==(const LoopClock&) const = default;
};
extern AreaState<LoopClock, "Run"> Run_LoopClock;
inline constexpr const LoopClock& Loop_Clock = *Run_LoopClock;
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
struct RunLoopEnd {
  RunEndReason reason = RUN_END_NONE;
  bool operator==(const RunLoopEnd&) const = default;
};
extern AreaState<RunLoopEnd, "Run"> Run_LoopEnd;
inline constexpr const RunEndReason& Run_EndReason = Run_LoopEnd->reason;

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
