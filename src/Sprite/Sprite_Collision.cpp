// Collision masks, bounding boxes and the precise collision tests of a
// placed sprite frame.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_CollisionShapes.h"

namespace {
using sprite_collision::EllipseTerm;
using sprite_collision::Overlap;
using sprite_collision::Turn;
constexpr int kProfilePreciseCollision = 3;

bool HasMasks(const CSprite& s) { return s.m_masksPresent && s.m_maskCount > 0 && s.m_masks; }

// The mask byte of frame pixel (u, v); empty outside the frame and the mask.
inline bool MaskAt(const CSprite& s, const SpriteMask* m, int64_t u, int64_t v) {
  // Both coordinates are checked before the index is formed. Masks are stored row after row, so
  // with a width of 10 the pixel (12, 0) would otherwise read index 12, which belongs to (2, 1).
  if (u < 0 || v < 0 || u >= s.m_width || v >= s.m_height) return false;
  const int64_t i = v * s.m_width + u;
  return m && m->bytes && i < m->size && m->bytes[i] != 0;
}

// Frame coordinates rounded down, empty outside the frame (NaN included).
inline bool MaskAtFloor(const CSprite& s, const SpriteMask* m, float u, float v) {
  // The range is tested on the floats because converting NaN or a huge value to an integer is
  // undefined. It also rejects -0.3, which the cast would turn into column 0; from 0 upwards
  // truncating and rounding down agree.
  if (!(u >= 0.0f && v >= 0.0f && u < static_cast<float>(s.m_width) && v < static_cast<float>(s.m_height)))
    return false;
  return MaskAt(s, m, static_cast<int64_t>(u), static_cast<int64_t>(v));
}

// A sprite placed for the single-sprite tests.
struct Placed {
  // The sprite is held by reference and the mask points into its array, so a Placed must not
  // outlive the sprite or a call that frees its masks.
  const CSprite& s;
  const SpriteMask* mask;
  int64_t x, y;
  float xscale, yscale;
  Turn turn;
  Placed(const CSprite& sprite, int frame, int px, int py, float xs, float ys, float angle)
      : s(sprite), mask(sprite.MaskForFrame(frame)), x(px), y(py), xscale(xs), yscale(ys), turn(angle) {}
  // The room point at (dx, dy) from the placement, by the rotation formula.
  bool Rotated(float dx, float dy) const {
    // Goes backwards from the room to the frame: turn by minus the angle, divide by the scale,
    // then add the origin. With scale 1 and an angle of 90, turn.s is -1 and turn.c about 0, so
    // the point 10 above the placement (dx 0, dy -10) lands 10 columns right of the origin.
    // Neither scale may be zero; the callers run Precheck first to rule that out.
    const float u = (dy * turn.s + dx * turn.c) / xscale + static_cast<float>(s.m_originX);
    const float v = (dy * turn.c - dx * turn.s) / yscale + static_cast<float>(s.m_originY);
    return MaskAtFloor(s, mask, u, v);
  }
  bool Exact(int64_t i, int64_t j) const { return MaskAt(s, mask, s.m_originX + (i - x), s.m_originY + (j - y)); }
};

// Answers for the single-sprite tests before any pixel is looked at: true
// without masks (the box test stands), false without frames or with a zero
// scale (a shape of no size has no solid pixel).
int Precheck(const CSprite& s, float xscale, float yscale) {
  // The result is 1 for true, 0 for false and -1 for undecided, in which case the caller goes on
  // to the pixels. The order matters: a sprite without masks answers true even when its scale is
  // zero or it has no frames.
  if (!HasMasks(s)) return 1;
  if (s.m_frameCount < 1) return 0;
  if (xscale == 0.0f || yscale == 0.0f) return 0;
  return -1;
}

// Scans the overlap column by column, top to bottom; counts(i, j) picks the
// pixels that take part.
template <class Counts>
bool ScanArea(const CSprite& s, int frame, const SpriteRect& box, int x, int y, float xscale, float yscale,
              float angle, const SpriteRect& rect, Counts counts) {
  // Box edges are inclusive, so an overlap with right equal to left is still one column wide and
  // only right < left means empty.
  const SpriteRect o = Overlap(box, rect);
  if (o.right < o.left || o.bottom < o.top) return false;
  const Placed p(s, frame, x, y, xscale, yscale, angle);
  int64_t l = o.left, t = o.top, r = o.right, b = o.bottom;
  if (xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < 0.0001f) {
    // Whole pixels: only the part of the overlap the frame covers can hit.
    l = std::max<int64_t>(l, int64_t(x) - s.m_originX);
    t = std::max<int64_t>(t, int64_t(y) - s.m_originY);
    // The last covered column is one less than the start plus the width: with x 100, an origin of
    // 8 and a width of 16 the frame covers columns 92 to 107.
    r = std::min<int64_t>(r, int64_t(x) - s.m_originX + s.m_width - 1);
    b = std::min<int64_t>(b, int64_t(y) - s.m_originY + s.m_height - 1);
    for (int64_t i = l; i <= r; ++i)
      for (int64_t j = t; j <= b; ++j)
        if (counts(i, j) && p.Exact(i, j)) return true;
    return false;
  }
  for (int64_t i = l; i <= r; ++i)
    for (int64_t j = t; j <= b; ++j)
      if (counts(i, j) && p.Rotated(static_cast<float>(i - p.x), static_cast<float>(j - p.y))) return true;
  return false;
}

// A sprite placed for PreciseCollision: u and v truncated toward zero.
struct PlacedPrecise {
  const CSprite& s;
  const SpriteMask* mask;
  int64_t x, y;
  float invX, invY;
  Turn turn;
  PlacedPrecise(const CSprite& sprite, int frame, int px, int py, float xs, float ys, float angle)
      : s(sprite), mask(sprite.MaskForFrame(frame)), x(px), y(py), invX(1.0f / xs), invY(1.0f / ys), turn(angle) {}
  bool Hit(int64_t u, int64_t v) const {
    if (u < 0 || v < 0 || u >= s.m_width || v >= s.m_height) return false;
    // A missing mask makes the whole frame solid here, whereas MaskAt alone would call it empty.
    // That lets a sprite with masks be tested against one without.
    return !mask || MaskAt(s, mask, u, v);
  }
  bool HitExact(int64_t i, int64_t j) const { return Hit(s.m_originX + (i - x), s.m_originY + (j - y)); }
  bool HitFloat(float u, float v) const {
    // Truncation comes before the range test, so a value between -1 and 0 becomes column 0: -0.4
    // can hit here, while MaskAtFloor rejects it.
    u = std::trunc(u);
    v = std::trunc(v);
    if (!(u >= 0.0f && v >= 0.0f && u < static_cast<float>(s.m_width) && v < static_cast<float>(s.m_height)))
      return false;
    return Hit(static_cast<int64_t>(u), static_cast<int64_t>(v));
  }
  bool HitScaled(int64_t i, int64_t j) const {
    const float dx = static_cast<float>(i - x), dy = static_cast<float>(j - y);
    return HitFloat(dx * invX + static_cast<float>(s.m_originX), dy * invY + static_cast<float>(s.m_originY));
  }
  bool HitRotated(int64_t i, int64_t j) const {
    const float dx = static_cast<float>(i - x), dy = static_cast<float>(j - y);
    return HitFloat((dy * turn.s + dx * turn.c) * invX + static_cast<float>(s.m_originX),
                    (dy * turn.c - dx * turn.s) * invY + static_cast<float>(s.m_originY));
  }
};

struct ProfileSection {
  ProfileSection() {
    if (Graphics_Hooks.profilerBegin) Graphics_Hooks.profilerBegin(kProfilePreciseCollision);
  }
  ~ProfileSection() {
    if (Graphics_Hooks.profilerEnd) Graphics_Hooks.profilerEnd(kProfilePreciseCollision);
  }
};
}  // namespace

