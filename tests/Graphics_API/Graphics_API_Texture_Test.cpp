/*
 * Checks the texture table, the device textures behind it and the images built into the program,
 * mostly by creating a texture and reading its record or pixels back. The fixture supplies a fresh
 * window and device for each test, so indices and stage bindings do not carry over. Table textures
 * are named by an index, while embedded and directly created ones are device pointers that the
 * test destroys itself. Pixel blocks read back are owned by the test and freed through
 * MemoryManager_Free. The glyph table test reads only constant data and needs no device.
 */
#include "Graphics_API/Graphics_API_Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Image/Image_Bitmap.h"
#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/MemoryManager.h"

using TextureTest = GraphicsDeviceTest;

// Follows one table slot from creation through freeing to reuse.
TEST_F(TextureTest, TableEntriesRecordSizeScalesAndSizeWord) {
  const int t = MakeTexture(40, 24, [](int, int) { return 0xFF102030u; });
  ASSERT_GE(t, 0);
  const TextureEntry* e = Texture_GetEntry(t);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->width, 40);
  EXPECT_EQ(e->height, 24);
  EXPECT_FLOAT_EQ(e->uScale, 1.0f / 40);
  EXPECT_FLOAT_EQ(e->vScale, 1.0f / 24);
  // The size word holds width - 1 in the low bits and height - 1 from bit 13 up: 40 x 24 gives 39
  // + 23 x 8192 = 188455.
  EXPECT_EQ(e->sizeWord, 39u | (23u << 13));
  EXPECT_FLOAT_EQ(Texture_GetTexelWidthScale(t), 1.0f);
  EXPECT_NE(Texture_GetDeviceTexture(t), nullptr);
  EXPECT_GT(Texture_TableSize(), t);
  Texture_Preload(t);
  Texture_SetPriority(t, 3);
  Texture_Preload(99999);  // outside the table: nothing
  Texture_Free(t);
  EXPECT_FALSE(Texture_Exists(t));
  EXPECT_EQ(Texture_GetDeviceTexture(t), nullptr);
  // A freed index still answers with the neutral scale of 1, so asking is allowed after the free.
  EXPECT_FLOAT_EQ(Texture_GetTexelWidthScale(t), 1.0f);
  // The lowest free slot is used again.
  EXPECT_EQ(MakeTexture(2, 2, [](int, int) { return 0u; }), t);
}

// Each refusal returns -1. A 2 x 2 texture needs 16 bytes, so 15 is one short, and 4097 is one
// past the largest size.
TEST_F(TextureTest, CreationRefusesWhatCannotBeMade) {
  EXPECT_EQ(Texture_CreateFromBitmap(nullptr), -1);
  uint32_t px[4] = {};
  EXPECT_EQ(Texture_CreateFromPixels(2, 2, px, 15), -1);  // too few bytes
  EXPECT_EQ(Texture_CreateFromPixels(0, 2, px, 16), -1);
  EXPECT_EQ(Texture_CreateFromPixels(2, 2, nullptr, 16), -1);
  EXPECT_EQ(Texture_GetMaxSize(), 4096);
  EXPECT_EQ(Texture_CreateBlank(4097, 2, 0, nullptr), -1);
  EXPECT_EQ(Texture_Add(nullptr, 2, 2), -1);
}

// The comparison is exact, with no tolerance, because texel words must pass through the device
// unchanged, alpha included.
TEST_F(TextureTest, BitmapTextureReadsBackRoundTrip) {
  CBitmap32* b = CBitmap32::CreateGradient(13, 7, 0x0000FF, 0xFF0000, 0);
  b->GetData()[5] = 0x40123456u;  // a half-transparent texel survives too
  const int t = Texture_CreateFromBitmap(b);
  ASSERT_GE(t, 0);
  uint32_t* back = Graphics_GetTexturePixels(t, 0, 0, 13, 7);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(back, back + 13 * 7), std::vector<uint32_t>(b->GetData(), b->GetData() + 13 * 7));
  MemoryManager_Free(back);

  // Clipped: the block keeps the asked size, zero outside the texture.
  uint32_t* part = Graphics_GetTexturePixels(t, 11, -1, 4, 3);
  // The block is 4 wide and starts at (11, -1), so texel (x, y) sits at (y + 1) * 4 + (x - 11);
  // (12, 1) is therefore part[9].
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part[0], 0u);                   // (11, -1) is outside
  EXPECT_EQ(part[4], b->ScanLine(0)[11]);   // (11, 0)
  EXPECT_EQ(part[5], b->ScanLine(0)[12]);
  EXPECT_EQ(part[6], 0u);                   // (13, 0) is outside
  EXPECT_EQ(part[9], b->ScanLine(1)[12]);
  MemoryManager_Free(part);
  // An empty rectangle and an unknown index both give null, so there is no block to free.
  EXPECT_EQ(Graphics_GetTexturePixels(t, 0, 0, 0, 5), nullptr);
  EXPECT_EQ(Graphics_GetTexturePixels(9999, 0, 0, 1, 1), nullptr);
  CBitmap32_Free(b);
}

