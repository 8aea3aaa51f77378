/*
 * Tests the byte stream: typed and raw reads and writes, hex text, seeking, growth, borrowing,
 * decompression, file loading and descrambling. A stream either has a block of its own or borrows
 * a window of another stream's, and several tests check which of the two holds after a call. The
 * fixture compares memory block counts before and after each test, so texts and strings handed out
 * must be freed by the test. It also captures the debug console, which the decompression test
 * reads, and removes the file reader, which is shared by all streams.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Stream.h"

namespace {

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbg_csol.SetEchoToStdout(false);
    dbg_csol.SetCapture(&debug);
    baseline = MemoryManager_Stats().liveBlocks;
    badBaseline = MemoryManager_Stats().badBlocks;  // counted for the whole process
  }
  void TearDown() override {
    // The reader and the console outlive the test, so both are reset here. The console holds a
    // pointer to the member debug, which is gone once the fixture is destroyed.
    Stream_SetFileReader(nullptr);
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    EXPECT_EQ(MemoryManager_Stats().liveBlocks, baseline) << "blocks left behind";
    EXPECT_EQ(MemoryManager_Stats().badBlocks, badBaseline);
  }
  int64_t badBaseline = 0;
  std::string debug;
  int64_t baseline = 0;
};

std::string Hex(const CStream& s) {
  char* text = nullptr;
  // The text stays null if the stream has nothing to spell out, and the word "<null>" then makes
  // that visible in a comparison.
  s.ToHex(&text);
  std::string r = text ? text : "<null>";
  MemoryManager_Free(text);
  return r;
}

// A payload as ZDecompressStream takes it: a 32-bit length, then zlib data.
std::vector<uint8_t> Payload(const std::string& plain) {
  // compressBound gives the worst-case size; compress2 then sets n to the bytes really used, and
  // the buffer is cut to that.
  uLongf n = compressBound(plain.size());
  std::vector<uint8_t> z(n);
  EXPECT_EQ(compress2(z.data(), &n, reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9), Z_OK);
  z.resize(n);
  std::vector<uint8_t> out(4 + n);
  // The prefix counts the compressed bytes, not the plain ones, with the low byte first.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(n >> (8 * i));
  std::memcpy(out.data() + 4, z.data(), n);
  return out;
}

}  // namespace

TEST_F(StreamTest, WritesGrowByDoublingAndSpellOutInUppercaseHex) {
  CStream s(0);
  // The size doubles from 4 to 8 to 16. The fourth write ends exactly at 16 and needs no growth,
  // so the hex text has no spare bytes at its end.
  const int32_t sizes[] = {4, 8, 16, 16};
  const int32_t values[] = {1, -1, 0x0A0B0C0D, 255};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(s.WriteInt(values[i]));
    EXPECT_EQ(s.GetSize(), sizes[i]) << i;
  }
  EXPECT_EQ(s.GetPosition(), 16);
  EXPECT_EQ(Hex(s), "01000000FFFFFFFF0D0C0B0AFF000000");

  CStream r(0);
  r.FromHex(Hex(s).c_str());
  for (int32_t v : values) EXPECT_EQ(r.ReadInt(), v);
  EXPECT_EQ(r.ReadInt(), 0);  // past the end
}

TEST_F(StreamTest, FromHexDecodesEitherCaseAndDropsAnUnpairedDigit) {
  CStream a, b;
  a.FromHex("aBcDeF1");
  b.FromHex("ABCDEF");
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a.GetPosition(), 0);
  ASSERT_EQ(b.GetSize(), 3);
  EXPECT_EQ(std::memcmp(a.GetData(), b.GetData(), 3), 0);
  EXPECT_EQ(a.GetData()[0], 0xAB);
  // An empty text changes nothing.
  a.FromHex("");
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(Hex(CStream(0)), "<null>");  // nothing written, no text
}

TEST_F(StreamTest, ShortReadsGiveZeroAndKeepThePosition) {
  CStream s(0);
  s.FromHex("0102");
  EXPECT_EQ(s.ReadInt(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(s.ReadReal(), 0.0);
  EXPECT_EQ(s.ReadString(), nullptr);
  uint8_t buf[8] = {};
  EXPECT_EQ(s.Read(buf, -5), 0);
  // The failed typed reads above left the position at 0, so a raw read still gets both bytes.
  // Unlike them, it takes what there is instead of all or nothing.
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(s.Read(buf, 8), 0);
}

TEST_F(StreamTest, StringsCarryTheirLengthAndNeverOverAllocate) {
  CStream s(0);
  s.WriteString(nullptr);
  s.WriteString("ab");
  EXPECT_EQ(Hex(s), "00000000020000006162");
  // Writing leaves the position at the end, so it has to go back before anything can be read.
  s.SetPosition(0);
  EXPECT_EQ(s.ReadString(), nullptr);  // length 0
  char* ab = s.ReadString();
  ASSERT_NE(ab, nullptr);
  EXPECT_STREQ(ab, "ab");
  MemoryManager_Free(ab);

  // A length far beyond the data: only the bytes that are there are taken.
  CStream big(0);
  big.FromHex("FFFFFF7F7879");
  char* xy = big.ReadString();
  ASSERT_NE(xy, nullptr);
  EXPECT_STREQ(xy, "xy");
  // The length field asks for 2147483647 bytes, but the block has only the two that exist and a
  // terminator.
  EXPECT_EQ(MemoryManager_GetSize(xy), 3u);
  MemoryManager_Free(xy);
  // A negative length gives nothing.
  CStream neg(0);
  neg.FromHex("FFFFFFFF7879");
  EXPECT_EQ(neg.ReadString(), nullptr);
}

TEST_F(StreamTest, SeeksAreClampedToTheStream) {
  CStream s(10);
  // The cases run in order on one stream, and those with origin 1 start from where the one before
  // stopped: 3, then 2 further is 5, then 100 back is clamped to 0. The two extreme offsets must
  // be clamped without the sum overflowing.
  struct Case {
    int64_t offset;
    int32_t origin;
    int32_t expected;
  } cases[] = {
      {-4, 2, 6},            // from the end
      {3, 0, 3},   {2, 1, 5},  {-100, 1, 0},  // before the start: 0
      {50, 0, 10},                             // past the end: the end
      {7, 65536, 7},                           // the origin is 16-bit: 65536 is 0
      {1, 3, 7},                               // unknown origin: unchanged
      {INT64_MAX, 1, 10},  {INT64_MIN, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected) << c.offset << " " << c.origin;
    EXPECT_EQ(s.GetPosition(), c.expected);
  }
  s.SetPosition(-3);
  EXPECT_EQ(s.GetPosition(), 0);
}

TEST_F(StreamTest, WritesRefuseBadLengthsAndZeroFillTheGrowth) {
  CStream s(0);
  EXPECT_EQ(s.Write("abc", 0), 0);
  EXPECT_EQ(s.Write("abc", -1), 0);
  EXPECT_EQ(s.Write(nullptr, 3), 0);
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.Write("abc", 3), 3);
  EXPECT_EQ(s.Write("de", 2), 2);  // grows to max(2 x 3, 5) = 6
  EXPECT_EQ(s.GetSize(), 6);
  EXPECT_EQ(s.GetData()[5], 0);
  // Bytes of the stream's own block survive the growth they cause.
  EXPECT_EQ(s.Write(s.GetData(), 5), 5);
  // The second five bytes need a size of 10 where the block has 6, so the block grows while the
  // source pointer still points into it.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetData()), 10), "abcdeabcde");
}

TEST_F(StreamTest, BorrowingSharesTheSourceAndNeverReachesPastIt) {
  CStream source(0);
  source.FromHex("0001020304050607");
  source.SetPosition(2);
  CStream window;
  EXPECT_EQ(window.CopyFrom(&source, 4, true), 4);
  EXPECT_TRUE(window.borrowed);
  EXPECT_EQ(window.GetSize(), 4);
  EXPECT_EQ(source.GetPosition(), 6);
  window.SetPosition(0);
  source.GetData()[2] = 0x77;  // visible through the window
  // The window starts at source byte 2, so its bytes are now 77 03 04 05, which read low byte
  // first give 0x05040377.
  EXPECT_EQ(window.ReadInt(), 0x05040377);

  // A window asked beyond the source's end stops at it.
  CStream tail;
  EXPECT_EQ(tail.CopyFrom(&source, 1000, true), 2);
  EXPECT_EQ(tail.GetSize(), 2);
  EXPECT_EQ(source.GetPosition(), 8);
  // Negative lengths take nothing.
  CStream none;
  EXPECT_EQ(none.CopyFrom(&source, -1, true), 0);
  EXPECT_FALSE(none.borrowed);

  // Writing into a window makes a block of its own; the source is untouched.
  window.SetPosition(4);
  // The window is at its end, so the write needs room. Written in place, it would run over source
  // bytes 6 and 7, which are checked below.
  EXPECT_TRUE(window.WriteInt(-1));
  EXPECT_FALSE(window.borrowed);
  EXPECT_EQ(source.GetData()[6], 6);
  EXPECT_EQ(source.GetData()[7], 7);
}

TEST_F(StreamTest, CopyingTakesWhatIsLeftOrTheWholeSource) {
  CStream source(0);
  source.FromHex("0A0B0C");
  source.SetPosition(1);
  CStream copy;
  EXPECT_EQ(copy.CopyFrom(&source, 10, false), 2);
  EXPECT_EQ(Hex(copy), "0B0C");
  EXPECT_EQ(source.GetPosition(), 3);
  CStream whole;
  // A length of 0 means the whole source from its start, even though its position is already at
  // the end, and that position stays 3.
  EXPECT_EQ(whole.CopyFrom(&source, 0, false), 3);
  EXPECT_EQ(Hex(whole), "0A0B0C");
  EXPECT_EQ(source.GetPosition(), 3);
  EXPECT_EQ(whole.CopyFrom(&whole, 0, false), 0);  // not from itself
}

TEST_F(StreamTest, DecompressesPayloadsAndRefusesDamagedOnes) {
  std::string plain(100000, 'x');
  // Every seventh byte gets a changing letter, so that misplaced output would not go unnoticed
  // among equal bytes.
  for (size_t i = 0; i < plain.size(); i += 7) plain[i] = static_cast<char>('a' + i % 26);
  std::vector<uint8_t> payload = Payload(plain);

  CStream source(0);
  source.Write(payload.data(), static_cast<int64_t>(payload.size()));
  source.SetPosition(0);
  CStream* out = ZDecompressStream(&source);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetPosition(), 0);
  // The output may be larger than the plain data, so only the first plain.size() bytes are
  // compared.
  ASSERT_GE(out->GetSize(), static_cast<int32_t>(plain.size()));
  EXPECT_EQ(std::memcmp(out->GetData(), plain.data(), plain.size()), 0);
  EXPECT_EQ(source.GetPosition(), static_cast<int32_t>(payload.size()));
  CStream::Delete(out);
  EXPECT_NE(debug.find("ZDecompressStream " + std::to_string(payload.size() - 4) + "\n"), std::string::npos);
  EXPECT_NE(debug.find("Done ZDecompressStream\n"), std::string::npos);

  // Each case damages a good payload or its length. Cutting 10 bytes leaves the prefix promising
  // more than there is; 0x80 in byte 3 sets the length's sign bit; bytes 8 and 9 lie inside the
  // zlib data, which starts at byte 4.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut short", std::vector<uint8_t>(payload.begin(), payload.end() - 10)},
      {"negative length", [&] {
         auto b = payload;
         b[3] = 0x80;
         return b;
       }()},
      {"zero length", [&] {
         auto b = payload;
         b[0] = b[1] = b[2] = b[3] = 0;
         return b;
       }()},
      {"corrupt data", [&] {
         auto b = payload;
         b[8] ^= 0xFF;
         b[9] ^= 0xFF;
         return b;
       }()},
      {"no length", {1, 2}},
  };
  for (const Case& c : cases) {
    CStream s(0);
    s.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    s.SetPosition(0);
    EXPECT_EQ(ZDecompressStream(&s), nullptr) << c.name;
  }
}

TEST_F(StreamTest, LoadsFilesThroughTheInstalledReader) {
  CStream s(8);
  EXPECT_FALSE(s.LoadFile("a.bin", 0));  // no reader: no file anywhere
  // A failed load still drops the 8 bytes the stream had.
  EXPECT_EQ(s.GetSize(), 0);

  Stream_SetFileReader([](const char* name, uint8_t** bytes, int64_t* length) {
    // Returning false means there is no such file. On success the block passes to the stream, and
    // the fixture's count would show it if it were not freed.
    if (std::string(name) != "a.bin") return false;
    *bytes = static_cast<uint8_t*>(MEM_ALLOC(5));
    std::memcpy(*bytes, "hello", 5);
    *length = 5;
    return true;
  });
  EXPECT_FALSE(s.LoadFile("missing.bin", 0));
  ASSERT_TRUE(s.LoadFile("a.bin", 2));
  EXPECT_EQ(s.GetSize(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetData()), 3), "llo");
  // A skip beyond the file leaves an empty stream rather than a negative size.
  ASSERT_TRUE(s.LoadFile("a.bin", 99));
  EXPECT_EQ(s.GetSize(), 0);
  // A window loaded over keeps its lender's bytes.
  CStream lender(0);
  lender.FromHex("01020304");
  CStream window;
  window.CopyFrom(&lender, 4, true);
  ASSERT_TRUE(window.LoadFile("a.bin", 0));
  EXPECT_FALSE(window.borrowed);
  EXPECT_EQ(lender.GetData()[0], 1);
}

TEST_F(StreamTest, DescrambleIsAFixedPermutationOfAClampedRange) {
  CStream a(256), b(256);
  // Each byte starts as its own index, so every value occurs once and a moved byte is one that
  // differs from its index.
  for (int i = 0; i < 256; ++i) a.GetData()[i] = b.GetData()[i] = static_cast<uint8_t>(i);
  a.Descramble(1234, 0, 0);
  b.Descramble(1234, 0, 0);
  EXPECT_EQ(std::memcmp(a.GetData(), b.GetData(), 256), 0);  // same seed, same bytes
  bool seen[256] = {};
  int moved = 0;
  for (int i = 0; i < 256; ++i) {
    seen[a.GetData()[i]] = true;
    moved += a.GetData()[i] != i;
  }
  for (bool s : seen) EXPECT_TRUE(s);  // a permutation
  // More than a quarter of the bytes must move, which also shows that a count of 0 does not mean
  // an empty range.
  EXPECT_GT(moved, 64);
  CStream other(256);
  for (int i = 0; i < 256; ++i) other.GetData()[i] = static_cast<uint8_t>(i);
  other.Descramble(99, 0, -1);
  EXPECT_NE(std::memcmp(a.GetData(), other.GetData(), 256), 0);  // another seed

  // Offset and count stay inside the stream.
  CStream c(4);
  c.Descramble(1, 2, 100);
  c.Descramble(1, -5, 1);
  c.Descramble(1, 50, 1);
  EXPECT_EQ(c.GetSize(), 4);
}

TEST_F(StreamTest, FreeingAWindowLeavesTheLenderAlone) {
  auto* lender = new CStream(16);
  auto* window = new CStream(0);
  window->CopyFrom(lender, 8, true);
  CStream::Delete(window);
  // The window went first, and the lender's block must still be a live one.
  EXPECT_TRUE(MemoryManager_IsValid(lender->GetData()));
  lender->Free();
  // Free gives up the block but not the object, so the lender still has to be deleted, now with
  // nothing in it.
  EXPECT_EQ(lender->GetSize(), 0);
  CStream::Delete(lender);
  CStream::Delete(nullptr);
}