const SpriteMask* CSprite::MaskForFrame(int frame) const {
  if (!HasMasks(*this)) return nullptr;
  // The remainder keeps the sign of the frame, so negatives are moved up: with 4 masks frame -1
  // gives -1, then 3, and frame 5 gives 1.
  int m = frame % m_maskCount;
  if (m < 0) m += m_maskCount;
  return &m_masks[m];
}

bool CSprite::CollisionPoint(int frame, const SpriteRect&, int x, int y, float xscale, float yscale, float angle,
                             int px, int py) const {
  // The box parameter is unnamed and isn't read. A sprite without masks answers true, so the
  // caller must already have tested the point against the box.
  if (int early = Precheck(*this, xscale, yscale); early >= 0) return early == 1;
  const Placed p(*this, frame, x, y, xscale, yscale, angle);
  if (std::fabs(angle) < 0.0001f) {
    const float dx = static_cast<float>(int64_t(px) - x), dy = static_cast<float>(int64_t(py) - y);
    return MaskAtFloor(*this, p.mask, dx / xscale + static_cast<float>(m_originX),
                       dy / yscale + static_cast<float>(m_originY));
  }
  return p.Rotated(static_cast<float>(int64_t(px) - x), static_cast<float>(int64_t(py) - y));
}

bool CSprite::CollisionRectangle(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale,
                                 float angle, const SpriteRect& rect) const {
  if (int early = Precheck(*this, xscale, yscale); early >= 0) return early == 1;
  return ScanArea(*this, frame, box, x, y, xscale, yscale, angle, rect, [](int64_t, int64_t) { return true; });
}

