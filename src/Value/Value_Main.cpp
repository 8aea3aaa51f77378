#include "Value/Value_Main.h"

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstring>
#include <vector>

AreaState<ValueCompare, "Value"> Value_Compare;

bool Compare_SetEpsilon(double epsilon) {
  if (!(epsilon >= 0.0 && epsilon < 1.0)) return false;
  VX_OWN(Value_Compare).epsilon = epsilon;
  return true;
}

bool Value_Equal(const ScriptValue* a, const ScriptValue* b) {
  if (a->Kind() != b->Kind()) return false;
  switch (a->Kind()) {
    case VALUE_REAL:
      return std::fabs(a->real - b->real) < Compare_Epsilon;
    case VALUE_STRING:
      if (a->str == b->str) return true;
      if (!a->str || !b->str) return false;
      return std::strcmp(a->str, b->str) == 0;
    case VALUE_UNDEFINED:
      return true;
    case VALUE_INT64:
      return a->v64 == b->v64;
    case VALUE_INT32:
      return a->v32 == b->v32;
    case VALUE_PTR:
      return a->ptr == b->ptr;
    default:
      return false;
  }
}

// The three routines every copy and release of a value enters start on a
// 64-byte line: their speed then does not hang on where the link happens to
// place this file (moving the file once made copying an array a fifth slower).
#define VALUE_HOT_ENTRY [[gnu::aligned(64)]]

VALUE_HOT_ENTRY void ScriptArray_Release(ScriptArray* a, const ScriptValue* holder) {
  if (!a) return;
  if (a->owner == holder) a->owner = nullptr;
  if (--a->refcount > 0) return;
  // Arrays whose last reference went wait in a work list that the outermost
  // release empties: an array nested a million levels deep is freed without
  // a native frame per level.
  thread_local std::vector<ScriptArray*> dead;
  thread_local bool draining = false;
  dead.push_back(a);
  if (draining) return;
  draining = true;
  while (!dead.empty()) {
    ScriptArray* d = dead.back();
    dead.pop_back();
    for (int32_t r = 0; r < d->rowCount; ++r) {
      ScriptArrayRow& row = d->rows[r];
      for (int32_t c = 0; c < row.count; ++c) FreeValue(&row.values[c]);
      MemoryManager_Free(row.values);
    }
    MemoryManager_Free(d->rows);
    MemoryManager_Free(d);
  }
  draining = false;
}

VALUE_HOT_ENTRY void FreeValue_Owned(ScriptValue* v) {
  switch (v->Kind()) {
    case VALUE_STRING:
      MemoryManager_Free(v->str);
      v->str = nullptr;
      break;
    case VALUE_ARRAY:
      ScriptArray_Release(v->arr, v);
      v->arr = nullptr;
      break;
    default:
      break;
  }
}

VALUE_HOT_ENTRY void Value_Copy(ScriptValue* dst, const ScriptValue* src) {
  if (dst == src) return;
  // Take the source first: dst may be an element of src's array.
  ScriptValue tmp;
  tmp.v64 = 0;
  tmp.kind = src->kind;
  switch (src->Kind()) {
    case VALUE_REAL:
    case VALUE_INT64:
    case VALUE_INT32:
    case VALUE_PTR:
      tmp.v64 = src->v64;  // the whole 8 bytes: pointers are 64-bit here
      break;
    case VALUE_STRING:
      tmp.str = String_Duplicate(src->str);
      break;
    case VALUE_ARRAY:
      tmp.arr = src->arr;
      if (tmp.arr) ++tmp.arr->refcount;
      break;
    default:
      break;
  }
  FreeValue(dst);
  dst->v64 = tmp.v64;
  dst->kind = tmp.kind;
}

void Value_SetInt64(ScriptValue* v, int64_t i) {
  FreeValue(v);
  v->v64 = i;
  v->kind = VALUE_INT64;
}

void Value_SetInt32(ScriptValue* v, int32_t i) {
  FreeValue(v);
  v->v64 = 0;
  v->v32 = i;
  v->kind = VALUE_INT32;
}

void Value_SetPointer(ScriptValue* v, void* p) {
  FreeValue(v);
  v->ptr = p;
  v->kind = VALUE_PTR;
}

void Value_SetUndefined(ScriptValue* v) { ReleaseValue(v); }

void Value_SetStringOwned(ScriptValue* v, char* managedText) {
  FreeValue(v);
  v->str = managedText;
  v->kind = VALUE_STRING;
}

// The copy is made before the release: text may be v's own.
void Value_SetString(ScriptValue* v, const char* text) { Value_SetStringOwned(v, String_Duplicate(text)); }

namespace {

// After count values moved from the block at address from to to: each
// value's array owned at its old address follows it. The walk goes against
// the direction of the move, so an owner just re-pointed never equals the
// old address of a value still to be looked at.
void RepointMoved(ScriptValue* to, uintptr_t from, size_t count) {
  uintptr_t at = reinterpret_cast<uintptr_t>(to);
  if (at == from || count == 0) return;
  if (at > from) {
    for (size_t i = count; i-- > 0;) Value_Moved(&to[i], reinterpret_cast<const void*>(from + i * sizeof(ScriptValue)));
  } else {
    for (size_t i = 0; i < count; ++i) Value_Moved(&to[i], reinterpret_cast<const void*>(from + i * sizeof(ScriptValue)));
  }
}

bool Owns(const ScriptValue* v) { return v->Kind() == VALUE_ARRAY && v->arr && v->arr->owner == v; }

}  // namespace

void Value_Swap(ScriptValue* a, ScriptValue* b) {
  bool aOwns = Owns(a), bOwns = Owns(b);
  ScriptValue t = *a;
  *a = *b;
  *b = t;
  if (aOwns) b->arr->owner = b;
  if (bOwns) a->arr->owner = a;
}

void Values_Move(ScriptValue* to, ScriptValue* from, size_t count) {
  if (count == 0 || to == from) return;
  std::memmove(static_cast<void*>(to), from, sizeof(ScriptValue) * count);
  RepointMoved(to, reinterpret_cast<uintptr_t>(from), count);
}

void Values_SetLength(ScriptValue** block, size_t count, const char* file, int line) {
  uintptr_t old = reinterpret_cast<uintptr_t>(*block);
  size_t had = *block ? MemoryManager_GetSize(*block) / sizeof(ScriptValue) : 0;
  MemoryManager_SetLength(block, sizeof(ScriptValue) * count, file, line);
  if (old) RepointMoved(*block, old, had < count ? had : count);
}

ScriptArray* ScriptArray_Create(const ScriptValue* owner) {
  auto* a = static_cast<ScriptArray*>(MemoryManager_Alloc(sizeof(ScriptArray), __FILE__, __LINE__, true));
  a->refcount = 1;
  a->owner = owner;
  return a;
}

void ScriptArray_FromReals(ScriptValue* result, int count, const double* reals) {
  FreeValue(result);
  result->kind = VALUE_ARRAY;
  ScriptArray* a = ScriptArray_Create(result);
  result->arr = a;
  a->rowCount = 1;
  a->rows = static_cast<ScriptArrayRow*>(MemoryManager_Alloc(sizeof(ScriptArrayRow), __FILE__, __LINE__, true));
  if (count > 0) {
    a->rows[0].count = count;
    a->rows[0].values = static_cast<ScriptValue*>(
        MemoryManager_Alloc(sizeof(ScriptValue) * static_cast<size_t>(count), __FILE__, __LINE__, true));
    for (int i = 0; i < count; ++i) {
      a->rows[0].values[i].real = reals[i];
      a->rows[0].values[i].kind = VALUE_REAL;
    }
  }
}
