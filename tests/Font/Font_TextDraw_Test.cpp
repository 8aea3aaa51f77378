// Text drawn on a real device: the vertices a glyph becomes, and golden
// images of the default font, a data-file font and a run-time font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Font/Font_TestSupport.h"
#include "Font/Font_Text.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Platform/Console.h"
#include "Sprite/Sprite_Main.h"
#include "Data/Data_ChunkFormat.h"

using namespace fonttest;

namespace {
// Golden images of the text layer live beside its tests.
void ExpectTextGolden(const std::string& name, const std::vector<uint32_t>& pixels, int w, int h) {
  ExpectMatchesGolden(name, pixels, w, h, 2, "Font/golden");
}

// The six vertices of the two triangles of the glyph written last into the
// open batch (a quad of four).
const Vertex24* LastGlyph(GraphicsTexture* texture) {
  auto* next = static_cast<Vertex24*>(VertexBatch_AllocQuads(texture, 24, 1));
  Graphics_ReturnVerts(4);
  static Vertex24 six[6];
  static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
  for (int k = 0; k < 6; ++k) six[k] = next[kCorner[k] - 4];
  return six;
}

class TextDraw : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    Font_Init();
  }
  void TearDown() override {
    Font_Reset();
    Sprite_Reset();
    TexturePage_Free();
    DataFile_Release();
    GraphicsDeviceTest::TearDown();
  }
  std::vector<uint32_t> Finish() {
    GraphicsFlush();
    std::vector<uint32_t> s = ReadScreen();
    GraphicsDevice_EndFrame(false);
    return s;
  }
};
}  // namespace

TEST_F(TextDraw, DefaultFontGlyphsGoStraightIntoTheBatchWithTheirBorder) {
  CFontCV* f = Text_GetDefaultFont();
  const TextureEntry* t = Texture_GetEntry(f->GetPageEntry()->tp);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->usedWidth, 256);
  EXPECT_EQ(t->usedHeight, 128);
  const uint8_t* g = Texture_EmbeddedFontGlyphs['A' - 32];
  const uint16_t a[] = {'A', 0};
  BeginBlackFrame();
  struct Case {
    float alpha;
    uint32_t colour;
  } cases[] = {{1.5f, 0xFFFF0000u}, {-0.2f, 0x00FF0000u}, {0.5f, 0x7FFF0000u}, {NAN, 0x00FF0000u}};
  for (const Case& c : cases) {
    f->Draw(10, 20, a, 0x0000FF, c.alpha);  // red
    const Vertex24* v = LastGlyph(t->texture);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].colour, c.colour) << c.alpha;
  }
  const Vertex24* v = LastGlyph(t->texture);
  // Top-left, top-right, bottom-right, bottom-right, bottom-left, top-left,
  // half a pixel beyond the glyph on every side, never rounded.
  EXPECT_FLOAT_EQ(v[0].x, 9.5f);
  EXPECT_FLOAT_EQ(v[0].y, 19.5f);
  EXPECT_FLOAT_EQ(v[1].x, 10.5f + g[2]);
  EXPECT_FLOAT_EQ(v[2].y, 20.5f + g[3]);
  EXPECT_FLOAT_EQ(v[4].x, 9.5f);
  EXPECT_EQ(std::memcmp(&v[2], &v[3], sizeof(Vertex24)), 0);
  EXPECT_EQ(std::memcmp(&v[0], &v[5], sizeof(Vertex24)), 0);
  EXPECT_FLOAT_EQ(v[0].u, (g[0] - 0.5f) / 256.0f);
  EXPECT_FLOAT_EQ(v[0].v, (g[1] - 0.5f) / 128.0f);
  EXPECT_FLOAT_EQ(v[2].u, (g[0] + g[2] + 0.5f) / 256.0f);
  EXPECT_FLOAT_EQ(v[0].z, Graphics_Depth2D);

  // A tiny angle takes the unrotated path: the same vertices.
  f->DrawTransformed(10, 20, a, 1, 1, 0.0f, 0x0000FF, 1.0f);
  Vertex24 flat[6];
  std::memcpy(flat, LastGlyph(t->texture), sizeof flat);
  f->DrawTransformed(10, 20, a, 1, 1, 0.0005f, 0x0000FF, 1.0f);
  EXPECT_EQ(std::memcmp(flat, LastGlyph(t->texture), sizeof flat), 0);
  f->DrawTransformed(10, 20, a, 1, 1, 0.002f, 0x0000FF, 1.0f);
  EXPECT_NE(std::memcmp(flat, LastGlyph(t->texture), sizeof flat), 0);

  // Corner ids mark the corners in the low bits of red and blue.
  Graphics_EnableCornerId(true);
  f->Draw(10, 20, a, 0xFFFFFF, 1.0f);
  v = LastGlyph(t->texture);
  EXPECT_EQ(v[0].colour, 0xFFFEFFFEu);
  EXPECT_EQ(v[1].colour, 0xFFFEFFFFu);
  EXPECT_EQ(v[2].colour, 0xFFFFFFFEu);
  EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
  Graphics_EnableCornerId(false);
  GraphicsDevice_EndFrame(false);
}

