// Block copies, fills, seeks and resizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Buffer/Buffer_Class.h"
#include "Buffer_TestHelpers.h"

using namespace buffer_test;

namespace {

// Writes straight into the buffer's memory without the terminator and without moving the cursor.
// The buffer must already be large enough.
void Put(IBuffer& b, const char* text) { std::memcpy(b.Data(), text, std::strlen(text)); }
// Takes all Size() bytes, zeros included, rather than stopping at a NUL or at the used size.
std::string Text(const IBuffer& b) { return std::string(reinterpret_cast<const char*>(b.Data()), b.Size()); }

TEST(BufferCopy, ClampsBothEndsOfPlainBuffers) {
  auto src = Make(BUFFER_FIXED, 10, 1);
  Put(*src, "0123456789");
  auto dst = Make(BUFFER_FIXED, 4, 1);
  Put(*dst, "....");
  src->Copy(8, 5, dst.get(), 1);  // the source has 2 bytes left
  EXPECT_EQ(Text(*dst), ".89.");
  // A count of -1 asks for the rest of the source, here ten bytes, which is then cut to the room
  // in the destination.
  src->Copy(0, -1, dst.get(), 2);  // the destination has 2 bytes left
  EXPECT_EQ(Text(*dst), ".801");
  src->Copy(0, 3, dst.get(), 4);  // at the destination's end: nothing
  EXPECT_EQ(Text(*dst), ".801");
  src->Copy(-5, 1, dst.get(), -3);  // negative offsets count as 0
  EXPECT_EQ(Text(*dst), "0801");
}

TEST(BufferCopy, GrowDestinationTakesExactlyTheNeed) {
  auto src = Make(BUFFER_FIXED, 5, 1);
  Put(*src, "abcde");
  auto dst = Make(BUFFER_GROW, 4, 1);
  // 6 + 5 = 11 is the new size, with no spare room added, and the destination's cursor stays where
  // it was.
  src->Copy(0, -1, dst.get(), 6);
  EXPECT_EQ(dst->Size(), 11);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dst->Data()) + 6, 5), "abcde");
  EXPECT_EQ(dst->Cursor(), 0);
  // An empty fixed buffer grows too.
  auto empty = Make(BUFFER_FIXED, 0, 1);
  src->Copy(1, 2, empty.get(), 0);
  EXPECT_EQ(Text(*empty), "bc");
}

TEST(BufferCopy, WrappingSidesContinueAtZero) {
  auto src = Make(BUFFER_WRAP, 4, 1);
  Put(*src, "abcd");
  auto dst = Make(BUFFER_WRAP, 5, 1);
  Put(*dst, ".....");
  // Source offset -1 is 3; destination offset 3 runs over its end.
  int64_t end = IBuffer_CopyMemory(dst.get(), src->Data(), 4, -1, 3, 3, false, true, true);
  // The bytes d, a, b go to positions 3, 4 and 0. The result is the position after the last byte
  // written, so 1.
  EXPECT_EQ(Text(*dst), "b..da");
  EXPECT_EQ(end, 1);
  // Six bytes go into five places, so the last "d" lands on position 3 again and replaces the "c"
  // written first.
  src->Copy(2, 6, dst.get(), 13);  // 13 is 3; "cdabcd" over 3,4,0,1,2,3
  EXPECT_EQ(Text(*dst), "abcdd");
}

TEST(BufferCopy, RawRangesAndRefusals) {
  char dest[4] = {'.', '.', '.', '.'};
  // The first flag lets the destination wrap: x and y fill positions 2 and 3, z goes to 0, and the
  // result is the next position, 1.
  EXPECT_EQ(IBuffer_CopyWrapped(dest, 4, "xyz", 3, 0, -1, 2, true, false), 1);
  EXPECT_EQ(std::string(dest, 4), "z.xy");
  // Refusals return -1: an empty destination, an empty or null source, and an offset at the end of
  // a destination that does not wrap.
  EXPECT_EQ(IBuffer_CopyWrapped(dest, 0, "xyz", 3, 0, -1, 0, false, false), -1);
  EXPECT_EQ(IBuffer_CopyWrapped(dest, 4, "xyz", 0, 0, -1, 0, false, false), -1);
  EXPECT_EQ(IBuffer_CopyWrapped(dest, 4, nullptr, 3, 0, -1, 0, false, false), -1);
  EXPECT_EQ(IBuffer_CopyWrapped(dest, 4, "xyz", 3, 0, -1, 4, false, false), -1);
}

