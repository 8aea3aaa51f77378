/*
 * Owns the life of the graphics device and the frame cycle around it: it brings up the GL layer,
 * wraps each frame in a scene, presents it, and keeps the viewport, the render targets and the 2D
 * view. Draws collect in the vertex batch, so calls here that alter where or how vertices land
 * flush it first. The batch in turn calls GraphicsDevice_PrepareDraw before drawing, which brings
 * render states and matrices up to date. The state a shutdown clears is held apart from the
 * registered open calls, which outlast the device and run again at the next init.
 */
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Own.h"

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

AreaState<GraphicsHooks, "Graphics_API"> Graphics_HooksKept;
AreaState<GraphicsDeviceState, "Graphics_API"> Graphics_DeviceKept;
AreaState<GraphicsDepth2D, "Graphics_API"> Graphics_Depth2DKept;

namespace {
// What belongs to one device: shutdown puts it all back to these defaults, vsync and multisample
// included.
struct DeviceState {
  // Scenes may nest; only the outermost begin and end, at depth 1, run the hooks and count a
  // frame.
  int sceneDepth = 0;
  // Starts true so that the first draw uploads the matrices.
  bool transformDirty = true;
  int frameScreenWidth = 0, frameScreenHeight = 0;
  int baseWidth = 0, baseHeight = 0;
  int viewportX = 0, viewportY = 0;
  int multisample = 0;
  bool vsync = false;
  // The bound texture of each slot; null on slot 0 means the back buffer.
  GraphicsTexture* targets[4] = {nullptr, nullptr, nullptr, nullptr};
};
constexpr int kMaxOpenCalls = 8;
// The device lives with the window: a restart keeps it. The open calls are
// filled by static initialisers: constant-initialised (constinit), so an
// area may add before this file's own initialisers run.
struct Kept {
  DeviceState device;
  void (*openCalls[kMaxOpenCalls])() = {};
  int openCallCount = 0;
};
constinit Kept kept;

// Goes to the message hook when one is set, else to the console, so a failed start is reported
// even before any hooks are installed.
void StartFailure(const char* text) {
  if (Graphics_Hooks.showMessage) Graphics_Hooks.showMessage(text);
  else rel_csol.Output("%s\n", text);
}
}  // namespace

void Graphics_ClearHooks() { HooksOwn = GraphicsHooks{}; }
void Graphics_SetCullingOff(bool off) { DeviceOwn.cullingOff = off; }
void Graphics_EnableCornerId(bool on) { DeviceOwn.cornerIdEnabled = on; }
void Graphics_MarkVisibleRectDirty() { DeviceOwn.visibleRect.dirty = true; }
// Stores the rectangle as not dirty, so Graphics_UpdateClipBounds leaves it alone until something
// marks it dirty again.
void Graphics_SetVisibleRect(int left, int top, int right, int bottom) {
  DeviceOwn.visibleRect = VisibleRectRecord{left, top, right, bottom, false};
}

