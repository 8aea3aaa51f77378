#include "Graphics/Graphics_DrawTexture.h"

#include <cstring>

#include "Graphics_API/Graphics_API_TPage.h"
#include "Platform/MemoryManager.h"

namespace {
struct Run {
  uintptr_t begin;  // address of the first entry
  int count;
};

// Runs in order of their first entry.
struct Registry {
  Run* runs = nullptr;
  int count = 0;
  int capacity = 0;
};
Registry g_registry;

// The position of the first run that begins after address.
int UpperBound(uintptr_t address) {
  int lo = 0, hi = g_registry.count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (g_registry.runs[mid].begin <= address) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}
}  // namespace

void TextureHandle_Register(const TPageEntry* first, int count) {
  if (!first || count <= 0) return;
  const auto begin = reinterpret_cast<uintptr_t>(first);
  if (g_registry.count == g_registry.capacity) {
    g_registry.capacity = g_registry.capacity ? g_registry.capacity * 2 : 64;
    MEM_SETLENGTH(&g_registry.runs, sizeof(Run) * static_cast<size_t>(g_registry.capacity));
  }
  // Owners usually register in address order: the new run goes last.
  const int at = UpperBound(begin);
  std::memmove(&g_registry.runs[at + 1], &g_registry.runs[at], sizeof(Run) * static_cast<size_t>(g_registry.count - at));
  g_registry.runs[at] = Run{begin, count};
  ++g_registry.count;
}

void TextureHandle_Unregister(const TPageEntry* first) {
  const auto begin = reinterpret_cast<uintptr_t>(first);
  const int at = UpperBound(begin) - 1;
  if (at < 0 || g_registry.runs[at].begin != begin) return;
  std::memmove(&g_registry.runs[at], &g_registry.runs[at + 1],
               sizeof(Run) * static_cast<size_t>(g_registry.count - at - 1));
  --g_registry.count;
}

void TextureHandle_Clear() {
  MEM_FREE(g_registry.runs);
  g_registry = Registry{};
}

const TPageEntry* TextureHandle_GetEntry(TextureArgument value) {
  if (value >= -1 && value <= TEXTURE_ARGUMENT_MAX_INDEX) return nullptr;
  const auto address = static_cast<uintptr_t>(value);
  const int at = UpperBound(address) - 1;
  if (at < 0) return nullptr;
  const Run& r = g_registry.runs[at];
  const uintptr_t offset = address - r.begin;
  if (offset % sizeof(TPageEntry) != 0 || offset / sizeof(TPageEntry) >= static_cast<uintptr_t>(r.count))
    return nullptr;
  return reinterpret_cast<const TPageEntry*>(address);
}

void TextureHandle_GetUVs(const TPageEntry* entry, double uvs[4]) {
  const TextureEntry* page = entry ? Texture_GetEntry(entry->tp) : nullptr;
  if (!page || page->width <= 0 || page->height <= 0) {
    uvs[0] = uvs[1] = 0.0;
    uvs[2] = uvs[3] = 1.0;
    return;
  }
  // The reciprocals are single floats before they multiply.
  const float rw = 1.0f / static_cast<float>(page->width), rh = 1.0f / static_cast<float>(page->height);
  uvs[0] = static_cast<float>(entry->x) * rw;
  uvs[1] = static_cast<float>(entry->y) * rh;
  uvs[2] = static_cast<float>(entry->x + entry->cropWidth) * rw;
  uvs[3] = static_cast<float>(entry->y + entry->cropHeight) * rh;
}
