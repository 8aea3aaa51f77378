#pragma once
// Texture-page entries and the drawers that put them (or whole textures)
// into the vertex batch as textured quads. Colours are script colours (red in
// the low byte), alphas 0..1, angles in radians (positive turns
// counter-clockwise on the screen).
#include <cmath>
#include <cstdint>

#include "Graphics_API/Graphics_API_Batch.h"

// One image on a texture page, read in place from the game data: all fields
// signed 16-bit.
struct TPageEntry {
  int16_t x, y, w, h;              // source rectangle on the page
  int16_t xoffset, yoffset;        // where it sits inside the bounding box
  int16_t cropWidth, cropHeight;   // its size there (the target size)
  int16_t ow, oh;                  // the bounding size (the frame)
  int16_t tp;                      // texture-table index of the page
};
static_assert(sizeof(TPageEntry) == 22, "page entries are read in place");

// Each gives false for a null entry, a texture index outside the table or a
// texture that is not valid.
bool TPage_Draw(const TPageEntry* e, float x, float y);
bool TPage_DrawExt(const TPageEntry* e, float originX, float originY, float x, float y, float xscale, float yscale,
                   float angle, uint32_t colour, float alpha);
bool TPage_DrawPart(const TPageEntry* e, float left, float top, float width, float height, float x, float y,
                    float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool TPage_DrawGeneral(const TPageEntry* e, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                       uint32_t colour3, uint32_t colour4, float alpha);
// Also false for a scale below 0.0001.
bool TPage_DrawTiled(const TPageEntry* e, float originX, float originY, float x, float y, float xscale,
                     float yscale, bool tileHorizontal, bool tileVertical, float areaLeft, float areaTop,
                     float areaWidth, float areaHeight, uint32_t colour, float alpha);
// Corners top-left, top-right, bottom-right, bottom-left.
bool TPage_DrawQuad(const TPageEntry* e, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, uint32_t colour, float alpha);

// The same on a whole texture of the table; false when it is not valid.
bool Texture_Draw(int texture, float x, float y);
bool Texture_DrawExt(int texture, float originX, float originY, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha);
bool Texture_DrawPart(int texture, float left, float top, float width, float height, float x, float y,
                      float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool Texture_DrawGeneral(int texture, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, uint32_t colour4, float alpha);
bool Texture_DrawTiled(int texture, float originX, float originY, float x, float y, float xscale, float yscale,
                       bool tileHorizontal, bool tileVertical, float areaLeft, float areaTop, float areaWidth,
                       float areaHeight, uint32_t colour, float alpha);

// --- What TPage_DrawExt computes, for drawers that keep an entry's values ----------
// Rotates (dx, dy) by the angle (radians) and adds the centre.
struct TPageTurn {
  float c = 1.0f, s = 0.0f;
  TPageTurn() = default;
  explicit TPageTurn(float angle) {
    if (angle != 0.0f) {
      c = std::cos(angle);
      s = std::sin(angle);
    }
  }
  QuadCorner Apply(float cx, float cy, float dx, float dy) const { return {cx + dx * c + dy * s, cy - dx * s + dy * c}; }
};
// The corners (top-left, top-right, bottom-right, bottom-left) of an image
// whose target rectangle, less the origin, has the sides left, right, top,
// bottom, placed at (x, y), scaled and turned.
inline void TPage_Corners(float left, float right, float top, float bottom, float x, float y, float xs, float ys,
                          const TPageTurn& turn, QuadCorner p[4]) {
  const float l = left * xs, r = right * xs, tp = top * ys, b = bottom * ys;
  p[0] = turn.Apply(x, y, l, tp);
  p[1] = turn.Apply(x, y, r, tp);
  p[2] = turn.Apply(x, y, r, b);
  p[3] = turn.Apply(x, y, l, b);
}
