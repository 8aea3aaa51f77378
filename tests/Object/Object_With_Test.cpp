// With-blocks over real instances: what each target collects, the visiting
// order (newest first, changed-object instances first), the set fixed at
// the start, and self and other restored however the block is left.
#include <gtest/gtest.h>

#include "Code/Code_Compiled.h"
#include "Object/Object_GameFixture.h"

namespace {

LinkTable s_w;
enum : int32_t { A, B, C };  // B is an A

class WithTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    vxbuilder::GameDef g;
    AddObject(g, "objA", -1, {});
    AddObject(g, "objB", A, {});
    AddObject(g, "objC", -1, {});
    AddRoom(g, "rmTest", {});
    Start(g, s_w);
    a1 = Make(A);
    b1 = Make(B);
    a2 = Make(A);
    c1 = Make(C);
  }
  // The instances a with-block over target visits, and its count.
  std::vector<CObjInstance*> Visit(int32_t target, int32_t* count = nullptr) {
    CObjInstance* self = c1;
    CObjInstance* other = a1;
    std::vector<CObjInstance*> seen;
    WithIterator it;
    int32_t n = WithIterator_Begin(&it, &self, &other, target);
    if (count) *count = n;
    if (n > 0) {
      do {
        EXPECT_EQ(other, c1) << "other is the self outside the block";
        seen.push_back(self);
      } while (WithIterator_Next(&it, &self, &other));
    }
    WithIterator_End(&it, &self, &other);
    EXPECT_EQ(self, c1);
    EXPECT_EQ(other, a1);
    return seen;
  }
  using List = std::vector<CObjInstance*>;
  CObjInstance *a1, *b1, *a2, *c1;
};

TEST_F(WithTest, TargetsCollectTheirLiveInstancesNewestFirst) {
  int32_t n = 0;
  EXPECT_EQ(Visit(A, &n), (List{a2, b1, a1}));  // an object with its descendants
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Visit(B), (List{b1}));
  EXPECT_EQ(Visit(TARGET_ALL), (List{c1, a2, b1, a1}));
  EXPECT_EQ(Visit(b1->id, &n), (List{b1}));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(Visit(TARGET_SELF, &n), (List{c1}));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(Visit(TARGET_OTHER), (List{a1}));
  struct Case {
    int32_t target, count;
  };
  const Case none[] = {{TARGET_NOONE, -1}, {TARGET_GLOBAL, -1}, {TARGET_LOCAL, -1}, {TARGET_LOCAL_OR_SELF, 0},
                       {-100, 0},          {7, 0},             {99999, 0},        {a2->id + 50, 0}};
  for (const Case& c : none) {
    EXPECT_TRUE(Visit(c.target, &n).empty()) << c.target;
    EXPECT_EQ(n, c.count) << c.target;
  }
}

TEST_F(WithTest, RemovedAndDeactivatedInstancesAreLeftOut) {
  Instance_Destroy(b1);
  Instance_Deactivate(a2);
  int32_t n = -9;
  EXPECT_EQ(Visit(A), (List{a1}));
  EXPECT_TRUE(Visit(b1->id, &n).empty());
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(Visit(a2->id).empty());
  EXPECT_EQ(Visit(TARGET_ALL), (List{c1, a1}));
}

TEST_F(WithTest, TheSetIsFixedAtTheStart) {
  CObjInstance* self = c1;
  CObjInstance* other = nullptr;
  List seen;
  for (cvx::With w(&self, &other, A); w; w.Next()) {
    seen.push_back(self);
    if (self == a2) {
      Instance_Create(0, 0, A);  // not visited
      Instance_Destroy(a1);      // still visited
    }
  }
  EXPECT_EQ(seen, (List{a2, b1, a1}));
  EXPECT_EQ(self, c1);
  EXPECT_EQ(other, nullptr);
}

TEST_F(WithTest, ChangedObjectInstancesComeFirstUntilTheyAreMoved) {
  Instance_ChangeObject(c1, A);
  EXPECT_EQ(Visit(A), (List{c1, a2, b1, a1}));
  EXPECT_TRUE(Visit(B).size() == 1);  // changed into exactly A only
  UpdateActiveLists();
  EXPECT_EQ(Visit(A), (List{c1, a2, b1, a1}));  // now the last of A's list
  EXPECT_TRUE(Visit(C).empty());
}

// A script that leaves the block with return, from its second turn.
int32_t FindSecond(CObjInstance** self, CObjInstance** other) {
  int turn = 0;
  for (cvx::With w(self, other, A); w; w.Next())
    if (++turn == 2) return (*self)->id;
  return -1;
}

TEST_F(WithTest, LeavingTheBlockByReturnRestoresSelfAndOther) {
  CObjInstance* self = c1;
  CObjInstance* other = a1;
  EXPECT_EQ(FindSecond(&self, &other), b1->id);
  EXPECT_EQ(self, c1);
  EXPECT_EQ(other, a1);
}

TEST_F(WithTest, SelfOrOtherMissingRunsNothing) {
  CObjInstance* self = nullptr;
  CObjInstance* other = a1;
  WithIterator it;
  EXPECT_EQ(WithIterator_Begin(&it, &self, &other, TARGET_SELF), 0);
  WithIterator_End(&it, &self, &other);
  self = a1;
  other = nullptr;
  EXPECT_EQ(WithIterator_Begin(&it, &self, &other, TARGET_OTHER), 0);
  WithIterator_End(&it, &self, &other);
  EXPECT_EQ(self, a1);
}

}  // namespace
