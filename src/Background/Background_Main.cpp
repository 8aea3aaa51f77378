/*
 * Holds the backgrounds in one static resource table and serves the rest of the program through
 * indices: filling from the data file's chunk, lookup, copying, replacing and emptying. Loading
 * only builds the records; Background_InitTextures makes their textures in a separate pass. Image
 * files are decoded before the table is touched, whereas a web address gets its slot first and is
 * filled later by the download.
 */
#include "Background/Background_Main.h"

#include <cstdio>
#include <cstring>

#include "Background/Background_Class.h"
#include "Base/Base_ResourceTable.h"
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
struct State {
  ResourceTable<CBackground> backgrounds;
};
State s;

// The decoded image of a file found by name, or null (a line on the debug
// console when the file does not decode).
TBitmap* ReadImage(const char* name) {
  char path[LOADSAVE_PATH_SIZE];
  if (!LoadSave_FindReadFile(path, sizeof path, name)) return nullptr;
  size_t size = 0;
  uint8_t* bytes = LoadSave_ReadPath(path, &size);
  TBitmap* image = bytes ? Image_DecodeBitmap(bytes, size) : nullptr;
  // The file's bytes are released whether or not they decoded. The image returned belongs to the
  // caller, who releases it with TBitmap_Free.
  MEM_FREE(bytes);
  if (!image) dbg_csol.Output("Failed to decode background data in %s\n", path);
  return image;
}
}  // namespace

void Background_DeleteAll() { s.backgrounds.Clear(); }

void Background_Init() { Background_DeleteAll(); }

bool Background_Load(const uint8_t* body, uint32_t /*size*/) {
  Background_DeleteAll();
  Code_Constant_SetResourceFinder(RESOURCE_BACKGROUND, Background_Find);
  // The table takes two functions, one building the record and one giving its name, and both work
  // from the entry's offset in the loaded image.
  s.backgrounds.Load(
      body, ResourceTable<CBackground>::ChunkCount(body),
      [](uint32_t entry) {
        auto* b = new CBackground;
        b->LoadFromChunk(entry);
        return b;
      },
      [](uint32_t entry) { return DataFile_Text(DataFile_U32(entry + BGND_NAME)); });
  return true;
}

void Background_InitTextures() {
  dbg_csol.Output("Background_InitTextures()\n");
  for (int32_t i = 0; i < s.backgrounds.Count(); ++i)
    if (CBackground* b = s.backgrounds.Get(i)) b->CreateTexture();
}

int32_t Background_Count() { return s.backgrounds.Count(); }
bool Background_Exists(int32_t index) { return s.backgrounds.Exists(index); }
const char* Background_GetName(int32_t index) { return s.backgrounds.Name(index); }
int32_t Background_Find(const char* name) { return s.backgrounds.Find(name); }
CBackground* Background_Data(int32_t index) { return s.backgrounds.Get(index); }
int32_t Background_AddEmpty() { return s.backgrounds.AppendNamed(new CBackground, "__newbackground"); }
bool Background_Delete(int32_t index) { return s.backgrounds.Delete(index); }

int32_t Background_Duplicate(int32_t index) {
  if (!Background_Exists(index)) return -1;
  // Both records are looked up by index after the append, so no pointer is held while the table
  // grows.
  const int32_t copy = Background_AddEmpty();
  CBackground* b = s.backgrounds.Get(copy);
  b->Assign(s.backgrounds.Get(index));
  // Assign shares the page entry, so a copy still without a bitmap reads its pixels back from the
  // page here.
  b->MakeBitmapFromPage();
  return copy;
}

bool Background_Assign(int32_t destination, int32_t source) {
  // With three slots and slot 1 deleted, 1 is accepted as destination but refused as source.
  if (!Background_Exists(source) || !s.backgrounds.InTable(destination)) return false;
  if (destination == source) return true;  // clearing the copy would free the source
  s.backgrounds.Ensure(destination)->Assign(s.backgrounds.Get(source));
  return true;
}

void Background_Free() {
  // Textures go first, while the records that lead to them still exist.
  for (int32_t i = 0; i < s.backgrounds.Count(); ++i)
    if (CBackground* b = s.backgrounds.Get(i)) b->FreeTexture();
  s = {};  // the table's assignment destroys the records and names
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
  // The last argument keeps the image's own alpha, so it is the opposite of transparent.
  s.backgrounds.Get(index)->CreateFromBitmap(image, transparent, smooth, preload, !transparent);
  TBitmap_Free(image);
  return index;
}

bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload) {
  if (!s.backgrounds.InTable(index) || !name) return false;
  if (Http_IsUrl(name)) {
    // The slot needs a record now, because the finished download skips an index that holds none.
    s.backgrounds.Ensure(index);
    Background_LoadFromUrl(index, name, transparent, smooth, preload);
    return false;
  }
  // Decoding comes before Ensure, so a failure leaves an empty slot empty and an old image in
  // place.
  TBitmap* image = ReadImage(name);
  if (!image) return false;
  s.backgrounds.Ensure(index)->CreateFromBitmap(image, transparent, smooth, preload, !transparent);
  TBitmap_Free(image);
  return true;
}
