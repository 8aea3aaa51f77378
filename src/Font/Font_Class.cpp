/*
 * Builds a font's glyph table from a record in the data file, from a fixed debug table or from the
 * frames of a sprite, and looks glyphs up in it. Each builder starts with Reset and FreeGlyphs and
 * leaves m_glyphs in ascending character order, which the binary search in FindIndex needs.
 * m_glyphs holds only pointers: into the loaded data file for a chunk font, into m_glyphRecords
 * for the other two. FindGlyph may load a glyph into the cache, while GlyphAdvance only measures.
 */
#include "Font/Font_Class.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <vector>

#include "Base/Base_String.h"
#include "Base/Base_UTF8.h"
#include "Font/Font_Sprite.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

// The two operators belong together: a block taken from the memory manager has to go back to it.
void* CFontCV::operator new(size_t size) { return MEM_ALLOC(size); }
void CFontCV::operator delete(void* block) { MEM_FREE(block); }

CFontCV::CFontCV() { Reset(); }

CFontCV::~CFontCV() {
  // Reset leaves the glyph table and the cache's own storage alone, so the destructor frees both
  // after it.
  Reset();
  m_cache.Free();
  FreeGlyphs();
}

void CFontCV::Reset() {
  // The constructor runs this too, so the pointers and the texture handle it tests need initial
  // values in the class.
  MEM_FREE(m_faceName);
  m_faceName = nullptr;
  MEM_FREE(m_fileData);
  m_fileData = nullptr;
  m_fileSize = 0;
  if (m_cache.face) FT_Done_Face(m_cache.face);
  m_cache.face = nullptr;
  MEM_FREE(m_glyphCells);
  m_glyphCells = nullptr;
  // Has to come before m_ownTexture is set to -1 below; otherwise the handle would be lost and the
  // texture never freed.
  FreeTexture();
  m_size = 12;
  m_bold = m_italic = false;
  m_first = 32;
  m_last = 128;
  m_xscale = m_yscale = 1.0f;
  m_border = 0.5f;
  m_sprite = -1;
  m_ownTexture = -1;
}

void CFontCV::FreeTexture() {
  // Handle 0 is a real texture; only negative values mean none.
  if (m_ownTexture >= 0) Texture_Free(m_ownTexture);
  m_ownTexture = -1;
  m_cache.ForgetTexture();
}

void CFontCV::FreeGlyphs() {
  // Frees the pointer array, not the glyphs it points to. Those belong to the data file image or
  // to m_glyphRecords.
  MEM_FREE(m_glyphs);
  MEM_FREE(m_glyphRecords);
  // Unregistered before the block is freed, so the register does not keep a pointer to released
  // memory.
  if (m_ownEntry) TPage_Unregister(m_ownEntry);
  MEM_FREE(m_ownEntry);
  m_glyphs = nullptr;
  m_glyphRecords = nullptr;
  m_ownEntry = nullptr;
  m_glyphCount = 0;
}

