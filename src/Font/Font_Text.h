#pragma once
// Text layout and drawing: the text state (current font, alignments, the
// default font), splitting a text into lines, measuring, and the four ways
// of drawing a text. A font draws one line (Font/Font_Class.h); everything
// above a line is done here. Main thread only.
//
// Texts are UTF-8 and are never written to: a "#" is a line break and "\#"
// a literal "#"; without a wrap width, CR, LF, CR LF and LF CR break lines
// too. Every measuring and drawing operation picks the font in use first:
// the current font when it exists, else the default font (made when
// missing). Separations below 0 mean the font's line height; wrap widths
// below 0 mean no wrapping. Separation and wrap width count in whole pixels
// (truncated toward zero). Coordinates, scales and angles (degrees,
// counter-clockwise) are single floats; colours are script colours (red in
// the low byte); alphas 0..1, clamped when drawn.
#include <cstdint>

#include "Platform/Platform_AreaState.h"

class CFontCV;

// The lines of a split text: each points into the one owned buffer of
// 16-bit characters, where the split has put a 0 after its last character.
struct TextLines {
  uint16_t** lines = nullptr;  // line starts, count of them
  int count = 0;
  int capacity = 0;
  uint16_t* buffer = nullptr;
  TextLines() = default;
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;
  ~TextLines() { Clear(); }
  void Clear();
  void Append(uint16_t* start);
};

// --- State ---------------------------------------------------------------
// The current font becomes index when that font exists, else -1 (the
// default font, which is made when missing).
void Text_SetFont(int index);
int Text_GetFont();
// 0 left, 1 centre, 2 right / 0 top, 1 middle, 2 bottom; anything else 0.
void Text_SetHAlign(int value);
void Text_SetVAlign(int value);
int Text_GetHAlign();
int Text_GetVAlign();
// The built-in font (glyphs 32..136 of built-in image 15), made on first
// need. Its texture is made when a device exists.
CFontCV* Text_GetDefaultFont();
// The font the next operation uses: the current font or the default font.
CFontCV* Text_FontInUse();
// Shutdown: the default font destroyed, alignments 0, current font -1. The
// draw colour is the draw state's and is reset there.
void Text_Reset();

// Optional timing markers around the plain and transformed draws (the
// debug overlay's "Text" section, colour 0xFFFF00).
struct TextMarkerHooks {
  void (*push)(const char* name, uint32_t colour) = nullptr;
  void (*pop)() = nullptr;
  bool operator==(const TextMarkerHooks&) const = default;
};
// Wiring set when the program starts: a restart keeps it.
extern AreaState<TextMarkerHooks, "Font"> Text_MarkersKept;
inline constexpr const TextMarkerHooks& Text_Markers = *Text_MarkersKept;
// Both markers at once; {} takes them away.
void Text_SetMarkers(const TextMarkerHooks& markers);

// Called at the end of Text_Reset when set: the debug overlay, whose font is
// made from the same built-in image, forgets its texture there. Set when the
// program starts by the area that holds it.
void Text_SetResetCall(void (*call)());

// --- Layout and measuring -------------------------------------------------
// Splits text into lines measured with the font in use (or the given font).
// A null text gives no line.
void Text_SplitLines(const char* text, float wrapWidth, TextLines* lines);
void Text_SplitLinesWith(CFontCV* font, const char* text, float wrapWidth, TextLines* lines);
// The widest line in unscaled font pixels; 0 for a null or empty text.
int32_t Text_Width(const char* text, float separation, float wrapWidth);
// 0 without lines, else line height + separation x (lines - 1).
int32_t Text_Height(const char* text, float separation, float wrapWidth);

// --- Drawing ---------------------------------------------------------------
void Text_Draw(float x, float y, const char* text, float separation, float wrapWidth, uint32_t colour, float alpha);
void Text_DrawTransformed(float x, float y, const char* text, float separation, float wrapWidth, float xscale,
                          float yscale, float angle, uint32_t colour, float alpha);
// Corner colours of each line: top-left, top-right, bottom-right, bottom-left.
void Text_DrawColour(float x, float y, const char* text, float separation, float wrapWidth, uint32_t colour1,
                     uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);
void Text_DrawTransformedColour(float x, float y, const char* text, float separation, float wrapWidth,
                                float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                                uint32_t colour3, uint32_t colour4, float alpha);
