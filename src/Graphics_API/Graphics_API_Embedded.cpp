#include <cstring>

#include "Graphics/Graphics_Image.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"

GraphicsTexture* Texture_CreateEmbedded(int n) {
  const uint8_t* table = Texture_EmbeddedTable();
  const size_t tableSize = Texture_EmbeddedTableSize();
  if (!table || tableSize < 4) return nullptr;
  uint32_t count;
  std::memcpy(&count, table, 4);
  // Negative numbers are refused as firmly as ones past the end.
  if (n < 0 || static_cast<uint32_t>(n) >= count || 4 + 8 * (static_cast<size_t>(n) + 1) > tableSize) return nullptr;
  uint32_t size, offset;
  std::memcpy(&size, table + 4 + 8 * n, 4);
  std::memcpy(&offset, table + 8 + 8 * n, 4);
  if (offset > tableSize || size > tableSize - offset) return nullptr;
  int w = 0, h = 0;
  uint8_t* rgba = PNG_Load(table + offset, size, &w, &h);
  if (!rgba) return nullptr;
  auto* words = static_cast<uint32_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(w) * h * 4));
  Image_RGBAToARGB(rgba, words, static_cast<size_t>(w) * h);
  PNG_Free(rgba);
  GraphicsTexture* t = GraphicsTexture_Create(w, h, words);
  MEM_FREE(words);
  return t;
}
