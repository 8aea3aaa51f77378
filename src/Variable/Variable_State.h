#pragma once
// The variable area's one reset. Its state: the names (built-in and user),
// the global variables and their slots, the instance slot layout, the
// argument slots and count, the variable-read option and the numbers of
// the global built-in variables (score, iap_data, fps_real). Other areas
// write them only through the area's functions; a game's start, the end of
// a run and the tests' fixtures restore them all with Variable_Reset.

// Everything back to a new process's state: names freed (the built-in
// variables are registered again by whoever needs them), globals and their
// slots freed, no instance slots, the base argument slots in use and
// released, count 0, the read option off, score 0, iap_data -1, fps_real 0.
// Instances that still hold slots must be freed before.
void Variable_Reset();
