#include "Platform/Platform_Fatal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

void Platform_FatalMessage(const char* title, const char* text) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  // No box in headless runs (tests, CI): it would wait for a click.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) return;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}
