// The buffer table: indices, slot reuse, growth and refused kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Buffer/Buffer_Error.h"
#include "Buffer/Buffer_Table.h"
#include "Platform/MemoryManager.h"

namespace {

// Drives the global buffer table through its free functions and checks which index each call hands
// out. Capture collects the reported errors here, so a test can look at their text and fatal flag.
// SetUp empties the list, and TearDown frees every buffer so that the next test starts from index
// 0.
std::vector<std::pair<std::string, bool>> g_errors;
// Returns even for a fatal error, so Buffer_Create goes on to give -1.
void Capture(const char* text, bool fatal) { g_errors.emplace_back(text, fatal); }

class BufferTable : public ::testing::Test {
 protected:
  void SetUp() override {
    g_errors.clear();
    Buffer_SetErrorReporter(Capture);
  }
  void TearDown() override {
    Buffer_FreeAll();
    Buffer_SetErrorReporter(nullptr);
  }
};

TEST_F(BufferTable, SlotsAreReusedLowestFirstAndTheTableDoubles) {
  EXPECT_EQ(Buffer_TableCount(), 0);
  EXPECT_EQ(Buffer_Get(0), nullptr);
  for (int i = 0; i < 33; ++i) ASSERT_EQ(Buffer_Create(4, BUFFER_FIXED, 1), i);
  // This counts slots, not live buffers: the 33rd buffer doubles the table from 32.
  EXPECT_EQ(Buffer_TableCount(), 64);
  Buffer_Free(5);
  Buffer_Free(2);
  Buffer_Free(2);  // already empty: nothing
  EXPECT_EQ(Buffer_Get(2), nullptr);
  // Slot 5 was freed first, but the lowest empty index wins.
  EXPECT_EQ(Buffer_Create(4, BUFFER_GROW, 1), 2);
  EXPECT_EQ(Buffer_Create(4, BUFFER_FAST, 1), 5);
  EXPECT_EQ(Buffer_Get(5)->Kind(), BUFFER_FAST);
  EXPECT_EQ(Buffer_Get(-1), nullptr);
  EXPECT_EQ(Buffer_Get(64), nullptr);
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(BufferTable, UnknownKindIsFatalAndLeavesTheSlotEmpty) {
  EXPECT_EQ(Buffer_Create(4, 5, 1), -1);
  EXPECT_EQ(Buffer_Create(4, -1, 1), -1);
  ASSERT_EQ(g_errors.size(), 2u);
  EXPECT_EQ(g_errors[0].first,
            "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
  EXPECT_TRUE(g_errors[0].second);
  // The two refused calls used up no index.
  EXPECT_EQ(Buffer_Create(4, BUFFER_WRAP, 1), 0);
}

TEST_F(BufferTable, BuffersOverExistingMemory) {
  auto* block = static_cast<uint8_t*>(MEM_ALLOC(3));
  block[0] = 7;
  // Passing true hands the block over, so it has to come from MEM_ALLOC.
  int owned = Buffer_CreateFromMemory(block, 3, true);
  IBuffer* b = Buffer_Get(owned);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Data(), block);  // not moved
  EXPECT_EQ(b->Kind(), BUFFER_FIXED);
  EXPECT_EQ(b->Size(), 3);
  uint8_t stack[2] = {1, 2};
  int lent = Buffer_CreateFromMemory(stack, 2, false);
  Buffer_Free(lent);  // must not free memory it does not own
  EXPECT_EQ(stack[1], 2);
  // Taken after the lent buffer is gone, so the difference covers only the owned one.
  int64_t before = MemoryManager_Stats().liveBlocks;
  Buffer_Free(owned);
  EXPECT_EQ(MemoryManager_Stats().liveBlocks, before - 2);  // the object and its block
}

}  // namespace