// Resets drawing settings only: the device, its white texture, the back buffer size and the frame
// number stay as they are, so this can run while a device is open.
void Graphics_ResetState() {
  Depth2DOwn.z = 0.0f;
  DeviceOwn.mode3D = false;
  DeviceOwn.cullingOff = false;
  DeviceOwn.cornerIdEnabled = false;
  DeviceOwn.visibleRect = VisibleRectRecord{};
  DeviceOwn.lastPresentTime = 0;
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

void GraphicsDevice_MarkTransformDirty() { kept.device.transformDirty = true; }

void GraphicsDevice_ResetPositionOffsets() {
  if (Graphics_Hooks.setPositionOffsets) Graphics_Hooks.setPositionOffsets(1.0f, 1.0f);
}

// Called by the batch before each draw.
void GraphicsDevice_PrepareDraw() {
  // States are applied here, not when they are set, so several changes between two draws cost one
  // update.
  StatesOwn.Apply();
  if (kept.device.transformDirty) {
    Matrix world, view, worldView;
    Graphics_GetMatrix(MATRIX_WORLD, &world);
    Graphics_GetMatrix(MATRIX_VIEW, &view);
    // World comes first in the product: a vertex goes through world, then view.
    Matrix_Multiply(&worldView, &world, &view);
    GLDevice_SetTransform(Matrix_Combined(), worldView);
    kept.device.transformDirty = false;
  }
}

// Works the rectangle out lazily, on the first request after it was marked dirty. With no hook the
// old values stand and the mark is still cleared.
void Graphics_UpdateClipBounds() {
  if (!Graphics_VisibleRect.dirty) return;
  if (Graphics_Hooks.computeVisibleRect) {
    VisibleRectRecord& r = DeviceOwn.visibleRect;
    Graphics_Hooks.computeVisibleRect(&r.left, &r.top, &r.right, &r.bottom);
  }
  DeviceOwn.visibleRect.dirty = false;
}

// A base size of 0 or less means none was set, and the back buffer's size stands in.
int Display_GetBaseWidth() { return kept.device.baseWidth > 0 ? kept.device.baseWidth : Graphics_BackBufferWidth; }
int Display_GetBaseHeight() { return kept.device.baseHeight > 0 ? kept.device.baseHeight : Graphics_BackBufferHeight; }
void Display_SetBaseSize(int width, int height) {
  kept.device.baseWidth = width;
  kept.device.baseHeight = height;
}

void Graphics_EnumAdapters() {
  // The previous record is freed first, so calling this again does not leak it. Without a device
  // the new record exists but the count stays 0, so go by the count before reading it.
  MEM_FREE(AdapterInfo);
  DeviceOwn.adapterInfo = static_cast<AdapterRecord*>(MEM_ALLOC(sizeof(AdapterRecord)));
  DeviceOwn.adapterInfoCount = 0;
  if (!GLDevice_Exists()) return;
  std::snprintf(AdapterInfo[0].description, sizeof AdapterInfo[0].description, "%s", GLDevice_RendererText());
  std::snprintf(AdapterInfo[0].deviceName, sizeof AdapterInfo[0].deviceName, "%s", GLDevice_VendorText());
  DeviceOwn.adapterInfoCount = 1;
}

namespace {

// Without a window both sizes become 0.
void ReadBackBufferSize() {
  int w = 0, h = 0;
  if (Window_Handles.window) GLDevice_DrawableSize(Window_Handles.window, &w, &h);
  DeviceOwn.backBufferWidth = w;
  DeviceOwn.backBufferHeight = h;
}
}  // namespace

// Adding the same call twice keeps one entry, and null is ignored. A call added while the device
// is already open is not run now; it waits for the next GraphicsDevice_Init.
void GraphicsDevice_AddOpenCall(void (*call)()) {
  for (int i = 0; i < kept.openCallCount; ++i)
    if (kept.openCalls[i] == call) return;
  if (!call) return;
  if (kept.openCallCount == kMaxOpenCalls) {
    std::fputs("GraphicsDevice_AddOpenCall: more open calls than the device keeps\n", stderr);
    std::abort();
  }
  kept.openCalls[kept.openCallCount++] = call;
}

// Calling it with a device already open does nothing and returns true. The order matters: the
// context comes first, then the batch, states and white texture, and the open calls run only once
// drawing has all it needs.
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
  // Set this early because flushing and the render target functions do nothing while it is false,
  // and the steps below, open calls included, may reach them.
  DeviceOwn.deviceExists = true;
  Graphics_EnumAdapters();
  ReadBackBufferSize();
  VertexBatch_Init();
  // A new context shares nothing with what the cache last recorded, so the cache starts over and
  // every state is sent.
  StatesOwn = RenderStateCache();
  StatesOwn.ForceApply();
  // One opaque white texel, which GraphicsFlush binds for batches without a texture.
  const uint32_t white = 0xFFFFFFFFu;
  DeviceOwn.whiteTexture = GraphicsTexture_Create(1, 1, &white);
  DeviceOwn.whiteTextureIndex = Texture_Add(DeviceOwn.whiteTexture, 1, 1);
  GLDevice_SetVsync(kept.device.vsync);
  kept.device.transformDirty = true;
  Viewport_Set(0, 0, Graphics_BackBufferWidth, Graphics_BackBufferHeight);
  Viewport_SetView2D(0, 0, static_cast<float>(Graphics_BackBufferWidth),
                     static_cast<float>(Graphics_BackBufferHeight), 0);
  for (int i = 0; i < kept.openCallCount; ++i) kept.openCalls[i]();
  Shader_CompileAll();  // shaders loaded before the device
  return true;
}

