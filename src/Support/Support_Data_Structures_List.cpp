/*
 * Keeps each list as one growable array of script values and hands lists out through integer
 * handles in a slot table. Add, Insert and Set take their copy of the incoming value before
 * storage can move, so a value that points into the same list stays readable while the array
 * grows. Clear, which the destructor also runs, works in two passes: it destroys the structures
 * that marked entries name, then releases the values. The handle functions look a list up and pass
 * the work to these methods.
 */
#include "Support/Support_Data_Structures_List.h"

#include <cmath>
#include <cstring>

#include "Base/Base_Random.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

struct State {
  DS_SlotTable<CDS_List> lists{};
};
State s;

// The memory manager's blocks hold at most 4 GB; positions beyond what fits
// are refused rather than overflow the size arithmetic.
constexpr int32_t LIST_MAX_POSITION = static_cast<int32_t>((UINT32_MAX - MEMORY_HEADER_SIZE) / sizeof(ScriptValue)) - 32;

// Overwrites the slot without releasing it, so whatever it owned must already be released or moved
// to another slot.
void SetEmptyReal(ScriptValue* slot) {
  slot->v64 = 0;
  slot->kind = VALUE_REAL;
}

void Swap(ScriptValue* a, ScriptValue* b) { Value_Swap(a, b); }

}  // namespace

CDS_List::~CDS_List() {
  Clear();
  MemoryManager_Free(storage);
}

void CDS_List::GrowTo(int32_t newCapacity) {
  Values_SetLength(&storage, static_cast<size_t>(newCapacity), __FILE__, __LINE__);
  capacity = newCapacity;
}

void CDS_List::Add(const ScriptValue* value) {
  ScriptValue taken = DS_TakeCopy(value);
  // Growth is 16 slots up to capacity 127 and an eighth from there: 112 becomes 128, 128 becomes
  // 144, 144 becomes 162.
  if (size >= capacity) GrowTo(capacity <= 127 ? capacity + 16 : capacity + capacity / 8);
  DS_StoreTaken(&storage[size], taken);
  ++size;
}

void CDS_List::Insert(int32_t pos, const ScriptValue* value) {
  if (pos < 0 || pos > size) return;
  ScriptValue taken = DS_TakeCopy(value);
  if (size >= capacity) GrowTo(size + 16);
  // Slot size holds an empty value that owns nothing, so the move may cover it.
  Values_Move(&storage[pos + 1], &storage[pos], static_cast<size_t>(size - pos));
  // After a move, pos and pos + 1 hold the same value; blanking pos leaves that value one owner
  // before the store.
  SetEmptyReal(&storage[pos]);
  DS_StoreTaken(&storage[pos], taken);
  ++size;
}

void CDS_List::Set(int32_t pos, const ScriptValue* value, ScriptValue* old) {
  if (pos < 0 || pos > LIST_MAX_POSITION) return;
  ScriptValue taken = DS_TakeCopy(value);
  if (pos >= size) size = pos + 1;
  // Grows already when size equals capacity: with capacity 16, setting position 15 makes size 16
  // and capacity 32.
  if (size >= capacity) GrowTo(size + 16);
  if (old) Value_Copy(old, &storage[pos]);
  DS_StoreTaken(&storage[pos], taken);
}

void CDS_List::Replace(int32_t pos, const ScriptValue* value) {
  if (pos < 0 || pos >= size) return;
  Value_Copy(&storage[pos], value);
}

void CDS_List::Delete(int32_t pos) {
  if (pos < 0 || pos >= size) return;
  ReleaseValue(&storage[pos]);
  Values_Move(&storage[pos], &storage[pos + 1], static_cast<size_t>(size - pos - 1));
  // With size 5 and pos 1, slots 2 to 4 have moved to 1 to 3 and slot 4 repeats slot 3, so it is
  // blanked, not released.
  SetEmptyReal(&storage[size - 1]);
  --size;
}

// The pointer leads into storage, so growth can leave it dangling and an insert or delete can put
// another value under it.
ScriptValue* CDS_List::Get(int32_t pos) const { return (pos >= 0 && pos < size) ? &storage[pos] : nullptr; }

int32_t CDS_List::FindIndex(const ScriptValue* value) const {
  if (value->kind == VALUE_REAL) {
    // DS_CompareValues with a plain real wanted: only plain reals can match.
    float wanted = static_cast<float>(value->real);
    double epsilon = DS_GetPrecision();
    for (int32_t i = 0; i < size; ++i) {
      const ScriptValue& s = storage[i];
      if (s.kind == VALUE_REAL && epsilon > std::fabs(static_cast<double>(static_cast<float>(s.real) - wanted)))
        return i;
    }
    return -1;
  }
  for (int32_t i = 0; i < size; ++i)
    if (DS_CompareValues(&storage[i], value) == 0) return i;
  return -1;
}

