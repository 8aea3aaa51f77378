/*
 * Fills, copies and empties sprite records. LoadFromChunk points the frames at page entries inside
 * the loaded data file, unpacks the masks into blocks of the sprite's own, and hands typed entries
 * to the vector or skeleton loader. Frames with their own bitmaps go through CreateTextures and
 * then CreateLocalEntries, in that order because the entries store the texture indices.
 * FramesFromDataFile tells the two sources apart from m_frameEntries and m_localEntries, so these
 * two fields must change together. Clear is the shared reset, and it needs every pointer to be
 * null or valid.
 */
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Sprite/Sprite_Skeleton.h"
#include "Platform/Console.h"

using namespace datafile;

// Clear frees whatever the fields hold, so the pointers, counts and ownership flags are set to
// empty before it runs.
CSprite::CSprite()
    : m_masks(nullptr),
      m_bitmapCount(0),
      m_bitmaps(nullptr),
      m_textureCount(0),
      m_textures(nullptr),
      m_frameEntries(nullptr),
      m_skeleton(nullptr),
      m_type(SPRITE_TYPE_BITMAP),
      m_vectorItems(nullptr),
      m_vectorItemCount(0),
      m_vectorShapes(nullptr),
      m_localEntryBlock(nullptr) {
  m_localEntries = false;
  m_localEntryCount = 0;
  m_maskCount = 0;
  m_masksPresent = false;
  m_vectorFromDataFile = false;
  Clear();
}

void* CSprite::operator new(size_t size) { return MEM_ALLOC(size); }
void CSprite::operator delete(void* block) { MEM_FREE(block); }

CSprite::~CSprite() { Clear(); }

// The pointer array goes with the block it points into. If it stayed while m_localEntries is
// false, FramesFromDataFile would take the dead pointers for entries of the data file.
void CSprite::FreeLocalEntries() {
  if (!m_localEntries) return;
  MEM_FREE(m_localEntryBlock);
  m_localEntryBlock = nullptr;
  m_localEntries = false;
  m_localEntryCount = 0;
  MEM_FREE(m_frameEntries);
  m_frameEntries = nullptr;
}

void CSprite::FreeBitmaps() {
  for (int i = 0; i < m_bitmapCount; ++i) CBitmap32_Free(m_bitmaps[i]);
  MEM_FREE(m_bitmaps);
  m_bitmaps = nullptr;
  m_bitmapCount = 0;
}

// Name and index are reset as well, so a caller that wants to keep them must set them again
// afterwards.
void CSprite::Clear() {
  FreeVector();
  m_vectorFromDataFile = false;
  delete m_skeleton;
  m_skeleton = nullptr;
  FreeLocalEntries();
  FreeBitmaps();
  // The textures go before their array, since FreeTextures reads the indices from it.
  FreeTextures();
  MEM_FREE(m_textures);
  m_textures = nullptr;
  m_textureCount = 0;
  FreeMasks();
  MEM_FREE(m_frameEntries);  // the data file's entries themselves are not ours
  m_frameEntries = nullptr;
  m_bboxLeft = m_bboxTop = m_bboxRight = m_bboxBottom = 0;
  m_width = 1;
  m_height = 1;
  m_transparent = true;
  m_smooth = false;
  m_preload = true;
  m_bboxMode = BBOX_MODE_AUTOMATIC;
  m_precise = true;
  m_originX = m_originY = 0;
  m_maxRadius = 0;
  m_frameCount = 0;
  m_name = nullptr;
  m_index = 0;
  m_type = SPRITE_TYPE_BITMAP;
}

// The remainder takes the sign of the frame: with 4 frames, -1 gives -1 and becomes 3, and 5 gives
// 1.
int CSprite::WrapFrame(int frame) const {
  if (m_frameCount < 1) return -1;
  int f = frame % m_frameCount;
  if (f < 0) f += m_frameCount;
  return f;
}

void CSprite::ComputeMaxRadius() {
  // Each corner distance in single precision, rounded up; huge sizes stop at
  // the largest 32-bit value.
  const float xs[2] = {static_cast<float>(m_originX), static_cast<float>(m_width) - static_cast<float>(m_originX)};
  const float ys[2] = {static_cast<float>(m_originY), static_cast<float>(m_height) - static_cast<float>(m_originY)};
  float best = 0.0f;
  // Squaring drops the sign, so an origin outside the frame works too. A 32 x 32 sprite with its
  // origin at (16, 16) has corners 22.6 away and gets a radius of 23.
  for (float a : xs)
    for (float b : ys) best = std::max(best, std::ceil(std::sqrt(a * a + b * b)));
  // As a float the limit rounds up to 2147483648, so each value that passes to the cast fits in 32
  // bits.
  m_maxRadius = best >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(best);
}

