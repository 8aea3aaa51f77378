#include "Graphics_API/Graphics_API_PointSprite.h"

#include <cmath>

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Texture.h"

bool Graphics_PointSpritesEnabled = true;
int64_t Graphics_PointSpritesWritten = 0;

namespace {
// How close to a pixel centre (in pixels) an edge may come. The rasteriser
// puts corners on a 1/256 pixel grid, so an edge within 1/512 of a centre may
// land on it, where the quad's and the point's arithmetic can decide either
// way; the texel a centre samples turns over at the same places. On top of
// that, each way takes the position through float matrices, a few units in
// the last place of the largest value involved apart (some 1e-4 pixel in a
// 1280 pixel target): Margin gives a bound well above that.
constexpr double kGrid = 1.0 / 512.0;
constexpr double kUlps = 1.0 / (1 << 21);
// How near whole pixels (and one texel a pixel) the sizes must be.
constexpr double kSizeSlack = 1.0 / 1024.0;

// Target pixels (x right, y down, from the target's top-left) of 2D
// positions, while the transform and the states allow points at all.
struct Mapping {
  bool known = false;
  bool usable = false;
  double ax = 0, bx = 0, ay = 0, by = 0;
  // The viewport: a point whose centre is outside it is clipped away whole.
  double left = 0, top = 0, right = 0, bottom = 0;
  double slack = 0;  // the margin, less the part that grows with the position
  int maxSide = 0;
};
Mapping g_map;

void Learn() {
  g_map = Mapping{};
  g_map.known = true;
  if (!Graphics_PointSpritesEnabled || !Graphics_DeviceExists || Graphics_CurrentShader) return;
  g_map.maxSide = GLDevice_PointSpriteMaxSide();
  if (g_map.maxSide <= 0 || Graphics_GetMultisample() != 0) return;
  const RenderStateCache& s = Graphics_States;
  if (s.GetState(RS_LIGHTING) != 0 || s.GetState(RS_CULLMODE) != 0) return;
  if (s.GetSamplerState(Graphics_BaseTextureStage, SS_FILTER) != 0) return;
  // x and y each on their own axis, depth and w not hanging on them.
  const Matrix& c = Graphics_CombinedMatrix();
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
  Graphics_GetViewport(&vx, &vy, &vw, &vh);
  if (vw <= 0 || vh <= 0) return;
  g_map.ax = 0.5 * vw * c.m[0][0];
  g_map.bx = vx + 0.5 * vw * (static_cast<double>(c.m[3][0]) + 1.0);
  g_map.ay = -0.5 * vh * c.m[1][1];
  g_map.by = vy + 0.5 * vh * (1.0 - static_cast<double>(c.m[3][1]));
  g_map.left = vx + 0.5;
  g_map.top = vy + 0.5;
  g_map.right = vx + vw - 0.5;
  g_map.bottom = vy + vh - 0.5;
  g_map.slack = kGrid + (std::fabs(g_map.bx) + std::fabs(g_map.by) + vw + vh) * kUlps;
  g_map.usable = true;
}

// An edge at a (pixels) is clear of every pixel centre by more than margin.
bool ClearOfCentres(double a, double margin) { return std::fabs(a - std::floor(a) - 0.5) > margin; }
}  // namespace

void PointSprite_Forget() { g_map.known = false; }

bool PointSprite_Make(GraphicsTexture* texture, const QuadCorner p[4], float u0, float v0, float u1, float v1,
                      uint32_t colour, VertexSprite* out) {
  if (!g_map.known) Learn();
  if (!g_map.usable || !texture || texture->width <= 0 || texture->height <= 0) return false;
  // Unturned: the corners share their sides' x and y.
  if (p[0].y != p[1].y || p[2].y != p[3].y || p[0].x != p[3].x || p[1].x != p[2].x) return false;
  const double l = g_map.ax * p[0].x + g_map.bx, r = g_map.ax * p[1].x + g_map.bx;
  const double t = g_map.ay * p[0].y + g_map.by, b = g_map.ay * p[3].y + g_map.by;
  // Upright (not mirrored) and square in whole pixels.
  const double side = std::nearbyint(r - l);
  if (side < 1.0 || side > g_map.maxSide) return false;
  if (std::fabs(r - l - side) > kSizeSlack || std::fabs(b - t - side) > kSizeSlack) return false;
  // One texel a pixel, the right way round.
  const double texelsAcross = (static_cast<double>(u1) - u0) * texture->width;
  const double texelsDown = (static_cast<double>(v1) - v0) * texture->height;
  if (std::fabs(texelsAcross - side) > kSizeSlack * side || std::fabs(texelsDown - side) > kSizeSlack * side)
    return false;
  if (!ClearOfCentres(l, g_map.slack + std::fabs(l) * kUlps) || !ClearOfCentres(t, g_map.slack + std::fabs(t) * kUlps))
    return false;
  const double cx = l + 0.5 * side, cy = t + 0.5 * side;
  if (cx < g_map.left || cx > g_map.right || cy < g_map.top || cy > g_map.bottom) return false;
  *out = VertexSprite{p[0].x, p[0].y, Graphics_Depth2D, colour, p[2].x, p[2].y, static_cast<float>(side),
                      u0, v0, u1, v1};
  return true;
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
