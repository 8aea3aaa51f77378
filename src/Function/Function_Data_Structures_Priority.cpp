// The priority-queue built-ins.
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Data_Structures_Args.h"
#include "Support/Support_Data_Structures_Priority.h"

namespace {

using namespace dsfn;

// Lets scripts create, fill, query and destroy priority queues by handle. The functions that act
// on one existing queue get it through Queue or, for ds_priority_read, from the handle in
// GetReadArgs; when the lookup gives null they skip the work and leave result alone. The ordering
// itself lives in CDS_Priority, which takes values and priorities by pointer into args. The
// registration function at the end ties the script names to these functions.
CDS_Priority* Queue(const ScriptValue* args) { return DsPriority_GetOrReport(R(args, 0)); }

// A null v leaves result as the caller set it, which is how a find on an empty queue ends up
// undefined.
void SetFound(ScriptValue* result, const ScriptValue* v) {
  if (v) Value_Copy(result, v);
}

BUILTIN(F_DsPriorityCreate) { Value_SetReal(result, DsPriority_Create()); }

BUILTIN(F_DsPriorityDestroy) {
  DsPriority_Destroy(R(args, 0));
}

BUILTIN(F_DsPriorityClear) {
  if (CDS_Priority* q = Queue(args)) q->Clear();
}

BUILTIN(F_DsPriorityCopy) {
  CDS_Priority* to = DsPriority_Get(R(args, 0));
  CDS_Priority* from = DsPriority_Get(R(args, 1));
  // Both handles are resolved before anything changes, so one report covers either or both missing
  // and the target keeps its contents.
  if (!to || !from) {
    DS_ErrorNoStructure();
    return;
  }
  to->Assign(from);
}

BUILTIN(F_DsPrioritySize) {
  if (CDS_Priority* q = Queue(args)) Value_SetReal(result, q->Size());
}

BUILTIN(F_DsPriorityEmpty) {
  if (CDS_Priority* q = Queue(args)) SetBool(result, q->Empty());
}

// (queue, value, priority)
BUILTIN(F_DsPriorityAdd) {
  if (CDS_Priority* q = Queue(args)) q->Add(&args[1], &args[2]);
}

BUILTIN(F_DsPriorityChangePriority) {
  if (CDS_Priority* q = Queue(args)) q->ChangePriority(&args[1], &args[2]);
}

BUILTIN(F_DsPriorityFindPriority) {
  if (CDS_Priority* q = Queue(args)) SetFound(result, q->FindPriority(&args[1]));
}

BUILTIN(F_DsPriorityDeleteValue) {
  if (CDS_Priority* q = Queue(args)) q->DeleteValue(&args[1]);
}

// Real 0 when empty.
BUILTIN(F_DsPriorityDeleteMin) {
  // DeleteMin fills result itself instead of returning a pointer as FindMin does, so the empty
  // case is settled inside the class and SetFound is not needed.
  if (CDS_Priority* q = Queue(args)) q->DeleteMin(result);
}

// Undefined when empty.
BUILTIN(F_DsPriorityFindMin) {
  if (CDS_Priority* q = Queue(args)) SetFound(result, q->FindMin());
}

BUILTIN(F_DsPriorityDeleteMax) {
  if (CDS_Priority* q = Queue(args)) q->DeleteMax(result);
}

BUILTIN(F_DsPriorityFindMax) {
  if (CDS_Priority* q = Queue(args)) SetFound(result, q->FindMax());
}

BUILTIN(F_DsPriorityWrite) {
  if (CDS_Priority* q = Queue(args)) SetText(result, q->WriteText());
}

BUILTIN(F_DsPriorityRead) {
  ReadArgs r = GetReadArgs(argc, args);
  // The handle is looked up before r.ok is tested, so a bad handle is reported even when the other
  // arguments are refused.
  CDS_Priority* q = DsPriority_GetOrReport(r.handle);
  if (q && r.ok) q->ReadText(r.text, r.legacy);
}

}  // namespace

void Function_Data_Structures_Priority_Register() {
  static const BuiltinEntry entries[] = {
      {"ds_priority_create", F_DsPriorityCreate, 0},
      {"ds_priority_destroy", F_DsPriorityDestroy, 1},
      {"ds_priority_clear", F_DsPriorityClear, 1},
      {"ds_priority_copy", F_DsPriorityCopy, 2},
      {"ds_priority_size", F_DsPrioritySize, 1},
      {"ds_priority_empty", F_DsPriorityEmpty, 1},
      {"ds_priority_add", F_DsPriorityAdd, 3},
      {"ds_priority_change_priority", F_DsPriorityChangePriority, 3},
      {"ds_priority_find_priority", F_DsPriorityFindPriority, 2},
      {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2},
      {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1},
      {"ds_priority_find_min", F_DsPriorityFindMin, 1},
      {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1},
      {"ds_priority_find_max", F_DsPriorityFindMax, 1},
      {"ds_priority_write", F_DsPriorityWrite, 1},
      {"ds_priority_read", F_DsPriorityRead, 2, 2, 3},  // the legacy flag is optional
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
