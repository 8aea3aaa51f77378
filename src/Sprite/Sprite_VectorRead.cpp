// The vector data reader. Every count is checked against the words left
// before anything is made of it, every index against what it indexes; the
// first fault refuses the whole data with its reason.
#include <zlib.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Vector.h"

namespace {

// Whole-vertex limits: a subshape's indices are 16-bit.
constexpr uint32_t kMaxIndexed = 65536;

// A cursor over the data that the Read functions below share. m_at never passes m_size, since each
// step tests the bytes left before moving, and so m_size - m_at cannot wrap. A read that does not
// fit records its reason and returns false, which the Read functions pass straight up to
// Vector_Read. Memory handed out by Block belongs to the VectorShapes, so a failure part way needs
// no cleanup at the place where it happens.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size, VectorShapes* out, char* error, size_t errorSize)
      : m_data(data), m_size(size), m_out(out), m_error(error), m_errorSize(errorSize) {}

  // Always returns false, so callers can return its result directly. Only the first reason is
  // kept, as later ones would be consequences of it. The format attribute counts this as argument
  // 1, hence 2 and 3.
  bool Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    if (m_failed) return false;
    m_failed = true;
    if (m_error && m_errorSize) {
      va_list args;
      va_start(args, fmt);
      std::vsnprintf(m_error, m_errorSize, fmt, args);
      va_end(args);
    }
    return false;
  }
  bool Failed() const { return m_failed; }
  // Rounds down: 7 bytes left are one word.
  size_t WordsLeft() const { return (m_size - m_at) / 4; }
  size_t At() const { return m_at; }

  bool U32(uint32_t* v, const char* what) {
    if (m_size - m_at < 4) return Fail("the data ends inside %s (at byte %zu)", what, m_at);
    // Copied because the data need not be aligned to 4 bytes. The word is taken in the machine's
    // own byte order.
    std::memcpy(v, m_data + m_at, 4);
    m_at += 4;
    return true;
  }
  bool S32(int32_t* v, const char* what) {
    uint32_t u = 0;
    if (!U32(&u, what)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool F32(float* v, const char* what) {
    uint32_t u = 0;
    if (!U32(&u, what)) return false;
    std::memcpy(v, &u, 4);
    return true;
  }
  // A colour word: bytes red, green, blue, alpha.
  bool Colour(uint32_t* v, const char* what) {
    if (m_size - m_at < 4) return Fail("the data ends inside %s (at byte %zu)", what, m_at);
    // Read byte by byte, so the result does not depend on byte order: 10 20 30 FF in hexadecimal
    // becomes FF102030.
    const uint8_t* b = m_data + m_at;
    *v = (uint32_t{b[3]} << 24) | (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
    m_at += 4;
    return true;
  }
  // A count of items of wordsEach words at least, that the words left can hold.
  bool Count(int32_t* v, uint64_t wordsEach, const char* what) {
    if (!S32(v, what)) return false;
    if (*v < 0) return Fail("%s is negative (%d)", what, *v);
    // Ties a count to the data's real size before an array is made from it: 1000 subshapes of 8
    // words need 8000 words left. With wordsEach 0 only the sign is tested, for values that are no
    // array size or that the caller checks itself.
    if (wordsEach && static_cast<uint64_t>(*v) * wordsEach > WordsLeft())
      return Fail("%s (%d) is more than the data holds", what, *v);
    return true;
  }
  // n bytes and the padding to a multiple of 4.
  const uint8_t* Bytes(uint64_t n, const char* what) {
    // 5 bytes take up 8. The padding must be present too, even at the very end, so the cursor
    // stays on a multiple of 4 from the start of the data.
    const uint64_t padded = (n + 3) & ~uint64_t{3};
    if (padded > m_size - m_at) {
      Fail("%s (%llu bytes) runs past the end of the data", what, static_cast<unsigned long long>(n));
      return nullptr;
    }
    const uint8_t* p = m_data + m_at;
    m_at += static_cast<size_t>(padded);
    return p;
  }

  // A zero-filled block owned by the shapes.
  void* Block(uint64_t bytes) {
    if (bytes == 0) bytes = 1;
    VectorShapes* s = m_out;
    if (s->blockCount == s->blockCapacity) {
      // The list doubles from 64 entries, which keeps reallocations few when there are many small
      // arrays.
      const int32_t cap = s->blockCapacity ? s->blockCapacity * 2 : 64;
      const size_t size = sizeof(void*) * static_cast<size_t>(cap);
      s->blocks = static_cast<void**>(s->blocks ? MEM_REALLOC(s->blocks, size) : MEM_ALLOC(size));
      s->blockCapacity = cap;
    }
    void* b = MEM_ALLOC(static_cast<size_t>(bytes));
    s->blocks[s->blockCount++] = b;
    return b;
  }
  // No constructor runs, so T must be a plain type for which zero bytes are a valid start. n comes
  // from a count already tested against the data.
  template <typename T>
  T* Array(int64_t n) {
    return static_cast<T*>(Block(sizeof(T) * static_cast<uint64_t>(n)));
  }

  bool Floats(float* out, int64_t n, const char* what) {
    for (int64_t i = 0; i < n; ++i)
      if (!F32(&out[i], what)) return false;
    return true;
  }
  // n indices, each below limit.
  bool Indices(uint16_t* out, int64_t n, uint32_t limit, const char* what) {
    for (int64_t i = 0; i < n; ++i) {
      uint32_t v = 0;
      if (!U32(&v, what)) return false;
      // The limit is the number of vertices, so with 4 of them index 3 passes and 4 is refused.
      // The second test keeps the value within the 16 bits it is stored in, even when there are
      // more vertices.
      if (v >= limit || v >= kMaxIndexed)
        return Fail("%s names vertex %u of %u", what, v, limit < kMaxIndexed ? limit : kMaxIndexed);
      out[i] = static_cast<uint16_t>(v);
    }
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  VectorShapes* m_out;
  char* m_error;
  size_t m_errorSize;
  bool m_failed = false;
};

int TextureFromArgb(const uint32_t* pixels, int width, int height) {
  return Texture_CreateFromPixels(width, height, pixels, sizeof(uint32_t) * static_cast<size_t>(width) * height);
}

int TextureFromRgba(uint8_t* rgba, int width, int height) {
  const size_t n = static_cast<size_t>(width) * height;
  // Not cleared, because the conversion writes each pixel. The rgba block stays the caller's to
  // free.
  auto* argb = static_cast<uint32_t*>(MEM_ALLOC_NOCLEAR(n * 4));
  Image_RGBAToARGB(rgba, argb, n);
  const int t = TextureFromArgb(argb, width, height);
  MEM_FREE(argb);
  return t;
}

// Writes the inflated alpha bytes into the pixels' alpha (as many as there
// are). Inflation stops at one byte per pixel, so a small block cannot
// inflate into a flood.
void ApplyAlpha(uint8_t* rgba, size_t pixels, const uint8_t* packed, size_t packedSize) {
  auto* alpha = static_cast<uint8_t*>(MEM_ALLOC(pixels));
  z_stream z{};
  size_t got = 0;
  if (inflateInit(&z) == Z_OK) {
    z.next_in = const_cast<uint8_t*>(packed);
    z.avail_in = static_cast<uInt>(packedSize);
    z.next_out = alpha;
    z.avail_out = static_cast<uInt>(pixels);
    // The return code is not looked at: a stream that is cut, damaged or longer than the image
    // still supplies the bytes it produced, counted in got. Pixels beyond those keep the alpha
    // they were decoded with.
    inflate(&z, Z_FINISH);
    got = pixels - z.avail_out;
    inflateEnd(&z);
  }
  for (size_t i = 0; i < got; ++i) rgba[i * 4 + 3] = alpha[i];
  MEM_FREE(alpha);
}

// The texture of a bitmap item; -1 when its kind has none or it does not decode.
int DecodeBitmap(int kind, int width, int height, const uint8_t* b1, size_t l1, const uint8_t* b2, size_t l2,
                 const uint8_t* b3, size_t l3, const uint8_t* shared, size_t sharedSize) {
  // For encoded images the size comes from the decoder and not from the item's width and height.
  // Only the raw kinds use the item's own size.
  int w = 0, h = 0;
  uint8_t* rgba = nullptr;
  switch (kind) {
    case 0: {
      // The shared tables and block 1 as one stream.
      auto* joined = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(sharedSize + l1 + 1));
      // Empty parts are skipped, and the extra byte in the allocation keeps its size above 0 when
      // both are empty.
      if (sharedSize) std::memcpy(joined, shared, sharedSize);
      if (l1) std::memcpy(joined + sharedSize, b1, l1);
      rgba = JPEG_Decode(joined, sharedSize + l1, &w, &h);
      MEM_FREE(joined);
      break;
    }
    case 1: rgba = JPEG_Decode(b1, l1, &w, &h); break;
    case 2:
      rgba = JPEG_Decode(b1, l1, &w, &h);
      // Block 2 holds the packed alpha, one byte per pixel of the decoded image, so w and h are
      // used here.
      if (rgba) ApplyAlpha(rgba, static_cast<size_t>(w) * h, b2, l2);
      break;
    case 3: rgba = PNG_Load(b1, l1, &w, &h); break;
    case 4: rgba = GIF_Decode(b1, l1, &w, &h); break;
    case 5:
    case 8: {
      // The size is tested before it is multiplied or allocated, as it comes straight from the
      // data.
      if (width < 1 || height < 1 || !Image_SizeAllowed(width, height)) return -1;
      // Rows of palette indices are padded to 4 bytes: a width of 5 takes 8 bytes a row.
      const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
      if (stride * static_cast<uint64_t>(height) > l1) return -1;
      // Block 3 is the palette, 4 bytes a colour. A trailing piece shorter than that is ignored.
      const size_t entries = l3 / 4;
      w = width;
      h = height;
      // Must be a cleared block, since pixels whose index is past the palette are not written.
      rgba = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(w) * h * 4));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t index = b1[static_cast<size_t>(y) * stride + x];
          // An index past the table stays transparent black.
          if (index < entries) std::memcpy(rgba + (static_cast<size_t>(y) * w + x) * 4, b3 + index * 4, 4);
        }
      break;
    }
    case 6:
    case 7:
    case 9: {
      if (width < 1 || height < 1 || !Image_SizeAllowed(width, height)) return -1;
      // Four bytes per pixel without row padding. Too little data gives no texture instead of a
      // read past the block.
      if (static_cast<uint64_t>(width) * height * 4 > l1) return -1;
      w = width;
      h = height;
      rgba = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(w) * h * 4));
      std::memcpy(rgba, b1, static_cast<size_t>(w) * h * 4);
      break;
    }
    default: return -1;
  }
  // An image that does not decode is not treated as damage: the item stays without a texture, and
  // fills using it draw nothing.
  if (!rgba) return -1;
  const int t = TextureFromRgba(rgba, w, h);
  MEM_FREE(rgba);
  return t;
}

