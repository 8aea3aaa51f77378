#include <array>
#include <cstring>
#include <utility>

#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"

namespace {
// Where built-in image n lies in the table; false when it does not.
bool Find(int n, const uint8_t** png, uint32_t* size) {
  const uint8_t* table = Texture_EmbeddedTable();
  const size_t tableSize = Texture_EmbeddedTableSize();
  if (!table || tableSize < 4) return false;
  uint32_t count;
  std::memcpy(&count, table, 4);
  // Negative numbers are refused as firmly as ones past the end.
  if (n < 0 || static_cast<uint32_t>(n) >= count || 4 + 8 * (static_cast<size_t>(n) + 1) > tableSize) return false;
  uint32_t offset;
  std::memcpy(size, table + 4 + 8 * n, 4);
  std::memcpy(&offset, table + 8 + 8 * n, 4);
  if (offset > tableSize || *size > tableSize - offset) return false;
  *png = table + offset;
  return true;
}

// Image n's pixels as texture words; null when it does not decode at the size.
uint32_t* Decode(int n, int* width, int* height) {
  const uint8_t* png = nullptr;
  uint32_t size = 0;
  uint8_t* rgba = Find(n, &png, &size) ? PNG_Load(png, size, width, height) : nullptr;
  if (!rgba) return nullptr;
  auto* words = static_cast<uint32_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(*width) * *height * 4));
  Image_RGBAToARGB(rgba, words, static_cast<size_t>(*width) * *height);
  PNG_Free(rgba);
  return words;
}

// A texture's make for each image number: the image is decoded when the
// texture is first used, so the start-up decodes no particle shape or
// overlay font that the game does not draw.
// An image that does not decode reads as opaque white, as drawing with no
// texture would.
template <int N>
void MakeImage(GraphicsTexture* texture) {
  int w = 0, h = 0;
  uint32_t* words = Decode(N, &w, &h);
  if (!words || w != texture->width || h != texture->height) {
    MEM_FREE(words);
    const size_t count = static_cast<size_t>(texture->width) * texture->height;
    words = static_cast<uint32_t*>(MEM_ALLOC_NOCLEAR(count * 4));
    for (size_t i = 0; i < count; ++i) words[i] = 0xFFFFFFFFu;
  }
  GraphicsTexture_Fill(texture, words);
  MEM_FREE(words);
}

template <int... N>
constexpr auto MakeTable(std::integer_sequence<int, N...>) {
  return std::array<void (*)(GraphicsTexture*), sizeof...(N)>{MakeImage<N>...};
}
constexpr auto kMakes = MakeTable(std::make_integer_sequence<int, 32>());
}  // namespace

GraphicsTexture* Texture_CreateEmbedded(int n) {
  const uint8_t* png = nullptr;
  uint32_t size = 0;
  int w = 0, h = 0;
  if (!Find(n, &png, &size)) return nullptr;
  if (n < int(kMakes.size()) && PNG_ReadSize(png, size, &w, &h)) return GraphicsTexture_CreateLater(w, h, kMakes[n]);
  uint32_t* words = Decode(n, &w, &h);
  if (!words) return nullptr;
  GraphicsTexture* t = GraphicsTexture_Create(w, h, words);
  MEM_FREE(words);
  return t;
}
