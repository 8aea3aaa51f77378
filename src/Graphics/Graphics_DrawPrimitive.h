#pragma once
// The primitive builder: a script collects the vertices of one primitive
// (up to 1,001 of them), optionally textured, and submits them to the vertex
// batch in one piece. Builder vertices take no position offset; they take
// the current 2D depth, and the forms without a colour the current draw
// colour.
#include <cstdint>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Platform_AreaState.h"

constexpr int DRAW_PRIMITIVE_MAX_VERTICES = 1001;

struct TPageEntry;

struct PrimitiveBuilder {
  Vertex24 vertices[DRAW_PRIMITIVE_MAX_VERTICES];
  int32_t count = 0;
  int32_t kind = 0;      // 1..6 as the batch's kinds; 0 before the first begin
  int32_t texture = -1;  // texture-table index, or -1
  const TPageEntry* pageEntry = nullptr;  // set when the texture came as a page entry
  float textureWidth = 0.0f;              // the page texture's full size
  float textureHeight = 0.0f;
  bool operator==(const PrimitiveBuilder&) const = default;
};
extern AreaState<PrimitiveBuilder, "Graphics"> Graphics_Primitive;
inline constexpr const PrimitiveBuilder& Draw_Primitive = *Graphics_Primitive;
// An empty collection, before any begin (Draw_Reset).
void Draw_PrimitiveReset();

// Starts a new collection. texture is -1, a texture-table index in use, or a
// registered page-entry handle (TextureArgument_GetPage); anything else is
// the fatal runtime error "Illegal texture supplied." and leaves the
// collection empty. The kind is not checked here.
void Draw_PrimitiveBegin(int32_t kind, TextureArgument texture);
void Draw_Vertex(float x, float y);
void Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
// u and v span the page entry's target area when the texture came as one.
void Draw_VertexTexture(float x, float y, float u, float v);
void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
// Submits the collection when it makes at least one whole primitive, the
// remainder included. The collection stays until the next begin.
void Draw_PrimitiveEnd();
