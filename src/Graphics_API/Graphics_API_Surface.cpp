/*
 * Maps surface ids to records that hold a texture-table index and a size; the pixels live in the
 * texture. The hash is made by the first insertion, and lookups before that find nothing. Freeing
 * a surface clears the target slots that name it, then frees its texture, then removes the record.
 * Resizing keeps the id and the record but puts a new texture under them, bound to the slots the
 * old one held. There is one shared walk position, so two walks over the table cannot be nested.
 */
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_Own.h"

#include <cstring>
#include <new>

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Hash.h"

void Surface_ForgetTargets(GraphicsTexture* texture);  // Graphics_API_SurfaceTarget.cpp

namespace {
struct Kept {
  Hash<SurfaceEntry>* table = nullptr;
  HashIterator<SurfaceEntry> walk{-1, nullptr, nullptr};
  // Ids are never handed out twice in a run, so a script holding the id of a
  // freed surface cannot reach a newer one by accident.
  int nextId = 0;
};
Kept kept;

// The hash is built in a managed block by placement new, which is why Surface_FreeAll calls its
// destructor by hand before freeing the block.
Hash<SurfaceEntry>& Table() {
  if (!kept.table) kept.table = new (MEM_ALLOC(sizeof(Hash<SurfaceEntry>))) Hash<SurfaceEntry>(64);
  return *kept.table;
}

void MakeCleared(GraphicsTexture* texture) { GraphicsTexture_Fill(texture, nullptr); }

// The device texture and the slots it is bound to, as a bit mask.
int BoundSlots(GraphicsTexture* texture) {
  int mask = 0;
  // A texture in slots 0 and 2 gives 1 | 4 = 5. The null test is needed because an empty slot
  // reads as null too and would match a missing texture.
  for (int slot = 0; slot < 4; ++slot)
    if (texture && RenderTarget_Get(slot) == texture) mask |= 1 << slot;
  return mask;
}
}  // namespace

int Surface_Create(int width, int height, int id, bool later) {
  if (width < 1 || height < 1 || width > Texture_GetMaxSize() || height > Texture_GetMaxSize()) return -1;
  // The size has been accepted by now, so a refused size leaves the surface under this id alone.
  // From here on the old one is gone, even when making the new texture fails.
  if (id >= 0 && Surface_Exists(id)) Surface_Free(id, true);
  GraphicsTexture* texture = later ? GraphicsTexture_CreateLater(width, height, MakeCleared)
                                   : GraphicsTexture_Create(width, height, nullptr);
  if (!texture) return -1;
  const int index = Texture_Add(texture, width, height);
  if (index < 0) {
    Texture_Destroy(texture);
    return -1;
  }
  if (id < 0) id = kept.nextId;
  // A chosen id moves the counter past itself: after id 7 the next automatic id is at least 8.
  if (id >= kept.nextId) kept.nextId = id + 1;
  auto* entry = static_cast<SurfaceEntry*>(MEM_ALLOC(sizeof(SurfaceEntry)));
  *entry = SurfaceEntry{id, index, width, height};
  Table().Insert(id, entry);
  return id;
}

bool Surface_Exists(int id) { return Surface_Get(id) != nullptr; }

SurfaceEntry* Surface_Get(int id) { return kept.table ? kept.table->Find(id) : nullptr; }

void Surface_Free(int id, bool forced) {
  SurfaceEntry* s = Surface_Get(id);
  if (!s) return;
  if (id == AppSurface_Flags.id && !forced) return;
  // Slots are matched by looking up their surface's texture, so this must run while the record and
  // the texture still exist.
  if (GraphicsTexture* t = Texture_GetDeviceTexture(s->texture)) Surface_ForgetTargets(t);
  Texture_Free(s->texture);
  if (id == AppSurfaceOwn.id) AppSurfaceOwn.id = -1;
  kept.table->Delete(id, HASH_FREE);
}

void Surface_FreeAll() {
  if (!kept.table) return;
  // Starts again from the first record each time, because the free deletes the record the walk
  // stands on.
  for (SurfaceEntry* s = Surface_First(); s; s = Surface_First()) Surface_Free(s->id, true);
  kept.table->~Hash<SurfaceEntry>();
  MEM_FREE(kept.table);
  kept.table = nullptr;
  kept.nextId = 0;
}

bool Surface_Resize(int id, int width, int height) {
  SurfaceEntry* s = Surface_Get(id);
  if (!s || width < 1 || height < 1 || width > Texture_GetMaxSize() || height > Texture_GetMaxSize()) return false;
  // The new texture is made before the old one is touched, so a failure here changes nothing. The
  // old image is not copied over.
  GraphicsTexture* fresh = GraphicsTexture_Create(width, height, nullptr);
  if (!fresh) return false;
  GraphicsTexture* old = Texture_GetDeviceTexture(s->texture);
  // Read before the free below, which empties these slots.
  const int slots = BoundSlots(old);
  Texture_Free(s->texture);  // also unbinds it from the slots
  const int index = Texture_Add(fresh, width, height);
  if (index < 0) {
    Texture_Destroy(fresh);
    // The old texture is already freed at this point, so the surface goes too; forced, because it
    // may be the application surface.
    Surface_Free(id, true);
    return false;
  }
  s->texture = index;
  s->width = width;
  s->height = height;
  for (int slot = 0; slot < 4; ++slot)
    if (slots & (1 << slot)) RenderTarget_Set(slot, fresh);
  if (id == AppSurface_Flags.id) {
    AppSurfaceOwn.width = width;
    AppSurfaceOwn.height = height;
  }
  return true;
}

int Surface_GetWidth(int id) {
  const SurfaceEntry* s = Surface_Get(id);
  if (!s) return -1;
  return id == AppSurface_Flags.id ? AppSurface_Flags.width : s->width;
}

int Surface_GetHeight(int id) {
  const SurfaceEntry* s = Surface_Get(id);
  if (!s) return -1;
  return id == AppSurface_Flags.id ? AppSurface_Flags.height : s->height;
}

int Surface_GetTexture(int id) {
  const SurfaceEntry* s = Surface_Get(id);
  return s ? s->texture : -1;
}

TBitmap* Surface_GetBitmap(int id, int x, int y, int width, int height) {
  const SurfaceEntry* s = Surface_Get(id);
  if (!s || width <= 0 || height <= 0) return nullptr;
  uint32_t* pixels = Graphics_GetTexturePixels(s->texture, x, y, width, height);
  if (!pixels) return nullptr;
  TBitmap* bitmap = TBitmap_Create(width, height);
  // Four bytes a pixel; the width is widened first so that the product is formed in size_t.
  std::memcpy(bitmap->pixels, pixels, static_cast<size_t>(width) * height * 4);
  MEM_FREE(pixels);
  return bitmap;
}

int Surface_Count() { return kept.table ? kept.table->Count() : 0; }

SurfaceEntry* Surface_First() { return kept.table ? HashIterator_Begin(&kept.walk, kept.table) : nullptr; }

// Goes on from the last Surface_First; before any such call the walk has no table and this gives
// null.
SurfaceEntry* Surface_Next() { return kept.walk.table ? HashIterator_Advance(&kept.walk) : nullptr; }
