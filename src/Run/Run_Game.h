#pragma once
// Starting and ending the game within a run, and the change to another
// game.
#include <cstdint>

// "Do The Work": seeds the C library's generator, dispatches the chunks,
// binds the compiled code, runs the preparation steps and starts the game.
// False when a step failed (the run then goes straight to its end).
struct GameLink;
bool Run_DoTheWork(const GameLink* link);
// The random sequences and the comparison tolerance as a run starts with
// them, whatever an earlier run in the process drew or set.
void Run_ResetDraws();
// The preparation steps, each announced: Extension_Prepare(),
// Code_Constant_Prepare(), Script_Prepare(), TimeLine_Prepare(),
// Object_Prepare(), Room_Prepare(), Sound_Prepare(), InitGraphics().
bool Game_Prepare();
// Run_Start: starts the game (StartGame).
bool Run_Start();
// "StartGame()": builds the per-event object lists, resets the id counters,
// initialises the extensions and starts the first room of the room order.
bool StartGame();
// The end of the game: room end and game end for all (not after a fatal
// error), every live room freed, the extensions finalised (on success the
// cursor is reset and the audio stopped).
void EndGame();

// Whether a change to another game (vxg_player_run, GameChange_Request of
// the services) is pending: the frame tick then ends the run with -400 and
// the next turn of the restart loop runs "-game <path> [-exit <target>]".
bool GameChange_Pending();
