// libFuzzer target: arbitrary bytes through the image decoders (JPEG, GIF,
// PNG, chosen by signature). Whatever decodes must be a whole block of
// width x height pixels; every byte of it is read, so that a pixel the
// decoder never wrote shows under the memory checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Image/Image_File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  uint8_t* pixels = Image_Decode(data, size, &w, &h);
  if (!pixels) return 0;
  if (w <= 0 || h <= 0 || !Image_SizeAllowed(w, h)) std::abort();
  uint32_t sum = 0;
  for (size_t i = 0; i < size_t(w) * size_t(h) * 4; ++i) sum += pixels[i];
  if (sum == 0xFFFFFFFFu) std::abort();  // keeps the reads
  PNG_Free(pixels);
  return 0;
}
