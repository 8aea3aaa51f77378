/*
 * Holds one background picture either as an entry of a texture page inside the loaded game data or
 * as a bitmap of its own with a texture made from it. When a page entry is set, drawing and
 * GetTexture use it and ignore the texture. Loading and creating start from Clear, then set size
 * and flags; where a bitmap is made, the texture follows, along with a record of the rows that
 * show anything. A page entry can later be turned into a bitmap, which editing the alpha needs.
 */
#include "Background/Background_Class.h"

#include <algorithm>
#include <cstring>

#include "Image/Image_Bitmap.h"
#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

namespace {
// Single-precision pi, as the background drawers turn degrees into radians.
float Radians(float degrees) { return degrees * 3.1415927f / 180.0f; }
}  // namespace

// The members must be set before Clear runs, since it frees whatever bitmap and texture they name;
// -1 stands for no texture, as 0 is a valid number.
CBackground::CBackground() : m_texture(-1), m_bitmap(nullptr), m_pageEntry(nullptr) { Clear(); }

void* CBackground::operator new(size_t size) { return MEM_ALLOC(size); }
void CBackground::operator delete(void* block) { MEM_FREE(block); }

CBackground::~CBackground() { Clear(); }

void CBackground::Clear() {
  CBitmap32_Free(m_bitmap);
  m_bitmap = nullptr;
  FreeTexture();
  m_width = m_height = 0;
  m_transparent = m_smooth = m_preload = false;
  m_pageEntry = nullptr;
}

void CBackground::LoadFromChunk(uint32_t e) {
  Clear();
  const uint32_t page = DataFile_U32(e + BGND_TPAGE);
  // The stored value is an offset from the start of the game data, 0 meaning no page. The entry
  // stays part of that data, so it is never freed here and is usable only while the data is
  // loaded.
  m_pageEntry = page ? reinterpret_cast<TPageEntry*>(const_cast<uint8_t*>(DataFileBase) + page) : nullptr;
  m_width = m_pageEntry ? m_pageEntry->ow : 0;
  m_height = m_pageEntry ? m_pageEntry->oh : 0;
  m_transparent = DataFile_U32(e + BGND_TRANSPARENT) != 0;
  m_smooth = DataFile_U32(e + BGND_SMOOTH) != 0;
  m_preload = DataFile_U32(e + BGND_PRELOAD) != 0;
}

void CBackground::FreeTexture() {
  if (m_texture >= 0) Texture_Free(m_texture);
  m_texture = -1;
  // The row record describes the texture just dropped, so ShownRows must refuse until a new one is
  // made.
  m_rowsKnown = false;
}

// Overwrites m_texture without freeing it, so callers go through Clear or FreeTexture first.
// m_preload must already be set, as it is read here.
void CBackground::MakeTextureFromBitmap() {
  m_texture = Texture_CreateFromBitmap(m_bitmap);
  if (m_preload && m_texture >= 0) Texture_Preload(m_texture);
  // Layer drawing leaves out rows where nothing shows (Room_LayerRows).
  m_rowsKnown = m_texture >= 0 && m_bitmap && !m_pageEntry;
  m_shownFirst = 0;
  m_shownLast = -1;
  m_opaque = false;
  if (!m_rowsKnown) return;
  const int w = m_bitmap->GetWidth(), h = m_bitmap->GetHeight();
  // Alpha is the top byte of a pixel. ANDing all pixels keeps 0xFF there only if each one is fully
  // opaque: 0xFF and 0x80 leave 0x80. ORing a row gives 0 there only if the whole row is
  // invisible.
  uint32_t all = 0xFFFFFFFFu;
  int first = h, last = -1;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = m_bitmap->ScanLine(y);
    uint32_t any = 0;
    for (int x = 0; x < w; ++x) {
      all &= row[x];
      any |= row[x];
    }
    if ((any >> 24) == 0) continue;
    if (first == h) first = y;
    last = y;
  }
  m_opaque = (all >> 24) == 0xFF;
  // With 4 rows of which only 1 and 2 show, this stores 1 and 2. If none shows, it stores 4 and
  // -1, an empty range that a loop from first to last skips.
  m_shownFirst = first;
  m_shownLast = last;
}

