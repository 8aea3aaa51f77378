/*
 * Turns single characters into pixels on a shared texture. Two sizing functions settle the
 * texture's side and its cell count, and Init uses the count to lay out a doubly linked list of
 * cells. Each load then relinks a cell, evicts its old glyph and writes the new position into the
 * glyph record, which the drawing code reads. Pixels are composed in the texture's system copy and
 * uploaded one cell at a time, so a cell must be cleared and rendered before its upload.
 */
#include "Font/Font_GlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <new>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {
// 26.6 to whole pixels, rounded up.
inline int Ceil64(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

constexpr uint32_t kClear = 0x00FFFFFFu;  // white of alpha 0
// Clear and drawn pixels share the same white, so blending neighbours changes alpha alone: 128
// gives 0x80FFFFFF.
inline uint32_t White(uint32_t alpha) { return (alpha << 24) | 0x00FFFFFFu; }
}  // namespace

// Codes not listed count as one byte, so Init rejects them along with the 16-bit ones.
int Texture_BytesPerPixel(int format) {
  switch (format) {
    case 6: case 7: case 8: case 10: case TEXTURE_FORMAT_BGRA8: return 4;
    case 9: case 11: return 2;
    default: return 1;
  }
}

// Line height and advance of 150 give 154 x 154 = 23716 pixels a cell: 512 x 512 holds 11, too
// few, and 1024 x 1024 holds 44, so 1024 is chosen. The added 4 also keeps the divisor above zero.
int GlyphCache_ChooseSide(int lineHeight, int maxAdvance) {
  const int64_t area = static_cast<int64_t>(std::max(lineHeight, 0) + 4) * (std::max(maxAdvance, 0) + 4);
  const int64_t maxSide = Texture_GetMaxSize();
  int64_t side = GLYPH_CACHE_FIRST_SIDE;
  while (side * side / area < GLYPH_CACHE_MIN_CELLS && side < maxSide) side *= 2;
  // Doubling can overshoot a largest side that is not a power of two times 512.
  return static_cast<int>(std::min(side, maxSide));
}

int GlyphCache_CellCount(int textureWidth, int textureHeight, int cellWidth, int cellHeight) {
  if (cellWidth < 0 || cellHeight < 0) return 0;
  // With a 512 texture and cells of 36 x 40, 508 / 38 gives 13 columns and 508 / 42 gives 12 rows,
  // 156 cells.
  const int columns = (textureWidth - 4) / (cellWidth + 2);
  const int rows = (textureHeight - 4) / (cellHeight + 2);
  return columns > 0 && rows > 0 ? columns * rows : 0;
}

// Cells are appended to the existing list, so a reused cache needs Free first, as CreateFromFile
// does. When no cell fits, the result is false but the texture stays held; LoadFromFile copies its
// index out for the font to release.
bool GlyphCache::Init(int width, int height, FT_FaceRec_* ftFace) {
  face = ftFace;
  const FT_Size_Metrics& m = face->size->metrics;
  gapX = gapY = 2;
  cellWidth = Ceil64(m.max_advance);
  cellHeight = Ceil64(m.height);
  texture = Texture_CreateBlank(width, height, 0, &textureRecord);
  // The system copy is written as 32-bit pixels, so any other pixel size is refused.
  if (texture < 0 || !textureRecord || Texture_BytesPerPixel(textureRecord->format) != 4) {
    if (texture >= 0) Texture_Free(texture);
    texture = -1;
    textureRecord = nullptr;
    return false;
  }
  // The real size: the device may have made it larger.
  textureWidth = textureRecord->width;
  textureHeight = textureRecord->height;
  std::fill(textureRecord->systemCopy, textureRecord->systemCopy + static_cast<size_t>(textureWidth) * textureHeight,
            kClear);
  Texture_UpdateRect(textureRecord, 0, 0, textureWidth, textureHeight);

  cellCount = GlyphCache_CellCount(textureWidth, textureHeight, cellWidth, cellHeight);
  int x = gapX, y = gapY;
  for (int i = 0; i < cellCount; ++i) {
    auto* cell = new (MEM_ALLOC(sizeof(GlyphCell))) GlyphCell;
    cell->x = x;
    cell->y = y;
    cell->previous = tail;
    if (tail) tail->next = cell;
    else head = cell;
    tail = cell;
    x += cellWidth + gapX;
    // For a 36 pixel cell on 512, x runs 2, 40 up to 458; the next, 496, exceeds 476 and starts a
    // new row.
    if (x > textureWidth - cellWidth) {
      x = gapX;
      y += cellHeight + gapY;
    }
  }
  return cellCount > 0;
}

// The texture, the face and the positions in the glyph records are left as they are.
void GlyphCache::Free() {
  for (GlyphCell* c = head; c;) {
    GlyphCell* next = c->next;
    MEM_FREE(c);
    c = next;
  }
  head = tail = nullptr;
  cellCount = 0;
}

