#pragma once
// Sprites as points. A textured quad that lands on the target as an unturned
// square of whole pixels, one texel a pixel, is written as one point
// (PRIM_SPRITES) instead of four vertices and two triangles: a software
// rasteriser fetches, shades and sets up one vertex and one primitive in
// place of four vertices and two triangles. Only where the point is sure to
// cover the very pixels the quad covers, each with the texel the quad gives
// it: no edge of the square within a margin of a pixel centre (there both the
// rasteriser's edge rule and the texel chosen at the centre hang on the last
// bits of the arithmetic), nothing but the default program, nearest
// filtering, no culling, lighting or multisampling, and a plain 2D transform.
// Everything else stays a quad; a quad of the same texture between points
// joins their batch as a run of quads drawn by the same program, so the
// drawing order is kept without a change of state.
#include <cstdint>

#include "Graphics_API/Graphics_API_Batch.h"

// Off: every sprite is a quad (the tests draw both ways and compare).
extern bool Graphics_PointSpritesEnabled;
// Sprites written as points so far.
extern int64_t Graphics_PointSpritesWritten;

// The quad (corners top-left, top-right, bottom-right, bottom-left, texture
// coordinates of the top-left and bottom-right corners, one colour) as a
// point when it may be one; false when it must stay a quad.
bool PointSprite_Make(GraphicsTexture* texture, const QuadCorner p[4], float u0, float v0, float u1, float v1,
                      uint32_t colour, VertexSprite* out);
// The states the points hang on may change: they are looked at again at the
// next sprite. Every such change flushes the batch, which calls this.
void PointSprite_Forget();
// count sprites as the triangle list (six Vertex24 each) their quads would
// have drawn, for the batch observers.
void PointSprite_AsTriangles(const VertexSprite* sprites, int count, Vertex24* out);
