/*
 * Keeps the GUI layer's settings and derives from them the view to draw with and the matrix that
 * takes window points to GUI units. GUI_SetSize and GUI_SetMaximise only store settings;
 * GUI_ComputeMatrices combines them with the window size and the application surface's rectangle.
 * GUI_GetView and GUI_WindowToGUI read the last computed result, so a changed setting shows there
 * only after the next computation.
 */
#include "Graphics/Graphics_GUI.h"

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Device.h"

AreaState<GraphicsGUI, "Graphics"> Graphics_GUI;

namespace {
GraphicsGUI& gui = VX_OWN(Graphics_GUI);
// The GUI view.
struct State {
  float x = 0, y = 0, width = 0, height = 0;
};
State s;
}  // namespace

void GUI_SetSize(int width, int height) {
  GUISettings& settings = gui.settings;
  settings.width = width;
  settings.height = height;
  settings.xOffset = GUI_OFFSET_UNSET;
  settings.yOffset = GUI_OFFSET_UNSET;
  settings.maximise = false;
  settings.xScale = 1.0f;
  settings.yScale = 1.0f;
}

void GUI_SetMaximise(float xScale, float yScale, float xOffset, float yOffset) {
  GUISettings& settings = gui.settings;
  settings.width = -1;
  settings.height = -1;
  settings.maximise = true;
  settings.xScale = xScale;
  settings.yScale = yScale;
  settings.xOffset = xOffset;
  settings.yOffset = yOffset;
}

void GUI_ComputeMatrices() {
  const GUISettings& settings = GUI_Settings;
  int windowW, windowH, left, top, right, bottom;
  AppSurface_WindowSize(&windowW, &windowH);
  Window_GetAppSurfaceRect(&left, &top, &right, &bottom);
  // GUI (gx, gy) shows at window (gx * sx + ox, gy * sy + oy).
  float sx = 1.0f, sy = 1.0f;
  float ox = static_cast<float>(left), oy = static_cast<float>(top);
  if (settings.maximise) {
    sx = settings.xScale;
    sy = settings.yScale;
    // The unset value is 2 to the power 31, which a float holds exactly, so a plain comparison is
    // enough.
    if (settings.xOffset != GUI_OFFSET_UNSET) ox = settings.xOffset;
    if (settings.yOffset != GUI_OFFSET_UNSET) oy = settings.yOffset;
  } else {
    // Each axis is scaled on its own, and an unset one stays at 1. A rectangle from 100 to 1100
    // with GUI width 500 gives sx = 2.
    if (settings.width > 0) sx = static_cast<float>(right - left) / static_cast<float>(settings.width);
    if (settings.height > 0) sy = static_cast<float>(bottom - top) / static_cast<float>(settings.height);
  }
  // A zero scale would fold the GUI into a line; keep one pixel a unit then.
  if (sx == 0.0f) sx = 1.0f;
  if (sy == 0.0f) sy = 1.0f;
  // The inverse of the mapping above, taken at the window's corner. With ox 100, sx 2 and a window
  // 1200 wide, the view starts at -50 and is 600 wide; window x 100 is then GUI 0 and 1100 is GUI
  // 500.
  s.x = -ox / sx;
  s.y = -oy / sy;
  s.width = static_cast<float>(windowW) / sx;
  s.height = static_cast<float>(windowH) / sy;
  Matrix& m = gui.windowToGUI;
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
  Viewport_SetView2D(s.x, s.y, s.width, s.height, 0.0f);
}

void GUI_GetView(float* x, float* y, float* width, float* height) {
  *x = s.x;
  *y = s.y;
  *width = s.width;
  *height = s.height;
}

void GUI_WindowToGUI(float wx, float wy, float* gx, float* gy) {
  const Matrix& m = GUI_WindowToGUIMatrix;
  *gx = wx * m.m[0][0] + wy * m.m[1][0] + m.m[3][0];
  *gy = wx * m.m[0][1] + wy * m.m[1][1] + m.m[3][1];
}

// The view becomes empty and the matrix the identity until the next computation.
void GUI_Reset() {
  gui = {};
  s = {};
}
