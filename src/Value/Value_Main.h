#pragma once
// The script value: 16 bytes, passed by pointer everywhere.
//   payload (8 bytes) | flags word (never copied) | kind word
// The kind word's low 24 bits hold the kind; bits 30 and 31 mark a real that
// names a nested list or map inside a data structure.
#include <cstddef>
#include <cstdint>

#include "Platform/Platform_AreaState.h"

struct ScriptArray;

enum ValueKind : uint32_t {
  VALUE_REAL = 0,
  VALUE_STRING = 1,
  VALUE_ARRAY = 2,
  VALUE_INT64 = 3,
  VALUE_INT32 = 4,
  VALUE_UNDEFINED = 5,
  VALUE_PTR = 6,
};

constexpr uint32_t VALUE_KIND_MASK = 0x00FFFFFFu;
constexpr uint32_t VALUE_NESTED_LIST = 0x40000000u;
constexpr uint32_t VALUE_NESTED_MAP = 0x80000000u;
// A packed array index meaning "no index: the whole value".
constexpr int32_t ARRAY_INDEX_NONE = static_cast<int32_t>(0x80000000u);
// Columns per row in a packed index (row * 32000 + column).
constexpr int32_t ARRAY_ROW_STRIDE = 32000;

struct ScriptValue {
  union {
    double real;
    char* str;  // owned managed block, or null for a string without text
    ScriptArray* arr;
    int64_t v64;
    int32_t v32;
    void* ptr;
  };
  uint32_t flags;  // not carried by a copy
  uint32_t kind;

  uint32_t Kind() const { return kind & VALUE_KIND_MASK; }
};
static_assert(sizeof(ScriptValue) == 16, "ScriptValue must stay 16 bytes");

struct ScriptArrayRow {
  int32_t count;
  ScriptValue* values;
};

struct ScriptArray {
  int32_t refcount;
  ScriptArrayRow* rows;
  const ScriptValue* owner;  // the one value that may write in place
  int32_t rowCount;
};

// What FreeValue does for a string or an array.
void FreeValue_Owned(ScriptValue* v);
// Releases what v owns (a string's text; an array reference) and leaves the
// kind word for the caller to overwrite. Inline: most values own nothing.
inline void FreeValue(ScriptValue* v) {
  uint32_t k = v->Kind();
  if (k == VALUE_STRING || k == VALUE_ARRAY) FreeValue_Owned(v);
}
// FreeValue, then v becomes undefined with payload 0.
inline void ReleaseValue(ScriptValue* v) {
  FreeValue(v);
  v->v64 = 0;
  v->kind = VALUE_UNDEFINED;
}
// dst = copy of src: dst released first, the whole kind word taken, strings
// duplicated, arrays shared (count + 1), other payloads copied whole.
void Value_Copy(ScriptValue* dst, const ScriptValue* src);

// Setters release the old content first.
inline void Value_SetReal(ScriptValue* v, double d) {
  FreeValue(v);
  v->real = d;
  v->kind = VALUE_REAL;
}
void Value_SetInt64(ScriptValue* v, int64_t i);
void Value_SetInt32(ScriptValue* v, int32_t i);
void Value_SetPointer(ScriptValue* v, void* p);
void Value_SetUndefined(ScriptValue* v);
// Stores a managed copy of text (null stays a string without text).
void Value_SetString(ScriptValue* v, const char* text);
// Takes ownership of a managed block.
void Value_SetStringOwned(ScriptValue* v, char* managedText);

inline ScriptValue Value_MakeReal(double d) {
  ScriptValue v;
  v.real = d;
  v.flags = 0;
  v.kind = VALUE_REAL;
  return v;
}
inline ScriptValue Value_MakeUndefined() {
  ScriptValue v;
  v.v64 = 0;
  v.flags = 0;
  v.kind = VALUE_UNDEFINED;
  return v;
}

// The comparison epsilon of real comparisons (the default at the start of
// every run; the built-in math_set_epsilon changes it). Read afresh at
// every comparison; written only through Compare_SetEpsilon.
constexpr double COMPARE_EPSILON_DEFAULT = 1e-10;
struct ValueCompare {
  double epsilon = COMPARE_EPSILON_DEFAULT;
  bool operator==(const ValueCompare&) const = default;
};
extern AreaState<ValueCompare, "Value"> Value_Compare;
inline constexpr const double& Compare_Epsilon = Value_Compare->epsilon;
// Takes an epsilon from 0 up to but not including 1; any other value (NaN
// too) leaves it unchanged and answers false.
bool Compare_SetEpsilon(double epsilon);

// Equality of stored values (map keys): the kinds (low 24 bits) must match;
// reals differ by less than epsilon; strings are the same pointer or equal
// bytes (a string without text equals only another without text); undefined
// always; 64-bit integers by all 64 bits; 32-bit integers and pointers by
// their payload; arrays never.
bool Value_Equal(const ScriptValue* a, const ScriptValue* b);

// Moving values bitwise (a block that grows, a shift, a swap, a temporary
// handed on) must take the ownership of their arrays along: an array whose
// recorded owner is the old place would otherwise let whatever lands there
// later write in place, past copy-on-write.
//
// to now holds the bits that were at address from (only compared; from may
// be freed): an array owned by from is owned by to.
inline void Value_Moved(ScriptValue* to, const void* from) {
  if (to->Kind() == VALUE_ARRAY && to->arr && to->arr->owner == from) to->arr->owner = to;
}
// dst (released first) takes src's value; src becomes undefined.
inline void Value_Move(ScriptValue* dst, ScriptValue* src) {
  if (dst == src) return;
  FreeValue(dst);
  dst->v64 = src->v64;
  dst->kind = src->kind;
  Value_Moved(dst, src);
  src->v64 = 0;
  src->kind = VALUE_UNDEFINED;
}
// Exchanges two values, each keeping its arrays' ownership.
void Value_Swap(ScriptValue* a, ScriptValue* b);
// memmove of count values from from to to (overlapping or not).
void Values_Move(ScriptValue* to, ScriptValue* from, size_t count);
// MEM_SETLENGTH of a block of values to count values (grows only, new
// values real 0), ownership following a move of the block.
void Values_SetLength(ScriptValue** block, size_t count, const char* file, int line);

// A new array with count 1 and no rows, owned by owner.
ScriptArray* ScriptArray_Create(const ScriptValue* owner);
// Drops one reference; at 0 releases every element, the rows and the array.
void ScriptArray_Release(ScriptArray* a, const ScriptValue* holder);
// result = a new one-row array of the given reals.
void ScriptArray_FromReals(ScriptValue* result, int count, const double* reals);
