/*
 * Pins how script arrays are read, written and shared through one flat index, which stands for row
 * * ARRAY_ROW_STRIDE + column. Value_GetArrayElement copies an element out and is silent outside
 * the array, ReadArrayElement returns a pointer and reports a fatal error there, and
 * Value_GetArrayElementForWrite grows the array and returns the cell to fill. Sharing rests on two
 * fields of the array: refcount counts the holders, and owner names the one value that may write
 * in place. Block counts at the end of several tests show that the releases balance.
 */
#include <gtest/gtest.h>

#include "Value/Value_Array.h"
#include "Code/Code_TestSupport.h"

namespace {

// A one-row array value of the given reals, owned by v.
void MakeRow(ScriptValue* v, std::initializer_list<double> reals) {
  *v = Value_MakeUndefined();
  // The line above overwrites v without releasing it, so v may be uninitialised but must not hold
  // a string or an array.
  ScriptArray_FromReals(v, static_cast<int>(reals.size()), reals.begin());
}

}  // namespace

class ArrayServices : public CoreTest {};

TEST_F(ArrayServices, GetArrayElementInsideOutsideAndWithoutIndex) {
  ScriptValue a;
  MakeRow(&a, {10, 20, 30});
  // Starting from a string shows that the first read also frees what out held; otherwise the block
  // count at the end would not be 0.
  ScriptValue out = MakeString("old");
  struct Case {
    int32_t index;
    bool found;
    double value;
  } cases[] = {
      {0, true, 10}, {2, true, 30}, {3, false, 0}, {5, false, 0}, {-1, false, 0}, {32000, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Value_GetArrayElement(&out, &a, c.index), c.found);
    ASSERT_EQ(out.Kind(), VALUE_REAL);
    EXPECT_EQ(out.real, c.value);
  }
  // With no index the whole value is copied: out becomes a second holder of a's array, so both
  // have to be released.
  EXPECT_TRUE(Value_GetArrayElement(&out, &a, ARRAY_INDEX_NONE));
  EXPECT_EQ(out.arr, a.arr);
  EXPECT_TRUE(log.empty());  // outside the array is silent
  ReleaseValue(&out);
  ReleaseValue(&a);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

TEST_F(ArrayServices, IndexingAValueWithoutArrayThroughAnotherInstanceIsFatal) {
  ScriptValue v = Value_MakeReal(4);
  ScriptValue out = MakeString("old");
  // Unlike an index outside an array, this is reported. The report returns under this fixture, so
  // out must still be set: the old text is replaced by real 0.
  EXPECT_FALSE(Value_GetArrayElement(&out, &v, 1));
  EXPECT_TRUE(LogHas(log, "FATAL ERROR"));
  EXPECT_TRUE(LogHas(log, "trying to index a variable which is not an array"));
  EXPECT_EQ(out.Kind(), VALUE_REAL);
  EXPECT_EQ(out.real, 0.0);
}

TEST_F(ArrayServices, WriteMakesAnOwnArrayAndGrowsRowsAndColumns) {
  ScriptValue v = MakeString("text");
  // Row 2, column 4: the text gives way to a new array with rows 0 to 2, and only row 2 gets
  // cells, columns 0 to 4, filled with real 0.
  ScriptValue* e = Value_GetArrayElementForWrite(&v, 2 * ARRAY_ROW_STRIDE + 4);
  ASSERT_EQ(v.Kind(), VALUE_ARRAY);
  ScriptArray* a = v.arr;
  EXPECT_EQ(a->owner, &v);
  ASSERT_EQ(a->rowCount, 3);
  EXPECT_EQ(a->rows[0].count, 0);
  EXPECT_EQ(a->rows[1].count, 0);
  ASSERT_EQ(a->rows[2].count, 5);
  EXPECT_EQ(e, &a->rows[2].values[4]);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(a->rows[2].values[c].Kind(), VALUE_REAL);
    EXPECT_EQ(a->rows[2].values[c].real, 0.0);
  }
  // A column of 32000 spills into the next row.
  Value_GetArrayElementForWrite(&v, ARRAY_ROW_STRIDE);
  // ARRAY_ROW_STRIDE splits into row 1, column 0, so the empty row 1 grows to one cell.
  EXPECT_EQ(a->rows[1].count, 1);
  // Nothing shrinks.
  Value_GetArrayElementForWrite(&v, 0);
  EXPECT_EQ(a->rowCount, 3);
  EXPECT_EQ(a->rows[2].count, 5);
  ReleaseValue(&v);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

TEST_F(ArrayServices, WritingASharedArrayOfAnotherOwnerCopiesItFirst) {
  ScriptValue a = Value_MakeUndefined();
  Value_SetString(Value_GetArrayElementForWrite(&a, 0), "s");
  ScriptValue inner;
  MakeRow(&inner, {7});
  Value_Copy(Value_GetArrayElementForWrite(&a, 1), &inner);
  ScriptValue b = Value_MakeUndefined();
  Value_Copy(&b, &a);  // b shares a's array; a owns it

  // b is a holder but not the owner, so the write moves it to a copy of its own, and the count of
  // a's array drops from 2 to 1.
  Value_SetReal(Value_GetArrayElementForWrite(&b, 2), 99);
  ASSERT_NE(b.arr, a.arr);
  EXPECT_EQ(a.arr->refcount, 1);
  EXPECT_EQ(a.arr->rows[0].count, 2);  // the other holder keeps its array
  EXPECT_EQ(b.arr->owner, &b);
  EXPECT_NE(b.arr->rows[0].values[0].str, a.arr->rows[0].values[0].str);  // strings duplicated
  EXPECT_STREQ(b.arr->rows[0].values[0].str, "s");
  EXPECT_EQ(b.arr->rows[0].values[1].arr, inner.arr);  // nested arrays shared
  // The three holders are inner itself, a[1] and b[1].
  EXPECT_EQ(inner.arr->refcount, 3);

  // The owner writes in place, seen by every holder.
  Value_Copy(&b, &a);
  // Copying a into b again dropped b's private array. The write goes through the owner, so no copy
  // is made although the count is 2.
  Value_SetReal(Value_GetArrayElementForWrite(&a, 0), 5);
  EXPECT_EQ(b.arr, a.arr);
  EXPECT_EQ(b.arr->rows[0].values[0].real, 5);

  ReleaseValue(&a);
  ReleaseValue(&b);
  ReleaseValue(&inner);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

// A negative index used to write before the array; now it is refused and
// the value is left as it was.
TEST_F(ArrayServices, WriteWithANegativeIndexIsRefused) {
  ScriptValue a;
  MakeRow(&a, {1, 2});
  ScriptValue s = MakeString("keep");
  // These cover a negative column, a negative row, both at once, and a value near the lower end of
  // the range.
  for (int32_t index : {-1, -ARRAY_ROW_STRIDE, -ARRAY_ROW_STRIDE - 1, INT32_MIN + 1}) {
    SCOPED_TRACE(index);
    // The result goes to Value_SetReal unchecked, so a refused call must still return something
    // that can be written to without touching a or s.
    Value_SetReal(Value_GetArrayElementForWrite(&a, index), 42);
    Value_SetReal(Value_GetArrayElementForWrite(&s, index), 42);
    EXPECT_EQ(a.arr->rowCount, 1);
    EXPECT_EQ(a.arr->rows[0].count, 2);
    EXPECT_EQ(a.arr->rows[0].values[0].real, 1);
    ASSERT_EQ(s.Kind(), VALUE_STRING);
    EXPECT_STREQ(s.str, "keep");
  }
  ReleaseValue(&a);
  ReleaseValue(&s);
}

TEST_F(ArrayServices, ReadArrayElementReportsEachFailureExactly) {
  ScriptValue a = Value_MakeUndefined();
  Value_SetReal(Value_GetArrayElementForWrite(&a, 2), 8);          // row 0: 3 elements
  Value_SetReal(Value_GetArrayElementForWrite(&a, ARRAY_ROW_STRIDE), 9);  // row 1: 1 element
  ScriptValue notArray = Value_MakeReal(3);
  // The index is split by division that truncates towards zero: -1 is row 0, column -1, while
  // -ARRAY_ROW_STRIDE is row -1, column 0. The row is checked first, and the maximum given for the
  // second index is the length of that row, 3 or 1 here.
  struct Case {
    const ScriptValue* value;
    int32_t index;
    const char* message;
  } cases[] = {
      {&notArray, 0, "trying to index variable that is not an array"},
      {&a, 2 * ARRAY_ROW_STRIDE, "first index out of bounds request 2 maximum size is 2"},
      {&a, -ARRAY_ROW_STRIDE, "first index out of bounds request -1 maximum size is 2"},
      {&a, 3, "second index out of bounds request 0,3 maximum size is 3"},
      {&a, ARRAY_ROW_STRIDE + 1, "second index out of bounds request 1,1 maximum size is 1"},
      {&a, -1, "second index out of bounds request 0,-1 maximum size is 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ClearErrors();
    const ScriptValue* e = ReadArrayElement(c.value, c.index);
    EXPECT_TRUE(LogHas(log, std::string("FATAL ERROR\n\n") + c.message)) << log;
    // Where the error returns, the caller reads something harmless.
    ASSERT_NE(e, nullptr);
    // A value that is no array comes back itself; a bad index yields a real 0.
    if (c.value == &notArray) {
      EXPECT_EQ(e, &notArray);
    } else {
      EXPECT_EQ(e->Kind(), VALUE_REAL);
      EXPECT_EQ(e->real, 0.0);
    }
  }
  ClearErrors();
  EXPECT_EQ(ReadArrayElement(&a, 2)->real, 8);
  EXPECT_EQ(ReadArrayElement(&a, ARRAY_ROW_STRIDE)->real, 9);
  EXPECT_TRUE(log.empty());
  ReleaseValue(&a);
}

TEST(ArrayServicesDeath, ReadOutsideTheArrayEndsTheProcessWithAFailureCode) {
  ScriptValue a = Value_MakeUndefined();
  Value_SetReal(Value_GetArrayElementForWrite(&a, 0), 1);
  // The fixture is not used here, so the fatal error ends the process. EXPECT_EXIT runs the read
  // in a child process, which leaves a alive here to be released; the empty pattern accepts
  // whatever the child prints.
  EXPECT_EXIT(ReadArrayElement(&a, 5), ::testing::ExitedWithCode(255), "");
  ReleaseValue(&a);
}
