/*
 * Checks what the data structures share: handle tables, conversion of reals to handles, comparison
 * of values, ownership of nested structures and error reporting. Structures are created per kind
 * and addressed by small integers that become free on destruction. A marked real inside a list or
 * map names another structure, and destroying or clearing the holder follows such marks. Most
 * outcomes are read back through existence checks and the collected errors. The comparison
 * precision and the error reporter are shared state, so a test that changes them affects later
 * calls.
 */
#include "Support/Support_Data_Structures.h"

#include <cmath>
#include <limits>

#include "Support/Support_Data_Structures_Grid.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Support/Support_Data_Structures_Priority.h"
#include "Support/Support_Data_Structures_Stack.h"
#include "Support_Data_Structures_TestUtil.h"

using DsHandles = DsTest;
using DsCompare = DsTest;
using DsNested = DsTest;

TEST_F(DsHandles, LowestFreeSlotIsReusedFirstPerKind) {
  EXPECT_EQ(DsList_Create(), 0);
  EXPECT_EQ(DsList_Create(), 1);
  EXPECT_EQ(DsList_Create(), 2);
  EXPECT_EQ(DsMap_Create(), 0);  // kinds count apart
  DsList_Destroy(1);
  EXPECT_FALSE(DS_Exists(1, DS_KIND_LIST));
  // Handle 1 was freed while 2 is still in use, so creation fills the gap first and only then goes
  // on to 3.
  EXPECT_EQ(DsList_Create(), 1);
  EXPECT_EQ(DsList_Create(), 3);
  EXPECT_TRUE(DS_Exists(1, DS_KIND_LIST));
  EXPECT_TRUE(DS_Exists(0, DS_KIND_MAP));
  EXPECT_FALSE(DS_Exists(1, DS_KIND_MAP));
  // An unknown kind is answered with false, without an error.
  EXPECT_FALSE(DS_Exists(0, 7));
  EXPECT_FALSE(DS_Exists(-1, DS_KIND_MAP));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DsHandles, TableGrowsBeyondSixteenSlots) {
  for (int i = 0; i < 40; ++i) ASSERT_EQ(DsStack_Create(), i);
  int32_t count = 0;
  CDS_Stack** slots = DS_GetStacks(&count);
  // The count covers the slots handed out, 40 here, and the loop below relies on it matching the
  // handles 0 to 39.
  EXPECT_EQ(count, 40);
  for (int i = 0; i < 40; ++i) EXPECT_NE(slots[i], nullptr);
}

TEST_F(DsHandles, DestroyOfAnEmptiedSlotDiffersByKind) {
  int32_t l = DsList_Create();
  int32_t m = DsMap_Create();
  int32_t s = DsStack_Create();
  int32_t q = DsQueue_Create();
  int32_t p = DsPriority_Create();
  int32_t g = DsGrid_Create(2, 2);
  DsList_Destroy(l);
  DsMap_Destroy(m);
  DsStack_Destroy(s);
  DsQueue_Destroy(q);
  DsPriority_Destroy(p);
  DsGrid_Destroy(g);
  EXPECT_TRUE(TakeErrors().empty());
  // Lists and maps ignore an emptied slot in range; the others report it.
  DsList_Destroy(l);
  DsMap_Destroy(m);
  EXPECT_TRUE(TakeErrors().empty());
  DsStack_Destroy(s);
  DsQueue_Destroy(q);
  DsPriority_Destroy(p);
  DsGrid_Destroy(g);
  EXPECT_EQ(TakeErrors().size(), 4u);
  // Out of range reports for every kind.
  DsList_Destroy(5);
  DsMap_Destroy(-1);
  EXPECT_EQ(TakeErrors(), std::vector<std::string>(2, DS_ERROR_NO_STRUCTURE));
}

TEST(DsHandleArguments, RoundHalvesToEvenTruncateTowardZero) {
  struct Case {
    double in;
    int32_t round, trunc;
  } cases[] = {
      {1.5, 2, 1},   {2.5, 2, 2},   {3.5, 4, 3},   {0.7, 1, 0},      {-0.7, -1, 0},
      {-2.5, -2, -2}, {1e12, INT32_MAX, INT32_MAX}, {-1e12, INT32_MIN, INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DS_RoundToInt(c.in), c.round) << c.in;
    EXPECT_EQ(DS_TruncToInt(c.in), c.trunc) << c.in;
  }
  // The payload is taken as a real whatever the kind says.
  ScriptValue v = Value_MakeReal(2.5);
  // Only the kind changes; the payload keeps the bits of 2.5, which rounds to the even 2.
  v.kind = VALUE_INT64;
  EXPECT_EQ(DS_HandleRound(&v), 2);
}

