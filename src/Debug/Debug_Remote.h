#pragma once
// What the rest of the runner asks of the remote debugger.

// Whether a remote debugger is connected. None is until the debugger exists.
bool Debug_IsConnected();
// The debugger holds the game (never here: nothing opens its server).
extern bool Debug_Paused;
// Services the debugger connection once a frame, paused or not.
void Debug_Poll();
