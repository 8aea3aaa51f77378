#pragma once
// The font of the runner's own dialog boxes: one FreeType face with the
// characters the game's messages need (Japanese included), drawn into
// 32-bit ARGB images. The face is the first that opens of: the file given
// with DialogFont_SetFile (the game's CJK font), the file named by the
// environment variable VX_DIALOG_FONT, then the system's Japanese Gothic
// and DejaVu Sans.
//
// Main thread only.
#include <cstdint>
#include <string>

// A font file to try first (null: none). Drops the face in use.
void DialogFont_SetFile(const char* path);
// The face is open (opening it on first use); false when no font is found.
bool DialogFont_Ready();
// The path of the face in use ("" when none).
const char* DialogFont_Path();
// True when the face has a glyph for every character of the text.
bool DialogFont_Covers(const char* utf8);

int DialogFont_LineHeight();
// The width of a UTF-8 text in pixels.
int DialogFont_Width(const char* utf8, size_t bytes);
inline int DialogFont_Width(const std::string& s) { return DialogFont_Width(s.data(), s.size()); }

// An ARGB image to draw into, with a clip rectangle.
struct DialogCanvas {
  uint32_t* pixels;
  int width, height;
  int clipLeft, clipTop, clipRight, clipBottom;  // right and bottom exclusive
};
// Draws a UTF-8 text with its top-left corner at (x, y); returns the x after it.
int DialogFont_Draw(DialogCanvas* canvas, int x, int y, const char* utf8, size_t bytes, uint32_t colour);
// Fills a rectangle, clipped.
void DialogCanvas_Fill(DialogCanvas* canvas, int x, int y, int w, int h, uint32_t colour);
// Frees the face and its glyphs (shutdown, tests).
void DialogFont_Free();
