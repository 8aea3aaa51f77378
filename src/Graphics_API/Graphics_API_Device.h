#pragma once
// The graphics device: made on the main window, one frame at a time
// (GraphicsDevice_StartFrame ... draws ... GraphicsDevice_EndFrame), with the state that
// the drawing code reads. The OpenGL half lives in Graphics_API_GL*.cpp.
#include <cstdint>
#include <type_traits>

#include "Platform/Platform_AreaState.h"

struct GraphicsTexture;

// --- Calls out of the layer -------------------------------------------------------
// Other parts of the runner fill these; empty slots do nothing.
struct GraphicsHooks {
  // Writes both position offsets of the 2D draw state (always 1.0 here).
  void (*setPositionOffsets)(float x, float y) = nullptr;
  // The current draw alpha 0..255 (TPage_Draw draws white with it); 255 when empty.
  int (*drawAlpha)() = nullptr;
  // Named profiler sections (14 batch flush, 25 frame start, 26 frame end).
  void (*profilerBegin)(int section) = nullptr;
  void (*profilerEnd)(int section) = nullptr;
  // Scene begin (the overlay's marker reset) and end of the outermost scene
  // (the overlay draw).
  void (*sceneBegun)() = nullptr;
  void (*sceneEnding)() = nullptr;
  // Recomputes the visible rectangle from the current view.
  void (*computeVisibleRect)(int* left, int* top, int* right, int* bottom) = nullptr;
  // Fatal start-up failures, shown to the user.
  void (*showMessage)(const char* text) = nullptr;
  // Every batch as it is drawn (also without a device): what tools and tests
  // see of the vertices.
  void (*batchDrawn)(int kind, const GraphicsTexture* texture, int stride, const void* vertices,
                     int count) = nullptr;
  // Draws over the finished frame just before it is shown (an asynchronous
  // dialog's box).
  void (*beforePresent)() = nullptr;
  bool operator==(const GraphicsHooks&) const = default;
};
// Wiring, installed at start-up: a restart keeps it.
extern AreaState<GraphicsHooks, "Graphics_API"> Graphics_HooksKept;
inline constexpr const GraphicsHooks& Graphics_Hooks = *Graphics_HooksKept;
// Fills one slot, null empties it: Graphics_SetHook(&GraphicsHooks::batchDrawn, f).
template <class F>
void Graphics_SetHook(F GraphicsHooks::*slot, std::type_identity_t<F> call) {
  Graphics_HooksKept.Mut<"Graphics_API">().*slot = call;
}
void Graphics_ClearHooks();  // every slot empty

