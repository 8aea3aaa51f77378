/*
 * Stores stacks and queues in growing arrays of script values and gives access to them through two
 * handle tables. A push or enqueue goes through one shared helper that copies the value, grows the
 * array if needed and writes the slot. Removal only moves an index and returns a pointer into the
 * array, so the caller must copy the value before the structure changes again. A queue also shifts
 * its live values to the front from time to time, so its used part does not creep forward forever.
 */
#include "Support/Support_Data_Structures_Stack.h"

#include <cstdarg>

namespace {

// Each table is freed on its own; its FreeAll gives it back fresh.
struct State {
  DS_SlotTable<CDS_Stack> stacks{};
  DS_SlotTable<CDS_Queue> queues{};
};
State s;

void Grow(ScriptValue** storage, int32_t* capacity, int32_t newCapacity) {
  Values_SetLength(storage, static_cast<size_t>(newCapacity), __FILE__, __LINE__);
  *capacity = newCapacity;
}

// Stores a copy over a slot; the copy is taken before any growth because
// value may live in the storage that grows.
void PushInto(ScriptValue** storage, int32_t* capacity, int32_t slot, const ScriptValue* value) {
  ScriptValue taken = DS_TakeCopy(value);
  // The new capacity is counted from the slot, not from the old capacity: slot 5 of a full 5-slot
  // array gives 21.
  if (slot >= *capacity) Grow(storage, capacity, slot + 16);
  DS_StoreTaken(&(*storage)[slot], taken);
}

}  // namespace

// ---- Stack --------------------------------------------------------------------

CDS_Stack::~CDS_Stack() {
  // Clear releases the values but keeps the block, so the block is freed separately afterwards.
  Clear();
  MemoryManager_Free(storage);
}

void CDS_Stack::Push(const ScriptValue* value) {
  PushInto(&storage, &capacity, count, value);
  ++count;
}

ScriptValue* CDS_Stack::Pop() {
  if (count <= 0) return nullptr;
  --count;
  return &storage[count];
}

ScriptValue* CDS_Stack::Top() const { return count > 0 ? &storage[count - 1] : nullptr; }

void CDS_Stack::Clear() {
  // Must run before capacity is zeroed, because popped values can still sit anywhere up to it.
  // With capacity 0 the next push goes through Grow again.
  DS_ReleaseSlots(storage, 0, capacity);
  count = 0;
  capacity = 0;
}

void CDS_Stack::Assign(const CDS_Stack* source) {
  if (!source) {
    Clear();
    return;
  }
  if (source == this) return;
  // Copies the source's whole capacity, including slots above its count.
  DS_AssignSlots(&storage, &capacity, source->storage, source->capacity);
  count = source->count;
}

// ---- Queue --------------------------------------------------------------------

CDS_Queue::~CDS_Queue() {
  Clear();
  MemoryManager_Free(storage);
}

void CDS_Queue::Enqueue(const ScriptValue* value) {
  PushInto(&storage, &capacity, tail, value);
  ++tail;
}

ScriptValue* CDS_Queue::Dequeue() {
  if (head == tail) return nullptr;
  int32_t leaving = head++;
  // Move the live values back to the front once the consumed part dominates;
  // fewer values remain than the leaving slot's index, so it is not touched.
  if (head > 16 && head > tail / 2) {
    // With tail 20 and head just moved to 17, slots 17 to 19 are copied to 0 to 2, tail becomes 3
    // and head 0, while the returned slot 16 keeps its value. The tightest case is tail 33 with
    // head 17: 16 values fill slots 0 to 15, right below slot 16.
    for (int32_t i = 0; i < tail - head; ++i) Value_Copy(&storage[i], &storage[head + i]);
    // Needs the old head, so it comes before the reset.
    tail -= head;
    head = 0;
  }
  return &storage[leaving];
}

ScriptValue* CDS_Queue::Head() const { return head != tail ? &storage[head] : nullptr; }
ScriptValue* CDS_Queue::Tail() const { return head != tail ? &storage[tail - 1] : nullptr; }

void CDS_Queue::Clear() {
  head = 0;
  tail = 0;
  DS_ReleaseSlots(storage, 0, capacity);
  capacity = 0;
}

void CDS_Queue::Assign(const CDS_Queue* source) {
  if (!source) {
    Clear();
    return;
  }
  if (source == this) return;
  DS_AssignSlots(&storage, &capacity, source->storage, source->capacity);
  // The slots were copied position by position, so the source's indices fit unchanged.
  head = source->head;
  tail = source->tail;
}

// ---- Handles ----------------------------------------------------------------

int32_t DsStack_Create() { return s.stacks.Take(new CDS_Stack()); }
CDS_Stack* DsStack_Get(int32_t handle) { return s.stacks.Get(handle); }

CDS_Stack* DsStack_GetOrReport(int32_t handle) { return s.stacks.GetOrReport(handle); }

void DsStack_Destroy(int32_t handle) { s.stacks.DestroyOrReport(handle); }

CDS_Stack** DS_GetStacks(int32_t* count) {
  if (count) *count = s.stacks.count;
  return s.stacks.slots;
}

void DsStack_FreeAll() { s.stacks.FreeAll(); }

int32_t DsQueue_Create() { return s.queues.Take(new CDS_Queue()); }
CDS_Queue* DsQueue_Get(int32_t handle) { return s.queues.Get(handle); }

CDS_Queue* DsQueue_GetOrReport(int32_t handle) { return s.queues.GetOrReport(handle); }

void DsQueue_Destroy(int32_t handle) { s.queues.DestroyOrReport(handle); }

void DsQueue_Enqueue(int32_t handle, int n, ...) {
  if (handle < 0 || n < 1) return;
  CDS_Queue* q = DsQueue_GetOrReport(handle);
  if (!q) return;
  va_list args;
  va_start(args, n);
  for (int i = 0; i < n; ++i) {
    // Both arguments of a pair are consumed even when the text wins; skipping one would shift the
    // pairs after it.
    double real = va_arg(args, double);
    const char* text = va_arg(args, const char*);
    ScriptValue v = Value_MakeReal(real);
    if (text) Value_SetString(&v, text);
    q->Enqueue(&v);
    // The queue holds its own copy, so the local value is released on each turn.
    ReleaseValue(&v);
  }
  va_end(args);
}

void DsQueue_Dequeue(int32_t handle, ScriptValue* result) {
  if (handle < 0) return;
  CDS_Queue* q = DsQueue_GetOrReport(handle);
  if (!q) return;
  // Copied at once, while the slot still holds the value that left. An unknown handle returns
  // earlier and leaves result untouched.
  if (ScriptValue* v = q->Dequeue())
    Value_Copy(result, v);
  else
    Value_SetReal(result, 0.0);
}

int32_t DsQueue_Size(int32_t handle) {
  if (handle < 0) return 0;
  CDS_Queue* q = DsQueue_GetOrReport(handle);
  return q ? q->Size() : 0;
}

void DsQueue_Clear(int32_t handle) {
  if (handle < 0) return;
  if (CDS_Queue* q = DsQueue_GetOrReport(handle)) q->Clear();
}

CDS_Queue** DS_GetQueues(int32_t* count) {
  if (count) *count = s.queues.count;
  return s.queues.slots;
}

void DsQueue_FreeAll() { s.queues.FreeAll(); }
