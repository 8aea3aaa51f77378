/*
 * Returns the area to its unloaded state, freeing instances before the objects they use.
 */
#include "Object/Object_Event.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Variable/Variable_Target.h"

void Object_Reset() {
  Instance_FreeAll();
  Object_Free();
  Event_Reset();
  Variable_ClearTargetFlags();
  VX_OWN(Object_InstanceLife) = {};
}
