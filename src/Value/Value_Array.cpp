#include "Value/Value_Array.h"

#include <type_traits>

#include "Value/Value_Error.h"
#include "Platform/MemoryManager.h"

namespace {

// Grows a block of n-element storage to hold at least need elements,
// geometrically so that filling an array element by element stays linear.
// New elements are zero bits (real 0).
template <class T>
void GrowTo(T** field, int32_t need) {
  size_t have = MemoryManager_GetSize(*field) / sizeof(T);
  if (static_cast<size_t>(need) <= have) return;
  size_t want = have + have / 2;
  if (want < static_cast<size_t>(need)) want = static_cast<size_t>(need);
  if (want < 4) want = 4;
  if constexpr (std::is_same_v<T, ScriptValue>) {
    Values_SetLength(field, want, __FILE__, __LINE__);  // elements that own arrays move with the row
  } else {
    MEM_SETLENGTH(field, want * sizeof(T));
  }
}

// A private copy of a shared array for a new owner: strings duplicated,
// nested arrays shared.
ScriptArray* CopyArray(const ScriptArray* src, const ScriptValue* owner) {
  ScriptArray* a = ScriptArray_Create(owner);
  if (src->rowCount > 0) {
    GrowTo(&a->rows, src->rowCount);
    a->rowCount = src->rowCount;
    for (int32_t r = 0; r < src->rowCount; ++r) {
      const ScriptArrayRow& from = src->rows[r];
      ScriptArrayRow& to = a->rows[r];
      if (from.count <= 0) continue;
      GrowTo(&to.values, from.count);
      to.count = from.count;
      for (int32_t c = 0; c < from.count; ++c) Value_Copy(&to.values[c], &from.values[c]);
    }
  }
  return a;
}

ScriptValue* StaticRealZero() {
  static ScriptValue zero;
  zero = Value_MakeReal(0.0);  // callers may have scribbled on it
  return &zero;
}

}  // namespace

int32_t ScriptArray_Height(const ScriptValue* v) {
  if (v->Kind() != VALUE_ARRAY || !v->arr) return 0;
  return v->arr->rowCount;
}

int32_t ScriptArray_RowLength(const ScriptValue* v, int32_t row) {
  if (v->Kind() != VALUE_ARRAY || !v->arr) return 0;
  if (row < 0 || row >= v->arr->rowCount) return 0;
  return v->arr->rows[row].count;
}

bool Value_GetArrayElement(ScriptValue* out, const ScriptValue* src, int32_t index) {
  if (index == ARRAY_INDEX_NONE) {
    Value_Copy(out, src);
    return true;
  }
  if (src->Kind() != VALUE_ARRAY) {
    Runtime_Error("trying to index a variable which is not an array");
    Value_SetReal(out, 0.0);
    return false;
  }
  ArrayIndex at = ArrayIndex_Split(index);
  const ScriptArray* a = src->arr;
  if (!a || at.row < 0 || at.col < 0 || at.row >= a->rowCount || at.col >= a->rows[at.row].count) {
    Value_SetReal(out, 0.0);
    return false;
  }
  Value_Copy(out, &a->rows[at.row].values[at.col]);
  return true;
}

ScriptValue* Value_GetArrayElementForWrite(ScriptValue* v, int32_t index) {
  if (index == ARRAY_INDEX_NONE) return v;
  ArrayIndex at = ArrayIndex_Split(index);
  if (at.row < 0 || at.col < 0) {
    // A negative index would address memory before the array: refuse it.
    // The caller still gets somewhere to write; what it writes is dropped
    // at the next refusal.
    static ScriptValue sink;
    ReleaseValue(&sink);
    return &sink;
  }
  if (v->Kind() != VALUE_ARRAY || !v->arr) {
    FreeValue(v);
    v->kind = VALUE_ARRAY;
    v->arr = ScriptArray_Create(v);
  } else if (v->arr->owner != v) {
    if (v->arr->refcount > 1) {
      ScriptArray* copy = CopyArray(v->arr, v);
      ScriptArray_Release(v->arr, v);
      v->arr = copy;
    } else {
      v->arr->owner = v;  // the only holder may write in place
    }
  }
  ScriptArray* a = v->arr;
  if (at.row >= a->rowCount) {
    GrowTo(&a->rows, at.row + 1);
    a->rowCount = at.row + 1;
  }
  ScriptArrayRow& row = a->rows[at.row];
  if (at.col >= row.count) {
    GrowTo(&row.values, at.col + 1);
    row.count = at.col + 1;
  }
  return &row.values[at.col];
}

const ScriptValue* ReadArrayElement(const ScriptValue* v, int32_t index) {
  if (index == ARRAY_INDEX_NONE) return v;
  if (v->Kind() != VALUE_ARRAY || !v->arr) {
    Runtime_Error("trying to index variable that is not an array");
    return v;
  }
  ArrayIndex at = ArrayIndex_Split(index);
  const ScriptArray* a = v->arr;
  if (at.row < 0 || at.row >= a->rowCount) {
    Runtime_Error("first index out of bounds request %d maximum size is %d", at.row, a->rowCount);
    return StaticRealZero();
  }
  const ScriptArrayRow& row = a->rows[at.row];
  if (at.col < 0 || at.col >= row.count) {
    Runtime_Error("second index out of bounds request %d,%d maximum size is %d", at.row, at.col, row.count);
    return StaticRealZero();
  }
  return &row.values[at.col];
}
