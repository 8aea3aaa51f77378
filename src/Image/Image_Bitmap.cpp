/*
 * Creates, converts and edits 32-bit images whose pixels lie row after row without padding, so
 * whole images can be copied with one memcpy. TBitmap is the plain form that callers fill;
 * CBitmap32 is built from it or from another CBitmap32 by the static Create functions, and
 * ToTBitmap leads back. The copies share no pixels with their source. Objects and pixel blocks
 * both come from the memory manager, so they must be released with TBitmap_Free or CBitmap32_Free,
 * not with delete.
 */
#include "Image/Image_Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Image/Image_Colour.h"
#include "Platform/MemoryManager.h"

TBitmap* TBitmap_Create(int width, int height) {
  // Sizes are raised to 1 before the block is measured, so there is at least one pixel to address.
  width = std::max(width, 1);
  height = std::max(height, 1);
  auto* b = new (MEM_ALLOC(sizeof(TBitmap))) TBitmap;
  b->width = width;
  b->height = height;
  b->pixels = static_cast<uint32_t*>(MEM_ALLOC(static_cast<size_t>(width) * height * 4));
  return b;
}

void TBitmap_Free(TBitmap* bitmap) {
  if (!bitmap) return;
  // The pixels go first, because their pointer is stored in the block freed next.
  MEM_FREE(bitmap->pixels);
  MEM_FREE(bitmap);
}

CBitmap32::CBitmap32(int width, int height) : m_width(std::max(width, 1)), m_height(std::max(height, 1)) {
  m_pixels = static_cast<uint32_t*>(MEM_ALLOC(static_cast<size_t>(m_width) * m_height * 4));
}

CBitmap32::~CBitmap32() { MEM_FREE(m_pixels); }

// The constructor is private; the factories place bitmaps in managed blocks.
struct CBitmap32Factory {
  // Placement new runs the constructor in a managed block, which is why CBitmap32_Free has to call
  // the destructor itself.
  static CBitmap32* Make(int w, int h) { return new (MEM_ALLOC(sizeof(CBitmap32))) CBitmap32(w, h); }
};

namespace {
CBitmap32* NewBitmap(int width, int height) { return CBitmap32Factory::Make(width, height); }
}  // namespace

void CBitmap32_Free(CBitmap32* bitmap) {
  if (!bitmap) return;
  // Frees the pixel block; MEM_FREE below releases just the memory of the object.
  bitmap->~CBitmap32();
  MEM_FREE(bitmap);
}

CBitmap32* CBitmap32::CreateCopy(const CBitmap32* other) {
  if (!other) return nullptr;
  CBitmap32* b = NewBitmap(other->m_width, other->m_height);
  std::memcpy(b->m_pixels, other->m_pixels, static_cast<size_t>(b->GetByteSize()));
  return b;
}

CBitmap32* CBitmap32::CreateBlank(int width, int height, uint32_t colour) {
  CBitmap32* b = NewBitmap(width, height);
  // Counts with the bitmap's own sizes, since the constructor may have raised the arguments to 1.
  std::fill_n(b->m_pixels, static_cast<size_t>(b->m_width) * b->m_height, Colour_MakeARGB(colour, 255));
  return b;
}

CBitmap32* CBitmap32::CreateFromImage(const TBitmap* image, bool transparent, bool smooth, bool keepAlpha) {
  if (!image || !image->pixels) return nullptr;
  CBitmap32* b = NewBitmap(image->width, image->height);
  const size_t n = static_cast<size_t>(b->m_width) * b->m_height;
  std::memcpy(b->m_pixels, image->pixels, n * 4);
  if (keepAlpha) return b;
  // Making everything opaque first means that alpha 0 later marks background pixels and nothing
  // else.
  for (size_t i = 0; i < n; ++i) b->m_pixels[i] |= 0xFF000000u;
  if (!transparent) return b;
  // The bottom-left pixel names the background colour.
  const uint32_t key = b->ScanLine(b->m_height - 1)[0] & 0x00FFFFFFu;
  // The comparison leaves alpha out. A matching pixel keeps its colour bits and loses its alpha,
  // wherever in the image it lies.
  for (size_t i = 0; i < n; ++i)
    if ((b->m_pixels[i] & 0x00FFFFFFu) == key) b->m_pixels[i] &= 0x00FFFFFFu;
  if (!smooth) return b;
  // Soften the edge: opaque pixels with a transparent 4-neighbour get half alpha.
  const int w = b->m_width, h = b->m_height;
  // Looks at the source image, not at the pixels being changed, so the result does not depend on
  // the scan order. Positions outside the image do not count as transparent, so the border alone
  // softens nothing.
  auto clear = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && (image->pixels[y * w + x] & 0x00FFFFFFu) == key;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t& p = b->m_pixels[y * w + x];
      // Background pixels stay at alpha 0 instead of being raised to half.
      if ((p >> 24) == 0) continue;
      if (clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1))
        p = (p & 0x00FFFFFFu) | 0x80000000u;
    }
  return b;
}

CBitmap32* CBitmap32::CreateFromTBitmap(const TBitmap* image, bool transparent, bool smooth) {
  return CreateFromImage(image, transparent, smooth, false);
}