bool ReadGradient(Reader& r, VectorGradient* g) {
  uint32_t unused;
  if (!r.S32(&g->kind, "a gradient kind") || !r.Floats(g->matrix, 6, "a gradient matrix")) return false;
  // Three words are stepped over to keep the cursor in place; their values are not kept.
  for (int i = 0; i < 3; ++i)
    if (!r.U32(&unused, "a gradient")) return false;
  // A stop is two words, its ratio and its colour.
  if (!r.Count(&g->stopCount, 2, "a gradient's stop count")) return false;
  g->ratios = r.Array<uint8_t>(g->stopCount);
  g->colours = r.Array<uint32_t>(g->stopCount);
  for (int i = 0; i < g->stopCount; ++i) {
    int32_t ratio;
    if (!r.S32(&ratio, "a gradient stop") || !r.Colour(&g->colours[i], "a gradient stop")) return false;
    // Clamped first, because a plain cast to a byte would turn 256 into 0 and put the stop at the
    // wrong end.
    g->ratios[i] = static_cast<uint8_t>(ratio < 0 ? 0 : ratio > 255 ? 255 : ratio);
  }
  g->texture = -1;
  // 4096 words suffice for the larger, radial texture. The buffer is static and reused for each
  // gradient, so its texels must become a texture before the next one is read.
  static uint32_t texels[64 * 64];
  int w, h;
  if (Vector_GradientTexels(*g, texels, &w, &h)) g->texture = TextureFromArgb(texels, w, h);
  return true;
}

