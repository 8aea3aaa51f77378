/*
 * Checks a priority queue that keeps value and priority pairs in unsorted slots and searches them
 * for the smallest or largest priority. Tests add pairs, then find or delete by value or by
 * extreme. A delete fills the hole with the last pair, so deletes change positions, and positions
 * decide between equal priorities.
 */
#include "Support/Support_Data_Structures_Priority.h"

#include "Support_Data_Structures_TestUtil.h"

namespace {

class DsPriority : public DsTest {
 protected:
  void SetUp() override {
    DsTest::SetUp();
    p = DsPriority_Get(DsPriority_Create());
  }
  CDS_Priority* p = nullptr;
};

}  // namespace

TEST_F(DsPriority, EqualPrioritiesResolveToTheLowestPosition) {
  p->Add(&Val("a"), &Val(5.0));
  p->Add(&Val("b"), &Val(5.0));
  p->Add(&Val("c"), &Val(5.0));
  EXPECT_TRUE(IsText(p->FindMin(), "a"));
  Val out;
  // Deleting "a" from position 0 moves the last pair, "c", into it, leaving c, b. The lowest
  // position wins the tie, so "c" comes out before "b".
  for (const char* expected : {"a", "c", "b"}) {
    p->DeleteMin(&out);
    EXPECT_TRUE(IsText(&out, expected));
  }
  // Deleting from an empty queue hands out real 0, whereas finding in one returns null.
  p->DeleteMin(&out);
  EXPECT_TRUE(IsReal(&out, 0));
  EXPECT_EQ(p->FindMin(), nullptr);
}

TEST_F(DsPriority, FindChangeAndDelete) {
  p->Add(&Val(1.0), &Val(2.0));
  p->Add(&Val(2.0), &Val(1.0));
  p->Add(&Val(3.0), &Val(3.0));
  EXPECT_TRUE(IsReal(p->FindMin(), 2));
  EXPECT_TRUE(IsReal(p->FindMax(), 3));
  EXPECT_TRUE(IsReal(p->FindPriority(&Val(1.0)), 2));
  // Changes the pair in place: value 3 drops from priority 3 to 0 and becomes the minimum.
  p->ChangePriority(&Val(3.0), &Val(0.0));
  EXPECT_TRUE(IsReal(p->FindMin(), 3));
  p->DeleteValue(&Val(7.0));
  EXPECT_EQ(p->Size(), 3);
  p->DeleteValue(&Val(1.0));
  EXPECT_EQ(p->Size(), 2);
  EXPECT_EQ(p->FindPriority(&Val(1.0)), nullptr);
  EXPECT_TRUE(IsReal(p->FindPriority(&Val(3.0)), 0));  // the last pair moved into the hole
}

TEST_F(DsPriority, StringsRankAboveRealsAndNearRealsAreEqual) {
  p->Add(&Val(1.0), &Val("z"));
  p->Add(&Val(2.0), &Val(1000.0));
  EXPECT_TRUE(IsReal(p->FindMax(), 1));
  p->Clear();
  p->Add(&Val(2.0), &Val(1.0));
  // The two priorities count as equal, so the first pair added stays the maximum although the
  // second number is slightly larger.
  p->Add(&Val(1.0), &Val(1.00000001));
  EXPECT_TRUE(IsReal(p->FindMax(), 2));
}

TEST_F(DsPriority, DeleteAfterMovingTheLastPairThenAddKeepsEveryValueIntact) {
  // The moved pair must not stay owned by its old slot as well.
  p->Add(&Val("low"), &Val(1.0));
  p->Add(&Val("high"), &Val(9.0));
  Val out;
  p->DeleteMin(&out);
  EXPECT_TRUE(IsText(&out, "low"));
  // The new pair goes into the slot that "high" moved out of. If that slot still owned the moved
  // text, writing here would release it under the live pair.
  p->Add(&Val("new"), &Val(5.0));
  EXPECT_TRUE(IsText(p->FindMax(), "high"));
  EXPECT_TRUE(IsText(p->FindMin(), "new"));
}

TEST_F(DsPriority, AssignCopiesEveryPair) {
  CDS_Priority* dst = DsPriority_Get(DsPriority_Create());
  for (int i = 0; i < 20; ++i) dst->Add(&Val("old"), &Val("old"));
  // Removes just one of the 20 equal values, so the assignment below meets a queue with 19 live
  // pairs and one vacated slot.
  dst->DeleteValue(&Val("old"));
  p->Add(&Val("v"), &Val(1.0));
  dst->Assign(p);
  EXPECT_EQ(dst->Size(), 1);
  EXPECT_TRUE(IsText(dst->FindMin(), "v"));
  dst->Assign(nullptr);
  EXPECT_TRUE(dst->Empty());
}
