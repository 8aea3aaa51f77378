#include "Platform/Platform_Fatal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "Platform/Platform_MessageBox.h"

void Platform_FatalMessage(const char* title, const char* text) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  // No box in headless runs (tests, CI): it would wait for a click.
  if (!Platform_HasDisplay()) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}