// --- State --------------------------------------------------------------------------
// Read anywhere through the names below; written only by the device and the
// writers beside them (the area's files, through Graphics_API_Own.h). The
// device lives with the window: a restart keeps all of it.
struct ViewportSizeRecord {
  int width = 0;
  int height = 0;
  bool operator==(const ViewportSizeRecord&) const = default;
};
struct VisibleRectRecord {
  int left = 0, top = 0, right = 0, bottom = 0;  // room coordinates
  bool dirty = true;
  bool operator==(const VisibleRectRecord&) const = default;
};
// One record per adapter; only the texts are read.
struct AdapterRecord {
  char description[512];
  char deviceName[512];
};
struct GraphicsDeviceState {
  bool deviceExists = false;
  int backBufferWidth = 0;  // set when the device is made or reset
  int backBufferHeight = 0;
  uint32_t frameNumber = 0;      // +1 after each frame's batch is flushed
  int64_t lastPresentTime = 0;   // microseconds the last present took
  int64_t drawCalls = 0;         // draw calls issued (batch flushes)
  int64_t textureSwitches = 0;   // stage bindings that changed texture
  ViewportSizeRecord viewportSize;
  // Set while 3D drawing is on (D3D_SetMode).
  bool mode3D = false;
  // Set by the orthographic projection setter, cleared by the others; a
  // surface target's end puts back the one of its start.
  bool cullingOff = false;
  // Quads from the texture drawers give their corners distinct low bits
  // (draw_enable_corner_id).
  bool cornerIdEnabled = false;
  // Non-null while a shader is set.
  void* currentShader = nullptr;
  // The 1 x 1 white texture made with the device, and its table index.
  GraphicsTexture* whiteTexture = nullptr;
  int whiteTextureIndex = -1;
  VisibleRectRecord visibleRect;
  AdapterRecord* adapterInfo = nullptr;
  int adapterInfoCount = 0;
  bool operator==(const GraphicsDeviceState&) const = default;
};
extern AreaState<GraphicsDeviceState, "Graphics_API"> Graphics_DeviceKept;
inline constexpr const bool& Graphics_DeviceExists = Graphics_DeviceKept->deviceExists;
inline constexpr const int& Graphics_BackBufferWidth = Graphics_DeviceKept->backBufferWidth;
inline constexpr const int& Graphics_BackBufferHeight = Graphics_DeviceKept->backBufferHeight;
inline constexpr const uint32_t& Graphics_FrameNumber = Graphics_DeviceKept->frameNumber;
inline constexpr const int64_t& Graphics_LastPresentTime = Graphics_DeviceKept->lastPresentTime;
inline constexpr const int64_t& Graphics_DrawCalls = Graphics_DeviceKept->drawCalls;
inline constexpr const int64_t& Graphics_TextureSwitches = Graphics_DeviceKept->textureSwitches;
inline constexpr const ViewportSizeRecord& Graphics_ViewportSize = Graphics_DeviceKept->viewportSize;
// The z every 2D vertex takes; see D3D_SetDepth (which keeps it 0 outside
// 3D drawing). Graphics_SetDepth2D takes the z as it is. A record of its own,
// smaller than a vertex: the compiler then knows that a vertex written by a
// drawer's loop cannot be it, and keeps it in a register through the loop.
struct GraphicsDepth2D {
  float z = 0.0f;
  bool operator==(const GraphicsDepth2D&) const = default;
};
extern AreaState<GraphicsDepth2D, "Graphics_API"> Graphics_Depth2DKept;
inline constexpr const float& Graphics_Depth2D = Graphics_Depth2DKept->z;
inline void Graphics_SetDepth2D(float z) { Graphics_Depth2DKept.Mut<"Graphics_API">().z = z; }
inline constexpr const bool& Graphics_3DMode = Graphics_DeviceKept->mode3D;
inline constexpr const bool& Graphics_CullingOff = Graphics_DeviceKept->cullingOff;
void Graphics_SetCullingOff(bool off);
inline constexpr const bool& Graphics_CornerIdEnabled = Graphics_DeviceKept->cornerIdEnabled;
void Graphics_EnableCornerId(bool on);
inline constexpr void* const& Graphics_CurrentShader = Graphics_DeviceKept->currentShader;
inline constexpr GraphicsTexture* const& Graphics_WhiteTexture = Graphics_DeviceKept->whiteTexture;
inline constexpr const int& Graphics_WhiteTextureIndex = Graphics_DeviceKept->whiteTextureIndex;
inline constexpr const VisibleRectRecord& Graphics_VisibleRect = Graphics_DeviceKept->visibleRect;
void Graphics_UpdateClipBounds();
// The view changed: the next cull recomputes the rectangle (the
// computeVisibleRect hook).
void Graphics_MarkVisibleRectDirty();
// A fixed rectangle, kept until marked dirty (a tool or test without views).
void Graphics_SetVisibleRect(int left, int top, int right, int bottom);

// The base size of the game image (back buffer or application surface).
int Display_GetBaseWidth();
int Display_GetBaseHeight();
void Display_SetBaseSize(int width, int height);

inline constexpr AdapterRecord* const& AdapterInfo = Graphics_DeviceKept->adapterInfo;
inline constexpr const int& AdapterInfoCount = Graphics_DeviceKept->adapterInfoCount;
void Graphics_EnumAdapters();

