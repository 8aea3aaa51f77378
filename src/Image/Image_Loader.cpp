/*
 * Chooses a decoder by signature, converts pixels between RGBA bytes and ARGB words, and wraps
 * them as bitmaps. Image_DecodeBitmap runs Image_Decode, converts the result into a new TBitmap
 * and frees the decoded block. A BitmapLoader keeps its own RGBA copy and converts it afresh on
 * each GetBitmap call.
 */
#include <cstring>
#include <new>

#include "Image/Image_Bitmap.h"
#include "Image/Image_File.h"
#include "Platform/MemoryManager.h"

bool Image_SizeAllowed(int64_t width, int64_t height) {
  // The sides are tested before the product, which therefore cannot overflow. 32768 x 2048 is
  // exactly 2^26 and passes; one row more fails.
  return width > 0 && height > 0 && width <= 32768 && height <= 32768 && width * height <= (int64_t{1} << 26);
}

uint8_t* Image_Decode(const void* bytes, size_t count, int* width, int* height) {
  // The signature tests read up to b[3], so four bytes must exist.
  if (!bytes || count < 4) return nullptr;
  const auto* b = static_cast<const uint8_t*>(bytes);
  // Told by the first bytes, never by a file name; a JPEG or GIF that does
  // not decode is tried by the next decoders.
  uint8_t* pixels = nullptr;
  if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) pixels = JPEG_Decode(bytes, count, width, height);
  if (!pixels && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8')
    pixels = GIF_Decode(bytes, count, width, height);
  if (!pixels && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
    pixels = PNG_Load(bytes, count, width, height);
  return pixels;
}

TBitmap* Image_DecodeBitmap(const void* bytes, size_t count) {
  int w = 0, h = 0;
  uint8_t* pixels = Image_Decode(bytes, count, &w, &h);
  if (!pixels) return nullptr;
  TBitmap* image = nullptr;
  if (w > 0 && h > 0) {
    image = TBitmap_Create(w, h);
    Image_RGBAToARGB(pixels, image->pixels, static_cast<size_t>(w) * h);
  }
  MEM_FREE(pixels);
  return image;
}

void Image_RGBAToARGB(const uint8_t* rgba, uint32_t* out, size_t count) {
  // Shifts build the word whatever the machine's byte order: bytes 10 20 30 FF (hex) become
  // 0xFF102030.
  for (size_t i = 0; i < count; ++i, rgba += 4)
    out[i] = (uint32_t{rgba[3]} << 24) | (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
}

void Image_ARGBToRGBA(const uint32_t* argb, uint8_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i, out += 4) {
    const uint32_t p = argb[i];
    out[0] = static_cast<uint8_t>(p >> 16);
    out[1] = static_cast<uint8_t>(p >> 8);
    out[2] = static_cast<uint8_t>(p);
    out[3] = static_cast<uint8_t>(p >> 24);
  }
}

TBitmap* BitmapLoader::GetBitmap(int n) const {
  if (n != 0 || !pixels) return nullptr;
  TBitmap* b = TBitmap_Create(width, height);
  Image_RGBAToARGB(pixels, b->pixels, static_cast<size_t>(width) * height);
  return b;
}

BitmapLoader* BitmapLoader_Create(const uint8_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  // Placement new runs the member initialisers in a managed block, so the loader must be released
  // with BitmapLoader_Free, not delete.
  auto* loader = new (MEM_ALLOC(sizeof(BitmapLoader))) BitmapLoader;
  loader->width = width;
  loader->height = height;
  const size_t size = static_cast<size_t>(width) * height * 4;
  // No clearing is needed, as the copy below fills the whole block.
  loader->pixels = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(size));
  std::memcpy(loader->pixels, pixels, size);
  return loader;
}

void BitmapLoader_Free(BitmapLoader* loader) {
  if (!loader) return;
  // The pixels go first, because their pointer lives inside the loader block.
  MEM_FREE(loader->pixels);
  MEM_FREE(loader);
}
