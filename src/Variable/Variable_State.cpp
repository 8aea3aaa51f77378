#include "Variable/Variable_State.h"

#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"

void Variable_Reset() {
  Variable_Global_Free();
  Variable_Instance_SetSlotCount(0);
  // Outside every call of the bytecode machine: the base slots are in use.
  Script_SetArgumentSlots(Script_ArgumentBase);
  Variable_Arguments_Clear();
  Variable_Names_Free();
  Variable_SetReadOption(false);
  Run_SetScore(0);
  IAP_SetDataIndex(-1);
  DebugOverlay_SetFps(0);
}
