// The game executable: the runner with the game's link record.
#include "Run/Run_Main.h"

int main(int argc, char** argv) { return Run_Main(argc, argv, nullptr); }
