#pragma once
// The registration of every built-in: each family that owns built-ins adds
// its own, in a fixed order, during "Get Resolution".
void Function_RegisterAll();
// The built-in variable table of the runner's own variables (the
// pre-initialisation of every run).
void Run_RegisterVariables();