bool ReadFill(Reader& r, VectorFill* f, const VectorItem* items, int itemsRead) {
  // The block is zero-filled, and 0 would pass as a texture or item index, so both are set to none
  // before anything can fail.
  f->gradient.texture = -1;
  f->bitmapItem = -1;
  if (!r.S32(&f->kind, "a fill kind")) return false;
  switch (f->kind) {
    case VECTOR_FILL_SOLID: return r.Colour(&f->colour, "a solid fill");
    case VECTOR_FILL_GRADIENT: return ReadGradient(r, &f->gradient);
    case VECTOR_FILL_BITMAP: {
      uint32_t unused;
      if (!r.S32(&f->bitmapFillKind, "a bitmap fill") || !r.S32(&f->bitmapId, "a bitmap fill") ||
          !r.Floats(f->matrix, 6, "a bitmap fill matrix"))
        return false;
      for (int i = 0; i < 3; ++i)
        if (!r.U32(&unused, "a bitmap fill")) return false;
      // Only items before this shape are searched, and the first with the id wins. An id found
      // only later in the data leaves -1, and the fill draws nothing.
      for (int i = 0; i < itemsRead && f->bitmapItem < 0; ++i)
        if (items[i].kind == VECTOR_ITEM_BITMAP && items[i].id == f->bitmapId) f->bitmapItem = i;
      return true;
    }
    // An unknown kind takes no more words than the kind itself and is kept as an empty fill.
    default: f->kind = VECTOR_FILL_EMPTY; return true;
  }
}

