// Run-time fonts through FreeType and their glyph cache, on a real device.
#include "Font/Font_GlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Font/Font_Class.h"
#include "Platform/Platform_FreeType.h"
#include "Font_TestSupport.h"
#include "Font/Font_Text.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Platform/Console.h"

using namespace fonttest;

TEST(GlyphCacheSize, TextureSideAndCellCountFollowTheFaceSize) {
  // Line height 20 and advance 12: 262,144 / (24 x 16) = 682 cells of room.
  EXPECT_EQ(GlyphCache_ChooseSide(20, 12), 512);
  EXPECT_EQ(GlyphCache_CellCount(512, 512, 12, 20), 828);  // 36 x 23
  EXPECT_EQ(GlyphCache_ChooseSide(100, 200), 1024);        // 12 cells of room at 512, 49 at 1024
  EXPECT_EQ(GlyphCache_ChooseSide(300, 300), 2048);
  // The side stops at the largest texture; a face larger than that has no cell.
  EXPECT_EQ(GlyphCache_ChooseSide(3000, 6000), Texture_GetMaxSize());
  EXPECT_EQ(GlyphCache_CellCount(4096, 4096, 6000, 3000), 0);
  EXPECT_EQ(Texture_BytesPerPixel(TEXTURE_FORMAT_BGRA8), 4);
  EXPECT_EQ(Texture_BytesPerPixel(9), 2);
  EXPECT_EQ(Texture_BytesPerPixel(3), 1);
}

namespace {
class RunTimeFont : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    folder.Copy(kDejaVu, "DejaVuSans.ttf");
    dbg_csol.SetCapture(&console);
    dbg_csol.SetEchoToStdout(false);
  }
  void TearDown() override {
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    GraphicsDeviceTest::TearDown();
  }
  // The face's characters of 16 bits, counted by FreeType on its own.
  static int FaceCharacters(int size, int* lineHeight) {
    FT_Library lib;
    FT_Face face;
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, kDejaVu.c_str(), 0, &face);
    FT_Set_Char_Size(face, 0, size * 64, 0, 0);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    *lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);
    int n = 0;
    FT_UInt index;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index; c = FT_Get_Next_Char(face, c, &index)) n += c <= 0xFFFF;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return n;
  }
  std::vector<uint32_t> DrawFrame(void (*draw)(CFontCV*), CFontCV* font) {
    BeginBlackFrame();
    draw(font);
    GraphicsFlush();
    std::vector<uint32_t> s = ReadScreen();
    GraphicsDevice_EndFrame(false);
    return s;
  }
  TempFolder folder;
  std::string console;
};
}  // namespace

TEST_F(RunTimeFont, ReportsItsRangeClampedAndHoldsEveryCharacterOfTheFace) {
  CFontCV font;
  font.CreateFromFile("DejaVuSans.ttf", 12, true, false, -5, 400);
  EXPECT_EQ(console, "");
  EXPECT_STREQ(font.GetFaceName(), "DejaVuSans.ttf");
  EXPECT_EQ(font.GetFirst(), 0);
  EXPECT_EQ(font.GetLast(), 255);
  EXPECT_TRUE(font.GetBold());
  int lineHeight = 0;
  EXPECT_EQ(font.GetGlyphCount(), FaceCharacters(12, &lineHeight) + 1);  // and the made-up space
  EXPECT_EQ(font.GetLineHeight(nullptr), lineHeight);
  EXPECT_FLOAT_EQ(font.GetBorder(), 0.0f);
  EXPECT_EQ(font.GetPageEntry(), nullptr);
  EXPECT_TRUE(Texture_Exists(font.GetOwnTexture()));
  EXPECT_EQ(font.GetTexture(), font.GetOwnTexture());
  EXPECT_EQ(font.Cache().textureWidth, 512);
  // Characters beyond 255 are there all the same; none is resident yet.
  const FontGlyph* euro = font.GetGlyph(0);
  for (int i = 0; i < font.GetGlyphCount(); ++i)
    if (font.GetGlyph(i)->character == 0x20AC) euro = font.GetGlyph(i);
  ASSERT_EQ(euro->character, 0x20AC);
  EXPECT_EQ(euro->x, -1);
  EXPECT_GT(font.GlyphAdvance(0x20AC), 0);
  EXPECT_EQ(euro->x, -1);  // measuring renders nothing
}

