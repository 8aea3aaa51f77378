// The edge cases of binary buffers, one row each.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "Buffer/Buffer_Class.h"
#include "Buffer_TestHelpers.h"

using namespace buffer_test;

namespace {

// Runs a table of named lambdas as one parameterised test. Each row builds its own buffers with
// Make, drives them through writes, seeks and reads, and checks the bytes, the cursor and the
// result codes. The rows share no state, so they can be added, removed or reordered freely. The
// name of a row becomes part of its test's name, which lets a single edge case be run or found by
// itself.
struct EdgeCase {
  // Must be unique in the table and made of letters, digits or underscores, because googletest
  // builds the test name from it.
  const char* name;
  // Returns void because the ASSERT macros need that; a failed ASSERT leaves only the lambda.
  std::function<void()> check;
};

const EdgeCase kEdgeCases[] = {
    {"FixedAlign4ByteThenInt32",
     [] {
       auto b = Make(BUFFER_FIXED, 10, 4);
       EXPECT_EQ(WriteReal(*b, BUFFER_U8, 0xAB), 0);
       // The byte leaves the cursor at 1, which rounds up to 4; the value fills offsets 4 to 7,
       // and the padding stays zero.
       EXPECT_EQ(WriteReal(*b, BUFFER_S32, -2), 0);
       EXPECT_EQ(b->Cursor(), 8);
       std::vector<uint8_t> expected = {0xAB, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0};
       EXPECT_EQ(Bytes(*b), expected);
       // From 8 the value would reach 12, past the size of 10. The refusal must leave both bytes
       // and cursor as they were.
       EXPECT_EQ(WriteReal(*b, BUFFER_S32, 7), BUFFER_ERR_NO_ROOM);
       EXPECT_EQ(Bytes(*b), expected);
       EXPECT_EQ(b->Cursor(), 8);
     }},
    {"AlignmentRoundsUpToPowerOfTwo",
     [] {
       auto three = Make(BUFFER_FIXED, 16, 3);
       EXPECT_EQ(three->Alignment(), 4);
       WriteReal(*three, BUFFER_U8, 1);
       WriteReal(*three, BUFFER_U8, 2);
       // The first byte goes to 0 and the cursor becomes 1; the second is aligned to 4 and leaves
       // the cursor at 5.
       EXPECT_EQ(three->Cursor(), 5);
       auto big = Make(BUFFER_FIXED, 8, 1024);
       EXPECT_EQ(big->Alignment(), 1024);
       // The alignment holds for the address of the block too, even when it is far larger than the
       // 8 bytes asked for.
       EXPECT_EQ(reinterpret_cast<uintptr_t>(big->Data()) % 1024, 0u);
       EXPECT_EQ(IBuffer::RoundAlignment(600), 1024);
       EXPECT_EQ(IBuffer::RoundAlignment(1), 1);
     }},
    {"WrapInt32SplitsOverTheEnd",
     [] {
       auto b = Make(BUFFER_WRAP, 10, 1);
       b->Seek(0, 8);
       EXPECT_EQ(WriteReal(*b, BUFFER_S32, 0x04030201), 0);
       EXPECT_EQ(b->Cursor(), 2);
       auto bytes = Bytes(*b);
       // Offsets 8 and 9 take the two low bytes, and the two high bytes go on at 0 and 1.
       EXPECT_EQ(bytes[8], 1);
       EXPECT_EQ(bytes[9], 2);
       EXPECT_EQ(bytes[0], 3);
       EXPECT_EQ(bytes[1], 4);
       b->Seek(0, 8);
       EXPECT_EQ(ReadReal(*b, BUFFER_S32), 0x04030201);
       EXPECT_EQ(b->Cursor(), 2);
     }},
    {"WrapAlignmentCountsOnTheRunningPosition",
     [] {
       auto b = Make(BUFFER_WRAP, 10, 4);
       for (int i = 0; i < 3; ++i) EXPECT_EQ(WriteReal(*b, BUFFER_S32, 0x11111111 * (i + 1)), 0);
       EXPECT_EQ(b->Cursor(), 2);  // running position 12
       EXPECT_EQ(WriteReal(*b, BUFFER_U8, 0x7F), 0);
       EXPECT_EQ(b->Data()[2], 0x7F);  // logical 12 is physical 2
       EXPECT_EQ(b->Cursor(), 3);
       // The running position is now 13 and rounds up to 16, and 16 % 10 = 6. Aligning the
       // physical cursor 3 instead would give 4.
       EXPECT_EQ(WriteReal(*b, BUFFER_U8, 0x55), 0);
       EXPECT_EQ(b->Data()[6], 0x55);  // logical 16
     }},
    {"GrowDoublesToFit",
     [] {
       auto b = Make(BUFFER_GROW, 16, 1);
       for (int i = 0; i < 5; ++i) EXPECT_EQ(WriteReal(*b, BUFFER_U32, i), 0);
       // Five values need 20 bytes, so 16 doubles once.
       EXPECT_EQ(b->Size(), 32);
       auto far = Make(BUFFER_GROW, 16, 1);
       // Seeking past the end does not grow the block; the write does. It needs 101 bytes, and 128
       // is the first doubling of 16 that holds them.
       far->Seek(0, 100);
       EXPECT_EQ(WriteReal(*far, BUFFER_U8, 9), 0);
       EXPECT_EQ(far->Size(), 128);
       EXPECT_EQ(far->Data()[100], 9);
     }},
    {"Float16IsRefusedOnWriteAndSkippedOnRead",
     [] {
       auto b = Make(BUFFER_FIXED, 16, 4);
       b->Seek(0, 1);
       EXPECT_EQ(WriteReal(*b, BUFFER_F16, 1.5), BUFFER_ERR_TYPE);
       EXPECT_EQ(b->Cursor(), 4);  // aligned, not moved on
       int result = 0;
       EXPECT_EQ(ReadReal(*b, BUFFER_F16, &result), 0.0);
       EXPECT_EQ(result, BUFFER_ERR_TYPE);
       // The refused read still steps over the two bytes of the type, from 4 to 6.
       EXPECT_EQ(b->Cursor(), 6);
     }},
    {"ReadPastTheEndOfAFixedBufferGivesMinus3",
     [] {
       auto b = Make(BUFFER_FIXED, 10, 1);
       b->Seek(2, 0);
       int result = 1;
       // The value -3 is the only sign of the failed read here, since the result code stays 0.
       EXPECT_EQ(ReadReal(*b, BUFFER_U8, &result), -3.0);
       EXPECT_EQ(result, 0);
       b->Seek(0, 8);
       EXPECT_EQ(ReadReal(*b, BUFFER_S32), -3.0);
       // Four bytes from 8 would pass the end at 10, so the cursor stays put.
       EXPECT_EQ(b->Cursor(), 8);
     }},
    {"StringsRoundTrip",
     [] {
       auto b = Make(BUFFER_GROW, 4, 1);
       Val hello("hello"), text("ab");
       EXPECT_EQ(b->Write(BUFFER_STRING, hello.p()), 0);
       b->Seek(0, 0);
       Val out;
       b->Read(BUFFER_STRING, out.p());
       EXPECT_EQ(out.Text(), "hello");
       // A text has no terminator: it reads on to the next zero byte.
       auto t = Make(BUFFER_FIXED, 8, 1);
       EXPECT_EQ(t->Write(BUFFER_TEXT, text.p()), 0);
       EXPECT_EQ(t->Cursor(), 2);
       WriteReal(*t, BUFFER_U8, 'c');
       // The bytes after 'c' are still zero, so the read from 0 ends at offset 3.
       t->Seek(0, 0);
       Val out2;
       t->Read(BUFFER_TEXT, out2.p());
       EXPECT_EQ(out2.Text(), "abc");
     }},
    {"NullAndEmptyStringsThroughTheStringOperations",
     [] {
       auto b = Make(BUFFER_GROW, 1, 1);
       EXPECT_EQ(b->WriteString(nullptr), 0);
       EXPECT_EQ(b->WriteString(""), 0);
       EXPECT_EQ(b->WriteString("x"), 0);
       b->Seek(0, 0);
       // A null string comes back as null and an empty one as "", so the stored form has to keep
       // the two apart.
       EXPECT_EQ(b->ReadString(), nullptr);
       char* empty = b->ReadString();
       ASSERT_NE(empty, nullptr);
       EXPECT_STREQ(empty, "");
       // The caller owns what ReadString returns and must release it with MEM_FREE.
       MEM_FREE(empty);
       char* x = b->ReadString();
       EXPECT_STREQ(x, "x");
       MEM_FREE(x);
     }},
    {"SeekFromTheEnd",
     [] {
       auto b = Make(BUFFER_FIXED, 10, 1);
       // Offsets from the end count backwards: 10 - 3 = 7, while 10 - 50 is held at 0.
       EXPECT_EQ(b->Seek(2, 3), 7);
       EXPECT_EQ(b->Seek(2, 50), 0);
     }},
    {"LoadRefusesWebAddresses",
     [] {
       auto b = Make(BUFFER_GROW, 0, 1);
       EXPECT_FALSE(b->Load("https://example.invalid/file.bin", 0, -1, 0));
       EXPECT_FALSE(b->Load("http://example.invalid/file.bin", 0, -1, 0));
       EXPECT_EQ(b->Size(), 0);
     }},
    {"FillOfUnsigned32Values",
     [] {
       auto one = Make(BUFFER_FIXED, 10, 1);
       // The 0xEE pattern shows that the two zeros at the end are written by Fill, not left over.
       std::memset(one->Data(), 0xEE, 10);
       Val v(0x01020304);
       one->Fill(0, -1, BUFFER_U32, v.p());
       EXPECT_EQ(Bytes(*one), (std::vector<uint8_t>{4, 3, 2, 1, 4, 3, 2, 1, 0, 0}));
       auto eight = Make(BUFFER_FIXED, 10, 8);
       std::memset(eight->Data(), 0xEE, 10);
       eight->Fill(0, -1, BUFFER_U32, v.p());
       // Each value takes an 8-byte step, padded with zeros. A second one at 8 would reach 12, so
       // the last two bytes are zeroed.
       EXPECT_EQ(Bytes(*eight), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 0, 0, 0, 0}));
       EXPECT_EQ(eight->Cursor(), 0);
     }},
    {"DigestsOfARange",
     [] {
       auto b = Make(BUFFER_FIXED, 5, 1);
       std::memcpy(b->Data(), "xabcx", 5);
       Val md5, sha1;
       // Offset 1 and length 3 pick out "abc", leaving out the x on both sides.
       b->MD5(md5.p(), 1, 3);
       b->SHA1(sha1.p(), 1, 3);
       EXPECT_EQ(md5.Text(), "900150983cd24fb0d6963f7d28e17f72");
       EXPECT_EQ(sha1.Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
       auto empty = Make(BUFFER_GROW, 0, 1);
       Val untouched(42.0);
       // With nothing to hash, the result value is left as it was, neither cleared nor turned into
       // a string.
       empty->MD5(untouched.p(), 0, -1);
       EXPECT_TRUE(untouched.IsReal());
       EXPECT_EQ(untouched.Real(), 42.0);
     }},
    {"Base64DecodeIntoAnEmptyGrowBuffer",
     [] {
       auto b = Make(BUFFER_GROW, 0, 1);
       EXPECT_TRUE(b->Base64Decode("YWJj", 0, -1));
       EXPECT_EQ(Bytes(*b), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0, 0}));
       EXPECT_FALSE(b->Base64Decode(nullptr, 0, -1));
     }},
    {"FastBufferTakesBytesOnly",
     [] {
       auto b = Make(BUFFER_FAST, 1, 1);
       EXPECT_EQ(WriteReal(*b, BUFFER_U16, 1), BUFFER_ERR_FAST_TYPE);
       EXPECT_EQ(WriteReal(*b, BUFFER_U8, 300), 0);
       // Only the low byte is kept: 300 & 0xFF = 44.
       EXPECT_EQ(b->Data()[0], 300 & 0xFF);
       int result = 0;
       // The cursor is at the end now. This kind reports that through the result code and reads 0,
       // where a fixed buffer gives -3 with code 0.
       EXPECT_EQ(ReadReal(*b, BUFFER_U8, &result), 0.0);
       EXPECT_EQ(result, BUFFER_ERR_NO_ROOM);
       EXPECT_EQ(WriteReal(*b, BUFFER_U8, 1), BUFFER_ERR_NO_ROOM);
     }},
};

// googletest finds this by argument type and prints the name in failures instead of the raw bytes
// of the struct.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class BufferEdgeCase : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BufferEdgeCase, Behaves) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(Table, BufferEdgeCase, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

}  // namespace