bool ReadSubshape(Reader& r, VectorSubshape* s, int version, int fillCount, int lineCount) {
  int32_t unused, pairs = 0;
  uint32_t skipped;
  if (!r.S32(&unused, "a subshape") || !r.S32(&s->fillStyle, "a subshape's fill style") ||
      !r.S32(&s->lineStyle, "a subshape's line style"))
    return false;
  // -1 means no style. The drawing code indexes the style arrays without another test, so the
  // range has to hold from here on.
  if (s->fillStyle < -1 || s->fillStyle >= fillCount)
    return r.Fail("a subshape names fill style %d of %d", s->fillStyle, fillCount);
  if (s->lineStyle < -1 || s->lineStyle >= lineCount)
    return r.Fail("a subshape names line style %d of %d", s->lineStyle, lineCount);
  // The counts in the order they stand in the data. The arrays follow in the same order.
  int32_t* counts[9] = {&s->fillVertexCount,    &pairs,
                        &s->fillTriangleCount,  &s->lineVertexCount,
                        &s->lineTriangleCount,  &s->fringeEdgeCount,
                        &s->fringeOffsetCount,  &s->lineFringeEdgeCount,
                        &s->lineFringeOffsetCount};
  // Version 4 data has the first five counts, version 5 adds the fill fringes and version 6 the
  // line fringes. The missing ones are set to 0, which leaves their arrays empty.
  const int present = version >= 6 ? 9 : version >= 5 ? 7 : 5;
  // Words per element: x and y for a vertex or offset, two indices for a pair or edge, three for a
  // triangle.
  static const uint64_t kWords[9] = {2, 2, 3, 2, 3, 2, 2, 2, 2};
  uint64_t total = 0;
  for (int i = 0; i < 9; ++i) {
    *counts[i] = 0;
    if (i < present && !r.Count(counts[i], 0, "a subshape count")) return false;
    // The arrays are tested as a sum, since each could fit alone and still not all together. 4
    // vertices and 2 triangles come to 8 + 6 = 14 words.
    total += static_cast<uint64_t>(*counts[i]) * kWords[i];
  }
  if (total > r.WordsLeft()) return r.Fail("a subshape's arrays (%llu words) run past the end of the data",
                                           static_cast<unsigned long long>(total));
  // TransformPart reads one offset per vertex once there are edges, so fewer would take it past
  // the array. Without edges the offsets are not used and their number is free.
  if (s->fringeEdgeCount > 0 && s->fringeOffsetCount < s->fillVertexCount)
    return r.Fail("a subshape has %d fringe offsets for %d vertices", s->fringeOffsetCount, s->fillVertexCount);
  if (s->lineFringeEdgeCount > 0 && s->lineFringeOffsetCount < s->lineVertexCount)
    return r.Fail("a subshape has %d line fringe offsets for %d vertices", s->lineFringeOffsetCount,
                  s->lineVertexCount);
  const uint32_t fills = static_cast<uint32_t>(s->fillVertexCount), lines = static_cast<uint32_t>(s->lineVertexCount);
  s->fillVertices = r.Array<float>(2 * int64_t{s->fillVertexCount});
  if (!r.Floats(s->fillVertices, 2 * int64_t{s->fillVertexCount}, "the fill vertices")) return false;
  // Read only to bring the cursor to the triangles.
  for (int64_t i = 0; i < 2 * int64_t{pairs}; ++i)  // index pairs: not used in drawing
    if (!r.U32(&skipped, "an index pair")) return false;
  s->fillTriangles = r.Array<uint16_t>(3 * int64_t{s->fillTriangleCount});
  // Indices are held against the vertex count of their own part, fill or line, because the two
  // have separate vertex arrays.
  if (!r.Indices(s->fillTriangles, 3 * int64_t{s->fillTriangleCount}, fills, "a fill triangle")) return false;
  s->lineVertices = r.Array<float>(2 * int64_t{s->lineVertexCount});
  if (!r.Floats(s->lineVertices, 2 * int64_t{s->lineVertexCount}, "the line vertices")) return false;
  s->lineTriangles = r.Array<uint16_t>(3 * int64_t{s->lineTriangleCount});
  if (!r.Indices(s->lineTriangles, 3 * int64_t{s->lineTriangleCount}, lines, "a line triangle")) return false;
  s->fringeEdges = r.Array<uint16_t>(2 * int64_t{s->fringeEdgeCount});
  if (!r.Indices(s->fringeEdges, 2 * int64_t{s->fringeEdgeCount}, fills, "a fringe edge")) return false;
  s->fringeOffsets = r.Array<float>(2 * int64_t{s->fringeOffsetCount});
  if (!r.Floats(s->fringeOffsets, 2 * int64_t{s->fringeOffsetCount}, "the fringe offsets")) return false;
  s->lineFringeEdges = r.Array<uint16_t>(2 * int64_t{s->lineFringeEdgeCount});
  if (!r.Indices(s->lineFringeEdges, 2 * int64_t{s->lineFringeEdgeCount}, lines, "a line fringe edge")) return false;
  s->lineFringeOffsets = r.Array<float>(2 * int64_t{s->lineFringeOffsetCount});
  return r.Floats(s->lineFringeOffsets, 2 * int64_t{s->lineFringeOffsetCount}, "the line fringe offsets");
}