bool CSprite::CollisionEllipse(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale,
                               float angle, const SpriteRect& rect) const {
  if (int early = Precheck(*this, xscale, yscale); early >= 0) return early == 1;
  // Centre and radii are halved in 64 bits and lose any remainder. A rect from 10 to 20 gives
  // centre 15 and radius 5, so column 20 scores exactly 1 and can count; from 10 to 21 they are
  // the same, and column 21 scores 1.44 and drops out.
  const int64_t cx = (int64_t(rect.left) + rect.right) / 2, cy = (int64_t(rect.top) + rect.bottom) / 2;
  const int64_t rx = (int64_t(rect.right) - rect.left) / 2, ry = (int64_t(rect.bottom) - rect.top) / 2;
  return ScanArea(*this, frame, box, x, y, xscale, yscale, angle, rect, [&](int64_t i, int64_t j) {
    return EllipseTerm(j - cy, ry) + EllipseTerm(i - cx, rx) <= 1.0;
  });
}

bool CSprite::CollisionLine(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle,
                            int x1, int y1, int x2, int y2) const {
  if (int early = Precheck(*this, xscale, yscale); early >= 0) return early == 1;
  // Upright and level lines, single points included, are tested as a rectangle one pixel thick.
  // Below this point both differences are nonzero, so the divisions by run and rise can't meet a
  // zero.
  if (x1 == x2 || y1 == y2) {
    const SpriteRect r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    return CollisionRectangle(frame, box, x, y, xscale, yscale, angle, r);
  }
  const Placed p(*this, frame, x, y, xscale, yscale, angle);
  // Walks along the longer axis, so neighbouring steps differ by at most one pixel across and the
  // line has no gaps.
  if (std::llabs(int64_t(y2) - y1) <= std::llabs(int64_t(x2) - x1)) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const float rise = static_cast<float>(int64_t(y2) - y1), run = static_cast<float>(int64_t(x2) - x1);
    for (int64_t i = std::max(box.left, x1), end = std::min(box.right, x2); i <= end; ++i) {
      const float row = static_cast<float>(y1) + static_cast<float>(i - x1) * rise / run;
      if (p.Rotated(static_cast<float>(i - x), static_cast<float>(static_cast<double>(row) - y))) return true;
    }
    return false;
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const float run = static_cast<float>(int64_t(x2) - x1), rise = static_cast<float>(int64_t(y2) - y1);
  for (int64_t j = std::max(box.top, y1), end = std::min(box.bottom, y2); j <= end; ++j) {
    const float column = static_cast<float>(x1) + static_cast<float>(j - y1) * run / rise;
    if (p.Rotated(static_cast<float>(static_cast<double>(column) - x), static_cast<float>(j - y))) return true;
  }
  return false;
}

