// The one reset of the code area (Code_Record.h): every table, buffer,
// switch and flag the area owns, as a new process finds them.
#include "Code/Code_Constant.h"
#include "Code/Code_Fold.h"
#include "Code/Code_Function.h"
#include "Code/Code_Interp_Internal.h"
#include "Code/Code_Lex.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Record.h"
#include "Code/VM_Call.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"

void Code_Reset() {
  // What owns blocks frees them first, each then taking a fresh record.
  Code_Free();
  Code_Function_Free();
  Code_Constant_DropQueued();
  Code_Constant_Free();
  Code_Phase1_Shutdown();
  Code_Phase4_Shutdown();
  VX_OWN(Code_Compile) = {};
  VX_OWN(Code_Native) = {};
  VX_OWN(Code_Pending) = {};
  VX_OWN(Code_Interpreter) = {};
  VX_OWN(Code_CallTargets) = {};
  VM_ResetMachine();
  VM_ResetArguments();
}
