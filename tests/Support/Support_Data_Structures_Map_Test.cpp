/*
 * Checks a hash map of script values that keeps its entries in bucket chains, from the hash
 * function up to nested structures and handle errors. Tests store through the map pointer or the
 * handle functions, then look entries up by key or walk the chains. Expected walk orders are
 * worked out separately, from the hash masked by the bucket count minus one and the order of
 * adding. A larger test compares random sets and deletes with a standard map. Errors collect until
 * a test takes them, so the order of calls and checks matters.
 */
#include "Support/Support_Data_Structures_Map.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "Support/Support_Data_Structures_List.h"
#include "Support_Data_Structures_TestUtil.h"

namespace {

class DsMap : public DsTest {
 protected:
  void SetUp() override {
    DsTest::SetUp();
    handle = DsMap_Create();
    map = DsMap_Get(handle);
  }
  // Follows the map's own walk from the first node to the last. It reads the key's text without
  // looking at its kind, so it suits maps with text keys only.
  std::vector<std::string> KeysInOrder(const CDS_Map* m) {
    std::vector<std::string> keys;
    for (DsMapNode* n = m->FirstNode(); n; n = m->NextNode(n)) keys.push_back(n->entry.key.str);
    return keys;
  }
  int32_t handle = -1;
  CDS_Map* map = nullptr;
};

// These two texts have the same CRC-32.
constexpr const char* kCollideA = "apple";
constexpr const char* kCollideB = "key0\xF5\x9A\x80\xD6";

// zlib inverts the CRC as its last step, and the complement undoes that to match DsMap_HashKey.
// For "123456789" the standard CRC is 0xCBF43926, whose complement is 0x340BC6D9. The terminating
// zero is not hashed.
uint32_t Crc(const char* s) { return ~static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(s), std::strlen(s))); }

}  // namespace

TEST_F(DsMap, HashIsTheUninvertedCrc) {
  EXPECT_EQ(DsMap_HashKey(&Val("123456789")), 0x340BC6D9u);
  // A missing text hashes no bytes, which leaves the start value of all ones.
  EXPECT_EQ(DsMap_HashKey(&Val::NoText()), 0xFFFFFFFFu);
  EXPECT_EQ(DsMap_HashKey(&Val(kCollideA)), DsMap_HashKey(&Val(kCollideB)));
  // A 32-bit integer hashes defined bytes whatever lies above its payload.
  ScriptValue dirty = Value_MakeUndefined();
  dirty.v64 = 0x5555555500000007;
  dirty.kind = VALUE_INT32;
  EXPECT_EQ(DsMap_HashKey(&dirty), DsMap_HashKey(&Val::Int32(7)));
  ScriptValue undef = Value_MakeUndefined();
  // An undefined key hashes alike whatever its payload holds, so leftover bits cannot split equal
  // keys.
  undef.v64 = 1234;
  EXPECT_EQ(DsMap_HashKey(&undef), DsMap_HashKey(&Val()));
}

TEST_F(DsMap, AddSetReplaceFollowTheirResultRules) {
  EXPECT_TRUE(map->Add(&Val("a"), &Val(1.0)));
  // Add refuses a key that is present and leaves its value alone, hence the 1 below.
  EXPECT_FALSE(map->Add(&Val("a"), &Val(2.0)));
  EXPECT_TRUE(IsReal(&map->Find(&Val("a"))->value, 1));

  Val old;
  // With a new key there is no earlier value, so the one just stored is handed back. With a
  // present key, as below, the replaced value comes back instead.
  map->Set(&Val("k"), &Val(5.0), &old);
  EXPECT_TRUE(IsReal(&old, 5));
  map->Set(&Val("k"), &Val(3.0));
  map->Set(&Val("k"), &Val(5.0), &old);
  EXPECT_TRUE(IsReal(&old, 3));
  EXPECT_TRUE(IsReal(&map->Find(&Val("k"))->value, 5));

  // False here means that the key was missing, not that nothing happened: the entry is added with
  // 1, so the second call finds it and returns true. That makes "n" the third entry.
  EXPECT_FALSE(map->Replace(&Val("n"), &Val(1.0)));
  EXPECT_TRUE(map->Replace(&Val("n"), &Val(2.0)));
  EXPECT_TRUE(IsReal(&map->Find(&Val("n"))->value, 2));
  EXPECT_EQ(map->Size(), 3);
  EXPECT_EQ(map->Find(&Val("missing")), nullptr);
}