bool ReadShape(Reader& r, VectorItem* item, int version, const VectorItem* items, int itemsRead) {
  float unused[4];
  // Three words at least per style set, its three counts.
  if (!r.Floats(unused, 4, "a shape") || !r.Count(&item->styleSetCount, 3, "a shape's style-set count")) return false;
  item->styleSets = r.Array<VectorStyleSet>(item->styleSetCount);
  for (int i = 0; i < item->styleSetCount; ++i) {
    VectorStyleSet& set = item->styleSets[i];
    // The least each can take: a fill its kind, a line its colour, a subshape three leading words
    // and the five counts of the oldest layout. The three counts come together, ahead of the
    // arrays.
    if (!r.Count(&set.fillCount, 1, "a fill-style count") || !r.Count(&set.lineCount, 1, "a line-style count") ||
        !r.Count(&set.subshapeCount, 8, "a subshape count"))
      return false;
    set.fills = r.Array<VectorFill>(set.fillCount);
    // Fills and lines are read before the subshapes, whose style numbers are tested against their
    // counts.
    for (int f = 0; f < set.fillCount; ++f)
      if (!ReadFill(r, &set.fills[f], items, itemsRead)) return false;
    set.lineColours = r.Array<uint32_t>(set.lineCount);
    for (int l = 0; l < set.lineCount; ++l)
      if (!r.Colour(&set.lineColours[l], "a line colour")) return false;
    set.subshapes = r.Array<VectorSubshape>(set.subshapeCount);
    for (int c = 0; c < set.subshapeCount; ++c)
      if (!ReadSubshape(r, &set.subshapes[c], version, set.fillCount, set.lineCount)) return false;
  }
  return true;
}