TEST_F(TextDraw, TurnedGlyphsFollowTheirEdges) {
  CFontCV* f = Text_GetDefaultFont();
  GraphicsTexture* tex = Texture_GetDeviceTexture(f->GetPageEntry()->tp);
  const uint8_t* g = Texture_EmbeddedFontGlyphs['H' - 32];
  const uint16_t line[] = {'H', 'H', 0};
  BeginBlackFrame();
  f->DrawTransformed(30, 30, line, 2, 1, 90, 0xFFFFFF, 1);
  const Vertex24* v = LastGlyph(tex);
  // A quarter turn counter-clockwise: the second glyph sits 2 x shift up
  // the screen, its top edge runs upwards, its side to the right.
  const float e = 0.5f, up = 2.0f * g[2];
  EXPECT_NEAR(v[0].x, 30 - e, 1e-4);
  EXPECT_NEAR(v[0].y, 30 - up - e, 1e-4);
  EXPECT_NEAR(v[1].y, 30 - up - 2.0f * g[2] - e, 1e-4);
  EXPECT_NEAR(v[2].x, 30 + g[3] + e, 1e-4);
  GraphicsDevice_EndFrame(false);
}

TEST_F(TextDraw, GoldenOfTheDefaultADataFileAndARunTimeFont) {
  vxbuilder::GameDef game;
  game.header.name = "text";
  vxbuilder::FontDef page;
  page.name = "fntPage";
  page.face = "DejaVu Sans";
  page.size = 8;
  page.first = 32;
  page.last = 127;
  std::string error;
  ASSERT_TRUE(vxbuilder::Builder_RenderFont(kDejaVu, 1, &page, &error)) << error;
  game.fonts.push_back(page);
  LoadGame(game);
  TempFolder folder;
  folder.Copy(kDejaVu, "DejaVuSans.ttf");
  const int runTime = Font_AddFromFile("DejaVuSans.ttf", 14, false, false, 32, 127);
  ASSERT_EQ(Font_Find("fntPage"), 0);
  ASSERT_GT(Font_Data(runTime)->GetGlyphCount(), 1);

  BeginBlackFrame();
  Text_SetFont(-1);
  Text_Draw(2, 1, "Hi 5!#\\#ok", -1, -1, 0xFFFFFF, 1);
  Text_SetFont(0);
  Text_Draw(2, 32, "Ag&jy", -1, -1, 0x00FFFF, 1);  // yellow
  Text_SetFont(runTime);
  Text_Draw(2, 44, "Qwj", -1, -1, 0xFFFF00, 1);  // cyan
  const std::vector<uint32_t> s = Finish();
  ExpectTextGolden("text_fonts", s, kWidth, kHeight);
}

