/*
 * Turns page entries and whole textures into textured quads for the vertex batch. An entry has a
 * source rectangle on its page (x, y, w, h), a target rectangle inside a frame (xoffset, yoffset,
 * cropWidth, cropHeight) and the frame's size (ow, oh). The drawers look up the texture, make four
 * corner colours, and place the whole image, a clipped part of it, or a quad with free corners.
 * The Texture_ functions wrap a texture in a temporary entry and use the same drawers. False means
 * that nothing could be drawn, while a part that lies wholly outside the image still gives true.
 */
#include "Graphics_API/Graphics_API_TPage.h"

#include <algorithm>
#include <cmath>

#include "Image/Image_Colour.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Texture.h"

namespace {
using Point = QuadCorner;

// A null entry and an entry whose page has no texture both give null, so callers need only one
// test.
const TextureEntry* EntryTexture(const TPageEntry* e) {
  if (!e) return nullptr;
  return Texture_GetEntry(e->tp);
}

// A whole texture as a page entry covering it.
bool WholeTexture(int index, TPageEntry* out) {
  const TextureEntry* t = Texture_GetEntry(index);
  if (!t) return false;
  // Source, target and frame all get the used size, so no scaling arises between them. The sizes
  // and the index are narrowed to int16_t, so they must not exceed 32767.
  const auto w = static_cast<int16_t>(t->usedWidth), h = static_cast<int16_t>(t->usedHeight);
  *out = TPageEntry{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(index)};
  return true;
}

// The entry's image placed by its corners relative to (x, y): left, top,
// right, bottom of the target rectangle minus the origin, scaled and turned.
void DrawTransformed(const TPageEntry* e, const TextureEntry* t, float ox, float oy, float x, float y, float xs,
                     float ys, float angle, const uint32_t colours[4]) {
  Point p[4];
  // With xoffset 4, cropWidth 10 and ox 6 the edges are -2 and 8; at scale 2 without a turn the
  // image spans x - 4 to x + 16. Both horizontal edges are passed before the vertical ones.
  TPage_Corners(e->xoffset - ox, e->xoffset + e->cropWidth - ox, e->yoffset - oy, e->yoffset + e->cropHeight - oy, x,
                y, xs, ys, TPageTurn(angle), p);
  // uScale and vScale take page pixels to texture coordinates: x 64 and w 32 with a uScale of
  // 1/256 give 0.25 to 0.375.
  VertexBatch_WriteQuad(t->texture, p, e->x * t->uScale, e->y * t->vScale, (e->x + e->w) * t->uScale,
                        (e->y + e->h) * t->vScale, colours);
}

// Mixes each byte on its own: 0 and 255 at t = 0.5 give 127.5, rounded to 128. t must lie in 0..1,
// or a result could leave its byte and spill into the next channel.
uint32_t LerpColour(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

// Part of the frame (left, top, width, height in frame pixels), clipped to
// the entry's target rectangle, drawn with its top-left at (x, y).
bool DrawPartCore(const TPageEntry* e, float left, float top, float width, float height, float x, float y,
                  float xs, float ys, float angle, const uint32_t colours[4]) {
  const TextureEntry* t = EntryTexture(e);
  if (!t) return false;
  // With xoffset 4 and cropWidth 20, a part from 0 to 10 is cut to 4 to 10: the frame's empty
  // margin has no texels to draw.
  const float l = std::max(left, static_cast<float>(e->xoffset));
  const float tp = std::max(top, static_cast<float>(e->yoffset));
  const float r = std::min(left + width, static_cast<float>(e->xoffset + e->cropWidth));
  const float b = std::min(top + height, static_cast<float>(e->yoffset + e->cropHeight));
  if (r <= l || b <= tp || width <= 0.0f || height <= 0.0f) return true;  // nothing of it shows
  // Target pixels to source texels (the page may hold the image scaled).
  const float sx = e->cropWidth > 0 ? static_cast<float>(e->w) / e->cropWidth : 1.0f;
  const float sy = e->cropHeight > 0 ? static_cast<float>(e->h) / e->cropHeight : 1.0f;
  // Distances into the target rectangle are scaled to the page. For a 20 pixel target held as 10
  // texels sx is 0.5, so 6 target pixels cover 3 texels.
  const float u0 = (e->x + (l - e->xoffset) * sx) * t->uScale, u1 = (e->x + (r - e->xoffset) * sx) * t->uScale;
  const float v0 = (e->y + (tp - e->yoffset) * sy) * t->vScale, v1 = (e->y + (b - e->yoffset) * sy) * t->vScale;
  const TPageTurn turn(angle);
  // Measured from the corner that was asked for, not from the clipped one, so what remains keeps
  // its place. In the example above at xs 2, dl is 8 and the first 8 pixels stay empty. The turn
  // is about (x, y), where the unclipped corner would be.
  const float dl = (l - left) * xs, dr = (r - left) * xs, dt = (tp - top) * ys, db = (b - top) * ys;
  const Point p[4] = {turn.Apply(x, y, dl, dt), turn.Apply(x, y, dr, dt), turn.Apply(x, y, dr, db),
                      turn.Apply(x, y, dl, db)};
  // Corner colours belong to the whole part; a clipped corner takes the
  // colour found at its place.
  auto at = [&](float px, float py) {
    // Width and height are above 0 here because the test for an empty part has returned already.
    // Clipped corners lie inside the part, which keeps both fractions in the 0..1 that LerpColour
    // needs.
    const float fx = (px - left) / width, fy = (py - top) / height;
    // Colours 0 and 1 are the top edge, 3 and 2 the bottom one, both from left to right; the two
    // results are then mixed downwards.
    return LerpColour(LerpColour(colours[0], colours[1], fx), LerpColour(colours[3], colours[2], fx), fy);
  };
  const bool clipped = l != left || tp != top || r != left + width || b != top + height;
  if (clipped) {
    const uint32_t c[4] = {at(l, tp), at(r, tp), at(r, b), at(l, b)};
    VertexBatch_WriteQuad(t->texture, p, u0, v0, u1, v1, c);
  } else {
    VertexBatch_WriteQuad(t->texture, p, u0, v0, u1, v1, colours);
  }
  return true;
}

// wrap(a, b): a moved by whole b into [0, b).
float Wrap(float a, float b) {
  // floor rounds down for negative values too, so Wrap(-3, 10) is (-0.3 + 1) * 10 = 7. A b of 0 or
  // less gives a back and avoids the division.
  if (b <= 0.0f) return a;
  return static_cast<float>((a / b - std::floor(a / b)) * b);
}
}  // namespace

bool TPage_Draw(const TPageEntry* e, float x, float y) {
  const TextureEntry* t = EntryTexture(e);
  if (!t) return false;
  int alpha = Graphics_Hooks.drawAlpha ? Graphics_Hooks.drawAlpha() : 255;
  // The value is shifted into the top byte, where anything outside 0..255 would wrap to a
  // different alpha.
  alpha = std::clamp(alpha, 0, 255);
  // White leaves the texture's colours unchanged when the shader multiplies the two.
  const uint32_t c = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
  const uint32_t colours[4] = {c, c, c, c};
  DrawTransformed(e, t, 0.0f, 0.0f, x, y, 1.0f, 1.0f, 0.0f, colours);
  return true;
}

bool TPage_DrawExt(const TPageEntry* e, float originX, float originY, float x, float y, float xscale, float yscale,
                   float angle, uint32_t colour, float alpha) {
  const TextureEntry* t = EntryTexture(e);
  if (!t) return false;
  const uint32_t c = Colour_ToARGB(colour, alpha);
  const uint32_t colours[4] = {c, c, c, c};
  // The origin is taken off before scaling and turning, so that point of the frame is the one that
  // lands on (x, y).
  DrawTransformed(e, t, originX, originY, x, y, xscale, yscale, angle, colours);
  return true;
}

// The entry is not tested here: DrawPartCore returns false for a null entry or a missing texture.
// The turn is about the part's top-left corner.
bool TPage_DrawPart(const TPageEntry* e, float left, float top, float width, float height, float x, float y,
                    float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  const uint32_t c = Colour_ToARGB(colour, alpha);
  const uint32_t colours[4] = {c, c, c, c};
  return DrawPartCore(e, left, top, width, height, x, y, xscale, yscale, angle, colours);
}

bool TPage_DrawGeneral(const TPageEntry* e, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                       uint32_t colour3, uint32_t colour4, float alpha) {
  // Corner order as in DrawPartCore: top left, top right, bottom right, bottom left. One alpha
  // serves all four.
  const uint32_t colours[4] = {Colour_ToARGB(colour1, alpha), Colour_ToARGB(colour2, alpha),
                               Colour_ToARGB(colour3, alpha), Colour_ToARGB(colour4, alpha)};
  return DrawPartCore(e, left, top, width, height, x, y, xscale, yscale, angle, colours);
}

bool TPage_DrawTiled(const TPageEntry* e, float originX, float originY, float x, float y, float xscale,
                     float yscale, bool tileHorizontal, bool tileVertical, float areaLeft, float areaTop,
                     float areaWidth, float areaHeight, uint32_t colour, float alpha) {
  const TextureEntry* t = EntryTexture(e);
  // Also refuses negative scales, so tiling never mirrors, and it keeps the tile step from
  // shrinking to almost nothing, which would make the counts below explode.
  if (!t || xscale < 0.0001f || yscale < 0.0001f) return false;
  const uint32_t c = Colour_ToARGB(colour, alpha);
  const uint32_t colours[4] = {c, c, c, c};
  // The step is the frame's size, not the cropped image's, so the empty margins repeat with it.
  const float tw = e->ow * xscale, th = e->oh * yscale;
  // The origin is used up here by moving the grid, which is why the tiles below are drawn with an
  // origin of 0.
  const float left = x - originX * xscale, top = y - originY * yscale;
  float startX = left, startY = top;
  // A direction that is not tiled keeps one tile at its own place, whatever the area is.
  int columns = 1, rows = 1;
  if (tileHorizontal && tw > 0.0f) {
    // Finds the last grid line at or before the area's left edge. With left 70, areaLeft 0 and tw
    // 32, Wrap gives 6 and dx becomes -26; an area 100 wide then needs ceil(126 / 32) = 4 columns,
    // covering -26 to 102. A dx of exactly 0 stays, which saves a column outside the area. Tiles
    // are drawn whole, so the outer ones may reach past the area.
    float dx = Wrap(left - areaLeft, tw);
    if (dx > 0.0f) dx -= tw;
    startX = areaLeft + dx;
    columns = static_cast<int>(std::ceil((areaWidth - dx) / tw));
  }
  if (tileVertical && th > 0.0f) {
    float dy = Wrap(top - areaTop, th);
    if (dy > 0.0f) dy -= th;
    startY = areaTop + dy;
    rows = static_cast<int>(std::ceil((areaHeight - dy) / th));
  }
  // Each place is worked out from the start rather than by adding steps, so rounding does not
  // build up over many tiles. A count of 0 or less draws nothing and still returns true.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      DrawTransformed(e, t, 0.0f, 0.0f, startX + j * tw, startY + i * th, xscale, yscale, 0.0f, colours);
  return true;
}

// The corners go round the frame: 1 top left, 2 top right, 3 bottom right, 4 bottom left.
bool TPage_DrawQuad(const TPageEntry* e, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, uint32_t colour, float alpha) {
  const TextureEntry* t = EntryTexture(e);
  if (!t) return false;
  // The bounding frame maps onto the four corners; the image sits inside it
  // where its target rectangle says.
  const float ow = e->ow > 0 ? e->ow : e->cropWidth, oh = e->oh > 0 ? e->oh : e->cropHeight;
  // Finds the points at fx along the top edge (1 to 2) and the bottom edge (4 to 3), then goes fy
  // of the way between them. For a 100 by 50 rectangle at the origin, at(0.25, 0.5) is (25, 25).
  auto at = [&](float fx, float fy) {
    const float topX = x1 + (x2 - x1) * fx, topY = y1 + (y2 - y1) * fx;
    const float botX = x4 + (x3 - x4) * fx, botY = y4 + (y3 - y4) * fx;
    return Point{topX + (botX - topX) * fy, topY + (botY - topY) * fy};
  };
  // The image's edges as fractions of the frame: xoffset 10 and cropWidth 20 in a frame 40 wide
  // give 0.25 and 0.75. Without any size the image fills the quad, 0 to 1.
  const float fl = ow > 0 ? e->xoffset / ow : 0.0f, fr = ow > 0 ? (e->xoffset + e->cropWidth) / ow : 1.0f;
  const float ft = oh > 0 ? e->yoffset / oh : 0.0f, fb = oh > 0 ? (e->yoffset + e->cropHeight) / oh : 1.0f;
  const Point p[4] = {at(fl, ft), at(fr, ft), at(fr, fb), at(fl, fb)};
  const uint32_t c = Colour_ToARGB(colour, alpha);
  const uint32_t colours[4] = {c, c, c, c};
  VertexBatch_WriteQuad(t->texture, p, e->x * t->uScale, e->y * t->vScale, (e->x + e->w) * t->uScale,
                        (e->y + e->h) * t->vScale, colours);
  return true;
}

// The temporary entry is needed only during the call, as the batch is given values taken from it.
// When the texture is missing, the && stops before the unfilled entry is read.
bool Texture_Draw(int texture, float x, float y) {
  TPageEntry e;
  return WholeTexture(texture, &e) && TPage_Draw(&e, x, y);
}

// The angle is in radians here; the surface drawers convert their degrees before calling.
bool Texture_DrawExt(int texture, float originX, float originY, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha) {
  TPageEntry e;
  return WholeTexture(texture, &e) && TPage_DrawExt(&e, originX, originY, x, y, xscale, yscale, angle, colour, alpha);
}

// The part is given in texture pixels and is clipped to the texture's used size.
bool Texture_DrawPart(int texture, float left, float top, float width, float height, float x, float y,
                      float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  TPageEntry e;
  return WholeTexture(texture, &e) &&
         TPage_DrawPart(&e, left, top, width, height, x, y, xscale, yscale, angle, colour, alpha);
}

bool Texture_DrawGeneral(int texture, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, uint32_t colour4, float alpha) {
  TPageEntry e;
  return WholeTexture(texture, &e) && TPage_DrawGeneral(&e, left, top, width, height, x, y, xscale, yscale, angle,
                                                        colour1, colour2, colour3, colour4, alpha);
}

// The tile step is the used size times the scale: 32 pixels at scale 2 repeat every 64.
bool Texture_DrawTiled(int texture, float originX, float originY, float x, float y, float xscale, float yscale,
                       bool tileHorizontal, bool tileVertical, float areaLeft, float areaTop, float areaWidth,
                       float areaHeight, uint32_t colour, float alpha) {
  TPageEntry e;
  return WholeTexture(texture, &e) && TPage_DrawTiled(&e, originX, originY, x, y, xscale, yscale, tileHorizontal,
                                                      tileVertical, areaLeft, areaTop, areaWidth, areaHeight,
                                                      colour, alpha);
}
