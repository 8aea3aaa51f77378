// The font table, the FONT chunk's page fonts, the character table and
// sprite fonts.
#include "Font/Font_Main.h"

#include <gtest/gtest.h>

#include "Code/Code_Constant.h"
#include "Font/Font_Class.h"
#include "Font_TestSupport.h"
#include "Data/Data_ChunkFormat.h"

using namespace fonttest;

namespace {
vxbuilder::GameDef FontGame() {
  vxbuilder::GameDef g;
  g.header.name = "fonts";
  vxbuilder::FontDef f;
  f.name = "fntMain";
  f.face = "Sans";
  f.size = 14;
  f.bold = true;
  f.first = 65;
  f.last = 90;
  f.xscale = 2.0f;
  f.image = vxbuilder::Image::Blank(32, 16, 0xFFFFFFFF);
  f.glyphs = {{'C', 16, 0, 8, 9, 10, 1}, {'A', 0, 0, 7, 12, 8, 0}, {'B', 8, 0, 6, 11, 7, -1}};
  g.fonts.push_back(f);
  g.fonts.push_back(std::nullopt);
  vxbuilder::FontDef other = f;
  other.name = "fntOther";
  other.face = std::nullopt;
  g.fonts.push_back(other);
  return g;
}

class FontTable : public testing::Test {
 protected:
  void SetUp() override { Font_Init(); }
  void TearDown() override {
    Code_Constant_SetResourceFinder(RESOURCE_FONT, nullptr);
    Font_Reset();
    DataFile_Release();
  }
};
}  // namespace

TEST_F(FontTable, PageFontsAreReadFromTheChunk) {
  LoadGame(FontGame());
  ASSERT_EQ(Font_Count(), 3);
  EXPECT_TRUE(Font_Exists(0));
  EXPECT_FALSE(Font_Exists(1));  // an empty slot
  EXPECT_EQ(Font_Data(1), nullptr);
  EXPECT_STREQ(Font_GetName(0), "fntMain");
  EXPECT_STREQ(Font_GetName(1), "<undefined>");
  EXPECT_EQ(Font_Find("fntOther"), 2);
  EXPECT_EQ(Font_Find("FNTMAIN"), -1);  // case counts
  // Names of fonts are resources: asset_get_index, asset_get_type and a
  // font name in interpreted code find them.
  EXPECT_EQ(Code_Constant_FindResource(RESOURCE_FONT, "fntOther"), 2);
  ScriptValue index = Value_MakeUndefined();
  ASSERT_TRUE(Code_Constant_ResolveName("fntOther", &index));
  EXPECT_EQ(index.real, 2);

  CFontCV* f = Font_Data(0);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->GetFaceName(), "Sans");
  EXPECT_EQ(Font_Data(2)->GetFaceName(), nullptr);
  EXPECT_EQ(f->GetSize(), 14);
  EXPECT_TRUE(f->GetBold());
  EXPECT_FALSE(f->GetItalic());
  EXPECT_EQ(f->GetFirst(), 65);
  EXPECT_EQ(f->GetLast(), 90);
  EXPECT_FLOAT_EQ(f->GetXScale(), 2.0f);
  EXPECT_FLOAT_EQ(f->GetBorder(), 0.5f);
  EXPECT_EQ(f->GetLineHeight(nullptr), 12);  // the tallest glyph
  ASSERT_EQ(f->GetGlyphCount(), 3);
  ASSERT_NE(f->FindGlyph('B'), nullptr);
  EXPECT_EQ(f->FindGlyph('B')->offset, -1);
  EXPECT_EQ(f->FindGlyph('D'), nullptr);  // not in the glyph table
  EXPECT_EQ(f->GlyphAdvance('C'), 10);
  EXPECT_EQ(f->GlyphAdvance('D'), 0);
  uint16_t abc[] = {'A', 'B', 'C', 'x', 0};
  EXPECT_EQ(f->TextWidth(abc), 25);
  // The texture argument is the page entry in the data file.
  ASSERT_NE(f->GetPageEntry(), nullptr);
  EXPECT_EQ(f->GetTexture(), reinterpret_cast<intptr_t>(f->GetPageEntry()));
  EXPECT_EQ(f->GetPageEntry()->w, 32);
}

TEST_F(FontTable, TheCharacterTableIsBoundedAndAnswersQuestionMarksWithoutAChunk) {
  // No FONT chunk yet.
  EXPECT_EQ(Font_CharTableEntry(65), '?');
  vxbuilder::GameDef g = FontGame();
  g.charTable[200] = 0x263A;
  LoadGame(g);
  struct Case {
    int index;
    uint16_t code;
  } cases[] = {{0, 0}, {65, 'A'}, {127, 127}, {128, '?'}, {200, 0x263A}, {255, '?'}, {256, '?'}, {-1, '?'},
               {100000, '?'}};
  for (const Case& c : cases) EXPECT_EQ(Font_CharTableEntry(c.index), c.code) << c.index;
}

