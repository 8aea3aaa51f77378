/*
 * Holds the text state and turns a text into placed lines, which the font then draws one by one.
 * Each measuring or drawing call picks its font through Text_FontInUse, splits the text into a
 * TextLines and walks the lines. The plain and transformed layouts are templates that take the
 * final draw call as a lambda, so the single-colour and four-colour forms place their lines alike.
 * The default font is made on demand, and its texture follows once a graphics device exists.
 */
#include "Font/Font_Text.h"

#include <cmath>

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Font/Font_TextInternal.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"

AreaState<TextMarkerHooks, "Font"> Text_MarkersKept;

namespace {
// Wiring set when the program starts: a restart keeps it.
struct Kept {
  // Kept apart from State so that the s = {} in Text_Reset does not clear it.
  void (*resetCall)() = nullptr;
};
Kept kept;
struct State {
  int font = -1;
  int halign = 0;
  int valign = 0;
  CFontCV* defaultFont = nullptr;
  GraphicsTexture* defaultImage = nullptr;  // the device texture of built-in image 15
};
State s;

constexpr uint32_t kMarkerColour = 0xFFFF00;
constexpr int kDefaultFirst = 32, kDefaultLast = 136;
constexpr int kDefaultImage = 15, kDefaultImageWidth = 256, kDefaultImageHeight = 128;

// The default font's texture index, when it is still the one made for it.
int DefaultTexture() {
  if (!s.defaultFont) return -1;
  // The stored index alone proves nothing, since the texture slot may have been freed and given to
  // another image. Only when it still leads to the remembered device texture does it count as the
  // default font's own.
  const int index = s.defaultFont->OwnPageEntry()->tp;
  return s.defaultImage && Texture_GetDeviceTexture(index) == s.defaultImage ? index : -1;
}

// Gives the default font its texture once a device can make it.
void MakeDefaultTexture() {
  // Needs the default font to exist already, as the page entry is written below;
  // Text_GetDefaultFont makes it first. Without a device nothing happens, and a later call tries
  // again.
  if (DefaultTexture() >= 0 || !Graphics_DeviceExists) return;
  GraphicsTexture* image = Texture_CreateEmbedded(kDefaultImage);
  const int index = Texture_Add(image, kDefaultImageWidth, kDefaultImageHeight);
  if (index < 0) {
    // No texture slot took the image, so it still belongs to this function and is destroyed here.
    if (image) Texture_Destroy(image);
    return;
  }
  s.defaultImage = image;
  s.defaultFont->OwnPageEntry()->tp = static_cast<int16_t>(index);
}

int Separation(CFontCV* font, float separation) {
  // Truncation comes before the sign test: -1 gives the line height, but -0.5 becomes 0 and puts
  // the lines on top of each other; 12.9 gives 12.
  const int sep = Text_Pixels(separation);
  return sep < 0 ? font->GetLineHeight(nullptr) : sep;
}

int AlignOffset(int width) {
  // Halves are whole pixels: a width of 7 moves the line by -3 when centred and by -7 when
  // right-aligned.
  if (s.halign == 1) return -(width / 2);
  if (s.halign == 2) return -width;
  return 0;
}

class Marker {
 public:
  // Pushes on construction and pops on destruction, so the section closes on each way out of the
  // drawing function. It has to be a named local: a temporary would pop at once.
  Marker() {
    if (Text_Markers.push) Text_Markers.push("Text", kMarkerColour);
  }
  ~Marker() {
    if (Text_Markers.pop) Text_Markers.pop();
  }
};

// Plain and colour drawing share the layout; draw(font, x, y, line) draws
// one line.
template <class DrawLine>
void DrawLines(float x, float y, const char* text, float separation, float wrapWidth, DrawLine draw) {
  CFontCV* font = Text_FontInUse();
  TextLines lines;
  Text_SplitLinesWith(font, text, wrapWidth, &lines);
  // 64 bits keep lines times separation from overflowing. Three lines at 15 pixels make 45, and
  // middle alignment moves up by 22, the whole-number half.
  const int64_t n = lines.count, sep = Separation(font, separation);
  if (s.valign == 1) y -= static_cast<float>((n * sep) / 2);
  else if (s.valign == 2) y -= static_cast<float>(n * sep);
  for (int k = 0; k < lines.count; ++k) {
    const uint16_t* line = lines.lines[k];
    // An empty line draws nothing but still takes its step down below.
    if (line[0]) draw(font, x + static_cast<float>(AlignOffset(font->TextWidth(line))), y, line);
    y += static_cast<float>(sep);
  }
}

template <class DrawLine>
void DrawLinesTransformed(float x, float y, const char* text, float separation, float wrapWidth, float xscale,
                          float yscale, float angle, DrawLine draw) {
  CFontCV* font = Text_FontInUse();
  TextLines lines;
  Text_SplitLinesWith(font, text, wrapWidth, &lines);
  const float n = static_cast<float>(lines.count), sep = static_cast<float>(Separation(font, separation));
  const float r = angle * 3.1415927f / 180.0f;
  const float sn = std::sin(r), c = std::cos(r);
  // The step from one line to the next is the downward direction turned by the angle. At 0 degrees
  // with scale 1 and separation 20 it is (0, 20); at 90 degrees it is (20, 0), so lines follow
  // each other to the right.
  const float stepX = sn * yscale * sep, stepY = c * yscale * sep;
  if (s.valign == 1) {
    x -= n * stepX * 0.5f;
    y -= n * stepY * 0.5f;
  } else if (s.valign == 2) {
    x -= n * stepX;
    y -= n * stepY;
  }
  for (int k = 0; k < lines.count; ++k) {
    const uint16_t* line = lines.lines[k];
    if (line[0]) {
      const float width = static_cast<float>(font->TextWidth(line));
      float d = 0.0f;
      if (s.halign == 1) d = -(width * xscale * 0.5f);
      else if (s.halign == 2) d = -(width * xscale);
      // The alignment shift d runs along the turned baseline. At 90 degrees the text runs upward,
      // so d = -40 moves the start 40 pixels down the screen. Unlike the plain layout, halves are
      // not rounded.
      draw(font, x + d * c, y - d * sn, line);
    }
    x += stepX;
    y += stepY;
  }
}
}  // namespace

