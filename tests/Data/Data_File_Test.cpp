// The builder's output read back through the container and its checks, and
// damaged files refused with a message.
#include <gtest/gtest.h>

#include <cstring>

#include "Run/DataFile_Fixture.h"
#include "Data/Data_ChunkCheck.h"
#include "Data/Data_ChunkFormat.h"

using namespace datafile;

namespace {

// A data file taken through both stages of loading, with short readers for its fields. The offsets
// it takes and returns count from the start of the file, not of a chunk.
struct Loaded {
  std::vector<uint8_t> bytes;
  DataImage img;
  std::string error;
  bool ok = false;
  explicit Loaded(std::vector<uint8_t> b) : bytes(std::move(b)) {
    // Opens the image over the member's own bytes, not the argument, which has been moved from.
    // The checks run only if the container opened, so error holds the message of the stage that
    // refused.
    ok = img.Open(bytes.data(), bytes.size(), &error) && DataCheck_All(img, &error);
  }
  // The tag has to be present, since the result of Find is used without a test; the round trip
  // asserts f.ok before its first call.
  const DataChunk& C(uint32_t tag) const { return *img.Find(tag); }
  // A list chunk begins with a count word followed by one file offset per entry, so entry 2 is
  // read at body + 12. The index is not compared with the count.
  uint32_t Entry(uint32_t tag, uint32_t i) const { return img.U32(C(tag).body + 4 + 4 * i); }
  uint32_t Count(uint32_t tag) const { return img.U32(C(tag).body); }
  // Follows the text offset stored at off. Where no text is found it gives a marker, so a
  // comparison fails with something readable instead of a null pointer.
  std::string Str(uint32_t off) const { return img.Text(img.U32(off)) ? img.Text(img.U32(off)) : "<none>"; }
  int16_t S16(uint32_t off) const {
    int16_t v;
    // Copied bytewise, so off need not be aligned for a 16-bit read.
    std::memcpy(&v, bytes.data() + off, 2);
    return v;
  }
};

// Reads fields back by offset, so it fails when the builder and the format constants drift apart.
// The expected values are those of BuildTestGame and have to change with it.
TEST(DataFile, BuilderOutputRoundTripsEveryChunk) {
  Loaded f(BuildTestGame());
  ASSERT_TRUE(f.ok) << f.error;
  const char* order[] = {"GEN8", "OPTN", "EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH", "SCPT", "SHDR", "FONT",
                         "TMLN", "OBJT", "ROOM", "DAFL", "TPAG", "CODE", "VARI", "STRG", "TXTR", "AUDO"};
  // Asserted, not just expected, because the loop below indexes both lists up to this length.
  ASSERT_EQ(f.img.Chunks().size(), std::size(order));
  for (size_t i = 0; i < std::size(order); i++) EXPECT_EQ(DataTag_Text(f.img.Chunks()[i].tag), order[i]);

  // Header: the fixed points and our fields.
  uint32_t h = f.C(TAG_GEN8).body;
  EXPECT_EQ(DataCheck_FormatNumber(f.img), 14u);
  EXPECT_EQ(f.Str(h + GEN8_NAME), "TestGame");
  EXPECT_EQ(f.Str(h + 8), "Default");  // word 2: the config name
  EXPECT_EQ(f.Str(h + GEN8_DISPLAY_NAME), "Test Game");
  EXPECT_EQ(f.Str(h + GEN8_PROJECT_NAME), "testproject");
  EXPECT_EQ(f.img.S32(h + 120), 4321);
  EXPECT_EQ(f.img.U32(h + GEN8_OPTION_FLAGS), OPTION_XINPUT | OPTION_ROAMING_SAVES);
  EXPECT_EQ(f.img.U32(h + GEN8_ROOM_ORDER), 1u);
  // The first id after every placed one (100005 given, 100006 counted).
  EXPECT_EQ(f.img.S32(h + GEN8_NEXT_INSTANCE_ID), 100007);

  // Options.
  uint32_t o = f.C(TAG_OPTN).body;
  EXPECT_EQ(f.img.U32(o), OPTN_NEW_MARKER);
  EXPECT_EQ(f.img.U32(o + OPTN_FLAGS), OPTN_FLAG_NEW_AUDIO);
  EXPECT_EQ(f.img.U32(o + OPTN_OPTIONS), 2u);
  EXPECT_EQ(f.Str(o + OPTN_OPTIONS + 4), "VersionMajor");
  EXPECT_EQ(f.Str(o + OPTN_OPTIONS + 8), "3");
  // The second list starts where the first ends: 4 bytes of count and two options of 8 bytes each
  // make 20.
  EXPECT_EQ(f.img.U32(o + OPTN_OPTIONS + 20), 2u);
  EXPECT_EQ(f.Str(o + OPTN_OPTIONS + 24), "GRID");

  // Sprite: 2 frames, 2 masks of 3 bytes per row (width 17), bits set only
  // in the opaque frame.
  ASSERT_EQ(f.Count(TAG_SPRT), 2u);
  // An offset of 0 marks an empty slot, which still counts, so the sprites after it would keep
  // their index.
  EXPECT_EQ(f.Entry(TAG_SPRT, 1), 0u);
  uint32_t s = f.Entry(TAG_SPRT, 0);
  EXPECT_EQ(f.Str(s), "sprPlayer");
  EXPECT_EQ(f.img.S32(s + SPRT_WIDTH), 17);
  // The bounding box includes its last pixel: a width of 17 ends at 16.
  EXPECT_EQ(f.img.S32(s + SPRT_BBOX_RIGHT), 16);
  EXPECT_EQ(f.img.S32(s + SPRT_BBOX_BOTTOM), 3);
  EXPECT_EQ(f.img.S32(s + SPRT_ORIGIN_X), 8);
  ASSERT_EQ(f.img.S32(s + SPRT_FRAMES), 2);
  // The mask count follows the frame offsets, so its place depends on the frame count asserted
  // above: two offsets of 4 bytes make 8.
  uint32_t maskAt = s + SPRT_FRAME_OFFSETS + 8;
  ASSERT_EQ(f.img.U32(maskAt), 2u);
  // Skips the count word. The masks follow one another without gaps: 3 bytes a row times 4 rows
  // puts the second at byte 12.
  const uint8_t* mask = f.bytes.data() + maskAt + 4;
  EXPECT_EQ(mask[0], 0xFF);
  EXPECT_EQ(mask[2], 0x80);  // the 17th pixel is the top bit of the third byte
  EXPECT_EQ(mask[12], 0x00);  // second mask: the transparent frame
  uint32_t page0 = f.img.U32(s + SPRT_FRAME_OFFSETS);
  EXPECT_EQ(f.S16(page0 + 4), 17);   // source width
  EXPECT_EQ(f.S16(page0 + 16), 17);  // bounding width
  EXPECT_EQ(f.S16(page0 + 20), 0);   // texture 0

  // Background and font point at page entries.
  uint32_t bg = f.Entry(TAG_BGND, 0);
  EXPECT_EQ(f.Str(bg), "bgSky");
  // The background stores the file offset of its page entry, so two reads are needed: first the
  // offset, then the 16-bit width at byte 16 of that entry.
  EXPECT_EQ(f.S16(f.img.U32(bg + BGND_TPAGE) + 16), 64);
  uint32_t fn = f.Entry(TAG_FONT, 0);
  EXPECT_EQ(f.Str(fn + FONT_FACE), "Sans");
  ASSERT_EQ(f.img.U32(fn + FONT_GLYPHS), 2u);
  uint32_t g0 = f.img.U32(fn + FONT_GLYPHS + 4);
  EXPECT_EQ(f.S16(g0), 65);  // glyphs sorted by character
  EXPECT_EQ(f.S16(g0 + 12), 1);
  const DataChunk& fontChunk = f.C(TAG_FONT);
  // The last 512 bytes of the font chunk are a table of 256 two-byte values, counted back from the
  // chunk's end; this reads slot 200, at byte 400 of it.
  EXPECT_EQ(f.S16(fontChunk.body + fontChunk.size - 512 + 2 * 200), 63);

  // Path, script, shader, timeline.
  uint32_t p = f.Entry(TAG_PATH, 0);
  EXPECT_EQ(f.img.U32(p + PATH_CLOSED), 1u);
  EXPECT_EQ(f.img.U32(p + PATH_POINTS), 2u);
  // Past the count (4) and the first point of three floats (12), the further 4 picks the second
  // float of the second point.
  EXPECT_EQ(f.img.F32(p + PATH_POINTS + 4 + 12 + 4), 20.0f);
  EXPECT_EQ(f.Str(f.Entry(TAG_SCPT, 0)), "scrAdd");
  // This is the index of the entry read below as c3, whose name shows that the script is tied to
  // its own code.
  EXPECT_EQ(f.img.S32(f.Entry(TAG_SCPT, 0) + SCPT_CODE), 3);
  uint32_t sh = f.Entry(TAG_SHDR, 0);
  EXPECT_EQ(f.img.U32(sh + SHDR_ATTRIBUTES), 2u);
  EXPECT_EQ(f.Str(sh + SHDR_ATTRIBUTES + 8), "in_Colour");
  uint32_t tl = f.Entry(TAG_TMLN, 0);
  // Past the count (4) and the first moment of two words (8) comes the second moment's step.
  EXPECT_EQ(f.img.S32(tl + TMLN_MOMENTS + 4 + 8), 30);

  // Object: flags, physics points, events by type.
  uint32_t ob = f.Entry(TAG_OBJT, 0);
  EXPECT_EQ(f.img.S32(ob + OBJT_DEPTH), -10);
  EXPECT_EQ(f.img.U32(ob + OBJT_FLAGS), 3u);
  EXPECT_EQ(f.img.U32(ob + OBJT_POINT_COUNT), 2u);
  // One list offset per event type, with 0 where the object has none. Type 0 is create, and byte
  // 12 below belongs to type 3.
  uint32_t createList = f.img.U32(ob + OBJT_EVENTS);
  ASSERT_NE(createList, 0u);
  EXPECT_EQ(f.img.U32(createList), 1u);
  EXPECT_EQ(f.img.S32(createList + 8), 0);  // code index of the create event
  EXPECT_EQ(f.img.U32(ob + OBJT_EVENTS + 4), 0u);  // no destroy events
  EXPECT_NE(f.img.U32(ob + OBJT_EVENTS + 12), 0u);

  // Room: the physics fields at their fixed bytes, instances in place.
  uint32_t r = f.Entry(TAG_ROOM, 0);
  EXPECT_EQ(f.Str(r), "rmStart");
  EXPECT_EQ(f.img.U32(r + 56), 1u);
  EXPECT_EQ(f.img.F32(r + 76), 1.75f);
  EXPECT_EQ(f.img.F32(r + 80), -9.5f);
  EXPECT_EQ(f.img.F32(r + 84), 0.05f);
  // Instances are stored in place after the count rather than through offsets. Each takes 20
  // bytes, so the second starts at 4 + 20 = 24, with its id 12 bytes in.
  uint32_t inst = f.img.U32(r + ROOM_INSTANCES);
  ASSERT_EQ(f.img.U32(inst), 2u);
  EXPECT_EQ(f.img.S32(inst + 4 + 12), 100005);
  EXPECT_EQ(f.img.S32(inst + 4 + 16), 4);
  EXPECT_EQ(f.img.S32(inst + 24 + 12), 100006);
  EXPECT_EQ(f.img.U32(f.img.U32(r + ROOM_VIEWS)), 8u);
  EXPECT_EQ(f.img.S32(f.img.U32(r + ROOM_TILES) + 4 + 32), 10000000);

  // Data files, code, slots, sound, audio, extension.
  uint32_t df = f.Entry(TAG_DAFL, 0);
  EXPECT_EQ(f.img.U32(df + DAFL_SIZE), 2u);
  EXPECT_EQ(f.bytes[f.img.U32(df + DAFL_DATA) + 1], 'i');
  uint32_t c3 = f.Entry(TAG_CODE, 3);
  EXPECT_EQ(f.Str(c3), "Script_scrAdd");
  EXPECT_EQ(f.Str(c3 + CODE_SOURCE), "return argument0 + argument1;");
  // A source offset of 0 means the code entry carries no source text.
  EXPECT_EQ(f.img.U32(f.Entry(TAG_CODE, 0) + CODE_SOURCE), 0u);
  uint32_t v = f.C(TAG_VARI).body;
  EXPECT_EQ(f.img.U32(v), 2u);
  EXPECT_EQ(f.Str(v + VARI_NAMES + 8), "hp");
  uint32_t snd = f.Entry(TAG_SOND, 0);
  EXPECT_EQ(f.img.S32(snd + SOND_KIND), 101);
  EXPECT_EQ(f.img.F32(snd + SOND_VOLUME), 0.16f);
  EXPECT_EQ(f.Str(snd + SOND_FILE), "jump.wav");
  EXPECT_EQ(f.img.U32(f.Entry(TAG_AUDO, 0)), 4u);
  EXPECT_EQ(f.Str(f.Entry(TAG_AGRP, 0)), "audiogroup_default");
  uint32_t pkg = f.Entry(TAG_EXTN, 0);
  // Package, file and function are nested lists; each step reads the offset of the first element
  // of the next.
  uint32_t file = f.img.U32(pkg + 16);
  EXPECT_EQ(f.Str(file + 4), "fs_final");  // finalisation before initialisation
  uint32_t func = f.img.U32(file + 20);
  EXPECT_EQ(f.Str(func), "fs_exists");
  EXPECT_EQ(f.img.S32(func + 4), 1);
  EXPECT_EQ(f.img.U32(func + 24), 1u);

  // Texture pages are PNG images.
  uint32_t tx = f.Entry(TAG_TXTR, 0);
  // Compares the first four bytes of the PNG signature. The hex escape ends before the P, which is
  // not a hex digit.
  EXPECT_EQ(std::memcmp(f.bytes.data() + f.img.U32(tx + TXTR_DATA), "\x89PNG", 4), 0);
}

// Damaged images: each is refused with a message that says what is wrong.
struct Damage {
  const char* name;
  // A plain function pointer, so the lambdas cannot capture. They damage b, a copy, and find their
  // places through img, the undamaged image with the same layout.
  void (*apply)(std::vector<uint8_t>& b, const DataImage& img);
  const char* expect;  // a part of the message
};

// DataTag takes a reference to an array of five characters, so the text passed has to be a
// four-letter literal with its terminator. The chunk has to exist.
uint32_t Body(const DataImage& img, const char* tag) { return img.Find(DataTag(*reinterpret_cast<const char(*)[5]>(tag)))->body; }
void Put(std::vector<uint8_t>& b, uint32_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

TEST(DataFile, DamagedFilesAreRefusedWithAMessage) {
  // Each row breaks one thing, so that the intended check is the one to refuse it. The room count
  // 0x40000000 is chosen for its size in bytes: times 4 it is 2^32, which is 0 in 32 bits.
  const Damage cases[] = {
      {"truncated", [](std::vector<uint8_t>& b, const DataImage&) { b.resize(b.size() / 2); }, "truncated"},
      {"not a FORM", [](std::vector<uint8_t>& b, const DataImage&) { b[0] = 'X'; }, "FORM"},
      {"too short", [](std::vector<uint8_t>& b, const DataImage&) { b.resize(5); }, "too short"},
      {"chunk size past the end",
       [](std::vector<uint8_t>& b, const DataImage& img) { Put(b, img.Chunks()[3].body - 4, 0x7FFFFFF0); },
       "truncated"},
      {"entry offset past the end",
       [](std::vector<uint8_t>& b, const DataImage& img) { Put(b, Body(img, "OBJT") + 4, uint32_t(b.size() - 8)); },
       "past the end"},
      {"count larger than the file",
       [](std::vector<uint8_t>& b, const DataImage& img) { Put(b, Body(img, "ROOM"), 0x40000000); },
       "larger than the chunk"},
      {"misaligned entry",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         // Rebuilds the offset from its two low bytes and adds 1, so 0x1234 becomes 0x1235. The
         // upper two bytes are written as 0, so the entry has to lie below 65536.
         Put(b, Body(img, "SCPT") + 4, b[Body(img, "SCPT") + 4] + 1 + 256 * b[Body(img, "SCPT") + 5]);
       },
       "aligned"},
      {"overlapping strings",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         uint32_t s = Body(img, "STRG");
         uint32_t first;
         std::memcpy(&first, &b[s + 4], 4);
         Put(b, s + 8, first);  // text 1 now shares text 0's bytes
       },
       "overlap"},
      {"text length past the chunk",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         uint32_t s = Body(img, "STRG");
         uint32_t first;
         std::memcpy(&first, &b[s + 4], 4);
         // The length word stands just before the characters. Added to an offset in 32 bits this
         // length wraps: 1000 + 0xFFFFFF00 gives 744, which would look in range.
         Put(b, first - 4, 0xFFFFFF00);
       },
       "past the end of the chunk"},
      {"text reference into the middle of a text",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         uint32_t r = Body(img, "ROOM");
         uint32_t e;
         std::memcpy(&e, &b[r + 4], 4);
         uint32_t name;
         std::memcpy(&name, &b[e], 4);
         // One byte on is still inside the file and inside a text, so a range check alone would
         // accept it; only the start of a text is valid.
         Put(b, e, name + 1);
       },
       "not a text"},
      {"event list count too large",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         uint32_t e;
         std::memcpy(&e, &b[Body(img, "OBJT") + 4], 4);
         uint32_t list;
         std::memcpy(&list, &b[e + OBJT_EVENTS], 4);
         Put(b, list, 0x10000000);
       },
       "more than the file holds"},
      {"code index out of range",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         uint32_t e;
         std::memcpy(&e, &b[Body(img, "SCPT") + 4], 4);
         Put(b, e + SCPT_CODE, 99);
       },
       "names no code entry"},
      {"frame that is not a page entry",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         uint32_t e;
         std::memcpy(&e, &b[Body(img, "SPRT") + 4], 4);
         // Points the first frame at the sprite itself, an offset within the file that is not the
         // start of any page entry.
         Put(b, e + SPRT_FRAME_OFFSETS, e);
       },
       "not a texture-page entry"},
      {"mask count past the end",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         uint32_t e;
         std::memcpy(&e, &b[Body(img, "SPRT") + 4], 4);
         // The test sprite has two frames, so its mask count lies 8 bytes past the first frame
         // offset.
         Put(b, e + SPRT_FRAME_OFFSETS + 8, 0x01000000);
       },
       "collision masks"},
      {"mask size times count wrapping around",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         uint32_t e;
         std::memcpy(&e, &b[Body(img, "SPRT") + 4], 4);
         // A row of 0x7FFFFFFF pixels takes 0x10000000 bytes; times as many rows and 0x100 masks
         // that is 2^67 - 2^36 bytes, more than 64 bits can hold. In 32 bits the product would be
         // 0 and seem to fit.
         Put(b, e + SPRT_WIDTH, 0x7FFFFFFF);
         Put(b, e + SPRT_HEIGHT, 0x7FFFFFFF);
         Put(b, e + SPRT_FRAME_OFFSETS + 8, 0x100);
       },
       "collision masks"},
      {"page entry naming a missing texture",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         uint32_t e;
         std::memcpy(&e, &b[Body(img, "TPAG") + 4], 4);
         // Changes only the low byte of the 16-bit texture index, which is enough to name texture
         // 9.
         b[e + 20] = 9;
       },
       "texture 9"},
      {"sound naming a missing audio entry",
       [](std::vector<uint8_t>& b, const DataImage& img) {
         uint32_t e;
         std::memcpy(&e, &b[Body(img, "SOND") + 4], 4);
         Put(b, e + SOND_AUDIO, 5);
       },
       "audio index 5"},
      {"room order longer than the header",
       [](std::vector<uint8_t>& b, const DataImage& img) { Put(b, Body(img, "GEN8") + GEN8_ROOM_ORDER, 1000); },
       "room order"},
  };
  const std::vector<uint8_t> good = BuildTestGame();
  // An empty result would make every offset below meaningless, so the test stops here.
  ASSERT_FALSE(good.empty());
  DataImage goodImg;
  ASSERT_TRUE(goodImg.Open(good.data(), good.size(), nullptr));
  for (const Damage& d : cases) {
    // A new copy for each case keeps the damage from adding up and leaves goodImg valid over the
    // original bytes.
    std::vector<uint8_t> bytes = good;
    d.apply(bytes, goodImg);
    Loaded f(bytes);
    EXPECT_FALSE(f.ok) << d.name;
    // The message is matched as well, since a file refused for some other reason would not show
    // that the intended check works.
    EXPECT_NE(f.error.find(d.expect), std::string::npos) << d.name << ": " << f.error;
  }
}

TEST(DataFile, DuplicateTagsAndTrailingChunkBytesAreRefused) {
  // FORM holding two empty GEN8 chunks, then one with half a header.
  uint8_t twice[] = {'F', 'O', 'R', 'M', 16, 0, 0, 0, 'G', 'E', 'N', '8', 0, 0, 0, 0, 'G', 'E', 'N', '8', 0, 0, 0, 0};
  DataImage img;
  std::string error;
  // The FORM size of 16 covers exactly the two 8-byte chunk headers, so the repeated tag is the
  // only thing to object to.
  EXPECT_FALSE(img.Open(twice, sizeof twice, &error));
  EXPECT_NE(error.find("twice"), std::string::npos) << error;
  // The FORM size of 4 agrees with the bytes present, but a chunk header needs 8: the tag is there
  // and its size word is not.
  uint8_t cut[] = {'F', 'O', 'R', 'M', 4, 0, 0, 0, 'G', 'E', 'N', '8'};
  EXPECT_FALSE(img.Open(cut, sizeof cut, &error));
  EXPECT_NE(error.find("cut off"), std::string::npos) << error;
}

}  // namespace
