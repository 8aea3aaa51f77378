#pragma once
// The background record: one image, used behind rooms, as a tile set and by
// the background drawing built-ins. A background of the data file draws from
// its texture-page entry (read in place); one made while the game runs owns
// a 32-bit bitmap and a texture made from it.
#include <cstddef>
#include <cstdint>

#include "Graphics_API/Graphics_API_Texture.h"

class CBitmap32;
struct TBitmap;
struct TPageEntry;

class CBackground {
 public:
  // Backgrounds take their blocks from the memory manager.
  static void* operator new(size_t size);
  static void operator delete(void* block);

  CBackground();
  ~CBackground();
  CBackground(const CBackground&) = delete;
  CBackground& operator=(const CBackground&) = delete;

  // Frees the bitmap and the own texture; everything 0, null or -1.
  void Clear();
  // Reads one BGND entry at that offset of the loaded image (checked).
  void LoadFromChunk(uint32_t entryOffset);
  // Frees the own texture and makes a new one from the bitmap (-1 without
  // one); needs the device for anything to be made.
  void CreateTexture();
  void FreeTexture();
  // The page entry's address when there is one, else the own texture index.
  TextureArgument GetTexture() const;
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  bool GetTransparent() const { return m_transparent; }
  bool GetSmooth() const { return m_smooth; }
  bool GetPreload() const { return m_preload; }
  // The first and last row of the own texture with a pixel that is not fully
  // transparent (first > last: none); false when not known (no own texture,
  // or drawn from a page entry).
  bool ShownRows(int* first, int* last) const;
  // Every pixel of the own texture is opaque (false when not known, as above).
  bool Opaque() const { return m_rowsKnown && m_texture >= 0 && m_opaque; }

  // Becomes a copy of the source (its bitmap copied, the page entry shared);
  // nothing when the source is this record.
  void Assign(const CBackground* source);
  // A bitmap of its own, read back from the page entry's texture; false when
  // it already has one or the page cannot be read.
  bool MakeBitmapFromPage();
  // The image as the bitmap: with keepAlpha its own alpha stays, else it is
  // made opaque with transparent and smooth applied. Images larger than the
  // largest texture become an opaque red image of the clamped size.
  void CreateFromBitmap(const TBitmap* image, bool transparent, bool smooth, bool preload, bool keepAlpha);
  // One colour with alpha 255 (at least 1 x 1).
  void CreateFromColour(int width, int height, uint32_t colour, bool preload);
  // A gradient from colour1 to colour2 by kind 0-5 (CBitmap32::CreateGradient).
  void CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind, bool preload);
  // Per pixel alpha = min(own alpha, the source's average of red, green,
  // blue); both need bitmaps, else "Both bitmaps need to be duplicated
  // first" on the debug console and nothing changes.
  void SetAlphaFrom(const CBackground* source);
  // Decodes JPEG, GIF or PNG bytes (told by their first bytes) into the
  // background. A failed decode prints "Failed to decode background data in
  // <name>", changes nothing and answers false.
  bool LoadFromData(const char* name, const uint8_t* data, size_t size, bool transparent, bool smooth, bool preload,
                    bool keepAlpha);

  // Drawing: from the page entry with the page drawers, else from the own
  // texture; the origin is (0, 0), angles are degrees. False when the drawer
  // refuses (no image, no such texture, a refused scale).
  bool Draw(float x, float y) const;
  bool DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) const;
  // Nothing (true) when width or height is 0 or less, or the background is
  // smaller than 1 x 1.
  bool DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha) const;
  bool DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                uint32_t colour, float alpha) const;
  bool DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                   float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                   float alpha) const;
  bool DrawTiled(float x, float y, float xscale, float yscale, bool tileHorizontal, bool tileVertical,
                 float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                 float alpha) const;

  // --- Fields, in record order ------------------------------------------------------
  int32_t m_width, m_height;
  bool m_transparent, m_smooth, m_preload;
  int32_t m_texture;         // own texture, -1 none
  CBitmap32* m_bitmap;       // owned; null for a background of the data file
  TPageEntry* m_pageEntry;   // in the loaded image; null for run-time backgrounds

 private:
  void MakeTextureFromBitmap();
  // Of the own texture, as ShownRows tells; known only while it is drawn.
  bool m_rowsKnown = false, m_opaque = false;
  int32_t m_shownFirst = 0, m_shownLast = -1;
};