TEST_F(FontTable, AddsAppendAndNameTheirSlotsAndDeletedSlotsStayEmpty) {
  InstallSprites();
  Sprites() = {Sprite{}};
  EXPECT_EQ(Font_AddFromSpriteExt(0, "a", false, 0), 0);
  EXPECT_EQ(Font_AddFromSpriteExt(0, "b", false, 0), 1);
  EXPECT_STREQ(Font_GetName(0), "__newfont0");
  EXPECT_STREQ(Font_GetName(1), "__newfont1");
  EXPECT_TRUE(Font_Delete(0));
  EXPECT_FALSE(Font_Delete(0));
  EXPECT_FALSE(Font_Delete(7));
  EXPECT_EQ(Font_Find("__newfont0"), -1);
  EXPECT_EQ(Font_AddFromSpriteExt(0, "c", false, 0), 2);  // appended, slot 0 stays empty
  EXPECT_FALSE(Font_Exists(0));

  // Replacing keeps the slot's name; an empty slot inside the table counts.
  EXPECT_TRUE(Font_ReplaceFromSpriteExt(1, 0, "xyz", false, 0));
  EXPECT_STREQ(Font_GetName(1), "__newfont1");
  EXPECT_NE(Font_Data(1)->FindGlyph('x'), nullptr);
  EXPECT_TRUE(Font_ReplaceFromSpriteExt(0, 0, "q", false, 0));
  EXPECT_TRUE(Font_Exists(0));
  EXPECT_FALSE(Font_ReplaceFromSpriteExt(3, 0, "q", false, 0));
  EXPECT_FALSE(Font_ReplaceFromSprite(-1, 0, 65, false, 0));
  EXPECT_EQ(Font_Count(), 3);
}

TEST_F(FontTable, SpriteFontOfThreeCharactersOnFiveFramesGetsAnAddedSpace) {
  InstallSprites();
  Sprites() = {Sprite{8, 10, 5, false, {}, {{1, 0, 6, 10}, {0, 0, 8, 10}, {2, 1, 5, 9}, {0, 0, 1, 1}, {0, 0, 1, 1}}}};
  CFontCV font;
  font.CreateFromSprite(0, "ABC", true, 1);
  ASSERT_EQ(font.GetGlyphCount(), 4);
  EXPECT_EQ(font.GetFirst(), 32);
  EXPECT_EQ(font.GetLast(), 36);
  EXPECT_EQ(font.GetSprite(), 0);
  EXPECT_EQ(font.GetLineHeight(nullptr), 10);
  const FontGlyph* a = font.FindGlyph('A');
  const FontGlyph* c = font.FindGlyph('C');
  const FontGlyph* space = font.FindGlyph(' ');
  ASSERT_TRUE(a && c && space);
  EXPECT_EQ(a->width, 0);  // the frame index
  EXPECT_EQ(c->width, 2);
  EXPECT_EQ(a->height, 10);
  EXPECT_EQ(a->shift, 1 + 6 - 1);  // separation + right - left
  EXPECT_EQ(a->offset, -1);
  EXPECT_EQ(c->shift, 1 + 5 - 2);
  EXPECT_EQ(font.FindGlyph('B')->shift, 9);
  EXPECT_EQ(space->shift, 9);  // the widest of the others

  // Frames with page entries give their boxes from the target rectangle.
  Sprites()[0].pages = true;
  Sprites()[0].entries.assign(5, TPageEntry{0, 0, 4, 4, 3, 0, 4, 10, 8, 10, 0});
  font.CreateFromSprite(0, "A", true, 0);
  EXPECT_EQ(font.FindGlyph('A')->shift, 4);
  EXPECT_EQ(font.FindGlyph('A')->offset, -3);
  // Not proportional: the sprite's width.
  font.CreateFromSprite(0, "AB", false, 2);
  EXPECT_EQ(font.FindGlyph('B')->shift, 10);
  EXPECT_EQ(font.FindGlyph('B')->offset, 0);
}

TEST_F(FontTable, SpriteFontCutsToTheFrameCountAndAddsNoSpaceWhenOneWasGiven) {
  InstallSprites();
  Sprites() = {Sprite{8, 10, 2}};
  CFontCV font;
  font.CreateFromSprite(0, "AB CD", false, 0);  // the space is cut off, but it was given
  EXPECT_EQ(font.GetGlyphCount(), 2);
  EXPECT_EQ(font.FindGlyph(' '), nullptr);
  font.CreateFromSprite(0, "\xC3\xA9\xE2\x82\xAC", false, 0);  // two characters of 2 and 3 bytes, then a space
  ASSERT_EQ(font.GetGlyphCount(), 3);
  EXPECT_NE(font.FindGlyph(0xE9), nullptr);
  EXPECT_NE(font.FindGlyph(0x20AC), nullptr);
  EXPECT_EQ(font.FindGlyph(' ')->shift, 8);
  // A sprite that does not exist gives an empty font.
  font.CreateFromSprite(3, "AB", false, 0);
  EXPECT_EQ(font.GetGlyphCount(), 0);
  EXPECT_EQ(font.GetSprite(), -1);
}

TEST_F(FontTable, SpriteFontsFromFrameNumbersGoThroughTheCharacterTableOnlyWhenAdded) {
  LoadGame(FontGame());
  InstallSprites();
  Sprites() = {Sprite{8, 10, 3}};
  const int added = Font_AddFromSprite(0, 65, false, 0);
  EXPECT_NE(Font_Data(added)->FindGlyph('A'), nullptr);
  EXPECT_NE(Font_Data(added)->FindGlyph('C'), nullptr);
  const int high = Font_AddFromSprite(0, 128, false, 0);
  EXPECT_NE(Font_Data(high)->FindGlyph('?'), nullptr);
  EXPECT_EQ(Font_Data(high)->FindGlyph(128), nullptr);
  EXPECT_EQ(Font_Data(high)->GetGlyphCount(), 4);  // three "?" and the added space
  // Beyond the table: "?" as well, never a read past it.
  const int beyond = Font_AddFromSprite(0, 254, false, 0);
  EXPECT_NE(Font_Data(beyond)->FindGlyph('?'), nullptr);
  ASSERT_TRUE(Font_ReplaceFromSprite(high, 0, 128, false, 0));
  EXPECT_NE(Font_Data(high)->FindGlyph(128), nullptr);
  EXPECT_NE(Font_Data(high)->FindGlyph(130), nullptr);
  EXPECT_EQ(Font_Data(high)->FindGlyph('?'), nullptr);
}
