/*
 * Checks a growable list of script values that is reached both through a pointer and through an
 * integer handle. The fixture gives the tests a fresh list, which they change through the pointer,
 * reading back values, size and capacity. The handle is used where nested maps are attached or
 * where a bad handle must be reported. Expected values rest on the shared comparison precision
 * and, for the shuffle, on the shared random generator, so seeding comes first there.
 */
#include "Support/Support_Data_Structures_List.h"

#include "Base/Base_Random.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Support_Data_Structures_TestUtil.h"

namespace {

class DsList : public DsTest {
 protected:
  void SetUp() override {
    DsTest::SetUp();
    handle = DsList_Create();
    list = DsList_Get(handle);
  }
  void AddReals(std::initializer_list<double> values) {
    // The temporary is gone at the end of the statement, so the list must have taken its own copy
    // by then.
    for (double d : values) list->Add(&Val(d));
  }
  int32_t handle = -1;
  CDS_List* list = nullptr;
};

}  // namespace

TEST_F(DsList, GrowthOnAddWidensToAnEighthPast127) {
  std::vector<int32_t> seen;
  for (int i = 0; i < 258; ++i) {
    list->Add(&Val(static_cast<double>(i)));
    // Records a capacity only when it changes. Full lists grow by 16 slots until an eighth of the
    // capacity is more: 128 + 16 = 144, then 144 + 18 = 162 and 162 + 20 = 182. The 258th value
    // finds 257 slots full and brings the last step, 257 + 32 = 289.
    if (seen.empty() || seen.back() != list->capacity) seen.push_back(list->capacity);
  }
  std::vector<int32_t> expected{16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182, 204, 229, 257, 289};
  EXPECT_EQ(seen, expected);
  for (int i = 0; i < 258; ++i) ASSERT_TRUE(IsReal(list->Get(i), i));
}

TEST_F(DsList, InsertAppendsAtSizeAndRefusesBeyond) {
  AddReals({1, 2});
  list->Insert(2, &Val(3.0));
  // The size is 3 here, so position 3 would still append, while 4 and -1 are ignored without
  // changing the list.
  list->Insert(4, &Val(9.0));
  list->Insert(-1, &Val(9.0));
  list->Insert(0, &Val(0.0));
  ASSERT_EQ(list->Size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsReal(list->Get(i), i));
}

