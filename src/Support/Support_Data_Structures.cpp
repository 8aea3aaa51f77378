/*
 * Holds the parts the structure kinds have in common: error output through one replaceable
 * function, conversion of script numbers to handles, the shared comparison, and helpers that copy,
 * move and release stored values. Precision and reporter sit in one file-wide record, which the
 * setters change and the comparison and error functions read. Destroying a marked value goes
 * through a per-thread work list, so nested calls add work to it and the outermost call carries it
 * out. DS_FreeAll empties the kinds one after another and leaves that record as it was set.
 */
#include "Support/Support_Data_Structures.h"

#include <utility>
#include <vector>
#include <climits>
#include <cmath>
#include <cstring>

#include "Platform/Console.h"
#include "Support/Support_Data_Structures_Grid.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Support/Support_Data_Structures_Priority.h"
#include "Support/Support_Data_Structures_Stack.h"

namespace {

void DefaultReporter(const char* text, bool fatal) {
  size_t n = std::strlen(text);
  // Some messages end in a newline and some do not, so one is added only where it is missing; text
  // must not be null.
  bool newline = n > 0 && text[n - 1] == '\n';
  rel_csol.Output("%s%s%s", fatal ? "FATAL " : "", text, newline ? "" : "\n");
}

// The game's comparison precision outlives a restart, as the structures do;
// the reporter is wiring.
struct Kept {
  double precision = 1e-8;
  DS_ErrorReporter reporter = DefaultReporter;
};
Kept kept;

// A double that is surely inside the 32-bit range, as an integer.
int32_t Saturate(double d) {
  // NaN fails both range comparisons below, so it needs its own exit before the cast, which is
  // undefined for NaN and for values outside the range.
  if (std::isnan(d)) return INT32_MIN;
  if (d <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (d >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(d);
}

}  // namespace

// Substituting the default for null keeps kept.reporter callable, which DS_Error and DS_FatalError
// rely on because they call it without a check.
void DS_SetErrorReporter(DS_ErrorReporter reporter) { kept.reporter = reporter ? reporter : DefaultReporter; }
void DS_Error(const char* text) { kept.reporter(text, false); }
void DS_FatalError(const char* text) { kept.reporter(text, true); }
void DS_ErrorNoStructure() { DS_Error(DS_ERROR_NO_STRUCTURE); }

int32_t DS_RoundToInt(double d) { return Saturate(std::nearbyint(d)); }
int32_t DS_TruncToInt(double d) { return Saturate(std::trunc(d)); }
int32_t DS_HandleRound(const ScriptValue* arg) { return DS_RoundToInt(arg->real); }
int32_t DS_HandleTrunc(const ScriptValue* arg) { return DS_TruncToInt(arg->real); }

void DS_SetPrecision(double precision) { kept.precision = std::fabs(precision); }
double DS_GetPrecision() { return kept.precision; }

int DS_CompareValues(const ScriptValue* a, const ScriptValue* b) {
  if (a->kind == VALUE_REAL && b->kind == VALUE_REAL) {
    // Single precision on purpose: values that differ only beyond a float's
    // precision are the same to the scripts' searches and sorts.
    float fa = static_cast<float>(a->real);
    float fb = static_cast<float>(b->real);
    float diff = fa - fb;
    // With the default 1e-8, 16777216 and 16777217 become the same float and compare equal, while
    // neighbouring floats near 1 lie about 1e-7 apart and stay distinct.
    if (kept.precision > std::fabs(static_cast<double>(diff))) return 0;
    return diff < 0.0f ? -1 : 1;
  }
  if (a->kind == VALUE_STRING && b->kind == VALUE_STRING) {
    if (!a->str || !b->str) return 1;
    int c = std::strcmp(a->str, b->str);  // unsigned byte order
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return a->kind != VALUE_REAL ? 1 : -1;
}

void DS_CopyOut(ScriptValue* result, const ScriptValue* stored) {
  Value_Copy(result, stored);
  result->kind &= VALUE_KIND_MASK;
}

void DS_DestroyMarkedValue(const ScriptValue* v) {
  if ((v->kind & 0xFFFFu) != VALUE_REAL || (v->kind & DS_MARK_BITS) == 0) return;
  // Destroying a structure destroys the ones it marks, which destroy theirs:
  // the outermost call works through a list, so lists nested hundreds of
  // thousands deep need no native frame per level.
  thread_local std::vector<std::pair<bool, int32_t>> pending;  // (map, handle)
  thread_local bool draining = false;
  pending.emplace_back((v->kind & DS_MARK_MAP) != 0, DS_TruncToInt(v->real));
  if (draining) return;
  draining = true;
  while (!pending.empty()) {
    // The entry is copied out and popped before the destroy call, because nested calls push onto
    // this same vector and may move its storage.
    const auto [isMap, handle] = pending.back();
    pending.pop_back();
    if (isMap)
      DsMap_DestroyNested(handle);
    else
      DsList_DestroyNested(handle);
  }
  draining = false;
}

bool DS_Exists(int32_t handle, int32_t kindCode) {
  switch (kindCode) {
    case DS_KIND_MAP: return DsMap_Get(handle) != nullptr;
    case DS_KIND_LIST: return DsList_Get(handle) != nullptr;
    case DS_KIND_STACK: return DsStack_Get(handle) != nullptr;
    case DS_KIND_QUEUE: return DsQueue_Get(handle) != nullptr;
    case DS_KIND_GRID: return DsGrid_Get(handle) != nullptr;
    case DS_KIND_PRIORITY: return DsPriority_Get(handle) != nullptr;
    default: return false;
  }
}

void DS_FreeAll() {
  DsList_FreeAll();
  DsMap_FreeAll();
  DsStack_FreeAll();
  DsQueue_FreeAll();
  DsPriority_FreeAll();
  DsGrid_FreeAll();
}

// ---- Value storage -------------------------------------------------------------

ScriptValue DS_TakeCopy(const ScriptValue* value) {
  ScriptValue tmp = Value_MakeUndefined();
  Value_Copy(&tmp, value);
  return tmp;
}

// The payload moves without a second copy, so the caller must not release taken afterwards: slot
// now owns whatever it refers to.
void DS_StoreTaken(ScriptValue* slot, const ScriptValue& taken) {
  FreeValue(slot);
  slot->v64 = taken.v64;
  slot->kind = taken.kind;
}

void DS_ReleaseSlots(ScriptValue* storage, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) ReleaseValue(&storage[i]);
}

void DS_AssignSlots(ScriptValue** storage, int32_t* capacity, const ScriptValue* source, int32_t sourceCapacity) {
  // Must run before the block is resized: going from 32 slots to 16, slots 16 to 31 can only be
  // reached while the old block is still whole.
  DS_ReleaseSlots(*storage, sourceCapacity, *capacity);
  if (sourceCapacity > 0)
    Values_SetLength(storage, static_cast<size_t>(sourceCapacity), __FILE__, __LINE__);
  *capacity = sourceCapacity;
  for (int32_t i = 0; i < sourceCapacity; ++i) Value_Copy(&(*storage)[i], &source[i]);
}