TEST(BufferCopy, FromMemoryRaisesTheUsedSize) {
  auto b = Make(BUFFER_GROW, 0, 1);
  EXPECT_TRUE(b->CopyFromMemory("hello", 5, 0, -1, 0));
  EXPECT_EQ(b->Size(), 5);
  EXPECT_EQ(b->UsedSize(), 5);
  EXPECT_FALSE(b->CopyFromMemory(nullptr, 5, 0, -1, 0));
  uint8_t* out = nullptr;
  int32_t length = 0;
  // Only 4 bytes remain after offset 1, so the request for 100 is cut. The block handed out
  // belongs to the caller, who frees it below.
  b->CopyOut(&out, &length, 1, 100);
  ASSERT_EQ(length, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "ello");
  MEM_FREE(out);
}

// Fill as a plain walk over every running position, for comparison.
std::vector<uint8_t> ReferenceFill(std::vector<uint8_t> bytes, int64_t alignment, bool wraps, int64_t offset,
                                   int64_t count, const std::vector<uint8_t>& value) {
  const int64_t size = static_cast<int64_t>(bytes.size());
  // The double modulo folds a negative offset too: -1 in 6 bytes becomes 5. A wrapping fill keeps
  // its full count and may pass over the buffer several times, while a plain one is cut at the
  // end.
  if (wraps) offset = ((offset % size) + size) % size;
  else count = std::min(count, size - offset);
  const int64_t end = offset + count;
  int64_t r = offset;
  while (r < end) {
    // A value is written only on an aligned position and only if all of it fits. With "xyz",
    // alignment 4 and 9 bytes from 0, it lands on 0 and 4, bytes 3 and 7 are zeroed as padding,
    // and byte 8 becomes 0 because one byte is too short. Alignment follows the running position
    // r, not the index: in 6 wrapping bytes, r = 8 is aligned but lands on byte 2.
    if (!value.empty() && r % alignment == 0 && static_cast<int64_t>(value.size()) <= end - r) {
      for (uint8_t byte : value) bytes[r++ % size] = byte;
      while (r < end && r % alignment != 0) bytes[r++ % size] = 0;
    } else {
      // The body must run at least once. When the value no longer fits, r may already be aligned,
      // and a loop that tested first would never advance.
      do bytes[r++ % size] = 0;
      while (r < end && r % alignment != 0);
    }
  }
  return bytes;
}

TEST(BufferFill, MatchesAPlainWalk) {
  Val u16(0x0201), u32(0x04030201), text("xyz"), str("pq");
  struct Value {
    int type;
    ScriptValue* v;
    std::vector<uint8_t> bytes;
  };
  // The numbers are expected with their lowest byte first. The string type includes its terminator
  // in the repeated value, the text type does not.
  const Value values[] = {{BUFFER_U16, u16.p(), {1, 2}},
                          {BUFFER_U32, u32.p(), {1, 2, 3, 4}},
                          {BUFFER_TEXT, text.p(), {'x', 'y', 'z'}},
                          {BUFFER_STRING, str.p(), {'p', 'q', 0}}};
  for (int32_t kind : {BUFFER_FIXED, BUFFER_WRAP}) {
    for (int32_t size : {1, 6, 13}) {
      for (int32_t alignment : {1, 2, 4, 8}) {
        for (const Value& value : values) {
          for (int32_t offset : {0, 1, 3, 5}) {
            // The large counts force repeated passes when wrapping: 1001 is exactly 77 rounds of
            // 13 bytes.
            for (int32_t count : {1, 5, 9, 40, 1001}) {
              if (kind != BUFFER_WRAP && offset >= size) continue;
              auto b = Make(kind, size, alignment);
              // 0xEE occurs in none of the values and is not the padding byte, so a byte the fill
              // should have left alone stays recognisable.
              std::memset(b->Data(), 0xEE, size);
              // Must be worked out before Fill runs, since it starts from the buffer's present
              // bytes.
              auto expected = ReferenceFill(Bytes(*b), alignment, kind == BUFFER_WRAP, offset, count, value.bytes);
              b->Fill(offset, count, value.type, value.v);
              ASSERT_EQ(Bytes(*b), expected) << "kind " << kind << " size " << size << " alignment " << alignment
                                             << " type " << value.type << " offset " << offset << " count " << count;
            }
          }
        }
      }
    }
  }
}

TEST(BufferFill, RefusedTypesAndRangesChangeNothing) {
  auto b = Make(BUFFER_FIXED, 4, 1);
  std::memset(b->Data(), 0xEE, 4);
  Val v(1);
  b->Fill(0, -1, BUFFER_F16, v.p());
  b->Fill(0, -1, BUFFER_U64, v.p());
  b->Fill(0, -1, 99, v.p());
  b->Fill(4, 1, BUFFER_U8, v.p());
  // Unlike Copy, which counts a negative offset as 0, Fill refuses it on a fixed buffer.
  b->Fill(-1, 1, BUFFER_U8, v.p());
  b->Fill(0, -1, BUFFER_STRING, v.p());  // not a string
  EXPECT_EQ(Bytes(*b), std::vector<uint8_t>(4, 0xEE));
}

