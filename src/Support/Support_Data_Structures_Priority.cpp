/*
 * Pairs a value with its priority by sharing one index across two arrays, and keeps the queues
 * themselves in a slot table addressed by integer handle. Adding appends at count without sorting,
 * so the minimum and maximum are found by a linear scan at query time. Removal fills the hole from
 * the end, which changes the order of the remaining pairs. Both arrays must grow, move and clear
 * together, or a value would end up beside another pair's priority.
 */
#include "Support/Support_Data_Structures_Priority.h"

namespace {

struct State {
  DS_SlotTable<CDS_Priority> priorities{};
};
State s;

}  // namespace

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Add(const ScriptValue* value, const ScriptValue* priority) {
  // Both copies are taken before the arrays grow, because the arguments may point into the storage
  // that is about to move.
  ScriptValue v = DS_TakeCopy(value);
  ScriptValue p = DS_TakeCopy(priority);
  if (count >= valueCapacity) {
    // Grows to 16 slots past count: the first add makes 16 slots, and the 17th finds count 16 and
    // makes 32.
    size_t bytes = sizeof(ScriptValue) * static_cast<size_t>(count + 16);
    Values_SetLength(&values, bytes / sizeof(ScriptValue), __FILE__, __LINE__);
    Values_SetLength(&priorities, bytes / sizeof(ScriptValue), __FILE__, __LINE__);
    valueCapacity = priorityCapacity = count + 16;
  }
  DS_StoreTaken(&values[count], v);
  DS_StoreTaken(&priorities[count], p);
  ++count;
}

// The sign turns one scan into both searches: 1 looks for the highest priority, -1 for the lowest.
// The strict comparison keeps the earlier pair on a tie: with priorities 5, 2, 2 and sign -1 the
// result is 1, not 2. An empty queue would also give 0, so callers check count first.
int32_t CDS_Priority::FindBest(int sign) const {
  int32_t best = 0;
  for (int32_t i = 1; i < count; ++i)
    if (DS_CompareValues(&priorities[i], &priorities[best]) * sign > 0) best = i;
  return best;
}

ScriptValue* CDS_Priority::FindMin() const { return count > 0 ? &values[FindBest(-1)] : nullptr; }
ScriptValue* CDS_Priority::FindMax() const { return count > 0 ? &values[FindBest(1)] : nullptr; }

void CDS_Priority::DeleteBest(int sign, ScriptValue* result) {
  Value_SetReal(result, 0.0);
  if (count <= 0) return;
  int32_t best = FindBest(sign);
  // The result gets its own copy before the slot is released.
  Value_Copy(result, &values[best]);
  ReleaseValue(&values[best]);
  ReleaseValue(&priorities[best]);
  int32_t last = count - 1;
  values[best] = values[last];
  priorities[best] = priorities[last];
  Value_Moved(&values[best], &values[last]);
  Value_Moved(&priorities[best], &priorities[last]);
  // The last pair moved whole: its old slots must no longer own it, or the
  // next add would release what now lives at best.
  if (last != best) {
    values[last] = Value_MakeReal(0.0);
    priorities[last] = Value_MakeReal(0.0);
  }
  --count;
}

void CDS_Priority::DeleteMin(ScriptValue* result) { DeleteBest(-1, result); }
void CDS_Priority::DeleteMax(ScriptValue* result) { DeleteBest(1, result); }

int32_t CDS_Priority::IndexOf(const ScriptValue* value) const {
  for (int32_t i = 0; i < count; ++i)
    if (DS_CompareValues(&values[i], value) == 0) return i;
  return -1;
}

void CDS_Priority::DeleteValue(const ScriptValue* value) {
  int32_t i = IndexOf(value);
  if (i < 0) return;
  ReleaseValue(&values[i]);
  ReleaseValue(&priorities[i]);
  // Here the last pair is copied, not moved, so its old slot past count still owns a value until
  // an add overwrites it or Clear releases it.
  Value_Copy(&values[i], &values[count - 1]);
  Value_Copy(&priorities[i], &priorities[count - 1]);
  --count;
}

void CDS_Priority::ChangePriority(const ScriptValue* value, const ScriptValue* priority) {
  int32_t i = IndexOf(value);
  if (i >= 0) Value_Copy(&priorities[i], priority);
}

ScriptValue* CDS_Priority::FindPriority(const ScriptValue* value) const {
  int32_t i = IndexOf(value);
  return i >= 0 ? &priorities[i] : nullptr;
}

void CDS_Priority::Clear() {
  count = 0;
  // Releases up to the capacity rather than count, since slots past count can still own values.
  DS_ReleaseSlots(values, 0, valueCapacity);
  MemoryManager_Free(values);
  values = nullptr;
  valueCapacity = 0;
  DS_ReleaseSlots(priorities, 0, priorityCapacity);
  MemoryManager_Free(priorities);
  priorities = nullptr;
  priorityCapacity = 0;
}

void CDS_Priority::Assign(const CDS_Priority* source) {
  if (!source) {
    Clear();
    return;
  }
  if (source == this) return;
  count = source->count;
  DS_AssignSlots(&values, &valueCapacity, source->values, source->valueCapacity);
  DS_AssignSlots(&priorities, &priorityCapacity, source->priorities, source->priorityCapacity);
}

// ---- Handles ----------------------------------------------------------------

int32_t DsPriority_Create() { return s.priorities.Take(new CDS_Priority()); }
CDS_Priority* DsPriority_Get(int32_t handle) { return s.priorities.Get(handle); }

CDS_Priority* DsPriority_GetOrReport(int32_t handle) { return s.priorities.GetOrReport(handle); }

void DsPriority_Destroy(int32_t handle) { s.priorities.DestroyOrReport(handle); }

CDS_Priority** DS_GetPriorities(int32_t* count) {
  if (count) *count = s.priorities.count;
  return s.priorities.slots;
}

void DsPriority_FreeAll() { s.priorities.FreeAll(); }
