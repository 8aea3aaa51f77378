#pragma once
// Image files the built-ins write: the screen, surfaces, sprites and
// backgrounds saved as PNG.
#include <cstdint>

// Writes width x height 32-bit pixels (alpha on top, then red, green, blue)
// as an 8-bit RGBA PNG file, every alpha made 255 when opaque is set. The
// name goes through the save-area rules (LoadSave_WriteSaveFile), which keep
// it inside the save area; false when it is refused or cannot be written.
bool Function_SavePixelsPNG(const char* name, const uint32_t* pixels, int width, int height, bool opaque);