// --- Life ----------------------------------------------------------------------------
// Makes the device on the main window (Window_Create first): GL context,
// shaders, vertex batch, white texture, default states, then the open calls
// below. Failures go to the showMessage hook and give false.
bool GraphicsDevice_Init();
// A call of an area above, made each time the device opens, once its first
// viewport and view are set and before the shaders compile: the debug
// overlay's start and hooks, the views' culling rectangle. Each area adds its
// own when the program starts (a static initialiser beside the call), so the
// device runs every one linked in; they do not depend on one another's order.
// A call added twice is kept once.
void GraphicsDevice_AddOpenCall(void (*call)());
void GraphicsDevice_Shutdown();
// The device's drawing state back to that of a new process, without touching
// a device that exists nor the hooks (the wiring the areas above fill at
// start-up; a test that swaps one puts back what it found): 2D drawing at depth 0, culling and
// corner ids off, point sprites on, the visible rectangle to be computed, the
// render-state cache, the lights, the present time, no open recording, the
// application surface's settings (GraphicsDevice_Shutdown frees the device itself).
void Graphics_ResetState();
// Remakes the device's window-size dependent parts (after a size or mode
// change) and re-applies every state.
bool Graphics_RestoreDevice();
void Graphics_SetMultisample(int samples);  // 2, 4, 8 or 16; anything else none
int Graphics_GetMultisample();
void Graphics_SetVsync(bool on);
bool Graphics_GetVsync();

// Start of a frame: runs the device countdown (pending window size, reset),
// records the client size, begins the scene, sets the viewport to the whole
// back buffer and a 2D view of it.
bool GraphicsDevice_StartFrame();
// End of a frame: ends the scene (flush, frame number) and presents it.
void GraphicsDevice_EndFrame(bool present = true);
// Scenes nest; only the outermost one flushes and counts the frame.
void Graphics_BeginScene();
void Graphics_EndScene();
void GraphicsDevice_Present();
// The client size recorded at the start of the frame.
int GraphicsDevice_FrameScreenWidth();
int GraphicsDevice_FrameScreenHeight();

// Clears: colour is a script colour with alpha in bits 24-31 (red and blue are
// swapped here); flags: what is cleared.
constexpr uint32_t CLEAR_TARGET = 1, CLEAR_DEPTH = 2, CLEAR_STENCIL = 4;
constexpr uint32_t CLEAR_ALL = CLEAR_TARGET | CLEAR_DEPTH | CLEAR_STENCIL;
void Graphics_Clear(uint32_t colour, float z, uint32_t stencil, uint32_t flags);
void Viewport_Set(int x, int y, int width, int height);
// The viewport last set, in top-down pixels of the current target.
void Viewport_Get(int* x, int* y, int* width, int* height);
// Draws from now on change only top-down target rows [top, bottom) of the
// viewport; top >= bottom: the whole viewport again. The batch is flushed
// first. For a run of draws only: turned off again before anything else.
void Viewport_SetClipRows(int top, int bottom);
// A 2D view: the room rectangle (x, y, width, height) turned by angle degrees
// onto the whole viewport, y down.
void Viewport_SetView2D(float x, float y, float width, float height, float angle);

// Binds a device texture as render target of slot 0..3 (null for the back
// buffer on slot 0); false for a bad slot or no device. A change of slot 0
// sets the viewport to the whole new target.
bool RenderTarget_Set(int slot, GraphicsTexture* texture);
GraphicsTexture* RenderTarget_Get(int slot);
// While on, the back buffer is drawn exactly as a texture target of its size
// would be (see BackBuffer_IsLikeTexture); false when the driver cannot.
bool RenderTarget_SetWindowAsTexture(bool on);

// The whole frame the frame loop needs before rooms draw: start, clear to a
// script colour, end and present. False when there is no device.
bool GraphicsDevice_ShowClearedFrame(uint32_t colour);

// Internal: the combined matrix changed / the draw state offsets are due.
void GraphicsDevice_MarkTransformDirty();
void GraphicsDevice_ResetPositionOffsets();
// Reports a graphics error on the user console.
void GraphicsDevice_ReportError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
