// TEMPORARY until the file-access scripts land: outputDebugMessage.
#include "Game_Names.h"
#include "Platform/Console.h"
#include "Run/Run_GameCode.h"

using namespace cvx;

// Writes the calling instance's object name, a colon and the first argument as one debug line, and
// leaves res unset.
CVX_SCRIPT(outputDebugMessage) {
  Local name = Builtin(self, other, vxf_object_get_name, Var(*self, vxv_object_index));
  Local line = Add(Add(name, ":"), Argument(argc, args, 0));
  Builtin(self, other, vxf_show_debug_message, line);
  return res;
}
