// The thirteen data types: bytes written, value read back, size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "Buffer/Buffer_Class.h"
#include "Buffer_TestHelpers.h"

using namespace buffer_test;

namespace {

// Checks how each numeric type is converted, stored and read back, then covers the type sizes,
// strings, unknown codes and the way each buffer kind treats its end. A TypeCase row is written to
// a fresh buffer with alignment 1, compared byte by byte, then read from the start and peeked. The
// single tests below hold what does not fit that pattern, such as bit patterns no plain comparison
// can check.
struct TypeCase {
  const char* name;
  int type;
  double written;
  // In memory order, lowest byte first. Its length is also the size expected from Buffer_TypeSize
  // and the cursor after the write.
  std::vector<uint8_t> bytes;
  double readBack;
};

// Fractions are cut towards zero before the low bytes are kept: -2.7 becomes -2, stored as 0xFE,
// and 258 is 0x102, stored as 0x02. For S32, NaN and values out of range both give the lowest
// integer. A bool is true only above 0.5, not at it.
const TypeCase kTypes[] = {
    {"U8Truncates", BUFFER_U8, 255.9, {0xFF}, 255},
    {"U8KeepsLow8Bits", BUFFER_U8, 258, {0x02}, 2},
    {"U8Negative", BUFFER_U8, -1, {0xFF}, 255},
    {"S8", BUFFER_S8, -2.7, {0xFE}, -2},
    {"U16", BUFFER_U16, 0x12345, {0x45, 0x23}, 0x2345},
    {"S16", BUFFER_S16, -32768, {0x00, 0x80}, -32768},
    {"U32FromNegative", BUFFER_U32, -1, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
    {"U32Large", BUFFER_U32, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
    {"S32", BUFFER_S32, -123456.9, {0xC0, 0x1D, 0xFE, 0xFF}, -123456},
    {"S32OutOfRange", BUFFER_S32, 1e12, {0x00, 0x00, 0x00, 0x80}, -2147483648.0},
    {"S32NaN", BUFFER_S32, std::nan(""), {0x00, 0x00, 0x00, 0x80}, -2147483648.0},
    {"F32RoundsToNearest", BUFFER_F32, 0.1, {0xCD, 0xCC, 0xCC, 0x3D}, static_cast<double>(0.1f)},
    {"F64", BUFFER_F64, 1.5, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 1.5},
    {"BoolAboveHalf", BUFFER_BOOL, 0.51, {0x01}, 1},
    {"BoolAtHalf", BUFFER_BOOL, 0.5, {0x00}, 0},
    {"U64KeepsTheRealsBits", BUFFER_U64, -0.0, {0, 0, 0, 0, 0, 0, 0, 0x80}, -0.0},
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class BufferType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(BufferType, WritesLittleEndianAndReadsBack) {
  const TypeCase& c = GetParam();
  auto b = Make(BUFFER_FIXED, 8, 1);
  EXPECT_EQ(Buffer_TypeSize(c.type), static_cast<int>(c.bytes.size()));
  ASSERT_EQ(WriteReal(*b, c.type, c.written), 0);
  EXPECT_EQ(b->Cursor(), static_cast<int32_t>(c.bytes.size()));
  EXPECT_EQ(std::vector<uint8_t>(b->Data(), b->Data() + c.bytes.size()), c.bytes);
  b->Seek(0, 0);
  double got = ReadReal(*b, c.type);
  EXPECT_EQ(got, c.readBack);
  // -0.0 and 0.0 compare equal, so the sign bit needs its own check.
  EXPECT_EQ(std::signbit(got), std::signbit(c.readBack));
  // Peek decodes the same bytes in place.
  Val peeked;
  b->Peek(0, c.type, peeked.p());
  if (c.type != BUFFER_U64) {
    EXPECT_EQ(peeked.Real(), c.readBack);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BufferType, ::testing::ValuesIn(kTypes),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

TEST(BufferTypeSize, EveryCode) {
  // Indexed by type code; 0 marks a code with no fixed size. The loop runs to 14 and must stay in
  // step with the 15 entries.
  const int expected[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0, 0};
  for (int type = 0; type <= 14; ++type) EXPECT_EQ(Buffer_TypeSize(type), expected[type]) << type;
  EXPECT_EQ(Buffer_TypeSize(-1), 0);
}

TEST(BufferType, Type64MovesAnyEightBytesUnchanged) {
  // A signalling NaN pattern must survive the round trip bit for bit.
  auto b = Make(BUFFER_GROW, 1, 1);
  ScriptValue v = Value_MakeReal(0);
  // Set as an integer, because moving a signalling NaN as a double can alter its bits. The result
  // is compared as an integer too, since a NaN is not equal even to itself.
  v.v64 = 0x7FF0000000000001LL;
  ASSERT_EQ(b->Write(BUFFER_U64, &v), 0);
  b->Seek(0, 0);
  Val out;
  b->Read(BUFFER_U64, out.p());
  EXPECT_EQ(out.v.v64, 0x7FF0000000000001LL);
}

TEST(BufferType, UnknownCodesAreRefusedWithoutMovingTheCursor) {
  auto b = Make(BUFFER_FIXED, 8, 1);
  // 0 and 14 lie just outside the valid codes on either side.
  for (int type : {0, 14, -1}) {
    EXPECT_EQ(WriteReal(*b, type, 1), BUFFER_ERR_TYPE);
    int result = 0;
    EXPECT_EQ(ReadReal(*b, type, &result), 0.0);
    EXPECT_EQ(result, BUFFER_ERR_TYPE);
    EXPECT_EQ(b->Cursor(), 0);
  }
  // A string type needs a string value.
  EXPECT_EQ(WriteReal(*b, BUFFER_STRING, 1), BUFFER_ERR_TYPE);
}

TEST(BufferType, StringReadStopsAtTheUsedSize) {
  // Bytes beyond the highest offset written are not part of a string.
  auto b = Make(BUFFER_GROW, 0, 1);
  Val abc("abc");
  ASSERT_EQ(b->Write(BUFFER_TEXT, abc.p()), 0);
  // The write must have grown the block past offset 3, or storing the 'z' below would land outside
  // it.
  ASSERT_GT(b->Size(), 3);
  EXPECT_EQ(b->UsedSize(), 3);
  b->Data()[3] = 'z';  // past the used size
  b->Seek(0, 0);
  Val out;
  b->Read(BUFFER_STRING, out.p());
  EXPECT_EQ(out.Text(), "abc");
  // Three characters and one step for the end of the string, even though no terminator was
  // written.
  EXPECT_EQ(b->Cursor(), 4);
  // At the used size the string is empty, and the cursor still moves one on.
  b->Seek(0, 3);
  Val empty;
  b->Read(BUFFER_STRING, empty.p());
  EXPECT_EQ(empty.Text(), "");
  EXPECT_EQ(b->Cursor(), 4);
}

TEST(BufferKind, EndOfBlockBehaviour) {
  struct KindCase {
    int32_t kind;
    int secondResult;  // writing 2 bytes into a 3-byte buffer twice
    int32_t sizeAfter;
  };
  // The first write leaves the cursor at 2, so the second needs 4 bytes where there are 3. A grow
  // buffer doubles to 6, a wrap buffer goes on at the start, and the fixed and vbuffer kinds
  // refuse. The fast kind refuses the type itself.
  const KindCase cases[] = {
      {BUFFER_FIXED, BUFFER_ERR_NO_ROOM, 3},
      {BUFFER_GROW, 0, 6},
      {BUFFER_WRAP, 0, 3},
      {BUFFER_VBUFFER, BUFFER_ERR_NO_ROOM, 3},
      {BUFFER_FAST, BUFFER_ERR_FAST_TYPE, 3},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    auto b = Make(c.kind, 3, 1);
    // The result is not checked here because the fast kind already refuses this write.
    WriteReal(*b, BUFFER_U16, 0x0102);
    EXPECT_EQ(WriteReal(*b, BUFFER_U16, 0x0304), c.secondResult);
    EXPECT_EQ(b->Size(), c.sizeAfter);
    if (c.kind == BUFFER_WRAP) {
      // The first value leaves 02 01 at offsets 0 and 1. The second puts 04 at offset 2 and its
      // high byte 03 over offset 0.
      EXPECT_EQ(Bytes(*b), (std::vector<uint8_t>{0x03, 0x01, 0x04}));
    }
    if (c.kind == BUFFER_FIXED) {
      // A refused write stores nothing, not even the one byte that would still fit at offset 2.
      EXPECT_EQ(Bytes(*b), (std::vector<uint8_t>{0x02, 0x01, 0x00}));
    }
  }
}

}  // namespace
