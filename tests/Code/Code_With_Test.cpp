/*
 * Runs with-block iteration over fake instances, with a test collector standing in for the lookup
 * of targets. RunWith goes through begin, next and end and records self and other on each pass;
 * the tests compare that record, the count and both pointers afterwards. The collector is set for
 * the whole process, so the fixture installs it after the base set-up and takes it out before the
 * base tear-down.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Code/Code_TestSupport.h"
#include "Code/Code_With.h"

namespace {

// Stand-ins for instances: only their addresses matter here.
struct FakeInstance {
  int id;
};
FakeInstance g_a{100001}, g_b{100002}, g_c{100003}, g_self{100010}, g_other{100011};
// The result is for comparing only: a FakeInstance does not have the layout of a CObjInstance, so
// nothing may read through it.
CObjInstance* I(FakeInstance& f) { return reinterpret_cast<CObjInstance*>(&f); }

// Object 0 has three instances collected in the order a, b, c; instance id
// 100002 is b; anything else names nothing.
void Collect(int32_t target, WithCollection* out) {
  if (target == 0 || target == -3) {
    out->Add(I(g_a));
    out->Add(I(g_b));
    out->Add(I(g_c));
  } else if (target == 100002) {
    out->Add(I(g_b));
  }
}

struct Visit {
  int32_t count;
  std::vector<CObjInstance*> selves;
  std::vector<CObjInstance*> others;
};

// Both pointers come in by reference because the iterator rewrites them through their addresses,
// and the caller checks them after the end.
Visit RunWith(CObjInstance*& self, CObjInstance*& other, int32_t target) {
  Visit v;
  WithIterator it;
  v.count = WithIterator_Begin(&it, &self, &other, target);
  // Begin has already set self and other for the first pass, hence do-while; a count of 0 or -1
  // skips the body.
  if (v.count > 0) {
    do {
      v.selves.push_back(self);
      v.others.push_back(other);
    } while (WithIterator_Next(&it, &self, &other));
  }
  WithIterator_End(&it, &self, &other);
  return v;
}

}  // namespace

class WithBlocks : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    WithIterator_SetCollector(Collect);
  }
  void TearDown() override {
    WithIterator_SetCollector(nullptr);
    CoreTest::TearDown();
  }
};

TEST_F(WithBlocks, TargetsCountsOrderAndRestore) {
  using V = std::vector<CObjInstance*>;
  struct Case {
    int32_t target;
    int32_t count;
    V selves;
    V others;
  } cases[] = {
      {-1, 1, {I(g_self)}, {I(g_self)}},
      {-6, 1, {I(g_self)}, {I(g_self)}},
      {-2, 1, {I(g_other)}, {I(g_self)}},
      {-3, 3, {I(g_c), I(g_b), I(g_a)}, {I(g_self), I(g_self), I(g_self)}},  // newest collected first
      {0, 3, {I(g_c), I(g_b), I(g_a)}, {I(g_self), I(g_self), I(g_self)}},
      {100002, 1, {I(g_b)}, {I(g_self)}},
      {100099, 0, {}, {}},
      {5, 0, {}, {}},
      {-4, -1, {}, {}},
      {-5, -1, {}, {}},
      {-7, -1, {}, {}},
      {-8, 0, {}, {}},
      {-99999, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    CObjInstance* self = I(g_self);
    CObjInstance* other = I(g_other);
    Visit v = RunWith(self, other, c.target);
    EXPECT_EQ(v.count, c.count);
    EXPECT_EQ(v.selves, c.selves);
    EXPECT_EQ(v.others, c.others);
    // For target -2 self was g_other during the pass, so equality here shows that the end put it
    // back.
    EXPECT_EQ(self, I(g_self));
    EXPECT_EQ(other, I(g_other));
  }
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

TEST_F(WithBlocks, SelfOrOtherMissingRunsNothing) {
  CObjInstance* self = nullptr;
  CObjInstance* other = I(g_other);
  EXPECT_EQ(RunWith(self, other, -1).count, 0);
  self = I(g_self);
  other = nullptr;
  EXPECT_EQ(RunWith(self, other, -2).count, 0);
  EXPECT_EQ(other, nullptr);
}
