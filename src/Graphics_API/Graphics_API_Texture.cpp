/*
 * Keeps the table that gives device textures their integer indices, and the record of which
 * texture each sampler stage holds. Creation makes a GraphicsTexture first and then gives it a
 * slot, releasing it again if no index is left. A texture may also get its GL name later, through
 * its make callback. Destroying one clears every reference to it here before the GL texture and
 * the struct go. Script arguments are resolved at the end: small numbers are table indices, larger
 * ones are addresses of registered page entries whose tp holds the index.
 */
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API/Graphics_API_Own.h"

#include <cstring>
#include <new>

#include "Base/Base_ResourceTable.h"
#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Platform/MemoryManager.h"

AreaState<GraphicsBaseStage, "Graphics_API"> Graphics_BaseStageKept;

namespace {
constexpr int kMaxSize = 4096;
constexpr int kStages = 9;

// Slots are handed out again, lowest free first: this area fills the
// table's empty slots itself.
struct Kept {
  ResourceTable<TextureEntry> table;
  GraphicsTexture* stages[kStages] = {};
  // The last non-null texture bound on any stage, compared only to count switches; binding null
  // leaves it alone.
  GraphicsTexture* lastSet = nullptr;
};
Kept kept;

int NextPowerOfTwo(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// The lowest free slot, the table growing when all are taken (64 slots,
// then twice as many each time). Indices stay at or below the largest value
// a texture argument reads as an index.
int FreeSlot() {
  const int free = kept.table.LowestEmpty();
  if (free >= 0) return free;
  const int count = kept.table.Count();
  if (count > TEXTURE_ARGUMENT_MAX_INDEX) return -1;
  const int grown = count == 0 ? 64 : count * 2;
  // The last growth is cut short: 16384 slots would double to 32768 but become 16385, so the
  // highest index is 16384. The next call with a full table gives -1.
  const int newCount = grown > TEXTURE_ARGUMENT_MAX_INDEX + 1 ? TEXTURE_ARGUMENT_MAX_INDEX + 1 : grown;
  kept.table.AppendEmpty(newCount - count);
  return count;
}

// On -1 the texture has not been taken over and the caller must still release it. The used size
// may be smaller than the device size, which the scales and sizeWord are built from.
int AddEntry(GraphicsTexture* texture, int usedWidth, int usedHeight) {
  const int slot = FreeSlot();
  if (slot < 0) return -1;
  TextureEntry* e = kept.table.Put(slot, new TextureEntry);
  e->texture = texture;
  e->width = texture->width;
  e->height = texture->height;
  e->uScale = 1.0f / static_cast<float>(texture->width);
  e->vScale = 1.0f / static_cast<float>(texture->height);
  // For 256 x 128 this is 255 | (127 << 13) = 1040639. Sides up to 4096 give at most 4095, which
  // fits the 13-bit fields.
  e->sizeWord = static_cast<uint32_t>(texture->width - 1) | (static_cast<uint32_t>(texture->height - 1) << 13);
  e->usedWidth = usedWidth;
  e->usedHeight = usedHeight;
  e->format = TEXTURE_FORMAT_BGRA8;
  return slot;
}

// Clears no references, so it suits only a texture that nothing holds yet or one Texture_Destroy
// has already detached.
void ReleaseDevice(GraphicsTexture* texture) {
  if (!texture) return;
  GLTexture_Delete(texture->name);
  MEM_FREE(texture);
}
}  // namespace

int Texture_GetMaxSize() { return kMaxSize; }

GraphicsTexture* GraphicsTexture_Create(int width, int height, const void* pixels) {
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize || !Graphics_DeviceExists) return nullptr;
  const uint32_t name = GLTexture_Create(width, height, pixels);
  if (!name) return nullptr;
  auto* t = new (MEM_ALLOC(sizeof(GraphicsTexture))) GraphicsTexture;
  t->name = name;
  t->width = width;
  t->height = height;
  return t;
}

// The name stays 0 until GraphicsTexture_Ready runs make, but the size is known at once, so a
// table entry can be filled in before any pixels exist.
GraphicsTexture* GraphicsTexture_CreateLater(int width, int height, void (*make)(GraphicsTexture*)) {
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize || !Graphics_DeviceExists || !make)
    return nullptr;
  auto* t = new (MEM_ALLOC(sizeof(GraphicsTexture))) GraphicsTexture;
  t->width = width;
  t->height = height;
  t->make = make;
  return t;
}

