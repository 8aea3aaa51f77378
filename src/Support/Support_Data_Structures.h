#pragma once
// What the six data-structure kinds share: the per-kind handle tables, the
// conversion of handle arguments, the one ordering of values used by list
// search and sort, priority queues and grid searches, the nested-structure
// marks, and the error hook through which every kind reports.
//
// A script never holds a structure, only a handle: an index into the table of
// its kind. Handles are handed out lowest free slot first, per kind.
#include <cstddef>
#include <cstdint>

#include "Value/Value_Main.h"
#include "Platform/MemoryManager.h"

// The kind codes of ds_exists and the ds_type_* constants.
enum DS_Kind : int32_t {
  DS_KIND_MAP = 1,
  DS_KIND_LIST = 2,
  DS_KIND_STACK = 3,
  DS_KIND_QUEUE = 4,
  DS_KIND_GRID = 5,
  DS_KIND_PRIORITY = 6,
};

// A real stored in a list or map whose kind word carries one of these names a
// nested list or map; clearing or destroying the holder destroys it too.
constexpr uint32_t DS_MARK_LIST = VALUE_NESTED_LIST;  // bit 30
constexpr uint32_t DS_MARK_MAP = VALUE_NESTED_MAP;    // bit 31
constexpr uint32_t DS_MARK_BITS = DS_MARK_LIST | DS_MARK_MAP;

constexpr const char* DS_ERROR_NO_STRUCTURE = "Data structure with index does not exist.";

// Structure objects live in managed memory like every other runner block.
struct DS_Managed {
  static void* operator new(size_t size) { return MemoryManager_Alloc(size, __FILE__, __LINE__, true); }
  static void operator delete(void* block) { MemoryManager_Free(block); }
};

void DS_ErrorNoStructure();

// One kind's handle table. A null slot is free; count is the highest handle
// ever handed out plus one and never shrinks; slots at and beyond count are
// null because the array is zero-filled as it grows.
template <class T>
struct DS_SlotTable {
  int32_t capacity;
  T** slots;
  int32_t count;
  int32_t firstFree;  // every slot below it is taken: the search for the lowest free slot starts here

  // Stores object in the lowest free slot and returns its handle.
  int32_t Take(T* object) {
    for (int32_t i = firstFree; i < count; ++i) {
      if (!slots[i]) {
        slots[i] = object;
        firstFree = i + 1;
        return i;
      }
    }
    if (count >= capacity) {
      // Geometric growth: tens of thousands of structures must not copy the
      // table once per 16 new ones.
      const int32_t grown = count + (count / 2 > 16 ? count / 2 : 16);
      MemoryManager_SetLength(&slots, sizeof(T*) * static_cast<size_t>(grown), __FILE__, __LINE__);
      capacity = grown;
    }
    slots[count] = object;
    firstFree = count + 1;
    return count++;
  }
  bool InRange(int32_t handle) const { return handle >= 0 && handle < count; }
  // The live object of a handle, or null.
  T* Get(int32_t handle) const { return InRange(handle) ? slots[handle] : nullptr; }
  // Empties a slot and hands back what it held.
  T* Detach(int32_t handle) {
    T* object = Get(handle);
    if (object) {
      slots[handle] = nullptr;
      if (handle < firstFree) firstFree = handle;
    }
    return object;
  }
  // Get, reporting a handle that names no live object.
  T* GetOrReport(int32_t handle) const {
    T* object = Get(handle);
    if (!object) DS_ErrorNoStructure();
    return object;
  }
  // Destroys the live object of a handle, reporting a handle that names none.
  void DestroyOrReport(int32_t handle) {
    T* object = Detach(handle);
    if (!object) {
      DS_ErrorNoStructure();
      return;
    }
    delete object;
  }
  // Frees every object (through its destructor) and the table itself.
  void FreeAll() {
    for (int32_t i = 0; i < count; ++i) delete Detach(i);
    MemoryManager_Free(slots);
    *this = DS_SlotTable{};
  }
};

// ---- Errors ----------------------------------------------------------------

// Receives every data-structure error: the text and whether it is fatal. The
// runtime's error reporter is installed here at start-up; the default prints
// the text on the user console.
using DS_ErrorReporter = void (*)(const char* text, bool fatal);
void DS_SetErrorReporter(DS_ErrorReporter reporter);  // null restores the default
void DS_Error(const char* text);       // non-fatal: the script carries on
void DS_FatalError(const char* text);  // fatal: the caller does nothing more
// Reports "Data structure with index does not exist.".
void DS_ErrorNoStructure();

// ---- Handle and position arguments ------------------------------------------

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4). Values beyond the
// 32-bit range saturate; NaN gives INT32_MIN, which is never a valid handle.
int32_t DS_RoundToInt(double d);
// Toward zero, with the same saturation.
int32_t DS_TruncToInt(double d);
// A handle argument: its 8 payload bytes taken as a real whatever its kind.
int32_t DS_HandleRound(const ScriptValue* arg);
int32_t DS_HandleTrunc(const ScriptValue* arg);

// ---- Value ordering ------------------------------------------------------------

// The comparison epsilon of data structures (default 1e-8, never negative).
void DS_SetPrecision(double precision);  // stores |precision|
double DS_GetPrecision();

// -1, 0 or 1, looking at whole kind words (marks included):
//  two plain reals: rounded to single precision, their single-precision
//    difference is 0 when smaller than the epsilon, else its sign (0 counts 1);
//  two strings: 1 when either has no text, else unsigned byte order;
//  anything else: 1 when a is not a plain real, else -1.
int DS_CompareValues(const ScriptValue* a, const ScriptValue* b);

// result = a copy of stored with the top byte of the kind word cleared, so a
// script sees a marked handle as the plain real it is.
void DS_CopyOut(ScriptValue* result, const ScriptValue* stored);

// ---- Value storage -------------------------------------------------------------

// A copy of value taken before the storage grows, since value may live in
// that very storage.
ScriptValue DS_TakeCopy(const ScriptValue* value);
// Stores a taken copy over a slot, releasing what the slot owned.
void DS_StoreTaken(ScriptValue* slot, const ScriptValue& taken);
// Releases slots from .. to-1.
void DS_ReleaseSlots(ScriptValue* storage, int32_t from, int32_t to);
// Takes over source's slots 0 .. sourceCapacity-1. Slots of ours beyond the
// source's capacity are released first: they would drop out of sight while
// still owning what an earlier pop, dequeue or delete left there.
void DS_AssignSlots(ScriptValue** storage, int32_t* capacity, const ScriptValue* source, int32_t sourceCapacity);

// ---- Nested structures ---------------------------------------------------------

// When v is a marked real, destroys the map (bit 31) or else the list (bit 30)
// its truncated value names; invalid handles are skipped. A structure whose
// own clear is already under way (a cycle of marks) is left alone.
void DS_DestroyMarkedValue(const ScriptValue* v);

// ---- Kinds at large -------------------------------------------------------------

// Whether handle names a live structure of the kind code (1 to 6).
bool DS_Exists(int32_t handle, int32_t kindCode);
// Frees every structure of every kind and the tables (end of the run).
void DS_FreeAll();
