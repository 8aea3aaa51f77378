// The stack and queue built-ins.
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Data_Structures_Args.h"
#include "Support/Support_Data_Structures_Stack.h"

namespace {

using namespace dsfn;

// A value that left (or is on top), copied whole; real 0 when there is none.
void SetValueOrZero(ScriptValue* result, const ScriptValue* v) {
  // Both branches write result, so an empty container gives the script a number instead of
  // whatever result held on entry.
  if (v)
    Value_Copy(result, v);
  else
    Value_SetReal(result, 0.0);
}

// ---- Stacks --------------------------------------------------------------------

BUILTIN(F_DsStackCreate) { Value_SetReal(result, DsStack_Create()); }

BUILTIN(F_DsStackDestroy) {
  DsStack_Destroy(R(args, 0));
}

BUILTIN(F_DsStackClear) {
  // Clearing does not give up the handle; that is left to ds_stack_destroy.
  if (CDS_Stack* s = DsStack_GetOrReport(R(args, 0))) s->Clear();
}

BUILTIN(F_DsStackCopy) {
  CDS_Stack* to = DsStack_Get(R(args, 0));
  CDS_Stack* from = DsStack_Get(R(args, 1));
  // Source and target are both checked before Assign, so a missing source cannot disturb the
  // target, and two bad handles still make a single report here.
  if (!to || !from) {
    DS_ErrorNoStructure();
    return;
  }
  to->Assign(from);
}

BUILTIN(F_DsStackSize) {
  if (CDS_Stack* s = DsStack_GetOrReport(R(args, 0))) Value_SetReal(result, s->Size());
}

BUILTIN(F_DsStackEmpty) {
  if (CDS_Stack* s = DsStack_GetOrReport(R(args, 0))) SetBool(result, s->Empty());
}

// Pushes the values in argument order (the last ends on top). The handle is
// truncated; without a value the data-structure error is reported.
BUILTIN(F_DsStackPush) {
  // The count is tested before the handle is looked up, so a call with only a stack reports the
  // error even if that stack exists.
  if (argc < 2) {
    DS_ErrorNoStructure();
    return;
  }
  // T truncates where the other stack functions read the handle with R: a handle of 2.7 selects
  // stack 2 here.
  CDS_Stack* s = DsStack_GetOrReport(T(args, 0));
  if (!s) return;
  // Starts at 1 because args[0] is the handle. Pushing 10 and then 20 in one call leaves 20 on
  // top, so the next pop returns 20.
  for (int i = 1; i < argc; ++i) s->Push(&args[i]);
}

BUILTIN(F_DsStackPop) {
  // Pop gives null for an empty stack, which becomes 0. A script that may store 0 itself has to
  // ask ds_stack_empty first to tell the two apart.
  if (CDS_Stack* s = DsStack_GetOrReport(R(args, 0))) SetValueOrZero(result, s->Pop());
}

BUILTIN(F_DsStackTop) {
  if (CDS_Stack* s = DsStack_GetOrReport(R(args, 0))) SetValueOrZero(result, s->Top());
}

BUILTIN(F_DsStackWrite) {
  if (CDS_Stack* s = DsStack_GetOrReport(R(args, 0))) SetText(result, s->WriteText());
}

BUILTIN(F_DsStackRead) {
  ReadArgs r = GetReadArgs(argc, args);
  // The lookup comes before the r.ok test, so an unknown handle is reported whatever the state of
  // the other arguments.
  CDS_Stack* s = DsStack_GetOrReport(r.handle);
  if (s && r.ok) s->ReadText(r.text, r.legacy);
}

// ---- Queues --------------------------------------------------------------------

BUILTIN(F_DsQueueCreate) { Value_SetReal(result, DsQueue_Create()); }

BUILTIN(F_DsQueueDestroy) {
  DsQueue_Destroy(R(args, 0));
}

BUILTIN(F_DsQueueClear) {
  if (CDS_Queue* q = DsQueue_GetOrReport(R(args, 0))) q->Clear();
}

BUILTIN(F_DsQueueCopy) {
  CDS_Queue* to = DsQueue_Get(R(args, 0));
  CDS_Queue* from = DsQueue_Get(R(args, 1));
  // Same rule as for stacks: nothing is assigned unless both queues exist, and one report covers
  // the pair.
  if (!to || !from) {
    DS_ErrorNoStructure();
    return;
  }
  to->Assign(from);
}

BUILTIN(F_DsQueueSize) {
  if (CDS_Queue* q = DsQueue_GetOrReport(R(args, 0))) Value_SetReal(result, q->Size());
}

BUILTIN(F_DsQueueEmpty) {
  if (CDS_Queue* q = DsQueue_GetOrReport(R(args, 0))) SetBool(result, q->Empty());
}

// Enqueues the values in argument order; with no value nothing happens and
// nothing is reported.
BUILTIN(F_DsQueueEnqueue) {
  // This return comes before the lookup, so a call without values stays silent even when the
  // handle is bad, whereas ds_stack_push reports in that case.
  if (argc < 2) return;
  CDS_Queue* q = DsQueue_GetOrReport(R(args, 0));
  if (!q) return;
  // Enqueuing 10 and then 20 into an empty queue puts 10 at the head and 20 at the tail, so 10 is
  // the first to be dequeued.
  for (int i = 1; i < argc; ++i) q->Enqueue(&args[i]);
}

BUILTIN(F_DsQueueDequeue) {
  // As with pop, an empty queue and a stored 0 both read as 0; ds_queue_empty tells them apart.
  if (CDS_Queue* q = DsQueue_GetOrReport(R(args, 0))) SetValueOrZero(result, q->Dequeue());
}

BUILTIN(F_DsQueueHead) {
  if (CDS_Queue* q = DsQueue_GetOrReport(R(args, 0))) SetValueOrZero(result, q->Head());
}

BUILTIN(F_DsQueueTail) {
  if (CDS_Queue* q = DsQueue_GetOrReport(R(args, 0))) SetValueOrZero(result, q->Tail());
}

BUILTIN(F_DsQueueWrite) {
  if (CDS_Queue* q = DsQueue_GetOrReport(R(args, 0))) SetText(result, q->WriteText());
}

BUILTIN(F_DsQueueRead) {
  ReadArgs r = GetReadArgs(argc, args);
  CDS_Queue* q = DsQueue_GetOrReport(r.handle);
  if (q && r.ok) q->ReadText(r.text, r.legacy);
}

}  // namespace

