// The one reset of the code area (Code_Record.h): every table, buffer,
// switch and flag the area owns, as a new process finds them.
#include "Code/Code_Constant.h"
#include "Code/Code_Fold.h"
#include "Code/Code_Function.h"
#include "Code/Code_Lex.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Record.h"
#include "Code/VM_Call.h"
#include "Code/VM_Exec.h"

void Code_Reset() {
  Code_Free();
  Code_Function_Free();
  Code_Constant_DropQueued();
  Code_Constant_Free();
  Code_Phase1_Shutdown();
  Code_Phase4_Shutdown();
  Code_SetOldExec(false);
  Code_SetNativeScripts(false);
  Code_ClearPendingError();
  Code_CompileCount = 0;
  VM_SetTrace(false);
  VM_SetListing(false);
  VM_BranchCount = 0;
  VM_ClearWatch();
  VM_SetDebugHook(false, nullptr);
  VM_SetProfiler(VMProfilerHooks{});
  VM_ForgetCallTargets();
}
