#pragma once
// The files and input area's one reset.

// The whole area as before a game was loaded: the input devices, the
// recording and the virtual buttons closed (as at the end of a run), the
// dialogs, HTTP transfers, buffers' loads and saves and the request list
// ended and freed, the input state, the services' stand-in buttons, the
// highscore table, the open ini, the scripts' open files (not written) and
// the save area's settings and granted names forgotten. Kept for the
// process: the request ids, which keep counting (an old request's event
// never matches a new one), the hooks the areas above fill at start-up, the
// dialog answers read for the run, the in-memory registry, the achievement
// queue (its entries wait to be sent by the next game too; its cache file
// keeps them between processes), and the libraries and the dialog font
// once loaded.
void IO_Reset();
