#pragma once
// A font: the record that turns characters into images. Four kinds, told
// apart by what the record holds:
//   page fonts      the FONT chunk's entries; glyphs are rectangles on one
//                   texture-page entry of the data file, read in place;
//   sprite fonts    made at run time from a sprite, one frame per glyph;
//   run-time fonts  made at run time from a font file through FreeType, the
//                   glyphs rendered on demand into a glyph cache;
//   the default font, the built-in 256 x 128 image with a fixed glyph table.
// Everything runs on the main thread.
#include <cstddef>
#include <cstdint>

#include "Font/Font_GlyphCache.h"

struct TPageEntry;

class CFontCV {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block);

  CFontCV();
  virtual ~CFontCV();
  CFontCV(const CFontCV&) = delete;
  CFontCV& operator=(const CFontCV&) = delete;

  // Frees the face name, the font file, the FreeType face, the glyph-cell
  // array and the own texture, and restores the defaults. The glyphs and the
  // cache's cells are left to the destructor.
  void Reset();

  // Reads one FONT entry at that offset of the data file.
  void LoadFromChunk(uint32_t entryOffset);
  // The default font over a table of (x, y, width, height) per code from
  // first to last, on a 256 x 128 texture of the texture table.
  void CreateDebugFont(const uint8_t (*glyphTable)[4], int first, int last, int texture);
  // A sprite font: glyph i is frame i and shows character i of the UTF-8
  // text (cut to the frame count; a space is added when none is given).
  void CreateFromSprite(int sprite, const char* characters, bool proportional, int separation);
  // A run-time font from a font file (save area first, then the game's
  // folder). A file that cannot be read or that FreeType refuses leaves a
  // font without glyphs; the reason goes to the debug console.
  // False when the file cannot be read as a font (the font then draws
  // nothing and measures 0).
  bool CreateFromFile(const char* fileName, int size, bool bold, bool italic, int first, int last);

  // The glyph of a character code, or null. A run-time glyph that is not in
  // the cache is rendered into it; its cell is stamped with this frame.
  FontGlyph* FindGlyph(uint32_t code);
  // The found glyph's shift, 0 when there is none.
  int GlyphAdvance(uint32_t code);
  // The line height; the text is not looked at.
  int GetLineHeight(const uint16_t* text) const;
  // The page entry's address when the font has one, else the own texture
  // index (a texture argument, -1 when none).
  intptr_t GetTexture() const;

  // One line of 16-bit characters (no breaks inside). Widths are sums of
  // glyph shifts in unscaled font pixels. Colours are script colours (red in
  // the low byte), alphas 0..1, angles degrees counter-clockwise.
  int TextWidth(const uint16_t* line);
  void Draw(float x, float y, const uint16_t* line, uint32_t colour, float alpha);
  void DrawTransformed(float x, float y, const uint16_t* line, float xscale, float yscale, float angle,
                       uint32_t colour, float alpha);
  void DrawColour(float x, float y, const uint16_t* line, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                  uint32_t colour4, float alpha);
  void DrawTransformedColour(float x, float y, const uint16_t* line, float xscale, float yscale, float angle,
                             uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);

  // Releases the own texture (the glyph cache forgets it too).
  void FreeTexture();

  const char* GetFaceName() const { return m_faceName; }
  int GetSize() const { return m_size; }
  bool GetBold() const { return m_bold; }
  bool GetItalic() const { return m_italic; }
  int GetFirst() const { return m_first; }
  int GetLast() const { return m_last; }
  int GetSprite() const { return m_sprite; }
  int GetGlyphCount() const { return m_glyphCount; }
  FontGlyph* GetGlyph(int i) const { return i >= 0 && i < m_glyphCount ? m_glyphs[i] : nullptr; }
  const TPageEntry* GetPageEntry() const { return m_pageEntry; }
  int GetOwnTexture() const { return m_ownTexture; }
  float GetXScale() const { return m_xscale; }
  float GetYScale() const { return m_yscale; }
  float GetBorder() const { return m_border; }
  GlyphCache& Cache() { return m_cache; }
  // The cache cell of run-time glyph i (null when none or not a run-time font).
  GlyphCell* GetGlyphCell(int i) const { return m_glyphCells && i >= 0 && i < m_glyphCount ? m_glyphCells[i] : nullptr; }
  // The default font's private entry, to give it its texture later.
  TPageEntry* OwnPageEntry() { return m_ownEntry; }

 private:
  bool LoadFromFile(const char* fileName);
  void FreeGlyphs();
  void SortGlyphs();
  // The glyph's index in the sorted array, -1 when none.
  int FindIndex(uint32_t code) const;
  const void* TextureFor() const;

  char* m_faceName = nullptr;
  int m_size = 12;
  bool m_bold = false, m_italic = false;
  int m_first = 32, m_last = 128;
  int m_sprite = -1;
  int m_lineHeight = 0;
  int m_ownTexture = -1;
  const TPageEntry* m_pageEntry = nullptr;
  int m_glyphCount = 0;
  FontGlyph** m_glyphs = nullptr;
  float m_xscale = 1.0f, m_yscale = 1.0f;
  float m_border = 0.5f;
  uint8_t* m_fileData = nullptr;
  uint32_t m_fileSize = 0;
  GlyphCache m_cache;
  GlyphCell** m_glyphCells = nullptr;
  // Owned storage: the glyph records of sprite, default and run-time fonts
  // (page fonts read theirs in place) and the default font's page entry.
  FontGlyph* m_glyphRecords = nullptr;
  TPageEntry* m_ownEntry = nullptr;
};