TEST_F(DsMap, KeysOfOtherKindsOrSignsAreDistinct) {
  map->Set(&Val(1.0), &Val("x"));
  map->Set(&Val("1"), &Val("y"));
  map->Set(&Val(0.0), &Val("zero"));
  // The two zeros are numerically equal but differ in their sign bit, and lookup by hash keeps
  // them as two entries.
  map->Set(&Val(-0.0), &Val("minus zero"));
  EXPECT_EQ(map->Size(), 4);
  EXPECT_TRUE(IsText(&map->Find(&Val(1.0))->value, "x"));
  EXPECT_TRUE(IsText(&map->Find(&Val("1"))->value, "y"));
  EXPECT_TRUE(IsText(&map->Find(&Val(-0.0))->value, "minus zero"));
  // The walk by key compares reals exactly, so 0 finds the entry of -0.
  CDS_Map* chain = DsMap_Get(DsMap_CreateSized(1));
  // With a single bucket both keys share one chain in the order they were added, so the neighbour
  // of the first is known.
  chain->Add(&Val(-0.0), &Val(1.0));
  chain->Add(&Val("after"), &Val(1.0));
  EXPECT_TRUE(IsText(chain->FindNext(&Val(0.0)), "after"));
}

TEST_F(DsMap, KeysWhoseHashesCollideStayApartOnSetAndDelete) {
  map->Set(&Val(kCollideA), &Val(1.0));
  map->Set(&Val(kCollideB), &Val(2.0));
  EXPECT_EQ(map->Size(), 2);
  EXPECT_TRUE(IsReal(&map->Find(&Val(kCollideA))->value, 1));
  EXPECT_TRUE(IsReal(&map->Find(&Val(kCollideB))->value, 2));
  // Equal hashes are not enough to pick an entry; the text must match too. Otherwise the second
  // delete of the same key would remove the other one.
  EXPECT_TRUE(map->Delete(&Val(kCollideB)));
  EXPECT_TRUE(map->Exists(&Val(kCollideA)));
  EXPECT_FALSE(map->Delete(&Val(kCollideB)));
  EXPECT_EQ(map->Size(), 1);
}

