#pragma once
// Vector sprites: each frame is a list of shape instances, each a shape
// already cut into triangles, placed by a matrix, with a depth, a colour
// transform and optionally a role as a clipping mask for the instances above
// it. Shapes are filled with solid colours, gradients or bitmaps and stroked
// by lines made of triangles; optional anti-aliasing fringes come from
// offsets stored with the shape.
//
// The data (a SPRT entry's typed data or a ".vxs" file) is in twips, 20 to
// the pixel; every count, offset and index is checked against the bytes
// given before anything is kept, and damaged data is refused whole.
#include <cstddef>
#include <cstdint>

#include "Platform/Platform_AreaState.h"

// Anti-aliasing of vector sprite drawing: off and 1.0 at start (set by the
// drawing built-ins, reset by Sprite_Reset).
struct SpriteVectorDraw {
  bool antiAlias = false;
  float antiAliasLevel = 1.0f;
  bool operator==(const SpriteVectorDraw&) const = default;
};
extern AreaState<SpriteVectorDraw, "Sprite"> Sprite_VectorDraw;
inline constexpr const bool& Draw_VectorAntiAlias = Sprite_VectorDraw->antiAlias;
inline constexpr const float& Draw_VectorAntiAliasLevel = Sprite_VectorDraw->antiAliasLevel;
void Draw_SetVectorAntiAlias(bool on);
// Taken into 0..1 (NaN gives 0).
void Draw_SetVectorAntiAliasLevel(float level);

struct VectorGradient {
  int32_t kind;     // 0 linear, 1 radial
  float matrix[6];  // a, c, tx, b, d, ty
  int32_t stopCount;
  uint8_t* ratios;    // 0..255
  uint32_t* colours;  // alpha on top, then red, green, blue
  int32_t texture;    // texture-table index, -1 none
};

enum VectorFillKind { VECTOR_FILL_EMPTY = 0, VECTOR_FILL_SOLID = 1, VECTOR_FILL_GRADIENT = 2, VECTOR_FILL_BITMAP = 3 };

struct VectorFill {
  int32_t kind;
  uint32_t colour;  // solid
  VectorGradient gradient;
  int32_t bitmapFillKind;  // 0 and 2 repeat, 1 and 3 clamp
  int32_t bitmapId;
  float matrix[6];     // of a bitmap fill
  int32_t bitmapItem;  // the first earlier bitmap item with that id, -1 none
};

struct VectorSubshape {
  int32_t fillStyle;  // -1 none
  int32_t lineStyle;  // -1 none
  int32_t fillVertexCount, fillTriangleCount, lineVertexCount, lineTriangleCount;
  int32_t fringeEdgeCount, fringeOffsetCount, lineFringeEdgeCount, lineFringeOffsetCount;
  float* fillVertices;      // x, y
  uint16_t* fillTriangles;  // 3 per triangle
  float* lineVertices;
  uint16_t* lineTriangles;
  uint16_t* fringeEdges;  // 2 fill-vertex indices per edge
  float* fringeOffsets;   // x, y per fill vertex
  uint16_t* lineFringeEdges;
  float* lineFringeOffsets;
};

struct VectorStyleSet {
  int32_t fillCount, lineCount, subshapeCount;
  VectorFill* fills;
  uint32_t* lineColours;
  VectorSubshape* subshapes;
};

enum VectorItemKind { VECTOR_ITEM_EMPTY = 0, VECTOR_ITEM_SHAPE = 1, VECTOR_ITEM_BITMAP = 2 };

struct VectorItem {
  int32_t kind;
  int32_t id;
  int32_t styleSetCount;  // shape
  VectorStyleSet* styleSets;
  int32_t bitmapKind;  // bitmap
  int32_t width, height;
  int32_t texture;  // -1 until made (or when it cannot be)
};

struct VectorInstance {
  bool drawn;
  int32_t item;  // an index into the items
  int32_t depth;
  int32_t clipDepth;    // above 0: a mask for the instances up to that depth
  int32_t multiply[4];  // red, green, blue, alpha; 256 = 1.0
  int32_t add[4];
  int32_t outerAdd[4];  // the fringes' outer edge: red, green and alpha add terms, blue 0
  float bounds[4];      // pixels
  float matrix[6];      // a, c, tx, b, d, ty (twips)
};

struct VectorFrame {
  float bounds[4];  // min x, max x, min y, max y in pixels
  int32_t instanceCount;
  VectorInstance* instances;
};

// Everything read from one piece of vector data; every array is a block
// listed in blocks (freed together).
struct VectorShapes {
  int32_t version;
  int32_t itemCount;
  VectorItem* items;
  float bounds[4];  // the shape list's, in pixels
  int32_t frameCount;
  VectorFrame* frames;
  int32_t maskCount, maskWidth, maskHeight;
  const uint8_t** maskData;  // into the data read (valid only while it lives)
  int32_t* maskLengths;
  void** blocks;
  int32_t blockCount, blockCapacity;
};

// Reads vector data; null, with the reason in error, when it is damaged.
// Gradient and bitmap textures are made as the items are read (none without
// a device).
VectorShapes* Vector_Read(const uint8_t* data, size_t size, char* error, size_t errorSize);
// Frees the textures and every block.
void Vector_Free(VectorShapes* shapes);

// The gradient's colour at a ratio (clamped to 0..255).
uint32_t Vector_GradientColour(const VectorGradient& g, int ratio);
// The texels of its texture: 256 x 1 for a linear gradient, 64 x 64 for a
// radial one; false for another kind. out holds 4,096 words.
bool Vector_GradientTexels(const VectorGradient& g, uint32_t* out, int* width, int* height);
// Fills a width x height mask from run-length bytes: each byte b writes
// (b & 127) + 1 pixels of value b >> 7; runs past the end are cut.
void Vector_UnpackMask(const uint8_t* runs, size_t runCount, uint8_t* mask, size_t pixels);
