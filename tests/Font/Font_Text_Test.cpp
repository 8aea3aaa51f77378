// Line splitting, measuring and the text layer's layout, without a device:
// fonts with fixed advances and sprite fonts over stand-in sprites.
#include "Font/Font_Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Font/Font_TestSupport.h"
#include "Image/Image_Colour.h"

using namespace fonttest;

namespace {
// Every character from 32 to 127 advances 10 pixels.
struct EvenFont {
  uint8_t table[96][4];
  CFontCV font;
  EvenFont() {
    for (int i = 0; i < 96; ++i) {
      table[i][0] = uint8_t(i % 16 * 10), table[i][1] = uint8_t(i / 16 * 15), table[i][2] = 10, table[i][3] = 15;
    }
    font.CreateDebugFont(table, 32, 127, -1);
  }
};

std::string Narrow(const uint16_t* line) {
  std::string s;
  for (; *line; ++line) s += *line < 128 ? char(*line) : '?';
  return s;
}

std::vector<std::string> Split(CFontCV* font, const char* text, float wrap) {
  TextLines lines;
  Text_SplitLinesWith(font, text, wrap, &lines);
  std::vector<std::string> out;
  for (int i = 0; i < lines.count; ++i) out.push_back(Narrow(lines.lines[i]));
  return out;
}

using Lines = std::vector<std::string>;
}  // namespace