TEST_F(DsMap, IterationOrderIsBucketThenAppendOrder) {
  const char* keys[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa"};
  // Mask 5 is binary 101, so with 6 buckets only 0, 1, 4 and 5 can receive entries, and walks must
  // step over the empty 2 and 3.
  for (int buckets : {1, 4, 16, 6}) {  // 6 uses only the buckets of mask 5
    int32_t h = DsMap_CreateSized(buckets);
    CDS_Map* m = DsMap_Get(h);
    EXPECT_EQ(m->BucketCount(), buckets);
    for (const char* k : keys) m->Add(&Val(k), &Val(1.0));
    std::vector<std::string> expected;
    // Builds the expected order without the map: for one bucket after another, the keys whose
    // masked hash falls there, in the order they were added.
    for (int b = 0; b < buckets; ++b)
      for (const char* k : keys)
        if ((Crc(k) & static_cast<uint32_t>(buckets - 1)) == static_cast<uint32_t>(b)) expected.push_back(k);
    EXPECT_EQ(KeysInOrder(m), expected) << buckets << " buckets";
    EXPECT_STREQ(m->FindFirst()->str, expected.front().c_str());
    EXPECT_STREQ(m->FindLast()->str, expected.back().c_str());
    EXPECT_STREQ(m->FindNext(&Val(expected[2].c_str()))->str, expected[3].c_str());
    EXPECT_STREQ(m->FindPrevious(&Val(expected[2].c_str()))->str, expected[1].c_str());
    EXPECT_EQ(m->FindNext(&Val(expected.back().c_str())), nullptr);
    EXPECT_EQ(m->FindPrevious(&Val(expected.front().c_str())), nullptr);
    EXPECT_EQ(m->FindNext(&Val("absent")), nullptr);
  }
}

TEST_F(DsMap, BucketCountsBelowOneFallBackToTheDefault) {
  // Counts above the upper limit get the default as well, not just zero and negative ones.
  for (int n : {0, -5, (1 << 24) + 1}) EXPECT_EQ(DsMap_Get(DsMap_CreateSized(n))->BucketCount(), 4096) << n;
  EXPECT_EQ(DsMap_Get(DsMap_CreateSized(16))->BucketCount(), 16);
}

TEST_F(DsMap, EmptyAndSingleEntryWalks) {
  EXPECT_EQ(map->FindFirst(), nullptr);
  EXPECT_EQ(map->FindLast(), nullptr);
  map->Add(&Val("only"), &Val(1.0));
  EXPECT_EQ(map->FindNext(&Val("only")), nullptr);
  EXPECT_EQ(map->FindPrevious(&Val("only")), nullptr);
}

TEST_F(DsMap, NestedListsLiveAndDieWithTheirMap) {
  Val key("l");
  EXPECT_EQ(DsMap_AddNested(handle, &key, &Val(3.0), DS_MARK_LIST, false), 0.0);
  EXPECT_EQ(DsMap_AddNested(handle, &key, &Val("0"), DS_MARK_LIST, false), 0.0);
  // Occupies list handle 0, so the next list gets 1. The fixture's map is map 0, which leaves 1
  // valid as a list but not as a map.
  DsList_Create();
  int32_t list = DsList_Create();  // list 1; there is no map 1
  EXPECT_EQ(DsMap_AddNested(handle, &key, &Val(static_cast<double>(list)), DS_MARK_MAP, false), 0.0);
  EXPECT_EQ(TakeErrors(), (std::vector<std::string>{"Invalid list index for value", "Invalid list index for value",
                                                    "Invalid map index for value"}));
  EXPECT_TRUE(map->Empty());

  EXPECT_EQ(DsMap_AddNested(handle, &key, &Val(static_cast<double>(list)), DS_MARK_LIST, false), 1.0);
  // The key is taken and the last argument is false, so the add is refused. No error is reported
  // for it: the final check finds only the one from the destroyed map. Passing true replaces the
  // value.
  EXPECT_EQ(DsMap_AddNested(handle, &key, &Val(static_cast<double>(list)), DS_MARK_LIST, false), 0.0);
  EXPECT_EQ(DsMap_AddNested(handle, &key, &Val(static_cast<double>(list)), DS_MARK_LIST, true), 1.0);
  EXPECT_EQ(map->Find(&key)->value.kind, VALUE_REAL | DS_MARK_LIST);

  // Delete leaves the list alive; a copy over a map with marked lists too.
  map->Delete(&key);
  EXPECT_TRUE(DS_Exists(list, DS_KIND_LIST));
  DsMap_AddList(handle, "l", list);
  int32_t src = DsMap_Create();
  map->Assign(DsMap_Get(src));
  EXPECT_TRUE(map->Empty());
  EXPECT_TRUE(DS_Exists(list, DS_KIND_LIST));

  DsMap_AddList(handle, "l", list);
  // Destroying follows the mark and destroys the list too, unlike deleting the key or assigning
  // over the map. The fixture's map pointer must not be used from here on.
  DsMap_Destroy(handle);
  EXPECT_FALSE(DS_Exists(list, DS_KIND_LIST));
  EXPECT_EQ(DsMap_AddNested(handle, &key, &Val(0.0), DS_MARK_LIST, false), 0.0);
  EXPECT_EQ(TakeErrors(), kNoStructure);
}

TEST_F(DsMap, AssignCopiesInSourceOrderAndOntoItselfKeepsTheEntries) {
  int32_t src = DsMap_CreateSized(4);
  CDS_Map* s = DsMap_Get(src);
  for (const char* k : {"one", "two", "three", "four", "five"}) s->Add(&Val(k), &Val(k));
  map->Add(&Val("stale"), &Val(0.0));
  map->Assign(s);
  EXPECT_EQ(map->Size(), 5);
  EXPECT_FALSE(map->Exists(&Val("stale")));
  for (const char* k : {"one", "two", "three", "four", "five"}) EXPECT_TRUE(IsText(&map->Find(&Val(k))->value, k));
  // Emptying the target before copying would lose the entries when source and target are the same
  // map.
  map->Assign(map);
  EXPECT_EQ(map->Size(), 5);
}

TEST_F(DsMap, CreateWithValuesKeepsTheFirstOfARepeatedKeyAndTakesItsSlotLast) {
  // The count of 4 is followed by groups of key, real and text. A text that is not null becomes
  // the value, otherwise the real does: "status" gets "done" and "id" gets 3. The second "id" with
  // 9 is dropped, and the last group has a null key, so 3 entries remain.
  int32_t h = DsMap_CreateWithValues(4, "id", 3.0, static_cast<const char*>(nullptr), "status", 0.0, "done", "id",
                                     9.0, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr), 1.0,
                                     static_cast<const char*>(nullptr));
  // The fixture's map holds handle 0, so 1 is the lowest free one.
  EXPECT_EQ(h, 1);
  CDS_Map* m = DsMap_Get(h);
  EXPECT_EQ(m->Size(), 3);
  EXPECT_TRUE(IsReal(&m->Find(&Val("id"))->value, 3));
  EXPECT_TRUE(IsText(&m->Find(&Val("status"))->value, "done"));
  EXPECT_TRUE(IsReal(&m->Find(&Val::NoText())->value, 1));
}

