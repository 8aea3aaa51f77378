#pragma once
// The program's main routine, shared by the game executable and the bare
// runner. link is the compiled scripts' link record (null for the runner).
struct GameLink;
int Run_Main(int argc, char** argv, const GameLink* link);
