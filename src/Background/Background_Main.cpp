#include "Background/Background_Main.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Background/Background_Class.h"
#include "Base/Base_String.h"
#include "Image/Image_Bitmap.h"
#include "Image/Image_File.h"
#include "IO/IO_Http.h"
#include "IO/LoadSave.h"
#include "Code/Code_Constant.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

namespace {
struct BackgroundTable {
  int32_t count = 0;
  int32_t capacity = 0;  // equal to the count: the arrays grow one slot per add
  CBackground** items = nullptr;
  char** names = nullptr;
};
BackgroundTable g_backgrounds;

CBackground* NewBackground() { return new (MEM_ALLOC(sizeof(CBackground))) CBackground(); }

void DestroyBackground(CBackground* b) {
  if (!b) return;
  b->~CBackground();
  MEM_FREE(b);
}

int32_t AppendSlot() {
  const int32_t index = g_backgrounds.count;
  MEM_SETLENGTH(&g_backgrounds.items, sizeof(CBackground*) * static_cast<size_t>(index + 1));
  MEM_SETLENGTH(&g_backgrounds.names, sizeof(char*) * static_cast<size_t>(index + 1));
  g_backgrounds.items[index] = nullptr;
  g_backgrounds.names[index] = nullptr;
  g_backgrounds.count = g_backgrounds.capacity = index + 1;
  return index;
}


// The decoded image of a file found by name, or null (a line on the debug
// console when the file does not decode).
TBitmap* ReadImage(const char* name) {
  char path[LOADSAVE_PATH_SIZE];
  if (!LoadSave_FindReadFile(path, sizeof path, name)) return nullptr;
  size_t size = 0;
  uint8_t* bytes = LoadSave_ReadPath(path, &size);
  TBitmap* image = bytes ? Image_DecodeBitmap(bytes, size) : nullptr;
  MEM_FREE(bytes);
  if (!image) dbg_csol.Output("Failed to decode background data in %s\n", path);
  return image;
}
}  // namespace

void Background_DeleteAll() {
  for (int32_t i = 0; g_backgrounds.items && i < g_backgrounds.count; ++i) DestroyBackground(g_backgrounds.items[i]);
  MEM_FREE(g_backgrounds.items);
  g_backgrounds.items = nullptr;
  for (int32_t i = 0; g_backgrounds.names && i < g_backgrounds.count; ++i) MEM_FREE(g_backgrounds.names[i]);
  MEM_FREE(g_backgrounds.names);
  g_backgrounds.names = nullptr;
  g_backgrounds.count = g_backgrounds.capacity = 0;
}

void Background_Init() { Background_DeleteAll(); }

bool Background_Load(const uint8_t* body, uint32_t /*size*/) {
  Background_DeleteAll();
  Code_Constant_SetResourceFinder(RESOURCE_BACKGROUND, Background_Find);
  uint32_t n;
  std::memcpy(&n, body, 4);
  if (n == 0) return true;
  g_backgrounds.items = static_cast<CBackground**>(MEM_ALLOC(sizeof(CBackground*) * n));
  g_backgrounds.names = static_cast<char**>(MEM_ALLOC(sizeof(char*) * n));
  g_backgrounds.count = g_backgrounds.capacity = static_cast<int32_t>(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t entry;
    std::memcpy(&entry, body + 4 + 4 * i, 4);
    if (!entry) continue;
    CBackground* b = NewBackground();
    b->LoadFromChunk(entry);
    g_backgrounds.items[i] = b;
    g_backgrounds.names[i] = String_Duplicate(DataFile_Text(DataFile_U32(entry + BGND_NAME)));
  }
  return true;
}

void Background_InitTextures() {
  dbg_csol.Output("Background_InitTextures()\n");
  for (int32_t i = 0; i < g_backgrounds.count; ++i)
    if (CBackground* b = g_backgrounds.items[i]) b->CreateTexture();
}

int32_t Background_Count() { return g_backgrounds.count; }

bool Background_Exists(int32_t index) {
  return index >= 0 && index < g_backgrounds.count && g_backgrounds.items[index] != nullptr;
}

const char* Background_GetName(int32_t index) {
  if (!Background_Exists(index) || !g_backgrounds.names[index]) return "<undefined>";
  return g_backgrounds.names[index];
}

int32_t Background_Find(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < g_backgrounds.count; ++i)
    if (g_backgrounds.items[i] && g_backgrounds.names[i] && std::strcmp(g_backgrounds.names[i], name) == 0) return i;
  return -1;
}

CBackground* Background_Data(int32_t index) {
  return index >= 0 && index < g_backgrounds.count ? g_backgrounds.items[index] : nullptr;
}

int32_t Background_AddEmpty() {
  const int32_t index = AppendSlot();
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", index);
  g_backgrounds.names[index] = String_ConcatMany(nullptr, "__newbackground", digits);
  g_backgrounds.items[index] = NewBackground();
  return index;
}

bool Background_Delete(int32_t index) {
  if (!Background_Exists(index)) return false;
  DestroyBackground(g_backgrounds.items[index]);
  g_backgrounds.items[index] = nullptr;
  MEM_FREE(g_backgrounds.names[index]);
  g_backgrounds.names[index] = nullptr;
  return true;
}

int32_t Background_Duplicate(int32_t index) {
  if (!Background_Exists(index)) return -1;
  const int32_t copy = Background_AddEmpty();
  CBackground* b = g_backgrounds.items[copy];
  b->Assign(g_backgrounds.items[index]);
  b->MakeBitmapFromPage();
  return copy;
}

bool Background_Assign(int32_t destination, int32_t source) {
  if (!Background_Exists(source) || destination < 0 || destination >= g_backgrounds.count) return false;
  if (destination == source) return true;  // clearing the copy would free the source
  if (!g_backgrounds.items[destination]) g_backgrounds.items[destination] = NewBackground();
  g_backgrounds.items[destination]->Assign(g_backgrounds.items[source]);
  return true;
}

void Background_Free() {
  for (int32_t i = 0; g_backgrounds.items && i < g_backgrounds.count; ++i)
    if (CBackground* b = g_backgrounds.items[i]) b->FreeTexture();
  Background_DeleteAll();
}

int32_t Background_AddFromFile(const char* name, bool transparent, bool smooth, bool preload) {
  if (!name) return -1;
  if (Http_IsUrl(name)) {
    const int32_t index = Background_AddEmpty();
    Background_LoadFromUrl(index, name, transparent, smooth, preload);
    return index;
  }
  TBitmap* image = ReadImage(name);
  if (!image) return -1;
  const int32_t index = Background_AddEmpty();
  g_backgrounds.items[index]->CreateFromBitmap(image, transparent, smooth, preload, !transparent);
  TBitmap_Free(image);
  return index;
}

bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload) {
  if (index < 0 || index >= g_backgrounds.count || !name) return false;
  if (Http_IsUrl(name)) {
    if (!g_backgrounds.items[index]) g_backgrounds.items[index] = NewBackground();
    Background_LoadFromUrl(index, name, transparent, smooth, preload);
    return false;
  }
  TBitmap* image = ReadImage(name);
  if (!image) return false;
  if (!g_backgrounds.items[index]) g_backgrounds.items[index] = NewBackground();
  g_backgrounds.items[index]->CreateFromBitmap(image, transparent, smooth, preload, !transparent);
  TBitmap_Free(image);
  return true;
}
