#pragma once
// The sprite record: equally sized frames with an origin, a bounding box,
// collision masks and a radius for culling. Sprites of the data file draw
// from texture-page entries of the loaded image; sprites made while the game
// runs own a bitmap per frame, a texture per frame and local page entries.
//
// Frame n of any operation is n modulo the frame count (a negative remainder
// has the count added); a collision test of frame n uses mask n modulo the
// mask count.
//
// Drawing is declared here and in Sprite_Draw.h (SpriteDraw,
// SpriteDrawSimple); the table is Sprite_Main.h.
#include <cstddef>
#include <cstdint>

#include "Graphics_API/Graphics_API_Texture.h"

class CBitmap32;
struct TBitmap;
struct TPageEntry;
struct CSkeletonSprite;  // Sprite_Skeleton.h
struct VectorItem;       // Sprite_Vector.h
struct VectorShapes;

// What a run-time load makes of an image: a strip of frames (below 1 counts
// as 1), the flags and origin stored in the sprite, and how the pixels
// become bitmaps: with keepAlpha the image's own alpha stays, otherwise the
// image is made opaque with background removal (transparent) and smoothing.
struct SpriteLoadOptions {
  int32_t frames = 1;
  bool precise = false;
  bool transparent = false;
  bool smooth = false;
  bool preload = true;
  int32_t originX = 0;
  int32_t originY = 0;
  bool keepAlpha = true;
};

enum SpriteType : int32_t { SPRITE_TYPE_BITMAP = 0, SPRITE_TYPE_VECTOR = 1, SPRITE_TYPE_SKELETON = 2 };
enum SpriteBBoxMode : int32_t { BBOX_MODE_AUTOMATIC = 0, BBOX_MODE_FULL = 1, BBOX_MODE_MANUAL = 2 };
enum SpriteMaskKind : int32_t {
  MASK_KIND_PRECISE = 0,    // from the pixels' alpha
  MASK_KIND_RECTANGLE = 1,  // the bounding box
  MASK_KIND_ELLIPSE = 2,    // the ellipse in the bounding box
  MASK_KIND_DIAMOND = 3,    // the diamond in the bounding box
};
// The frame count of a skeleton sprite.
constexpr int32_t SPRITE_SKELETON_FRAMES = 2147483647;

// One collision mask: width x height bytes, row by row, 0 empty or 1 solid.
struct SpriteMask {
  int32_t size;
  uint8_t* bytes;
};

// A rectangle of whole pixels, inclusive on all four sides.
struct SpriteRect {
  int32_t left, top, right, bottom;
};

class CSprite {
 public:
  // Sprites take their blocks from the memory manager.
  static void* operator new(size_t size);
  static void operator delete(void* block);

  CSprite();
  virtual ~CSprite();
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // --- Record (Sprite_Class.cpp) -------------------------------------------------
  // Frees everything the sprite owns and resets it to the empty sprite.
  void Clear();
  // Reads one SPRT entry at that offset of the loaded image (checked).
  void LoadFromChunk(uint32_t entryOffset);
  // Frees the own textures, then (unless the frames are the data file's)
  // makes one per frame bitmap. Needs the device for anything to be made.
  void CreateTextures();
  // Unless the frames are the data file's: one local page entry per bitmap,
  // drawing from that frame's own texture.
  void CreateLocalEntries();
  // Releases the own textures (the arrays stay, every index -1).
  void FreeTextures();
  // The frame's texture handle for scripts: the page entry's address for a
  // data-file frame, else the frame's own texture index; -1 for a vector or
  // skeleton sprite, a sprite without frames, or a frame without an image.
  TextureArgument GetTexture(int frame) const;
  // The part of a frame that holds pixels; all 0 for a frame outside
  // 0..frame count - 1.
  SpriteRect GetFrameBounds(int frame) const;
  // A new copy of a frame's bitmap (free with TBitmap_Free); null for a
  // sprite without bitmaps or a frame outside the range.
  TBitmap* GetBitmap(int frame) const;
  // A copy of a bitmap sprite (nothing for other sources, or the sprite
  // itself): data-file frames are shared, bitmaps copied, textures, local
  // entries and masks made anew. Name and index are not copied.
  void CopyFrom(const CSprite* source);
  // Bitmaps read back from the texture pages of data-file frames; false for
  // a vector or skeleton sprite or when a frame cannot be read (then no
  // bitmap is kept).
  bool CreateBitmapsFromPages();
  // The distance from the origin to the farthest frame corner, rounded up.
  void ComputeMaxRadius();
  // True when the frames are page entries of the data file (shared, not ours).
  bool FramesFromDataFile() const { return m_frameEntries && !m_localEntries; }
  // Frame n modulo the frame count, -1 without frames.
  int WrapFrame(int frame) const;

