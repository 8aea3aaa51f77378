#pragma once
// Image file decoding and PNG writing. Decoded pixels are managed blocks of
// width x height pixels, bytes red, green, blue, alpha, rows top-down; free
// them with PNG_Free (or MemoryManager_Free).
#include <cstddef>
#include <cstdint>

struct TBitmap;

// The largest image any decoder makes: 32,768 pixels a side and 2^26 pixels
// (256 MB) in all; a file that claims more decodes as nothing, before any
// pixel block is made.
bool Image_SizeAllowed(int64_t width, int64_t height);

uint8_t* PNG_Load(const void* bytes, size_t count, int* width, int* height);
// The same decoded straight to 32-bit words with alpha on top, the layout
// textures take, with no second block to convert through.
uint32_t* PNG_LoadARGB(const void* bytes, size_t count, int* width, int* height);
void PNG_Free(void* pixels);
// The size a PNG's header gives, without decoding; false when the bytes do
// not start as a PNG does or the size is not allowed.
bool PNG_ReadSize(const void* bytes, size_t count, int* width, int* height);
// JPEG pixels are opaque.
uint8_t* JPEG_Decode(const void* bytes, size_t count, int* width, int* height);
// The first image on the GIF's logical screen; the transparent index and the
// screen outside the image give alpha 0.
uint8_t* GIF_Decode(const void* bytes, size_t count, int* width, int* height);
// Decodes by the first bytes: FF D8 FF as JPEG, "GIF8" as GIF, 89 "PNG" as
// PNG, each tried in that order when its signature matches; null when none
// decodes.
uint8_t* Image_Decode(const void* bytes, size_t count, int* width, int* height);
// The same as a new 32-bit TBitmap (alpha on top); null when nothing decodes.
TBitmap* Image_DecodeBitmap(const void* bytes, size_t count);

// Writes width x height pixels (bytes red, green, blue, alpha) as an 8-bit RGBA
// PNG file; false when the file cannot be written.
bool write_png_file(const char* fileName, const void* pixels, int width, int height);
// The same into a new managed block; null on failure.
uint8_t* PNG_Encode(const void* pixels, int width, int height, size_t* outSize);

// Bytes red, green, blue, alpha to 32-bit words with alpha on top (and back).
void Image_RGBAToARGB(const uint8_t* rgba, uint32_t* out, size_t count);
void Image_ARGBToRGBA(const uint32_t* argb, uint8_t* out, size_t count);

// An image loader over decoded pixels holding one image.
class BitmapLoader {
 public:
  int GetCount() const { return 1; }
  // A new 32-bit TBitmap of image n (only 0 exists); null otherwise.
  TBitmap* GetBitmap(int n) const;
  int width = 0;
  int height = 0;
  uint8_t* pixels = nullptr;  // a copy, bytes red, green, blue, alpha
};
// Copies the pixels; null when they are null or the size is not positive.
BitmapLoader* BitmapLoader_Create(const uint8_t* pixels, int width, int height);
void BitmapLoader_Free(BitmapLoader* loader);
