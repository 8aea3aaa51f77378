#include "Platform/Platform_MessageBox.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/Platform_Window.h"

bool Platform_HasDisplay() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0)) return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

uint32_t Platform_SystemBoxLastCharacterFor(const char* driver) {
  // Wayland's box is the desktop's own dialog program, which draws any text
  // with the desktop's fonts.
  if (driver && SDL_strcasecmp(driver, "wayland") == 0) return UINT32_MAX;
  // X11's box draws with whatever core font the server matches, which may
  // draw even plain ASCII as other glyphs ("[" as "("): no text is trusted
  // to it.
  return 0;
}

uint32_t Platform_SystemBoxLastCharacter() {
  return Platform_SystemBoxLastCharacterFor(SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr);
}

int Platform_SystemBox(const char* caption, const char* text, const char* const* buttons, int count,
                       int defaultButton, int cancelButton, PlatformBoxIcon icon) {
  if (!Platform_HasDisplay() || count <= 0) return -1;
  std::vector<SDL_MessageBoxButtonData> data(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    data[size_t(i)].buttonid = i;
    data[size_t(i)].text = buttons[i];
    data[size_t(i)].flags = 0;
    if (i == defaultButton) data[size_t(i)].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i == cancelButton) data[size_t(i)].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  }
  const Uint32 kinds[] = {SDL_MESSAGEBOX_INFORMATION, SDL_MESSAGEBOX_WARNING, SDL_MESSAGEBOX_ERROR};
  SDL_MessageBoxData box{};
  box.flags = kinds[icon] | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.title = caption ? caption : "";
  box.message = text ? text : "";
  box.numbuttons = count;
  box.buttons = data.data();
  int pressed = -1;
  Window_AwaitDriver();
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    std::fprintf(stderr, "The system message box cannot be shown: %s\n", SDL_GetError());
    return -1;
  }
  // Closing the box without a button counts as its cancel button.
  if (pressed < 0) pressed = cancelButton >= 0 ? cancelButton : defaultButton;
  return pressed;
}