CBitmap32* CBitmap32::CreateFromRect(const CBitmap32* other, int x, int y, int width, int height) {
  if (!other) return nullptr;
  // Clipping cuts the size as well as the start: x -2 with width 5 leaves columns 0 to 2, a bitmap
  // 3 wide. The right and bottom limits are exclusive.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, other->m_width), y1 = std::min(y + height, other->m_height);
  if (x1 <= x0 || y1 <= y0) return nullptr;
  CBitmap32* b = NewBitmap(x1 - x0, y1 - y0);
  for (int row = y0; row < y1; ++row)
    std::memcpy(b->ScanLine(row - y0), other->ScanLine(row) + x0, static_cast<size_t>(x1 - x0) * 4);
  return b;
}

CBitmap32* CBitmap32::CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind) {
  CBitmap32* b = NewBitmap(width, height);
  const int w = b->m_width, h = b->m_height;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = b->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      double t;
      switch (kind) {
        // Divides by w, not w - 1, so colour2 is not quite reached: width 4 gives 0, 0.25, 0.5 and
        // 0.75.
        case 0: t = static_cast<double>(x) / w; break;
        case 1: t = static_cast<double>(y) / h; break;
        case 2: {
          // Distance to the nearest of the four edges, giving nested rectangles with colour1 at
          // the rim. In a 4 x 4 image the rim has t 0 and the inner four pixels 0.5.
          const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
          t = edge / (std::min(w, h) / 2.0);
          break;
        }
        case 3: {
          // Concentric ellipses: 0 on the ellipse touching the edges, 1 at the centre.
          const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
          // Negative beyond the ellipse: the corner of a 4 x 4 image has dx and dy of -0.75, so t
          // is about -0.06 and the clamp below makes it 0.
          t = 1.0 - std::sqrt(dx * dx + dy * dy);
          break;
        }
        // Kinds 4 and 5 mirror the blend about the middle: width 4 gives 0, 0.5, 0.5, 0.
        case 4: t = std::min(x, w - 1 - x) / (w / 2.0); break;
        case 5: t = std::min(y, h - 1 - y) / (h / 2.0); break;
        // An unknown kind gives opaque black. The continue belongs to the x loop and skips the
        // code below, where t would be unset.
        default: row[x] = 0xFF000000u; continue;
      }
      t = std::clamp(t, 0.0, 1.0);
      row[x] = Colour_MakeARGB(Colour_Merge(colour1, colour2, static_cast<float>(t)), 255);
    }
  }
  return b;
}

bool CBitmap32::Resize(int width, int height) {
  if (width < 1 || height < 1) return false;
  if (width == m_width && height == m_height) return true;
  auto* out = static_cast<uint32_t*>(MEM_ALLOC(static_cast<size_t>(width) * height * 4));
  for (int y = 0; y < height; ++y) {
    // Rounds down to a source row: 4 rows made 2 take rows 0 and 2, and 2 made 4 take 0, 0, 1, 1.
    // The product is 64-bit so that it cannot overflow int.
    const int sy = static_cast<int>(static_cast<int64_t>(y) * m_height / height);
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(static_cast<int64_t>(x) * m_width / width);
      out[static_cast<int64_t>(y) * width + x] = ScanLine(sy)[sx];
    }
  }
  // The old block and sizes serve ScanLine until the loop ends, so they are replaced here.
  // Pointers taken earlier from GetData or ScanLine are invalid afterwards.
  MEM_FREE(m_pixels);
  m_pixels = out;
  m_width = width;
  m_height = height;
  return true;
}

bool CBitmap32::SetAlphaFrom(const CBitmap32* other) {
  if (!other || other->m_width != m_width || other->m_height != m_height) return false;
  const size_t n = static_cast<size_t>(m_width) * m_height;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t o = other->m_pixels[i];
    const uint32_t avg = (((o >> 16) & 0xFF) + ((o >> 8) & 0xFF) + (o & 0xFF)) / 3;
    // Taking the minimum means a mask can lower alpha but not raise it: alpha 255 under a grey of
    // 100 becomes 100, while alpha 40 stays 40.
    const uint32_t a = std::min(m_pixels[i] >> 24, avg);
    m_pixels[i] = (m_pixels[i] & 0x00FFFFFFu) | (a << 24);
  }
  return true;
}

BitmapRect* CBitmap32::GetBoundingBox() const {
  // Starts inside out so that the first visible pixel sets all four sides; right still at -1 means
  // none was found. One pixel at (3, 5) gives 3, 5, 3, 5, so a width is right - left + 1.
  int left = m_width, top = m_height, right = -1, bottom = -1;
  for (int y = 0; y < m_height; ++y) {
    const uint32_t* row = ScanLine(y);
    for (int x = 0; x < m_width; ++x) {
      if ((row[x] >> 24) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return nullptr;
  // A managed block that passes to the caller, who has to free it.
  auto* r = static_cast<BitmapRect*>(MEM_ALLOC(sizeof(BitmapRect)));
  *r = {left, top, right, bottom};
  return r;
}

TBitmap* CBitmap32::ToTBitmap() const {
  // The caller owns the new image. Alpha is copied as it stands.
  TBitmap* t = TBitmap_Create(m_width, m_height);
  std::memcpy(t->pixels, m_pixels, static_cast<size_t>(GetByteSize()));
  return t;
}