bool CSprite::PreciseCollision(int frame1, const SpriteRect& box1, int x1, int y1, float xscale1, float yscale1,
                               float angle1, const CSprite* other, int frame2, const SpriteRect& box2, int x2,
                               int y2, float xscale2, float yscale2, float angle2) const {
  const ProfileSection profile;
  if (!other || m_frameCount < 1 || other->m_frameCount < 1) return false;
  // PlacedPrecise divides 1 by each scale, so zeros have to leave before it is built.
  if (xscale1 == 0.0f || yscale1 == 0.0f || xscale2 == 0.0f || yscale2 == 0.0f) return false;
  const SpriteRect o = Overlap(box1, box2);
  if (o.right < o.left || o.bottom < o.top) return false;
  const PlacedPrecise a(*this, frame1, x1, y1, xscale1, yscale1, angle1);
  const PlacedPrecise b(*other, frame2, x2, y2, xscale2, yscale2, angle2);
  int64_t l = o.left, t = o.top, r = o.right, bottom = o.bottom;
  if (xscale1 == 1.0f && yscale1 == 1.0f && angle1 == 0.0f && xscale2 == 1.0f && yscale2 == 1.0f &&
      angle2 == 0.0f) {
    // Whole pixels: only where both frames lie can a pixel be solid in both.
    l = std::max({l, int64_t(x1) - m_originX, int64_t(x2) - other->m_originX});
    t = std::max({t, int64_t(y1) - m_originY, int64_t(y2) - other->m_originY});
    r = std::min({r, int64_t(x1) - m_originX + m_width - 1, int64_t(x2) - other->m_originX + other->m_width - 1});
    bottom = std::min(
        {bottom, int64_t(y1) - m_originY + m_height - 1, int64_t(y2) - other->m_originY + other->m_height - 1});
    for (int64_t i = l; i <= r; ++i)
      for (int64_t j = t; j <= bottom; ++j)
        if (a.HitExact(i, j) && b.HitExact(i, j)) return true;
    return false;
  }
  // One turned sprite sends both through the rotation formula. For the unturned one the sine is 0
  // and the cosine 1, so it gets the result HitScaled would give.
  const bool turned = angle1 != 0.0f || angle2 != 0.0f;
  for (int64_t i = l; i <= r; ++i)
    for (int64_t j = t; j <= bottom; ++j) {
      const bool hit = turned ? a.HitRotated(i, j) && b.HitRotated(i, j) : a.HitScaled(i, j) && b.HitScaled(i, j);
      if (hit) return true;
    }
  return false;
}

// --- Masks and the bounding box -------------------------------------------------------

void CSprite::FreeMasks() {
  for (int i = 0; i < m_maskCount; ++i) MEM_FREE(m_masks[i].bytes);
  MEM_FREE(m_masks);
  m_masks = nullptr;
  m_maskCount = 0;
  m_masksPresent = false;
}

void CSprite::CalcBoundingBox() {
  ComputeMaxRadius();
  if (m_bboxMode == BBOX_MODE_MANUAL) return;
  if (!m_transparent || m_bboxMode == BBOX_MODE_FULL) {
    m_bboxLeft = 0;
    m_bboxTop = 0;
    m_bboxRight = m_width - 1;
    m_bboxBottom = m_height - 1;
    return;
  }
  if (m_frameCount < 1) m_bboxLeft = m_bboxTop = m_bboxRight = m_bboxBottom = 0;
  // Vector bounds come with the vector sprite code; a skeleton sprite keeps
  // its box.
  if (m_type != SPRITE_TYPE_BITMAP) return;
  // Frames without bitmaps (the data file's) keep the stored box: there are
  // no pixels here to find it from.
  if (m_frameCount > 0 && m_bitmapCount < m_frameCount) return;
  // Starts inside out so that the first frame's box replaces the values and later ones widen it:
  // boxes 4..10 and 2..8 merge to 2..10.
  int32_t l = m_width - 1, t = m_height - 1, r = 0, b = 0;
  for (int f = 0; f < m_frameCount; ++f) {
    // The returned rectangle belongs to this loop, which releases it with MEM_FREE after reading
    // it.
    BitmapRect* box = m_bitmaps[f] ? m_bitmaps[f]->GetBoundingBox() : nullptr;
    if (!box) continue;
    l = std::min(l, box->left);
    t = std::min(t, box->top);
    r = std::max(r, box->right);
    b = std::max(b, box->bottom);
    MEM_FREE(box);
  }
  m_bboxLeft = l;
  m_bboxTop = t;
  m_bboxRight = r;
  m_bboxBottom = b;
}

