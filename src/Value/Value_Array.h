#pragma once
// Element services of script arrays. A packed index is row * 32000 + column
// with truncating division, so a column of 32000 or more spills into a later
// row; ARRAY_INDEX_NONE means the whole value.
#include <cstdint>

#include "Platform/MemoryManager.h"
#include "Value/Value_Main.h"

struct ArrayIndex {
  int32_t row;
  int32_t col;
};
inline ArrayIndex ArrayIndex_Split(int32_t index) {
  return ArrayIndex{index / ARRAY_ROW_STRIDE, index % ARRAY_ROW_STRIDE};
}

// out = the element src[index] (a copy), or the whole of src without an
// index. Outside the array out becomes real 0 and the answer is false, with
// no message. An index on a value that holds no array is the fatal runtime
// error "trying to index a variable which is not an array" (the answer is
// then false and out real 0, for the runs where that error returns).
bool Value_GetArrayElement(ScriptValue* out, const ScriptValue* src, int32_t index);

// The element v[index], ready to be written by the caller (who releases what
// it held). A value without an array becomes a new empty array that it owns;
// a shared array that v does not own is copied for v first (strings
// duplicated, nested arrays shared); rows and the row grow to hold the
// element, new elements reading as real 0. Without an index v itself.
// A negative row or column is refused: nothing changes and the answer is a
// scratch value whose writes go nowhere.
ScriptValue* Value_GetArrayElementForWrite(ScriptValue* v, int32_t index);

// The element v[index] in place, for reading. Every failure is a fatal
// runtime error: "trying to index variable that is not an array" (the
// answer is then v itself), "first index out of bounds request %d maximum
// size is %d" and "second index out of bounds request %d,%d maximum size is
// %d" (the answer is then a real 0, for the runs where the error returns).
const ScriptValue* ReadArrayElement(const ScriptValue* v, int32_t index);

// The element v[row, col] in place when v holds an array that has it, null
// otherwise: what ReadArrayElement finds, without its errors.
inline const ScriptValue* ScriptArray_Element(const ScriptValue* v, int32_t row, int32_t col) {
  if (v->Kind() != VALUE_ARRAY || !v->arr) return nullptr;
  const ScriptArray* a = v->arr;
  if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(a->rowCount)) return nullptr;
  const ScriptArrayRow& r = a->rows[row];
  return static_cast<uint32_t>(col) < static_cast<uint32_t>(r.count) ? &r.values[col] : nullptr;
}
// The same for writing when v owns its array and the row exists (what
// Value_GetArrayElementForWrite answers then when nothing is to be copied
// or allocated: a column past the row's end but within its block lengthens
// the row, the elements up to it reading real 0 as growth leaves them);
// null when that has more to do. A negative row or column, or a column of
// 32000 or more (which spills into a later row), is null too: code that came
// from outside may store at any index without the compiler's checks.
inline ScriptValue* ScriptArray_ElementInPlace(ScriptValue* v, int32_t row, int32_t col) {
  if (v->Kind() != VALUE_ARRAY || !v->arr || v->arr->owner != v) return nullptr;
  ScriptArray* a = v->arr;
  if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(a->rowCount)) return nullptr;
  ScriptArrayRow& r = a->rows[row];
  if (static_cast<uint32_t>(col) >= static_cast<uint32_t>(r.count)) {
    if (static_cast<uint32_t>(col) >= static_cast<uint32_t>(ARRAY_ROW_STRIDE) ||
        static_cast<size_t>(col) >= MemoryManager_SizeInline(r.values) / sizeof(ScriptValue))
      return nullptr;
    r.count = col + 1;
  }
  return &r.values[col];
}

// Row count of an array value (0 for other values), and the element count
// of one row (0 for a missing row or a value without an array).
int32_t ScriptArray_Height(const ScriptValue* v);
int32_t ScriptArray_RowLength(const ScriptValue* v, int32_t row);
