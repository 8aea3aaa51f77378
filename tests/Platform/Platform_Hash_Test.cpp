/*
 * Checks a hash table of pointers with integer keys: its bucket count, the order inside a chain,
 * and what happens to a value when it is removed. Keys pick a bucket by their low bits, so the
 * tests choose keys that collide and then read the chains through Find, Bucket and the iterator.
 * Item counts its live objects, which shows whether a removal mode destroyed a value or left it
 * alone.
 */
#include "Platform/Platform_Hash.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Base_String.h"

namespace {

struct Item {
  static inline int live = 0;
  explicit Item(int v) : value(v) { ++live; }
  ~Item() { --live; }
  int value;
};

// Collects values in iteration order and also checks that a finished walk leaves the iterator at
// bucket -1 with no node.
std::vector<int> Walk(Hash<Item>& h) {
  std::vector<int> seen;
  HashIterator<Item> it;
  for (Item* v = HashIterator_Begin(&it, &h); v; v = HashIterator_Advance(&it)) seen.push_back(v->value);
  EXPECT_EQ(it.bucket, -1);
  EXPECT_EQ(it.node, nullptr);
  return seen;
}

}  // namespace

TEST(Hash, BucketsArePowersOfTwo) {
  EXPECT_EQ(Hash<Item>(1024).BucketCount(), 1024);
  EXPECT_EQ(Hash<Item>(16).BucketCount(), 16);
  // Sizes that are not powers of two go up to the next one, 100 to 128, and 0 still gives one
  // bucket.
  EXPECT_EQ(Hash<Item>(100).BucketCount(), 128);
  EXPECT_EQ(Hash<Item>(0).BucketCount(), 1);
}

TEST(Hash, TailInsertFirstMatchAndRemoval) {
  Item::live = 0;
  Hash<Item> h(4);
  Item a(1), b(2), c(3), d(4);
  h.Insert(5, &a);
  h.Insert(5, &b);   // same key: a stays the one found
  h.Insert(1, &c);   // same bucket (5 & 3 == 1 & 3), behind both
  h.Insert(-3, &d);  // negative keys map by their bits: bucket 1 too
  EXPECT_EQ(h.Count(), 4);
  EXPECT_EQ(h.Find(5), &a);
  EXPECT_EQ(h.Find(1), &c);
  EXPECT_EQ(h.Find(-3), &d);
  EXPECT_EQ(h.Find(9), nullptr);
  EXPECT_EQ(h.Bucket(1).head->value, &a);
  EXPECT_EQ(h.Bucket(1).tail->value, &d);

  EXPECT_TRUE(h.Delete(5, HASH_KEEP));
  EXPECT_EQ(h.Find(5), &b);  // the next one of the key
  EXPECT_TRUE(h.Delete(-3, HASH_KEEP));  // the tail: the chain's tail moves back
  EXPECT_EQ(h.Bucket(1).tail->value, &c);
  EXPECT_FALSE(h.Delete(42, HASH_KEEP));
  EXPECT_EQ(h.Count(), 2);
  EXPECT_EQ(Walk(h), (std::vector<int>{2, 3}));
}

TEST(Hash, ClearModesKeepDeleteOrFree) {
  Item::live = 0;
  // The inner scope ends before these counts are compared, so both tables are already destroyed by
  // then.
  int64_t blocks = MemoryManager_Stats().liveBlocks;
  const int64_t bad = MemoryManager_Stats().badBlocks;  // counted for the whole process
  {
    Hash<Item> owned(8);
    owned.Insert(1, new Item(1));
    owned.Insert(2, new Item(2));
    owned.Insert(9, new Item(9));
    EXPECT_TRUE(owned.Delete(2, HASH_DELETE));
    EXPECT_EQ(Item::live, 2);
    owned.Clear(HASH_DELETE);
    EXPECT_EQ(Item::live, 0);
    EXPECT_EQ(owned.Count(), 0);
    EXPECT_EQ(owned.Find(1), nullptr);

    // This item lives on the stack, so the table must not delete it; HASH_KEEP leaves the live
    // count at 1.
    Item kept(7);
    owned.Insert(7, &kept);
    owned.Clear(HASH_KEEP);
    EXPECT_EQ(Item::live, 1);

    Hash<char> texts(2);
    texts.Insert(1, String_Duplicate("one"));
    texts.Insert(2, String_Duplicate("two"));
    EXPECT_TRUE(texts.Delete(1, HASH_FREE));
    EXPECT_STREQ(texts.Find(2), "two");
    texts.Clear(HASH_FREE);
  }
  EXPECT_EQ(MemoryManager_Stats().liveBlocks, blocks);
  EXPECT_EQ(MemoryManager_Stats().badBlocks, bad);
}

TEST(Hash, WalkGoesBucketByBucketInChainOrder) {
  Hash<Item> h(4);
  std::vector<Item> items;
  // Room for all seven items up front avoids reallocation, whose implicit copies would skip the
  // live count while their destructors still lower it.
  items.reserve(8);
  for (int key : {6, 1, 3, 2, 5, 10, 7}) items.emplace_back(key);
  for (Item& it : items) h.Insert(it.value, &it);
  // bucket 1: 1, 5; bucket 2: 6, 2, 10; bucket 3: 3, 7
  EXPECT_EQ(Walk(h), (std::vector<int>{1, 5, 6, 2, 10, 3, 7}));

  // NextBucket yields each bucket's first node from the iterator's bucket on.
  HashIterator<Item> it{2, nullptr, &h};
  EXPECT_EQ(HashIterator_Next(&it)->value, 6);
  EXPECT_EQ(it.bucket, 2);
  it.bucket = 0;
  EXPECT_EQ(h.NextBucket(&it)->value, 1);
  EXPECT_EQ(it.bucket, 1);
  // With four buckets, 4 is one past the last, so the search ends at once and resets the iterator.
  it.bucket = 4;
  EXPECT_EQ(h.NextBucket(&it), nullptr);
  EXPECT_EQ(it.bucket, -1);

  Hash<Item> empty(8);
  EXPECT_TRUE(Walk(empty).empty());
}
