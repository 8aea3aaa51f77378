/*
 * Checks the allocator's rules through its macros and counters: zeroed memory, blocks that do not
 * shrink, and guard words ahead of the data that expose damage. The counters and the error handler
 * are shared by the whole process, so the tests compare counts with a value read beforehand, and
 * those that set a handler take it out at the end.
 */
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MemoryManager, ZeroSizeGivesNullAndNullFreeIsHarmless) {
  const int64_t bad = MemoryManager_Stats().badBlocks;  // counted for the whole process
  EXPECT_EQ(MEM_ALLOC(0), nullptr);
  MemoryManager_Free(nullptr);
  EXPECT_EQ(MemoryManager_Stats().badBlocks, bad);
}

TEST(MemoryManager, ReAllocKeepsContentsZeroFillsTailAndNeverShrinks) {
  auto* p = static_cast<unsigned char*>(MEM_ALLOC_NOCLEAR(8));
  std::memset(p, 0xAB, 8);
  p = static_cast<unsigned char*>(MEM_REALLOC(p, 64));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], 0xAB);
  // The first block was not cleared, yet the 56 bytes added to it must read as zero.
  for (int i = 8; i < 64; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(MemoryManager_GetSize(p), 64u);
  EXPECT_EQ(MEM_REALLOC(p, 4), p);
  EXPECT_EQ(MemoryManager_GetSize(p), 64u);
  MEM_FREE(p);
}

namespace {
int g_reports = 0;
void CountReport(const char*, const void*) { ++g_reports; }
}  // namespace

TEST(MemoryManager, DamagedGuardIsReportedNotFreed) {
  MemoryManager_SetErrorHandler(CountReport);
  g_reports = 0;
  auto* p = static_cast<uint32_t*>(MEM_ALLOC(16));
  p[-3] = 0x12345678;  // the first guard word
  int64_t before = MemoryManager_Stats().badBlocks;
  MemoryManager_Free(p);
  EXPECT_EQ(g_reports, 1);
  EXPECT_EQ(MemoryManager_Stats().badBlocks, before + 1);
  // Free refused the damaged block, so it is still allocated and would leak without this.
  p[-3] = MEMORY_GUARD_1;  // mend it so the block can go
  MemoryManager_Free(p);
  MemoryManager_SetErrorHandler(nullptr);
}

TEST(MemoryManager, SetLengthGrowsFieldAndZeroSizeFrees) {
  int* field = nullptr;
  MEM_SETLENGTH(&field, 10 * sizeof(int));
  ASSERT_NE(field, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(field[i], 0);
  MEM_SETLENGTH(&field, 0);
  EXPECT_EQ(field, nullptr);
}

TEST(MemoryManager, ReAllocOfDamagedBlockIsReportedAndGivesAFreshBlock) {
  MemoryManager_SetErrorHandler(CountReport);
  g_reports = 0;
  auto* p = static_cast<uint32_t*>(MEM_ALLOC(8));
  p[-2] = 0;  // the second guard word
  auto* q = static_cast<unsigned char*>(MEM_REALLOC(p, 256));
  EXPECT_EQ(g_reports, 1);
  // Nothing is carried over from a damaged block: q is new and all zero, and p stays allocated
  // until its guard is mended and it is freed below.
  ASSERT_NE(static_cast<void*>(q), static_cast<void*>(p));
  EXPECT_EQ(MemoryManager_GetSize(q), 256u);  // the caller may use all it asked for
  for (int i = 0; i < 256; ++i) EXPECT_EQ(q[i], 0);
  MEM_FREE(q);
  p[-2] = MEMORY_GUARD_2;
  MEM_FREE(p);
  MemoryManager_SetErrorHandler(nullptr);
}

TEST(MemoryManager, SetLengthNeverShrinksAndKeepsContents) {
  int64_t live = MemoryManager_Stats().liveBlocks;
  char* field = nullptr;
  MEM_SETLENGTH(&field, 4);
  std::memcpy(field, "abc", 4);
  MEM_SETLENGTH(&field, 2);
  EXPECT_EQ(MemoryManager_GetSize(field), 4u);
  EXPECT_STREQ(field, "abc");
  MEM_SETLENGTH(&field, 32);
  EXPECT_STREQ(field, "abc");
  EXPECT_EQ(field[31], 0);
  // Growing from 4 to 32 bytes still counts as one live block, so the old one was not left behind.
  EXPECT_EQ(MemoryManager_Stats().liveBlocks, live + 1);
  MEM_SETLENGTH(&field, 0);
  EXPECT_EQ(MemoryManager_Stats().liveBlocks, live);
}
