#include "Value/Value_Rules.h"

#include <cstring>

namespace {

enum class Order { Less, Equal, Greater, Unordered };

// The kind-checked order of two values other than two reals. Integers of one kind compare by
// value; two array values are equal only when they share one array.
Order Compare(const ScriptValue* a, const ScriptValue* b) {
  uint32_t kind = a->Kind();
  if (kind != b->Kind()) return Order::Unordered;
  switch (kind) {
    case VALUE_STRING: {
      // A string without text equals "" and is never less than anything.
      int c = std::strcmp(a->str ? a->str : "", b->str ? b->str : "");
      if (!a->str && c < 0) return Order::Unordered;
      return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
    }
    case VALUE_INT64:
      return a->v64 < b->v64 ? Order::Less : a->v64 > b->v64 ? Order::Greater : Order::Equal;
    case VALUE_INT32:
      return a->v32 < b->v32 ? Order::Less : a->v32 > b->v32 ? Order::Greater : Order::Equal;
    case VALUE_UNDEFINED:
      return Order::Equal;
    case VALUE_ARRAY:
      return a->arr == b->arr ? Order::Equal : Order::Unordered;
    case VALUE_PTR:
      return a->ptr == b->ptr ? Order::Equal : Order::Unordered;
    default:
      return Order::Unordered;
  }
}

}  // namespace

bool Value_CompareEq(const ScriptValue* a, const ScriptValue* b) {
  if (a->Kind() == VALUE_REAL && b->Kind() == VALUE_REAL) return std::fabs(a->real - b->real) < Compare_Epsilon;
  return Compare(a, b) == Order::Equal;
}

bool Value_CompareNe(const ScriptValue* a, const ScriptValue* b) {
  // A NaN real is neither equal nor unequal to anything.
  if (a->Kind() == VALUE_REAL && b->Kind() == VALUE_REAL) return std::fabs(a->real - b->real) >= Compare_Epsilon;
  return Compare(a, b) != Order::Equal;
}

// Orderings of two reals follow the plain real rules; equality alone is the
// strict one.
bool Value_CompareLt(const ScriptValue* a, const ScriptValue* b) {
  if (a->Kind() == VALUE_REAL && b->Kind() == VALUE_REAL) return Real_Lt(a->real, b->real);
  return Compare(a, b) == Order::Less;
}

bool Value_CompareGt(const ScriptValue* a, const ScriptValue* b) {
  if (a->Kind() == VALUE_REAL && b->Kind() == VALUE_REAL) return Real_Gt(a->real, b->real);
  return Compare(a, b) == Order::Greater;
}

bool Value_CompareLe(const ScriptValue* a, const ScriptValue* b) {
  if (a->Kind() == VALUE_REAL && b->Kind() == VALUE_REAL) return Real_Le(a->real, b->real);
  Order o = Compare(a, b);
  return o == Order::Less || o == Order::Equal;
}

bool Value_CompareGe(const ScriptValue* a, const ScriptValue* b) {
  if (a->Kind() == VALUE_REAL && b->Kind() == VALUE_REAL) return Real_Ge(a->real, b->real);
  Order o = Compare(a, b);
  return o == Order::Greater || o == Order::Equal;
}
