#pragma once
// The one vertex batch everything draws through. A batch is a run of
// vertices of one primitive kind, one texture and one vertex size; it is
// drawn with one draw call when something different comes, when it is full,
// or at GraphicsFlush.
#include <cstdint>

struct GraphicsTexture;

enum PrimitiveKind {
  PRIM_POINTLIST = 1,
  PRIM_LINELIST = 2,
  PRIM_LINESTRIP = 3,
  PRIM_TRIANGLELIST = 4,
  PRIM_TRIANGLESTRIP = 5,
  PRIM_TRIANGLEFAN = 6,
  // Four vertices a quad (top-left, top-right, bottom-right, bottom-left),
  // drawn as the triangles (0, 1, 2) and (2, 3, 0) through one shared index
  // list: two thirds of the vertices of a triangle list. Only through
  // VertexBatch_AllocQuads; batch observers see the quads as a triangle list.
  PRIM_QUADLIST = 7,
  // Sprites in the sprite format (VertexSprite): runs of points, one vertex
  // a sprite that is an unturned square on the target, drawn as GL points (a
  // software rasteriser sets up one point for less than two triangles), and
  // runs of quads as PRIM_QUADLIST has them, drawn by the same program so
  // that going from one run to the next costs no change of state. Only
  // through VertexBatch_WriteQuad, which makes a point only where its pixels are
  // proven to be the quad's (Graphics_API_PointSprite.cpp); batch observers
  // see the sprites as a triangle list.
  PRIM_SPRITES = 8,
};

// x, y, z and a device colour (alpha on top, then red, green, blue).
struct Vertex16 {
  float x, y, z;
  uint32_t colour;
};
// Adds u, v.
struct Vertex24 {
  float x, y, z;
  uint32_t colour;
  float u, v;
  bool operator==(const Vertex24&) const = default;
};
// Adds a normal (used by the 3D paths).
struct Vertex36 {
  float x, y, z;
  float nx, ny, nz;
  uint32_t colour;
  float u, v;
};

// A sprite drawn as a point: the quad's top-left and bottom-right corners,
// its depth and colour as the quad's vertices have them, the side in target
// pixels, and the texture coordinates of the two corners. A corner of a quad
// in a sprite batch: x0, y0, z, colour, u0, v0 as a Vertex24 has them, side 0.
// The colour sits where the other formats keep it (byte 12).
struct VertexSprite {
  float x0, y0, z;
  uint32_t colour;
  float x1, y1, side;
  float u0, v0, u1, v1;
};
static_assert(sizeof(VertexSprite) == 44, "the device's sprite format");
// A run of a sprite batch: count vertices from first, points or quads.
struct SpriteRun {
  int first;
  int count;
  bool quads;
};

// Where to write count vertices of the given kind, texture (null for none)
// and stride (16, 24 or 36). Strips and fans always get a batch of their own.
// Null for a bad kind or stride or more vertices than a batch holds. The
// caller writes every field.
void* Graphics_AllocVerts(int kind, GraphicsTexture* texture, int stride, int count);
// Where to write quads x 4 vertices of quads (PRIM_QUADLIST) of the given
// texture and stride (16 or 24). A quad batch holds at most
// Graphics_BatchMaxQuads quads, so that a batch with a quad across the
// target's edge stays cheap for the driver to clip; order is kept. Null for
// a bad stride or count.
void* VertexBatch_AllocQuads(GraphicsTexture* texture, int stride, int quads);
constexpr int Graphics_BatchMaxQuads = 2048;
// A corner of a quad on the target.
struct QuadCorner {
  float x, y;
};
// One textured quad into the batch at the 2D depth: corners and colours
// top-left, top-right, bottom-right, bottom-left. With corner ids on, the low
// bits of red (bit 16) and blue (bit 0) tell the corners apart. False when
// the batch has no room.
bool VertexBatch_WriteQuad(GraphicsTexture* texture, const QuadCorner p[4], float u0, float v0, float u1, float v1,
                           const uint32_t colours[4]);
// VertexBatch_WriteQuad with one colour for all four corners.
bool VertexBatch_WriteSprite(GraphicsTexture* texture, const QuadCorner p[4], float u0, float v0, float u1, float v1,
                             uint32_t colour);
// VertexBatch_WriteSprite of each of count sprites of one texture and texture
// coordinates, in order: one call for a row of them.
struct SpriteCorners {
  QuadCorner p[4];
  uint32_t colour;
};
void VertexBatch_WriteSprites(GraphicsTexture* texture, float u0, float v0, float u1, float v1,
                              const SpriteCorners* sprites, int count);
// Takes back the last count vertices of the open batch.
void Graphics_ReturnVerts(int count);
// Draws the open batch now and closes it.
void GraphicsFlush();
// Drops the open batch's texture when it is this one (flushing first).
void VertexBatch_ForgetTexture(GraphicsTexture* texture);
// The bytes one batch holds.
int VertexBatch_CapacityBytes();
// Vertices in the open batch (0 when none is open).
int VertexBatch_VertexCount();

void VertexBatch_Init();
void VertexBatch_Shutdown();