// On false the two outputs are left untouched, so the caller must treat the whole height as
// visible.
bool CBackground::ShownRows(int* first, int* last) const {
  if (!m_rowsKnown || m_texture < 0) return false;
  *first = m_shownFirst;
  *last = m_shownLast;
  return true;
}

void CBackground::CreateTexture() {
  FreeTexture();
  MakeTextureFromBitmap();
}

TextureArgument CBackground::GetTexture() const {
  // A pointer and a texture number share this one return type; the number is -1 when there is
  // neither page nor texture.
  if (m_pageEntry) return reinterpret_cast<TextureArgument>(m_pageEntry);
  return m_texture;
}

void CBackground::Assign(const CBackground* s) {
  // Clearing first would free the source's own bitmap.
  if (!s || s == this) return;
  Clear();
  m_width = s->m_width;
  m_height = s->m_height;
  m_transparent = s->m_transparent;
  m_smooth = s->m_smooth;
  m_preload = s->m_preload;
  // The page entry is shared with the source, while a bitmap is copied below, so each background
  // frees only its own.
  m_pageEntry = s->m_pageEntry;
  if (s->m_bitmap) m_bitmap = CBitmap32::CreateCopy(s->m_bitmap);
  MakeTextureFromBitmap();
}

bool CBackground::MakeBitmapFromPage() {
  // False here also means that a bitmap already exists, so it is not by itself a failure.
  if (m_bitmap || !m_pageEntry) return false;
  const TPageEntry* e = m_pageEntry;
  uint32_t* px = Graphics_GetTexturePixels(e->tp, e->x, e->y, e->w, e->h);
  if (!px) return false;
  TBitmap* image = TBitmap_Create(e->w, e->h);
  // Rows are copied one at a time because the page pixels are packed e->w to a row, while ScanLine
  // finds where each row of the image starts. Both limits keep the copy inside the smaller of the
  // two.
  for (int row = 0; row < image->height && row < e->h; ++row)
    std::memcpy(image->ScanLine(row), px + static_cast<size_t>(row) * e->w,
                static_cast<size_t>(std::min<int>(e->w, image->width)) * 4);
  MEM_FREE(px);
  m_bitmap = CBitmap32::CreateFromImage(image, false, false, true);
  TBitmap_Free(image);
  // Must come before CreateTexture: while the entry is set, the rows are not recorded and drawing
  // would keep using the page.
  m_pageEntry = nullptr;
  CreateTexture();
  return true;
}

// The image stays the caller's; it is only read. With no image the background ends up empty but
// keeps the three flags.
void CBackground::CreateFromBitmap(const TBitmap* image, bool transparent, bool smooth, bool preload,
                                   bool keepAlpha) {
  Clear();
  m_transparent = transparent;
  m_smooth = smooth;
  m_preload = preload;
  if (!image) return;
  m_width = image->width;
  m_height = image->height;
  const int maxSize = Texture_GetMaxSize();
  CBitmap32* red = nullptr;
  TBitmap* redImage = nullptr;
  if (m_width > maxSize || m_height > maxSize) {
    dbg_csol.Output("Error creating background: image width or height exceeds maximum texture size of %d\n",
                    maxSize);
    m_width = std::min(m_width, maxSize);
    m_height = std::min(m_height, maxSize);
    // An oversized picture is replaced by a plain red one, each side cut to the limit: with a
    // limit of 4096, 5000 by 300 becomes 4096 by 300. The caller's image is no longer used from
    // here on.
    red = CBitmap32::CreateBlank(m_width, m_height, 0x0000FFu);  // a script colour: opaque red
    redImage = red->ToTBitmap();
    image = redImage;
  }
  m_bitmap = keepAlpha ? CBitmap32::CreateFromImage(image, transparent, smooth, true)
                       : CBitmap32::CreateFromTBitmap(image, transparent, smooth);
  TBitmap_Free(redImage);
  CBitmap32_Free(red);
  MakeTextureFromBitmap();
}

