#pragma once
// Device textures and the texture table. Pixels are 32-bit words with alpha
// on top, then red, green, blue (bytes blue, green, red, alpha), rows
// top-down; a texture's row 0 is v = 0.
#include <cstddef>
#include <cstdint>
#include "Platform/Platform_AreaState.h"

class CBitmap32;

// A texture on the device.
struct GraphicsTexture {
  uint32_t name = 0;  // the GL texture
  int width = 0;
  int height = 0;
  // Set while the pixels are still to come (a texture page decoding on a
  // worker): called once, when the texture is first bound, read, copied or
  // written, to make the GL texture (GraphicsTexture_Fill).
  void (*make)(GraphicsTexture* texture) = nullptr;
};

enum TextureFormat { TEXTURE_FORMAT_BGRA8 = 21 };

// The record of a texture-table slot in use; it stays where it is until
// the slot is freed.
struct TextureEntry {
  static void* operator new(size_t size);
  static void operator delete(void* block);
  TextureEntry() = default;
  ~TextureEntry();  // frees the system copy
  TextureEntry(const TextureEntry&) = delete;
  TextureEntry& operator=(const TextureEntry&) = delete;

  GraphicsTexture* texture = nullptr;  // the device texture
  int width = 0;                       // the device texture's size
  int height = 0;
  float uScale = 1.0f;  // 1 / width: pixel positions to u
  float vScale = 1.0f;  // 1 / height
  // width - 1 in bits 0-12 and height - 1 in bits 13-25.
  uint32_t sizeWord = 0;
  int usedWidth = 0;  // the size the texture was asked for (<= the device size)
  int usedHeight = 0;
  int format = TEXTURE_FORMAT_BGRA8;
  // Blank textures keep a system copy (width x height words) that the caller
  // writes and uploads with Texture_UpdateRect.
  uint32_t* systemCopy = nullptr;
};

// The largest side the system makes.
int Texture_GetMaxSize();

// --- Device textures ---------------------------------------------------------------
// A new device texture; pixels may be null (cleared to 0). Null when the size
// is not 1..max or the device cannot make it.
GraphicsTexture* GraphicsTexture_Create(int width, int height, const void* pixels);
// A device texture of that size whose GL texture is made later, by make, when
// it is first needed (see GraphicsTexture::make). Null when the size is not
// 1..max or there is no device.
GraphicsTexture* GraphicsTexture_CreateLater(int width, int height, void (*make)(GraphicsTexture*));
// Runs a texture's pending make; true when it has a GL texture afterwards.
inline bool GraphicsTexture_Ready(GraphicsTexture* texture) {
  if (!texture) return false;
  if (void (*make)(GraphicsTexture*) = texture->make) {
    texture->make = nullptr;
    make(texture);
  }
  return texture->name != 0;
}
// For a make: the GL texture of a texture made later, from width x height
// pixels (null: cleared to 0). False when the device cannot make it.
bool GraphicsTexture_Fill(GraphicsTexture* texture, const void* pixels);
// Uploads a rectangle (pitch in pixels); false when it is outside the texture.
bool GraphicsTexture_Upload(GraphicsTexture* texture, int x, int y, int width, int height,
                            const uint32_t* pixels, int pitch);
// Releases a device texture, first dropping it from the batch, the stages and
// the render targets.
void Texture_Destroy(GraphicsTexture* texture);

// --- The table ---------------------------------------------------------------------------
int Texture_TableSize();
bool Texture_Exists(int index);
TextureEntry* Texture_GetEntry(int index);  // null when not in use
GraphicsTexture* Texture_GetDeviceTexture(int index);
// The used fraction of the device texture: the texture's own size over its
// device size; 1 when the index is not in use.
float Texture_GetTexelWidthScale(int index);
float Texture_GetTexelHeightScale(int index);
void Texture_Preload(int index);
void Texture_SetPriority(int index, int priority);
// Releases the entry's device texture and frees the slot.
void Texture_Free(int index);
void Texture_FreeAll();

// -1 for a null bitmap or when the device texture cannot be made.
int Texture_CreateFromBitmap(const CBitmap32* bitmap);
// byteCount must cover width x height pixels; -1 otherwise.
int Texture_CreateFromPixels(int width, int height, const void* pixels, size_t byteCount);
// flags 0: the device texture is the next power of two at least as large.
// The record (optional) gives the format, the real size and the system copy.
int Texture_CreateBlank(int width, int height, int flags, TextureEntry** record);
bool Texture_UpdateRect(TextureEntry* record, int x, int y, int width, int height);
// A new index for an existing device texture of that size (the entry owns it).
int Texture_Add(GraphicsTexture* texture, int width, int height);

// Binds a device texture to sampler stage 0..8 (null clears it); flushes first
// when it changes.
void Texture_SetStage(int stage, GraphicsTexture* texture);
GraphicsTexture* Texture_GetStage(int stage);
// The stage the batch binds its texture on (0 unless a shader moves it).
struct GraphicsBaseStage {
  int stage = 0;
  bool operator==(const GraphicsBaseStage&) const = default;
};
extern AreaState<GraphicsBaseStage, "Graphics_API"> Graphics_BaseStageKept;
inline constexpr const int& Graphics_BaseTextureStage = Graphics_BaseStageKept->stage;

// --- Texture arguments ---------------------------------------------------------------------
// What scripts hand around: up to 16,384 a texture index, above that the
// address of a TPageEntry, -1 none.
using TextureArgument = intptr_t;
constexpr TextureArgument TEXTURE_ARGUMENT_MAX_INDEX = 16384;
struct TPageEntry;
// The page entry of an argument, or null when it is an index, none, or a
// number above the index range that is no registered page entry
// (TPage_IsRegistered, Graphics_API_TexturePages.h).
TPageEntry* TextureArgument_GetPage(TextureArgument arg);
// The table index an argument names (the page's texture for a page), -1 none
// (also for an unregistered handle).
int TextureArgument_GetIndex(TextureArgument arg);
GraphicsTexture* TextureArgument_GetDeviceTexture(TextureArgument arg);

// --- Built-in images ----------------------------------------------------------------------
// The table of built-in images: a count followed by (size, offset from the
// table's start) pairs of 32-bit words. 0-14 are 64 x 64 images (1-14 the
// particle shapes), 15 the 256 x 128 image of the default font, 16 a
// 1024 x 1024 image; all PNG.
const uint8_t* Texture_EmbeddedTable();
size_t Texture_EmbeddedTableSize();
// A new device texture of built-in image n, decoded when first used; null when
// n is outside the table.
GraphicsTexture* Texture_CreateEmbedded(int n);
// The default font's glyph table: x, y, width, height per code 32..136.
extern const uint8_t Texture_EmbeddedFontGlyphs[105][4];
