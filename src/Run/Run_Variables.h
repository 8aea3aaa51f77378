#pragma once
// Built-in variables of the running game: the room, its speed and size,
// fps, async_load, the current event and the active instances.
void Run_Variables_Register();
