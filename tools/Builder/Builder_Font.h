#pragma once
// Fonts of the data file rendered at build time: FreeType draws each
// character of a font's range from a font file onto the font's glyph image,
// and the glyph records say where each one is.
#include <string>

#include "Builder/Builder_Game.h"

namespace vxbuilder {

// Where font files named without a folder are looked for after the
// description's folder.
extern const char* const kSystemFontFolder;

// The font file of a font: file when given (a path, relative to folder, or a
// bare name that is also looked for in the system font folder); else one
// made from the face name and the style ("DejaVu Sans", bold gives
// DejaVuSans-Bold.ttf; italic -Oblique or -Italic), the plain file of the
// face when the styled one is missing, and "DejaVu Sans" without a face.
bool Builder_FindFontFile(const std::string& file, const std::string& face, bool bold, bool italic,
                          const std::string& folder, std::string* path, std::string* error);

// Renders the characters first..last (those the file has, and always the
// space) at the font's size in points at 96 dots per inch into font->image
// and font->glyphs, white with the coverage in alpha. Every glyph is one
// line high (ascender to descender), so the font's line height is that.
// antialiasLevel 0 renders one-bit glyphs.
bool Builder_RenderFont(const std::string& fontFile, int antialiasLevel, FontDef* font, std::string* error);

}  // namespace vxbuilder
