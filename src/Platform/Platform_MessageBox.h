#pragma once
// The system's message box over SDL, and whether a display is there at all.
#include <cstddef>

// False in headless runs: the offscreen or dummy video driver, or neither
// DISPLAY nor WAYLAND_DISPLAY set. Nothing may wait for a person then.
bool Platform_HasDisplay();

enum PlatformBoxIcon { PLATFORM_BOX_INFORMATION, PLATFORM_BOX_WARNING, PLATFORM_BOX_ERROR };

// True when the system box can draw every character of the text: on X11 it
// draws with the server's core fonts, which rarely carry more than Latin
// letters, so other scripts (Japanese) are left to the runner's own box.
bool Platform_SystemBoxCanShow(const char* utf8);

// Shows a modal system box with the buttons laid out left to right; Enter
// presses defaultButton, Escape cancelButton (-1: none). The index of the
// button pressed, or -1 when no box could be shown.
int Platform_SystemBox(const char* caption, const char* text, const char* const* buttons, int count,
                       int defaultButton, int cancelButton, PlatformBoxIcon icon);