// The asked 20 x 9 is rounded up to 32 x 16, and the texel scales tell how much of that is used:
// 20/32 = 0.625 across and 9/16 = 0.5625 down.
TEST_F(TextureTest, BlankTextureIsPowerOfTwoWithASystemCopy) {
  TextureEntry* rec = nullptr;
  const int t = Texture_CreateBlank(20, 9, 0, &rec);
  ASSERT_GE(t, 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->width, 32);
  EXPECT_EQ(rec->height, 16);
  EXPECT_EQ(rec->format, TEXTURE_FORMAT_BGRA8);
  EXPECT_FLOAT_EQ(Texture_GetTexelWidthScale(t), 20.0f / 32);
  EXPECT_FLOAT_EQ(Texture_GetTexelHeightScale(t), 9.0f / 16);
  ASSERT_NE(rec->systemCopy, nullptr);
  // Rows of the system copy are as wide as the rounded texture, 32 and not 20, so texel (5, 3) is
  // word 101.
  rec->systemCopy[3 * 32 + 5] = 0xFFABCDEFu;
  rec->systemCopy[3 * 32 + 6] = 0xFF000001u;  // outside the uploaded rectangle
  // Writing to the system copy changes nothing on the device until a rectangle is uploaded; a
  // rectangle starting at x 40, past the width of 32, is refused.
  EXPECT_TRUE(Texture_UpdateRect(rec, 5, 3, 1, 1));
  EXPECT_FALSE(Texture_UpdateRect(rec, 40, 3, 1, 1));
  uint32_t* back = Graphics_GetTexturePixels(t, 5, 3, 2, 1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back[0], 0xFFABCDEFu);
  EXPECT_EQ(back[1], 0u);  // blank until uploaded
  MemoryManager_Free(back);
}

// The entry refers to the very device texture it was given, so destroying that texture must also
// clear the slot, or the index would name something already gone.
TEST_F(TextureTest, AddWrapsAnExistingDeviceTexture) {
  const uint32_t px = 0xFF00FF00u;
  GraphicsTexture* dev = GraphicsTexture_Create(1, 1, &px);
  ASSERT_NE(dev, nullptr);
  const int t = Texture_Add(dev, 1, 1);
  EXPECT_EQ(Texture_GetDeviceTexture(t), dev);
  Texture_Destroy(dev);  // drops the entry with it
  EXPECT_FALSE(Texture_Exists(t));
}

TEST_F(TextureTest, TextureArgumentsNameIndicesOrPages) {
  const int t = MakeTexture(4, 4, [](int, int) { return 0u; });
  TPageEntry page{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(t)};
  const auto pageArg = reinterpret_cast<TextureArgument>(&page);
  // One integer carries either a table index or the address of a page entry. Addresses have to lie
  // above the largest index for the two to be told apart.
  ASSERT_GT(pageArg, TEXTURE_ARGUMENT_MAX_INDEX);
  EXPECT_EQ(TextureArgument_GetPage(pageArg), nullptr);  // not a known entry yet
  EXPECT_EQ(TextureArgument_GetIndex(pageArg), -1);
  TPage_Register(&page);
  EXPECT_EQ(TextureArgument_GetPage(pageArg), &page);
  EXPECT_EQ(TextureArgument_GetIndex(pageArg), t);
  EXPECT_EQ(TextureArgument_GetDeviceTexture(pageArg), Texture_GetDeviceTexture(t));
  EXPECT_EQ(TextureArgument_GetPage(t), nullptr);
  EXPECT_EQ(TextureArgument_GetIndex(t), t);
  EXPECT_EQ(TextureArgument_GetIndex(-1), -1);
  EXPECT_EQ(TextureArgument_GetDeviceTexture(-1), nullptr);
  // The entry lives on this test's stack, so it must be unregistered before the test returns.
  TPage_Unregister(&page);
  EXPECT_EQ(TextureArgument_GetPage(pageArg), nullptr);
}

