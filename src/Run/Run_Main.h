#pragma once
#include "Platform/Platform_AreaState.h"
// The program's main routine, shared by the game executable and the bare
// runner. link is the compiled scripts' link record (null for the runner).
//
// The main routine moves the "@" files of the current folder, then runs the
// restart loop: one turn per run of a game (start-up, frame loop, end of the
// game, shutdown). A restart (-200) or a change to another game runs another
// turn in the same process.
struct GameLink;
int Run_Main(int argc, char** argv, const GameLink* link);

// The restart loop's words: kept through a game's restart, as they carry
// one turn into the next.
struct RunTurnsKept {
  // Set in the first turn of the restart loop only.
  bool firstTurn = true;
  // Set when the turn that ends is followed by another.
  bool restart = false;
  bool operator==(const RunTurnsKept&) const = default;
};
extern AreaState<RunTurnsKept, "Run"> Run_TurnsKept;
inline constexpr const bool& Run_FirstTurn = Run_TurnsKept->firstTurn;
inline constexpr const bool& Run_Restart = Run_TurnsKept->restart;

// One turn of the restart loop in three parts, for callers that drive the
// frames themselves (the tests' game fixture). The command line must be set
// (CommandLine_SetTokens). Start: start-up and "Do The Work", true when the
// frame loop may run. Frame: one frame tick and the message pump, false once
// the run has ended. End: the end of the game and the shutdown (also after a
// failed start); the exit code of the turn.
bool Run_TurnStart(const GameLink* link);

// The program's own state back to that of a new run: the frame loop's
// pacing and end reason, the step's clock, the clock, input and name
// lookups of the core (which tests replace), no saved game waiting to be
// loaded. A game's restart calls it; the turn flags above are the restart
// loop's and stay.
void Run_Reset();
bool Run_TurnFrame();
int Run_TurnEnd();
