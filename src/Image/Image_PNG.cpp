// PNG through libpng's regular reader with explicit transforms, so pixels
// come out as stored: palettes, low-bit grey and tRNS transparency are
// expanded to 8-bit channels with alpha, 16-bit channels keep their top
// byte, grey is copied into red, green and blue, and an opaque alpha is
// added where the image has none. No gamma or colour-space chunk (gAMA,
// cHRM, sRGB, iCCP) changes a value: no gamma transform is ever set.
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Image/Image_File.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_FileRoad.h"

namespace {
struct Source {
  const uint8_t* bytes;
  size_t count, at;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (n > s->count - s->at) png_error(png, "the image data ends early");
  std::memcpy(out, s->bytes + s->at, n);
  s->at += n;
}

void Quiet(png_structp, png_const_charp) {}

// Decodes into 4-byte pixels, bytes red, green, blue, alpha (bgr false) or
// blue, green, red, alpha (bgr true). Null for a damaged or too large image.
void* Load(const void* bytes, size_t count, bool bgr, int* width, int* height) {
  if (!bytes || count < 8 || png_sig_cmp(static_cast<png_const_bytep>(bytes), 0, 8) != 0) return nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, Quiet);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  Source source{static_cast<const uint8_t*>(bytes), count, 0};
  uint8_t* volatile pixels = nullptr;
  png_bytep* volatile rows = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    MEM_FREE(pixels);
    MEM_FREE(rows);
    return nullptr;
  }
  png_set_read_fn(png, &source, ReadBytes);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  if (!Image_SizeAllowed(w, h)) png_error(png, "the image is too large");
  png_set_expand(png);    // palettes, low-bit grey and tRNS to 8-bit channels with alpha
  png_set_strip_16(png);  // 16-bit channels keep their top byte
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  if (bgr) png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row size");
  pixels = static_cast<uint8_t*>(MEM_ALLOC(size_t(w) * h * 4));
  rows = static_cast<png_bytep*>(MEM_ALLOC(sizeof(png_bytep) * h));
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + size_t(y) * w * 4;
  png_read_image(png, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  MEM_FREE(rows);
  if (width) *width = int(w);
  if (height) *height = int(h);
  return pixels;
}
}  // namespace

uint8_t* PNG_Load(const void* bytes, size_t count, int* width, int* height) {
  return static_cast<uint8_t*>(Load(bytes, count, false, width, height));
}

uint32_t* PNG_LoadARGB(const void* bytes, size_t count, int* width, int* height) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "bytes blue, green, red, alpha are the word ARGB");
  return static_cast<uint32_t*>(Load(bytes, count, true, width, height));
}

void PNG_Free(void* pixels) { MEM_FREE(pixels); }

bool PNG_ReadSize(const void* bytes, size_t count, int* width, int* height) {
  // The signature, then the IHDR chunk: length 13, type, width, height.
  const auto* b = static_cast<const uint8_t*>(bytes);
  if (!b || count < 33 || png_sig_cmp(b, 0, 8) != 0 || std::memcmp(b + 8, "\0\0\0\x0dIHDR", 8) != 0) return false;
  const uint32_t w = png_get_uint_32(b + 16), h = png_get_uint_32(b + 20);
  if (w < 1 || h < 1 || !Image_SizeAllowed(w, h)) return false;
  *width = int(w);
  *height = int(h);
  return true;
}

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

// Encoded in memory and written by the file road, so a failed write leaves
// the old picture whole.
bool write_png_file(const char* fileName, const void* pixels, int width, int height) {
  if (!fileName || !*fileName) return false;
  std::string full = fileName;
  if (full[0] != '/') {
    char* cwd = getcwd(nullptr, 0);
    full = std::string(cwd ? cwd : "") + "/" + full;
    std::free(cwd);
  }
  size_t size = 0;
  uint8_t* png = PNG_Encode(pixels, width, height, &size);
  if (!png) return false;
  const bool ok = FileRoad_Write(FileRoad_Lexical(full), "", png, size, 0, nullptr);
  MEM_FREE(png);
  return ok;
}

uint8_t* PNG_Encode(const void* pixels, int width, int height, size_t* outSize) {
  png_image image;
  if (!pixels || !FillImage(&image, width, height)) return nullptr;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) return nullptr;
  auto* out = static_cast<uint8_t*>(MEM_ALLOC(size));
  if (!png_image_write_to_memory(&image, out, &size, 0, pixels, 0, nullptr)) {
    MEM_FREE(out);
    return nullptr;
  }
  if (outSize) *outSize = size;
  return out;
}
