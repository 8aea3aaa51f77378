// The sprite chunk read from builder-made files, the table's rules, and
// damaged sprite chunks refused before any reader runs.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>

#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Data/Data_ChunkCheck.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite_TestSupport.h"

using vxbuilder::GameDef;
using vxbuilder::Image;
using vxbuilder::MaskMode;
using vxbuilder::SpriteDef;

namespace {
// Every frame is one solid colour. Passing rgba 0 gives fully transparent frames in which a test
// can make single pixels opaque, and frames = 0 leaves the list empty for sprites that carry a
// type word instead.
SpriteDef Sprite(const char* name, int w, int h, int frames = 1, uint32_t rgba = 0xFF0000FFu) {
  SpriteDef s;
  s.name = name;
  for (int f = 0; f < frames; ++f) s.frames.push_back(SpriteTest_Image(w, h, rgba));
  return s;
}
}  // namespace

TEST(SpriteChunk, CountZeroLeavesAnEmptyTable) {
  LoadedGame game(SpriteTest_Game());
  ASSERT_TRUE(game.ok) << game.error;
  EXPECT_EQ(Sprite_Count(), 0);
  EXPECT_FALSE(Sprite_Exists(0));
  EXPECT_STREQ(Sprite_GetName(0), "<undefined>");
  EXPECT_EQ(Sprite_Data(0), nullptr);
  EXPECT_EQ(Sprite_Find("anything"), -1);
}

// A gap in the middle keeps its index: sprC stays at 2 and the count stays 3, so indices stored
// elsewhere in a game remain right.
TEST(SpriteChunk, EmptySlotsHaveNoRecordAndNoName) {
  GameDef g = SpriteTest_Game();
  g.sprites.push_back(Sprite("sprA", 4, 4));
  g.sprites.push_back(std::nullopt);
  g.sprites.push_back(Sprite("sprC", 4, 4));
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  ASSERT_EQ(Sprite_Count(), 3);
  EXPECT_FALSE(Sprite_Exists(1));
  EXPECT_EQ(Sprite_Data(1), nullptr);
  EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
  EXPECT_STREQ(Sprite_GetName(2), "sprC");
  EXPECT_EQ(Sprite_Find("sprC"), 2);
  EXPECT_EQ(Sprite_Find("SPRC"), -1);  // case counts
  // The record knows its slot and points at the table's name.
  EXPECT_EQ(Sprite_Data(2)->m_index, 2);
  // Compares the pointers, not the text: an equal copy of the name would fail here.
  EXPECT_EQ(Sprite_Data(2)->m_name, Sprite_GetName(2));
  EXPECT_EQ(Sprite_Data(3), nullptr);
  EXPECT_EQ(Sprite_Data(-1), nullptr);
}

TEST(SpriteChunk, FieldsAndTheBoundingBoxInEntryOrder) {
  GameDef g = SpriteTest_Game();
  SpriteDef s = Sprite("sprBox", 20, 16, 2);
  s.bboxMode = 2;
  // All four edges differ, so any two read in the wrong order would show up in the checks below.
  s.bboxLeft = 1, s.bboxTop = 2, s.bboxRight = 13, s.bboxBottom = 14;
  // smooth is set against the other three flags, so a flag read from its neighbour's place is
  // noticed.
  s.transparent = false, s.smooth = true, s.preload = false, s.precise = false;
  s.originX = 5, s.originY = -3;
  g.sprites.push_back(s);
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  const CSprite* spr = Sprite_Data(0);
  ASSERT_NE(spr, nullptr);
  EXPECT_EQ(spr->m_width, 20);
  EXPECT_EQ(spr->m_height, 16);
  // The entry holds left, right, bottom, top.
  EXPECT_EQ(spr->m_bboxLeft, 1);
  EXPECT_EQ(spr->m_bboxTop, 2);
  EXPECT_EQ(spr->m_bboxRight, 13);
  EXPECT_EQ(spr->m_bboxBottom, 14);
  EXPECT_EQ(spr->m_bboxMode, 2);
  EXPECT_FALSE(spr->m_transparent);
  EXPECT_TRUE(spr->m_smooth);
  EXPECT_FALSE(spr->m_preload);
  EXPECT_FALSE(spr->m_precise);
  EXPECT_EQ(spr->m_originX, 5);
  EXPECT_EQ(spr->m_originY, -3);
  EXPECT_EQ(spr->m_frameCount, 2);
  EXPECT_EQ(spr->m_type, SPRITE_TYPE_BITMAP);
  EXPECT_EQ(spr->m_maskCount, 0);
  EXPECT_FALSE(spr->m_masksPresent);
  ASSERT_NE(spr->m_frameEntries, nullptr);
  // Both frames have identical pixels, yet each must have its own page entry.
  EXPECT_NE(spr->m_frameEntries[0], spr->m_frameEntries[1]);
  EXPECT_EQ(spr->m_frameEntries[1]->ow, 20);
  EXPECT_TRUE(spr->FramesFromDataFile());
}