  // --- Loading and run-time frames (Sprite_Load.cpp) ---------------------------
  // Each load keeps the sprite's name and index. A load that fails (nothing
  // read, nothing decoded, frames narrower than a pixel) answers false and
  // leaves the sprite as it was.
  // A whole image file at a full path; JPEG, GIF or PNG by its first bytes.
  bool LoadFromFile(const char* path, const SpriteLoadOptions& options);
  bool LoadFromData(const uint8_t* bytes, size_t count, const SpriteLoadOptions& options);
  // The image as a horizontal strip of options.frames frames, each
  // width / frames pixels wide; then textures, local entries, box and masks.
  // Preload is always set and the box mode automatic.
  bool LoadFromImage(const TBitmap* image, const SpriteLoadOptions& options);
  // One frame of the image's size (a captured image); nothing for null.
  void CreateFromBitmap(const TBitmap* image, bool precise, bool transparent, bool smooth, bool preload,
                        int originX, int originY, bool keepAlpha);
  // Appends the image as a frame, scaled (nearest neighbour) to the sprite's
  // size; a sprite without frames takes the image's size. Frames of the data
  // file are read back from their pages first. False when nothing was added.
  bool AddFromBitmap(const TBitmap* image, bool transparent, bool smooth, bool keepAlpha);
  // Frame i's alpha becomes, per pixel, the smaller of its own and the
  // average of red, green and blue of the source's frame i modulo the
  // source's frame count (scaled to the frame when the sizes differ). Both
  // sprites need bitmaps of their own, else a report; masks and box stay.
  void SetAlphaFromSprite(const CSprite* source);
  // Whether every frame has a bitmap of its own (a sprite of the data file
  // has none until it is duplicated).
  bool FramesHaveBitmaps() const;

  // --- Collision (Sprite_Collision.cpp) --------------------------------------------
  // A placement is the frame, the instance's bounding box in room pixels, the
  // room point (x, y) where the origin lies, the scale and the angle in
  // degrees. Each test answers true at once when the sprite has no masks (the
  // caller's box test stands) and false when it has no frames; a zero scale
  // has no solid pixel.
  bool CollisionPoint(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle,
                      int px, int py) const;
  bool CollisionRectangle(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle,
                          const SpriteRect& rect) const;
  // The ellipse inscribed in rect; a rectangle one pixel thin (a radius of
  // 0) is its centre line.
  bool CollisionEllipse(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle,
                        const SpriteRect& rect) const;
  bool CollisionLine(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle, int x1,
                     int y1, int x2, int y2) const;
  // True when a room pixel is solid in both placed sprites; a sprite without
  // masks is solid wherever its frame lies.
  bool PreciseCollision(int frame1, const SpriteRect& box1, int x1, int y1, float xscale1, float yscale1,
                        float angle1, const CSprite* other, int frame2, const SpriteRect& box2, int x2, int y2,
                        float xscale2, float yscale2, float angle2) const;
  // The mask a test of this frame uses; null when the sprite has no masks.
  const SpriteMask* MaskForFrame(int frame) const;

  void CalcBoundingBox();
  void SetBoundingBoxMode(int mode);
  void SetBoundingBox(int left, int top, int right, int bottom);
  void SetPrecise(bool precise);
  void CreateMasks();
  void CreateCollisionMask(bool separate, int bboxMode, const SpriteRect& rect, int kind, int tolerance);
  // Fills one mask of width x height from a frame bitmap (may be null) by
  // kind; every solid pixel of base (may be null) is solid too.
  void BuildMask(const SpriteMask* base, SpriteMask* mask, const CBitmap32* bitmap, int kind, int tolerance) const;
  void FreeMasks();

