#include "Sprite/Sprite_Main.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "Base/Base_String.h"
#include "IO/IO_Http.h"
#include "IO/LoadSave.h"
#include "Code/Code_Constant.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Skeleton.h"

using namespace datafile;

SpriteHooks Sprite_Hooks;

namespace {
struct SpriteTable {
  int32_t count = 0;
  CSprite** sprites = nullptr;
  char** names = nullptr;
};
SpriteTable g_sprites;

CSprite* NewSprite() { return new (MEM_ALLOC(sizeof(CSprite))) CSprite(); }

void DestroySprite(CSprite* s) {
  if (!s) return;
  s->~CSprite();
  MEM_FREE(s);
}

// One more slot at the end of both arrays; returns its index.
int32_t AppendSlot() {
  const int32_t index = g_sprites.count;
  MEM_SETLENGTH(&g_sprites.sprites, sizeof(CSprite*) * static_cast<size_t>(index + 1));
  MEM_SETLENGTH(&g_sprites.names, sizeof(char*) * static_cast<size_t>(index + 1));
  g_sprites.sprites[index] = nullptr;
  g_sprites.names[index] = nullptr;
  g_sprites.count = index + 1;
  return index;
}

// Gives the sprite in a slot its index and the slot's name.
void Bind(int32_t index) {
  if (CSprite* s = g_sprites.sprites[index]) {
    s->m_index = index;
    s->m_name = g_sprites.names[index];
  }
}

// A new empty sprite in a new slot, named "__newsprite<index>".
int32_t AddEmptyNamed() {
  const int32_t index = AppendSlot();
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", index);
  g_sprites.names[index] = String_ConcatMany(nullptr, "__newsprite", digits);
  g_sprites.sprites[index] = NewSprite();
  Bind(index);
  return index;
}

// A slot appended for a sprite loaded outside the table.
int32_t AddLoaded(CSprite* sprite) {
  const int32_t index = AppendSlot();
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", index);
  g_sprites.names[index] = String_ConcatMany(nullptr, "__newsprite", digits);
  g_sprites.sprites[index] = sprite;
  Bind(index);
  return index;
}

// An image file found at path in a new slot; -1 with the table unchanged
// when it does not load.
int32_t AddImage(const char* path, const SpriteLoadOptions& options) {
  CSprite* s = NewSprite();
  if (!s->LoadFromFile(path, options)) {
    DestroySprite(s);
    return -1;
  }
  return AddLoaded(s);
}

// An image file found at path loaded into a slot of the table.
bool ReplaceImage(int32_t index, const char* path, const SpriteLoadOptions& options) {
  // An empty slot gets its record before the load: a file that does not
  // decode leaves it an empty sprite of that slot.
  if (!g_sprites.sprites[index]) g_sprites.sprites[index] = NewSprite();
  CSprite* s = g_sprites.sprites[index];
  const bool loaded = s->LoadFromFile(path, options);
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

void Sprite_DeleteAll() {
  for (int32_t i = 0; i < g_sprites.count; ++i) {
    DestroySprite(g_sprites.sprites[i]);
    g_sprites.sprites[i] = nullptr;
  }
  MEM_FREE(g_sprites.sprites);
  g_sprites.sprites = nullptr;
  // The name array follows the record array; names freed by Sprite_Free or
  // Sprite_Init.
  for (int32_t i = 0; g_sprites.names && i < g_sprites.count; ++i) MEM_FREE(g_sprites.names[i]);
  MEM_FREE(g_sprites.names);
  g_sprites.names = nullptr;
  g_sprites.count = 0;
}

void Sprite_Init() {
  if (!g_sprites.sprites && !g_sprites.names) return;
  Sprite_DeleteAll();
}

bool Sprite_Load(const uint8_t* body, uint32_t /*size*/) {
  Sprite_Init();
  Code_Constant_SetResourceFinder(RESOURCE_SPRITE, Sprite_Find);
  uint32_t n;
  std::memcpy(&n, body, 4);
  if (n == 0) return true;
  g_sprites.sprites = static_cast<CSprite**>(MEM_ALLOC(sizeof(CSprite*) * n));
  g_sprites.names = static_cast<char**>(MEM_ALLOC(sizeof(char*) * n));
  g_sprites.count = static_cast<int32_t>(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t entry;
    std::memcpy(&entry, body + 4 + 4 * i, 4);
    if (!entry) continue;  // an empty slot: no record, no name
    CSprite* s = NewSprite();
    s->LoadFromChunk(entry);
    g_sprites.sprites[i] = s;
    g_sprites.names[i] = String_Duplicate(DataFile_Text(DataFile_U32(entry + SPRT_NAME)));
    Bind(static_cast<int32_t>(i));
  }
  return true;
}

void Sprite_InitTextures() {
  dbg_csol.Output("Sprite_InitTextures()\n");
  for (int32_t i = 0; i < g_sprites.count; ++i)
    if (CSprite* s = g_sprites.sprites[i]) {
      s->CreateTextures();
      s->CreateLocalEntries();
    }
}

int32_t Sprite_Count() { return g_sprites.count; }

bool Sprite_Exists(int32_t index) {
  return index >= 0 && index < g_sprites.count && g_sprites.sprites[index] != nullptr;
}

const char* Sprite_GetName(int32_t index) {
  if (!Sprite_Exists(index) || !g_sprites.names[index]) return "<undefined>";
  return g_sprites.names[index];
}

int32_t Sprite_Find(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < g_sprites.count; ++i)
    if (g_sprites.sprites[i] && g_sprites.names[i] && std::strcmp(g_sprites.names[i], name) == 0) return i;
  return -1;
}

CSprite* Sprite_Data(int32_t index) {
  return index >= 0 && index < g_sprites.count ? g_sprites.sprites[index] : nullptr;
}

int32_t Sprite_AddEmpty() { return AddEmptyNamed(); }

bool Sprite_Delete(int32_t index) {
  if (!Sprite_Exists(index)) return false;
  DestroySprite(g_sprites.sprites[index]);
  g_sprites.sprites[index] = nullptr;
  MEM_FREE(g_sprites.names[index]);
  g_sprites.names[index] = nullptr;
  return true;
}

int32_t Sprite_Duplicate(int32_t index) {
  if (!Sprite_Exists(index)) return -1;
  const int32_t copy = AddEmptyNamed();
  CSprite* source = g_sprites.sprites[index];
  CSprite* s = g_sprites.sprites[copy];
  s->CopyFrom(source);
  if (s->m_bitmapCount == 0 && s->CreateBitmapsFromPages()) {
    // Its own images now: drop the shared page entries.
    MEM_FREE(s->m_frameEntries);
    s->m_frameEntries = nullptr;
    s->CreateTextures();
    s->CreateLocalEntries();
  }
  Bind(copy);
  return copy;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
  if (destination < 0 || destination >= g_sprites.count || source < 0 || source >= g_sprites.count) return false;
  CSprite* from = g_sprites.sprites[source];
  if (!from) return false;
  if (destination == source) return true;  // copying would free the source first
  if (!g_sprites.sprites[destination]) g_sprites.sprites[destination] = NewSprite();
  g_sprites.sprites[destination]->CopyFrom(from);
  Bind(destination);
  return true;
}

void Sprite_Free() {
  for (int32_t i = 0; g_sprites.names && i < g_sprites.count; ++i) {
    MEM_FREE(g_sprites.names[i]);
    g_sprites.names[i] = nullptr;
    if (CSprite* s = g_sprites.sprites ? g_sprites.sprites[i] : nullptr) s->m_name = nullptr;
  }
  MEM_FREE(g_sprites.names);
  g_sprites.names = nullptr;
  for (int32_t i = 0; g_sprites.sprites && i < g_sprites.count; ++i)
    if (CSprite* s = g_sprites.sprites[i]) s->FreeTextures();
  Sprite_DeleteAll();
}

int32_t Sprite_Add(const char* name, const SpriteLoadOptions& options) {
  if (!name) return -1;
  if (Http_IsUrl(name)) {
    const int32_t index = AddEmptyNamed();
    Sprite_LoadFromUrl(index, name, options);
    return index;
  }
  char path[LOADSAVE_PATH_SIZE];
  if (!LoadSave_FindReadFile(path, sizeof path, name)) return -1;
  if (EndsWithNoCase(path, ".vxs")) {
    CSprite* vector = NewSprite();
    if (!vector->LoadVectorFile(path, options.originX, options.originY)) {
      DestroySprite(vector);
      return -1;
    }
    return AddLoaded(vector);
  }
  return AddImage(path, options);
}

int32_t Sprite_AddAlpha(const char* name, const SpriteLoadOptions& options) {
  char path[LOADSAVE_PATH_SIZE];
  if (!name || !LoadSave_FindReadFile(path, sizeof path, name)) return -1;
  return AddImage(path, AlphaOptions(options));
}

bool Sprite_Replace(int32_t index, const char* name, const SpriteLoadOptions& options) {
  if (index < 0 || index >= g_sprites.count || !name) return false;
  if (Http_IsUrl(name)) {
    if (!g_sprites.sprites[index]) g_sprites.sprites[index] = NewSprite();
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
  if (index < 0 || index >= g_sprites.count || !name) return false;
  char path[LOADSAVE_PATH_SIZE];
  if (!LoadSave_FindReadFile(path, sizeof path, name)) return false;
  return ReplaceImage(index, path, AlphaOptions(options));
}

void Sprite_MarkInstancesDirty(int32_t sprite) {
  if (Sprite_Hooks.changed) Sprite_Hooks.changed(sprite);
}
