#pragma once
// Extension packages at start-up and at the end of the game; they succeed
// and do nothing until extensions are built.
bool Extension_Prepare();     // false: "Failed to prepare extension packages."
bool Extension_Initialise();  // false stops the game start
bool Extension_Finalise();    // true: the cursor is reset and the audio stopped
