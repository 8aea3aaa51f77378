/*
 * Adds, joins, subtracts and multiplies script values, choosing what to do by the operands' kinds.
 * ValueAdd is the general path and builds a fresh result; ValueAddAssign appends text inside the
 * existing block and falls back to ValueAdd when it cannot. ValueAddAssignInPlace first checks an
 * array element or whole cell, then passes its text on to ValueAddAssign. Successive appends on a
 * thread share a remembered length, which saves measuring the growing text again.
 */
#include "Value/Value_Operators.h"

#include <algorithm>
#include <cstring>

#include "Base/Base_String.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Platform/MemoryManager.h"

namespace {

const char* const ADD_NUMBER_TO_STRING = "unable to add a number to string";
const char* const INVALID_MULTIPLY = "invalid type for *=";

bool IsNumber(const ScriptValue* v, double* out) {
  switch (v->Kind()) {
    case VALUE_REAL:
      *out = v->real;
      return true;
    case VALUE_INT32:
      *out = v->v32;
      return true;
    // Integers beyond 2^53 in size may be rounded here.
    case VALUE_INT64:
      *out = static_cast<double>(v->v64);
      return true;
    default:
      return false;
  }
}

}  // namespace

ScriptValue* ValueAdd(ScriptValue* res, const ScriptValue* a, const ScriptValue* b) {
  uint32_t ka = a->Kind();
  uint32_t kb = b->Kind();
  double n;
  if (ka == VALUE_STRING && kb == VALUE_STRING) {
    char* joined = String_Concat(a->str, b->str);  // before res (maybe a or b) is released
    FreeValue(res);
    res->str = joined;
    res->kind = VALUE_STRING;
    return res;
  }
  if (ka == VALUE_REAL && IsNumber(b, &n)) {
    // Summed before the release, since res may be an array that holds a or b.
    double sum = a->real + n;
    FreeValue(res);
    res->real = sum;
    res->kind = VALUE_REAL;
    return res;
  }
  // A real 5 plus undefined passes this test without an error and gives 5.
  if ((ka == VALUE_STRING) != (kb == VALUE_STRING) && (ka == VALUE_STRING || ka == VALUE_REAL)) {
    Runtime_Error("%s", ADD_NUMBER_TO_STRING);
  }
  Value_Copy(res, a);
  return res;
}

namespace {
// The length of the string last grown in place, valid while its block is
// the memory manager's watched block (not freed or moved since).
thread_local const char* t_grownText = nullptr;
thread_local size_t t_grownLength = 0;
}  // namespace

void ValueAddAssign(ScriptValue* v, const ScriptValue* b) {
  // Text appended to itself takes the general path, because growing the block could free the bytes
  // still to be read.
  if (v->Kind() != VALUE_STRING || b->Kind() != VALUE_STRING || !v->str || !b->str || v->str == b->str ||
      MemoryManager_GetSize(v->str) == 0) {
    ValueAdd(v, v, b);
    return;
  }
  const size_t nb = std::strlen(b->str);
  if (nb == 0) return;
  // The address alone is not enough: a freed block's address can be handed out again for another
  // text.
  const bool known = t_grownText == v->str && MemoryManager_IsWatched(v->str);
  const size_t na = known ? t_grownLength : std::strlen(v->str);
  const size_t capacity = MemoryManager_GetSize(v->str);
  if (na + nb + 1 > capacity) {
    // With 14 characters in 16 bytes, adding 5 needs 20, so 32 are requested.
    const size_t grown = std::max(na + nb + 1, capacity * 2);
    v->str = static_cast<char*>(MemoryManager_ReAlloc(v->str, grown, __FILE__, __LINE__, false));
  }
  std::memcpy(v->str + na, b->str, nb + 1);
  // Recorded after any reallocation, so the address and the watch belong to the current block.
  t_grownText = v->str;
  t_grownLength = na + nb;
  MemoryManager_Watch(v->str);
}

bool ValueAddAssignInPlace(ScriptValue* cell, int32_t index, const ScriptValue* b) {
  const bool text = b->Kind() == VALUE_STRING && b->str && b->str[0];
  // The whole kind word is compared, so a real marked as a nested list or map is refused.
  if (!text && b->kind != VALUE_REAL) return false;
  const ScriptValue* held = cell;
  if (index != ARRAY_INDEX_NONE) {
    if (cell->Kind() != VALUE_ARRAY || !cell->arr) return false;
    const ArrayIndex at = ArrayIndex_Split(index);
    const ScriptArray* a = cell->arr;
    // Checked before the element is taken for writing, so a refusal copies no shared array.
    if (at.row < 0 || at.col < 0 || at.row >= a->rowCount || at.col >= a->rows[at.row].count) return false;
    held = &a->rows[at.row].values[at.col];
  }
  if (text) {
    if (held->Kind() != VALUE_STRING || !held->str) return false;
    ValueAddAssign(Value_GetArrayElementForWrite(cell, index), b);
    return true;
  }
  if (held->kind != VALUE_REAL) return false;
  Value_GetArrayElementForWrite(cell, index)->real += b->real;
  return true;
}

void ValueAddDouble(ScriptValue* v, double n) {
  switch (v->Kind()) {
    case VALUE_REAL:
      v->real += n;
      break;
    case VALUE_STRING:
      Runtime_Error("%s", ADD_NUMBER_TO_STRING);
      break;
    default:
      break;
  }
}

void ValueSubtractDouble(ScriptValue* v, double n) {
  if (v->Kind() == VALUE_REAL) v->real -= n;
}

void ValueMultiplyDouble(ScriptValue* v, double n) {
  if (v->Kind() == VALUE_REAL) {
    v->real *= n;
    return;
  }
  Runtime_Error("%s", INVALID_MULTIPLY);
}

void ValueMultiplyInt(ScriptValue* v, int32_t n) { ValueMultiplyDouble(v, static_cast<double>(n)); }

double NumberMultiplyValue(double n, const ScriptValue* v) {
  if (v->Kind() == VALUE_REAL) return n * v->real;
  Runtime_Error("%s", INVALID_MULTIPLY);
  // Reached only when Runtime_Error returns.
  return 0.0;
}
