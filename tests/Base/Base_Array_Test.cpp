/*
 * Checks two arrays that own what their slots point to, by counting what stays alive: Tracked
 * objects for the class array, managed memory blocks for the pointer array. Both tests note the
 * block count before they build anything and compare against it later, so an array that fails to
 * release a slot it drops shows up as a difference.
 */
#include "Base/Base_Array.h"

#include <gtest/gtest.h>

#include "Base/Base_String.h"

namespace {

struct Tracked {
  static inline int live = 0;
  Tracked() { ++live; }
  ~Tracked() { --live; }
};

}  // namespace

TEST(Array, ClassArrayDeletesWhatDropsOutAndRegrowsEmpty) {
  Tracked::live = 0;
  int64_t blocks = MemoryManager_Stats().liveBlocks;
  {
    cARRAY_CLASS<Tracked> a;
    a.setLength(4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.Get(i), nullptr);  // new slots are empty
    for (int i = 0; i < 4; ++i) a.Set(i, new Tracked);
    EXPECT_EQ(Tracked::live, 4);

    a.setLength(2);
    EXPECT_EQ(Tracked::live, 2);
    a.setLength(6);  // the dropped slots come back empty
    for (int i = 2; i < 6; ++i) EXPECT_EQ(a.Get(i), nullptr);
    EXPECT_EQ(a.Get(6), nullptr);
    EXPECT_EQ(a.Get(-1), nullptr);

    a.Set(0, new Tracked);  // replacing releases the old object
    EXPECT_EQ(Tracked::live, 2);
    // Detach hands the object over to the caller, so setLength(0) below destroys only slot 0 and
    // the count stays at 1 until kept is deleted.
    Tracked* kept = a.Detach(1);
    a.setLength(0);
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_EQ(Tracked::live, 1);
    delete kept;

    a.setLength(3);
    a[2] = new Tracked;
  }  // the destructor releases the rest
  EXPECT_EQ(Tracked::live, 0);
  EXPECT_EQ(MemoryManager_Stats().liveBlocks, blocks);
}

TEST(Array, MemoryArrayFreesDroppedBlocks) {
  int64_t blocks = MemoryManager_Stats().liveBlocks;
  const int64_t bad = MemoryManager_Stats().badBlocks;  // counted for the whole process
  cARRAY_MEMORY<char> names;
  names.setLength(3);
  names.Set(0, String_Duplicate("sndA"));
  names.Set(1, String_Duplicate("sndB"));
  names.Set(2, String_Duplicate("sndC"));
  EXPECT_STREQ(names.Get(1), "sndB");
  names.setLength(1);
  EXPECT_EQ(MemoryManager_Stats().liveBlocks, blocks + 2);  // the pointer block and "sndA"
  names.Clear();
  EXPECT_EQ(MemoryManager_Stats().liveBlocks, blocks);
  EXPECT_EQ(MemoryManager_Stats().badBlocks, bad);
}
