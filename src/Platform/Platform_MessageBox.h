#pragma once
// The system's message box over SDL, and whether a display is there at all.
#include <cstddef>
#include <cstdint>

// False in headless runs: the offscreen or dummy video driver, or neither
// DISPLAY nor WAYLAND_DISPLAY set. Nothing may wait for a person then.
bool Platform_HasDisplay();

enum PlatformBoxIcon { PLATFORM_BOX_INFORMATION, PLATFORM_BOX_WARNING, PLATFORM_BOX_ERROR };

// The highest character code the system box can draw: on X11 it draws with
// the server's core fonts, which rarely carry more than Latin letters
// (U+024F), so texts of other scripts (Japanese) are left to the runner's own
// box; UINT32_MAX when it draws any text.
uint32_t Platform_SystemBoxLastCharacter();

// Shows a modal system box with the buttons laid out left to right; Enter
// presses defaultButton, Escape cancelButton (-1: none). The index of the
// button pressed, or -1 when no box could be shown.
int Platform_SystemBox(const char* caption, const char* text, const char* const* buttons, int count,
                       int defaultButton, int cancelButton, PlatformBoxIcon icon);
