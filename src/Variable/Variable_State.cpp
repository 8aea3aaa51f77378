/*
 * Resets the variable area by calling each part's own release and giving the kept settings their
 * default values.
 */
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
  VX_OWN(Variable_InstanceLayout) = {};
  Variable_Arguments_Clear();
  // Also raises the names generation, which outlasts the reset.
  Variable_Names_Free();
  VX_OWN(Variable_Options) = {};
  VX_OWN(Variable_Numbers) = {};
}
