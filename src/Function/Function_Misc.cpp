#include "Function/Function_Misc.h"

#include "Code/Code_Function.h"
#include "Function/Function_Action.h"
#include "Function/Function_Date.h"
#include "Session/Session_CommandLine.h"

namespace {

// Only one real argument counts: above 0.5 sets the show bit, anything
// else clears it; other kinds change nothing.
BUILTIN(F_ShowDebugOverlay) {
  if (argc != 1 || args[0].Kind() != VALUE_REAL) return;
  if (args[0].real > 0.5) {
    DebugOverlay_SetFlags(DebugOverlay_Flags | DEBUG_OVERLAY_SHOW);
  } else {
    DebugOverlay_SetFlags(DebugOverlay_Flags & ~DEBUG_OVERLAY_SHOW);
  }
}

}  // namespace


void Function_Reset() {
  VX_OWN(Function_Date) = {};
  VX_OWN(Function_Action) = {};
}

void Function_Misc_Register() {
  Function_Event_Register();
  Function_Variable_Register();
  Function_Date_Register();
  static const BuiltinEntry entries[] = {
      {"show_debug_overlay", F_ShowDebugOverlay, 1},
  };
  Code_Function_AddAll(entries);
  Function_Misc_RegisterWindow();
  Function_External_Register();
}