TEST_F(RunTimeFont, BadFilesGiveTheirMessagesAndAFontWithoutGlyphs) {
  folder.Write("junk.ttf", std::string(4096, 'x'));  // no font format starts so
  struct Case {
    const char* file;
    int size;
    const char* message;
  } cases[] = {
      {"missing.ttf", 12, "FreeType :: unable to find font file missing.ttf\n"},
      {"junk.ttf", 12, "FreeType :: error = 00000002(2) :: Unable to open font file junk.ttf\n"},
      {"DejaVuSans.ttf", 3000,
       "FreeType :: font DejaVuSans.ttf at size 3000 does not fit the glyph cache (4096 x 4096 texture)\n"},
  };
  for (const Case& c : cases) {
    console.clear();
    CFontCV font;
    font.CreateFromFile(c.file, c.size, false, false, 32, 127);
    EXPECT_EQ(console, c.message);
    EXPECT_EQ(font.GetGlyphCount(), 0) << c.file;
    EXPECT_EQ(font.GetOwnTexture(), -1);
    EXPECT_EQ(font.FindGlyph('A'), nullptr);
    uint16_t text[] = {'A', 'B', 0};
    EXPECT_EQ(font.TextWidth(text), 0);
    font.Draw(0, 0, text, 0xFFFFFF, 1.0f);  // draws nothing, fails nothing
    EXPECT_EQ(font.GetFirst(), 32);
  }
}

TEST_F(RunTimeFont, CellsAreLaidOutRowByRowFromTheCorner) {
  CFontCV font;
  font.CreateFromFile("DejaVuSans.ttf", 12, false, false, 32, 127);
  const GlyphCache& cache = font.Cache();
  ASSERT_GT(cache.cellCount, 0);
  EXPECT_EQ(cache.cellCount, GlyphCache_CellCount(512, 512, cache.cellWidth, cache.cellHeight));
  int x = 2, y = 2, n = 0;
  const GlyphCell* last = nullptr;
  for (const GlyphCell* c = cache.head; c; c = c->next, ++n) {
    EXPECT_EQ(c->x, x);
    EXPECT_EQ(c->y, y);
    EXPECT_LE(c->x + cache.cellWidth, 512);
    EXPECT_LE(c->y + cache.cellHeight, 512);
    EXPECT_EQ(c->glyph, nullptr);
    x += cache.cellWidth + 2;
    if (x > 512 - cache.cellWidth) x = 2, y += cache.cellHeight + 2;
    last = c;
  }
  EXPECT_EQ(n, cache.cellCount);
  EXPECT_EQ(last, cache.tail);
}

