// The desktop's display modes. A mode change applies to full screen only: a
// windowed game keeps the desktop as it is.
#include <SDL.h>

#include "Platform/Platform_Window.h"

namespace {
// Falls back to display 0 both before there is a window and when SDL cannot tell which display
// holds it (a negative index).
int DisplayIndex() {
  if (Window_Handles.window) {
    int i = SDL_GetWindowDisplayIndex(Window_Handles.window);
    if (i >= 0) return i;
  }
  return 0;
}

// On false the mode is not filled in, so callers must test the result before reading it.
bool DesktopMode(SDL_DisplayMode* mode) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  Window_AwaitDriver();
  return SDL_GetDesktopDisplayMode(DisplayIndex(), mode) == 0;
}

// Depth in bits per pixel as the desktop counts it (32 for 8-bit RGB).
int ModeDepth(const SDL_DisplayMode& m) { return SDL_BYTESPERPIXEL(m.format) * 8; }

// A width or height of 0 or less means the desktop's own; a frequency or depth of 0 or less means
// any. On a 1920x1080 desktop, (0, 0, 60, 0) looks for 1920x1080 at 60 Hz in any depth. found may
// be null when only the answer matters.
bool FindMode(int width, int height, int frequency, int depth, SDL_DisplayMode* found) {
  SDL_DisplayMode current;
  if (!DesktopMode(&current)) return false;
  const int want_w = width > 0 ? width : current.w, want_h = height > 0 ? height : current.h;
  auto fits = [&](const SDL_DisplayMode& m) {
    if (m.w != want_w || m.h != want_h) return false;
    // SDL gives a rate of 0 when it does not know it, so such a mode passes for any frequency
    // asked.
    if (frequency > 0 && m.refresh_rate != 0 && m.refresh_rate != frequency) return false;
    return depth <= 0 || ModeDepth(m) == depth;
  };
  // Some drivers list no modes at all; the desktop's own mode always counts.
  if (fits(current)) {
    if (found) *found = current;
    return true;
  }
  const int display = DisplayIndex();
  const int n = SDL_GetNumDisplayModes(display);
  // A failed count is negative and skips the loop. SDL sorts the modes of one size by depth, then
  // rate, highest first, so the first fit is the best one.
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(display, i, &m) != 0 || !fits(m)) continue;
    if (found) *found = m;
    return true;
  }
  return false;
}
}  // namespace

int Display_GetWidth() {
  SDL_DisplayMode m;
  return DesktopMode(&m) ? m.w : -1;
}

int Display_GetHeight() {
  SDL_DisplayMode m;
  return DesktopMode(&m) ? m.h : -1;
}

int Display_GetFrequency() {
  SDL_DisplayMode m;
  // An unknown rate (0) is reported as -1, like a failure.
  return DesktopMode(&m) && m.refresh_rate > 0 ? m.refresh_rate : -1;
}

int Display_GetColourDepth() {
  SDL_DisplayMode m;
  return DesktopMode(&m) ? ModeDepth(m) : -1;
}

bool Display_TestAll(int width, int height, int frequency, int depth) {
  return FindMode(width, height, frequency, depth, nullptr);
}

bool Display_SetAll(int width, int height, int frequency, int depth) {
  SDL_DisplayMode m;
  if (!FindMode(width, height, frequency, depth, &m)) return false;
  if (!Window_Handles.window) return true;  // taken when the window is made
  return SDL_SetWindowDisplayMode(Window_Handles.window, &m) == 0;
}

bool Display_SetSize(int width, int height) { return Display_SetAll(width, height, 0, 0); }
bool Display_SetFrequency(int frequency) { return Display_SetAll(0, 0, frequency, 0); }
bool Display_SetColourDepth(int depth) { return Display_SetAll(0, 0, 0, depth); }

int Display_GetMonitorCount() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  Window_AwaitDriver();
  const int n = SDL_GetNumVideoDisplays();
  return n > 0 ? n : 0;
}

bool Display_GetMonitor(int index, WindowMonitor* out) {
  // The count is 0 until SDL's video is up, so every index fails then.
  if (!out || index < 0 || index >= Display_GetMonitorCount()) return false;
  SDL_Rect whole, work;
  if (SDL_GetDisplayBounds(index, &whole) != 0) return false;
  // Without a usable area the work area is the whole display. Both are stored as edges: x 1920 and
  // width 1280 give a right edge of 3200, one past the last pixel.
  if (SDL_GetDisplayUsableBounds(index, &work) != 0) work = whole;
  *out = {whole.x, whole.y, whole.x + whole.w, whole.y + whole.h,
          work.x, work.y, work.x + work.w, work.y + work.h};
  return true;
}