void CSprite::SetBoundingBoxMode(int mode) {
  // The range check relies on BBOX_MODE_AUTOMATIC being the lowest mode and BBOX_MODE_MANUAL the
  // highest. Switching to manual keeps the present box as a starting point, because
  // CalcBoundingBox returns early for it.
  if (mode < BBOX_MODE_AUTOMATIC || mode > BBOX_MODE_MANUAL || mode == m_bboxMode) return;
  m_bboxMode = mode;
  CalcBoundingBox();
}

void CSprite::SetBoundingBox(int left, int top, int right, int bottom) {
  if (m_bboxMode != BBOX_MODE_MANUAL) return;
  m_bboxLeft = left;
  m_bboxTop = top;
  m_bboxRight = right;
  m_bboxBottom = bottom;
}

void CSprite::SetPrecise(bool precise) {
  if (precise == m_precise) return;
  m_precise = precise;
  // CreateMasks frees the old masks before it looks at m_precise, so turning the flag off leaves
  // none. CollisionPoint and its siblings then answer true, and PreciseCollision takes the
  // sprite's whole frame as solid.
  if (m_type == SPRITE_TYPE_BITMAP) CreateMasks();
}

namespace {
// A new mask per frame of the sprite, all empty.
SpriteMask* NewMasks(const CSprite& s, int count) {
  auto* masks = static_cast<SpriteMask*>(MEM_ALLOC(sizeof(SpriteMask) * static_cast<size_t>(count)));
  const size_t bytes = static_cast<size_t>(std::max(s.m_width, 0)) * static_cast<size_t>(std::max(s.m_height, 0));
  for (int i = 0; i < count; ++i) {
    masks[i].size = static_cast<int32_t>(bytes);
    masks[i].bytes = static_cast<uint8_t*>(MEM_ALLOC(bytes));
  }
  return masks;
}
}  // namespace

void CSprite::CreateMasks() {
  FreeMasks();
  if (!m_precise || !m_transparent || m_frameCount < 1 || m_type != SPRITE_TYPE_BITMAP || FramesFromDataFile())
    return;
  m_masks = NewMasks(*this, m_frameCount);
  m_maskCount = m_frameCount;
  for (int f = 0; f < m_frameCount; ++f)
    BuildMask(nullptr, &m_masks[f], f < m_bitmapCount ? m_bitmaps[f] : nullptr, MASK_KIND_PRECISE, 0);
  m_masksPresent = true;
}

void CSprite::CreateCollisionMask(bool separate, int bboxMode, const SpriteRect& rect, int kind, int tolerance) {
  if (m_type != SPRITE_TYPE_BITMAP) return;
  FreeMasks();
  if (FramesFromDataFile() || m_frameCount < 1) return;
  // Automatic is treated as full: the box becomes the whole frame and isn't fitted to the pixels.
  // m_bboxMode stays unchanged, and the box has to be set before BuildMask, which draws the shapes
  // from it.
  if (bboxMode == BBOX_MODE_AUTOMATIC || bboxMode == BBOX_MODE_FULL) {
    m_bboxLeft = 0;
    m_bboxTop = 0;
    m_bboxRight = m_width - 1;
    m_bboxBottom = m_height - 1;
  } else if (bboxMode == BBOX_MODE_MANUAL) {
    // std::clamp needs an upper bound no lower than the lower one, hence the floor of 0 for an
    // empty frame. With a width of 32 a right edge of 40 becomes 31.
    const int maxX = std::max(m_width - 1, 0), maxY = std::max(m_height - 1, 0);
    m_bboxLeft = std::clamp(rect.left, 0, maxX);
    m_bboxRight = std::clamp(rect.right, 0, maxX);
    m_bboxTop = std::clamp(rect.top, 0, maxY);
    m_bboxBottom = std::clamp(rect.bottom, 0, maxY);
  }
  m_masks = NewMasks(*this, m_frameCount);
  m_maskCount = m_frameCount;
  for (int f = 0; f < m_frameCount; ++f) {
    // Without separate masks, frame 0 is built first and then added to each later one: frame 3
    // holds the solid pixels of frames 0 and 3, not those of 1 and 2.
    const SpriteMask* base = (separate || f == 0) ? nullptr : &m_masks[0];
    BuildMask(base, &m_masks[f], f < m_bitmapCount ? m_bitmaps[f] : nullptr, kind, tolerance);
  }
  m_masksPresent = true;
}