void GraphicsDevice_Shutdown() {
  if (!Graphics_DeviceExists) return;
  // Pending vertices are drawn while their textures and shaders still exist.
  GraphicsFlush();
  Shader_ReleaseAll();
  Surface_FreeAll();
  Surface_ResetTargets();
  VertexBatch_Shutdown();
  for (int i = 0; i < 4; ++i) kept.device.targets[i] = nullptr;
  Texture_FreeAll();
  DeviceOwn.whiteTexture = nullptr;
  DeviceOwn.whiteTextureIndex = -1;
  // Comes after the shaders, surfaces and textures are released, since releasing them needs the
  // context.
  GLDevice_Destroy();
  Window_SetDeviceHandle(nullptr);
  MEM_FREE(AdapterInfo);
  DeviceOwn.adapterInfo = nullptr;
  DeviceOwn.adapterInfoCount = 0;
  DeviceOwn.deviceExists = false;
  kept.device = DeviceState{};
  DeviceOwn.frameNumber = 0;
}

// Keeps the context and its textures; it only rereads the back buffer size, resends the states and
// resets the viewport to fit.
bool Graphics_RestoreDevice() {
  if (!Graphics_DeviceExists) return false;
  GraphicsFlush();
  ReadBackBufferSize();
  StatesOwn.ForceApply();
  Viewport_Set(0, 0, Graphics_BackBufferWidth, Graphics_BackBufferHeight);
  return true;
}

void Graphics_SetMultisample(int samples) {
  // Taken when the window and its context are made.
  kept.device.multisample = (samples == 2 || samples == 4 || samples == 8 || samples == 16) ? samples : 0;
}
int Graphics_GetMultisample() { return kept.device.multisample; }

void Graphics_SetVsync(bool on) {
  kept.device.vsync = on;
  GLDevice_SetVsync(on);
}
bool Graphics_GetVsync() { return kept.device.vsync; }

void Graphics_BeginScene() {
  if (++kept.device.sceneDepth == 1 && Graphics_Hooks.sceneBegun) Graphics_Hooks.sceneBegun();
}

void Graphics_EndScene() {
  if (kept.device.sceneDepth <= 0) return;
  if (kept.device.sceneDepth == 1) {
    // Runs before the flush and while the depth is still 1, so what the hook draws belongs to the
    // ending frame.
    if (Graphics_Hooks.sceneEnding) Graphics_Hooks.sceneEnding();
    GraphicsFlush();
    ++DeviceOwn.frameNumber;
  }
  --kept.device.sceneDepth;
}

void GraphicsDevice_Present() {
  if (!Graphics_DeviceExists) return;
  // The back buffer is what is shown, whatever is bound.
  if (kept.device.targets[0]) RenderTarget_Set(0, nullptr);
  if (Graphics_Hooks.beforePresent) {
    // The hook must find everything drawn so far in the back buffer, not waiting in the batch.
    GraphicsFlush();
    Graphics_Hooks.beforePresent();
  }
  GLDevice_Present(Window_Handles.window);
  AppSurface_Presented();
}

