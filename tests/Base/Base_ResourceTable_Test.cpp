#include "Base/Base_ResourceTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Record {
  static inline int live = 0;
  int value = 0;
  Record() { ++live; }
  explicit Record(int v) : value(v) { ++live; }
  ~Record() { --live; }
};

}  // namespace

TEST(ResourceTable, DeletedSlotStaysEmptyAndAddsNeverReuseIt) {
  Record::live = 0;
  const int64_t blocks = MemoryManager_Stats().liveBlocks;
  {
    ResourceTable<Record> t;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.AppendNamed(new Record(i), "__newthing"), i);
    EXPECT_TRUE(t.Delete(1));
    EXPECT_EQ(Record::live, 2);

    // The slot is still there, empty and nameless; nothing else moved.
    EXPECT_EQ(t.Count(), 3);
    EXPECT_TRUE(t.InTable(1));
    EXPECT_FALSE(t.Exists(1));
    EXPECT_EQ(t.Get(1), nullptr);
    EXPECT_STREQ(t.Name(1), "<undefined>");
    EXPECT_EQ(t.SlotName(1), nullptr);
    EXPECT_EQ(t.Find("__newthing1"), -1);
    EXPECT_FALSE(t.Delete(1));
    EXPECT_EQ(t.Get(2)->value, 2);
    EXPECT_STREQ(t.Name(2), "__newthing2");

    // Adds append, past the empty slot, many times over (the arrays grow).
    for (int i = 3; i < 40; ++i) EXPECT_EQ(t.AppendNamed(new Record(i), "__newthing"), i);
    EXPECT_FALSE(t.Exists(1));
    EXPECT_STREQ(t.Name(39), "__newthing39");
    EXPECT_EQ(t.Get(39)->value, 39);
    EXPECT_EQ(t.Find("__newthing39"), 39);

    // Filling a slot again is the caller's explicit act, never an add's.
    EXPECT_EQ(t.LowestEmpty(), 1);
    t.Put(1, new Record(100));
    EXPECT_EQ(t.LowestEmpty(), -1);
    EXPECT_STREQ(t.Name(1), "<undefined>");  // a record without a name
    t.Clear();  // every record destroyed, every name freed
    EXPECT_EQ(t.Count(), 0);
  }
  EXPECT_EQ(Record::live, 0);
  EXPECT_EQ(MemoryManager_Stats().liveBlocks, blocks);
}

TEST(ResourceTable, NamesAndFindByName) {
  ResourceTable<Record> t;
  EXPECT_EQ(t.Find("a"), -1);  // no names at all yet
  EXPECT_STREQ(t.Name(0), "<undefined>");
  t.Append(new Record, "spr");
  t.Append(nullptr, "ghost");  // an empty slot keeps no record: its name finds nothing
  t.Append(new Record, "spr");
  t.Append(new Record, nullptr);
  t.Append(new Record, "Spr");

  EXPECT_EQ(t.Find("spr"), 0);  // the lowest of equal names
  EXPECT_EQ(t.Find("Spr"), 4);  // case counts
  EXPECT_EQ(t.Find("sp"), -1);  // the whole name
  EXPECT_EQ(t.Find("ghost"), -1);
  EXPECT_EQ(t.Find(nullptr), -1);
  EXPECT_STREQ(t.Name(1), "<undefined>");
  EXPECT_STREQ(t.SlotName(1), "ghost");
  EXPECT_STREQ(t.Name(3), "<undefined>");
  for (int outside : {-1, 5, 1 << 30}) {
    EXPECT_STREQ(t.Name(outside), "<undefined>");
    EXPECT_EQ(t.Get(outside), nullptr);
    EXPECT_FALSE(t.Delete(outside));
    EXPECT_EQ(t.Put(outside, nullptr), nullptr);
    EXPECT_EQ(t.Ensure(outside), nullptr);
  }

  t.Delete(0);
  EXPECT_EQ(t.Find("spr"), 2);  // the next one with the name
  t.SetName(2, "renamed");
  EXPECT_EQ(t.Find("spr"), -1);
  EXPECT_STREQ(t.Name(2), "renamed");

  // A record made in an empty slot keeps the slot's name.
  Record* made = t.Ensure(1);
  EXPECT_EQ(t.Ensure(1), made);
  EXPECT_EQ(t.Find("ghost"), 1);
  t.Clear();
}

TEST(ResourceTable, LoadsAChunkWithEmptyEntries) {
  // count 4; entries 8, 0, 12, 0 (offsets into the chunk stand in for file
  // offsets; names are read at the entry).
  std::vector<uint8_t> body(40, 0);
  const uint32_t words[] = {4, 24, 0, 32, 0};
  std::memcpy(body.data(), words, sizeof words);
  std::memcpy(body.data() + 24, "first", 6);
  std::memcpy(body.data() + 32, "third", 6);

  Record::live = 0;
  ResourceTable<Record> t;
  t.AppendNamed(new Record, "__old");  // the load replaces what was there
  t.Load(body.data(), ResourceTable<Record>::ChunkCount(body.data()),
         [](uint32_t entry) { return new Record(int(entry)); },
         [&](uint32_t entry) { return reinterpret_cast<const char*>(body.data() + entry); });
  EXPECT_EQ(Record::live, 2);  // the old one destroyed, two made
  EXPECT_EQ(t.Count(), 4);
  EXPECT_EQ(t.Get(0)->value, 24);
  EXPECT_EQ(t.Get(2)->value, 32);
  EXPECT_FALSE(t.Exists(1));
  EXPECT_FALSE(t.Exists(3));
  EXPECT_EQ(t.SlotName(1), nullptr);
  EXPECT_EQ(t.Find("third"), 2);
  EXPECT_EQ(t.AppendNamed(new Record, "__new"), 4);  // after the loaded slots

  t.Load(body.data(), 0, [](uint32_t) { return new Record; }, [](uint32_t) { return "x"; });
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(Record::live, 0);  // every record destroyed
}