void CFontCV::SortGlyphs() {
  // The sort is stable, so glyphs with the same character code keep their file order.
  std::stable_sort(m_glyphs, m_glyphs + m_glyphCount,
                   [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
}

void CFontCV::LoadFromChunk(uint32_t entry) {
  Reset();
  FreeGlyphs();
  m_pageEntry = static_cast<const TPageEntry*>(DataFile_At(DataFile_U32(entry + FONT_TPAGE)));
  m_size = DataFile_S32(entry + FONT_SIZE);
  m_bold = DataFile_U32(entry + FONT_BOLD) != 0;
  m_italic = DataFile_U32(entry + FONT_ITALIC) != 0;
  // Only the low 16 bits count: a stored 0x00010020 gives 32.
  m_first = DataFile_U32(entry + FONT_FIRST) & 0xFFFF;
  m_last = DataFile_S32(entry + FONT_LAST);
  m_xscale = DataFile_F32(entry + FONT_XSCALE);
  m_yscale = DataFile_F32(entry + FONT_YSCALE);
  m_lineHeight = 0;
  const uint32_t count = DataFile_U32(entry + FONT_GLYPHS);
  m_glyphCount = static_cast<int>(count);
  m_glyphs = static_cast<FontGlyph**>(MEM_ALLOC(sizeof(FontGlyph*) * std::max<uint32_t>(count, 1)));
  for (uint32_t k = 0; k < count; ++k) {
    // Read in place: the loaded image is the runner's own copy, and the
    // records of a page font are never written.
    const void* at = DataFile_At(DataFile_U32(entry + FONT_GLYPHS + 4 + 4 * k));
    m_glyphs[k] = static_cast<FontGlyph*>(const_cast<void*>(at));
  }
  // The builder writes them in order; a file that does not would hide
  // glyphs from the lookup.
  SortGlyphs();
  if (const char* face = DataFile_Text(DataFile_U32(entry + FONT_FACE))) m_faceName = String_Duplicate(face);
  // The line height is that of the tallest glyph, and 0 for a font without glyphs.
  for (int k = 0; k < m_glyphCount; ++k) m_lineHeight = std::max<int>(m_lineHeight, m_glyphs[k]->height);
}

void CFontCV::CreateDebugFont(const uint8_t (*table)[4], int first, int last, int texture) {
  Reset();
  FreeGlyphs();
  m_faceName = String_Duplicate("debug");
  m_size = 10;
  m_first = first;
  m_last = last;
  // Codes 32 to 127 give 96 glyphs, and the table must have a row for each. A last below first
  // gives 0 instead of a negative count.
  m_glyphCount = std::max(last - first + 1, 0);
  m_glyphs = static_cast<FontGlyph**>(MEM_ALLOC(sizeof(FontGlyph*) * std::max(m_glyphCount, 1)));
  m_glyphRecords = static_cast<FontGlyph*>(MEM_ALLOC(sizeof(FontGlyph) * std::max(m_glyphCount, 1)));
  m_lineHeight = 0;
  for (int i = 0; i < m_glyphCount; ++i) {
    const uint8_t* t = table[i];
    FontGlyph& g = m_glyphRecords[i];
    // Codes rise by one from first, so the glyphs are already in lookup order and need no sort.
    g = FontGlyph{static_cast<uint16_t>(first + i), t[0], t[1], t[2], t[3], t[2], 0, 0};
    m_glyphs[i] = &g;
    m_lineHeight = std::max<int>(m_lineHeight, t[3]);
  }
  m_ownEntry = static_cast<TPageEntry*>(MEM_ALLOC(sizeof(TPageEntry)));
  *m_ownEntry = TPageEntry{0, 0, 256, 128, 0, 0, 256, 128, 256, 128, static_cast<int16_t>(texture)};
  m_pageEntry = m_ownEntry;
  TPage_Register(m_ownEntry);  // a texture handle scripts may be given
}

void CFontCV::CreateFromSprite(int sprite, const char* characters, bool proportional, int separation) {
  Reset();
  FreeGlyphs();
  // Cleared before the early return, so GetTexture cannot give the entry of the font built before.
  m_pageEntry = nullptr;
  const FontSpriteAccess& sprites = Font_Sprites();
  if (!Font_SpriteExists(sprite)) return;
  m_sprite = sprite;
  const int frames = sprites.frameCount ? std::max(sprites.frameCount(sprite), 0) : 0;
  const int spriteWidth = sprites.width ? sprites.width(sprite) : 0;
  const int spriteHeight = sprites.height ? sprites.height(sprite) : 0;

  std::vector<uint16_t> codes;
  bool haveSpace = false;
  for (const char* p = characters ? characters : ""; *p;) {
    const uint16_t c = static_cast<uint16_t>(UTF8_Decode(&p));
    haveSpace = haveSpace || c == ' ';
    codes.push_back(c);
  }
  // Character j is drawn by frame j, so the shorter list decides. Five characters with three
  // frames keep the first three.
  int n = std::min(static_cast<int>(codes.size()), frames);
  codes.resize(static_cast<size_t>(n));
  const bool addSpace = !haveSpace;
  // The added space goes last, at index n - 1, so it does not shift the frame numbers of the
  // others.
  if (addSpace) {
    codes.push_back(' ');
    ++n;
  }
  m_glyphCount = n;
  m_glyphs = static_cast<FontGlyph**>(MEM_ALLOC(sizeof(FontGlyph*) * std::max(n, 1)));
  m_glyphRecords = static_cast<FontGlyph*>(MEM_ALLOC(sizeof(FontGlyph) * std::max(n, 1)));
  for (int j = 0; j < n; ++j) {
    FontGlyph& g = m_glyphRecords[j];
    // Stores the frame number j in the glyph itself, so it survives the sorting below.
    g = FontGlyph{codes[static_cast<size_t>(j)], 0, 0, static_cast<int16_t>(j), static_cast<int16_t>(spriteHeight),
                  0, 0, 0};
    if (proportional && j < frames) {
      int left = 0, top = 0, right = 0, bottom = 0;
      if (const TPageEntry* e = sprites.framePage ? sprites.framePage(sprite, j) : nullptr) {
        left = e->xoffset;
        top = e->yoffset;
        right = left + e->cropWidth;
        bottom = top + e->cropHeight;
      } else if (sprites.frameBounds) {
        sprites.frameBounds(sprite, j, &left, &top, &right, &bottom);
      }
      // With left 3, right 11 and separation 2 the shift is 10 and the offset -3, which cancels
      // the empty columns at the frame's left.
      g.shift = static_cast<int16_t>(separation + right - left);
      g.offset = static_cast<int16_t>(-left);
    } else {
      g.shift = static_cast<int16_t>(separation + spriteWidth);
      g.offset = 0;
    }
    m_glyphs[j] = &g;
  }
  m_lineHeight = spriteHeight;
  if (addSpace) {
    // The added space takes the largest shift among the other glyphs: shifts of 6, 10 and 8 make
    // it 10.
    int widest = -999;
    for (int j = 0; j < n - 1; ++j)
      if (m_glyphRecords[j].character != ' ') widest = std::max<int>(widest, m_glyphRecords[j].shift);
    m_glyphRecords[n - 1].shift = static_cast<int16_t>(widest);
  }
  // Only the pointers move. The records keep frame order, so index n - 1 is the added space
  // whatever the sort does.
  SortGlyphs();
  m_first = m_glyphs[0]->character;
  m_last = m_first + n;
}

int CFontCV::FindIndex(uint32_t code) const {
  // An empty table starts with high at -1 and goes straight to the -1 result. With codes 65, 66
  // and 70, a search for 70 tries index 1, then finds it at 2.
  int low = 0, high = m_glyphCount - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const uint32_t c = m_glyphs[middle]->character;
    if (c == code) return middle;
    if (c < code) low = middle + 1;
    else high = middle - 1;
  }
  return -1;
}

FontGlyph* CFontCV::FindGlyph(uint32_t code) {
  const int i = FindIndex(code);
  if (i < 0) return nullptr;
  FontGlyph* g = m_glyphs[i];
  if (m_glyphCells) {
    // A place of -1, -1 marks a glyph that is not in the cache texture yet, so it is loaded on
    // first use. The builders above leave m_glyphCells null and skip this.
    if (g->x == -1 && g->y == -1) m_glyphCells[i] = m_cache.LoadGlyph(g, Graphics_FrameNumber);
    // Stamps the cell with the current frame number on each lookup, not just on loading. A glyph
    // without a cell is still returned.
    if (GlyphCell* cell = m_glyphCells[i]) cell->lastUse = static_cast<int32_t>(Graphics_FrameNumber);
  }
  return g;
}

int CFontCV::GlyphAdvance(uint32_t code) {
  // Measuring needs no pixels: the shift is known without the cache.
  const int i = FindIndex(code);
  return i < 0 ? 0 : m_glyphs[i]->shift;
}

// The text is ignored: one height holds for the whole font.
int CFontCV::GetLineHeight(const uint16_t*) const { return m_lineHeight; }

intptr_t CFontCV::GetTexture() const {
  // The result is either the address of a page entry or a texture handle, with -1 for neither, so
  // callers must tell the two apart.
  if (m_pageEntry) return reinterpret_cast<intptr_t>(m_pageEntry);
  return m_ownTexture;
}
