/*
 * Draws sprite frames placed, cut to a part, stretched, tiled or as a quad. The drawing calls turn
 * the frame number into an index with WrapFrame, leave quietly if it is negative, and hand the
 * work to the vector code, the skeleton, a texture page entry or the sprite's own texture,
 * depending on the sprite's type and on whether m_frameEntries is set. Some of them first skip
 * sprites that can't reach the visible rectangle. SpriteDrawRun keeps values that repeated draws
 * of one frame can share; Prepare has to succeed before Reach, since it supplies the radius Reach
 * multiplies.
 */
#include "Sprite/Sprite_Draw.h"

#include <cmath>
#include <cstdint>

#include "Image/Image_Colour.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Console.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Skeleton.h"

namespace {
// Pi rounded to float precision, the same value the collision code turns by, so drawn and tested
// angles agree.
constexpr double kPi = 3.1415927410125732;
constexpr int kProfileSpriteDraw = 15;
constexpr int kProfileSpriteDrawSimple = 16;

float Radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0); }

struct ProfileSection {
  int id;
  explicit ProfileSection(int section) : id(section) {
    if (Graphics_Hooks.profilerBegin) Graphics_Hooks.profilerBegin(id);
  }
  ~ProfileSection() {
    if (Graphics_Hooks.profilerEnd) Graphics_Hooks.profilerEnd(id);
  }
};

// The visible rectangle met by a square of half sides rx and ry around
// (x, y); the rectangle is brought up to date first.
bool MeetsVisibleRect(double rx, double ry, float x, float y) {
  Graphics_UpdateClipBounds();
  const VisibleRectRecord& v = Graphics_VisibleRect;
  const double px = x, py = y;
  // Touching counts as meeting. With v.left 0 and x -10, a half side of 8 fails 8 >= 10 and the
  // sprite is skipped, while 10 passes. NaN fails the comparisons, so it counts as not visible.
  return ry >= v.top - py && ry >= py - v.bottom && rx >= v.left - px && rx >= px - v.right;
}

bool SurfaceTarget() { return RenderTarget_Get(0) != nullptr; }

// The frame's page entry (null when the sprite draws from its own textures)
// and its own texture index.
const TPageEntry* EntryOf(const CSprite& s, int f) { return s.m_frameEntries ? s.m_frameEntries[f] : nullptr; }
int TextureOf(const CSprite& s, int f) { return f < s.m_textureCount && s.m_textures ? s.m_textures[f] : -1; }
}  // namespace

void CSprite::ReportDrawError() const {
  dbg_csol.Output("Error attempting to draw sprite %s\n", m_name ? m_name : "");
}

void SpriteDraw(const CSprite* s, int frame, float x, float y, float xscale, float yscale, float angle,
                uint32_t colour, float alpha) {
  const ProfileSection profile(kProfileSpriteDraw);
  if (!s) return;
  const int f = s->WrapFrame(frame);
  if (f < 0) return;
  if (!Graphics_3DMode && !Graphics_CullingOff && s->m_type != SPRITE_TYPE_SKELETON) {
    const double r = s->m_maxRadius;
    // The larger scale serves both axes, because a turn can swing the long side onto either one.
    // Absolute values keep mirrored sprites right: a radius of 20 with scales -2 and 1 reaches 40.
    const double reach = std::fmax(std::fabs(r * xscale), std::fabs(r * yscale));
    if (!MeetsVisibleRect(reach, reach, x, y)) return;
  }
  switch (s->m_type) {
    case SPRITE_TYPE_VECTOR:
      s->DrawVector(f, static_cast<float>(s->m_originX), static_cast<float>(s->m_originY), x, y, xscale, yscale,
                    angle, colour, alpha);
      return;
    case SPRITE_TYPE_SKELETON:
      // The skeleton gets the caller's frame number, not the wrapped f.
      if (s->m_skeleton) s->m_skeleton->DrawFrame(frame, x, y, xscale, yscale, angle, colour, alpha);
      return;
    default:
      break;
  }
  const float ox = static_cast<float>(s->m_originX), oy = static_cast<float>(s->m_originY);
  // The page and texture calls are given radians, while DrawVector and the skeleton get the angle
  // in degrees.
  const bool drawn = s->m_frameEntries
                         ? TPage_DrawExt(EntryOf(*s, f), ox, oy, x, y, xscale, yscale, Radians(angle), colour, alpha)
                         : Texture_DrawExt(TextureOf(*s, f), ox, oy, x, y, xscale, yscale, Radians(angle), colour,
                                           alpha);
  if (!drawn) s->ReportDrawError();
}

