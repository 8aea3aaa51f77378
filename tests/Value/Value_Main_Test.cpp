/*
 * Pins what copying, freeing and comparing a ScriptValue do to its payload, kind word and flags
 * word. Value_Copy treats the kinds differently: numbers and pointers are copied bit by bit,
 * strings are duplicated, arrays gain a holder, and other kinds lose their payload. FreeValue and
 * ReleaseValue give the payload back and differ in the kind word they leave. The tests build odd
 * values by writing the fields directly and use block counts to show that nothing leaks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Value/Value_Array.h"
#include "Code/Code_TestSupport.h"
#include "Value/Value_Main.h"

namespace {

struct CopyCase {
  const char* name;
  ScriptValue src;
};

// Writes the fields without the setters, so unknown kinds and extra kind bits can be built.
// Nothing is allocated, so the payload must not be freed. The non-zero flags would show up in a
// copy that carried them along.
ScriptValue Raw(uint32_t kind, int64_t payload) {
  ScriptValue v;
  v.v64 = payload;
  v.flags = 0xF1A65;
  v.kind = kind;
  return v;
}

}  // namespace

class ValueCopy : public CoreTest {};

// Payload kinds are copied whole (pointers keep all 64 bits), the kind word
// is taken with its high bits, and the flags word never travels.
TEST_F(ValueCopy, PayloadKindsKeepAllBitsAndTheWholeKindWord) {
  const CopyCase cases[] = {
      {"real", Raw(VALUE_REAL, 0x400921FB54442D18)},
      {"real marked as nested map", Raw(VALUE_REAL | VALUE_NESTED_MAP, 0x4000000000000000)},
      {"int64", Raw(VALUE_INT64, static_cast<int64_t>(0x8123456789ABCDEFull))},
      {"pointer above 4 GB", Raw(VALUE_PTR, 0x00007F1234567890)},
      {"int32", Raw(VALUE_INT32, 0x7FFFFFFF)},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptValue dst = Value_MakeUndefined();
    dst.flags = 7;
    Value_Copy(&dst, &c.src);
    // Compares the whole word, since Kind() would hide the extra bits of the nested map case.
    EXPECT_EQ(dst.kind, c.src.kind);
    // Only the low 32 bits matter for an int32, so the rest of the payload is not compared.
    if (c.src.Kind() == VALUE_INT32) {
      EXPECT_EQ(dst.v32, c.src.v32);
    } else {
      EXPECT_EQ(dst.v64, c.src.v64);
    }
    EXPECT_EQ(dst.flags, 7u);
  }
}

TEST_F(ValueCopy, UndefinedAndUnknownKindsCarryNoPayload) {
  // 7 and 0xABCDEF stand for kinds the copy does not know: the kind word is taken over, but the
  // payload 0x1234 becomes 0.
  for (uint32_t kind : {uint32_t{VALUE_UNDEFINED}, 7u, 0x00ABCDEFu}) {
    ScriptValue src = Raw(kind, 0x1234);
    ScriptValue dst = Value_MakeReal(5);
    Value_Copy(&dst, &src);
    EXPECT_EQ(dst.kind, kind);
    EXPECT_EQ(dst.v64, 0);
  }
}

TEST_F(ValueCopy, StringsAreDuplicatedAndNoTextStaysNoText) {
  ScriptValue a = MakeString("hello");
  ScriptValue b = Value_MakeReal(1);
  Value_Copy(&b, &a);
  ASSERT_EQ(b.Kind(), VALUE_STRING);
  EXPECT_NE(b.str, a.str);
  EXPECT_STREQ(b.str, "hello");

  ScriptValue none = Value_MakeUndefined();
  // Kind and pointer are set by hand to make a string without text, which differs from the empty
  // string.
  none.kind = VALUE_STRING;
  none.str = nullptr;
  Value_Copy(&b, &none);  // the old text is freed, no text copied
  EXPECT_EQ(b.Kind(), VALUE_STRING);
  EXPECT_EQ(b.str, nullptr);
  ReleaseValue(&a);
  ReleaseValue(&b);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

TEST_F(ValueCopy, ArraysAreSharedAndFreedWithTheirLastHolder) {
  ScriptValue a = Value_MakeUndefined();
  double reals[] = {1, 2, 3};
  ScriptArray_FromReals(&a, 3, reals);
  ScriptValue b = Value_MakeUndefined();
  Value_Copy(&b, &a);
  EXPECT_EQ(b.arr, a.arr);
  EXPECT_EQ(a.arr->refcount, 2);

  // Releasing the owner clears the owner mark; the array lives on in b.
  ScriptArray* shared = a.arr;
  ReleaseValue(&a);
  EXPECT_EQ(a.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(a.v64, 0);
  EXPECT_EQ(shared->refcount, 1);
  EXPECT_EQ(shared->owner, nullptr);
  ReleaseValue(&b);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

TEST_F(ValueCopy, CopyFromAnElementOfTheDestinationsOwnArray) {
  ScriptValue a = Value_MakeUndefined();
  // Writing index 1 also creates cell 0. a is the sole holder, so dropping its array too early
  // would free the text being copied.
  Value_SetString(Value_GetArrayElementForWrite(&a, 1), "inner");
  // a = a[1]: the element is taken before the array it lives in goes.
  Value_Copy(&a, ReadArrayElement(&a, 1));
  ASSERT_EQ(a.Kind(), VALUE_STRING);
  EXPECT_STREQ(a.str, "inner");
  ReleaseValue(&a);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

TEST_F(ValueCopy, FreeValueLeavesTheKindWordReleaseValueMakesUndefined) {
  ScriptValue s = MakeString("x");
  // The text is freed and its pointer cleared, but the value still calls itself a string;
  // ReleaseValue below resets the kind as well, even for a real that owns no block.
  FreeValue(&s);
  EXPECT_EQ(s.Kind(), VALUE_STRING);
  EXPECT_EQ(s.str, nullptr);
  ScriptValue r = Value_MakeReal(3);
  ReleaseValue(&r);
  EXPECT_EQ(r.kind, VALUE_UNDEFINED);
  EXPECT_EQ(r.v64, 0);
}

TEST_F(ValueCopy, ZeroBitsReadAsRealZero) {
  ScriptValue v;
  // Memory filled with zeros counts as real 0, which holds only while VALUE_REAL is 0.
  std::memset(&v, 0, sizeof v);
  EXPECT_EQ(v.Kind(), VALUE_REAL);
  EXPECT_EQ(v.real, 0.0);
}

TEST_F(ValueCopy, ValueEqualKeepsNoTextApartFromEmptyText) {
  ScriptValue empty = MakeString("");
  ScriptValue none = Value_MakeUndefined();
  none.kind = VALUE_STRING;
  none.str = nullptr;
  // A plain assignment is enough here, as there is no text that two values could both own.
  ScriptValue none2 = none;
  EXPECT_FALSE(Value_Equal(&empty, &none));
  EXPECT_TRUE(Value_Equal(&none, &none2));
  ScriptValue i1 = Raw(VALUE_INT64, 5), i2 = Raw(VALUE_INT64, 5), r5 = Value_MakeReal(5);
  EXPECT_TRUE(Value_Equal(&i1, &i2));
  // Kinds are not converted: int64 5 and real 5 are different values.
  EXPECT_FALSE(Value_Equal(&i1, &r5));
  ReleaseValue(&empty);
}
