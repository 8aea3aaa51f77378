#include "Font/Font_Text.h"

#include <cmath>

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Font/Font_TextInternal.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"

TextMarkerHooks Text_Markers;
void (*Text_ResetCall)() = nullptr;

namespace {
struct TextState {
  int font = -1;
  int halign = 0;
  int valign = 0;
  CFontCV* defaultFont = nullptr;
  GraphicsTexture* defaultImage = nullptr;  // the device texture of built-in image 15
};
TextState g_text;

constexpr uint32_t kMarkerColour = 0xFFFF00;
constexpr int kDefaultFirst = 32, kDefaultLast = 136;
constexpr int kDefaultImage = 15, kDefaultImageWidth = 256, kDefaultImageHeight = 128;

// The default font's texture index, when it is still the one made for it.
int DefaultTexture() {
  if (!g_text.defaultFont) return -1;
  const int index = g_text.defaultFont->OwnPageEntry()->tp;
  return g_text.defaultImage && Texture_GetDeviceTexture(index) == g_text.defaultImage ? index : -1;
}

// Gives the default font its texture once a device can make it.
void MakeDefaultTexture() {
  if (DefaultTexture() >= 0 || !Graphics_DeviceExists) return;
  GraphicsTexture* image = Texture_CreateEmbedded(kDefaultImage);
  const int index = Texture_Add(image, kDefaultImageWidth, kDefaultImageHeight);
  if (index < 0) {
    if (image) Texture_Destroy(image);
    return;
  }
  g_text.defaultImage = image;
  g_text.defaultFont->OwnPageEntry()->tp = static_cast<int16_t>(index);
}

int Separation(CFontCV* font, float separation) {
  const int sep = Text_Pixels(separation);
  return sep < 0 ? font->GetLineHeight(nullptr) : sep;
}

int AlignOffset(int width) {
  if (g_text.halign == 1) return -(width / 2);
  if (g_text.halign == 2) return -width;
  return 0;
}

class Marker {
 public:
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
  const int64_t n = lines.count, sep = Separation(font, separation);
  if (g_text.valign == 1) y -= static_cast<float>((n * sep) / 2);
  else if (g_text.valign == 2) y -= static_cast<float>(n * sep);
  for (int k = 0; k < lines.count; ++k) {
    const uint16_t* line = lines.lines[k];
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
  const float s = std::sin(r), c = std::cos(r);
  const float stepX = s * yscale * sep, stepY = c * yscale * sep;
  if (g_text.valign == 1) {
    x -= n * stepX * 0.5f;
    y -= n * stepY * 0.5f;
  } else if (g_text.valign == 2) {
    x -= n * stepX;
    y -= n * stepY;
  }
  for (int k = 0; k < lines.count; ++k) {
    const uint16_t* line = lines.lines[k];
    if (line[0]) {
      const float width = static_cast<float>(font->TextWidth(line));
      float d = 0.0f;
      if (g_text.halign == 1) d = -(width * xscale * 0.5f);
      else if (g_text.halign == 2) d = -(width * xscale);
      draw(font, x + d * c, y - d * s, line);
    }
    x += stepX;
    y += stepY;
  }
}
}  // namespace

void Text_SetFont(int index) {
  if (Font_Exists(index)) {
    g_text.font = index;
    return;
  }
  Text_GetDefaultFont();
  g_text.font = -1;
}

int Text_GetFont() { return g_text.font; }

void Text_SetHAlign(int value) { g_text.halign = value >= 0 && value <= 2 ? value : 0; }
void Text_SetVAlign(int value) { g_text.valign = value >= 0 && value <= 2 ? value : 0; }
int Text_GetHAlign() { return g_text.halign; }
int Text_GetVAlign() { return g_text.valign; }

CFontCV* Text_GetDefaultFont() {
  if (!g_text.defaultFont) {
    g_text.defaultFont = new CFontCV;
    g_text.defaultFont->CreateDebugFont(Texture_EmbeddedFontGlyphs, kDefaultFirst, kDefaultLast, -1);
    g_text.defaultImage = nullptr;
  }
  MakeDefaultTexture();
  return g_text.defaultFont;
}

CFontCV* Text_FontInUse() {
  if (Font_Exists(g_text.font)) return Font_Data(g_text.font);
  return Text_GetDefaultFont();
}

void Text_SetMarkers(const TextMarkerHooks& markers) { Text_Markers = markers; }

void Text_SetResetCall(void (*call)()) { Text_ResetCall = call; }

void Text_Reset() {
  if (g_text.defaultFont) {
    const int texture = DefaultTexture();
    if (texture >= 0) Texture_Free(texture);
    delete g_text.defaultFont;
  }
  g_text = TextState{};
  if (Text_ResetCall) Text_ResetCall();
}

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