bool ReadBitmap(Reader& r, VectorItem* item, const uint8_t* shared, size_t sharedSize) {
  uint32_t lengths[3];
  if (!r.S32(&item->bitmapKind, "a bitmap item") || !r.S32(&item->width, "a bitmap item") ||
      !r.S32(&item->height, "a bitmap item"))
    return false;
  for (uint32_t& l : lengths)
    if (!r.U32(&l, "a bitmap item")) return false;
  // Summed in 64 bits, as three 32-bit lengths could wrap to a small total and pass the size test.
  const uint64_t total = uint64_t{lengths[0]} + lengths[1] + lengths[2];
  // The three blocks lie end to end and are padded once, after the third, so they are taken as one
  // piece.
  const uint8_t* b = r.Bytes(total, "a bitmap item's data");
  if (!b) return false;
  item->texture = DecodeBitmap(item->bitmapKind, item->width, item->height, b, lengths[0], b + lengths[0],
                               lengths[1], b + lengths[0] + lengths[1], lengths[2], shared, sharedSize);
  return true;
}

// An instance is 25 words: four single values, multiply from 4, add from 8, bounds from 12 and the
// matrix from 16. The last three are not used.
bool ReadInstance(Reader& r, VectorInstance* in) {
  int32_t w[25];
  for (int32_t& v : w)
    if (!r.S32(&v, "an instance")) return false;
  in->drawn = w[0] != 0;
  in->item = w[1];
  in->depth = w[2];
  in->clipDepth = w[3];
  for (int c = 0; c < 4; ++c) {
    in->multiply[c] = w[4 + c];
    in->add[c] = w[8 + c];
  }
  in->outerAdd[0] = in->add[0];
  in->outerAdd[1] = in->add[1];
  in->outerAdd[2] = 0;
  in->outerAdd[3] = in->add[3];
  // Bounds and matrix are floats in the data, so their bits are copied instead of converting the
  // integers.
  std::memcpy(in->bounds, &w[12], 16);
  // Twips to pixels: 640 becomes 32. The matrix stays in twips, because DrawVector scales after it
  // has been applied.
  for (float& v : in->bounds) v *= 0.05f;
  std::memcpy(in->matrix, &w[16], 24);
  return true;
}