TEST_F(DsMap, RunnerAddsUseStringKeys) {
  DsMap_AddInt(handle, "i", 4);
  DsMap_AddReal(handle, "r", 2.5);
  DsMap_AddInt64(handle, "q", int64_t{1} << 40);
  DsMap_AddString(handle, "s", "text");
  Extension_DsMapAddDouble(handle, "e", 6.0);
  Extension_DsMapAddString(handle, "t", "more");
  Extension_DsMapAddDouble(42, "e", 6.0);  // no map 42: ignored, not a crash
  EXPECT_TRUE(IsReal(&map->Find(&Val("i"))->value, 4));
  EXPECT_TRUE(IsReal(&map->Find(&Val("r"))->value, 2.5));
  EXPECT_EQ(map->Find(&Val("q"))->value.kind, VALUE_INT64);
  EXPECT_TRUE(IsText(&map->Find(&Val("s"))->value, "text"));
  EXPECT_TRUE(IsReal(&map->Find(&Val("e"))->value, 6));
  EXPECT_TRUE(IsText(&map->Find(&Val("t"))->value, "more"));
  EXPECT_TRUE(TakeErrors().empty());
  DsMap_AddReal(42, "x", 1);
  EXPECT_EQ(TakeErrors(), kNoStructure);
}

TEST_F(DsMap, AppendedTwinsAnswerInChainOrderAsEachIsDeleted) {
  Val key("k");
  // Append does not look for an existing key, so three entries share "k". Find and Delete take the
  // earliest in the chain, which lets the next one answer after each delete: 1, then 2, then 3.
  map->Append(&key, &Val(1.0));
  map->Append(&key, &Val(2.0));
  map->Append(&key, &Val(3.0));
  EXPECT_EQ(map->Size(), 3);
  for (double expected : {1.0, 2.0, 3.0}) {
    ASSERT_NE(map->Find(&key), nullptr);
    EXPECT_TRUE(IsReal(&map->Find(&key)->value, expected));
    EXPECT_TRUE(map->Delete(&key));
  }
  EXPECT_FALSE(map->Exists(&key));
  EXPECT_TRUE(map->Empty());
}

TEST_F(DsMap, RandomSetsAndDeletesAgreeWithAReferenceMap) {
  // Few buckets and many keys: long chains, a growing index, probe runs that
  // deletes must close up.
  CDS_Map* m = DsMap_Get(DsMap_CreateSized(8));
  std::map<int, int> reference;
  std::vector<int> order;  // live keys in the order they were first added
  // The fixed start value makes the sequence the same on each run. The unsigned arithmetic wraps
  // at 32 bits by design.
  uint32_t state = 12345;
  for (int step = 0; step < 20000; ++step) {
    state = state * 1664525u + 1013904223u;
    int k = static_cast<int>((state >> 8) % 700);
    Val key(static_cast<double>(k));
    // The top four bits give 0 to 15, so ten values in sixteen set a key and the rest delete. Sets
    // outweigh deletes, and the map fills up while entries still come and go.
    if ((state >> 28) < 10) {
      m->Set(&key, &Val(static_cast<double>(step)));
      // Setting a live key keeps its place in the chain. Only a key that is absent, perhaps
      // because it was deleted earlier, goes to the end.
      if (!reference.count(k)) order.push_back(k);
      reference[k] = step;
    } else {
      // Deleting an absent key must return false, just as erase then returns 0.
      EXPECT_EQ(m->Delete(&key), reference.erase(k) == 1);
      order.erase(std::remove(order.begin(), order.end(), k), order.end());
    }
  }
  ASSERT_EQ(m->Size(), static_cast<int32_t>(reference.size()));
  for (const auto& [k, v] : reference) ASSERT_TRUE(IsReal(&m->Find(&Val(static_cast<double>(k)))->value, v)) << k;
  // Iteration: bucket by bucket, each in order of first addition.
  std::vector<int> expected;
  for (uint32_t b = 0; b < 8; ++b)
    for (int k : order)
      if ((DsMap_HashKey(&Val(static_cast<double>(k))) & 7u) == b) expected.push_back(k);
  std::vector<int> seen;
  for (DsMapNode* n = m->FirstNode(); n; n = m->NextNode(n)) seen.push_back(static_cast<int>(n->entry.key.real));
  EXPECT_EQ(seen, expected);
}
