#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Own.h"

#include <cstdint>
#include <cstring>

#include "Graphics_API/Graphics_API_PixelState.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Shader.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Platform_Window.h"

AreaState<AppSurfaceFlags, "Graphics_API"> AppSurface_FlagsKept;

namespace {
// Where the surface's latest image is while frames are drawn into the window.
enum class ImageAt {
  Texture,    // in the surface's texture
  Window,     // in the back buffer (being drawn, or drawn and not shown yet)
  Shown,      // in what the window shows (the front buffer)
  Lost,       // drawn over before anyone asked for it
};
struct Direct {
  bool frame = false;  // this frame draws into the back buffer
  ImageAt at = ImageAt::Texture;
  int width = 0, height = 0;  // the window's size when the image was drawn
  int64_t drawCalls = 0;      // the device's draw count when the frame's image was finished
  int windowLike = -1;        // whether the back buffer stores pixels as the texture does (-1: not asked)
};
struct Kept {
  Direct direct;
};
Kept kept;

bool SurfaceOn() { return AppSurface_Flags.enabled && Surface_Exists(AppSurface_Flags.id); }

void RectSize(int* left, int* top, float* width, float* height) {
  int right, bottom;
  Window_GetAppSurfaceRect(left, top, &right, &bottom);
  *width = static_cast<float>(right - *left);
  *height = static_cast<float>(bottom - *top);
}
}  // namespace

void AppSurface_WindowSize(int* width, int* height) {
  if (Graphics_DeviceExists && Graphics_BackBufferWidth > 0 && Graphics_BackBufferHeight > 0) {
    *width = Graphics_BackBufferWidth;
    *height = Graphics_BackBufferHeight;
  } else {
    *width = Window_ClientSize.width;
    *height = Window_ClientSize.height;
  }
}

void AppSurface_ImageSize(int* width, int* height) {
  if (SurfaceOn()) {
    *width = AppSurface_Flags.width;
    *height = AppSurface_Flags.height;
  } else {
    AppSurface_WindowSize(width, height);
  }
}

