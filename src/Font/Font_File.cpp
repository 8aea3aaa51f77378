// Run-time fonts: a font file read whole, opened by FreeType from memory,
// with a glyph table of every character of its Unicode map. The glyphs are
// rendered later, one at a time, into the font's glyph cache.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>

#include "Base/Base_String.h"
#include "Buffer/Buffer_Files.h"
#include "Font/Font_Class.h"
#include "Platform/Platform_FreeType.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {
// 26.6 to whole pixels, rounded up, kept to the 16 bits a glyph field holds.
inline int Ceil64(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
inline int16_t Field(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }
}  // namespace

bool CFontCV::CreateFromFile(const char* fileName, int size, bool bold, bool italic, int first, int last) {
  Reset();
  m_cache.Free();
  FreeGlyphs();
  m_pageEntry = nullptr;
  m_faceName = String_Duplicate(fileName ? fileName : "");
  m_size = size;
  m_bold = bold;
  m_italic = italic;
  m_first = std::max(first, 0);
  m_last = std::min(last, 255);
  if (!LoadFromFile(m_faceName)) {
    // Without glyphs the font draws nothing and measures 0.
    if (m_cache.face) FT_Done_Face(m_cache.face);
    m_cache.face = nullptr;
    m_cache.Free();
    FreeGlyphs();
    MEM_FREE(m_glyphCells);
    m_glyphCells = nullptr;
    FreeTexture();
    m_border = 0.0f;
    return false;
  }
  return true;
}

bool CFontCV::LoadFromFile(const char* name) {
  size_t bytes = 0;
  m_fileData = BufferFiles_Read(name, &bytes);
  if (!m_fileData) {
    dbg_csol.Output("FreeType :: unable to find font file %s\n", name);
    return false;
  }
  m_fileSize = static_cast<uint32_t>(std::min<size_t>(bytes, UINT32_MAX));
  FT_Library library = FreeType_Library();
  if (!library && FreeType_Start()) library = FreeType_Library();
  FT_Face face = nullptr;
  FT_Error error = library ? FT_New_Memory_Face(library, m_fileData, static_cast<FT_Long>(m_fileSize), 0, &face)
                           : FT_Err_Invalid_Library_Handle;
  if (error) {
    dbg_csol.Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error, name);
    rel_csol.Output("Font file %s cannot be read (FreeType error %d); the font is not added\n", name, error);
    return false;
  }
  m_cache.face = face;
  error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(m_size) * 64, 0, 0);
  if (error) {
    dbg_csol.Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
    return false;
  }
  error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  if (error) {
    dbg_csol.Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", error, error);
    return false;
  }
  const FT_Size_Metrics& metrics = face->size->metrics;
  const int lineHeight = Ceil64(metrics.height);
  const int maxAdvance = Ceil64(metrics.max_advance);
  // The cache must hold at least one cell; a face too large for the largest
  // texture fails here, before any glyph is loaded.
  const int side = GlyphCache_ChooseSide(lineHeight, maxAdvance);
  if (GlyphCache_CellCount(side, side, maxAdvance, lineHeight) <= 0) {
    dbg_csol.Output("FreeType :: font %s at size %d does not fit the glyph cache (%d x %d texture)\n", name, m_size,
                    side, side);
    return false;
  }

  // Codes above 16 bits are left out: text reaches fonts as 16-bit units,
  // so such a glyph could only stand in for another character.
  int count = 0;
  FT_UInt index = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
    if (code <= 0xFFFF) ++count;
  m_glyphCount = count + 1;
  m_glyphs = static_cast<FontGlyph**>(MEM_ALLOC(sizeof(FontGlyph*) * m_glyphCount));
  m_glyphRecords = static_cast<FontGlyph*>(MEM_ALLOC(sizeof(FontGlyph) * m_glyphCount));
  for (int i = 0; i < m_glyphCount; ++i) m_glyphs[i] = &m_glyphRecords[i];

  const FT_Pos ascender = metrics.ascender;
  // Glyph 0: a space that never needs the cache.
  FontGlyph& space = m_glyphRecords[0];
  space = FontGlyph{' ', 0, 0, 0, 0, 0, 0, 0};
  if (!FT_Load_Char(face, ' ', FT_LOAD_DEFAULT)) space.shift = Field(Ceil64(face->glyph->advance.x));
  int k = 1, unread = 0, drawn = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0 && k < m_glyphCount;
       code = FT_Get_Next_Char(face, code, &index)) {
    if (code > 0xFFFF) continue;
    FontGlyph& g = m_glyphRecords[k++];
    g = FontGlyph{static_cast<uint16_t>(code), -1, -1, 0, 0, 0, 0, 0};
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT)) {
      ++unread;
      continue;
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points > 0) ++drawn;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    g.width = Field(Ceil64(m.width));
    // From the ascender line down to the glyph's lowest row.
    g.height = Field(Ceil64(m.height - m.horiBearingY + ascender));
    g.shift = Field(Ceil64(m.horiAdvance));
    g.offset = Field(Ceil64(m.horiBearingX));
  }
  // A face whose glyphs all fail or are all empty is damaged (a cut glyph
  // table reads as empty glyphs): nothing it could draw is worth a font.
  if (drawn == 0) {
    dbg_csol.Output("FreeType :: the glyphs of font file %s cannot be read\n", name);
    rel_csol.Output("Font file %s is damaged: none of its %d glyphs can be read; the font is not added\n", name,
                    m_glyphCount - 1);
    return false;
  }
  m_cache.name = name;
  m_cache.reported = unread > 0;  // one report a font
  if (unread > 0)
    rel_csol.Output("Font file %s is damaged: %d of its %d glyphs cannot be read and draw as nothing\n", name, unread,
                    m_glyphCount - 1);
  SortGlyphs();
  m_lineHeight = lineHeight;

  m_glyphCells = static_cast<GlyphCell**>(MEM_ALLOC(sizeof(GlyphCell*) * m_glyphCount));
  if (!m_cache.Init(side, side, face)) {
    dbg_csol.Output("FreeType :: unable to make the glyph cache texture (%d x %d) for %s\n", side, side, name);
    m_ownTexture = m_cache.texture;
    return false;
  }
  m_ownTexture = m_cache.texture;
  m_border = 0.0f;
  return true;
}
