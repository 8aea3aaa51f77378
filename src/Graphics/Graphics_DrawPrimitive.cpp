/*
 * Collects the vertices of one primitive in a single shared builder and hands them to the vertex
 * batch in one block. Draw_PrimitiveBegin empties the builder and settles the texture, the vertex
 * calls append through Add, and Draw_PrimitiveEnd copies the result into reserved batch memory.
 * Coordinates on a page entry are converted to coordinates on the whole page as each vertex
 * arrives, so the texture has to be settled before the first vertex.
 */
#include "Graphics/Graphics_DrawPrimitive.h"

#include <cstring>

#include "Value/Value_Error.h"
#include "Image/Image_Colour.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"

AreaState<PrimitiveBuilder, "Graphics"> Graphics_Primitive;

void Draw_PrimitiveReset() { VX_OWN(Graphics_Primitive) = {}; }

void Draw_PrimitiveBegin(int32_t kind, TextureArgument texture) {
  PrimitiveBuilder& b = VX_OWN(Graphics_Primitive);
  b.count = 0;
  b.kind = kind;
  // Texture and page are cleared ahead of the returns below, so no page of the previous collection
  // reaches Map.
  b.texture = -1;
  b.pageEntry = nullptr;
  if (texture == -1) return;
  if (texture >= 0 && texture <= TEXTURE_ARGUMENT_MAX_INDEX) {
    // An index that names no texture stays; the submission is untextured.
    b.texture = static_cast<int32_t>(texture);
    if (!Texture_Exists(b.texture)) Code_Error_Report("Illegal texture supplied.", true);
    return;
  }
  const TPageEntry* entry = TextureArgument_GetPage(texture);
  if (!entry) {
    Code_Error_Report("Illegal texture supplied.", true);
    return;
  }
  b.pageEntry = entry;
  b.texture = entry->tp;
  const TextureEntry* page = Texture_GetEntry(entry->tp);
  // A page that is not in use draws untextured; its size only keeps the
  // mapping finite.
  b.textureWidth = page ? static_cast<float>(page->width) : 1.0f;
  b.textureHeight = page ? static_cast<float>(page->height) : 1.0f;
}

namespace {
void Add(float x, float y, uint32_t colour, float u, float v) {
  PrimitiveBuilder& b = VX_OWN(Graphics_Primitive);
  // Vertices past the limit are dropped without an error; those already held are still submitted.
  if (b.count >= DRAW_PRIMITIVE_MAX_VERTICES) return;
  b.vertices[b.count++] = Vertex24{x, y, Graphics_Depth2D, colour, u, v};
}

// Texture coordinates into the page entry's target area; the product and
// the sum are single floats before the division.
void Map(float* u, float* v) {
  const PrimitiveBuilder& b = Draw_Primitive;
  if (!b.pageEntry) return;
  const TPageEntry* e = b.pageEntry;
  // With x 64, cropWidth 32 and a page 256 wide, u = 0.5 gives 80, then 80 / 256 = 0.3125.
  const float su = static_cast<float>(e->cropWidth) * *u + static_cast<float>(e->x);
  const float sv = static_cast<float>(e->cropHeight) * *v + static_cast<float>(e->y);
  *u = su / b.textureWidth;
  *v = sv / b.textureHeight;
}

uint32_t VertexColour(uint32_t colour, float alpha) { return Colour_MakeARGB(colour, Colour_AlphaToByte(alpha)); }

// An empty strip gives -1 and an empty fan -2, so the caller tests for less than 1 instead of for
// 0. An unknown kind gives 0 and is therefore not submitted.
int WholePrimitives(int kind, int count) {
  switch (kind) {
    case PRIM_POINTLIST: return count;
    case PRIM_LINELIST: return count / 2;
    case PRIM_LINESTRIP: return count - 1;
    case PRIM_TRIANGLELIST: return count / 3;
    case PRIM_TRIANGLESTRIP:
    case PRIM_TRIANGLEFAN: return count - 2;
    default: return 0;
  }
}
}  // namespace

void Draw_Vertex(float x, float y) { Add(x, y, Draw_State.colour, 0.0f, 0.0f); }

void Draw_VertexColour(float x, float y, uint32_t colour, float alpha) {
  Add(x, y, VertexColour(colour, alpha), 0.0f, 0.0f);
}

void Draw_VertexTexture(float x, float y, float u, float v) {
  Map(&u, &v);
  Add(x, y, Draw_State.colour, u, v);
}

void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha) {
  Map(&u, &v);
  Add(x, y, VertexColour(colour, alpha), u, v);
}

void Draw_PrimitiveEnd() {
  const PrimitiveBuilder& b = Draw_Primitive;
  if (WholePrimitives(b.kind, b.count) < 1) return;
  GraphicsTexture* texture = b.texture >= 0 ? Texture_GetDeviceTexture(b.texture) : nullptr;
  void* at = Graphics_AllocVerts(b.kind, texture, 24, b.count);
  if (at) std::memcpy(at, b.vertices, sizeof(Vertex24) * static_cast<size_t>(b.count));
}
