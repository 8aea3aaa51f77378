#pragma once
// The registration of every built-in: each family that owns built-ins adds
// its own, in a fixed order, during "Get Resolution".
void Function_RegisterAll();
// The built-in variable table of the runner's own variables (the
// pre-initialisation of every run).
void Run_RegisterVariables();
// Connects the areas built on each other at the start of every run: the
// runtime's error reporter for data structures and buffers, the event
// context of error reports, the target services and with-blocks, the object
// and room names of constants, the asynchronous event dispatcher, the event
// built-ins' hooks, the window's deactivation and the hooks the world's areas
// fill (physics, the room start's clearing of the effects, what the sprites
// ask of the instances and the running room).
void Run_InstallServices();
