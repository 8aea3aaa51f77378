#include "Platform/Platform_Window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "Platform/Platform_String.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

WindowInputHooks Window_InputHooks;
WindowClientSize Window_ClientSize;
WindowHandlesRecord Window_Handles;
bool Window_PlacedByScript = false;
int Window_DeviceCountdown = 0;

namespace {
struct WindowState {
  char* caption = nullptr;
  bool fullscreen = false;
  int windowedWidth = 0, windowedHeight = 0;    // remembered when entering full screen
  int requestedWidth = 0, requestedHeight = 0;  // the last size asked for
  int cursor = 0;
  SDL_Cursor* sdlCursor = nullptr;
  uint32_t colour = 0xFF000000u;
  int minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
  bool focus = false;
  int mouseX = 0, mouseY = 0;
  bool videoStarted = false;
};
WindowState g_window;

// Mesa runs GL on a thread of its own (glthread) when this configuration
// variable says so; it is read when the display is opened. The runner's
// frame work and the driver's work then overlap (see the GL device's
// streaming ring and present). A value the user set is left alone.
constexpr const char* kDriverThreadVariable = "mesa_glthread";

// Mesa tells stderr whenever the environment overrides one of its options,
// which here would greet every player with a notice about the runner's own
// choice; "silent" only quietens Mesa's notices, and a value the user set
// (theirs, or a debug setting) is left alone.
void AskForDriverThread() {
  if (std::getenv(kDriverThreadVariable)) return;
  setenv(kDriverThreadVariable, "true", 0);
  setenv("MESA_DEBUG", "silent", 0);
}

// The GL driver loaded ahead. The main thread makes no SDL call until it has
// joined the worker. The game controller subsystem starts on the worker
// first: its start loads libraries too, which on the main thread would wait
// for the driver's load; the gamepads' own start then only counts it again.
// An SDL thread, so that SDL frees what it keeps per thread when it ends.
struct DriverAhead {
  SDL_Thread* thread = nullptr;
  bool loaded = false;  // holds undone when the window goes
  bool pads = false;
};
DriverAhead g_driver;

int LoadDriver(void*) {
  g_driver.pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  g_driver.loaded = SDL_GL_LoadLibrary(nullptr) == 0;
  return 0;
}

void UpdateClientSize() {
  if (!Window_Handles.window) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(Window_Handles.window, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSizeInPixels(Window_Handles.window, &w, &h);
  Window_ClientSize.width = w;
  Window_ClientSize.height = h;
}
}  // namespace

bool Window_DriverThreadAsked() {
  const char* value = std::getenv(kDriverThreadVariable);
  return value && std::strcmp(value, "true") == 0;
}

void Window_StartVideo() {
  if (Window_Handles.window || g_driver.thread || g_driver.loaded || g_driver.pads) return;
  AskForDriverThread();
  // Failing here says nothing: the window's own start reports it.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) g_window.videoStarted = true;
}

void Window_LoadDriverAhead() {
  if (Window_Handles.window || g_driver.thread || g_driver.loaded || g_driver.pads) return;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Without a thread the window's creation loads the driver itself.
  g_driver.thread = SDL_CreateThread(LoadDriver, "GL driver", nullptr);
}

void Window_AwaitDriver() {
  if (!g_driver.thread) return;
  SDL_WaitThread(g_driver.thread, nullptr);
  g_driver.thread = nullptr;
}

bool Window_Create(int width, int height, const char* caption, int samples) {
  if (Window_Handles.window) return true;
  // A failed load ahead leaves its error on the worker: the window's own load
  // tries again and reports it.
  Window_AwaitDriver();
  AskForDriverThread();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      rel_csol.Output("Failed to start the video system: %s\n", SDL_GetError());
      return false;
    }
    g_window.videoStarted = true;
  }
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (g_window.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(caption ? caption : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
  if (!w && samples > 0) {
    // No multisampled visual: carry on without it.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    w = SDL_CreateWindow(caption ? caption : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, flags);
  }
  if (!w) {
    rel_csol.Output("Failed to create the window: %s\n", SDL_GetError());
    return false;
  }
  Window_Handles.window = w;
  if (caption && !g_window.caption) g_window.caption = String_Duplicate(caption);
  g_window.requestedWidth = width;
  g_window.requestedHeight = height;
  g_window.focus = (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0;
  UpdateClientSize();
  return true;
}

void Window_Destroy() {
  Window_AwaitDriver();
  if (g_window.sdlCursor) SDL_FreeCursor(g_window.sdlCursor);
  if (Window_Handles.window) SDL_DestroyWindow(Window_Handles.window);
  // The window held the driver once more; the load ahead's holds go with it.
  if (g_driver.loaded) SDL_GL_UnloadLibrary();
  if (g_driver.pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  g_driver.loaded = g_driver.pads = false;
  MEM_FREE(g_window.caption);
  const bool started = g_window.videoStarted;
  g_window = WindowState{};
  Window_Handles = WindowHandlesRecord{};
  Window_ClientSize = WindowClientSize{};
  Window_PlacedByScript = false;
  Window_DeviceCountdown = 0;
  if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window_SetInputHooks(const WindowInputHooks& hooks) { Window_InputHooks = hooks; }

void Window_SetDeviceHandle(void* device) { Window_Handles.device = device; }

void Window_MarkPlacedByScript() { Window_PlacedByScript = true; }

void Window_RequestDeviceReset() { Window_DeviceCountdown = 1; }

void Window_CountDownDevice() {
  if (Window_DeviceCountdown > 0) --Window_DeviceCountdown;
}

bool Window_Exists() { return Window_Handles.window != nullptr; }

void Window_SetCaption(const char* text, bool /*force*/) {
  MEM_FREE(g_window.caption);
  g_window.caption = String_Duplicate(text ? text : "");
  if (Window_Handles.window) SDL_SetWindowTitle(Window_Handles.window, g_window.caption);
}

const char* Window_GetCaption() { return g_window.caption ? g_window.caption : ""; }

int Window_GetWidth() {
  if (!Window_Handles.window) {
    dbg_csol.Output("GetClientRect failed\n");
    return 0;
  }
  UpdateClientSize();
  return Window_ClientSize.width;
}

int Window_GetHeight() {
  if (!Window_Handles.window) {
    dbg_csol.Output("GetClientRect failed\n");
    return 0;
  }
  UpdateClientSize();
  return Window_ClientSize.height;
}

void Window_SetPosition(int x, int y) {
  if (Window_Handles.window) SDL_SetWindowPosition(Window_Handles.window, x, y);
}

void Window_GetClientOrigin(int* x, int* y) {
  int px = 0, py = 0;
  if (Window_Handles.window) SDL_GetWindowPosition(Window_Handles.window, &px, &py);
  if (x) *x = px;
  if (y) *y = py;
}

void Window_SetSize(int width, int height) {
  if (width < 1 || height < 1) return;
  g_window.requestedWidth = width;
  g_window.requestedHeight = height;
  if (g_window.fullscreen) return;
  if (width == Window_ClientSize.width && height == Window_ClientSize.height) return;
  if (Window_DeviceCountdown != 1) Window_DeviceCountdown = 10;
}

void Window_GetRequestedSize(int* width, int* height) {
  if (width) *width = g_window.requestedWidth;
  if (height) *height = g_window.requestedHeight;
}

void Window_ApplyPendingSize() {
  if (!Window_Handles.window || g_window.fullscreen) return;
  SDL_SetWindowSize(Window_Handles.window, g_window.requestedWidth, g_window.requestedHeight);
  UpdateClientSize();
}

void Window_SetFullscreen(bool on) {
  if (on == g_window.fullscreen) return;
  if (on) {
    g_window.windowedWidth = Window_ClientSize.width;
    g_window.windowedHeight = Window_ClientSize.height;
  }
  g_window.fullscreen = on;
  if (Window_Handles.window) {
    SDL_SetWindowFullscreen(Window_Handles.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on && g_window.windowedWidth > 0)
      SDL_SetWindowSize(Window_Handles.window, g_window.windowedWidth, g_window.windowedHeight);
    UpdateClientSize();
  }
  Window_RequestDeviceReset();  // before the next frame
}

bool Window_GetFullscreen() { return g_window.fullscreen; }

void Window_LeaveFullscreen() {
  if (g_window.fullscreen) Window_SetFullscreen(false);
}

void Window_BringToFront() {
  if (!Window_Handles.window) return;
  SDL_RestoreWindow(Window_Handles.window);
  SDL_RaiseWindow(Window_Handles.window);
}

void Window_SetCursor(int cursor) {
  g_window.cursor = cursor;
  if (cursor == -1) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
  switch (cursor) {
    case -3: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case -4: id = SDL_SYSTEM_CURSOR_IBEAM; break;
    case -6: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
    case -7: id = SDL_SYSTEM_CURSOR_SIZENS; break;
    case -8: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
    case -9: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case -11: id = SDL_SYSTEM_CURSOR_WAIT; break;
    case -19: id = SDL_SYSTEM_CURSOR_WAITARROW; break;
    case -12: case -21: id = SDL_SYSTEM_CURSOR_HAND; break;
    case -13: case -18: id = SDL_SYSTEM_CURSOR_NO; break;
    case -22: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
    default: break;
  }
  SDL_Cursor* c = SDL_CreateSystemCursor(id);
  if (c) {
    SDL_SetCursor(c);
    if (g_window.sdlCursor) SDL_FreeCursor(g_window.sdlCursor);
    g_window.sdlCursor = c;
  }
  SDL_ShowCursor(SDL_ENABLE);
}

int Window_GetCursor() { return g_window.cursor; }
void Window_SetColour(uint32_t colour) { g_window.colour = colour | 0xFF000000u; }
uint32_t Window_GetColour() { return g_window.colour; }

void Window_SetMinMax(int minWidth, int maxWidth, int minHeight, int maxHeight) {
  g_window.minWidth = minWidth;
  g_window.maxWidth = maxWidth;
  g_window.minHeight = minHeight;
  g_window.maxHeight = maxHeight;
  if (!Window_Handles.window) return;
  SDL_SetWindowMinimumSize(Window_Handles.window, minWidth > 0 ? minWidth : 0, minHeight > 0 ? minHeight : 0);
  if (maxWidth > 0 || maxHeight > 0)
    SDL_SetWindowMaximumSize(Window_Handles.window, maxWidth > 0 ? maxWidth : 16384, maxHeight > 0 ? maxHeight : 16384);
}

void Window_GetMinMax(int* minWidth, int* maxWidth, int* minHeight, int* maxHeight) {
  if (minWidth) *minWidth = g_window.minWidth;
  if (maxWidth) *maxWidth = g_window.maxWidth;
  if (minHeight) *minHeight = g_window.minHeight;
  if (maxHeight) *maxHeight = g_window.maxHeight;
}

bool Window_HasFocus() { return g_window.focus; }

void Window_GetCursorPosition(int* x, int* y) {
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  if (x) *x = gx;
  if (y) *y = gy;
}

bool Window_SetCursorPositionClient(int x, int y) {
  if (!Window_Handles.window || !g_window.focus) return false;
  SDL_WarpMouseInWindow(Window_Handles.window, x, y);
  return true;
}

void Window_GetMousePosition(int* x, int* y) {
  if (x) *x = g_window.mouseX;
  if (y) *y = g_window.mouseY;
}

// --- Events -------------------------------------------------------------------------
namespace {
void SendKey(const SDL_KeyboardEvent& key, bool down) {
  int codes[2];
  const bool numLock = (key.keysym.mod & KMOD_NUM) != 0;
  const int n = Window_KeyCodesForScancode(key.keysym.scancode, numLock, codes);
  for (int i = 0; i < n; ++i) {
    if (down) {
      if (Window_InputHooks.keyDown) Window_InputHooks.keyDown(codes[i], key.repeat != 0);
    } else if (Window_InputHooks.keyUp) {
      Window_InputHooks.keyUp(codes[i]);
    }
  }
  // Text input carries no control characters; the keys that type them do.
  if (down && n == 1 && Window_InputHooks.character) {
    switch (codes[0]) {
      case 8: case 9: case 13: case 27: Window_InputHooks.character(static_cast<unsigned>(codes[0])); break;
      default: break;
    }
  }
}

void SendText(const char* utf8) {
  if (!Window_InputHooks.character) return;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    unsigned code = *p, extra = 0;
    if (code >= 0xF0) { code &= 0x07; extra = 3; }
    else if (code >= 0xE0) { code &= 0x0F; extra = 2; }
    else if (code >= 0xC0) { code &= 0x1F; extra = 1; }
    else if (code >= 0x80) { ++p; continue; }  // stray continuation byte
    ++p;
    for (unsigned i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) code = (code << 6) | (*p & 0x3F);
    if (code >= 0x10000) {  // two UTF-16 units, as a character message brings them
      code -= 0x10000;
      Window_InputHooks.character(0xD800 + (code >> 10));
      Window_InputHooks.character(0xDC00 + (code & 0x3FF));
    } else {
      Window_InputHooks.character(code);
    }
  }
}

// SDL numbers the buttons left, middle, right; the input layer wants left,
// right, middle.
int MouseButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

// SDL gives the pointer in window points; the client size (and everything
// mapped from it) is in drawable pixels, which differ on a high-density
// display.
void ToPixels(int* x, int* y) {
  if (!Window_Handles.window) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(Window_Handles.window, &w, &h);
  if (w <= 0 || h <= 0 || (w == Window_ClientSize.width && h == Window_ClientSize.height)) return;
  *x = static_cast<int>(static_cast<int64_t>(*x) * Window_ClientSize.width / w);
  *y = static_cast<int>(static_cast<int64_t>(*y) * Window_ClientSize.height / h);
}

bool g_quit = false;
}  // namespace

void Window_HandleEvent(const SDL_Event& e) {
  if (Window_InputHooks.capture && Window_InputHooks.capture(e)) return;
  switch (e.type) {
    case SDL_QUIT: g_quit = true; break;
    case SDL_KEYDOWN: SendKey(e.key, true); break;
    case SDL_KEYUP: SendKey(e.key, false); break;
    case SDL_TEXTINPUT: SendText(e.text.text); break;
    case SDL_MOUSEMOTION: {
      int x = e.motion.x, y = e.motion.y;
      ToPixels(&x, &y);
      g_window.mouseX = x;
      g_window.mouseY = y;
      if (Window_InputHooks.mouseMove) Window_InputHooks.mouseMove(x, y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int b = MouseButton(e.button.button);
      if (!b) break;
      int x = e.button.x, y = e.button.y;
      ToPixels(&x, &y);
      auto hook = e.type == SDL_MOUSEBUTTONDOWN ? Window_InputHooks.mouseDown : Window_InputHooks.mouseUp;
      if (hook) hook(b, x, y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y > 0 && Window_InputHooks.wheelUp) Window_InputHooks.wheelUp();
      if (y < 0 && Window_InputHooks.wheelDown) Window_InputHooks.wheelDown();
      break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      if (Window_InputHooks.deviceChange) Window_InputHooks.deviceChange();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: g_window.focus = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          g_window.focus = false;
          if (Window_InputHooks.deactivate) Window_InputHooks.deactivate();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: UpdateClientSize(); break;
        case SDL_WINDOWEVENT_CLOSE: g_quit = true; break;
        default: break;
      }
      break;
    default: break;
  }
}

bool Window_ProcessMessages() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Window_HandleEvent(e);
  const bool running = !g_quit;
  g_quit = false;
  return running;
}