TEST_F(TextureTest, StagesCountTextureSwitches) {
  GraphicsTexture* a = Texture_GetDeviceTexture(MakeTexture(1, 1, [](int, int) { return 0u; }));
  GraphicsTexture* b = Texture_GetDeviceTexture(MakeTexture(1, 1, [](int, int) { return 0u; }));
  // The counter is global and keeps running, so only its growth is checked: a on stage 1 and b on
  // stage 1 count, giving 2.
  const int64_t start = Graphics_TextureSwitches;
  Texture_SetStage(1, a);
  Texture_SetStage(2, a);  // the same texture on another stage is no switch
  Texture_SetStage(1, b);
  Texture_SetStage(9, b);  // no such stage
  EXPECT_EQ(Graphics_TextureSwitches - start, 2);
  EXPECT_EQ(Texture_GetStage(1), b);
  EXPECT_EQ(Texture_GetStage(2), a);
  Texture_SetStage(1, nullptr);
  EXPECT_EQ(Texture_GetStage(1), nullptr);
}

TEST_F(TextureTest, EmbeddedImagesAndTheirTable) {
  const uint8_t* table = Texture_EmbeddedTable();
  ASSERT_NE(table, nullptr);
  uint32_t count;
  // The table starts with its image count as a 32-bit word; memcpy reads it without needing the
  // bytes to be aligned.
  std::memcpy(&count, table, 4);
  EXPECT_EQ(count, 17u);
  struct Case {
    int n, width, height;
  } cases[] = {{0, 64, 64}, {1, 64, 64}, {14, 64, 64}, {15, 256, 128}, {16, 1024, 1024}};
  for (const Case& c : cases) {
    GraphicsTexture* t = Texture_CreateEmbedded(c.n);
    ASSERT_NE(t, nullptr) << c.n;
    EXPECT_EQ(t->width, c.width) << c.n;
    EXPECT_EQ(t->height, c.height) << c.n;
    // Decoded when first used, not before.
    EXPECT_EQ(t->name, 0u) << c.n;
    EXPECT_TRUE(GraphicsTexture_Ready(t)) << c.n;
    // An embedded image comes as a bare device texture with no table index, so Texture_Destroy
    // releases it, not Texture_Free.
    Texture_Destroy(t);
  }
  // Numbers outside the table, negative ones included, make nothing.
  for (int n : {-1, -17, 17, 1000}) EXPECT_EQ(Texture_CreateEmbedded(n), nullptr) << n;
}

TEST_F(TextureTest, ParticleShapesAreWhiteWithTheShapeInAlpha) {
  GraphicsTexture* disk = Texture_CreateEmbedded(2);  // shape 1, the disk
  ASSERT_NE(disk, nullptr);
  uint32_t* px = Graphics_ReadTexturePixels(disk, 0, 0, 64, 64);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[32 * 64 + 32], 0xFFFFFFFFu);       // centre: opaque white
  EXPECT_EQ(px[0] >> 24, 0u);                      // corner: clear
  // Colour stays white even where alpha is 0, so the shape is carried by alpha alone.
  EXPECT_EQ(px[0] & 0x00FFFFFFu, 0x00FFFFFFu);     // still white
  MemoryManager_Free(px);
  Texture_Destroy(disk);
}

// Each glyph holds left, top, width and height in that order, indexed by character code minus 32.
TEST(EmbeddedFont, GlyphTableFollowsTheRowsOfTheImage) {
  const auto& g = Texture_EmbeddedFontGlyphs;
  EXPECT_EQ(g[0][0], 255);  // the space is never drawn
  EXPECT_EQ(g[0][2], 7);
  EXPECT_EQ(g[64 - 32][3] + 2, 15);  // line height from the at sign
  // The space, code 32, is left out because its left of 255 fits no row. Code 136 has a row of its
  // own because its top is 103, not 104.
  struct Row {
    int first, last, top, height;
  } rows[] = {{33, 47, 2, 13}, {48, 63, 17, 13}, {64, 79, 32, 13}, {80, 95, 48, 15},
              {96, 111, 65, 14}, {112, 127, 81, 15}, {128, 135, 104, 13}, {136, 136, 103, 13}};
  for (const Row& r : rows)
    for (int c = r.first; c <= r.last; ++c) {
      SCOPED_TRACE(c);
      EXPECT_EQ(g[c - 32][1], r.top);
      EXPECT_EQ(g[c - 32][3], r.height);
      EXPECT_GE(g[c - 32][2], 4);
      EXPECT_LE(g[c - 32][2], 18);
      // Left plus width may reach 256 but not pass it, so no glyph runs over the right edge.
      EXPECT_LE(g[c - 32][0] + g[c - 32][2], 256);
      // The first glyph of a row has no left neighbour there; the previous code ends another row.
      if (c > r.first) {
        EXPECT_EQ(g[c - 32][0], g[c - 33][0] + g[c - 33][2]);  // side by side
      }
    }
}