TEST(SpriteChunk, MaskRowsUnpackFromTheTopBitWithAFreshByteEachRow) {
  // 17 pixels wide: 3 bytes a row, pixel 16 in the top bit of the third byte.
  GameDef g = SpriteTest_Game();
  // Starts fully transparent; the three pixels made opaque below are then the only solid ones in
  // the mask.
  SpriteDef s = Sprite("sprMask", 17, 2, 1, 0);
  Image& f = s.frames[0];
  auto opaque = [&](int x, int y) { f.rgba[(size_t(y) * 17 + x) * 4 + 3] = 255; };
  opaque(16, 0);
  opaque(0, 1);
  opaque(9, 1);
  s.precise = true;
  g.sprites.push_back(s);
  const std::vector<uint8_t> bytes = SpriteTest_Build(g);
  const uint32_t entry = SpriteTest_Entry(bytes, "SPRT", 0);
  // One frame offset (4 bytes) and the mask count (4 bytes) stand between the start of the offsets
  // and the packed bits.
  const uint8_t* packed = &bytes[entry + datafile::SPRT_FRAME_OFFSETS + 4 + 4];
  EXPECT_EQ(packed[0], 0x00);
  EXPECT_EQ(packed[2], 0x80);
  EXPECT_EQ(packed[3], 0x80);  // the second row starts on a fresh byte
  // Pixel 9 of the second row is bit 1 from the top of that row's second byte: 0x80 >> 1 = 0x40,
  // at 3 + 1.
  EXPECT_EQ(packed[4], 0x40);

  LoadedGame game(bytes);
  ASSERT_TRUE(game.ok) << game.error;
  const CSprite* spr = Sprite_Data(0);
  ASSERT_EQ(spr->m_maskCount, 1);
  // Unpacked, a mask takes one byte per pixel without row padding: 17 * 2 = 34.
  ASSERT_EQ(spr->m_masks[0].size, 34);
  const uint8_t* m = spr->m_masks[0].bytes;
  for (int i = 0; i < 34; ++i) {
    // Index is y * 17 + x, so these are (16, 0), (0, 1) and (9, 1).
    const bool solid = i == 16 || i == 17 || i == 17 + 9;
    EXPECT_EQ(m[i], solid ? 1 : 0) << "pixel " << i % 17 << ", " << i / 17;
  }
  EXPECT_TRUE(spr->m_masksPresent);
}

// A single mask serves all ten frames: a pixel that is solid only in frame 3 must be solid when
// frame 7 asks for its mask.
TEST(SpriteChunk, TenFramesWithOneUnionMask) {
  GameDef g = SpriteTest_Game();
  SpriteDef s = Sprite("sprTen", 8, 8, 10, 0);
  s.frames[3].rgba[3] = 255;  // pixel (0, 0) of frame 3 only
  s.precise = true;
  s.masks = MaskMode::Union;
  g.sprites.push_back(s);
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  const CSprite* spr = Sprite_Data(0);
  EXPECT_EQ(spr->m_frameCount, 10);
  EXPECT_EQ(spr->m_maskCount, 1);
  for (int f = 0; f < 10; ++f) EXPECT_NE(spr->m_frameEntries[f], nullptr);
  EXPECT_EQ(spr->MaskForFrame(7), &spr->m_masks[0]);
  EXPECT_EQ(spr->m_masks[0].bytes[0], 1);
}

// The radius runs from the origin to the farthest corner of the 32 x 32 frame. Origin (16, 16)
// gives sqrt(512) = 22.6, so 23; (0, 0) and (32, 0) give sqrt(2048) = 45.3, so 46. With (-8, 0),
// outside the frame, the far corner is 40 across and 32 down: sqrt(2624) = 51.2, so 52.
TEST(SpriteChunk, MaxRadiusIsTheFarthestCornerRoundedUp) {
  struct Case {
    int ox, oy, radius;
  } cases[] = {{0, 0, 46}, {16, 16, 23}, {32, 0, 46}, {-8, 0, 52}};
  for (const Case& c : cases) {
    GameDef g = SpriteTest_Game();
    SpriteDef s = Sprite("spr", 32, 32);
    s.originX = c.ox, s.originY = c.oy;
    g.sprites.push_back(s);
    LoadedGame game(g);
    ASSERT_TRUE(game.ok) << game.error;
    EXPECT_EQ(Sprite_Data(0)->m_maxRadius, c.radius) << "origin " << c.ox << ", " << c.oy;
  }
}