void CBackground::CreateFromColour(int width, int height, uint32_t colour, bool preload) {
  Clear();
  m_preload = preload;
  m_bitmap = CBitmap32::CreateBlank(width, height, colour);
  // The size is taken from the bitmap actually made, not from the arguments.
  m_width = m_bitmap->GetWidth();
  m_height = m_bitmap->GetHeight();
  MakeTextureFromBitmap();
}

void CBackground::CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind,
                                 bool preload) {
  Clear();
  m_preload = preload;
  m_bitmap = CBitmap32::CreateGradient(width, height, colour1, colour2, kind);
  m_width = m_bitmap->GetWidth();
  m_height = m_bitmap->GetHeight();
  MakeTextureFromBitmap();
}

void CBackground::SetAlphaFrom(const CBackground* source) {
  if (!m_bitmap || !source || !source->m_bitmap) {
    dbg_csol.Output("Both bitmaps need to be duplicated first\n");
    return;
  }
  // The texture holds its own copy of the pixels, so a changed alpha shows only after it is
  // rebuilt. A background still on a page has no bitmap and is turned away above;
  // MakeBitmapFromPage has to come first.
  if (m_bitmap->SetAlphaFrom(source->m_bitmap)) CreateTexture();
}

bool CBackground::LoadFromData(const char* name, const uint8_t* data, size_t size, bool transparent, bool smooth,
                               bool preload, bool keepAlpha) {
  // Decoded before anything is freed: bytes that do not decode leave the
  // background as it was.
  TBitmap* image = data ? Image_DecodeBitmap(data, size) : nullptr;
  if (!image) {
    dbg_csol.Output("Failed to decode background data in %s\n", name ? name : "");
    return false;
  }
  // Clears the old picture, so this background changes only once decoding has succeeded.
  CreateFromBitmap(image, transparent, smooth, preload, keepAlpha);
  TBitmap_Free(image);
  return true;
}

bool CBackground::Draw(float x, float y) const {
  return m_pageEntry ? TPage_Draw(m_pageEntry, x, y) : Texture_Draw(m_texture, x, y);
}

bool CBackground::DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                          float alpha) const {
  const float a = Radians(angle);
  return m_pageEntry ? TPage_DrawExt(m_pageEntry, 0.0f, 0.0f, x, y, xscale, yscale, a, colour, alpha)
                     : Texture_DrawExt(m_texture, 0.0f, 0.0f, x, y, xscale, yscale, a, colour, alpha);
}

bool CBackground::DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha) const {
  // Nothing to draw counts as success. The negated tests also catch widths and heights that are
  // not numbers, and the size test prevents a division by zero below.
  if (!(width > 0.0f) || !(height > 0.0f) || m_width < 1 || m_height < 1) return true;
  // The wanted size becomes a scale: a picture 64 wide stretched to 160 is drawn at 2.5.
  return DrawExt(x, y, width / static_cast<float>(m_width), height / static_cast<float>(m_height), 0.0f, colour,
                 alpha);
}

bool CBackground::DrawPart(float left, float top, float width, float height, float x, float y, float xscale,
                           float yscale, uint32_t colour, float alpha) const {
  return m_pageEntry
             ? TPage_DrawPart(m_pageEntry, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha)
             : Texture_DrawPart(m_texture, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
}

bool CBackground::DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                              float yscale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                              uint32_t colour4, float alpha) const {
  const float a = Radians(angle);
  return m_pageEntry ? TPage_DrawGeneral(m_pageEntry, left, top, width, height, x, y, xscale, yscale, a, colour1,
                                         colour2, colour3, colour4, alpha)
                     : Texture_DrawGeneral(m_texture, left, top, width, height, x, y, xscale, yscale, a, colour1,
                                           colour2, colour3, colour4, alpha);
}

bool CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool tileHorizontal, bool tileVertical,
                            float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                            float alpha) const {
  return m_pageEntry ? TPage_DrawTiled(m_pageEntry, 0.0f, 0.0f, x, y, xscale, yscale, tileHorizontal, tileVertical,
                                       areaLeft, areaTop, areaWidth, areaHeight, colour, alpha)
                     : Texture_DrawTiled(m_texture, 0.0f, 0.0f, x, y, xscale, yscale, tileHorizontal, tileVertical,
                                         areaLeft, areaTop, areaWidth, areaHeight, colour, alpha);
}