TEST(TextSplit, BreaksWrapsAndKeepsLongWordsWhole) {
  EvenFont even;
  struct Case {
    const char* text;
    float wrap;
    Lines lines;
  } cases[] = {
      {"a#b", -1, {"a", "b"}},
      {"a\\#b", -1, {"a#b"}},  // the backslash is gone, the "#" drawn
      {"A\r\nB", -1, {"A", "B"}},
      {"A\n\rB", -1, {"A", "B"}},
      {"A\n\nB", -1, {"A", "", "B"}},
      {"A\r\n\nB", -1, {"A", "", "B"}},
      {"A\n", -1, {"A"}},  // a final break makes no empty line
      {"\n", -1, {""}},
      {"", -1, {}},
      {"A\rB\n\n", -1, {"A", "B", ""}},
      {"ab cd", 20, {"ab", "cd"}},  // a and b add up to exactly 20, which fits
      {"ab cd", 50, {"ab cd"}},
      {"abcdef gh", 20, {"abcdef", "gh"}},  // a word wider than the line stays whole
      {"ab cd  ", 30, {"ab", "cd"}},        // spaces at the ends are cut
      {"ab  cd", 30, {"ab", " cd"}},        // the next line starts after the first cut space
      {"  ab", 30, {"  ab"}},               // leading spaces stay part of the line
      {"A\nB", 100, {"A\nB"}},              // LF is no break when wrapping
      {"a#b", 100, {"a", "b"}},
      {"a##b", 100, {"a", "", "b"}},
      {"abc", 0, {}},  // width 0: no line
      {"abc", 5, {}},  // narrower than the first character: no line
      {"   ", 40, {}},  // only spaces: no line when wrapping
      {"   ", -1, {"   "}},
      {"ab", 10000000, {"ab"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(&even.font, c.text, c.wrap), c.lines) << '"' << c.text << "\" " << c.wrap;
  TextLines lines;
  Text_SplitLinesWith(&even.font, nullptr, -1, &lines);
  EXPECT_EQ(lines.count, 0);
}

TEST(TextSplit, TheCallersTextIsNotWritten) {
  EvenFont even;
  char text[] = "one#two\\#three";
  EXPECT_EQ(Split(&even.font, text, -1), (Lines{"one", "two#three"}));
  EXPECT_STREQ(text, "one#two\\#three");
}

namespace {
class TextLayout : public testing::Test {
 protected:
  void SetUp() override {
    Font_Init();
    InstallSprites();
    // 7 pixels wide, 15 high: every character advances 7.
    Sprites() = {Sprite{7, 15, 8}};
  }
  void TearDown() override {
    Font_Reset();
  }
};
}  // namespace

TEST_F(TextLayout, TheDefaultFontMeasuresWithLineHeight15) {
  EXPECT_EQ(Text_GetFont(), -1);
  EXPECT_EQ(Text_FontInUse(), Text_GetDefaultFont());
  EXPECT_EQ(Text_GetDefaultFont()->GetLineHeight(nullptr), 15);
  EXPECT_STREQ(Text_GetDefaultFont()->GetFaceName(), "debug");
  EXPECT_EQ(Text_GetDefaultFont()->GetGlyphCount(), 105);
  EXPECT_EQ(Text_Height("a#b", -1, -1), 30);
  EXPECT_EQ(Text_Height("a#b", 20, -1), 35);
  EXPECT_EQ(Text_Height("abc", 20, -1), 15);
  EXPECT_EQ(Text_Height("", -1, -1), 0);
  EXPECT_EQ(Text_Height(nullptr, -1, -1), 0);
  EXPECT_EQ(Text_Height("abc", -1, 0), 0);  // no line fits
  CFontCV* f = Text_GetDefaultFont();
  const int wide = f->GlyphAdvance('W') * 3, narrow = f->GlyphAdvance('i');
  EXPECT_EQ(Text_Width("WWW#i", -1, -1), wide);  // the longer first part
  EXPECT_EQ(Text_Width("i#WWW", -1, -1), wide);
  EXPECT_EQ(Text_Width("i", -1, -1), narrow);
  EXPECT_EQ(Text_Width("", -1, -1), 0);
  EXPECT_EQ(Text_Width(nullptr, -1, -1), 0);
}

TEST_F(TextLayout, AlignmentMovesLinesByTheirWidthAndTheBlockByItsHeight) {
  const int font = Font_AddFromSpriteExt(0, "abc", false, 0);
  Text_SetFont(font);
  EXPECT_EQ(Text_GetFont(), font);
  EXPECT_EQ(Text_Width("a", -1, -1), 7);
  Text_SetHAlign(1);
  Text_Draw(100, 50, "a", -1, -1, 0x123456, 0.5f);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_FLOAT_EQ(Calls()[0].x, 97);  // centred: width 7 starts at x - 3
  EXPECT_FLOAT_EQ(Calls()[0].y, 50);
  EXPECT_EQ(Calls()[0].colour, 0x123456u);
  EXPECT_FLOAT_EQ(Calls()[0].alpha, 0.5f);

  Calls().clear();
  Text_SetHAlign(2);
  Text_SetVAlign(1);
  Text_Draw(100, 50, "a#ab#b", 15, -1, 0, 1);
  ASSERT_EQ(Calls().size(), 4u);
  EXPECT_FLOAT_EQ(Calls()[0].y, 28);  // middle: 3 lines of 15 start at y - 22
  EXPECT_FLOAT_EQ(Calls()[0].x, 93);  // right: x - width
  EXPECT_FLOAT_EQ(Calls()[1].x, 86);
  EXPECT_FLOAT_EQ(Calls()[2].x, 93);
  EXPECT_FLOAT_EQ(Calls()[1].y, 43);
  EXPECT_FLOAT_EQ(Calls()[3].y, 58);

  Calls().clear();
  Text_SetVAlign(2);
  Text_SetHAlign(0);
  Text_Draw(0, 100, "a##b", -1, -1, 0, 1);  // bottom; the empty line still takes its height
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_FLOAT_EQ(Calls()[0].y, 100 - 45);
  EXPECT_FLOAT_EQ(Calls()[1].y, 100 - 15);

  // Values out of range store 0; a font that is gone falls back to the default.
  Text_SetHAlign(5);
  Text_SetVAlign(-1);
  EXPECT_EQ(Text_GetHAlign(), 0);
  EXPECT_EQ(Text_GetVAlign(), 0);
  ASSERT_TRUE(Font_Delete(font));
  EXPECT_EQ(Text_GetFont(), font);
  EXPECT_EQ(Text_FontInUse(), Text_GetDefaultFont());
  Text_SetFont(font);
  EXPECT_EQ(Text_GetFont(), -1);
  Text_Reset();
  EXPECT_EQ(Text_GetHAlign(), 0);
}

TEST_F(TextLayout, TransformedLinesStepAlongTheTurnedDownDirection) {
  Text_SetFont(Font_AddFromSpriteExt(0, "ab", false, 0));
  Text_SetHAlign(2);
  Text_DrawTransformed(100, 50, "a#ab", 10, -1, 2, 1, 90, 0xFFFFFF, 1);
  ASSERT_EQ(Calls().size(), 3u);
  // Turned a quarter counter-clockwise: lines step to the right by 10, and
  // the right alignment moves each line down the screen by its scaled width.
  EXPECT_NEAR(Calls()[0].x, 100, 1e-4);
  EXPECT_NEAR(Calls()[0].y, 50 + 14, 1e-4);
  EXPECT_NEAR(Calls()[1].x, 110, 1e-4);
  EXPECT_NEAR(Calls()[1].y, 50 + 28, 1e-4);
  EXPECT_NEAR(Calls()[2].y, 50 + 14, 1e-4);  // the pen moved up by 7 x 2
  EXPECT_FLOAT_EQ(Calls()[0].angle, 90);
  EXPECT_FLOAT_EQ(Calls()[0].xscale, 2);
}

TEST_F(TextLayout, SpriteFontDrawsFramesAndOnlyAdvancesOverSpaces) {
  Sprites() = {Sprite{8, 10, 5, false, {}, {{1, 0, 6, 10}, {0, 0, 8, 10}, {2, 1, 5, 9}, {0, 0, 1, 1}, {0, 0, 1, 1}}}};
  const int font = Font_AddFromSpriteExt(0, "ABC", true, 1);
  Text_SetFont(font);
  Text_Draw(10, 20, "AB C?A", -1, -1, 0xFF, 1);
  ASSERT_EQ(Calls().size(), 4u);
  const int frames[] = {0, 1, 2, 0};
  // A: offset -1, shift 6; B: shift 9; space: 9 (the widest); C: offset -2, shift 4; "?" has no glyph.
  const float xs[] = {10 - 1, 16, 16 + 9 + 9 - 2, 16 + 9 + 9 + 4 - 1};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Calls()[i].frame, frames[i]);
    EXPECT_FLOAT_EQ(Calls()[i].x, xs[i]) << i;
    EXPECT_FLOAT_EQ(Calls()[i].y, 20);
    EXPECT_FALSE(Calls()[i].general);
  }
  EXPECT_EQ(Text_Width("AB C?A", -1, -1), 6 + 9 + 9 + 4 + 6);

  // The colour form: a gradient across the line, through the general drawer.
  Calls().clear();
  Text_DrawColour(0, 0, "AB", -1, -1, 0x000000, 0x0000FF, 0x0000FF, 0x000000, 1);
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_TRUE(Calls()[0].general);
  EXPECT_EQ(Calls()[0].colour, 0x000000u);  // top-left at u = 0
  EXPECT_EQ(Calls()[1].colour, Colour_Merge(0, 0xFF, 6.0f / 15.0f));
  EXPECT_FLOAT_EQ(Calls()[1].x, 6);

  // A sprite that is gone draws nothing.
  Calls().clear();
  Sprites().clear();
  Text_Draw(0, 0, "AB", -1, -1, 0, 1);
  Text_DrawColour(0, 0, "AB", -1, -1, 0, 0, 0, 0, 1);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(TextLayout, MarkersWrapThePlainAndTransformedDraws) {
  static std::vector<std::string> log;
  log.clear();
  Text_SetMarkers({[](const char* name, uint32_t colour) {
                     log.push_back(std::string("push ") + name + " " + std::to_string(colour));
                   },
                   [] { log.push_back("pop"); }});
  Text_Draw(0, 0, "x", -1, -1, 0, 1);
  Text_DrawTransformed(0, 0, "x", -1, -1, 1, 1, 0, 0, 1);
  Text_DrawColour(0, 0, "x", -1, -1, 0, 0, 0, 0, 1);
  Text_SetMarkers({});
  EXPECT_EQ(log, (std::vector<std::string>{"push Text 16776960", "pop", "push Text 16776960", "pop"}));
}