TEST_F(TextDraw, GoldenOfColouredAlignedAndTurnedText) {
  TempFolder folder;
  folder.Copy(kDejaVu, "DejaVuSans.ttf");
  const int runTime = Font_AddFromFile("DejaVuSans.ttf", 12, false, false, 32, 127);
  BeginBlackFrame();
  Text_SetHAlign(1);
  Text_DrawColour(32, 2, "RGB#RGB", -1, -1, 0x0000FF, 0xFF0000, 0xFF0000, 0x00FF00, 1);
  Text_SetHAlign(0);
  Text_SetVAlign(2);
  Text_DrawTransformed(22, 62, "Up", -1, -1, 1, 1, 90, 0xFFFFFF, 1);
  Text_SetFont(runTime);
  Text_SetVAlign(0);
  Text_DrawTransformedColour(24, 40, "turn", -1, -1, 1, 1, 20, 0xFFFFFF, 0xFFFFFF, 0x00FFFF, 0x00FFFF, 0.75f);
  const std::vector<uint32_t> s = Finish();
  ExpectTextGolden("text_transformed", s, kWidth, kHeight);
}

TEST_F(TextDraw, SpriteFontDrawsItsFramesThroughTheSpriteArea) {
  vxbuilder::GameDef game;
  game.header.name = "sprite font";
  vxbuilder::SpriteDef spr;
  spr.name = "sprLetters";
  // Five 4 x 6 frames: red, green, blue, white, white (RGBA words).
  const uint32_t colours[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFFFFFFFF};
  for (uint32_t c : colours) spr.frames.push_back(vxbuilder::Image::Blank(4, 6, c));
  spr.originX = 0;
  game.sprites.push_back(spr);
  LoadGame(game);
  const int font = Font_AddFromSpriteExt(Sprite_Find("sprLetters"), "ABC", true, 1);
  CFontCV* f = Font_Data(font);
  ASSERT_EQ(f->GetGlyphCount(), 4);  // A, B, C and an added space
  EXPECT_EQ(f->GetFirst(), 32);
  EXPECT_EQ(f->GetLast(), 36);
  EXPECT_EQ(f->GlyphAdvance('A'), 5);  // separation 1 + the frame's width 4
  EXPECT_EQ(f->GlyphAdvance(' '), 5);

  Graphics_SetVisibleRect(0, 0, kWidth - 1, kHeight - 1);  // sprites are culled by it
  BeginBlackFrame();
  Text_SetFont(font);
  Text_Draw(2, 3, "AB CA", -1, -1, 0xFFFFFF, 1);
  const std::vector<uint32_t> s = Finish();
  // A at 2..5, B at 7..10, the space advances 5, C at 17..20, A at 22..25.
  EXPECT_EQ(Pixel(s, 2, 3), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s, 5, 8), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s, 6, 5), 0xFF000000u);  // the separation
  EXPECT_EQ(Pixel(s, 8, 5), 0xFF00FF00u);
  EXPECT_EQ(Pixel(s, 13, 5), 0xFF000000u);  // the space draws nothing
  EXPECT_EQ(Pixel(s, 18, 5), 0xFF0000FFu);
  EXPECT_EQ(Pixel(s, 23, 5), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s, 3, 9), 0xFF000000u);  // below the 6 rows
}

