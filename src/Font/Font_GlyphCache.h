#pragma once
// The glyph cache of a run-time font: one square texture divided into equal
// cells. A glyph is rendered by FreeType into the cell at the tail of the
// list the first time it is looked up, and the cell moves to the head; a
// lookup never moves a cell, so cells are recycled in the order they were
// loaded. A cell last used in the running frame is recycled only after the
// vertex batch is drawn, since queued vertices still read its old pixels.
#include <cstdint>
#include <string>

struct FT_FaceRec_;
struct TextureEntry;

// One glyph record, the same 16 bytes in the data file and in memory.
struct FontGlyph {
  uint16_t character;  // UTF-16 code unit
  // Page and default fonts: top-left inside the page entry's source
  // rectangle. Run-time fonts: its cache cell, both -1 while not resident.
  // Sprite fonts: 0.
  int16_t x, y;
  int16_t width;  // sprite fonts: the frame index
  int16_t height;
  int16_t shift;   // how far the pen moves after the glyph
  int16_t offset;  // from the pen to the glyph's left edge
  uint16_t spare;
};
static_assert(sizeof(FontGlyph) == 16, "glyph records are read in place");

struct GlyphCell {
  GlyphCell* next = nullptr;  // towards the tail
  GlyphCell* previous = nullptr;
  FontGlyph* glyph = nullptr;  // null while free
  int32_t x = 0, y = 0;        // top-left pixel on the cache texture
  int32_t lastUse = 0;         // the frame number of the last lookup
};

// The smallest number of cells a cache texture is made for; the side
// doubles from 512 until so many fit (up to the largest texture).
constexpr int GLYPH_CACHE_MIN_CELLS = 20;
constexpr int GLYPH_CACHE_FIRST_SIDE = 512;

// The side of the cache texture for a face of line height L and largest
// advance M (whole pixels): at least 20 cells of (L + 4) x (M + 4) fit,
// capped at the largest texture side.
int GlyphCache_ChooseSide(int lineHeight, int maxAdvance);
// The cells of that size a texture holds.
int GlyphCache_CellCount(int textureWidth, int textureHeight, int cellWidth, int cellHeight);
// Bytes per pixel of a texture format code.
int Texture_BytesPerPixel(int format);

class GlyphCache {
 public:
  // Makes the texture (-1 when it cannot be made) and lays out the cells for
  // the face's size. False when no texture or no cell can be had.
  bool Init(int width, int height, FT_FaceRec_* face);
  // Puts the glyph into the tail cell, renders it and returns the cell.
  // Null only when the cache has no cells.
  GlyphCell* LoadGlyph(FontGlyph* glyph, uint32_t frameNumber);
  // Frees every cell.
  void Free();
  // Forgets the texture (released by the font); loads then render nothing.
  void ForgetTexture();

  GlyphCell* head = nullptr;  // the most recently loaded cell
  GlyphCell* tail = nullptr;  // the next cell to be used
  // The texture table's record of the cache texture, looked up again at
  // every load (the table moves its records when it grows).
  TextureEntry* textureRecord = nullptr;
  int32_t texture = -1;
  int32_t cellCount = 0;
  FT_FaceRec_* face = nullptr;
  int32_t cellWidth = 0, cellHeight = 0;
  int32_t textureWidth = 0, textureHeight = 0;
  int32_t gapX = 2, gapY = 2;
  // The font file's name, for the one report of a glyph that cannot be
  // drawn; reported set once the font has said so (at its load, for glyphs
  // that cannot be read, or at the first glyph that does not render).
  std::string name;
  bool reported = false;

 private:
  void ClearCell(const GlyphCell* cell);
  // False when FreeType cannot load or render the glyph, or gives pixels of
  // a kind the cache does not take: the cell stays clear.
  bool RenderInto(const GlyphCell* cell, uint32_t code);
};