void SpriteDrawSimple(const CSprite* s, int frame, float x, float y) {
  const ProfileSection profile(kProfileSpriteDrawSimple);
  if (!s) return;
  const int f = s->WrapFrame(frame);
  if (f < 0) return;
  // Here a surface target turns the visible test off, where SpriteDraw looks at Graphics_3DMode
  // instead.
  if (!SurfaceTarget() && !Graphics_CullingOff && s->m_type != SPRITE_TYPE_SKELETON) {
    const double r = s->m_maxRadius;
    if (!MeetsVisibleRect(r, r, x, y)) return;
  }
  switch (s->m_type) {
    case SPRITE_TYPE_VECTOR:
      s->DrawVector(f, static_cast<float>(s->m_originX), static_cast<float>(s->m_originY), x, y, 1.0f, 1.0f, 0.0f,
                    0xFFFFFFFFu, 1.0f);
      return;
    case SPRITE_TYPE_SKELETON:
      if (s->m_skeleton) s->m_skeleton->DrawFrame(frame, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
      return;
    default:
      break;
  }
  // These calls take no origin, so it's subtracted from the position beforehand.
  const float px = x - static_cast<float>(s->m_originX), py = y - static_cast<float>(s->m_originY);
  const bool drawn = s->m_frameEntries ? TPage_Draw(EntryOf(*s, f), px, py) : Texture_Draw(TextureOf(*s, f), px, py);
  if (!drawn) s->ReportDrawError();
}

bool SpriteDrawRun::Prepare(const CSprite* s, int frame) {
  Flush();  // the row's sprites are of the frame kept
  // Cleared first and set again only at the end, so a Prepare that returns false leaves no sprite
  // behind.
  m_sprite = nullptr;
  if (!s || s->m_type == SPRITE_TYPE_VECTOR || s->m_type == SPRITE_TYPE_SKELETON || !s->m_frameEntries) return false;
  const int f = s->WrapFrame(frame);
  if (f < 0) return false;
  const TPageEntry* e = EntryOf(*s, f);
  const TextureEntry* t = e ? Texture_GetEntry(e->tp) : nullptr;
  if (!t) return false;
  // As TPage_DrawExt takes them.
  const float ox = static_cast<float>(s->m_originX), oy = static_cast<float>(s->m_originY);
  // Edges of the cropped picture relative to the sprite's origin, before scaling: an xoffset of 2,
  // a cropWidth of 10 and an origin of 8 give -6 to 4.
  m_left = e->xoffset - ox;
  m_right = e->xoffset + e->cropWidth - ox;
  m_top = e->yoffset - oy;
  m_bottom = e->yoffset + e->cropHeight - oy;
  m_u0 = e->x * t->uScale;
  m_v0 = e->y * t->vScale;
  m_u1 = (e->x + e->w) * t->uScale;
  m_v1 = (e->y + e->h) * t->vScale;
  m_texture = t->texture;
  const double radius = s->m_maxRadius;
  // A stored reach is a product with the old radius, so another radius makes it stale. A sprite
  // with an equal radius can go on using it.
  if (radius != m_radius) m_reachKnown = false;
  m_radius = radius;
  m_sprite = s;
  m_frame = frame;
  return true;
}

void SpriteDrawRun::Reach(float xscale, float yscale) {
  m_reach = std::fmax(std::fabs(m_radius * xscale), std::fabs(m_radius * yscale));
  m_reachXscale = Bits(xscale);
  m_reachYscale = Bits(yscale);
  m_reachKnown = true;
}

void SpriteDrawRun::LearnRect() {
  Graphics_UpdateClipBounds();
  const VisibleRectRecord& v = Graphics_VisibleRect;
  // _mm_set_pd takes the high half first, so left and right land in the low halves, top and bottom
  // in the high ones. Both vectors must keep that order for x and y to be compared together. The
  // copy doesn't follow later changes to Graphics_VisibleRect.
  m_rectLow = _mm_set_pd(v.top, v.left);
  m_rectHigh = _mm_set_pd(v.bottom, v.right);
  m_rectKnown = true;
}

void SpriteDrawRun::Tint(uint32_t colour, float alpha) {
  m_argb = Colour_ToARGB(colour, alpha);
  m_tintColour = colour;
  m_tintAlpha = Bits(alpha);
}

void SpriteDrawRun::Turn(float angle) {
  m_turn = TPageTurn(Radians(angle));
  m_turnAngle = Bits(angle);
}

int Sprite_SubImage(double subimage, float imageIndex) {
  double f = std::floor(subimage);
  // The negated test catches NaN as well as negatives, and both fall back to imageIndex: 2.7 gives
  // 2, while -1 with an imageIndex of 3.9 gives 3. A subimage of -0.5 floors to -1 and falls back
  // too.
  if (!(f >= 0.0)) f = std::floor(static_cast<double>(imageIndex));
  // Out-of-range values (and NaN) clamp into the integer range; the frame is
  // then taken modulo the frame count.
  if (!(f >= -2147483648.0)) return INT32_MIN;
  if (f > 2147483647.0) return INT32_MAX;
  return static_cast<int>(f);
}

void CSprite::DrawPart(int frame, float left, float top, float width, float height, float x, float y, float xscale,
                       float yscale, uint32_t colour, float alpha) const {
  const int f = WrapFrame(frame);
  if (f < 0 || m_type != SPRITE_TYPE_BITMAP) return;
  const bool drawn =
      m_frameEntries
          ? TPage_DrawPart(EntryOf(*this, f), left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha)
          : Texture_DrawPart(TextureOf(*this, f), left, top, width, height, x, y, xscale, yscale, 0.0f, colour,
                             alpha);
  if (!drawn) ReportDrawError();
}

void CSprite::DrawGeneral(int frame, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                          uint32_t colour3, uint32_t colour4, float alpha) const {
  const int f = WrapFrame(frame);
  if (f < 0) return;
  if (!SurfaceTarget() && !Graphics_CullingOff) {
    const double r = m_maxRadius;
    if (!MeetsVisibleRect(std::fabs(r * xscale), std::fabs(r * yscale), x, y)) return;
  }
  if (m_type != SPRITE_TYPE_BITMAP) return;
  const float a = Radians(angle);
  const bool drawn = m_frameEntries ? TPage_DrawGeneral(EntryOf(*this, f), left, top, width, height, x, y, xscale,
                                                        yscale, a, colour1, colour2, colour3, colour4, alpha)
                                    : Texture_DrawGeneral(TextureOf(*this, f), left, top, width, height, x, y, xscale,
                                                          yscale, a, colour1, colour2, colour3, colour4, alpha);
  if (!drawn) ReportDrawError();
}

void CSprite::DrawStretched(int frame, float x, float y, float width, float height, uint32_t colour,
                            float alpha) const {
  const int f = WrapFrame(frame);
  if (f < 0 || m_type == SPRITE_TYPE_SKELETON) return;
  if (m_width < 1 || m_height < 1 || !(width > 0.0f) || !(height > 0.0f)) return;
  // A width of 64 for a 32 pixel frame gives a scale of 2. The origin is passed as 0 below, so (x,
  // y) is the top left corner.
  const float xscale = width / static_cast<float>(m_width), yscale = height / static_cast<float>(m_height);
  if (m_type == SPRITE_TYPE_VECTOR) {
    DrawVector(f, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
    return;
  }
  const bool drawn =
      m_frameEntries
          ? TPage_DrawExt(EntryOf(*this, f), 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha)
          : Texture_DrawExt(TextureOf(*this, f), 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
  if (!drawn) ReportDrawError();
}

void CSprite::DrawTiled(int frame, float x, float y, float xscale, float yscale, bool tileHorizontal,
                        bool tileVertical, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                        uint32_t colour, float alpha) const {
  const int f = WrapFrame(frame);
  if (f < 0 || m_type == SPRITE_TYPE_SKELETON) return;
  if (m_type == SPRITE_TYPE_VECTOR) {
    DrawVectorTiled(f, x, y, xscale, yscale, areaLeft, areaTop, areaWidth, areaHeight, colour, alpha);
    return;
  }
  const float ox = static_cast<float>(m_originX), oy = static_cast<float>(m_originY);
  const bool drawn = m_frameEntries
                         ? TPage_DrawTiled(EntryOf(*this, f), ox, oy, x, y, xscale, yscale, tileHorizontal,
                                           tileVertical, areaLeft, areaTop, areaWidth, areaHeight, colour, alpha)
                         : Texture_DrawTiled(TextureOf(*this, f), ox, oy, x, y, xscale, yscale, tileHorizontal,
                                             tileVertical, areaLeft, areaTop, areaWidth, areaHeight, colour, alpha);
  if (!drawn) ReportDrawError();
}

void CSprite::DrawQuad(int frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       uint32_t colour, float alpha) const {
  const int f = WrapFrame(frame);
  // A sprite that draws from its own textures draws nothing here and reports no error.
  if (f < 0 || m_type != SPRITE_TYPE_BITMAP || !m_frameEntries) return;
  if (!TPage_DrawQuad(EntryOf(*this, f), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) ReportDrawError();
}

void CSprite::DrawVectorTiled(int frame, float x, float y, float xscale, float yscale, float areaLeft, float areaTop,
                              float areaWidth, float areaHeight, uint32_t colour, float alpha) const {
  // Always tiled both ways, whatever the tile flags say.
  if (xscale == 0.0f || yscale == 0.0f) return;
  const float tw = std::fabs(xscale) * static_cast<float>(m_width), th = std::fabs(yscale) * static_cast<float>(m_height);
  // The distance from a tile's left edge to its origin. Mirroring makes it negative: an origin of
  // 8 in a 32 pixel frame at scale -1 gives -8, and adding the tile width gives 24, where the
  // origin lies in the flipped tile.
  float ux = static_cast<float>(m_originX) * xscale, uy = static_cast<float>(m_originY) * yscale;
  if (ux < 0.0f) ux += tw;
  if (uy < 0.0f) uy += th;
  auto wrap = [](float a, float b) {
    // Brings a into the range from 0 up to b, negatives included: -5 with b 32 gives 27. A b of
    // zero or less leaves early to avoid the division.
    if (b <= 0.0f) return a;
    return static_cast<float>((a / b - std::floor(a / b)) * b);
  };
  float dx = wrap(x - areaLeft - ux, tw), dy = wrap(y - areaTop - uy, th);
  // Starts the grid on or before the area's edge so no strip is left open: an offset of 10 with 32
  // pixel tiles becomes -22.
  if (dx > 0.0f) dx -= tw;
  if (dy > 0.0f) dy -= th;
  if (!(tw > 0.0f) || !(th > 0.0f)) return;
  // One tile more than the area needs makes up for that early start. An area 100 wide with 32
  // pixel tiles gives 4 + 1 = 5 columns, which from -22 reach 138.
  const double columnCount = std::ceil(static_cast<double>(areaWidth) / tw) + 1.0;
  const double rowCount = std::ceil(static_cast<double>(areaHeight) / th) + 1.0;
  // NaN and huge counts have to be refused before the casts to int, where they'd be undefined.
  if (!(columnCount >= 0.0 && columnCount < 1e7 && rowCount >= 0.0 && rowCount < 1e7)) return;
  const int columns = static_cast<int>(columnCount), rows = static_cast<int>(rowCount);
  // DrawVector places a sprite by its origin, so ux and uy, taken off before wrapping, are added
  // back here.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      DrawVector(frame, static_cast<float>(m_originX), static_cast<float>(m_originY),
                 ux + areaLeft + dx + static_cast<float>(j) * tw, uy + areaTop + dy + static_cast<float>(i) * th,
                 xscale, yscale, 0.0f, colour, alpha);
}
