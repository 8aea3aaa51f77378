#include "Graphics_API/Graphics_API_Device.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_Light.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_PointSprite.h"
#include "Graphics_API/Graphics_API_Recorder.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Shader.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"
#include "Platform/Timing.h"

GraphicsHooks Graphics_Hooks;
bool Graphics_DeviceExists = false;
int Graphics_BackBufferWidth = 0;
int Graphics_BackBufferHeight = 0;
uint32_t Graphics_FrameNumber = 0;
int64_t Graphics_LastPresentTime = 0;
int64_t Graphics_DrawCalls = 0;
int64_t Graphics_TextureSwitches = 0;
ViewportSizeRecord Graphics_ViewportSize;
float Graphics_Depth2D = 0.0f;
bool Graphics_3DMode = false;
bool Graphics_CullingOff = false;
bool Graphics_CornerIdEnabled = false;
void* Graphics_CurrentShader = nullptr;
GraphicsTexture* Graphics_WhiteTexture = nullptr;
int Graphics_WhiteTextureIndex = -1;
VisibleRectRecord Graphics_VisibleRect;
AdapterRecord* AdapterInfo = nullptr;
int AdapterInfoCount = 0;

namespace {
struct DeviceState {
  int sceneDepth = 0;
  bool transformDirty = true;
  int frameScreenWidth = 0, frameScreenHeight = 0;
  int baseWidth = 0, baseHeight = 0;
  int viewportX = 0, viewportY = 0;
  int multisample = 0;
  bool vsync = false;
  GraphicsTexture* targets[4] = {nullptr, nullptr, nullptr, nullptr};
};
DeviceState g_device;

void StartFailure(const char* text) {
  if (Graphics_Hooks.showMessage) Graphics_Hooks.showMessage(text);
  else rel_csol.Output("%s\n", text);
}
}  // namespace

void Graphics_ClearHooks() { Graphics_Hooks = GraphicsHooks{}; }
void Graphics_SetCullingOff(bool off) { Graphics_CullingOff = off; }
void Graphics_EnableCornerId(bool on) { Graphics_CornerIdEnabled = on; }
void Graphics_MarkVisibleRectDirty() { Graphics_VisibleRect.dirty = true; }
void Graphics_SetVisibleRect(int left, int top, int right, int bottom) {
  Graphics_VisibleRect = VisibleRectRecord{left, top, right, bottom, false};
}

void Graphics_ResetState() {
  Graphics_Depth2D = 0.0f;
  Graphics_3DMode = false;
  Graphics_CullingOff = false;
  Graphics_CornerIdEnabled = false;
  Graphics_VisibleRect = VisibleRectRecord{};
  Graphics_LastPresentTime = 0;
  Graphics_SetPointSprites(true);
  Graphics_ResetRenderStates();
  Graphics_SetOpenRecording(nullptr);
  D3D_LightsReset();
  AppSurface_ResetSettings();
}

void GraphicsDevice_ReportError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  rel_csol.OutputV(fmt, args);
  va_end(args);
}

void GraphicsDevice_MarkTransformDirty() { g_device.transformDirty = true; }

void GraphicsDevice_ResetPositionOffsets() {
  if (Graphics_Hooks.setPositionOffsets) Graphics_Hooks.setPositionOffsets(1.0f, 1.0f);
}

// Called by the batch before each draw.
void GraphicsDevice_PrepareDraw() {
  Graphics_States.Apply();
  if (g_device.transformDirty) {
    Matrix world, view, worldView;
    Graphics_GetMatrix(MATRIX_WORLD, &world);
    Graphics_GetMatrix(MATRIX_VIEW, &view);
    Matrix_Multiply(&worldView, &world, &view);
    GLDevice_SetTransform(Matrix_Combined(), worldView);
    g_device.transformDirty = false;
  }
}

void Graphics_UpdateClipBounds() {
  if (!Graphics_VisibleRect.dirty) return;
  if (Graphics_Hooks.computeVisibleRect) {
    VisibleRectRecord& r = Graphics_VisibleRect;
    Graphics_Hooks.computeVisibleRect(&r.left, &r.top, &r.right, &r.bottom);
  }
  Graphics_VisibleRect.dirty = false;
}

int Display_GetBaseWidth() { return g_device.baseWidth > 0 ? g_device.baseWidth : Graphics_BackBufferWidth; }
int Display_GetBaseHeight() { return g_device.baseHeight > 0 ? g_device.baseHeight : Graphics_BackBufferHeight; }
void Display_SetBaseSize(int width, int height) {
  g_device.baseWidth = width;
  g_device.baseHeight = height;
}

void Graphics_EnumAdapters() {
  MEM_FREE(AdapterInfo);
  AdapterInfo = static_cast<AdapterRecord*>(MEM_ALLOC(sizeof(AdapterRecord)));
  AdapterInfoCount = 0;
  if (!GLDevice_Exists()) return;
  std::snprintf(AdapterInfo[0].description, sizeof AdapterInfo[0].description, "%s", GLDevice_RendererText());
  std::snprintf(AdapterInfo[0].deviceName, sizeof AdapterInfo[0].deviceName, "%s", GLDevice_VendorText());
  AdapterInfoCount = 1;
}