namespace {
// The byte offset of a table's record in a TrueType file's table directory.
size_t TableRecord(const std::string& font, const char* tag) {
  const size_t count = size_t(uint8_t(font[4])) << 8 | uint8_t(font[5]);
  for (size_t i = 0; i < count; ++i)
    if (font.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
  return 0;
}
uint32_t BigEndian(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint8_t(b[at + 3]);
}
}  // namespace

// Damaged copies of a real font: one that cannot be opened, or whose glyphs
// none can be read, is refused (-1) with a message naming the file; one whose
// glyphs fail one by one is added, draws the glyphs it has and says so once.
TEST_F(TextDraw, DamagedFontFilesAreRefusedOrReported) {
  std::ifstream in(kDejaVu, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t glyf = TableRecord(whole, "glyf");
  ASSERT_GT(glyf, 0u);
  const uint32_t glyfAt = BigEndian(whole, glyf + 8), glyfSize = BigEndian(whole, glyf + 12);
  std::string noGlyphs = whole;  // the glyph table's size cut to 12 bytes: every glyph reads as empty
  noGlyphs[glyf + 12] = noGlyphs[glyf + 13] = noGlyphs[glyf + 14] = 0, noGlyphs[glyf + 15] = 12;
  std::string smudged = whole;  // the middle fifth of the glyph table overwritten
  std::fill(smudged.begin() + glyfAt + glyfSize * 2 / 5, smudged.begin() + glyfAt + glyfSize * 3 / 5, '\xFF');
  const struct {
    const char* what;
    std::string bytes;
    bool added;
    const char* message;
  } cases[] = {
      {"cut to half", whole.substr(0, whole.size() / 2), false, "Font file damaged.ttf cannot be read"},
      {"cut to 12 bytes", whole.substr(0, 12), false, "Font file damaged.ttf cannot be read"},
      {"no glyph data", noGlyphs, false, "Font file damaged.ttf is damaged: none of its"},
      {"smudged glyphs", smudged, true, "glyphs cannot be read and draw as nothing"},
      {"whole", whole, true, nullptr},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("damaged.ttf", c.bytes);
    std::string log;
    rel_csol.SetCapture(&log);
    const int index = Font_AddFromFile("damaged.ttf", 14, false, false, 32, 127);
    rel_csol.SetCapture(nullptr);
    if (!c.message) {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_NE(log.find(c.message), std::string::npos) << log;
      EXPECT_EQ(log.find('\n'), log.size() - 1) << "one message: " << log;
    }
    if (!c.added) {
      EXPECT_EQ(index, -1);
      continue;
    }
    ASSERT_GE(index, 0);
    const FontGlyph* a = Font_Data(index)->FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->width, 0) << "a glyph it has";
  }
}

// A font whose glyphs read at its load but do not all render: a copy of a
// real one whose units are made 128 times larger (the line and the advance
// kept small), so that at size 400 a capital's outline is too large to
// rasterise while a full stop renders. It is added without a word, draws the
// glyphs that render, and says once, naming the file, that one does not.
TEST_F(TextDraw, AFontWhoseGlyphsFailToRenderDrawsTheOthersAndSaysSoOnce) {
  std::ifstream in(kDejaVu, std::ios::binary);
  std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t head = TableRecord(font, "head"), hhea = TableRecord(font, "hhea");
  ASSERT_GT(head, 0u);
  ASSERT_GT(hhea, 0u);
  auto put16 = [&](size_t at, uint16_t v) { font[at] = char(v >> 8), font[at + 1] = char(v & 0xFF); };
  put16(BigEndian(font, head + 8) + 18, 16);  // units per em
  const size_t h = BigEndian(font, hhea + 8);
  put16(h + 4, 1), put16(h + 6, 0), put16(h + 8, 0), put16(h + 10, 1);  // ascender, descender, gap, widest advance
  TempFolder folder;
  folder.Write("huge.ttf", font);
  std::string log;
  rel_csol.SetCapture(&log);
  const int index = Font_AddFromFile("huge.ttf", 400, false, false, 32, 127);
  const std::string atLoad = log;
  BeginBlackFrame();
  Text_SetFont(index);
  Text_Draw(0, 0, "A.", -1, -1, 0xFFFFFF, 1);
  Text_Draw(0, 0, "BA", -1, -1, 0xFFFFFF, 1);
  Finish();
  rel_csol.SetCapture(nullptr);
  ASSERT_GE(index, 0) << atLoad;
  EXPECT_EQ(atLoad, "");
  EXPECT_EQ(log, "Font file huge.ttf is damaged: glyph U+0041 cannot be drawn; it and any other such glyph draw as "
                 "nothing\n");
  // The cells: the full stop's holds its pixels, the capitals' stay clear.
  CFontCV* f = Font_Data(index);
  auto inked = [&](uint16_t c) {
    const FontGlyph* g = f->FindGlyph(c);
    const GlyphCache& cache = f->Cache();
    int n = 0;
    for (int y = 0; g && g->x >= 0 && y < cache.cellHeight; ++y)
      for (int x = 0; x < cache.cellWidth; ++x)
        n += (cache.textureRecord->systemCopy[size_t(g->y + y) * cache.textureWidth + g->x + x] >> 24) != 0;
    return n;
  };
  EXPECT_GT(inked('.'), 0);
  EXPECT_EQ(inked('A'), 0);
  EXPECT_EQ(inked('B'), 0);
}