// Reads the parts in the order they are stored: header, shared tables, items, frames, masks. Some
// counts are kept before their arrays exist, so after a failure the shapes may only go to
// Vector_Free.
bool ReadAll(Reader& r, VectorShapes* s) {
  uint32_t header = 0;
  if (!r.U32(&header, "the header")) return false;
  s->version = 4;
  // The top bit says that a version word follows, and the other 31 bits are the length of the
  // shared tables. 0x80000010 means a version, then 16 bytes; without the bit the version is 4.
  if (header & 0x80000000u) {
    if (!r.S32(&s->version, "the version")) return false;
  }
  const size_t sharedSize = header & 0x7FFFFFFFu;
  const uint8_t* shared = r.Bytes(sharedSize, "the shared JPEG tables");
  if (!shared) return false;
  if (!r.Count(&s->itemCount, 2, "the item count")) return false;
  s->items = r.Array<VectorItem>(s->itemCount);
  for (int i = 0; i < s->itemCount; ++i) {
    VectorItem& item = s->items[i];
    // Set before the first read that can fail, so that freeing a half-read bitmap item does not
    // release texture 0.
    item.texture = -1;
    if (!r.S32(&item.kind, "an item kind") || !r.S32(&item.id, "an item id")) return false;
    if (item.kind == VECTOR_ITEM_SHAPE) {
      // Passing i as the number of items read limits bitmap fills to items already complete.
      if (!ReadShape(r, &item, s->version, s->items, i)) return false;
    } else if (item.kind == VECTOR_ITEM_BITMAP) {
      if (!ReadBitmap(r, &item, shared, sharedSize)) return false;
    } else {
      // For an unknown kind only the kind and id are consumed before the next item is read.
      item.kind = VECTOR_ITEM_EMPTY;
    }
  }
  int32_t unused;
  // A frame takes five words at least, its instance count and four bounds. Mask width and height
  // are not counts of stored things, so only their sign is tested here.
  if (!r.S32(&unused, "the shape list") || !r.Count(&s->frameCount, 5, "the frame count") ||
      !r.Floats(s->bounds, 4, "the shape list's bounds") || !r.Count(&s->maskCount, 1, "the mask count") ||
      !r.Count(&s->maskWidth, 0, "the mask width") || !r.Count(&s->maskHeight, 0, "the mask height"))
    return false;
  for (float& v : s->bounds) v *= 0.05f;
  // The masks unpack to one byte a pixel, from run lengths that a few bytes
  // can make gigabytes of: together at most 256 MiB (16384 x 16384).
  constexpr uint64_t kMaskBytesMax = uint64_t(1) << 28;
  const uint64_t maskPixels = static_cast<uint64_t>(s->maskWidth) * static_cast<uint64_t>(s->maskHeight);
  if (s->maskCount > 0 && (maskPixels == 0 || maskPixels * static_cast<uint64_t>(s->maskCount) > kMaskBytesMax))
    return r.Fail("%d masks of %d x %d pixels are not possible", s->maskCount, s->maskWidth, s->maskHeight);
  s->frames = r.Array<VectorFrame>(s->frameCount);
  for (int f = 0; f < s->frameCount; ++f) {
    VectorFrame& frame = s->frames[f];
    if (!r.Count(&frame.instanceCount, 0, "an instance count") || !r.Floats(frame.bounds, 4, "a frame's bounds"))
      return false;
    // Tested after the bounds have been read, so the words left are exactly those the instances
    // can use.
    if (static_cast<uint64_t>(frame.instanceCount) * 25 > r.WordsLeft())
      return r.Fail("the instance count %d is more than the data holds", frame.instanceCount);
    for (float& v : frame.bounds) v *= 0.05f;
    frame.instances = r.Array<VectorInstance>(frame.instanceCount);
    for (int i = 0; i < frame.instanceCount; ++i)
      if (!ReadInstance(r, &frame.instances[i])) return false;
  }
  s->maskData = r.Array<const uint8_t*>(s->maskCount);
  s->maskLengths = r.Array<int32_t>(s->maskCount);
  for (int m = 0; m < s->maskCount; ++m) {
    if (!r.Count(&s->maskLengths[m], 0, "a mask's length")) return false;
    // Only the address is kept, and the bytes stay packed in the caller's data. Each mask is
    // padded to 4 bytes, but its length is stored without the padding.
    s->maskData[m] = r.Bytes(static_cast<uint64_t>(s->maskLengths[m]), "a mask");
    if (!s->maskData[m]) return false;
  }
  return true;
}

// Data refused part way leaves counts without their arrays and items not
// reached zero-filled (kind empty): only what was read holds a texture.
void FreeTextures(VectorShapes* s) {
  for (int i = 0; i < s->itemCount; ++i) {
    VectorItem& item = s->items[i];
    if (item.kind == VECTOR_ITEM_BITMAP && item.texture >= 0) Texture_Free(item.texture);
    item.texture = -1;
    // The count can be set while the array is still null, so both are tested.
    for (int j = 0; item.kind == VECTOR_ITEM_SHAPE && item.styleSets && j < item.styleSetCount; ++j) {
      VectorStyleSet& set = item.styleSets[j];
      for (int f = 0; set.fills && f < set.fillCount; ++f) {
        VectorGradient& g = set.fills[f].gradient;
        // The kind is tested as well as the index, because a fill that was never reached is all
        // zero and would seem to own texture 0.
        if (set.fills[f].kind == VECTOR_FILL_GRADIENT && g.texture >= 0) Texture_Free(g.texture);
        g.texture = -1;
      }
    }
  }
}

}  // namespace

