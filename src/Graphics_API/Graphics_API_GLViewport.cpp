// The viewport and the guard band.
//
// A software driver clips every triangle that crosses the viewport's edge
// against it, and once one vertex of a draw lies outside, the whole draw
// takes its slow path (each triangle one by one through a pipeline of
// stages): a sprite half off the window makes a batch of thousands cost
// several times as much. While the default program draws triangles, GL's
// viewport is therefore the game's viewport grown to twice its size about its
// centre, the default vertex shader halves x and y to match, and the scissor
// keeps the pixels to the game's viewport. Halving is exact in floating
// point, and the viewport transform then gives every vertex the very window
// position it had: the same pixels, with only triangles more than half a
// viewport beyond an edge still clipped. An axis grows only when its size is
// even (so that the grown viewport's corner is a whole pixel) and the driver's
// limits allow it. Points and lines, the lit program and game shaders (which
// may place their vertices themselves) draw with the plain viewport.
#include <epoxy/gl.h>

#include <algorithm>

#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_GLInternal.h"

namespace {
struct Limits {
  bool known = false;
  int maxWidth = 0, maxHeight = 0;  // of a viewport
  int low = 0, high = 0;            // where a viewport's corners may lie
};
struct Kept {
  Limits limits;
};
Kept kept;

void QueryLimits() {
  if (kept.limits.known) return;
  kept.limits.known = true;
  GLint dims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  kept.limits.maxWidth = dims[0];
  kept.limits.maxHeight = dims[1];
  // Drivers with viewport arrays clamp a viewport's corner to this range;
  // without them, nothing beyond the largest viewport is counted on.
  const int largest = dims[0] > dims[1] ? dims[0] : dims[1];
  kept.limits.low = -largest;
  kept.limits.high = largest;
  if (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_viewport_array")) {
    GLfloat range[2] = {0.0f, 0.0f};
    while (glGetError() != GL_NO_ERROR) {}
    glGetFloatv(GL_VIEWPORT_BOUNDS_RANGE, range);
    if (glGetError() == GL_NO_ERROR && range[0] < range[1]) {
      kept.limits.low = static_cast<int>(range[0]);
      kept.limits.high = static_cast<int>(range[1]);
    }
  }
}

// 2 when an axis of the viewport at [at, at + size) may grow to twice its size
// about its centre, 1 otherwise.
int GuardFactor(int at, int size, int maxSize) {
  if (size <= 0 || size % 2 != 0 || size > maxSize / 2) return 1;
  const long long low = static_cast<long long>(at) - size / 2;
  const long long high = static_cast<long long>(at) + size + size / 2;
  return low >= kept.limits.low && high <= kept.limits.high ? 2 : 1;
}

void SetScissor(bool on) {
  if (on == g_gl.scissorOn) return;
  (on ? glEnable : glDisable)(GL_SCISSOR_TEST);
  g_gl.scissorOn = on;
}
// The scissor's box: the game's viewport, cut to the clip's rows while it is on.
void ScissorBox() {
  int low = g_gl.viewportGlY, high = low + g_gl.viewportHeight;
  if (g_gl.clipOn) {
    // Texture targets keep their rows top-down in GL; the back buffer counts from the bottom.
    const int h = GLDevice_TargetHeight();
    const int clipLow = g_gl.targetFlipped ? g_gl.clipTop : h - g_gl.clipBottom;
    const int clipHigh = g_gl.targetFlipped ? g_gl.clipBottom : h - g_gl.clipTop;
    low = std::max(low, clipLow);
    high = std::max(low, std::min(high, clipHigh));
  }
  glScissor(g_gl.viewportX, low, g_gl.viewportWidth, high - low);
}
}  // namespace

void GLDevice_SetClipRows(int top, int bottom) {
  if (!g_gl.context) return;
  const bool on = top < bottom;
  if (!on && !g_gl.clipOn) return;
  g_gl.clipOn = on;
  g_gl.clipTop = top;
  g_gl.clipBottom = bottom;
  ScissorBox();
  SetScissor(on || g_gl.guardOn);
}

void GLDevice_SetViewport(int x, int y, int width, int height) {
  if (!g_gl.context) return;
  QueryLimits();
  g_gl.viewportWidth = width;
  g_gl.viewportHeight = height;
  g_gl.shiftX = g_gl.shiftY = -2.0f;  // recompute at the next draw
  // Textures are drawn with y turned over, so their rows run top-down as is;
  // the back buffer counts rows from the bottom.
  const int glY = g_gl.targetFlipped ? y : GLDevice_TargetHeight() - (y + height);
  g_gl.viewportX = x;
  g_gl.viewportGlY = glY;
  g_gl.guardX = GuardFactor(x, width, kept.limits.maxWidth);
  g_gl.guardY = GuardFactor(glY, height, kept.limits.maxHeight);
  ScissorBox();
  g_gl.guardOn = true;  // made plain below at once
  GLDevice_UseViewport(false);
}

namespace {
// GL's viewport (x, y, width, height) for the guard band on or off.
void GLViewportBox(bool guard, int box[4]) {
  const int w = g_gl.viewportWidth, h = g_gl.viewportHeight;
  const int gx = guard && g_gl.guardX > 1 ? w / 2 : 0, gy = guard && g_gl.guardY > 1 ? h / 2 : 0;
  box[0] = g_gl.viewportX - gx;
  box[1] = g_gl.viewportGlY - gy;
  box[2] = w + 2 * gx;
  box[3] = h + 2 * gy;
}
}  // namespace

void GLDevice_UseViewport(bool guard) {
  guard = guard && (g_gl.guardX > 1 || g_gl.guardY > 1);
  if (guard != g_gl.guardOn) {
    int box[4];
    GLViewportBox(guard, box);
    glViewport(box[0], box[1], box[2], box[3]);
    g_gl.guardOn = guard;
  }
  SetScissor(guard || g_gl.clipOn);
}

void GLDevice_WindowTransform(float transform[4]) {
  int box[4];
  GLViewportBox(g_gl.guardOn, box);
  // As GL computes it, in float; the clip origin turns y over.
  const float halfWidth = 0.5f * static_cast<float>(box[2]), halfHeight = 0.5f * static_cast<float>(box[3]);
  transform[0] = halfWidth;
  transform[1] = g_gl.clipUpperLeft ? -halfHeight : halfHeight;
  transform[2] = halfWidth + static_cast<float>(box[0]);
  transform[3] = halfHeight + static_cast<float>(box[1]);
}

void GLDevice_ScissorOff() { SetScissor(false); }

void GLDevice_ScissorToViewport() { SetScissor(true); }
