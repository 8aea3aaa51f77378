#include "Graphics_API/Graphics_API_PointSprite.h"
#include "Graphics_API/Graphics_API_Own.h"

#include <cmath>

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Texture.h"

AreaState<GraphicsPointSprites, "Graphics_API"> Graphics_PointSpritesKept;
void Graphics_SetPointSprites(bool on) { PointSpritesOwn.enabled = on; }

AreaState<PointSpriteMapping, "Graphics_API"> PointSprite_MappingKept;

namespace {
// How close to a pixel centre (in pixels) an edge may come. The rasteriser
// puts corners on a 1/256 pixel grid, so an edge within 1/512 of a centre may
// land on it, where the quad's and the point's arithmetic can decide either
// way; the texel a centre samples turns over at the same places. On top of
// that, each way takes the position through float matrices, a few units in
// the last place of the largest value involved apart (some 1e-4 pixel in a
// 1280 pixel target): point_sprite::kUlps of those values gives a bound well
// above that.
constexpr double kGrid = 1.0 / 512.0;
}  // namespace

void PointSprite_Learn() {
  PointSpriteMapping& m = MappingOwn;
  m = PointSpriteMapping{};
  m.known = true;
  if (!Graphics_PointSpritesEnabled || !Graphics_DeviceExists || Graphics_CurrentShader) return;
  m.maxSide = GLDevice_PointSpriteMaxSide();
  if (m.maxSide <= 0 || Graphics_GetMultisample() != 0) return;
  const RenderStateCache& s = Graphics_States;
  if (s.GetState(RS_LIGHTING) != 0 || s.GetState(RS_CULLMODE) != 0) return;
  if (s.GetSamplerState(Graphics_BaseTextureStage, SS_FILTER) != 0) return;
  // x and y each on their own axis, depth and w not hanging on them.
  const Matrix& c = Matrix_Combined();
  if (c.m[1][0] != 0.0f || c.m[2][0] != 0.0f || c.m[0][1] != 0.0f || c.m[2][1] != 0.0f) return;
  if (c.m[0][2] != 0.0f || c.m[1][2] != 0.0f) return;
  if (c.m[0][3] != 0.0f || c.m[1][3] != 0.0f || c.m[2][3] != 0.0f || c.m[3][3] != 1.0f) return;
  // Fog reads the depth of the world and view transform alone.
  Matrix world, view, worldView;
  Graphics_GetMatrix(MATRIX_WORLD, &world);
  Graphics_GetMatrix(MATRIX_VIEW, &view);
  Matrix_Multiply(&worldView, &world, &view);
  if (worldView.m[0][2] != 0.0f || worldView.m[1][2] != 0.0f) return;
  int vx = 0, vy = 0, vw = 0, vh = 0;
  Viewport_Get(&vx, &vy, &vw, &vh);
  if (vw <= 0 || vh <= 0) return;
  m.ax = 0.5 * vw * c.m[0][0];
  m.bx = vx + 0.5 * vw * (static_cast<double>(c.m[3][0]) + 1.0);
  m.ay = -0.5 * vh * c.m[1][1];
  m.by = vy + 0.5 * vh * (1.0 - static_cast<double>(c.m[3][1]));
  m.left = vx + 0.5;
  m.top = vy + 0.5;
  m.right = vx + vw - 0.5;
  m.bottom = vy + vh - 0.5;
  m.slack = kGrid + (std::fabs(m.bx) + std::fabs(m.by) + vw + vh) * point_sprite::kUlps;
  m.usable = true;
}

void PointSprite_Forget() { MappingOwn.known = false; }

bool PointSprite_Make(GraphicsTexture* texture, const QuadCorner p[4], float u0, float v0, float u1, float v1,
                      uint32_t colour, VertexSprite* out) {
  return PointSprite_MakeInline(texture, p, u0, v0, u1, v1, colour, out);
}

void PointSprite_AsTriangles(const VertexSprite* sprites, int count, Vertex24* out) {
  for (int i = 0; i < count; ++i) {
    const VertexSprite& s = sprites[i];
    const Vertex24 c[4] = {{s.x0, s.y0, s.z, s.colour, s.u0, s.v0},
                           {s.x1, s.y0, s.z, s.colour, s.u1, s.v0},
                           {s.x1, s.y1, s.z, s.colour, s.u1, s.v1},
                           {s.x0, s.y1, s.z, s.colour, s.u0, s.v1}};
    static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
    for (int k : kCorner) *out++ = c[k];
  }
}