// Type word 1 is a vector and 2 a skeleton; the unknown 7 falls back to a bitmap sprite with no
// frames. The skeleton reports INT32_MAX frames without having entries, so m_frameCount alone
// doesn't show that a frame can be fetched; GetTexture answers -1.
TEST(SpriteChunk, TypeWordSpritesHaveNoFramesOfTheirOwn) {
  GameDef g = SpriteTest_Game();
  for (int type : {1, 2, 7}) {
    SpriteDef s = Sprite("typed", 0, 0, 0);
    s.name += std::to_string(type);
    s.width = 10, s.height = 10;
    s.typeWord = type;
    s.typedData = {1, 2, 3, 4};
    g.sprites.push_back(s);
  }
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  const CSprite* vec = Sprite_Data(0);
  EXPECT_EQ(vec->m_type, SPRITE_TYPE_VECTOR);
  EXPECT_TRUE(vec->m_vectorFromDataFile);
  EXPECT_EQ(vec->m_frameCount, 0);
  EXPECT_EQ(vec->m_frameEntries, nullptr);
  const CSprite* skel = Sprite_Data(1);
  EXPECT_EQ(skel->m_type, SPRITE_TYPE_SKELETON);
  EXPECT_EQ(skel->m_frameCount, INT32_MAX);
  EXPECT_EQ(skel->GetTexture(0), -1);
  const CSprite* other = Sprite_Data(2);
  EXPECT_EQ(other->m_type, SPRITE_TYPE_BITMAP);
  EXPECT_EQ(other->m_frameCount, 0);
  EXPECT_EQ(other->GetTexture(0), -1);
}

TEST(SpriteChunk, FramesWrapModuloTheFrameCount) {
  GameDef g = SpriteTest_Game();
  g.sprites.push_back(Sprite("sprFour", 4, 4, 4));
  g.sprites.push_back(Sprite("sprThree", 4, 4, 3));
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  const CSprite* four = Sprite_Data(0);
  // For frames from the data file, the texture argument is the page entry's address, so the
  // wrapped frame can be checked by pointer.
  EXPECT_EQ(four->GetTexture(-1), reinterpret_cast<TextureArgument>(four->m_frameEntries[3]));
  EXPECT_EQ(four->GetTexture(4), reinterpret_cast<TextureArgument>(four->m_frameEntries[0]));
  const CSprite* three = Sprite_Data(1);
  struct Case {
    int frame, wrapped;
  } cases[] = {{-1, 2}, {7, 1}, {-3, 0}, {-4, 2}, {INT_MIN, 1}, {INT_MAX, 1}};
  // The result is never negative: -4 % 3 is -1 in C++, which wraps to 2. INT_MIN leaves -2 and so
  // gives 1; the two extremes also catch arithmetic that overflows.
  for (const Case& c : cases) EXPECT_EQ(three->WrapFrame(c.frame), c.wrapped) << c.frame;
  // Without frames there is nothing to take a remainder by, so the answer is -1.
  CSprite empty;
  EXPECT_EQ(empty.WrapFrame(0), -1);
  EXPECT_EQ(empty.GetTexture(0), -1);
}

TEST(SpriteChunk, AddsAppendAndDeletedSlotsStayEmpty) {
  GameDef g = SpriteTest_Game();
  // Odd slots are all "twin" and even ones "solo", so a lookup by name has many equal matches to
  // choose from.
  for (int i = 0; i < 30; ++i) g.sprites.push_back(Sprite(i % 2 ? "twin" : "solo", 2, 2));
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  EXPECT_EQ(Sprite_Find("twin"), 1);  // the lower of equal names
  ASSERT_EQ(Sprite_AddEmpty(), 30);
  EXPECT_STREQ(Sprite_GetName(30), "__newsprite30");
  EXPECT_EQ(Sprite_Data(30)->m_name, Sprite_GetName(30));
  EXPECT_EQ(Sprite_Data(30)->m_frameCount, 0);
  EXPECT_TRUE(Sprite_Delete(30));
  EXPECT_FALSE(Sprite_Exists(30));
  EXPECT_FALSE(Sprite_Delete(30));
  EXPECT_FALSE(Sprite_Delete(-1));
  EXPECT_FALSE(Sprite_Delete(99));
  // The freed slot 30 is not reused: the table grows to 31, and an old index can't come to mean a
  // new sprite.
  EXPECT_EQ(Sprite_AddEmpty(), 31);
  EXPECT_STREQ(Sprite_GetName(31), "__newsprite31");
  EXPECT_EQ(Sprite_Find("__newsprite30"), -1);
  EXPECT_TRUE(Sprite_Delete(1));
  // With slot 1 gone, the lookup moves on to the next odd slot.
  EXPECT_EQ(Sprite_Find("twin"), 3);
}