void Window_GetAppSurfaceRect(int* left, int* top, int* right, int* bottom) {
  int w, h;
  AppSurface_WindowSize(&w, &h);
  *left = 0;
  *top = 0;
  *right = w;
  *bottom = h;
  const int sw = AppSurface_Flags.width, sh = AppSurface_Flags.height;
  if (!SurfaceOn() || !AppSurface_Flags.keepAspect || sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
  if (static_cast<int64_t>(w) * sh > static_cast<int64_t>(h) * sw) {
    // The window is wider than the image: bars left and right.
    const auto shown = static_cast<int>(static_cast<int64_t>(h) * sw / sh);
    *left = (w - shown) / 2;
    *right = *left + shown;
  } else {
    const auto shown = static_cast<int>(static_cast<int64_t>(w) * sh / sw);
    *top = (h - shown) / 2;
    *bottom = *top + shown;
  }
}

void AppSurface_WindowToImage(float wx, float wy, float* ix, float* iy) {
  int left, top, iw, ih;
  float rw, rh;
  RectSize(&left, &top, &rw, &rh);
  AppSurface_ImageSize(&iw, &ih);
  *ix = rw > 0.0f ? (wx - static_cast<float>(left)) * static_cast<float>(iw) / rw : wx - static_cast<float>(left);
  *iy = rh > 0.0f ? (wy - static_cast<float>(top)) * static_cast<float>(ih) / rh : wy - static_cast<float>(top);
}

void AppSurface_ImageToWindow(float ix, float iy, float* wx, float* wy) {
  int left, top, iw, ih;
  float rw, rh;
  RectSize(&left, &top, &rw, &rh);
  AppSurface_ImageSize(&iw, &ih);
  *wx = static_cast<float>(left) + (iw > 0 ? ix * rw / static_cast<float>(iw) : ix);
  *wy = static_cast<float>(top) + (ih > 0 ? iy * rh / static_cast<float>(ih) : iy);
}

bool AppSurface_Prepare(int baseWidth, int baseHeight) {
  AppSurfaceFlags& f = AppSurfaceOwn;
  if (!f.enabled || !Graphics_DeviceExists) {
    Display_SetBaseSize(0, 0);  // the back buffer is the game image
    return false;
  }
  int w = f.requestedWidth > 0 ? f.requestedWidth : baseWidth;
  int h = f.requestedHeight > 0 ? f.requestedHeight : baseHeight;
  if (w < 1 || h < 1) AppSurface_WindowSize(&w, &h);
  f.resizeRequested = false;
  if (!Surface_Exists(f.id)) {
    // Its texture is made when first used: the title, say, draws straight
    // into the window and never needs it.
    f.id = Surface_Create(w, h, -1, true);
    if (f.id < 0) {
      Display_SetBaseSize(0, 0);
      return false;
    }
    f.width = w;
    f.height = h;
  } else if (w != f.width || h != f.height) {
    Surface_Resize(f.id, w, h);  // keeps the old size when it cannot
  }
  Display_SetBaseSize(f.width, f.height);
  return true;
}

namespace {
// Fills the texture with the image held elsewhere, when it is still there.
void FillTexture() {
  Direct& d = kept.direct;
  const ImageAt at = d.at;
  d.at = ImageAt::Texture;
  if (at == ImageAt::Texture || at == ImageAt::Lost || !SurfaceOn()) return;
  int w, h;
  AppSurface_WindowSize(&w, &h);
  if (w != d.width || h != d.height || AppSurface_Flags.width > w || AppSurface_Flags.height > h) return;
  GraphicsTexture* image = Texture_GetDeviceTexture(Surface_GetTexture(AppSurface_Flags.id));
  if (!image || image->width != AppSurface_Flags.width || image->height != AppSurface_Flags.height) return;
  // Drawn over since the frame ended (the overlay, say): the image is gone.
  if (at == ImageAt::Window && !d.frame && Graphics_DrawCalls != d.drawCalls) return;
  BackBuffer_CopyToTexture(image, at == ImageAt::Shown);
}

void EndFrame() {
  kept.direct.frame = false;
  RenderTarget_SetWindowAsTexture(false);
}
}  // namespace

bool AppSurface_StandsIn() { return kept.direct.frame; }

bool AppSurface_BeginFrame(bool imageClearedFirst) {
  Direct& d = kept.direct;
  const AppSurfaceFlags& f = AppSurface_Flags;
  if (d.frame) EndFrame();
  int w, h;
  AppSurface_WindowSize(&w, &h);
  if (d.windowLike < 0) d.windowLike = BackBuffer_IsLikeTexture() ? 1 : 0;
  const bool direct = imageClearedFirst && d.windowLike == 1 && !f.named && f.drawAutomatically && SurfaceOn() &&
                      f.width == w && f.height == h && !RenderTarget_Get(0) && Shader_Current() < 0;
  if (!direct) {
    // This frame may build on the last image: the texture must hold it.
    FillTexture();
    return false;
  }
  if (!RenderTarget_SetWindowAsTexture(true)) return false;
  d.frame = true;
  d.at = ImageAt::Window;
  d.width = w;
  d.height = h;
  return true;
}

void AppSurface_KeepImage() {
  if (kept.direct.at == ImageAt::Texture) return;
  FillTexture();
  if (!kept.direct.frame) return;
  // The rest of the frame draws into the texture.
  EndFrame();
  Surface_EndStandIn(AppSurface_Flags.id);
}

void AppSurface_Named(int id) {
  AppSurfaceFlags& f = AppSurfaceOwn;
  if (id < 0 || id != f.id) return;
  f.named = true;
  AppSurface_KeepImage();
}

void AppSurface_Presented() {
  Direct& d = kept.direct;
  if (d.at == ImageAt::Window && !d.frame)
    d.at = Graphics_DrawCalls == d.drawCalls ? ImageAt::Shown : ImageAt::Lost;
  else if (d.at == ImageAt::Shown)
    d.at = ImageAt::Lost;  // shown frames follow it, whatever they draw
}

void AppSurface_DrawToWindow() {
  if (!SurfaceOn()) return;
  int w, h, left, top, right, bottom;
  AppSurface_WindowSize(&w, &h);
  Viewport_Set(0, 0, w, h);
  PixelState_Save();
  Window_GetAppSurfaceRect(&left, &top, &right, &bottom);
  // The bars, unless the image covers the window and replaces every pixel
  // of it: no channel masked, no pixel dropped by a test or a game shader.
  const bool covers = left <= 0 && top <= 0 && right >= w && bottom >= h &&
                      Graphics_States.GetState(RS_COLOURWRITE) == 15 && !Graphics_States.GetState(RS_ALPHATEST) &&
                      !Graphics_States.GetState(RS_STENCIL) && Shader_Current() < 0;
  // Shown pixel for pixel and untransformed, the draw below would put every
  // texel where it is: a copy does that for a fraction of the fill.
  GraphicsTexture* image = Texture_GetDeviceTexture(Surface_GetTexture(AppSurface_Flags.id));
  Matrix world, identity;
  Graphics_GetMatrix(MATRIX_WORLD, &world);
  Matrix_Identity(&identity);
  const bool plainCopy = covers && image && image->width == right - left && image->height == bottom - top &&
                         std::memcmp(&world, &identity, sizeof world) == 0;
  if (kept.direct.frame) {
    if (plainCopy) {
      // The window holds the image already, pixel for pixel.
      EndFrame();
      GraphicsDevice_ResetPositionOffsets();
      Graphics_ApplyRenderState(RS_ALPHABLEND, 0);
      GraphicsFlush();
      kept.direct.drawCalls = Graphics_DrawCalls;
      PixelState_Restore();
      return;
    }
    // Shown some other way: drawn from the surface's own pixels, as always.
    FillTexture();
    EndFrame();
  }
  if (!covers) Graphics_Clear(Window_GetColour() | 0xFF000000u, 1.0f, 0, CLEAR_TARGET);
  else GraphicsDevice_ResetPositionOffsets();  // as the clear would
  // The image replaces what is under it, alpha and all.
  Graphics_ApplyRenderState(RS_ALPHABLEND, 0);
  if (!plainCopy || !BackBuffer_CopyFromTexture(image, left, top))
    Surface_DrawStretched(AppSurface_Flags.id, static_cast<float>(left), static_cast<float>(top),
                          static_cast<float>(right - left), static_cast<float>(bottom - top), 0xFFFFFFu, 1.0f);
  GraphicsFlush();
  PixelState_Restore();
}

void AppSurface_SetDrawAutomatically(bool on) { AppSurfaceOwn.drawAutomatically = on; }
void AppSurface_SetEnabled(bool on) {
  if (AppSurface_Flags.enabled) {
    AppSurfaceOwn.restoreWidth = AppSurfaceOwn.width;
    AppSurfaceOwn.restoreHeight = AppSurfaceOwn.height;
  }
  AppSurfaceOwn.enabled = on;
}
void AppSurface_RequestSize(int width, int height) {
  AppSurfaceOwn.requestedWidth = width;
  AppSurfaceOwn.requestedHeight = height;
  AppSurfaceOwn.resizeRequested = true;
}
void AppSurface_SetKeepAspect(bool on) { AppSurfaceOwn.keepAspect = on; }
void AppSurface_TrackSize(int width, int height) {
  AppSurfaceOwn.width = width;
  AppSurfaceOwn.height = height;
}
void AppSurface_ResetSettings() {
  AppSurfaceOwn.drawAutomatically = true;
  AppSurfaceOwn.enabled = true;
  AppSurfaceOwn.restoreWidth = AppSurfaceOwn.restoreHeight = 0;
  AppSurfaceOwn.requestedWidth = AppSurfaceOwn.requestedHeight = 0;
  AppSurfaceOwn.resizeRequested = false;
}

void AppSurface_Reset() {
  if (AppSurface_Flags.id >= 0) Surface_Free(AppSurface_Flags.id, true);
  AppSurfaceOwn = AppSurfaceFlags{};
  if (kept.direct.frame) RenderTarget_SetWindowAsTexture(false);
  kept.direct = Direct{};
}
