// Text drawn on a real device: the vertices a glyph becomes, and golden
// images of the default font, a data-file font and a run-time font.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Font/Font_TestSupport.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Run/Run_ChunkFormat.h"

using namespace fonttest;

namespace {
// Golden images of the text layer live beside its tests.
void ExpectTextGolden(const std::string& name, const std::vector<uint32_t>& pixels, int w, int h) {
  ExpectMatchesGolden("../../Graphics/golden/" + name, pixels, w, h);
}

// The six vertices of the glyph written last into the open batch.
const Vertex24* LastGlyph(GraphicsTexture* texture) {
  auto* next = static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, texture, 24, 1));
  Graphics_ReturnVerts(1);
  return next - 6;
}

// Until the texture pages have a reader, the test makes each page's texture
// and points the page entries at it, as loading will.
void MakePageTextures() {
  using namespace datafile;
  const DataImage& img = DataFile_Image();
  const DataChunk* txtr = img.Find(TAG_TXTR);
  const DataChunk* tpag = img.Find(TAG_TPAG);
  ASSERT_TRUE(txtr && tpag);
  std::vector<int> index;
  for (uint32_t i = 0; i < img.U32(txtr->body); ++i) {
    const uint32_t e = img.U32(txtr->body + 4 + 4 * i);
    int w = 0, h = 0;
    uint8_t* rgba = PNG_Load(DataFileBase + img.U32(e + TXTR_DATA), img.U32(e + TXTR_SIZE), &w, &h);
    ASSERT_NE(rgba, nullptr);
    std::vector<uint32_t> argb(size_t(w) * h);
    Image_RGBAToARGB(rgba, argb.data(), argb.size());
    PNG_Free(rgba);
    index.push_back(Texture_CreateFromPixels(w, h, argb.data(), argb.size() * 4));
  }
  for (uint32_t i = 0; i < img.U32(tpag->body); ++i) {
    auto* e = const_cast<TPageEntry*>(reinterpret_cast<const TPageEntry*>(DataFileBase + img.U32(tpag->body + 4 + 4 * i)));
    e->tp = static_cast<int16_t>(index[size_t(e->tp)]);
  }
}

class TextDraw : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    Font_Init();
  }
  void TearDown() override {
    Text_Reset();
    Font_Free();
    DataFile_Release();
    GraphicsDeviceTest::TearDown();
  }
  std::vector<uint32_t> Finish() {
    GraphicsFlush();
    std::vector<uint32_t> s = ReadScreen();
    Graphics_EndFrame(false);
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
  Graphics_CornerIdEnabled = true;
  f->Draw(10, 20, a, 0xFFFFFF, 1.0f);
  v = LastGlyph(t->texture);
  EXPECT_EQ(v[0].colour, 0xFFFEFFFEu);
  EXPECT_EQ(v[1].colour, 0xFFFEFFFFu);
  EXPECT_EQ(v[2].colour, 0xFFFFFFFEu);
  EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
  Graphics_CornerIdEnabled = false;
  Graphics_EndFrame(false);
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
  Graphics_EndFrame(false);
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
  MakePageTextures();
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
