#pragma once
// The system's message box over SDL, and whether a display is there at all.
#include <cstddef>
#include <cstdint>

// False in headless runs: the offscreen or dummy video driver, or neither
// DISPLAY nor WAYLAND_DISPLAY set. Nothing may wait for a person then.
bool Platform_HasDisplay();

enum PlatformBoxIcon { PLATFORM_BOX_INFORMATION, PLATFORM_BOX_WARNING, PLATFORM_BOX_ERROR };

// The highest character code the system box draws as written, for the
// current video driver (Platform_SystemBoxLastCharacterFor names one):
// UINT32_MAX on Wayland, whose box is the desktop's dialog program; 0, no
// text at all, on X11, whose box draws with the server's core fonts, which
// substitute glyphs as the machine's fonts go (even "[" and "]"), so every
// dialog there goes to the runner's own box and looks the same on every run.
uint32_t Platform_SystemBoxLastCharacter();
uint32_t Platform_SystemBoxLastCharacterFor(const char* driver);

// Shows a modal system box with the buttons laid out left to right; Enter
// presses defaultButton, Escape cancelButton (-1: none). The index of the
// button pressed, or -1 when no box could be shown.
int Platform_SystemBox(const char* caption, const char* text, const char* const* buttons, int count,
                       int defaultButton, int cancelButton, PlatformBoxIcon icon);
