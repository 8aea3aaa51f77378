#pragma once
// Runs Steam_Init, then registers every "steam_" built-in whatever the
// outcome of the start.
void Function_Steam_Register();