TEST_F(RunTimeFont, CellsAreRecycledInTheOrderTheyWereLoaded) {
  CFontCV font;
  font.CreateFromFile("DejaVuSans.ttf", 12, false, false, 32, 127);
  // A small cache of its own over the font's face.
  GlyphCache cache;
  ASSERT_TRUE(cache.Init(64, 64, font.Cache().face));
  const int cells = cache.cellCount;
  ASSERT_GE(cells, 3);
  ASSERT_LT(cells, 20);
  std::vector<const GlyphCell*> layout;
  for (const GlyphCell* c = cache.head; c; c = c->next) layout.push_back(c);

  std::vector<FontGlyph> glyphs(static_cast<size_t>(cells) + 1);
  for (size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = FontGlyph{uint16_t('A' + i), -1, -1, 8, 10, 9, 0, 0};
  // The first glyph goes into the last cell of the layout, the next into the
  // one before it, and so on.
  for (int i = 0; i < cells; ++i) {
    const GlyphCell* c = cache.LoadGlyph(&glyphs[size_t(i)], Graphics_FrameNumber);
    EXPECT_EQ(c, layout[size_t(cells - 1 - i)]);
    EXPECT_EQ(glyphs[size_t(i)].x, c->x);
    EXPECT_EQ(glyphs[size_t(i)].y, c->y);
    EXPECT_EQ(cache.head, c);
  }
  // Full: the earliest load is recycled and its glyph leaves the cache.
  const GlyphCell* recycled = cache.LoadGlyph(&glyphs[size_t(cells)], Graphics_FrameNumber);
  EXPECT_EQ(recycled, layout[size_t(cells - 1)]);
  EXPECT_EQ(glyphs[0].x, -1);
  EXPECT_EQ(glyphs[0].y, -1);
  // Looked up again, it is rendered again into the cell now at the tail:
  // the second one loaded.
  EXPECT_EQ(cache.LoadGlyph(&glyphs[0], Graphics_FrameNumber), layout[size_t(cells - 2)]);
  EXPECT_EQ(glyphs[1].x, -1);
  // The rendered pixels are white with coverage in alpha.
  const TextureEntry* t = Texture_GetEntry(cache.texture);
  ASSERT_NE(t, nullptr);
  uint32_t opaque = 0;
  for (int yy = 0; yy < cache.cellHeight; ++yy)
    for (int xx = 0; xx < cache.cellWidth; ++xx) {
      const uint32_t p = t->systemCopy[size_t(glyphs[0].y + yy) * size_t(t->width) + size_t(glyphs[0].x + xx)];
      EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
      opaque += (p >> 24) > 128;
    }
  EXPECT_GT(opaque, 10u);  // an "A" covers pixels
  Texture_Free(cache.texture);
  cache.Free();
}

TEST_F(RunTimeFont, LookupsLoadOnceAndOnlyStampAfterwards) {
  CFontCV font;
  font.CreateFromFile("DejaVuSans.ttf", 12, false, false, 32, 127);
  const GlyphCell* head = font.Cache().head;
  FontGlyph* a = font.FindGlyph('A');
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->x, -1);
  const GlyphCell* cell = font.Cache().head;
  EXPECT_NE(cell, head);
  EXPECT_EQ(cell->glyph, a);
  EXPECT_EQ(cell->lastUse, int32_t(Graphics_FrameNumber));
  FontGlyph* b = font.FindGlyph('B');
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  GraphicsDevice_EndFrame(false);  // the next frame
  EXPECT_EQ(font.FindGlyph('A'), a);
  EXPECT_EQ(font.Cache().head->glyph, b);  // a lookup moves no cell
  EXPECT_EQ(cell->lastUse, int32_t(Graphics_FrameNumber));
}

TEST_F(RunTimeFont, AFrameThatNeedsMoreGlyphsThanCellsStillDrawsEveryGlyph) {
  CFontCV font;
  font.CreateFromFile("DejaVuSans.ttf", 60, false, false, 32, 127);
  ASSERT_GT(font.Cache().cellCount, 0);
  ASSERT_LT(font.Cache().cellCount, 60);
  static std::vector<uint16_t> others;
  others.clear();
  for (uint16_t c = 'a'; c <= 'z'; ++c) others.push_back(c);
  for (uint16_t c = '0'; c <= '9'; ++c) others.push_back(c);
  for (uint16_t c = 'B'; c <= 'Z'; ++c) others.push_back(c);
  others.push_back(0);
  ASSERT_GT(int(others.size()) - 1, font.Cache().cellCount);
  static const uint16_t a[] = {'A', 0};
  auto onlyA = [](CFontCV* f) { f->Draw(4, -6, a, 0xFFFFFF, 1.0f); };
  // "A" is queued first; the many glyphs after it recycle its cell in the
  // same frame, which must draw the queued "A" before its pixels go.
  auto crowded = [](CFontCV* f) {
    f->Draw(4, -6, a, 0xFFFFFF, 1.0f);
    f->Draw(200, 200, others.data(), 0xFFFFFF, 1.0f);
  };
  const std::vector<uint32_t> expected = DrawFrame(onlyA, &font);
  const FontGlyph* glyphA = font.FindGlyph('A');
  const int64_t callsBefore = Graphics_DrawCalls;
  const std::vector<uint32_t> got = DrawFrame(crowded, &font);
  EXPECT_GT(Graphics_DrawCalls - callsBefore, 1);
  EXPECT_EQ(got, expected);
  int lit = 0;
  for (uint32_t p : got) lit += (p & 0xFF) > 128;
  EXPECT_GT(lit, 50);  // the "A" is there
  EXPECT_EQ(glyphA->x, -1) << "the cell of \"A\" went to another glyph";
}