TEST(SpriteChunk, AssigningASpriteToItselfKeepsIt) {
  CSprite* probe = SpriteTest_MaskSprite(4, 4, 0, 0, 0, 0, nullptr);
  SpriteTest_SetBitmaps(probe, 2, [](int f, int, int) { return f ? 0xFF00FF00u : 0xFFFF0000u; });
  // A copy that released the target's bitmaps before reading the source would lose both frames
  // here.
  probe->CopyFrom(probe);  // the record on its own
  EXPECT_EQ(probe->m_bitmapCount, 2);
  EXPECT_EQ(probe->m_bitmaps[1]->ScanLine(0)[0], 0xFF00FF00u);
  SpriteTest_Destroy(probe);

  GameDef g = SpriteTest_Game();
  g.sprites.push_back(Sprite("sprA", 4, 4, 2));
  g.sprites.push_back(std::nullopt);
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  const TPageEntry* first = Sprite_Data(0)->m_frameEntries[0];
  // The same entry pointer and the name must survive assigning the slot to itself.
  EXPECT_TRUE(Sprite_Assign(0, 0));
  EXPECT_EQ(Sprite_Data(0)->m_frameEntries[0], first);
  EXPECT_STREQ(Sprite_GetName(0), "sprA");
  // Onto an empty slot: a new record sharing the data file's frames.
  EXPECT_TRUE(Sprite_Assign(1, 0));
  ASSERT_TRUE(Sprite_Exists(1));
  EXPECT_EQ(Sprite_Data(1)->m_frameEntries[0], first);
  EXPECT_EQ(Sprite_Data(1)->m_index, 1);
  // The table has two slots, so target 2 is out of range: assigning fills an empty slot but
  // doesn't grow the table. Source -1 is refused too.
  EXPECT_FALSE(Sprite_Assign(2, 0));
  EXPECT_FALSE(Sprite_Assign(0, -1));
}

// Damaged sprite chunks are refused by the checks with a message; the
// readers never see them.
TEST(SpriteChunk, DamagedEntriesAreRefused) {
  GameDef g = SpriteTest_Game();
  SpriteDef s = Sprite("sprA", 17, 4, 2);
  s.precise = true;
  g.sprites.push_back(s);
  const std::vector<uint8_t> good = SpriteTest_Build(g);
  const uint32_t sprt = SpriteTest_Body(good, "SPRT");
  const uint32_t entry = SpriteTest_Entry(good, "SPRT", 0);
  // Two frames here, so the mask count follows 8 bytes of frame offsets.
  const uint32_t maskCount = entry + datafile::SPRT_FRAME_OFFSETS + 8;
  // Each case overwrites one 32-bit word of a good file and names a part of the message it must
  // cause. Width 0x40000000 is still positive as a signed number, but times the height of 4 it
  // makes 2^32 pixels, beyond 32 bits. 0xFFFFFFF0 reads as -16 and 0xFFFFFFFE as -2.
  struct Case {
    const char* name;
    uint32_t at, value;
    const char* expect;
  } cases[] = {
      {"entry in another chunk", sprt + 4, SpriteTest_Body(good, "TPAG") + 8, "outside its chunk"},
      {"frame count past the chunk", entry + datafile::SPRT_FRAMES, 100000, "outside its chunk"},
      {"masks past the chunk", maskCount, 3, "collision masks"},
      {"masks of a sprite without pixels", entry + datafile::SPRT_HEIGHT, 0, "without pixels"},
      {"masks too large to unpack", entry + datafile::SPRT_WIDTH, 0x40000000, "too large"},
      {"negative size", entry + datafile::SPRT_WIDTH, 0xFFFFFFF0u, "negative"},
      {"frame count below -1", entry + datafile::SPRT_FRAMES, 0xFFFFFFFEu, "negative"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that damage doesn't add up and hide which word was refused.
    std::vector<uint8_t> bytes = good;
    SpriteTest_Put(bytes, c.at, c.value);
    DataImage img;
    std::string error;
    // The checks run only on an image that opened. Either step may refuse the file, and the
    // message is read from the same string.
    bool ok = img.Open(bytes.data(), bytes.size(), &error) && DataCheck_All(img, &error);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
  }
}
