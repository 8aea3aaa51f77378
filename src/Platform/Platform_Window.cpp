#include "Platform/Platform_Window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "Platform/Platform_String.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

AreaState<WindowShared, "Platform"> Platform_Window;
AreaState<WindowKept, "Platform"> Platform_WindowKept;

namespace {
WindowShared& shared = VX_OWN(Platform_Window);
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

struct State {
  WindowState window;
  DriverAhead driver;
  bool quit = false;  // seen by the pump, taken at the end of its pass
};
State s;

int LoadDriver(void*) {
  s.driver.pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  s.driver.loaded = SDL_GL_LoadLibrary(nullptr) == 0;
  return 0;
}

void UpdateClientSize() {
  if (!shared.handles.window) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(shared.handles.window, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSizeInPixels(shared.handles.window, &w, &h);
  shared.clientSize.width = w;
  shared.clientSize.height = h;
}
}  // namespace

bool Window_DriverThreadAsked() {
  const char* value = std::getenv(kDriverThreadVariable);
  return value && std::strcmp(value, "true") == 0;
}

void Window_StartVideo() {
  if (shared.handles.window || s.driver.thread || s.driver.loaded || s.driver.pads) return;
  AskForDriverThread();
  // Failing here says nothing: the window's own start reports it.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) s.window.videoStarted = true;
}

void Window_LoadDriverAhead() {
  if (shared.handles.window || s.driver.thread || s.driver.loaded || s.driver.pads) return;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Without a thread the window's creation loads the driver itself.
  s.driver.thread = SDL_CreateThread(LoadDriver, "GL driver", nullptr);
}

void Window_AwaitDriver() {
  if (!s.driver.thread) return;
  SDL_WaitThread(s.driver.thread, nullptr);
  s.driver.thread = nullptr;
}

bool Window_Create(int width, int height, const char* caption, int samples) {
  if (shared.handles.window) return true;
  // A failed load ahead leaves its error on the worker: the window's own load
  // tries again and reports it.
  Window_AwaitDriver();
  AskForDriverThread();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      rel_csol.Output("Failed to start the video system: %s\n", SDL_GetError());
      return false;
    }
    s.window.videoStarted = true;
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
  if (s.window.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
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
  shared.handles.window = w;
  if (caption && !s.window.caption) s.window.caption = String_Duplicate(caption);
  s.window.requestedWidth = width;
  s.window.requestedHeight = height;
  s.window.focus = (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0;
  UpdateClientSize();
  return true;
}

void Window_Destroy() {
  Window_AwaitDriver();
  if (s.window.sdlCursor) SDL_FreeCursor(s.window.sdlCursor);
  if (shared.handles.window) SDL_DestroyWindow(shared.handles.window);
  // The window held the driver once more; the load ahead's holds go with it.
  if (s.driver.loaded) SDL_GL_UnloadLibrary();
  if (s.driver.pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  s.driver.loaded = s.driver.pads = false;
  MEM_FREE(s.window.caption);
  const bool started = s.window.videoStarted;
  s = {};
  shared = {};
  if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window_SetInputHooks(const WindowInputHooks& hooks) { VX_OWN(Platform_WindowKept).inputHooks = hooks; }

void Window_SetDeviceHandle(void* device) { shared.handles.device = device; }

void Window_MarkPlacedByScript() { shared.placedByScript = true; }

void Window_RequestDeviceReset() { shared.deviceCountdown = 1; }

void Window_CountDownDevice() {
  if (shared.deviceCountdown > 0) --shared.deviceCountdown;
}

bool Window_Exists() { return shared.handles.window != nullptr; }

void Window_SetCaption(const char* text, bool /*force*/) {
  MEM_FREE(s.window.caption);
  s.window.caption = String_Duplicate(text ? text : "");
  if (shared.handles.window) SDL_SetWindowTitle(shared.handles.window, s.window.caption);
}

const char* Window_GetCaption() { return s.window.caption ? s.window.caption : ""; }

int Window_GetWidth() {
  if (!shared.handles.window) {
    dbg_csol.Output("GetClientRect failed\n");
    return 0;
  }
  UpdateClientSize();
  return shared.clientSize.width;
}

int Window_GetHeight() {
  if (!shared.handles.window) {
    dbg_csol.Output("GetClientRect failed\n");
    return 0;
  }
  UpdateClientSize();
  return shared.clientSize.height;
}

void Window_SetPosition(int x, int y) {
  if (shared.handles.window) SDL_SetWindowPosition(shared.handles.window, x, y);
}

void Window_GetClientOrigin(int* x, int* y) {
  int px = 0, py = 0;
  if (shared.handles.window) SDL_GetWindowPosition(shared.handles.window, &px, &py);
  if (x) *x = px;
  if (y) *y = py;
}

void Window_SetSize(int width, int height) {
  if (width < 1 || height < 1) return;
  s.window.requestedWidth = width;
  s.window.requestedHeight = height;
  if (s.window.fullscreen) return;
  if (width == shared.clientSize.width && height == shared.clientSize.height) return;
  if (shared.deviceCountdown != 1) shared.deviceCountdown = 10;
}

void Window_GetRequestedSize(int* width, int* height) {
  if (width) *width = s.window.requestedWidth;
  if (height) *height = s.window.requestedHeight;
}

void Window_ApplyPendingSize() {
  if (!shared.handles.window || s.window.fullscreen) return;
  SDL_SetWindowSize(shared.handles.window, s.window.requestedWidth, s.window.requestedHeight);
  UpdateClientSize();
}

void Window_SetFullscreen(bool on) {
  if (on == s.window.fullscreen) return;
  if (on) {
    s.window.windowedWidth = shared.clientSize.width;
    s.window.windowedHeight = shared.clientSize.height;
  }
  s.window.fullscreen = on;
  if (shared.handles.window) {
    SDL_SetWindowFullscreen(shared.handles.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on && s.window.windowedWidth > 0)
      SDL_SetWindowSize(shared.handles.window, s.window.windowedWidth, s.window.windowedHeight);
    UpdateClientSize();
  }
  Window_RequestDeviceReset();  // before the next frame
}

bool Window_GetFullscreen() { return s.window.fullscreen; }

void Window_LeaveFullscreen() {
  if (s.window.fullscreen) Window_SetFullscreen(false);
}

void Window_BringToFront() {
  if (!shared.handles.window) return;
  SDL_RestoreWindow(shared.handles.window);
  SDL_RaiseWindow(shared.handles.window);
}

void Window_SetCursor(int cursor) {
  s.window.cursor = cursor;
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
    if (s.window.sdlCursor) SDL_FreeCursor(s.window.sdlCursor);
    s.window.sdlCursor = c;
  }
  SDL_ShowCursor(SDL_ENABLE);
}

int Window_GetCursor() { return s.window.cursor; }
void Window_SetColour(uint32_t colour) { s.window.colour = colour | 0xFF000000u; }
uint32_t Window_GetColour() { return s.window.colour; }

void Window_SetMinMax(int minWidth, int maxWidth, int minHeight, int maxHeight) {
  s.window.minWidth = minWidth;
  s.window.maxWidth = maxWidth;
  s.window.minHeight = minHeight;
  s.window.maxHeight = maxHeight;
  if (!shared.handles.window) return;
  SDL_SetWindowMinimumSize(shared.handles.window, minWidth > 0 ? minWidth : 0, minHeight > 0 ? minHeight : 0);
  if (maxWidth > 0 || maxHeight > 0)
    SDL_SetWindowMaximumSize(shared.handles.window, maxWidth > 0 ? maxWidth : 16384, maxHeight > 0 ? maxHeight : 16384);
}

void Window_GetMinMax(int* minWidth, int* maxWidth, int* minHeight, int* maxHeight) {
  if (minWidth) *minWidth = s.window.minWidth;
  if (maxWidth) *maxWidth = s.window.maxWidth;
  if (minHeight) *minHeight = s.window.minHeight;
  if (maxHeight) *maxHeight = s.window.maxHeight;
}

bool Window_HasFocus() { return s.window.focus; }

void Window_GetCursorPosition(int* x, int* y) {
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  if (x) *x = gx;
  if (y) *y = gy;
}

bool Window_SetCursorPositionClient(int x, int y) {
  if (!shared.handles.window || !s.window.focus) return false;
  SDL_WarpMouseInWindow(shared.handles.window, x, y);
  return true;
}

void Window_GetMousePosition(int* x, int* y) {
  if (x) *x = s.window.mouseX;
  if (y) *y = s.window.mouseY;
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
  if (!shared.handles.window) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(shared.handles.window, &w, &h);
  if (w <= 0 || h <= 0 || (w == shared.clientSize.width && h == shared.clientSize.height)) return;
  *x = static_cast<int>(static_cast<int64_t>(*x) * shared.clientSize.width / w);
  *y = static_cast<int>(static_cast<int64_t>(*y) * shared.clientSize.height / h);
}

}  // namespace

void Window_HandleEvent(const SDL_Event& e) {
  if (Window_InputHooks.capture && Window_InputHooks.capture(e)) return;
  switch (e.type) {
    case SDL_QUIT: s.quit = true; break;
    case SDL_KEYDOWN: SendKey(e.key, true); break;
    case SDL_KEYUP: SendKey(e.key, false); break;
    case SDL_TEXTINPUT: SendText(e.text.text); break;
    case SDL_MOUSEMOTION: {
      int x = e.motion.x, y = e.motion.y;
      ToPixels(&x, &y);
      s.window.mouseX = x;
      s.window.mouseY = y;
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
        case SDL_WINDOWEVENT_FOCUS_GAINED: s.window.focus = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          s.window.focus = false;
          if (Window_InputHooks.deactivate) Window_InputHooks.deactivate();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: UpdateClientSize(); break;
        case SDL_WINDOWEVENT_CLOSE: s.quit = true; break;
        default: break;
      }
      break;
    default: break;
  }
}

bool Window_ProcessMessages() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Window_HandleEvent(e);
  const bool running = !s.quit;
  s.quit = false;
  return running;
}
