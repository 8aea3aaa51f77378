// Drawing one line of a font. Page, default and run-time glyphs are written
// straight into the vertex batch, six vertices each; sprite fonts draw their
// frames through the sprite area; the colour forms go through the page and
// texture drawers with a gradient that runs across the whole line.
#include <algorithm>
#include <cmath>

#include "Font/Font_Class.h"
#include "Font/Font_Sprite.h"
#include "Image/Image_Colour.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
constexpr uint16_t kSpace = 32;

// The device colour of a line: alpha x 255 truncated and clamped to 0..255
// on top, red and blue swapped into ARGB order.
uint32_t LineColour(uint32_t colour, float alpha) {
  const float scaled = alpha * 255.0f;
  uint32_t a = 0;
  if (scaled >= 255.0f) a = 255;
  else if (scaled > 0.0f) a = static_cast<uint32_t>(scaled);  // NaN stays 0
  return (a << 24) | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

using Corner = QuadCorner;

// The gradient position u / W of a line; a line that does not advance stays
// at the first colours.
float Fraction(int u, int width) { return width != 0 ? static_cast<float>(u) / static_cast<float>(width) : 0.0f; }
}  // namespace

// What a page, default or run-time glyph reads from: the texture and the
// source position of the page entry (0, 0 for the own texture).
struct GlyphSource {
  const TextureEntry* texture = nullptr;
  float px = 0, py = 0;
  int limitW = 0, limitH = 0;  // the rectangle a glyph may use
};

static bool SourceOf(const TPageEntry* entry, int ownTexture, GlyphSource* s) {
  if (entry) {
    s->texture = Texture_GetEntry(entry->tp);
    s->px = entry->x;
    s->py = entry->y;
    s->limitW = entry->w;
    s->limitH = entry->h;
  } else {
    s->texture = Texture_GetEntry(ownTexture);
    if (s->texture) {
      s->limitW = s->texture->width;
      s->limitH = s->texture->height;
    }
  }
  return s->texture != nullptr;
}

// A glyph whose rectangle leaves its page entry would show other images of
// the page (the default font's space sits at the image's edge): it only
// advances.
static bool Visible(const FontGlyph* g, const GlyphSource& s) {
  return g->x >= 0 && g->y >= 0 && g->x + g->width <= s.limitW && g->y + g->height <= s.limitH;
}

int CFontCV::TextWidth(const uint16_t* line) {
  if (!line) return 0;
  int width = 0;
  for (; *line; ++line) width += GlyphAdvance(*line);
  return width;
}

void CFontCV::Draw(float x, float y, const uint16_t* line, uint32_t colour, float alpha) {
  if (!line || !*line) return;
  if (m_sprite >= 0) {
    const FontSpriteAccess& sprites = Font_Sprites();
    if (!Font_SpriteExists(m_sprite)) return;
    float pen = x;
    for (; *line; ++line) {
      const FontGlyph* g = FindGlyph(*line);
      if (!g) continue;
      if (g->character != kSpace && sprites.draw)
        sprites.draw(m_sprite, g->width, pen + g->offset * m_xscale, y, m_xscale, m_yscale, 0.0f, colour, alpha);
      pen += g->shift * m_xscale;
    }
    return;
  }
  DrawTransformed(x, y, line, m_xscale, m_yscale, 0.0f, colour, alpha);
}