bool GraphicsTexture_Fill(GraphicsTexture* texture, const void* pixels) {
  // A texture that already has a name is refused, since a second GL texture would overwrite the
  // only record of the first.
  if (!texture || texture->name) return false;
  texture->name = GLTexture_Create(texture->width, texture->height, pixels);
  return texture->name != 0;
}

bool GraphicsTexture_Upload(GraphicsTexture* texture, int x, int y, int width, int height, const uint32_t* pixels,
                            int pitch) {
  // A pending make must run first: there is no GL texture to write to before it, and run later it
  // would replace the uploaded pixels. Null is accepted here and rejected below.
  GraphicsTexture_Ready(texture);
  if (!texture || !pixels || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > texture->width ||
      y + height > texture->height)
    return false;
  VertexBatch_ForgetTexture(texture);  // batched quads must see the old pixels
  return GLTexture_Upload(texture->name, x, y, width, height, pixels, pitch);
}

void Texture_Destroy(GraphicsTexture* texture) {
  if (!texture) return;
  VertexBatch_ForgetTexture(texture);
  for (int s = 0; s < kStages; ++s)
    if (kept.stages[s] == texture) {
      kept.stages[s] = nullptr;
      GLDevice_BindTexture(s, nullptr);
    }
  if (kept.lastSet == texture) kept.lastSet = nullptr;
  for (int slot = 3; slot >= 0; --slot)
    if (RenderTarget_Get(slot) == texture) RenderTarget_Set(slot, nullptr);
  // Goes through the whole table, because Texture_Add lets several entries name the same texture;
  // stopping at the first would leave the others with a freed pointer.
  for (int i = 0; i < kept.table.Count(); ++i)
    if (const TextureEntry* e = kept.table.Get(i); e && e->texture == texture) kept.table.Delete(i);
  ReleaseDevice(texture);
}

void* TextureEntry::operator new(size_t size) { return MEM_ALLOC(size); }
void TextureEntry::operator delete(void* block) { MEM_FREE(block); }
// The device texture is not released here; Texture_Destroy does that after deleting the entries.
TextureEntry::~TextureEntry() { MEM_FREE(systemCopy); }

int Texture_TableSize() { return kept.table.Count(); }

bool Texture_Exists(int index) { return kept.table.Exists(index); }

TextureEntry* Texture_GetEntry(int index) { return kept.table.Get(index); }

GraphicsTexture* Texture_GetDeviceTexture(int index) {
  const TextureEntry* e = kept.table.Get(index);
  return e ? e->texture : nullptr;
}

float Texture_GetTexelWidthScale(int index) {
  const TextureEntry* e = Texture_GetEntry(index);
  // A 100-wide texture on a 128-wide device texture gives 0.78125.
  return e ? static_cast<float>(e->usedWidth) / static_cast<float>(e->width) : 1.0f;
}

float Texture_GetTexelHeightScale(int index) {
  const TextureEntry* e = Texture_GetEntry(index);
  return e ? static_cast<float>(e->usedHeight) / static_cast<float>(e->height) : 1.0f;
}

// Textures live on the device from the start; nothing to load or rank.
void Texture_Preload(int) {}
void Texture_SetPriority(int, int) {}

void Texture_Free(int index) {
  if (const TextureEntry* e = kept.table.Get(index)) Texture_Destroy(e->texture);
}

void Texture_FreeAll() {
  for (int i = 0; i < kept.table.Count(); ++i) Texture_Free(i);
  kept.table.Clear();
  for (GraphicsTexture*& s : kept.stages) s = nullptr;
  kept.lastSet = nullptr;
}

int Texture_CreateFromBitmap(const CBitmap32* bitmap) {
  if (!bitmap) return -1;
  return Texture_CreateFromPixels(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetData(),
                                  static_cast<size_t>(bitmap->GetByteSize()));
}

int Texture_CreateFromPixels(int width, int height, const void* pixels, size_t byteCount) {
  // The product is taken in size_t because the sides are not yet limited to the maximum: 40000 x
  // 40000 x 4 would overflow an int.
  if (!pixels || width < 1 || height < 1 || byteCount < static_cast<size_t>(width) * height * 4) return -1;
  GraphicsTexture* t = GraphicsTexture_Create(width, height, pixels);
  if (!t) return -1;
  const int index = AddEntry(t, width, height);
  if (index < 0) ReleaseDevice(t);
  return index;
}

