// The bare runner: no linked data and no game code. It runs the data file
// named by "-game", else "data.win" beside the executable.
#include "Run/Run_Main.h"

int main(int argc, char** argv) { return Run_Main(argc, argv, nullptr); }