// Each successful start needs a matching GraphicsDevice_EndFrame, or the scene depth never returns
// to 0 and later frames are not counted.
bool GraphicsDevice_StartFrame() {
  if (!Graphics_DeviceExists) return false;
  if (Graphics_Hooks.profilerBegin) Graphics_Hooks.profilerBegin(25);
  // A window resize is spread over frames: above 1 the finished frame is swapped and the pending
  // size applied; at 1 the device is fitted to the new size.
  if (Window_DeviceCountdown > 1) {
    GLDevice_SwapNow();  // the last frame is shown at the size it was drawn for
    Window_ApplyPendingSize();
    Window_CountDownDevice();
  } else if (Window_DeviceCountdown == 1) {
    Graphics_RestoreDevice();
    Window_CountDownDevice();  // to 0
  }
  // Read every frame, so the viewport and 2D view below follow the drawable size, which can differ
  // from the window's client size on high-density displays.
  ReadBackBufferSize();
  kept.device.frameScreenWidth = Window_ClientSize.width;
  kept.device.frameScreenHeight = Window_ClientSize.height;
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
    // The timer starts after the scene has ended, so the final flush is not counted but the
    // beforePresent hook is. A frame that is not presented leaves the previous time in place.
    const int64_t start = Timing_Time();
    GraphicsDevice_Present();
    DeviceOwn.lastPresentTime = Timing_Time() - start;
  }
  if (Graphics_Hooks.profilerEnd) Graphics_Hooks.profilerEnd(26);
}

int GraphicsDevice_FrameScreenWidth() { return kept.device.frameScreenWidth; }
int GraphicsDevice_FrameScreenHeight() { return kept.device.frameScreenHeight; }

void Graphics_Clear(uint32_t colour, float z, uint32_t stencil, uint32_t flags) {
  // Draws queued before the clear must land before it, or they would appear on top of the cleared
  // image.
  GraphicsFlush();
  // Swaps the low and third bytes and keeps the other two: 0xFF112233 becomes 0xFF332211.
  const uint32_t argb = (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
  GLDevice_Clear(argb, z, stencil, flags);
  GraphicsDevice_ResetPositionOffsets();
}

void Viewport_Set(int x, int y, int width, int height) {
  // The open batch was collected for the old viewport, so it is drawn before the change.
  GraphicsFlush();
  kept.device.viewportX = x;
  kept.device.viewportY = y;
  DeviceOwn.viewportSize.width = width;
  DeviceOwn.viewportSize.height = height;
  GLDevice_SetViewport(x, y, width, height);
}

void Viewport_SetClipRows(int top, int bottom) {
  GraphicsFlush();
  GLDevice_SetClipRows(top, bottom);
}

void Viewport_Get(int* x, int* y, int* width, int* height) {
  *x = kept.device.viewportX;
  *y = kept.device.viewportY;
  *width = Graphics_ViewportSize.width;
  *height = Graphics_ViewportSize.height;
}

// Shows a rectangle of the world, turned about its own centre. For 0, 0, 640, 480 the translation
// takes the point (0, 0) to (-320, -240), and the negative projection height makes y grow
// downwards, so that point is the top-left corner. Depth 0 moves to 16000, the middle of the 0 to
// 32000 range, leaving equal room in front and behind.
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
  ProjectionOwn.orthographic = true;
  ProjectionOwn.znear = 0.0f;
  ProjectionOwn.zfar = 32000.0f;
}

bool RenderTarget_Set(int slot, GraphicsTexture* texture) {
  if (!Graphics_DeviceExists || slot < 0 || slot > 3) return false;
  // The waiting vertices belong to the old target and must be drawn there.
  GraphicsFlush();
  kept.device.targets[slot] = texture;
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
  // Drawn first, so the pending vertices reach the target that was current when they were queued.
  GraphicsFlush();
  return GLDevice_WindowAsTexture(on);
}

GraphicsTexture* RenderTarget_Get(int slot) {
  return slot >= 0 && slot < 4 ? kept.device.targets[slot] : nullptr;
}

// The clear forces alpha to opaque, whatever the caller passes. It runs a whole frame, so it must
// not be called between another start and end of a frame.
bool GraphicsDevice_ShowClearedFrame(uint32_t colour) {
  if (!GraphicsDevice_StartFrame()) return false;
  Graphics_Clear(colour | 0xFF000000u, 1.0f, 0, 7);
  GraphicsDevice_EndFrame(true);
  return true;
}
