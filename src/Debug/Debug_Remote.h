#pragma once
// What the rest of the runner asks of the remote debugger.

// Whether a remote debugger is connected. None is until the debugger exists.
bool Debug_IsConnected();
