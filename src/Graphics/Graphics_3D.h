#pragma once
// The 3D primitive builder and the ready-made 3D shapes. Vertices carry a
// normal (36-byte vertices); a vertex without a colour takes the current draw
// colour. While a recording is open (Graphics_OpenRecording) primitives go
// into it instead of the batch; there vertices of the draw colour have their
// lowest colour bit cleared and explicit colours have it set, so that a
// recording can later be given another draw colour.
#include <cstdint>

#include "Graphics_API/Graphics_API_Texture.h"

// texture: -1 none, a texture-table index or a page-entry handle (whose
// target area u and v from 0 to 1 span).
void D3D_PrimitiveBegin(int32_t kind, TextureArgument texture);
// Sends the collected vertices when they make a whole primitive.
void D3D_PrimitiveEnd();
void D3D_Vertex(float x, float y, float z);
void D3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha);
void D3D_VertexTexture(float x, float y, float z, float u, float v);
void D3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha);
void D3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void D3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha);
void D3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void D3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                   uint32_t colour, float alpha);
// Vertices collected since the last begin.
int D3D_PrimitiveVertexCount();
// The builder empty and its vertex block freed (Draw_Reset).
void D3D_PrimitiveReset();

// Shapes between the corners (x1, y1, z1) and (x2, y2, z2) in the draw
// colour, the texture repeated hrepeat times across and vrepeat times down;
// faces wind clockwise seen from outside. Steps are limited to 3..128.
void D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                   float hrepeat, float vrepeat);
void D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                      float hrepeat, float vrepeat, bool closed, int steps);
void D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                  float hrepeat, float vrepeat, bool closed, int steps);
void D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                       float hrepeat, float vrepeat, int steps);
// A vertical wall from (x1, y1) to (x2, y2) between heights z1 and z2.
void D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                  float hrepeat, float vrepeat);
// A floor over x1..x2 and y1..y2, at z1 along y1 rising to z2 along y2.
void D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                   float hrepeat, float vrepeat);
