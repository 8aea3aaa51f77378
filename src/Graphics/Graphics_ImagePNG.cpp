// PNG through libpng's simplified interface, which folds palettes, grey,
// 16-bit channels and tRNS transparency into plain RGBA.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "Graphics/Graphics_Image.h"
#include "Platform/MemoryManager.h"

namespace {
// Decodes into 4-byte pixels of the given byte order.
void* Load(const void* bytes, size_t count, png_uint_32 format, int* width, int* height) {
  // A PNG signature is eight bytes long, so shorter input cannot be a PNG and is refused before
  // libpng sees it.
  if (!bytes || count < 8) return nullptr;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, count)) return nullptr;
  // Set after the begin call, which stores the file's own format here; finishing the read then
  // converts to this one.
  image.format = format;
  // Checked before the allocation, so the dimensions a header claims cannot alone cause a huge
  // request. Each early exit from here on must release libpng's read state.
  if (!Image_SizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    return nullptr;
  }
  // The size follows from image.format, set above: 10 x 5 pixels of 4 bytes take 200 bytes.
  void* pixels = MEM_ALLOC(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
    png_image_free(&image);
    MEM_FREE(pixels);
    return nullptr;
  }
  // The size is written only on success; a failed load leaves the caller's variables alone.
  if (width) *width = static_cast<int>(image.width);
  if (height) *height = static_cast<int>(image.height);
  return pixels;
}
}  // namespace

uint8_t* PNG_Load(const void* bytes, size_t count, int* width, int* height) {
  return static_cast<uint8_t*>(Load(bytes, count, PNG_FORMAT_RGBA, width, height));
}

uint32_t* PNG_LoadARGB(const void* bytes, size_t count, int* width, int* height) {
  // Blue 11, green 22, red 33, alpha FF in memory read as the word 0xFF332211.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "bytes blue, green, red, alpha are the word ARGB");
  return static_cast<uint32_t*>(Load(bytes, count, PNG_FORMAT_BGRA, width, height));
}

void PNG_Free(void* pixels) { MEM_FREE(pixels); }

namespace {
bool FillImage(png_image* image, int width, int height) {
  std::memset(image, 0, sizeof *image);
  image->version = PNG_IMAGE_VERSION;
  image->width = static_cast<png_uint_32>(width);
  image->height = static_cast<png_uint_32>(height);
  image->format = PNG_FORMAT_RGBA;
  return width > 0 && height > 0;
}
}  // namespace

bool write_png_file(const char* fileName, const void* pixels, int width, int height) {
  png_image image;
  if (!fileName || !pixels || !FillImage(&image, width, height)) return false;
  FILE* f = std::fopen(fileName, "wb");
  if (!f) return false;
  const bool ok = png_image_write_to_stdio(&image, f, 0, pixels, 0, nullptr) != 0;
  // Buffered bytes may reach the disk only here, so a failed close fails the save too.
  const bool closed = std::fclose(f) == 0;
  return ok && closed;
}

uint8_t* PNG_Encode(const void* pixels, int width, int height, size_t* outSize) {
  png_image image;
  if (!pixels || !FillImage(&image, width, height)) return nullptr;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only measures, leaving the byte count in size for the allocation;
  // the second call writes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) return nullptr;
  auto* out = static_cast<uint8_t*>(MEM_ALLOC(size));
  if (!png_image_write_to_memory(&image, out, &size, 0, pixels, 0, nullptr)) {
    MEM_FREE(out);
    return nullptr;
  }
  if (outSize) *outSize = size;
  return out;
}