void GlyphCache::ForgetTexture() {
  texture = -1;
  textureRecord = nullptr;
}

void GlyphCache::ClearCell(const GlyphCell* cell) {
  const int w = std::min(cellWidth, textureWidth - cell->x), h = std::min(cellHeight, textureHeight - cell->y);
  for (int row = 0; row < h; ++row) {
    uint32_t* p = textureRecord->systemCopy + static_cast<size_t>(cell->y + row) * textureWidth + cell->x;
    std::fill(p, p + std::max(w, 0), kClear);
  }
}

// The rendered bitmap goes as many rows below the cell's top as the glyph's
// top lies below the ascender line; what falls outside the cell is cut.
bool GlyphCache::RenderInto(const GlyphCell* cell, uint32_t code) {
  if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_DEFAULT)) return false;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // An ascender of 20 pixels and a top bearing of 14 start the bitmap at row 6. The left bearing
  // is not applied here, since drawing adds it as the glyph's offset.
  const int top = Ceil64(face->size->metrics.ascender - slot->metrics.horiBearingY);
  const int w = std::min(cellWidth, textureWidth - cell->x);
  const int h = std::min(cellHeight, textureHeight - cell->y);
  for (unsigned by = 0; by < bm.rows; ++by) {
    const int row = top + static_cast<int>(by);
    if (row < 0 || row >= h) continue;
    // A negative pitch means the rows are stored bottom first: with 3 rows, row 0 is read from the
    // third.
    const unsigned char* src = bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(by) * bm.pitch
                                             : bm.buffer + static_cast<ptrdiff_t>(bm.rows - 1 - by) * -bm.pitch;
    uint32_t* dst = textureRecord->systemCopy + static_cast<size_t>(cell->y + row) * textureWidth + cell->x;
    const int columns = std::min(static_cast<int>(bm.width), w);
    for (int bx = 0; bx < columns; ++bx) {
      uint32_t a;
      switch (bm.pixel_mode) {
        case FT_PIXEL_MODE_MONO: a = (src[bx >> 3] & (0x80 >> (bx & 7))) ? 255 : 0; break;
        case FT_PIXEL_MODE_GRAY:
        case FT_PIXEL_MODE_LCD:
        case FT_PIXEL_MODE_LCD_V: a = src[bx]; break;
        // Embedded strikes: levels spread evenly over 0..255.
        case FT_PIXEL_MODE_GRAY2: a = ((src[bx >> 2] >> (6 - 2 * (bx & 3))) & 3) * 85; break;
        // Two pixels share a byte, high half first; level 15 x 17 reaches 255.
        case FT_PIXEL_MODE_GRAY4: a = ((src[bx >> 1] >> (4 - 4 * (bx & 1))) & 15) * 17; break;
        default: return false;
      }
      dst[bx] = White(a);
    }
  }
  return true;
}

GlyphCell* GlyphCache::LoadGlyph(FontGlyph* glyph, uint32_t frameNumber) {
  GlyphCell* cell = tail;
  if (!cell) return nullptr;
  // A lone cell is both head and tail and needs no relinking.
  if (cell != head) {
    tail = cell->previous;
    tail->next = nullptr;
    cell->previous = nullptr;
    cell->next = head;
    head->previous = cell;
    head = cell;
  }
  if (cell->glyph) {
    // Vertices queued in this frame still read the old glyph's pixels.
    if (cell->lastUse == static_cast<int32_t>(frameNumber)) GraphicsFlush();
    // Marks the evicted glyph as not resident. This comes before the new position is written, so
    // it cannot wipe that position even if both are the same record.
    cell->glyph->x = cell->glyph->y = -1;
  }
  cell->glyph = glyph;
  glyph->x = static_cast<int16_t>(cell->x);
  glyph->y = static_cast<int16_t>(cell->y);
  // The table may have moved its entries since the last load.
  textureRecord = Texture_GetEntry(texture);
  // Cell positions and row stride hold only for the size seen by Init; on a mismatch the glyph
  // keeps its cell but no pixels are written.
  if (!textureRecord || !textureRecord->systemCopy || textureRecord->width != textureWidth ||
      textureRecord->height != textureHeight)
    return cell;
  ClearCell(cell);
  // A glyph that read at the font's load may still fail to render (an
  // outline too large to rasterise): it draws as nothing, said once a font.
  if (face && !RenderInto(cell, glyph->character) && !reported) {
    // The render call precedes the reported test in the condition, so later glyphs are still
    // rendered after a report.
    reported = true;
    rel_csol.Output("Font file %s is damaged: glyph U+%04X cannot be drawn; it and any other such glyph draw as "
                    "nothing\n",
                    name.c_str(), unsigned(glyph->character));
  }
  // Uploaded even after a failed render, so the cleared cell replaces the old glyph's pixels.
  Texture_UpdateRect(textureRecord, cell->x, cell->y, cellWidth, cellHeight);
  return cell;
}