void CSprite::LoadSkeletonFromChunk(uint32_t at, const char* name) {
  // Five words (JSON, atlas and texture lengths, page width and height),
  // then the bytes; all must lie inside the data file. A skeleton that does
  // not read leaves a skeleton sprite without a skeleton: it draws nothing.
  const uint64_t header = uint64_t(at) + 20;
  if (header > DataFileSize) {
    dbg_csol.Output("Skeleton sprite: the entry is cut short\n");
    return;
  }
  const uint32_t json = DataFile_U32(at), atlas = DataFile_U32(at + 4), texture = DataFile_U32(at + 8);
  // header is 64 bits wide, so the sum of the three lengths cannot wrap around and pass the test.
  if (header + json + atlas + texture > DataFileSize) {
    dbg_csol.Output("Skeleton sprite: the entry is cut short\n");
    return;
  }
  auto* skeleton = new CSkeletonSprite;
  if (!skeleton->CreateFromData(DataFileBase + header, json, atlas, texture, DataFile_S32(at + 12),
                                DataFile_S32(at + 16), name ? name : "")) {
    delete skeleton;
    return;
  }
  m_skeleton = skeleton;
}

void CSprite::LoadFromChunk(uint32_t e) {
  Clear();
  m_width = DataFile_S32(e + SPRT_WIDTH);
  m_height = DataFile_S32(e + SPRT_HEIGHT);
  m_bboxLeft = DataFile_S32(e + SPRT_BBOX_LEFT);
  m_bboxRight = DataFile_S32(e + SPRT_BBOX_RIGHT);
  m_bboxBottom = DataFile_S32(e + SPRT_BBOX_BOTTOM);
  m_bboxTop = DataFile_S32(e + SPRT_BBOX_TOP);
  m_transparent = DataFile_U32(e + SPRT_TRANSPARENT) != 0;
  m_smooth = DataFile_U32(e + SPRT_SMOOTH) != 0;
  m_preload = DataFile_U32(e + SPRT_PRELOAD) != 0;
  m_bboxMode = DataFile_S32(e + SPRT_BBOX_MODE);
  m_precise = DataFile_U32(e + SPRT_PRECISE) != 0;
  m_originX = DataFile_S32(e + SPRT_ORIGIN_X);
  m_originY = DataFile_S32(e + SPRT_ORIGIN_Y);
  const int32_t frames = DataFile_S32(e + SPRT_FRAMES);
  // A frame count of -1 marks a typed entry, which has its type word in place of a plain frame
  // list.
  if (frames == -1) {
    m_type = DataFile_S32(e + SPRT_TYPE);
    m_frameCount = 0;
    if (m_type == SPRITE_TYPE_VECTOR) {
      m_vectorFromDataFile = true;
      // A vector sprite that loads returns here; one that fails goes on to get its radius from the
      // size read above.
      if (LoadVectorFromEntry(e)) return;
    } else if (m_type == SPRITE_TYPE_SKELETON) {
      // Set before the load, so the count holds even when the skeleton cannot be read.
      m_frameCount = SPRITE_SKELETON_FRAMES;
      LoadSkeletonFromChunk(e + SPRT_TYPED_DATA, DataFile_Text(DataFile_U32(e + SPRT_NAME)));
    } else {
      m_type = SPRITE_TYPE_BITMAP;  // an unknown type leaves an empty bitmap sprite
    }
    ComputeMaxRadius();
    return;
  }
  m_frameCount = frames;
  if (frames > 0) {
    // Only this array of pointers is owned; the entries stay in the data file's image. An offset
    // of 0 gives a null entry, a frame without an image.
    m_frameEntries = static_cast<TPageEntry**>(MEM_ALLOC(sizeof(TPageEntry*) * static_cast<size_t>(frames)));
    for (int32_t f = 0; f < frames; ++f) {
      const uint32_t off = DataFile_U32(e + SPRT_FRAME_OFFSETS + 4 * static_cast<uint32_t>(f));
      m_frameEntries[f] = off ? reinterpret_cast<TPageEntry*>(const_cast<uint8_t*>(DataFileBase) + off) : nullptr;
    }
  }
  // The mask count follows the last frame offset, and the packed masks follow the count.
  uint32_t at = e + SPRT_FRAME_OFFSETS + 4 * static_cast<uint32_t>(frames);
  const int32_t masks = DataFile_S32(at);
  at += 4;
  if (masks > 0 && m_width > 0 && m_height > 0) {
    const size_t w = static_cast<size_t>(m_width), h = static_cast<size_t>(m_height);
    // Each packed row fills whole bytes: a width of 10 takes 2 bytes, with 6 bits unused.
    const size_t rowBytes = (w + 7) / 8;
    m_masks = static_cast<SpriteMask*>(MEM_ALLOC(sizeof(SpriteMask) * static_cast<size_t>(masks)));
    m_maskCount = masks;
    for (int32_t m = 0; m < masks; ++m) {
      SpriteMask& mask = m_masks[m];
      mask.size = static_cast<int32_t>(w * h);
      mask.bytes = static_cast<uint8_t*>(MEM_ALLOC(w * h));
      const uint8_t* packed = DataFileBase + at;
      for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = packed + y * rowBytes;
        uint8_t* out = mask.bytes + y * w;
        // The highest bit is the leftmost pixel. Pixel 10 is in byte 1, shifted down by 5.
        for (size_t x = 0; x < w; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
      }
      // Masks follow each other without a gap, so a 10 x 4 mask moves on by 8 bytes.
      at += static_cast<uint32_t>(rowBytes * h);
    }
    m_masksPresent = true;
  }
  ComputeMaxRadius();
}

