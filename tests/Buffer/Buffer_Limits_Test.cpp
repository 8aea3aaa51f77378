// Far seeks, huge counts and empty buffers: nothing may wrap around in 32
// bits and land inside (or outside) the block, and no loop may stall.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "Base/Base_Digest.h"
#include "Buffer/Buffer_Class.h"
#include "Buffer_TestHelpers.h"

using namespace buffer_test;

namespace {

TEST(BufferOverflow, FarCursorNeverWritesOutside) {
  for (int32_t kind : {BUFFER_FIXED, BUFFER_VBUFFER, BUFFER_GROW}) {
    SCOPED_TRACE(kind);
    auto b = Make(kind, 16, 4);
    b->Seek(0, INT_MAX - 1);
    // Aligning INT_MAX - 1 and adding 4 passes 2^31 in 32 bits.
    EXPECT_EQ(WriteReal(*b, BUFFER_S32, 1), BUFFER_ERR_NO_ROOM);
    EXPECT_EQ(b->Size(), 16);
    EXPECT_EQ(ReadReal(*b, BUFFER_S32), -3.0);
    // A relative seek on top of it saturates instead of turning negative.
    b->Seek(1, INT_MAX);
    EXPECT_EQ(b->Cursor(), INT_MAX);
    EXPECT_EQ(WriteReal(*b, BUFFER_U8, 1), BUFFER_ERR_NO_ROOM);
    Val text("abc");
    EXPECT_EQ(b->Write(BUFFER_STRING, text.p()), BUFFER_ERR_NO_ROOM);
  }
}

TEST(BufferOverflow, GrowBeyondTheLimitIsRefused) {
  auto b = Make(BUFFER_GROW, 8, 1);
  b->Seek(0, static_cast<int32_t>(BUFFER_MAX_SIZE) - 2);
  EXPECT_EQ(WriteReal(*b, BUFFER_S32, 1), BUFFER_ERR_NO_ROOM);
  EXPECT_EQ(b->Size(), 8);
  EXPECT_FALSE(b->Resize(INT_MAX));
  EXPECT_FALSE(b->Resize(-1));
  EXPECT_EQ(b->Size(), 8);
  b->Seek(0, INT_MAX - 8);
  char bytes[16] = {};
  EXPECT_EQ(b->WriteBytes(bytes, 16, 1), 0);
  EXPECT_EQ(b->Size(), 8);
}

TEST(BufferOverflow, PeekAndPokeNearTheTopOfTheRange) {
  // offset + size must not wrap to a small number and pass the bounds check.
  auto b = Make(BUFFER_FIXED, 16, 1);
  Val v(0x7F);
  b->Poke(INT_MAX - 1, BUFFER_S32, v.p());
  b->Poke(INT_MAX, BUFFER_U8, v.p());
  EXPECT_EQ(Bytes(*b), std::vector<uint8_t>(16, 0));
  Val out(5.0);
  b->Peek(INT_MAX - 1, BUFFER_S32, out.p());
  EXPECT_EQ(out.Real(), 0.0);
  b->Peek(-1, BUFFER_U8, out.p());
  EXPECT_EQ(out.Real(), 0.0);
  auto wrap = Make(BUFFER_WRAP, 10, 1);
  wrap->Poke(INT_MAX, BUFFER_U16, v.p());  // INT_MAX % 10 = 7
  EXPECT_EQ(wrap->Data()[7], 0x7F);
}

TEST(BufferOverflow, FarWrapCursorsReduceAtOnce) {
  // A wrap buffer of one byte sought to the top of the range: the cursor
  // comes back in one step, with the wrap offset as if it had gone round.
  auto b = Make(BUFFER_WRAP, 3, 4);
  b->Seek(0, INT_MAX - 3);  // 2147483644: a multiple of 4; 715827881 passes leave 1
  EXPECT_EQ(WriteReal(*b, BUFFER_U8, 9), 0);
  EXPECT_EQ(b->Data()[1], 9);
  EXPECT_EQ(b->WrapOffset(), (715827881LL * 3) % 4);
  b->Seek(1, INT_MAX);
  EXPECT_GE(b->Cursor(), 0);
  EXPECT_LT(b->Cursor(), 3);
  b->Seek(1, INT_MIN);
  EXPECT_GE(b->Cursor(), 0);
  EXPECT_LT(b->Cursor(), 3);
}

TEST(BufferOverflow, HugeCountsIntoSmallWrapBuffersFinishQuickly) {
  auto src = Make(BUFFER_WRAP, 3, 1);
  std::memcpy(src->Data(), "abc", 3);
  auto dst = Make(BUFFER_WRAP, 4, 1);
  // 2^31 - 1 bytes from a wrapping source into a wrapping destination: only
  // the last pass over the destination counts.
  int64_t end = IBuffer_CopyMemory(dst.get(), src->Data(), 3, 0, INT_MAX, 0, false, true, true);
  EXPECT_EQ(end, static_cast<int64_t>(INT_MAX) % 4);
  // Byte k of the destination holds source byte (last k written) % 3.
  for (int64_t k = 0; k < 4; ++k) {
    int64_t last = INT_MAX - 1 - ((INT_MAX - 1 - k) % 4 + 4) % 4;
    EXPECT_EQ(dst->Data()[k], "abc"[last % 3]) << k;
  }
  Val v(0xAA);
  dst->Fill(1, INT_MAX, BUFFER_U8, v.p());
  EXPECT_EQ(Bytes(*dst), std::vector<uint8_t>(4, 0xAA));
  EXPECT_EQ(dst->WriteBytes("xy", 1, 2), 2);
  char readBack[6];
  EXPECT_EQ(dst->ReadBytes(readBack, 3, 2), 6);
}

TEST(BufferDigest, WrapRangesRunOnOverTheEnd) {
  auto src = Make(BUFFER_WRAP, 3, 1);
  std::memcpy(src->Data(), "abc", 3);
  for (int32_t length : {7, 100000}) {
    std::string expected;
    for (int32_t i = 0; i < length; ++i) expected += "abc"[(i + 1) % 3];
    MD5Context ctx;
    MD5_Init(&ctx);
    MD5_Update(&ctx, expected.data(), expected.size());
    MD5_Final(&ctx);
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", ctx.digest[i]);
    Val hash;
    src->MD5(hash.p(), -2, length);  // -2 is offset 1
    EXPECT_EQ(hash.Text(), hex) << length;
  }
}

TEST(BufferOverflow, BlockCountProductDoesNotWrap) {
  auto b = Make(BUFFER_FIXED, 8, 1);
  char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // 2^32 x 2^32 would be 0 in 64 bits.
  EXPECT_EQ(b->WriteBytes(bytes, 1LL << 32, 1LL << 32), 8);
  EXPECT_EQ(b->WriteBytes(bytes, -1, 4), 0);
}

TEST(BufferZeroSize, GrowBufferOfSizeZeroGrowsToTheNeed) {
  auto b = Make(BUFFER_GROW, 0, 1);
  ASSERT_EQ(b->Size(), 0);
  EXPECT_EQ(WriteReal(*b, BUFFER_F64, 2.5), 0);
  EXPECT_GE(b->Size(), 8);
  b->Seek(0, 0);
  EXPECT_EQ(ReadReal(*b, BUFFER_F64), 2.5);
  // Resized down to nothing, it grows again.
  EXPECT_TRUE(b->Resize(0));
  EXPECT_EQ(b->Cursor(), 0);
  EXPECT_EQ(WriteReal(*b, BUFFER_U8, 3), 0);
  EXPECT_EQ(b->Size(), 1);
  EXPECT_EQ(b->Data()[0], 3);
}

TEST(BufferZeroSize, WrapBufferOfSizeZeroHasNoRoom) {
  auto b = Make(BUFFER_WRAP, 0, 4);
  b->Seek(0, 5);
  EXPECT_EQ(WriteReal(*b, BUFFER_S32, 1), BUFFER_ERR_NO_ROOM);
  EXPECT_EQ(ReadReal(*b, BUFFER_S32), -3.0);
  b->Seek(1, 7);
  b->Seek(2, 3);
  EXPECT_EQ(b->Cursor(), 0);
  Val v(1), out(5.0);
  b->Poke(3, BUFFER_U8, v.p());
  b->Peek(3, BUFFER_U8, out.p());
  EXPECT_EQ(out.Real(), 0.0);
  b->Fill(0, 10, BUFFER_U8, v.p());
  EXPECT_EQ(b->WriteBytes("ab", 1, 2), 0);
  char c;
  EXPECT_EQ(b->ReadBytes(&c, 1, 1), 0);
  Val hash(1.0);
  b->SHA1(hash.p(), 0, -1);
  EXPECT_TRUE(hash.IsReal());
  auto dst = Make(BUFFER_FIXED, 4, 1);
  b->Copy(0, -1, dst.get(), 0);
  EXPECT_EQ(Bytes(*dst), std::vector<uint8_t>(4, 0));
}

TEST(BufferZeroSize, EmptyTextFillLeavesZerosAndEnds) {
  auto b = Make(BUFFER_WRAP, 6, 2);
  std::memset(b->Data(), 0xEE, 6);
  Val empty("");
  b->Fill(1, 20, BUFFER_TEXT, empty.p());
  EXPECT_EQ(Bytes(*b), std::vector<uint8_t>(6, 0));
}

}  // namespace