void CFontCV::DrawTransformed(float x, float y, const uint16_t* line, float xs, float ys, float angle,
                              uint32_t colour, float alpha) {
  if (!line || !*line) return;
  const bool turned = !(std::fabs(angle) < 0.001f);
  const float r = angle * kDegreesToRadians;
  const float c = turned ? std::cos(r) : 1.0f, s = turned ? std::sin(r) : 0.0f;
  if (m_sprite >= 0) {
    const FontSpriteAccess& sprites = Font_Sprites();
    if (!Font_SpriteExists(m_sprite)) return;
    float penX = x, penY = y;
    for (; *line; ++line) {
      const FontGlyph* g = FindGlyph(*line);
      if (!g) continue;
      if (g->character != kSpace && sprites.draw) {
        if (turned)
          sprites.draw(m_sprite, g->width, penX + g->offset * xs * c, penY - g->offset * xs * s, xs, ys, angle,
                       colour, alpha);
        else
          sprites.draw(m_sprite, g->width, penX + g->offset * xs, y, xs, ys, angle, colour, alpha);
      }
      penX += g->shift * xs * c;
      penY -= g->shift * xs * s;
    }
    return;
  }
  const uint32_t device = LineColour(colour, alpha);
  const float e = m_border;
  float penX = x, penY = y;
  for (; *line; ++line) {
    const FontGlyph* g = FindGlyph(*line);
    if (!g) continue;
    // Looked up per glyph: loading a run-time glyph may flush the batch.
    GlyphSource src;
    if (!SourceOf(m_pageEntry, m_ownTexture, &src)) return;
    if (Visible(g, src)) {
      const float tu = src.texture->uScale, tv = src.texture->vScale;
      const float u0 = (src.px + g->x - e) * tu, u1 = (src.px + g->x + g->width + e) * tu;
      const float v0 = (src.py + g->y - e) * tv, v1 = (src.py + g->y + g->height + e) * tv;
      Corner p[4];
      if (!turned) {
        const float left = (g->offset * xs + penX) - e, right = (g->offset * xs + penX) + e + g->width * xs;
        const float top = y - e, bottom = y + e + g->height * ys;
        p[0] = {left, top};
        p[1] = {right, top};
        p[2] = {right, bottom};
        p[3] = {left, bottom};
      } else {
        const float ox = penX + g->offset * xs * c, oy = penY - g->offset * xs * s;
        const float ex = g->width * xs * c, ey = -g->width * xs * s;  // the top edge
        const float sx = g->height * ys * s, sy = g->height * ys * c;  // the left side
        p[0] = {ox - e, oy - e};
        p[1] = {ox + ex - e, oy + ey - e};
        p[2] = {ox + ex + sx + e, oy + ey + sy + e};
        p[3] = {ox + sx + e, oy + sy + e};
      }
      const uint32_t colours[4] = {device, device, device, device};
      if (!VertexBatch_WriteQuad(src.texture->texture, p, u0, v0, u1, v1, colours)) return;
    }
    penX += g->shift * xs * c;
    penY -= g->shift * xs * s;
  }
}

void CFontCV::DrawColour(float x, float y, const uint16_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha) {
  DrawTransformedColour(x, y, line, m_sprite >= 0 || m_pageEntry ? m_xscale : 1.0f,
                        m_sprite >= 0 || m_pageEntry ? m_yscale : 1.0f, 0.0f, c1, c2, c3, c4, alpha);
}

void CFontCV::DrawTransformedColour(float x, float y, const uint16_t* line, float xs, float ys, float angle,
                                    uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  if (!line || !*line) return;
  const FontSpriteAccess& sprites = Font_Sprites();
  if (m_sprite >= 0 && !Font_SpriteExists(m_sprite)) return;
  const int width = TextWidth(line);
  const float r = angle * kDegreesToRadians;
  const float c = angle != 0.0f ? std::cos(r) : 1.0f, s = angle != 0.0f ? std::sin(r) : 0.0f;
  const int spriteWidth = m_sprite >= 0 && sprites.width ? sprites.width(m_sprite) : 0;
  const int spriteHeight = m_sprite >= 0 && sprites.height ? sprites.height(m_sprite) : 0;
  float penX = x, penY = y;
  int u = 0;
  for (; *line; ++line) {
    const FontGlyph* g = FindGlyph(*line);
    if (!g) continue;
    const float t0 = Fraction(u, width), t1 = Fraction(u + g->shift, width);
    const uint32_t topLeft = Colour_Merge(c1, c2, t0), topRight = Colour_Merge(c1, c2, t1);
    const uint32_t bottomRight = Colour_Merge(c4, c3, t1), bottomLeft = Colour_Merge(c4, c3, t0);
    const float gx = penX + g->offset * xs * c, gy = penY - g->offset * xs * s;
    if (m_sprite >= 0) {
      if (g->character != kSpace && sprites.drawGeneral)
        sprites.drawGeneral(m_sprite, g->width, 0, 0, static_cast<float>(spriteWidth),
                            static_cast<float>(spriteHeight), gx, gy, xs, ys, angle, topLeft, topRight, bottomRight,
                            bottomLeft, alpha);
    } else if (m_pageEntry) {
      GlyphSource src;
      if (SourceOf(m_pageEntry, -1, &src) && Visible(g, src))
        TPage_DrawGeneral(m_pageEntry, g->x, g->y, g->width, g->height, gx, gy, xs, ys, r, topLeft, topRight,
                          bottomRight, bottomLeft, alpha);
    } else {
      Texture_DrawGeneral(m_ownTexture, g->x, g->y, g->width, g->height, gx, gy, xs, ys, r, topLeft, topRight,
                          bottomRight, bottomLeft, alpha);
    }
    penX += g->shift * xs * c;
    penY -= g->shift * xs * s;
    u += g->shift;
  }
}
