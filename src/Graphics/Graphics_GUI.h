#pragma once
// The GUI layer: the coordinates the GUI draw events draw in. By default one
// GUI unit is one window pixel, counted from the top-left corner of the
// application surface's rectangle; with a GUI size set the GUI spans that
// rectangle; maximised, it spans the window at its scale from its offset (or
// from the rectangle's corner when no offset is given).
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Platform/Platform_AreaState.h"

// The x and y offset of a GUI that has none set.
constexpr float GUI_OFFSET_UNSET = 2147483648.0f;

struct GUISettings {
  int width = -1;  // -1 while unset
  int height = -1;
  bool maximise = false;
  float xScale = 1.0f;
  float yScale = 1.0f;
  float xOffset = GUI_OFFSET_UNSET;
  float yOffset = GUI_OFFSET_UNSET;
  bool drawing = false;  // set while the draw pass runs the GUI events
  bool operator==(const GUISettings&) const = default;
};
struct GraphicsGUI {
  GUISettings settings;
  // Window pixels to GUI units (row vectors): a window point (x, y) maps to
  // (x M00 + y M10 + M30, x M01 + y M11 + M31). The input reads it every step.
  Matrix windowToGUI = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  bool operator==(const GraphicsGUI&) const = default;
};
extern AreaState<GraphicsGUI, "Graphics"> Graphics_GUI;
inline constexpr const GUISettings& GUI_Settings = Graphics_GUI->settings;
inline constexpr const Matrix& GUI_WindowToGUIMatrix = Graphics_GUI->windowToGUI;
// display_set_gui_size: a GUI of that size (-1 unset) spanning the
// application surface's rectangle, neither maximised nor offset.
void GUI_SetSize(int width, int height);
// display_set_gui_maximise: the GUI spans the window at the scale from the
// offset (GUI_OFFSET_UNSET: the rectangle's corner), with no size set.
void GUI_SetMaximise(float xScale, float yScale, float xOffset, float yOffset);
// Set while the draw pass runs the GUI events.
inline void GUI_SetDrawing(bool on) { Graphics_GUI.Mut<"Graphics">().settings.drawing = on; }

// Works out the GUI view and the window-to-GUI matrix from the settings and
// the application surface's rectangle.
void GUI_ComputeMatrices();
// Computes, then draws from now on in GUI units: the whole back buffer as
// viewport and the GUI view.
void GUI_SetViewMatrix();
// The room-style rectangle the GUI view shows across the whole window.
void GUI_GetView(float* x, float* y, float* width, float* height);
// A window point in GUI units, through the matrix.
void GUI_WindowToGUI(float wx, float wy, float* gx, float* gy);
// Back to the defaults (a new run).
void GUI_Reset();
