#include "Sprite/Sprite_Main.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "Base/Base_ResourceTable.h"
#include "IO/IO_Http.h"
#include "IO/LoadSave.h"
#include "Code/Code_Constant.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Skeleton.h"
#include "Sprite/Sprite_Vector.h"

using namespace datafile;

AreaState<SpriteHooks, "Sprite"> Sprite_HooksKept;

namespace {
struct State {
  // Each sprite's name field points at its slot's name in the table.
  ResourceTable<CSprite> sprites;
};
State s;

// Gives the sprite in a slot its index and the slot's name.
void Bind(int32_t index) {
  if (CSprite* sprite = s.sprites.Get(index)) {
    sprite->m_index = index;
    sprite->m_name = s.sprites.SlotName(index);
  }
}

// A new slot for the sprite (a new empty one when null), named
// "__newsprite<index>".
int32_t AddNamed(CSprite* sprite) {
  const int32_t index = s.sprites.AppendNamed(sprite ? sprite : new CSprite, "__newsprite");
  Bind(index);
  return index;
}

// An image file found at path in a new slot; -1 with the table unchanged
// when it does not load.
int32_t AddImage(const char* path, const SpriteLoadOptions& options) {
  auto* sprite = new CSprite;
  if (!sprite->LoadFromFile(path, options)) {
    delete sprite;
    return -1;
  }
  return AddNamed(sprite);
}

// An image file found at path loaded into a slot of the table.
bool ReplaceImage(int32_t index, const char* path, const SpriteLoadOptions& options) {
  // An empty slot gets its record before the load: a file that does not
  // decode leaves it an empty sprite of that slot.
  CSprite* sprite = s.sprites.Ensure(index);
  const bool loaded = sprite->LoadFromFile(path, options);
  Bind(index);
  if (loaded) Sprite_MarkInstancesDirty(index);
  return loaded;
}

// The alpha loads: the file's own alpha is kept as it is, unsmoothed, and
// the sprite counts as transparent.
SpriteLoadOptions AlphaOptions(SpriteLoadOptions o) {
  o.transparent = true;
  o.smooth = false;
  o.keepAlpha = true;
  return o;
}

bool EndsWithNoCase(const char* text, const char* tail) {
  const size_t n = std::strlen(text), m = std::strlen(tail);
  return n >= m && strcasecmp(text + n - m, tail) == 0;
}
}  // namespace

void Sprite_DeleteAll() { s.sprites.Clear(); }

void Sprite_Init() { s.sprites.Clear(); }

bool Sprite_Load(const uint8_t* body, uint32_t /*size*/) {
  Sprite_Init();
  Code_Constant_SetResourceFinder(RESOURCE_SPRITE, Sprite_Find);
  s.sprites.Load(
      body, ResourceTable<CSprite>::ChunkCount(body),
      [](uint32_t entry) {
        auto* sprite = new CSprite;
        sprite->LoadFromChunk(entry);
        return sprite;
      },
      [](uint32_t entry) { return DataFile_Text(DataFile_U32(entry + SPRT_NAME)); });
  for (int32_t i = 0; i < s.sprites.Count(); ++i) Bind(i);
  return true;
}

void Sprite_InitTextures() {
  dbg_csol.Output("Sprite_InitTextures()\n");
  for (int32_t i = 0; i < s.sprites.Count(); ++i)
    if (CSprite* sprite = s.sprites.Get(i)) {
      sprite->CreateTextures();
      sprite->CreateLocalEntries();
    }
}

int32_t Sprite_Count() { return s.sprites.Count(); }
bool Sprite_Exists(int32_t index) { return s.sprites.Exists(index); }
const char* Sprite_GetName(int32_t index) { return s.sprites.Name(index); }
int32_t Sprite_Find(const char* name) { return s.sprites.Find(name); }
CSprite* Sprite_Data(int32_t index) { return s.sprites.Get(index); }
int32_t Sprite_AddEmpty() { return AddNamed(nullptr); }
bool Sprite_Delete(int32_t index) { return s.sprites.Delete(index); }

int32_t Sprite_Duplicate(int32_t index) {
  if (!Sprite_Exists(index)) return -1;
  const int32_t copy = AddNamed(nullptr);
  CSprite* source = s.sprites.Get(index);
  CSprite* sprite = s.sprites.Get(copy);
  sprite->CopyFrom(source);
  if (sprite->m_bitmapCount == 0 && sprite->CreateBitmapsFromPages()) {
    // Its own images now: drop the shared page entries.
    MEM_FREE(sprite->m_frameEntries);
    sprite->m_frameEntries = nullptr;
    sprite->CreateTextures();
    sprite->CreateLocalEntries();
  }
  Bind(copy);
  return copy;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
  if (!s.sprites.InTable(destination) || !s.sprites.InTable(source)) return false;
  CSprite* from = s.sprites.Get(source);
  if (!from) return false;
  if (destination == source) return true;  // copying would free the source first
  s.sprites.Ensure(destination)->CopyFrom(from);
  Bind(destination);
  return true;
}

void Sprite_Free() {
  for (int32_t i = 0; i < s.sprites.Count(); ++i)
    if (CSprite* sprite = s.sprites.Get(i)) sprite->FreeTextures();
  s = {};  // the table's assignment destroys the records and names
}

void Sprite_Reset() {
  Sprite_Free();
  VX_OWN(Sprite_VectorDraw) = {};
}

int32_t Sprite_Add(const char* name, const SpriteLoadOptions& options) {
  if (!name) return -1;
  if (Http_IsUrl(name)) {
    const int32_t index = AddNamed(nullptr);
    Sprite_LoadFromUrl(index, name, options);
    return index;
  }
  char path[LOADSAVE_PATH_SIZE];
  if (!LoadSave_FindReadFile(path, sizeof path, name)) return -1;
  if (EndsWithNoCase(path, ".vxs")) {
    auto* vector = new CSprite;
    if (!vector->LoadVectorFile(path, options.originX, options.originY)) {
      delete vector;
      return -1;
    }
    return AddNamed(vector);
  }
  return AddImage(path, options);
}

int32_t Sprite_AddAlpha(const char* name, const SpriteLoadOptions& options) {
  char path[LOADSAVE_PATH_SIZE];
  if (!name || !LoadSave_FindReadFile(path, sizeof path, name)) return -1;
  return AddImage(path, AlphaOptions(options));
}

bool Sprite_Replace(int32_t index, const char* name, const SpriteLoadOptions& options) {
  if (!s.sprites.InTable(index) || !name) return false;
  if (Http_IsUrl(name)) {
    s.sprites.Ensure(index);
    Bind(index);
    Sprite_LoadFromUrl(index, name, options);
    return false;
  }
  char path[LOADSAVE_PATH_SIZE];
  if (!LoadSave_FindReadFile(path, sizeof path, name)) return false;
  // No vector-file case here (only sprite_add reads ".vxs" as vector data):
  // every file is an image or a skeleton.
  return ReplaceImage(index, path, options);
}

bool Sprite_ReplaceAlpha(int32_t index, const char* name, const SpriteLoadOptions& options) {
  if (!s.sprites.InTable(index) || !name) return false;
  char path[LOADSAVE_PATH_SIZE];
  if (!LoadSave_FindReadFile(path, sizeof path, name)) return false;
  return ReplaceImage(index, path, AlphaOptions(options));
}

void Sprite_MarkInstancesDirty(int32_t sprite) {
  if (Sprite_HooksKept->changed) Sprite_HooksKept->changed(sprite);
}