namespace {
// Filled by static initialisers: constant-initialised, so an area may add
// before this file's own initialisers run.
constexpr int kMaxOpenCalls = 8;
void (*g_openCalls[kMaxOpenCalls])() = {};
int g_openCallCount = 0;

void ReadBackBufferSize() {
  int w = 0, h = 0;
  if (Window_Handles.window) GLDevice_DrawableSize(Window_Handles.window, &w, &h);
  Graphics_BackBufferWidth = w;
  Graphics_BackBufferHeight = h;
}
}  // namespace

void GraphicsDevice_AddOpenCall(void (*call)()) {
  for (int i = 0; i < g_openCallCount; ++i)
    if (g_openCalls[i] == call) return;
  if (!call) return;
  if (g_openCallCount == kMaxOpenCalls) {
    std::fputs("GraphicsDevice_AddOpenCall: more open calls than the device keeps\n", stderr);
    std::abort();
  }
  g_openCalls[g_openCallCount++] = call;
}

bool GraphicsDevice_Init() {
  if (Graphics_DeviceExists) return true;
  if (!Window_Handles.window) {
    StartFailure("Failed to create the graphics device: there is no window.");
    return false;
  }
  if (!GLDevice_Create(Window_Handles.window)) {
    StartFailure("Failed to create the graphics device: OpenGL 3.3 core is not available.");
    return false;
  }
  Window_SetDeviceHandle(SDL_GL_GetCurrentContext());
  Graphics_DeviceExists = true;
  Graphics_EnumAdapters();
  ReadBackBufferSize();
  VertexBatch_Init();
  Graphics_States = RenderStateCache();
  Graphics_States.ForceApply();
  const uint32_t white = 0xFFFFFFFFu;
  Graphics_WhiteTexture = GraphicsTexture_Create(1, 1, &white);
  Graphics_WhiteTextureIndex = Texture_Add(Graphics_WhiteTexture, 1, 1);
  GLDevice_SetVsync(g_device.vsync);
  g_device.transformDirty = true;
  Viewport_Set(0, 0, Graphics_BackBufferWidth, Graphics_BackBufferHeight);
  Viewport_SetView2D(0, 0, static_cast<float>(Graphics_BackBufferWidth),
                     static_cast<float>(Graphics_BackBufferHeight), 0);
  for (int i = 0; i < g_openCallCount; ++i) g_openCalls[i]();
  Shader_CompileAll();  // shaders loaded before the device
  return true;
}

void GraphicsDevice_Shutdown() {
  if (!Graphics_DeviceExists) return;
  GraphicsFlush();
  Shader_ReleaseAll();
  Surface_FreeAll();
  Surface_ResetTargets();
  VertexBatch_Shutdown();
  for (int i = 0; i < 4; ++i) g_device.targets[i] = nullptr;
  Texture_FreeAll();
  Graphics_WhiteTexture = nullptr;
  Graphics_WhiteTextureIndex = -1;
  GLDevice_Destroy();
  Window_SetDeviceHandle(nullptr);
  MEM_FREE(AdapterInfo);
  AdapterInfo = nullptr;
  AdapterInfoCount = 0;
  Graphics_DeviceExists = false;
  g_device = DeviceState{};
  Graphics_FrameNumber = 0;
}

bool Graphics_RestoreDevice() {
  if (!Graphics_DeviceExists) return false;
  GraphicsFlush();
  ReadBackBufferSize();
  Graphics_States.ForceApply();
  Viewport_Set(0, 0, Graphics_BackBufferWidth, Graphics_BackBufferHeight);
  return true;
}

void Graphics_SetMultisample(int samples) {
  // Taken when the window and its context are made.
  g_device.multisample = (samples == 2 || samples == 4 || samples == 8 || samples == 16) ? samples : 0;
}
int Graphics_GetMultisample() { return g_device.multisample; }

void Graphics_SetVsync(bool on) {
  g_device.vsync = on;
  GLDevice_SetVsync(on);
}
bool Graphics_GetVsync() { return g_device.vsync; }

void Graphics_BeginScene() {
  if (++g_device.sceneDepth == 1 && Graphics_Hooks.sceneBegun) Graphics_Hooks.sceneBegun();
}

void Graphics_EndScene() {
  if (g_device.sceneDepth <= 0) return;
  if (g_device.sceneDepth == 1) {
    if (Graphics_Hooks.sceneEnding) Graphics_Hooks.sceneEnding();
    GraphicsFlush();
    ++Graphics_FrameNumber;
  }
  --g_device.sceneDepth;
}

void GraphicsDevice_Present() {
  if (!Graphics_DeviceExists) return;
  // The back buffer is what is shown, whatever is bound.
  if (g_device.targets[0]) RenderTarget_Set(0, nullptr);
  if (Graphics_Hooks.beforePresent) {
    GraphicsFlush();
    Graphics_Hooks.beforePresent();
  }
  GLDevice_Present(Window_Handles.window);
  AppSurface_Presented();
}