void CSprite::BuildMask(const SpriteMask* base, SpriteMask* mask, const CBitmap32* bitmap, int kind,
                        int tolerance) const {
  if (!mask || !mask->bytes) return;
  const int w = std::max(m_width, 0), h = std::max(m_height, 0);
  std::memset(mask->bytes, 0, static_cast<size_t>(mask->size));
  auto set = [&](int a, int i) {
    // The same row-by-row index that MaskAt reads; the two have to stay in step.
    const int64_t at = int64_t(i) * w + a;
    if (at < mask->size) mask->bytes[at] = 1;
  };
  // Kinds 1 to 3 touch only the part of the box inside the frame.
  const int l = std::max(m_bboxLeft, 0), t = std::max(m_bboxTop, 0);
  const int r = std::min(m_bboxRight, w - 1), b = std::min(m_bboxBottom, h - 1);
  switch (kind) {
    case MASK_KIND_PRECISE:
      if (!bitmap) break;
      for (int i = 0; i < std::min(h, bitmap->GetHeight()); ++i) {
        const uint32_t* row = bitmap->ScanLine(i);
        // Alpha is the top byte and has to exceed the tolerance: 0 accepts alpha 1 and up, 255
        // accepts nothing.
        for (int a = 0; a < std::min(w, bitmap->GetWidth()); ++a)
          if (static_cast<int>(row[a] >> 24) > tolerance) set(a, i);
      }
      break;
    case MASK_KIND_RECTANGLE:
      for (int i = t; i <= b; ++i)
        for (int a = l; a <= r; ++a) set(a, i);
      break;
    case MASK_KIND_ELLIPSE:
    case MASK_KIND_DIAMOND: {
      // The centre comes from the uncut box, so a shape hanging over the frame's edge is clipped,
      // not squeezed. A box 0..10 gives centre 5 and radius 5.5; the extra half lets the edge
      // column in, as 5 / 5.5 is below 1.
      const int64_t cy = (int64_t(m_bboxBottom) + m_bboxTop) / 2, cx = (int64_t(m_bboxLeft) + m_bboxRight) / 2;
      const double rx = static_cast<double>(cx - m_bboxLeft) + 0.5, ry = static_cast<double>(cy - m_bboxTop) + 0.5;
      if (!(rx > 0.0 && ry > 0.0)) break;
      for (int i = t; i <= b; ++i)
        for (int a = l; a <= r; ++a) {
          const double fx = static_cast<double>(a - cx) / rx, fy = static_cast<double>(i - cy) / ry;
          // The ellipse sums squares and the diamond sums distances. In an 11 by 11 box at 0 the
          // pixel (8, 8) lies 3 / 5.5 = 0.545 out on both axes: 0.595 is inside the ellipse, 1.09
          // outside the diamond.
          const bool in = kind == MASK_KIND_ELLIPSE ? fx * fx + fy * fy < 1.0 : std::fabs(fx) + std::fabs(fy) < 1.0;
          if (in) set(a, i);
        }
      break;
    }
    default:
      break;  // an unknown kind stays empty
  }
  // Runs after the switch, so the base is added to whichever kind was drawn. It only sets pixels
  // and never clears one.
  if (base && base->bytes)
    for (int32_t k = 0; k < std::min(base->size, mask->size); ++k)
      if (base->bytes[k]) mask->bytes[k] = 1;
}
