/*
 * Works out which target rows a background layer can change and keeps the drawing to them.
 * LayerRows_Draw leads: it first tries a plain draw with blending off, else asks
 * LayerRows_StateAllows for the mapping from room y to target rows and hands that to
 * LayerRows_Bands. The bands that come back are set as clip rows around repeated calls of the
 * caller's draw function. A refusal at either step ends in one ordinary draw, so a wrong "no"
 * costs time while a wrong "yes" would cost pixels.
 */
#include "Room/Room_LayerRows.h"

#include <algorithm>
#include <cmath>

#include "Background/Background_Class.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Shader.h"

AreaState<RoomLayerRows, "Room"> Room_LayerRows;

namespace {
constexpr int kTexelMargin = 2;  // bilinear filtering reads a texel either side
constexpr int kRowMargin = 2;    // rounding of the rasteriser against ours
constexpr int kMaxTiles = 64;
// Holds the worst case: 64 tiles with at most three texel spans each give 192 entries, so the fill
// loop needs no bounds check. Raise this along with kMaxTiles.
constexpr int kMaxSpans = 256;

// Blend factors as the device maps them (1 zero .. 11 src alpha saturate,
// anything else one).
bool ZeroUnderClearSource(uint32_t f) { return f == 1 || f == 5 || f == 11; }
bool OneUnderClearSource(uint32_t f) { return f == 2 || f == 6 || f < 1 || f > 11; }
// Under a source alpha of one.
bool OneUnderOpaqueSource(uint32_t f) { return f == 2 || f == 5 || f < 1 || f > 11; }
// Unknown factors count as one, so unlike the test above this one has no range check.
bool ZeroUnderOpaqueSource(uint32_t f) { return f == 1 || f == 6; }

// The default program, blending on, no lighting, the blend operation an add.
bool DefaultProgramBlendsByAdding(const RenderStateCache& s) {
  if (!LayerRows_Enabled || Shader_Current() >= 0) return false;
  if (!s.GetState(RS_ALPHABLEND) || s.GetState(RS_LIGHTING)) return false;
  const uint32_t op = s.GetState(RS_BLENDOP);
  // Operations 2 to 5 are refused; 0, 1 and values above 5 count as an add.
  return op < 2 || op > 5;
}
}  // namespace

int LayerRows_Bands(const LayerRowsInput& in, LayerRowsBand* out, int max) {
  const int h = in.imageHeight;
  // Written as !(x > 0) so that a NaN scale is refused too.
  if (h <= 0 || !(in.yscale > 0.0f) || !(in.rowScale > 0.0f) || in.viewBottom <= in.viewTop) return -1;
  if (in.shownFirst > in.shownLast) return 0;
  // The texel rows of one image that can show, its wrap included.
  int texelSpans[3][2];
  int texelCount = 0;
  // shownLast is inclusive and b exclusive, hence the + 1. For a 100-row image showing rows 60 to
  // 99, a is 58 and b is 102: the spans are [58, 100) and, wrapped past the bottom edge, [0, 2).
  const int a = in.shownFirst - kTexelMargin, b = in.shownLast + 1 + kTexelMargin;
  texelSpans[texelCount][0] = std::max(0, a);
  texelSpans[texelCount++][1] = std::min(h, b);
  if (b > h) {
    texelSpans[texelCount][0] = 0;
    texelSpans[texelCount++][1] = std::min(h, b - h);
  }
  if (a < 0) {
    texelSpans[texelCount][0] = std::max(0, h + a);
    texelSpans[texelCount++][1] = h;
  }
  // The images the viewport meets.
  const double tileHeight = double(h) * in.yscale;
  long first = 0, last = 0;
  if (in.vtiled) {
    const double roomTop = (in.viewTop - in.rowOffset) / in.rowScale;
    const double roomBottom = (in.viewBottom - in.rowOffset) / in.rowScale;
    // One tile more at either end, because the texel and row margins can carry a tile just outside
    // the viewport into it.
    first = long(std::floor((roomTop - in.top) / tileHeight)) - 1;
    last = long(std::floor((roomBottom - in.top) / tileHeight)) + 1;
    if (last - first + 1 > kMaxTiles) return -1;
  }
  LayerRowsBand spans[kMaxSpans];
  int count = 0;
  for (long k = first; k <= last; ++k)
    for (int i = 0; i < texelCount; ++i) {
      const double y0 = in.top + k * tileHeight + texelSpans[i][0] * double(in.yscale);
      const double y1 = in.top + k * tileHeight + texelSpans[i][1] * double(in.yscale);
      // Rounded outwards, top down and bottom up, before the margin is added, so that a partly
      // covered row is kept.
      const double r0 = std::floor(y0 * in.rowScale + in.rowOffset) - kRowMargin;
      const double r1 = std::ceil(y1 * in.rowScale + in.rowOffset) + kRowMargin;
      const int top = int(std::max<double>(r0, in.viewTop)), bottom = int(std::min<double>(r1, in.viewBottom));
      if (top < bottom) spans[count++] = LayerRowsBand{top, bottom};
    }
  std::sort(spans, spans + count, [](const LayerRowsBand& p, const LayerRowsBand& q) { return p.top < q.top; });
  int merged = 0, covered = 0;
  for (int i = 0; i < count; ++i) {
    // Bands that overlap or just touch are joined. A row left in two bands would be drawn and
    // blended twice, which changes its pixels.
    if (merged > 0 && spans[i].top <= out[merged - 1].bottom) {
      out[merged - 1].bottom = std::max(out[merged - 1].bottom, spans[i].bottom);
      continue;
    }
    if (merged == max) return -1;
    out[merged++] = spans[i];
  }
  for (int i = 0; i < merged; ++i) covered += out[i].bottom - out[i].top;
  const int rows = in.viewBottom - in.viewTop;
  // With 720 rows the limit is 90: bands covering 640 leave out 80 and give -1, bands covering 630
  // leave out 90 and are used.
  return rows - covered < rows / 8 ? -1 : merged;
}

