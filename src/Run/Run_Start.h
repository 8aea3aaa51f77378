#pragma once
// Starts the game's first room as far as the runner can yet: each instance
// of the room's definition gets its object's create event and then its
// creation code, then the room's creation code runs. Instances are not made
// (self and other are null); the room system replaces this with the full
// room start.
bool Run_StartFirstRoom();