TEST_F(DsList, SetPastTheEndShowsTheEmptyValuesOfTheStorage) {
  list->Set(5, &Val(7.0));
  ASSERT_EQ(list->Size(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsReal(list->Get(i), 0.0));
  // Reaching position 5 needs 6 slots, and the growth adds 16 to that need: 6 + 16 = 22.
  EXPECT_EQ(list->capacity, 22);

  // After a clear the vacated positions read undefined.
  list->Clear();
  AddReals({1, 2, 3});
  list->Clear();
  list->Set(2, &Val(4.0));
  ASSERT_EQ(list->Size(), 3);
  EXPECT_EQ(list->Get(0)->kind, VALUE_UNDEFINED);
  EXPECT_EQ(list->Get(1)->kind, VALUE_UNDEFINED);

  // A delete vacates with real 0.
  list->Clear();
  AddReals({1, 2, 3});
  list->Delete(1);
  ASSERT_EQ(list->Size(), 2);
  EXPECT_TRUE(IsReal(list->Get(1), 3));
  // The delete moved 3 down to position 1 and left position 2 vacant. Setting position 3 brings
  // position 2 back into the list, showing what the delete stored there.
  list->Set(3, &Val(5.0));
  EXPECT_TRUE(IsReal(list->Get(2), 0.0));
  // A negative position is ignored, so the size stays at 4.
  list->Set(-1, &Val(5.0));
  EXPECT_EQ(list->Size(), 4);
}

TEST_F(DsList, SetHandsBackTheOldValue) {
  AddReals({7});
  Val old;
  list->Set(0, &Val(9.0), &old);
  EXPECT_TRUE(IsReal(&old, 7));
  EXPECT_TRUE(IsReal(list->Get(0), 9));
  list->Set(3, &Val(1.0), &old);  // a newly reached position: its empty value
  EXPECT_TRUE(IsReal(&old, 0));
}

TEST_F(DsList, ValuesMayComeFromTheListItselfWhileItGrows) {
  list->Add(&Val("shared text"));
  // The argument points into the list's own storage. Growth at the 17th and 33rd value moves that
  // storage, so the source must stay readable until it has been copied.
  for (int i = 0; i < 40; ++i) list->Add(list->Get(0));
  // 41 values are present, so 40 is the last position. The insert shifts them up by one, which is
  // why the same text is later expected at 41.
  list->Insert(0, list->Get(40));
  list->Set(200, list->Get(0));
  EXPECT_TRUE(IsText(list->Get(200), "shared text"));
  EXPECT_TRUE(IsText(list->Get(41), "shared text"));
  EXPECT_NE(list->Get(0)->str, list->Get(1)->str);  // each position owns its copy
}

TEST_F(DsList, SortAscendingIsStableDescendingReversesEquals) {
  list->Add(&Val(2.0));
  list->Add(&Val("b"));
  list->Add(&Val(1.0));
  list->Add(&Val("a"));
  list->Sort(true);
  EXPECT_TRUE(IsReal(list->Get(0), 1));
  EXPECT_TRUE(IsReal(list->Get(1), 2));
  EXPECT_TRUE(IsText(list->Get(2), "a"));
  EXPECT_TRUE(IsText(list->Get(3), "b"));

  list->Clear();
  // The first two values differ by 1e-9, less than the precision of 1e-8, so they compare as
  // equal. Descending order is the stable ascending order read backwards, which puts the later of
  // the two first.
  AddReals({1, 1.000000001, 0});
  list->Sort(false);
  EXPECT_TRUE(IsReal(list->Get(0), 1.000000001));
  EXPECT_TRUE(IsReal(list->Get(1), 1));
  EXPECT_TRUE(IsReal(list->Get(2), 0));

  list->Clear();
  AddReals({1.000000001, 1, 0});
  list->Sort(true);  // stable: equal values keep their order
  EXPECT_TRUE(IsReal(list->Get(0), 0));
  EXPECT_TRUE(IsReal(list->Get(1), 1.000000001));
  EXPECT_TRUE(IsReal(list->Get(2), 1));
}

TEST_F(DsList, FindAndMarkSeeWholeKindWords) {
  AddReals({3, 4});
  Val out;
  EXPECT_TRUE(list->Mark(0, DS_MARK_LIST, &out));
  EXPECT_TRUE(IsReal(&out, 3));  // handed out without the mark
  EXPECT_EQ(list->Get(0)->kind, VALUE_REAL | DS_MARK_LIST);
  // The mark is part of the kind word, and the search compares whole words, so a plain 3 no longer
  // matches the marked one.
  EXPECT_EQ(list->FindIndex(&Val(3.0)), -1);
  EXPECT_EQ(list->FindIndex(&Val(4.0)), 1);
  // Position 10 is out of range: the call fails and still overwrites the output, with undefined.
  EXPECT_FALSE(list->Mark(10, DS_MARK_MAP, &out));
  EXPECT_EQ(out.v.kind, VALUE_UNDEFINED);
  list->Add(&Val::Int64(5));
  EXPECT_EQ(list->FindIndex(&Val::Int64(5)), -1);  // 64-bit integers never match
}

TEST_F(DsList, ShuffleDrawsTwoPositionsPerSwapFromTheSharedGenerator) {
  AddReals({0, 1, 2, 3, 4});
  Random_Seed(7);
  list->Shuffle();
  // Replaying the draws on a plain array gives the same order.
  Random_Seed(7);
  double expect[5] = {0, 1, 2, 3, 4};
  for (int n = 0; n < 40; ++n) {
    int a = Random_Int(5), b = Random_Int(5);
    std::swap(expect[a], expect[b]);
  }
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsReal(list->Get(i), expect[i])) << i;
  list->Clear();
  // This is the value following the replay's 40 rounds of two Random_Int calls. Finding it again
  // after 80 raw draws shows that one Random_Int call uses one raw draw.
  uint32_t next = Random_NextU32();
  Random_Seed(7);
  for (int n = 0; n < 80; ++n) Random_NextU32();
  EXPECT_EQ(Random_NextU32(), next);  // exactly 80 draws were taken
}

TEST_F(DsList, CopySharesNestedStructuresAndKeepsNothingStale) {
  int32_t map = DsMap_Create();
  DsList_AddMap(handle, map);
  int32_t copy = DsList_Create();
  CDS_List* dst = DsList_Get(copy);
  // 40 values bring the capacity to 48, so the 16 expected below shows that assigning gives up the
  // larger storage.
  for (int i = 0; i < 40; ++i) dst->Add(&Val("old text"));
  dst->Assign(list);
  EXPECT_EQ(dst->Size(), 1);
  EXPECT_EQ(dst->capacity, 16);
  // Assigning copied only the map's handle and mark, so both lists name the same map, and
  // destroying the copy takes the map with it.
  DsList_Destroy(copy);
  EXPECT_FALSE(DS_Exists(map, DS_KIND_MAP));
  EXPECT_EQ(list->Get(0)->kind, VALUE_REAL | DS_MARK_MAP);  // the source keeps the dead handle
  list->Assign(list);
  EXPECT_EQ(list->Size(), 1);
  list->Assign(nullptr);
  EXPECT_TRUE(list->Empty());
}

TEST_F(DsList, DeleteLeavesNestedStructuresAlive) {
  int32_t map = DsMap_Create();
  DsList_AddMap(handle, map);
  list->Delete(0);
  EXPECT_TRUE(DS_Exists(map, DS_KIND_MAP));
}

TEST_F(DsList, RunnerFunctionsCheckTheHandle) {
  DsList_AddInt64(handle, int64_t{1} << 40);
  EXPECT_EQ(list->Get(0)->kind, VALUE_INT64);
  EXPECT_EQ(list->Get(0)->v64, int64_t{1} << 40);
  DsList_AddInt64(7, 1);
  DsList_AddMap(7, 0);
  DsList_Clear(7);
  EXPECT_EQ(TakeErrors(), std::vector<std::string>(3, DS_ERROR_NO_STRUCTURE));
  DsList_Clear(handle);
  EXPECT_TRUE(list->Empty());
}
