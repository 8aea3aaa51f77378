// Page fonts rendered by the data-file builder, read back by the runner.
#include <gtest/gtest.h>

#include "Builder/Builder_Font.h"
#include "Builder/Builder_Json.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Font_TestSupport.h"

using namespace fonttest;
using namespace vxbuilder;

// Checks the builder's path from a font description to a usable font: finding the font file,
// rendering glyphs while JSON is read, and loading the result through the runner's font code. The
// middle test compares both ends, taking glyph positions from the loaded font and pixels from the
// builder's image. The other tests cover the file search and the error texts.
TEST(FontBuilder, FontFilesAreFoundByNameOrByFaceAndStyle) {
  const std::string dir = std::string(kSystemFontFolder) + "/";
  // A file name wins over the face and style: the fourth row asks for bold italic and still gets
  // the plain DejaVuSerif.ttf. With neither given, DejaVuSans.ttf is the default.
  struct Case {
    std::string file, face;
    bool bold, italic;
    std::string path;
  } cases[] = {
      {"", "", false, false, dir + "DejaVuSans.ttf"},
      {"", "DejaVu Sans", true, false, dir + "DejaVuSans-Bold.ttf"},
      {"", "DejaVu Sans Mono", false, false, dir + "DejaVuSansMono.ttf"},
      {"DejaVuSerif.ttf", "ignored", true, true, dir + "DejaVuSerif.ttf"},
      {dir + "DejaVuSans.ttf", "", false, false, dir + "DejaVuSans.ttf"},
  };
  // The base folder does not exist, so every match has to come from the system font folder or a
  // full path.
  for (const Case& c : cases) {
    std::string path, error;
    EXPECT_TRUE(Builder_FindFontFile(c.file, c.face, c.bold, c.italic, "/nonexistent/", &path, &error)) << error;
    EXPECT_EQ(path, c.path);
  }
  std::string path, error;
  EXPECT_FALSE(Builder_FindFontFile("", "No Such Face", false, false, "/nonexistent/", &path, &error));
  EXPECT_EQ(error, "cannot find a font file for the face No Such Face");
  EXPECT_FALSE(Builder_FindFontFile("missing.ttf", "", false, false, "/nonexistent/", &path, &error));
  EXPECT_EQ(error, "cannot find the font file missing.ttf");
}

TEST(FontBuilder, AJsonFontWithoutGlyphsIsRenderedAndLoadsAsAPageFont) {
  GameDef game;
  std::vector<std::string> inputs;
  std::string error;
  const char* json = R"({"header": {"name": "t"}, "fonts": [
      {"name": "fntText", "face": "DejaVu Sans", "size": 10, "first": 32, "last": 127},
      {"name": "fntMono", "file": "DejaVuSansMono.ttf", "size": 8, "first": 48, "last": 57, "antialias": 0}]})";
  ASSERT_TRUE(Builder_ReadJsonText(json, "/nonexistent/", &game, &inputs, &error)) << error;
  // Font files read during rendering are added to the inputs, and the last font in the JSON gives
  // the last entry.
  EXPECT_EQ(inputs.back(), std::string(kSystemFontFolder) + "/DejaVuSansMono.ttf");
  const FontDef& text = *game.fonts[0];
  ASSERT_TRUE(text.image.has_value());
  EXPECT_EQ(text.glyphs.size(), 95u);  // every character of the range but 127
  // Leaving antialias out of the JSON gives 2, while an explicit 0 is stored as 1.
  EXPECT_EQ(text.antialias, 2);
  EXPECT_EQ(game.fonts[1]->antialias, 1);
  EXPECT_EQ(game.fonts[1]->glyphs.size(), 11u);  // the digits and a space

  Font_Init();
  LoadGame(game);
  CFontCV* f = Font_Data(Font_Find("fntText"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetSize(), 10);
  EXPECT_STREQ(f->GetFaceName(), "DejaVu Sans");
  // 10 points at 96 dots per inch are 13.3 pixels; the line runs from the
  // ascender to the descender.
  EXPECT_GE(f->GetLineHeight(nullptr), 15);
  EXPECT_LE(f->GetLineHeight(nullptr), 17);
  const FontGlyph* a = f->FindGlyph('A');
  const FontGlyph* i = f->FindGlyph('i');
  const FontGlyph* space = f->FindGlyph(' ');
  // ASSERT stops the test here because the lines below follow all three pointers.
  ASSERT_TRUE(a && i && space);
  EXPECT_GT(a->shift, i->shift);
  EXPECT_EQ(space->width, 0);
  EXPECT_GT(space->shift, 0);
  // A glyph's cell is as tall as the line, whatever the letter's own height.
  EXPECT_EQ(a->height, f->GetLineHeight(nullptr));
  // The glyph's pixels are on the image: some of the "A" is solid, its
  // surroundings are clear.
  int solid = 0;
  // Each comparison adds 0 or 1, so this counts nearly opaque pixels and leaves out the faint ones
  // at smoothed edges.
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < a->width; ++x) solid += text.image->Alpha(a->x + x, a->y + y) > 200;
  EXPECT_GT(solid, 10);
  // The column just left of the cell must be empty, or a neighbouring glyph would show at the edge
  // of this one.
  for (int y = 0; y < a->height; ++y) EXPECT_EQ(text.image->Alpha(a->x - 1, a->y + y), 0);
  // The fonts go before the data file they were loaded from.
  Font_Free();
  DataFile_Release();
}

TEST(FontBuilder, FontsThatCannotBeRenderedStopTheBuild) {
  GameDef game;
  std::vector<std::string> inputs;
  std::string error;
  EXPECT_FALSE(Builder_ReadJsonText(R"({"fonts": [{"name": "f", "face": "Nope"}]})", "/nonexistent/", &game, &inputs,
                                    &error));
  EXPECT_EQ(error, "cannot find a font file for the face Nope");
  // Clearing the text ensures that the next message comes from the second call.
  error.clear();
  // No face is named, so the default font file is found and the size is the only cause of failure.
  EXPECT_FALSE(Builder_ReadJsonText(R"({"fonts": [{"name": "f", "size": 0}]})", "/nonexistent/", &game, &inputs,
                                    &error));
  EXPECT_EQ(error, "font f: the size 0 is out of range");
}
