#pragma once
// The main window over SDL2: creation with a GL 3.3 core context request,
// the message pump that turns window events into input calls, the window
// operations of the scripts and the display (desktop) queries.
#include <cstdint>
#include <type_traits>

#include "Platform/Platform_AreaState.h"

struct SDL_Window;
union SDL_Event;

// --- Input receivers -------------------------------------------------------
// The input layer fills these; an empty slot drops the event. Key codes are
// Windows virtual-key codes (the scripts test them).
struct WindowInputHooks {
  void (*keyDown)(int key, bool repeat) = nullptr;  // repeat: the key was already down
  void (*keyUp)(int key) = nullptr;
  void (*character)(unsigned code) = nullptr;  // UTF-16 units, as typed
  void (*mouseMove)(int x, int y) = nullptr;   // client coordinates
  void (*mouseDown)(int button, int x, int y) = nullptr;  // 1 left, 2 right, 3 middle
  void (*mouseUp)(int button, int x, int y) = nullptr;
  void (*wheelUp)() = nullptr;
  void (*wheelDown)() = nullptr;
  void (*deviceChange)() = nullptr;  // joystick connected or removed
  void (*deactivate)() = nullptr;    // the window lost the focus to another one
  // Sees every event first; true takes it (the box of an asynchronous
  // dialog holds the keyboard and the mouse while it is open).
  bool (*capture)(const union SDL_Event& event) = nullptr;
};
// Filled by the input layer at start-up: wiring that a window's end leaves.
struct WindowKept {
  WindowInputHooks inputHooks;
};
extern AreaState<WindowKept, "Platform"> Platform_WindowKept;
inline constexpr const WindowInputHooks& Window_InputHooks = Platform_WindowKept->inputHooks;
// Fills one slot, null empties it: Window_SetInputHook(&WindowInputHooks::capture, f).
template <class F>
void Window_SetInputHook(F WindowInputHooks::*slot, std::type_identity_t<F> call) {
  Platform_WindowKept.Mut<"Platform">().inputHooks.*slot = call;
}
// Every slot at once (a tool puts back the set it found); {} empties them.
void Window_SetInputHooks(const WindowInputHooks& hooks);

// The virtual-key codes one SDL scancode gives, in the order they are sent:
// Shift, Control and Alt give the generic code (16, 17, 18) and then the side
// code (160/161, 162/163, 164/165). The numeric keypad gives the digit keys
// 96..105 with Num Lock on and the navigation keys with it off. Returns the
// number of codes written to out (0 for a key without a code).
int Window_KeyCodesForScancode(int scancode, bool numLock, int out[2]);
// The SDL scancode of a key that sends the virtual-key code (16, 17 and 18
// give the left modifier keys); 0 when no key sends it.
int Window_ScancodeForKey(int key);
// Whether a key that sends the code is held at this moment (as SDL last saw
// the keyboard).
bool Window_KeyHeldNow(int key);
// Queues a key-down or key-up of the code, which reaches the input state
// through the pump like a real key; false when no key sends it.
bool Window_PostKey(int key, bool down);
// Num Lock as the key events carry it.
bool Window_GetNumLock();
void Window_SetNumLock(bool on);

// --- State ------------------------------------------------------------------
struct WindowClientSize {
  int width = 0;  // client width and height in pixels (the back-buffer size)
  int height = 0;
};

struct WindowHandlesRecord {
  SDL_Window* window = nullptr;  // the main window, owner of modeless dialogs
  void* device = nullptr;        // the GL context
};

// What the other areas read of the window; Window_Destroy assigns it afresh.
struct WindowShared {
  WindowClientSize clientSize;
  WindowHandlesRecord handles;
  // window_set_rectangle placed the window: it is not centred again.
  bool placedByScript = false;
  // The resize/reset countdown of the frame loop: while above 1 each frame
  // applies the pending size and counts down; at 1 the device is restored.
  int deviceCountdown = 0;
};
extern AreaState<WindowShared, "Platform"> Platform_Window;
inline constexpr const WindowClientSize& Window_ClientSize = Platform_Window->clientSize;
inline constexpr const WindowHandlesRecord& Window_Handles = Platform_Window->handles;
inline constexpr const bool& Window_PlacedByScript = Platform_Window->placedByScript;
inline constexpr const int& Window_DeviceCountdown = Platform_Window->deviceCountdown;
// The graphics device names its GL context when it makes it, null when it
// destroys it (the window is the window layer's own).
void Window_SetDeviceHandle(void* device);