int Texture_CreateBlank(int width, int height, int flags, TextureEntry** record) {
  if (record) *record = nullptr;
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) return -1;
  // With flags 0, 100 x 60 becomes 128 x 64. Rounding cannot pass the limit checked above, as 4096
  // is itself a power of two.
  const int w = flags == 0 ? NextPowerOfTwo(width) : width;
  const int h = flags == 0 ? NextPowerOfTwo(height) : height;
  GraphicsTexture* t = GraphicsTexture_Create(w, h, nullptr);
  if (!t) return -1;
  const int index = AddEntry(t, width, height);
  if (index < 0) {
    ReleaseDevice(t);
    return -1;
  }
  TextureEntry* e = kept.table.Get(index);
  // Sized for the rounded device texture, so rows are w words apart, not the width asked for.
  e->systemCopy = static_cast<uint32_t*>(MEM_ALLOC(static_cast<size_t>(w) * h * 4));
  if (record) *record = e;
  return index;
}

bool Texture_UpdateRect(TextureEntry* record, int x, int y, int width, int height) {
  if (!record || !record->texture || !record->systemCopy) return false;
  // Cutting off the left or top also shortens the rectangle: x = -10 with width 50 becomes x = 0
  // with width 40. This must come before the right and bottom are clipped, which count from the
  // corrected corner.
  if (x < 0) { width += x; x = 0; }
  if (y < 0) { height += y; y = 0; }
  if (x + width > record->width) width = record->width - x;
  if (y + height > record->height) height = record->height - y;
  if (width <= 0 || height <= 0) return false;
  // The source starts at the rectangle's own corner in the copy: with width 128, (5, 2) is word 2
  // * 128 + 5 = 261.
  return GraphicsTexture_Upload(record->texture, x, y, width, height,
                                record->systemCopy + static_cast<size_t>(y) * record->width + x, record->width);
}

// If this gives -1 the texture is still the caller's, as when TexturePage_CreateTextures destroys
// it.
int Texture_Add(GraphicsTexture* texture, int width, int height) {
  if (!texture) return -1;
  return AddEntry(texture, width, height);
}

// Binds without flushing, even when the stage already holds this texture. Binding A, A, B, A in
// turn counts three switches, whichever stages are used.
void Texture_BindForBatch(int stage, GraphicsTexture* texture) {
  if (stage < 0 || stage >= kStages) return;
  if (texture && texture != kept.lastSet) {
    ++DeviceOwn.textureSwitches;
    kept.lastSet = texture;
  }
  kept.stages[stage] = texture;
  GLDevice_BindTexture(stage, texture);
}

void Texture_SetStage(int stage, GraphicsTexture* texture) {
  if (stage < 0 || stage >= kStages) return;
  if (kept.stages[stage] == texture) return;
  // Quads already batched must be drawn while the old texture is still bound.
  GraphicsFlush();
  Texture_BindForBatch(stage, texture);
}

GraphicsTexture* Texture_GetStage(int stage) { return stage >= 0 && stage < kStages ? kept.stages[stage] : nullptr; }

TPageEntry* TextureArgument_GetPage(TextureArgument arg) {
  // Negative arguments leave here too, so only numbers above the index range are treated as
  // addresses.
  if (arg <= TEXTURE_ARGUMENT_MAX_INDEX) return nullptr;
  // Only entries known to exist are read: a made-up number is no page.
  auto* page = reinterpret_cast<TPageEntry*>(arg);
  return TPage_IsRegistered(page) ? page : nullptr;
}

int TextureArgument_GetIndex(TextureArgument arg) {
  if (arg < 0) return -1;
  if (arg > TEXTURE_ARGUMENT_MAX_INDEX) {
    const TPageEntry* page = TextureArgument_GetPage(arg);
    // The page entry's tp can itself be -1, when its page has no valid texture.
    return page ? page->tp : -1;
  }
  return static_cast<int>(arg);
}

GraphicsTexture* TextureArgument_GetDeviceTexture(TextureArgument arg) {
  return Texture_GetDeviceTexture(TextureArgument_GetIndex(arg));
}