// Setting each index to -1 lets this run again without freeing a texture twice.
void CSprite::FreeTextures() {
  for (int i = 0; i < m_textureCount; ++i) {
    if (m_textures[i] >= 0) Texture_Free(m_textures[i]);
    m_textures[i] = -1;
  }
}

void CSprite::CreateTextures() {
  FreeTextures();
  if (FramesFromDataFile()) return;
  const int count = std::max(m_frameCount, 0);
  // The array is reused while it is long enough; its old textures have already been freed above.
  if (count > m_textureCount || !m_textures) {
    MEM_FREE(m_textures);
    m_textures = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * static_cast<size_t>(std::max(count, 1))));
  }
  m_textureCount = count;
  for (int i = 0; i < count; ++i) {
    m_textures[i] = i < m_bitmapCount ? Texture_CreateFromBitmap(m_bitmaps[i]) : -1;
    if (m_preload && m_textures[i] >= 0) Texture_Preload(m_textures[i]);
  }
}

// Run after CreateTextures, as each entry copies its frame's texture index. Existing local entries
// are rebuilt.
void CSprite::CreateLocalEntries() {
  if (FramesFromDataFile()) return;
  FreeLocalEntries();
  MEM_FREE(m_frameEntries);
  m_frameEntries = nullptr;
  const int count = std::min(m_bitmapCount, std::max(m_frameCount, 0));
  m_frameEntries = static_cast<TPageEntry**>(MEM_ALLOC(sizeof(TPageEntry*) * static_cast<size_t>(std::max(m_frameCount, 1))));
  m_localEntryBlock = static_cast<TPageEntry*>(MEM_ALLOC(sizeof(TPageEntry) * static_cast<size_t>(std::max(count, 1))));
  // Entry sizes are 16-bit, so a side of 40000 is stored as 32767.
  auto side = [](int v) { return static_cast<int16_t>(std::clamp(v, 0, 32767)); };
  for (int i = 0; i < count; ++i) {
    const CBitmap32* b = m_bitmaps[i];
    const int16_t w = b ? side(b->GetWidth()) : 0, h = b ? side(b->GetHeight()) : 0;
    const int texture = i < m_textureCount ? m_textures[i] : -1;
    // The entry covers the whole texture from its corner, with no offset. A frame without a
    // texture gets -1.
    m_localEntryBlock[i] = TPageEntry{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(texture)};
    m_frameEntries[i] = &m_localEntryBlock[i];
  }
  // From here on FramesFromDataFile answers false, and FreeLocalEntries will free the block.
  m_localEntries = true;
  m_localEntryCount = count;
}

TextureArgument CSprite::GetTexture(int frame) const {
  if (m_type != SPRITE_TYPE_BITMAP) return -1;
  const int f = WrapFrame(frame);
  if (f < 0) return -1;
  if (FramesFromDataFile()) return m_frameEntries[f] ? reinterpret_cast<TextureArgument>(m_frameEntries[f]) : -1;
  return f < m_textureCount ? m_textures[f] : -1;
}

// The frame is not wrapped here, unlike in GetTexture. Page entries come first, local ones
// included; the bitmap is only measured when the sprite has none.
SpriteRect CSprite::GetFrameBounds(int frame) const {
  SpriteRect r{0, 0, 0, 0};
  if (frame < 0 || frame >= m_frameCount) return r;
  if (m_frameEntries) {
    if (const TPageEntry* e = m_frameEntries[frame])
      r = SpriteRect{e->xoffset, e->yoffset, e->xoffset + e->w, e->yoffset + e->h};
    return r;
  }
  if (m_type == SPRITE_TYPE_VECTOR) return r;  // the vector bounds come with the vector sprite code
  if (frame < m_bitmapCount && m_bitmaps[frame]) {
    if (BitmapRect* b = m_bitmaps[frame]->GetBoundingBox()) {
      r = SpriteRect{b->left, b->top, b->right, b->bottom};
      MEM_FREE(b);
    }
  }
  return r;
}

