/*
 * Converts ARGB pixels to RGBA bytes, encodes them as a PNG in memory and passes that to the
 * save-area writer, freeing each buffer after its last use.
 */
#include "Function/Function_Display_Png.h"

#include <cstddef>

#include "Image/Image_File.h"
#include "IO/LoadSave.h"
#include "Platform/MemoryManager.h"

bool Function_SavePixelsPNG(const char* name, const uint32_t* pixels, int width, int height, bool opaque) {
  if (!name || !*name || !pixels || width < 1 || height < 1) return false;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* rgba = static_cast<uint8_t*>(MEM_ALLOC(count * 4));
  Image_ARGBToRGBA(pixels, rgba, count);
  if (opaque)
    for (size_t i = 0; i < count; ++i) rgba[i * 4 + 3] = 255;
  size_t size = 0;
  uint8_t* png = PNG_Encode(rgba, width, height, &size);
  // Freed before png is checked, so the failure return does not leak it.
  MEM_FREE(rgba);
  if (!png) return false;
  const bool written = LoadSave_WriteSaveFile(name, png, size);
  MEM_FREE(png);
  return written;
}