bool GraphicsDevice_StartFrame() {
  if (!Graphics_DeviceExists) return false;
  if (Graphics_Hooks.profilerBegin) Graphics_Hooks.profilerBegin(25);
  if (Window_DeviceCountdown > 1) {
    GLDevice_SwapNow();  // the last frame is shown at the size it was drawn for
    Window_ApplyPendingSize();
    Window_CountDownDevice();
  } else if (Window_DeviceCountdown == 1) {
    Graphics_RestoreDevice();
    Window_CountDownDevice();  // to 0
  }
  ReadBackBufferSize();
  g_device.frameScreenWidth = Window_ClientSize.width;
  g_device.frameScreenHeight = Window_ClientSize.height;
  Graphics_BeginScene();
  Viewport_Set(0, 0, Graphics_BackBufferWidth, Graphics_BackBufferHeight);
  Viewport_SetView2D(0, 0, static_cast<float>(Graphics_BackBufferWidth),
                     static_cast<float>(Graphics_BackBufferHeight), 0);
  if (Graphics_Hooks.profilerEnd) Graphics_Hooks.profilerEnd(25);
  return true;
}

void GraphicsDevice_EndFrame(bool present) {
  if (!Graphics_DeviceExists) return;
  if (Graphics_Hooks.profilerBegin) Graphics_Hooks.profilerBegin(26);
  Graphics_EndScene();
  if (present) {
    const int64_t start = Timing_Time();
    GraphicsDevice_Present();
    Graphics_LastPresentTime = Timing_Time() - start;
  }
  if (Graphics_Hooks.profilerEnd) Graphics_Hooks.profilerEnd(26);
}

int GraphicsDevice_FrameScreenWidth() { return g_device.frameScreenWidth; }
int GraphicsDevice_FrameScreenHeight() { return g_device.frameScreenHeight; }

void Graphics_Clear(uint32_t colour, float z, uint32_t stencil, uint32_t flags) {
  GraphicsFlush();
  const uint32_t argb = (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
  GLDevice_Clear(argb, z, stencil, flags);
  GraphicsDevice_ResetPositionOffsets();
}

void Viewport_Set(int x, int y, int width, int height) {
  GraphicsFlush();
  g_device.viewportX = x;
  g_device.viewportY = y;
  Graphics_ViewportSize.width = width;
  Graphics_ViewportSize.height = height;
  GLDevice_SetViewport(x, y, width, height);
}

void Viewport_SetClipRows(int top, int bottom) {
  GraphicsFlush();
  GLDevice_SetClipRows(top, bottom);
}

void Viewport_Get(int* x, int* y, int* width, int* height) {
  *x = g_device.viewportX;
  *y = g_device.viewportY;
  *width = Graphics_ViewportSize.width;
  *height = Graphics_ViewportSize.height;
}

void Viewport_SetView2D(float x, float y, float width, float height, float angle) {
  Matrix toCentre, turn, back, view, projection;
  Matrix_BuildTranslation(&toCentre, -(x + width * 0.5f), -(y + height * 0.5f), 16000.0f);
  Matrix_BuildRotationZ(&turn, angle);
  Matrix_Multiply(&view, &toCentre, &turn);
  Matrix_Identity(&back);
  Matrix_BuildOrtho(&projection, width, -height, 0.0f, 32000.0f);
  Graphics_SetMatrix(MATRIX_VIEW, &view);
  Graphics_SetMatrix(MATRIX_WORLD, &back);
  Graphics_SetMatrix(MATRIX_PROJECTION, &projection);
  ProjectionState.orthographic = true;
  ProjectionState.znear = 0.0f;
  ProjectionState.zfar = 32000.0f;
}

bool RenderTarget_Set(int slot, GraphicsTexture* texture) {
  if (!Graphics_DeviceExists || slot < 0 || slot > 3) return false;
  GraphicsFlush();
  g_device.targets[slot] = texture;
  const bool ok = GLDevice_SetRenderTarget(slot, texture);
  // A new target on slot 0 starts with the viewport covering all of it.
  if (slot == 0) {
    if (texture) Viewport_Set(0, 0, texture->width, texture->height);
    else Viewport_Set(0, 0, Graphics_BackBufferWidth, Graphics_BackBufferHeight);
  }
  return ok;
}

bool RenderTarget_SetWindowAsTexture(bool on) {
  if (!Graphics_DeviceExists) return false;
  GraphicsFlush();
  return GLDevice_WindowAsTexture(on);
}

GraphicsTexture* RenderTarget_Get(int slot) {
  return slot >= 0 && slot < 4 ? g_device.targets[slot] : nullptr;
}

bool GraphicsDevice_ShowClearedFrame(uint32_t colour) {
  if (!GraphicsDevice_StartFrame()) return false;
  Graphics_Clear(colour | 0xFF000000u, 1.0f, 0, 7);
  GraphicsDevice_EndFrame(true);
  return true;
}
