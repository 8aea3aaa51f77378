#pragma once
#include "Platform/Platform_AreaState.h"
// The application surface: the surface the room's views are drawn into each
// frame, which the frame then draws into the window, letterboxed to keep its
// aspect. Its pixels are the "game image": view ports are placed in them.
// While it is switched off the views draw straight into the window and the
// game image is the window itself.

struct AppSurfaceFlags {
  bool drawAutomatically = true;  // the frame copies it into the window
  bool enabled = true;            // the room is drawn into it
  int width = 0;                  // its current (tracked) size
  int height = 0;
  int restoreWidth = 0;  // the size it had when it was switched off
  int restoreHeight = 0;
  int id = -1;               // its surface id, -1 before the first frame
  int requestedWidth = 0;    // the size a script asked for; 0 follows the room
  int requestedHeight = 0;
  bool resizeRequested = false;  // the next frame resizes it to the requested size
  bool keepAspect = true;        // letterbox into the window rather than stretch
  bool named = false;            // a script has named its id: its pixels are kept up to date
  bool operator==(const AppSurfaceFlags&) const = default;
};
// Read anywhere; written by the surface code and the writers below.
extern AreaState<AppSurfaceFlags, "Graphics_API"> AppSurface_FlagsKept;
inline constexpr const AppSurfaceFlags& AppSurface_Flags = *AppSurface_FlagsKept;
void AppSurface_SetDrawAutomatically(bool on);  // application_surface_draw_enable
// application_surface_enable: switching it off remembers the size it had.
void AppSurface_SetEnabled(bool on);
// surface_resize of the application surface: the next frame resizes it.
void AppSurface_RequestSize(int width, int height);
void AppSurface_SetKeepAspect(bool on);
// The size the surface is taken to have (kept by the surface code as it
// resizes; a tool or test without a device).
void AppSurface_TrackSize(int width, int height);
// A new run's settings; a surface the device still holds is kept.
void AppSurface_ResetSettings();

// Where in the window client area (pixels) the game image is shown: the
// centred rectangle of its aspect while keeping the aspect, else the whole
// client area (and always the whole client area while the surface is off).
void Window_GetAppSurfaceRect(int* left, int* top, int* right, int* bottom);
// The window client size the graphics layer works with: the back buffer of
// the device, else the window's client size.
void AppSurface_WindowSize(int* width, int* height);
// The size of the game image: the application surface's while it is on and
// exists, else the window's.
void AppSurface_ImageSize(int* width, int* height);
// Window pixels to game-image pixels and back, through the rectangle above.
void AppSurface_WindowToImage(float wx, float wy, float* ix, float* iy);
void AppSurface_ImageToWindow(float ix, float iy, float* wx, float* wy);

// Once per frame before the room is drawn: makes the surface (or resizes it)
// at the requested size, or at baseWidth x baseHeight when none was asked
// for, and records the base size of the game image. False when it is off or
// cannot be made.
bool AppSurface_Prepare(int baseWidth, int baseHeight);
// Once per frame after a successful prepare: whether the frame draws the
// surface straight into the window's back buffer, which then stands in for
// it (binding the surface binds the back buffer). That is done only when it
// would be copied into the window pixel for pixel anyway, no script has
// named its id, and the frame's first draw replaces every pixel of it
// (imageClearedFirst, which the caller decides from the room and the draw
// events), so its old pixels are never seen. The surface's own pixels are
// then filled on demand (AppSurface_Named).
bool AppSurface_BeginFrame(bool imageClearedFirst);
// True while the back buffer stands in for the surface.
bool AppSurface_StandsIn();
// A script (or the debugger) names a surface id. For the application
// surface, its texture is filled now with the image it stands for (the frame
// so far, or the last frame shown) and from now on every frame draws into
// the texture itself.
void AppSurface_Named(int id);
// The same without the lasting effect: before the window is drawn over by
// something else than the frame (a dialog box).
void AppSurface_KeepImage();
// Called after each present: a frame drawn into the window is now the shown one.
void AppSurface_Presented();
// Clears the back buffer to the window colour and draws the surface into its
// rectangle, opaque, inside the overlay's 2D state save. For a frame drawn
// into the window, keeps it when the copy would change nothing.
void AppSurface_DrawToWindow();
// Forgets the surface (frees it, forced) and every setting: back to the start.
void AppSurface_Reset();