struct WindowMonitor {
  int left, top, right, bottom;              // whole display
  int workLeft, workTop, workRight, workBottom;  // usable area
};

// --- Life ---------------------------------------------------------------------
// Starts the video system on the main thread, before any worker runs (it sets
// the driver's configuration in the environment). Nothing is said when it
// cannot start: Window_Create then reports that as always.
void Window_StartVideo();
// Loads the GL driver on a worker thread, so that the load (with a software
// rasteriser: Mesa and LLVM, most of the cost of making the window) runs while
// the main thread reads the game. Nothing without the video system. While
// the loader holds its lock a new thread or another library load waits, so
// the other start-up workers start first.
void Window_LoadDriverAhead();
// Waits for that load. Every use of the video system before the window is
// made calls it first (the main thread alone uses SDL's video side after it).
void Window_AwaitDriver();
// Makes the main window (hidden while headless tests run it is still real).
// samples: multisample count to ask the GL context for (0 none).
// Asks Mesa, unless the user's environment says otherwise, to run GL on a
// thread of its own for the window's context.
bool Window_Create(int width, int height, const char* caption, int samples);
// Whether the driver was asked to run GL on a thread of its own (a driver
// other than Mesa ignores the asking).
bool Window_DriverThreadAsked();
void Window_Destroy();
bool Window_Exists();
// Pumps every pending event through the input hooks; false once the user
// asked to quit (the frame loop then stops).
bool Window_ProcessMessages();
// One event, as the pump hands it on.
void Window_HandleEvent(const SDL_Event& event);

// --- Script-facing window operations -------------------------------------------
void Window_SetCaption(const char* text, bool force);
const char* Window_GetCaption();  // never null
// Client width and height; 0 with "GetClientRect failed" when there is no window.
int Window_GetWidth();
int Window_GetHeight();
void Window_SetPosition(int x, int y);  // of the client area
void Window_GetClientOrigin(int* x, int* y);
// Nothing below 1; remembers the size and, when it differs from the client
// size outside full screen, starts the resize countdown (10 frames) unless a
// device reset is already requested.
void Window_SetSize(int width, int height);
void Window_GetRequestedSize(int* width, int* height);
// Applies the remembered size to the window (each frame of the countdown).
void Window_ApplyPendingSize();
void Window_SetFullscreen(bool on);
bool Window_GetFullscreen();
// Before modal UI: leaves full screen (resetting into a window).
void Window_LeaveFullscreen();
void Window_BringToFront();
void Window_SetCursor(int cursor);  // the scripts' cursor constants 0, -1..-22
int Window_GetCursor();
void Window_SetColour(uint32_t colour);  // alpha forced to 255
uint32_t Window_GetColour();
void Window_SetMinMax(int minWidth, int maxWidth, int minHeight, int maxHeight);
void Window_GetMinMax(int* minWidth, int* maxWidth, int* minHeight, int* maxHeight);
void Window_MarkPlacedByScript();
bool Window_HasFocus();
// The screen cursor position, and moving it (only while the window has focus).
void Window_GetCursorPosition(int* x, int* y);
bool Window_SetCursorPositionClient(int x, int y);
// The last client position the mouse moved to.
void Window_GetMousePosition(int* x, int* y);

// The device is restored before the next frame (display_reset, a switch of
// full screen); a size countdown under way gives way to it.
void Window_RequestDeviceReset();
// One frame of the countdown, by the device at the start of a frame: above 1
// (after the pending size is applied) and at 1 (after the restore) it counts
// down; at 0 nothing.
void Window_CountDownDevice();

// --- Display ------------------------------------------------------------------------
// Desktop size, refresh rate and colour depth; -1 when it cannot be read.
int Display_GetWidth();
int Display_GetHeight();
int Display_GetFrequency();
int Display_GetColourDepth();
// A display mode change for full screen: each part only when above 0; true
// when such a mode exists and was taken. TestAll only checks.
bool Display_SetAll(int width, int height, int frequency, int depth);
bool Display_TestAll(int width, int height, int frequency, int depth);
bool Display_SetSize(int width, int height);
bool Display_SetFrequency(int frequency);
bool Display_SetColourDepth(int depth);
int Display_GetMonitorCount();
bool Display_GetMonitor(int index, WindowMonitor* out);
