// Drawing surfaces: their textures through the whole-texture drawers.
#include "Value/Value_Error.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_TPage.h"

namespace {
// Degrees to the drawers' radians, with the runtime's single-precision pi.
float Radians(float degrees) { return degrees * (3.14159274f / 180.0f); }

// A missing surface gives -1, which the callers turn into false before a drawer is reached.
int TextureOf(int id) { return Surface_GetTexture(id); }
}  // namespace

// Takes no alpha of its own: the drawer behind it asks the drawAlpha hook, or uses 255 when none
// is set.
bool Surface_Draw(int id, float x, float y) {
  const int t = TextureOf(id);
  return t >= 0 && Texture_Draw(t, x, y);
}

// The origin passed on is (0, 0), so scaling and turning happen about the surface's top-left
// corner, which stays at (x, y).
bool Surface_DrawExt(int id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha) {
  const int t = TextureOf(id);
  return t >= 0 && Texture_DrawExt(t, 0.0f, 0.0f, x, y, xscale, yscale, Radians(angle), colour, alpha);
}

bool Surface_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha) {
  const int t = TextureOf(id);
  if (t < 0) {
    Code_Error_Report("Trying to use non-existing surface.", false);
    return false;
  }
  return Texture_DrawPart(t, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
}

// The colours go round the part from its top left: top right, bottom right, bottom left.
bool Surface_DrawGeneral(int id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, uint32_t colour4, float alpha) {
  const int t = TextureOf(id);
  return t >= 0 && Texture_DrawGeneral(t, left, top, width, height, x, y, xscale, yscale, Radians(angle), colour1,
                                        colour2, colour3, colour4, alpha);
}

bool Surface_DrawStretched(int id, float x, float y, float width, float height, uint32_t colour, float alpha) {
  const SurfaceEntry* s = Surface_Get(id);
  if (!s) return false;
  if (width <= 0.0f || height <= 0.0f) return true;
  // The scale comes from the record's size: a surface 320 wide drawn 640 wide gets 2. The divisors
  // are at least 1, because creating and resizing refuse smaller sides.
  return Texture_DrawExt(s->texture, 0.0f, 0.0f, x, y, width / static_cast<float>(s->width),
                         height / static_cast<float>(s->height), 0.0f, colour, alpha);
}

// False can also mean a scale below 0.0001 in either direction, which the tiling drawer refuses.
bool Surface_DrawTiled(int id, float x, float y, float xscale, float yscale, bool tileHorizontal, bool tileVertical,
                       float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                       float alpha) {
  const int t = TextureOf(id);
  return t >= 0 && Texture_DrawTiled(t, 0.0f, 0.0f, x, y, xscale, yscale, tileHorizontal, tileVertical, areaLeft,
                                     areaTop, areaWidth, areaHeight, colour, alpha);
}