void Text_SetFont(int index) {
  if (Font_Exists(index)) {
    s.font = index;
    return;
  }
  Text_GetDefaultFont();
  s.font = -1;
}

int Text_GetFont() { return s.font; }

void Text_SetHAlign(int value) { s.halign = value >= 0 && value <= 2 ? value : 0; }
void Text_SetVAlign(int value) { s.valign = value >= 0 && value <= 2 ? value : 0; }
int Text_GetHAlign() { return s.halign; }
int Text_GetVAlign() { return s.valign; }

CFontCV* Text_GetDefaultFont() {
  if (!s.defaultFont) {
    s.defaultFont = new CFontCV;
    s.defaultFont->CreateDebugFont(Texture_EmbeddedFontGlyphs, kDefaultFirst, kDefaultLast, -1);
    s.defaultImage = nullptr;
  }
  // Runs on each call, not just the first, so a font made before the device, or one whose texture
  // was lost, gets a new texture.
  MakeDefaultTexture();
  return s.defaultFont;
}

CFontCV* Text_FontInUse() {
  // The current font is checked at each use, because it may have been deleted since Text_SetFont.
  // The index is kept, so filling that slot again through Font_Replace makes it current once more.
  if (Font_Exists(s.font)) return Font_Data(s.font);
  return Text_GetDefaultFont();
}

void Text_SetMarkers(const TextMarkerHooks& markers) { VX_OWN(Text_MarkersKept) = markers; }

void Text_SetResetCall(void (*call)()) { kept.resetCall = call; }

void Text_Reset() {
  if (s.defaultFont) {
    // Read before the font is deleted, since the index lives in the font's page entry. A slot that
    // now holds another image gives -1 and is left alone.
    const int texture = DefaultTexture();
    if (texture >= 0) Texture_Free(texture);
    delete s.defaultFont;
  }
  s = {};
  if (kept.resetCall) kept.resetCall();
}

// The separation is unnamed because it has no effect on width; it is there to match the other text
// calls.
int32_t Text_Width(const char* text, float, float wrapWidth) {
  if (!text || !*text) return 0;
  CFontCV* font = Text_FontInUse();
  TextLines lines;
  Text_SplitLinesWith(font, text, wrapWidth, &lines);
  int32_t widest = 0;
  for (int k = 0; k < lines.count; ++k) {
    const int32_t w = font->TextWidth(lines.lines[k]);
    if (w > widest) widest = w;
  }
  return widest;
}

int32_t Text_Height(const char* text, float separation, float wrapWidth) {
  CFontCV* font = Text_FontInUse();
  TextLines lines;
  Text_SplitLinesWith(font, text, wrapWidth, &lines);
  if (lines.count == 0) return 0;
  // The last line counts with its full line height and the others with the separation: line height
  // 20, separation 15 and 3 lines give 20 + 2 * 15 = 50.
  const int64_t height = font->GetLineHeight(nullptr) + int64_t(Separation(font, separation)) * (lines.count - 1);
  return static_cast<int32_t>(height);
}

void Text_Draw(float x, float y, const char* text, float separation, float wrapWidth, uint32_t colour, float alpha) {
  Marker marker;
  DrawLines(x, y, text, separation, wrapWidth, [&](CFontCV* font, float lx, float ly, const uint16_t* line) {
    font->Draw(lx, ly, line, colour, alpha);
  });
}

void Text_DrawColour(float x, float y, const char* text, float separation, float wrapWidth, uint32_t colour1,
                     uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha) {
  DrawLines(x, y, text, separation, wrapWidth, [&](CFontCV* font, float lx, float ly, const uint16_t* line) {
    font->DrawColour(lx, ly, line, colour1, colour2, colour3, colour4, alpha);
  });
}

void Text_DrawTransformed(float x, float y, const char* text, float separation, float wrapWidth, float xscale,
                          float yscale, float angle, uint32_t colour, float alpha) {
  Marker marker;
  DrawLinesTransformed(x, y, text, separation, wrapWidth, xscale, yscale, angle,
                       [&](CFontCV* font, float lx, float ly, const uint16_t* line) {
                         font->DrawTransformed(lx, ly, line, xscale, yscale, angle, colour, alpha);
                       });
}

void Text_DrawTransformedColour(float x, float y, const char* text, float separation, float wrapWidth,
                                float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                                uint32_t colour3, uint32_t colour4, float alpha) {
  DrawLinesTransformed(x, y, text, separation, wrapWidth, xscale, yscale, angle,
                       [&](CFontCV* font, float lx, float ly, const uint16_t* line) {
                         font->DrawTransformedColour(lx, ly, line, xscale, yscale, angle, colour1, colour2, colour3,
                                                     colour4, alpha);
                       });
}