// A sprite fresh from the data file has no bitmaps and gives null until CreateBitmapsFromPages has
// run.
TBitmap* CSprite::GetBitmap(int frame) const {
  if (m_type != SPRITE_TYPE_BITMAP || frame < 0 || frame >= m_frameCount || frame >= m_bitmapCount) return nullptr;
  return m_bitmaps[frame] ? m_bitmaps[frame]->ToTBitmap() : nullptr;
}

void CSprite::CopyFrom(const CSprite* s) {
  // Copying onto itself would free the source first.
  if (!s || s == this || s->m_type != SPRITE_TYPE_BITMAP) return;
  Clear();
  m_width = s->m_width;
  m_height = s->m_height;
  m_bboxLeft = s->m_bboxLeft;
  m_bboxTop = s->m_bboxTop;
  m_bboxRight = s->m_bboxRight;
  m_bboxBottom = s->m_bboxBottom;
  m_transparent = s->m_transparent;
  m_smooth = s->m_smooth;
  m_preload = s->m_preload;
  m_bboxMode = s->m_bboxMode;
  m_precise = s->m_precise;
  m_originX = s->m_originX;
  m_originY = s->m_originY;
  m_frameCount = s->m_frameCount;
  m_maxRadius = s->m_maxRadius;
  // The array is copied but its entries are shared. It must be in place before CreateTextures,
  // which then sees data-file frames and makes no textures.
  if (s->FramesFromDataFile() && m_frameCount > 0) {
    const size_t bytes = sizeof(TPageEntry*) * static_cast<size_t>(m_frameCount);
    m_frameEntries = static_cast<TPageEntry**>(MEM_ALLOC(bytes));
    std::memcpy(m_frameEntries, s->m_frameEntries, bytes);
  }
  if (s->m_bitmapCount > 0) {
    m_bitmaps = static_cast<CBitmap32**>(MEM_ALLOC(sizeof(CBitmap32*) * static_cast<size_t>(s->m_bitmapCount)));
    m_bitmapCount = s->m_bitmapCount;
    for (int i = 0; i < m_bitmapCount; ++i) m_bitmaps[i] = CBitmap32::CreateCopy(s->m_bitmaps[i]);
  }
  CreateTextures();
  if (!s->m_frameEntries || s->m_localEntries) CreateLocalEntries();
  // Masks are made anew from the copied box, mode and precise flag, so this comes after those
  // fields and the bitmaps.
  CreateMasks();
}

// The new bitmaps are gathered in a separate array and replace the old ones only when every frame
// was read, so a failure leaves the sprite's own bitmaps in place.
bool CSprite::CreateBitmapsFromPages() {
  if (m_type != SPRITE_TYPE_BITMAP || !m_frameEntries) return false;
  const int count = std::max(m_frameCount, 0);
  auto* bitmaps = static_cast<CBitmap32**>(MEM_ALLOC(sizeof(CBitmap32*) * static_cast<size_t>(std::max(count, 1))));
  bool ok = true;
  for (int f = 0; f < count && ok; ++f) {
    const TPageEntry* e = m_frameEntries[f];
    uint32_t* px = e ? Graphics_GetTexturePixels(e->tp, e->x, e->y, e->w, e->h) : nullptr;
    if (!px) {
      ok = false;
      break;
    }
    // The frame's bounding size, the page's pixels at the target offset.
    TBitmap* image = TBitmap_Create(e->ow, e->oh);
    for (int row = 0; row < e->h; ++row) {
      const int ty = e->yoffset + row;
      if (ty < 0 || ty >= image->height) continue;
      // Clips the row to the image. With an offset of -2, a width of 10 and an image 6 wide, x0 is
      // 0 and x1 is 6: six pixels are copied, starting at the row's third.
      const int x0 = std::max<int>(e->xoffset, 0), x1 = std::min<int>(e->xoffset + e->w, image->width);
      if (x1 > x0)
        std::memcpy(image->ScanLine(ty) + x0, px + static_cast<size_t>(row) * e->w + (x0 - e->xoffset),
                    static_cast<size_t>(x1 - x0) * 4);
    }
    MEM_FREE(px);
    bitmaps[f] = CBitmap32::CreateFromImage(image, false, false, true);
    TBitmap_Free(image);
  }
  if (!ok) {
    for (int f = 0; f < count; ++f) CBitmap32_Free(bitmaps[f]);
    MEM_FREE(bitmaps);
    return false;
  }
  // The frame entries are kept, so a data-file sprite still draws from its pages and
  // FramesFromDataFile stays true.
  FreeBitmaps();
  m_bitmaps = bitmaps;
  m_bitmapCount = count;
  return true;
}
