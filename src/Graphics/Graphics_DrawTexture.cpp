/*
 * Turns a texture value into the rectangle its image covers on its texture, falling back to the
 * full 0..1 range.
 */
#include "Graphics/Graphics_DrawTexture.h"

#include "Graphics_API/Graphics_API_TPage.h"

void Draw_TextureUVs(TextureArgument value, double uvs[4]) {
  uvs[0] = uvs[1] = 0.0;
  uvs[2] = uvs[3] = 1.0;
  // As unsigned, -1 is the largest value and passes this test, so its fallback comes from the page
  // lookup below.
  if (static_cast<uint64_t>(value) <= static_cast<uint64_t>(Texture_TableSize())) return;
  const TPageEntry* entry = TextureArgument_GetPage(value);
  const TextureEntry* page = entry ? Texture_GetEntry(entry->tp) : nullptr;
  if (!page || page->width <= 0 || page->height <= 0) return;
  const float rw = 1.0f / static_cast<float>(page->width), rh = 1.0f / static_cast<float>(page->height);
  uvs[0] = static_cast<float>(entry->x) * rw;
  uvs[1] = static_cast<float>(entry->y) * rh;
  uvs[2] = static_cast<float>(entry->x + entry->cropWidth) * rw;
  uvs[3] = static_cast<float>(entry->y + entry->cropHeight) * rh;
}