bool LayerRows_StateAllows(float* rowScale, float* rowOffset, int* viewTop, int* viewBottom) {
  const RenderStateCache& s = Graphics_States;
  if (!DefaultProgramBlendsByAdding(s) || s.GetState(RS_STENCIL)) return false;
  // A transparent pixel that passes the depth test would still write its depth, so the two states
  // together rule the bands out.
  if (s.GetState(RS_DEPTHTEST) && s.GetState(RS_ZWRITE)) return false;
  if (!ZeroUnderClearSource(s.GetState(RS_SRCBLEND)) || !OneUnderClearSource(s.GetState(RS_DESTBLEND))) return false;
  // The source's alpha is 0, so any alpha factor gives it nothing.
  if (s.GetState(RS_SEPARATEALPHA) && !OneUnderClearSource(s.GetState(RS_DESTBLENDALPHA))) return false;
  Matrix world, view, projection, wv, m;
  Graphics_GetMatrix(MATRIX_WORLD, &world);
  Graphics_GetMatrix(MATRIX_VIEW, &view);
  Graphics_GetMatrix(MATRIX_PROJECTION, &projection);
  Matrix_Multiply(&wv, &world, &view);
  Matrix_Multiply(&m, &wv, &projection);
  // Row vectors: clip y and w from room y alone.
  if (m.m[0][1] != 0.0f || m.m[2][1] != 0.0f || m.m[0][3] != 0.0f || m.m[1][3] != 0.0f || m.m[2][3] != 0.0f ||
      !(m.m[3][3] > 0.0f))
    return false;
  int x, y, w, h;
  Viewport_Get(&x, &y, &w, &h);
  if (w <= 0 || h <= 0) return false;
  // Device y is up: row = viewport top + (1 - clip y / w) x height / 2.
  *rowScale = -m.m[1][1] / m.m[3][3] * 0.5f * float(h);
  *rowOffset = float(y) + (1.0f - m.m[3][1] / m.m[3][3]) * 0.5f * float(h);
  *viewTop = y;
  *viewBottom = y + h;
  // A projection that flips y gives a negative scale and is refused. The outputs are already
  // written by then, so they count only when the result is true. With m[1][1] = -2/720, m[3][3] =
  // 1 and a height of 720 the scale is 1.
  return *rowScale > 0.0f;
}

bool LayerRows_OpaqueNeedsNoBlend() {
  const RenderStateCache& s = Graphics_States;
  if (!DefaultProgramBlendsByAdding(s)) return false;
  if (!OneUnderOpaqueSource(s.GetState(RS_SRCBLEND)) || !ZeroUnderOpaqueSource(s.GetState(RS_DESTBLEND))) return false;
  // Without separate alpha the colour factors tested above apply to alpha as well.
  return !s.GetState(RS_SEPARATEALPHA) ||
         (OneUnderOpaqueSource(s.GetState(RS_SRCBLENDALPHA)) && ZeroUnderOpaqueSource(s.GetState(RS_DESTBLENDALPHA)));
}

void LayerRows_Draw(const CBackground* bg, float top, float yscale, bool vtiled, float alpha,
                    const std::function<void()>& draw) {
  if (bg && alpha >= 1.0f && bg->Opaque() && LayerRows_OpaqueNeedsNoBlend()) {
    ++VX_OWN(Room_LayerRows).unblendedDraws;
    // The old value is put back after the draw, as later draws rely on the blend state they had
    // set.
    const uint32_t blend = Graphics_States.GetState(RS_ALPHABLEND);
    Graphics_SetRenderState(RS_ALPHABLEND, 0);
    draw();
    Graphics_SetRenderState(RS_ALPHABLEND, blend);
    return;
  }
  LayerRowsInput in{};
  LayerRowsBand bands[8];
  int n = -1;
  if (bg && yscale > 0.0f && bg->ShownRows(&in.shownFirst, &in.shownLast) &&
      LayerRows_StateAllows(&in.rowScale, &in.rowOffset, &in.viewTop, &in.viewBottom)) {
    in.imageHeight = bg->GetHeight();
    in.top = top;
    in.yscale = yscale;
    in.vtiled = vtiled;
    n = LayerRows_Bands(in, bands, 8);
  }
  if (n < 0) {
    draw();
    return;
  }
  // Counts a layer with no bands too, which is then not drawn at all.
  ++VX_OWN(Room_LayerRows).bandedDraws;
  for (int i = 0; i < n; ++i) {
    Viewport_SetClipRows(bands[i].top, bands[i].bottom);
    draw();
  }
  // Lifts the clip, or later draws would stay inside the last band. With no bands it was never
  // set.
  if (n > 0) Viewport_SetClipRows(0, 0);
}
