#pragma once
// Stacks (last in, first out) and queues (first in, first out).
//
// Neither clears a slot when a value leaves it: a popped or dequeued value
// stays in its slot, owned by the structure, until a later push or enqueue
// writes there or a clear releases it. The text forms write the slots as they
// lie. Storage grows 16 slots at a time and never shrinks.
#include <cstdint>

#include "Support/Support_Data_Structures.h"

class CDS_Stack : public DS_Managed {
 public:
  int32_t count = 0;
  int32_t capacity = 0;
  ScriptValue* storage = nullptr;  // slot 0 is the bottom

  CDS_Stack() = default;
  ~CDS_Stack();
  CDS_Stack(const CDS_Stack&) = delete;
  CDS_Stack& operator=(const CDS_Stack&) = delete;

  int32_t Size() const { return count; }
  bool Empty() const { return count == 0; }
  void Push(const ScriptValue* value);
  // The value that left (still owned by the stack), or null when empty.
  ScriptValue* Pop();
  ScriptValue* Top() const;
  void Clear();
  void Assign(const CDS_Stack* source);  // null clears
  // The text form (Support_Data_Structures_Text.h): a new managed text; a
  // read is all or nothing.
  char* WriteText() const;
  bool ReadText(const char* text, bool legacy);
};

class CDS_Queue : public DS_Managed {
 public:
  int32_t tail = 0;  // the slot the next value goes to
  int32_t head = 0;  // the slot of the value that leaves next
  int32_t capacity = 0;
  ScriptValue* storage = nullptr;

  CDS_Queue() = default;
  ~CDS_Queue();
  CDS_Queue(const CDS_Queue&) = delete;
  CDS_Queue& operator=(const CDS_Queue&) = delete;

  int32_t Size() const { return tail - head; }
  bool Empty() const { return head == tail; }
  void Enqueue(const ScriptValue* value);
  // The value that left (still owned by the queue), or null when empty. Once
  // the head is past slot 16 and past half the tail, the live values move
  // back to the front.
  ScriptValue* Dequeue();
  ScriptValue* Head() const;  // the oldest
  ScriptValue* Tail() const;  // the newest
  void Clear();
  void Assign(const CDS_Queue* source);  // null clears
  char* WriteText() const;
  bool ReadText(const char* text, bool legacy);
};

// Runner functions (handles as plain integers).
int32_t DsStack_Create();
CDS_Stack* DsStack_Get(int32_t handle);
CDS_Stack* DsStack_GetOrReport(int32_t handle);
// ds_stack_destroy: reports out of range and emptied slots alike.
void DsStack_Destroy(int32_t handle);
CDS_Stack** DS_GetStacks(int32_t* count);
void DsStack_FreeAll();

int32_t DsQueue_Create();
CDS_Queue* DsQueue_Get(int32_t handle);
CDS_Queue* DsQueue_GetOrReport(int32_t handle);
void DsQueue_Destroy(int32_t handle);
// For each of n (real, text) pairs, enqueues a copy of the text when it is
// not null, else the real (passed as double). A negative handle or n < 1
// does nothing.
void DsQueue_Enqueue(int32_t handle, int n, ...);
// As ds_queue_dequeue: result = the value that left, real 0 when empty. A
// negative handle does nothing.
void DsQueue_Dequeue(int32_t handle, ScriptValue* result);
// 0 for a negative handle.
int32_t DsQueue_Size(int32_t handle);
void DsQueue_Clear(int32_t handle);
CDS_Queue** DS_GetQueues(int32_t* count);
void DsQueue_FreeAll();