VectorShapes* Vector_Read(const uint8_t* data, size_t size, char* error, size_t errorSize) {
  if (error && errorSize) error[0] = '\0';
  // Null data counts as empty, so the header read fails with an ordinary reason.
  if (!data) size = 0;
  // Starts zeroed, which gives the null arrays and empty block list that Block and Vector_Free
  // depend on.
  auto* s = static_cast<VectorShapes*>(MEM_ALLOC(sizeof(VectorShapes)));
  Reader r(data, size, s, error, errorSize);
  if (!ReadAll(r, s)) {
    // Releases the textures and blocks made before the fault.
    Vector_Free(s);
    return nullptr;
  }
  return s;
}

void Vector_Free(VectorShapes* s) {
  if (!s) return;
  // Textures go first, since their indices are stored in the items, which lie in the blocks freed
  // next.
  if (s->items) FreeTextures(s);
  for (int i = 0; i < s->blockCount; ++i) MEM_FREE(s->blocks[i]);
  MEM_FREE(s->blocks);
  MEM_FREE(s);
}

uint32_t Vector_GradientColour(const VectorGradient& g, int ratio) {
  ratio = ratio < 0 ? 0 : ratio > 255 ? 255 : ratio;
  if (g.stopCount <= 0) return 0;
  if (ratio < g.ratios[0]) return g.colours[0];
  // Finds the first stop at or above the ratio, so the ratio lies between stops i - 1 and i. This
  // takes the stops to be in rising order.
  int i = 1;
  while (i < g.stopCount && g.ratios[i] < ratio) ++i;
  // Past the last stop its colour goes on, just as the first one holds before the first stop.
  if (i >= g.stopCount) return g.colours[g.stopCount - 1];
  const int r0 = g.ratios[i - 1], r1 = g.ratios[i];
  // The weight of the upper stop, 0 to 256. Between stops at 0 and 255, ratio 51 gives 51 x 256 /
  // 255 = 51. Two stops at the same ratio would divide by 0, so the lower one is taken whole.
  const int w = r1 == r0 ? 0 : (ratio - r0) * 256 / (r1 - r0);
  const uint32_t c0 = g.colours[i - 1], c1 = g.colours[i];
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((c0 >> shift) & 0xFF), b = static_cast<int>((c1 >> shift) & 0xFF);
    // Blending 100 and 200 at weight 128 gives 50 + 100 = 150. Each half is rounded down by
    // itself, so 255 with 255 at that weight gives 254. Alpha is blended like the colours.
    const int v = ((a * (256 - w)) >> 8) + w * b / 256;
    out |= static_cast<uint32_t>(v > 255 ? 255 : v) << shift;
  }
  return out;
}

bool Vector_GradientTexels(const VectorGradient& g, uint32_t* out, int* width, int* height) {
  if (g.kind == 0) {
    for (int i = 0; i < 256; ++i) out[i] = Vector_GradientColour(g, i);
    *width = 256;
    *height = 1;
    return true;
  }
  if (g.kind != 1) return false;
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) {
      // The centre is texel (31, 31). At a distance of 31 the ratio is 255, and the far corner,
      // about 45 away, gives 372, which Vector_GradientColour clamps to the last colour.
      const double d = std::sqrt(static_cast<double>((j - 31) * (j - 31) + (i - 31) * (i - 31)));
      out[i * 64 + j] = Vector_GradientColour(g, static_cast<int>(d / 31.0 * 255.0));
    }
  *width = 64;
  *height = 64;
  return true;
}

void Vector_UnpackMask(const uint8_t* runs, size_t runCount, uint8_t* mask, size_t pixels) {
  size_t at = 0;
  // Stops at whichever ends first, the runs or the mask. Pixels not reached are left as they were,
  // so the caller must clear the mask beforehand.
  for (size_t i = 0; i < runCount && at < pixels; ++i) {
    const uint8_t b = runs[i];
    // The byte 0x83 has 3 in its low bits and the top bit set, so it writes 4 pixels of value 1.
    // The added 1 means that no run is empty.
    size_t n = static_cast<size_t>(b & 127) + 1;
    if (n > pixels - at) n = pixels - at;
    std::memset(mask + at, b >> 7, n);
    at += n;
  }
}
