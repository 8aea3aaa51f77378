#include "Run/Run_Main.h"

#include "Platform/Console.h"

int Run_Main(int /*argc*/, char** /*argv*/, const GameLink* /*link*/) {
  dbg_csol.Output("varnu runner\n");
  return 0;
}