TEST(BufferSeek, RelativeWrapSeeksCarryTheWrapOffset) {
  auto b = Make(BUFFER_WRAP, 10, 4);
  EXPECT_EQ(b->Seek(1, 25), 5);  // two passes forward: 2 x (10 mod 4) = 0 mod 4
  EXPECT_EQ(b->WrapOffset(), 0);
  // 5 - 7 = -2 folds to 8. Going back over the start takes 10 mod 4 = 2 off the offset, and 0 - 2
  // is 2 mod 4.
  EXPECT_EQ(b->Seek(1, -7), 8);  // one pass back
  EXPECT_EQ(b->WrapOffset(), 2);
  // Physical 8 is running position 2 mod 4 now, so the next aligned
  // position is two bytes on: past the end, at physical 0.
  EXPECT_EQ(WriteReal(*b, BUFFER_U8, 1), 0);
  EXPECT_EQ(b->Data()[0], 1);
  EXPECT_EQ(b->Cursor(), 1);
  // An absolute position below 0 becomes 0 and is not folded to 5 as a relative move would be.
  EXPECT_EQ(b->Seek(0, -5), 0);
  EXPECT_EQ(b->WrapOffset(), 0);
  EXPECT_EQ(b->Seek(7, 3), 0);  // unknown base: the cursor stays
  auto fixed = Make(BUFFER_FIXED, 10, 1);
  EXPECT_EQ(fixed->Seek(1, -3), 0);
  EXPECT_EQ(fixed->Seek(1, 30), 30);  // not limited above
}

TEST(BufferResize, KeepsContentAndResetsAFarCursor) {
  auto b = Make(BUFFER_WRAP, 8, 4);
  Put(*b, "abcdefgh");
  // Position 6 lies outside the new size of 4, so the resize puts the cursor back to 0 rather than
  // to the new end.
  b->Seek(0, 6);
  ASSERT_TRUE(b->Resize(4));
  EXPECT_EQ(Text(*b), "abcd");
  EXPECT_EQ(b->Cursor(), 0);
  EXPECT_EQ(b->UsedSize(), 4);
  ASSERT_TRUE(b->Resize(6));
  // Bytes gained by growing are zero; the old "ef" does not come back.
  EXPECT_EQ(Bytes(*b), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 0, 0}));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b->Data()) % 4, 0u);
}

TEST(BufferBlocks, WriteAndReadBytesByKind) {
  auto fixed = Make(BUFFER_FIXED, 4, 8);
  fixed->Seek(0, 1);
  // Two elements fewer than asked would not explain the 3: the result counts bytes. Of the 2 x 3 =
  // 6 requested, 3 fit after position 1, even though that splits an element.
  EXPECT_EQ(fixed->WriteBytes("abcdef", 2, 3), 3);  // cut at the end, no alignment
  EXPECT_EQ(Text(*fixed), std::string("\0abc", 4));
  EXPECT_EQ(fixed->WriteBytes("z", 1, 1), 0);
  auto wrap = Make(BUFFER_WRAP, 4, 1);
  wrap->Seek(0, 3);
  // From position 3 the bytes a to f go to 3, 0, 1, 2, 3, 0, so e and f replace a and b, and the
  // cursor ends at 1.
  EXPECT_EQ(wrap->WriteBytes("abcdef", 1, 6), 6);
  EXPECT_EQ(Text(*wrap), "fcde");
  EXPECT_EQ(wrap->Cursor(), 1);
  char out[6] = {};
  wrap->Seek(0, 2);
  // A wrapping read may also ask for more than the size: from position 2 it returns d, e, f, c and
  // then d, e again.
  EXPECT_EQ(wrap->ReadBytes(out, 1, 6), 6);
  EXPECT_EQ(std::string(out, 6), "defcde");
  auto grow = Make(BUFFER_GROW, 2, 1);
  grow->Seek(0, 1);
  // Writing 5 bytes from position 1 needs 1 + 5 = 6, and the buffer grows to just that.
  EXPECT_EQ(grow->WriteBytes("abcde", 1, 5), 5);
  EXPECT_EQ(grow->Size(), 6);
  grow->Seek(0, 4);
  EXPECT_EQ(grow->ReadBytes(out, 1, 6), 2);  // reads stop at the size
}

}  // namespace