void Function_Data_Structures_Stack_Register() {
  // The -1 rows, push and enqueue, take a varying number of values, so those two functions check
  // argc themselves before touching args[1].
  static const BuiltinEntry entries[] = {
      {"ds_stack_create", F_DsStackCreate, 0},
      {"ds_stack_destroy", F_DsStackDestroy, 1},
      {"ds_stack_clear", F_DsStackClear, 1},
      {"ds_stack_copy", F_DsStackCopy, 2},
      {"ds_stack_size", F_DsStackSize, 1},
      {"ds_stack_empty", F_DsStackEmpty, 1},
      {"ds_stack_push", F_DsStackPush, -1},
      {"ds_stack_pop", F_DsStackPop, 1},
      {"ds_stack_top", F_DsStackTop, 1},
      {"ds_stack_write", F_DsStackWrite, 1},
      {"ds_stack_read", F_DsStackRead, 2, 2, 3},  // the legacy flag is optional
      {"ds_queue_create", F_DsQueueCreate, 0},
      {"ds_queue_destroy", F_DsQueueDestroy, 1},
      {"ds_queue_clear", F_DsQueueClear, 1},
      {"ds_queue_copy", F_DsQueueCopy, 2},
      {"ds_queue_size", F_DsQueueSize, 1},
      {"ds_queue_empty", F_DsQueueEmpty, 1},
      {"ds_queue_enqueue", F_DsQueueEnqueue, -1},
      {"ds_queue_dequeue", F_DsQueueDequeue, 1},
      {"ds_queue_head", F_DsQueueHead, 1},
      {"ds_queue_tail", F_DsQueueTail, 1},
      {"ds_queue_write", F_DsQueueWrite, 1},
      {"ds_queue_read", F_DsQueueRead, 2, 2, 3},  // the legacy flag is optional
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
