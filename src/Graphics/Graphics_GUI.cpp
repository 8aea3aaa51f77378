#include "Graphics/Graphics_GUI.h"

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Device.h"

GUISettings GUI_Settings;
Matrix GUI_WindowToGUIMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

namespace {
struct GUIView {
  float x = 0, y = 0, width = 0, height = 0;
};
GUIView g_view;
}  // namespace

void GUI_SetSize(int width, int height) {
  GUISettings& s = GUI_Settings;
  s.width = width;
  s.height = height;
  s.xOffset = GUI_OFFSET_UNSET;
  s.yOffset = GUI_OFFSET_UNSET;
  s.maximise = false;
  s.xScale = 1.0f;
  s.yScale = 1.0f;
}

void GUI_SetMaximise(float xScale, float yScale, float xOffset, float yOffset) {
  GUISettings& s = GUI_Settings;
  s.width = -1;
  s.height = -1;
  s.maximise = true;
  s.xScale = xScale;
  s.yScale = yScale;
  s.xOffset = xOffset;
  s.yOffset = yOffset;
}

void GUI_ComputeMatrices() {
  const GUISettings& s = GUI_Settings;
  int windowW, windowH, left, top, right, bottom;
  AppSurface_WindowSize(&windowW, &windowH);
  Window_GetAppSurfaceRect(&left, &top, &right, &bottom);
  // GUI (gx, gy) shows at window (gx * sx + ox, gy * sy + oy).
  float sx = 1.0f, sy = 1.0f;
  float ox = static_cast<float>(left), oy = static_cast<float>(top);
  if (s.maximise) {
    sx = s.xScale;
    sy = s.yScale;
    if (s.xOffset != GUI_OFFSET_UNSET) ox = s.xOffset;
    if (s.yOffset != GUI_OFFSET_UNSET) oy = s.yOffset;
  } else {
    if (s.width > 0) sx = static_cast<float>(right - left) / static_cast<float>(s.width);
    if (s.height > 0) sy = static_cast<float>(bottom - top) / static_cast<float>(s.height);
  }
  // A zero scale would fold the GUI into a line; keep one pixel a unit then.
  if (sx == 0.0f) sx = 1.0f;
  if (sy == 0.0f) sy = 1.0f;
  g_view.x = -ox / sx;
  g_view.y = -oy / sy;
  g_view.width = static_cast<float>(windowW) / sx;
  g_view.height = static_cast<float>(windowH) / sy;
  Matrix& m = GUI_WindowToGUIMatrix;
  Matrix_Identity(&m);
  m.m[0][0] = 1.0f / sx;
  m.m[1][1] = 1.0f / sy;
  m.m[3][0] = -ox / sx;
  m.m[3][1] = -oy / sy;
}

void GUI_SetViewMatrix() {
  GUI_ComputeMatrices();
  int w, h;
  AppSurface_WindowSize(&w, &h);
  Viewport_Set(0, 0, w, h);
  Viewport_SetView2D(g_view.x, g_view.y, g_view.width, g_view.height, 0.0f);
}

void GUI_GetView(float* x, float* y, float* width, float* height) {
  *x = g_view.x;
  *y = g_view.y;
  *width = g_view.width;
  *height = g_view.height;
}

void GUI_WindowToGUI(float wx, float wy, float* gx, float* gy) {
  const Matrix& m = GUI_WindowToGUIMatrix;
  *gx = wx * m.m[0][0] + wy * m.m[1][0] + m.m[3][0];
  *gy = wx * m.m[0][1] + wy * m.m[1][1] + m.m[3][1];
}

void GUI_Reset() {
  GUI_Settings = GUISettings{};
  Matrix_Identity(&GUI_WindowToGUIMatrix);
  g_view = GUIView{};
}
