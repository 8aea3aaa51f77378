// The instance pool: records are zeroed, line-aligned and never handed out
// twice; records made one after another are adjacent; freed slots are
// reused, and slabs go back once empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "Object/Object_InstancePool.h"

namespace {

bool Zeroed(const void* block) {
  const auto* p = static_cast<const unsigned char*>(block);
  return std::all_of(p, p + sizeof(CObjInstance), [](unsigned char c) { return c == 0; });
}

void Scribble(void* block) { std::memset(block, 0xA5, sizeof(CObjInstance)); }

// Enough records to fill more than two slabs.
constexpr int kMany = 20000;

TEST(InstancePoolTest, RecordsAreZeroedAlignedDistinctAndAdjacentInOrder) {
  const InstancePoolStats before = InstancePool_Stats();
  std::vector<void*> blocks;
  std::set<void*> seen;
  for (int i = 0; i < kMany; ++i) {
    void* b = InstancePool_Alloc(sizeof(CObjInstance));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u) << "record " << i;
    EXPECT_TRUE(Zeroed(b)) << "record " << i;
    EXPECT_TRUE(seen.insert(b).second) << "record " << i << " handed out twice";
    Scribble(b);
    blocks.push_back(b);
  }
  EXPECT_EQ(InstancePool_Stats().used, before.used + kMany);
  if (InstancePool_Stats().slabs > 0) {  // sanitizer builds give each record its own block
    // Within a slab the next record is the next slot; a new slab starts
    // after a few thousand.
    int adjacent = 0;
    for (size_t i = 1; i < blocks.size(); ++i)
      adjacent += static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]) ==
                  static_cast<ptrdiff_t>(INSTANCE_SLOT_BYTES);
    EXPECT_GE(adjacent, kMany - 1 - 8);
    EXPECT_GE(InstancePool_Stats().slabs, before.slabs + 2);
  }
  for (void* b : blocks) InstancePool_Free(b);
  EXPECT_EQ(InstancePool_Stats().used, before.used);
  // Every emptied slab went back but at most the one kept for the next record.
  EXPECT_LE(InstancePool_Stats().slabs, std::max(before.slabs, 1));
}

TEST(InstancePoolTest, FreedSlotsComeBackZeroedAndLiveOnesAreLeftAlone) {
  const InstancePoolStats before = InstancePool_Stats();
  std::vector<void*> blocks;
  for (int i = 0; i < kMany; ++i) {
    blocks.push_back(InstancePool_Alloc(sizeof(CObjInstance)));
    Scribble(blocks.back());
  }
  // Free every third record, in a scattered order, across all slabs.
  std::vector<void*> freed, live;
  for (int i = 0; i < kMany; ++i) (i % 3 == 0 ? freed : live).push_back(blocks[size_t(i) * 7919 % kMany]);
  for (void* b : freed) InstancePool_Free(b);
  EXPECT_EQ(InstancePool_Stats().used, before.used + int32_t(live.size()));
  // New records: zeroed, and none is a record still in use.
  std::set<void*> liveSet(live.begin(), live.end());
  std::vector<void*> again;
  for (size_t i = 0; i < freed.size() + 100; ++i) {
    void* b = InstancePool_Alloc(sizeof(CObjInstance));
    EXPECT_TRUE(Zeroed(b));
    EXPECT_EQ(liveSet.count(b), 0u) << "a live record was handed out again";
    again.push_back(b);
  }
  std::set<void*> againSet(again.begin(), again.end());
  EXPECT_EQ(againSet.size(), again.size());
  // The live records kept what was written into them.
  for (void* b : live) {
    const auto* p = static_cast<const unsigned char*>(b);
    ASSERT_TRUE(std::all_of(p, p + sizeof(CObjInstance), [](unsigned char c) { return c == 0xA5; }));
  }
  for (void* b : live) InstancePool_Free(b);
  for (void* b : again) InstancePool_Free(b);
  EXPECT_EQ(InstancePool_Stats().used, before.used);
  EXPECT_LE(InstancePool_Stats().slabs, std::max(before.slabs, 1));
}

}  // namespace