TEST_F(DsCompare, TableOfOrderings) {
  Val none = Val::NoText();
  Val i64 = Val::Int64(3);
  Val marked(3.0);
  // The mark raises the kind word above that of a plain real, so the two compare by kind and 3 no
  // longer equals 3.
  marked.v.kind |= DS_MARK_LIST;
  // A result of 1 does not always mean greater. A missing text against "a" gives 1 both ways
  // round, and a 64-bit integer gives 1 even against itself. Sorting or searching such values
  // therefore cannot rely on a consistent order.
  struct Case {
    Val a, b;
    int expected;
  } cases[] = {
      {Val(1.0), Val(1.0 + 1e-9), 0},
      {Val(1.0), Val(1.00000001), 0},  // equal in single precision
      {Val(1.0), Val(1.001), -1},
      {Val(1.001), Val(1.0), 1},
      {Val(5.0), Val("a"), -1},
      {Val("a"), Val(5.0), 1},
      {Val("b"), Val("a"), 1},
      {Val("a"), Val("b"), -1},
      {Val("a"), Val("a"), 0},
      {Val("\xC3\xA9"), Val("z"), 1},  // bytes compare unsigned
      {none, Val("a"), 1},
      {Val("a"), none, 1},
      {i64, i64, 1},  // never equal, a after b
      {marked, Val(3.0), 1},
      {Val(3.0), marked, -1},
      {Val(std::nan("")), Val(1.0), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DS_CompareValues(&c.a, &c.b), c.expected) << &c - cases;
}

TEST_F(DsCompare, PrecisionIsAbsoluteAndZeroMakesNoRealsEqual) {
  EXPECT_DOUBLE_EQ(DS_GetPrecision(), 1e-8);
  // The sign is dropped, so a precision of 0.5 is stored.
  DS_SetPrecision(-0.5);
  EXPECT_EQ(DS_GetPrecision(), 0.5);
  EXPECT_EQ(DS_CompareValues(&Val(1.0), &Val(1.4)), 0);
  // The difference must be smaller than the precision: 0.4 is below 0.5, but 0.5 is not, so 1.0
  // ranks below 1.5.
  EXPECT_EQ(DS_CompareValues(&Val(1.0), &Val(1.5)), -1);
  DS_SetPrecision(0);
  // A difference of 0 is not smaller than a precision of 0, so even identical reals are unequal
  // and the result falls through to 1. The list search below fails for the same reason.
  EXPECT_EQ(DS_CompareValues(&Val(2.0), &Val(2.0)), 1);
  int32_t l = DsList_Create();
  DsList_Get(l)->Add(&Val(2.0));
  EXPECT_EQ(DsList_Get(l)->FindIndex(&Val(2.0)), -1);
  // The precision outlives this test, so it is put back. The checks above continue after a
  // failure, which means that this line is still reached.
  DS_SetPrecision(1e-8);
}

TEST_F(DsCompare, CopyOutDropsTheMarks) {
  Val marked(4.0);
  marked.v.kind |= DS_MARK_MAP;
  Val out;
  DS_CopyOut(&out, &marked);
  EXPECT_TRUE(IsReal(&out, 4.0));
}

TEST_F(DsNested, DestroyingTheOuterListDestroysTheWholeTree) {
  int32_t outer = DsList_Create();
  int32_t map = DsMap_Create();
  int32_t inner = DsList_Create();
  DsList_Get(inner)->Add(&Val("text"));
  DsMap_AddList(map, "inner", inner);
  DsList_AddMap(outer, map);
  // Follows the marks two levels down: the list names the map, and the map names the inner list,
  // whose text is released along the way.
  DsList_Destroy(outer);
  EXPECT_FALSE(DS_Exists(outer, DS_KIND_LIST));
  EXPECT_FALSE(DS_Exists(map, DS_KIND_MAP));
  EXPECT_FALSE(DS_Exists(inner, DS_KIND_LIST));
  EXPECT_EQ(DsList_Create(), 0);  // the handles are free again
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DsNested, MarksOnNonRealsAndInvalidHandlesAreSkipped) {
  int32_t l = DsList_Create();
  int32_t victim = DsList_Create();
  CDS_List* list = DsList_Get(l);
  list->Add(&Val("1"));  // a string marked as a list is just released
  ScriptValue out = Value_MakeUndefined();
  list->Mark(0, DS_MARK_LIST, &out);
  // Mark hands out a copy of the text in a plain ScriptValue, so it is released by hand. The later
  // outputs are reals and own nothing.
  ReleaseValue(&out);
  list->Add(&Val(99.0));  // no list 99
  list->Mark(1, DS_MARK_LIST, &out);
  // Truncating 1.9 gives 1, the victim's handle, while rounding would give 2, which is no list.
  // The victim's end therefore shows which conversion is used.
  list->Add(&Val(1.9));  // truncated: names list 1
  list->Mark(2, DS_MARK_LIST, &out);
  list->Clear();
  EXPECT_FALSE(DS_Exists(victim, DS_KIND_LIST));
  EXPECT_TRUE(DS_Exists(l, DS_KIND_LIST));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DsNested, CyclesOfMarksEndAndFreeEverything) {
  // A list naming itself.
  int32_t self = DsList_Create();
  DsList_Get(self)->Add(&Val(static_cast<double>(self)));
  // Sets the mark directly in the storage, closing the loop. Destruction must not enter a
  // structure that is already being destroyed, or it would never end or would free the list twice.
  DsList_Get(self)->storage[0].kind |= DS_MARK_LIST;
  DsList_Destroy(self);
  EXPECT_FALSE(DS_Exists(self, DS_KIND_LIST));

  // Two maps naming each other, then clearing (not destroying) one of them.
  int32_t a = DsMap_Create();
  int32_t b = DsMap_Create();
  Val key("other");
  EXPECT_EQ(DsMap_AddNested(a, &key, &Val(static_cast<double>(b)), DS_MARK_MAP, false), 1.0);
  EXPECT_EQ(DsMap_AddNested(b, &key, &Val(static_cast<double>(a)), DS_MARK_MAP, false), 1.0);
  // Clearing destroys the other map, whose own mark leads back to the map being cleared. That one
  // must come through empty but alive, with its handle still valid.
  DsMap_Clear(a);
  EXPECT_TRUE(DS_Exists(a, DS_KIND_MAP));
  EXPECT_FALSE(DS_Exists(b, DS_KIND_MAP));
  EXPECT_TRUE(DsMap_Get(a)->Empty());

  // A list -> map -> list -> first list ring, destroyed from the middle.
  int32_t l1 = DsList_Create();
  int32_t m = DsMap_Create();
  int32_t l2 = DsList_Create();
  DsList_AddMap(l1, m);
  DsMap_AddList(m, "l2", l2);
  // This mark closes the ring. Destroying the map then reaches the second list, from there the
  // first, and finally the map's own handle, where it has to stop.
  DsList_Get(l2)->Add(&Val(static_cast<double>(l1)));
  DsList_Get(l2)->storage[0].kind |= DS_MARK_LIST;
  DsMap_Destroy(m);
  EXPECT_FALSE(DS_Exists(m, DS_KIND_MAP));
  EXPECT_FALSE(DS_Exists(l2, DS_KIND_LIST));
  EXPECT_FALSE(DS_Exists(l1, DS_KIND_LIST));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DsNested, ErrorsGoThroughTheHookWithTheirFatality) {
  DsList_Clear(3);
  int32_t g = DsGrid_Create(2, 2);
  DsGrid_Resize(g, 0, 2);
  // The messages and their fatal flags are read by position below, so the test stops here if the
  // count is wrong. A missing structure is not fatal, but resizing a grid to 0 is.
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0], DS_ERROR_NO_STRUCTURE);
  EXPECT_FALSE(Fatal()[0]);
  EXPECT_EQ(Errors()[1], "Error: Can not resize a grid with a dimension of 0\n");
  EXPECT_TRUE(Fatal()[1]);
}

TEST(DsErrorDefault, PrintsOnTheUserConsole) {
  std::string out;
  rel_csol.SetEchoToStdout(false);
  rel_csol.SetCapture(&out);
  // Passing null selects the default reporter, which prints the message on the console and adds a
  // line end.
  DS_SetErrorReporter(nullptr);
  DS_ErrorNoStructure();
  // The console holds a pointer to the local string, so the capture must end before the test
  // returns.
  rel_csol.SetCapture(nullptr);
  rel_csol.SetEchoToStdout(true);
  EXPECT_EQ(out, std::string(DS_ERROR_NO_STRUCTURE) + "\n");
}