void CDS_List::Sort(bool ascending) {
  for (int32_t i = 1; i < size; ++i) {
    for (int32_t j = i; j >= 1; --j) {
      int c = DS_CompareValues(&storage[j - 1], &storage[j]);
      // Descending also swaps on equality: 2a, 1, 2b becomes 2a, 2b, 1 and then 2b, 2a, 1.
      if (ascending ? c <= 0 : c > 0) break;
      Swap(&storage[j - 1], &storage[j]);
    }
  }
}

void CDS_List::Shuffle() {
  if (size <= 0) return;
  // Widened before multiplying, since 8 x size leaves the int32_t range from size 268435456 on.
  int64_t swaps = int64_t{8} * size;
  for (int64_t n = 0; n < swaps; ++n) {
    int32_t a = Random_Int(size);
    int32_t b = Random_Int(size);
    Swap(&storage[a], &storage[b]);
  }
}

void CDS_List::Clear() {
  clearing = true;
  for (int32_t i = 0; i < size; ++i) DS_DestroyMarkedValue(&storage[i]);
  clearing = false;
  for (int32_t i = 0; i < size; ++i) {
    // Strips the marks above the low 16 bits, so the release sees the bare kind.
    storage[i].kind &= 0xFFFFu;
    ReleaseValue(&storage[i]);
  }
  size = 0;
}

void CDS_List::Assign(const CDS_List* source) {
  if (!source) {
    Clear();
    return;
  }
  if (source == this) return;
  // Slots past the source's capacity would drop out of sight with whatever
  // they own; release them first.
  for (int32_t i = source->capacity; i < capacity; ++i) {
    FreeValue(&storage[i]);
    SetEmptyReal(&storage[i]);
  }
  if (source->capacity > 0)
    Values_SetLength(&storage, static_cast<size_t>(source->capacity), __FILE__, __LINE__);
  size = source->size;
  capacity = source->capacity;
  // Runs to capacity, not size, so the slots past the end match the source as well.
  for (int32_t i = 0; i < capacity; ++i) Value_Copy(&storage[i], &source->storage[i]);
}

bool CDS_List::Mark(int32_t pos, uint32_t mark, ScriptValue* result) {
  if (pos < 0 || pos >= size) {
    ReleaseValue(result);
    return false;
  }
  // The mark is added to the kind word; marks already there stay.
  storage[pos].kind |= mark;
  DS_CopyOut(result, &storage[pos]);
  return true;
}

// ---- Handles ----------------------------------------------------------------

int32_t DsList_Create() { return s.lists.Take(new CDS_List()); }

CDS_List* DsList_Get(int32_t handle) { return s.lists.Get(handle); }

CDS_List* DsList_GetOrReport(int32_t handle) { return s.lists.GetOrReport(handle); }

void DsList_Destroy(int32_t handle) {
  if (!s.lists.InRange(handle)) {
    DS_ErrorNoStructure();
    return;
  }
  // Detach comes before the destructor and its Clear; deleting null does nothing, which covers an
  // emptied slot.
  delete s.lists.Detach(handle);
}

void DsList_Clear(int32_t handle) {
  if (CDS_List* list = DsList_GetOrReport(handle)) list->Clear();
}

void DsList_AddInt64(int32_t handle, int64_t value) {
  CDS_List* list = DsList_GetOrReport(handle);
  if (!list) return;
  ScriptValue v = Value_MakeUndefined();
  Value_SetInt64(&v, value);
  list->Add(&v);
}

void DsList_AddMap(int32_t handle, int32_t map) {
  CDS_List* list = DsList_GetOrReport(handle);
  if (!list) return;
  ScriptValue v = Value_MakeReal(static_cast<double>(map));
  list->Add(&v);
  list->storage[list->size - 1].kind |= DS_MARK_MAP;
}

void DsList_DestroyNested(int32_t handle) {
  CDS_List* list = s.lists.Get(handle);
  // If lists 1 and 2 mark each other, clearing 1 destroys 2, whose own Clear comes back to 1 and
  // must stop here.
  if (!list || list->clearing) return;
  delete s.lists.Detach(handle);
}

CDS_List** DS_GetLists(int32_t* count) {
  if (count) *count = s.lists.count;
  return s.lists.slots;
}

void DsList_FreeAll() { s.lists.FreeAll(); }