  // --- Vector data (Sprite_VectorLoad.cpp) -------------------------------------------
  // Reads vector data (Sprite_Vector.h) into the sprite: its shapes, size,
  // frame count, masks, and for a vector file (or precise data-file data)
  // the box and origin. False, with a message on the user console and the
  // sprite as it was, for data that is damaged.
  bool LoadVector(const uint8_t* data, size_t size, int originX, int originY, bool fromFile);
  // The typed data of the SPRT entry at that offset: from its byte 72 up to
  // the next entry (or the end of the chunk). False without data.
  bool LoadVectorFromEntry(uint32_t entryOffset);
  // A whole ".vxs" file at a full path; the sprite becomes a vector sprite.
  bool LoadVectorFile(const char* path, int originX, int originY);
  // Masks of the sprite's size from run-length bytes, only for a precise
  // sprite; the old masks go first.
  void LoadVectorMasks(const uint8_t* const* data, const int32_t* lengths, int count);
  // Frees the shapes with their textures.
  void FreeVector();

  // --- Drawing (Sprite_Draw.cpp) ----------------------------------------------------
  // None culls; each draws nothing for a sprite without frames. Angles in
  // degrees, colours script colours, alpha 0..1. A drawer failing writes
  // "Error attempting to draw sprite <name>" to the debug console.
  // Part of a frame (frame pixels) with its top-left at (x, y); bitmap
  // sprites only; the origin is not applied.
  void DrawPart(int frame, float left, float top, float width, float height, float x, float y, float xscale,
                float yscale, uint32_t colour, float alpha) const;
  // As DrawPart with an angle and a colour per corner (top-left, top-right,
  // bottom-right, bottom-left); culled (test C) unless a surface is the
  // target or culling is off.
  void DrawGeneral(int frame, float left, float top, float width, float height, float x, float y, float xscale,
                   float yscale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                   float alpha) const;
  // The frame stretched to width x height with its top-left at (x, y).
  void DrawStretched(int frame, float x, float y, float width, float height, uint32_t colour, float alpha) const;
  // The frame tiled over the area (left, top, width, height) from (x, y).
  void DrawTiled(int frame, float x, float y, float xscale, float yscale, bool tileHorizontal, bool tileVertical,
                 float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                 float alpha) const;
  // The frame mapped onto four corners (top-left, top-right, bottom-right,
  // bottom-left); sprites with page entries only.
  void DrawQuad(int frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                uint32_t colour, float alpha) const;
  // Vector frames (Sprite_VectorDraw.cpp): the frame's instances, masks
  // counted in the stencil buffer; nothing without shapes.
  void DrawVector(int frame, float originX, float originY, float x, float y, float xscale, float yscale, float angle,
                  uint32_t colour, float alpha) const;
  void DrawVectorTiled(int frame, float x, float y, float xscale, float yscale, float areaLeft, float areaTop,
                       float areaWidth, float areaHeight, uint32_t colour, float alpha) const;
  // "Error attempting to draw sprite <name>" on the debug console.
  void ReportDrawError() const;

  // --- Fields, in record order --------------------------------------------------------
  int32_t m_bboxMode;
  int32_t m_bboxLeft, m_bboxTop, m_bboxRight, m_bboxBottom;
  int32_t m_frameCount;
  int32_t m_width, m_height;
  int32_t m_originX, m_originY;
  int32_t m_maxRadius;
  bool m_precise;
  bool m_masksPresent;
  bool m_transparent;
  bool m_smooth;
  bool m_preload;
  bool m_localEntries;  // the frame entries are ours
  int32_t m_localEntryCount;
  int32_t m_maskCount;
  SpriteMask* m_masks;
  int32_t m_bitmapCount;
  CBitmap32** m_bitmaps;
  int32_t m_textureCount;
  int32_t* m_textures;         // texture-table indices, -1 once freed
  TPageEntry** m_frameEntries;  // frame count pointers (entries may be null)
  CSkeletonSprite* m_skeleton;
  const char* m_name;  // the table's string, not a copy
  int32_t m_index;
  int32_t m_type;
  bool m_vectorFromDataFile;
  VectorItem* m_vectorItems;
  int32_t m_vectorItemCount;
  VectorShapes* m_vectorShapes;

 private:
  TPageEntry* m_localEntryBlock;  // the local entries the frame entries point at
  // The skeleton header and data at that data-file offset (Sprite_Skeleton.h).
  void LoadSkeletonFromChunk(uint32_t at, const char* name);
  void FreeLocalEntries();
  void FreeBitmaps();
  void ClearKeepingName();
  // Textures, local entries, box and masks from the bitmaps.
  void RebuildFrames();
};
