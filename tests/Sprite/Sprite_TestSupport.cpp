/*
 * Turns game definitions into data file bytes, loads those bytes through the runner's own loader,
 * and makes sprites directly in memory for tests that need no file. Between building and loading,
 * a test can find a word with SpriteTest_Body or SpriteTest_Entry and overwrite it with
 * SpriteTest_Put. Loading fills program-wide tables which the LoadedGame destructor empties, so
 * one LoadedGame must be gone before the next is made.
 */
#include "Sprite_TestSupport.h"

#include <cstring>
#include <new>

#include "Background/Background_Main.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Record.h"
#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_Image.h"
#include "Run/Run_Header.h"
#include "Script/Script_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

vxbuilder::GameDef SpriteTest_Game() {
  vxbuilder::GameDef g;
  g.header.name = "SpriteTest";
  return g;
}

vxbuilder::Image SpriteTest_Image(int w, int h, uint32_t rgba) { return vxbuilder::Image::Blank(w, h, rgba); }

std::vector<uint8_t> SpriteTest_Build(const vxbuilder::GameDef& game) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(vxbuilder::Builder_Write(game, &bytes, &error)) << error;
  return bytes;
}

LoadedGame::LoadedGame(const std::vector<uint8_t>& bytes, const char* path) {
  char* why = nullptr;
  if (!DataFile_Use(bytes.data(), bytes.size(), path, &why)) {
    error = why ? why : "";
    // The reason text belongs to the caller, so it is copied into error first and then freed.
    MemoryManager_Free(why);
    return;
  }
  ok = LoadGameData(&error);
}

// Runs after a failed load too, because the constructor returns normally with ok false. The data
// file is released after the tables that were read from it.
LoadedGame::~LoadedGame() {
  Background_Free();
  Sprite_Reset();
  TexturePage_Free();
  Code_Constant_Free();
  Script_Free();
  Code_Free();
  DataFile_Release();
  Header_Reset();
}

uint32_t SpriteTest_Body(const std::vector<uint8_t>& bytes, const char* tag) {
  // Walks the chunks from offset 8, past the outer header. A chunk at 8 with size 20 has its body
  // at 16, and the next one starts at 36.
  for (size_t at = 8; at + 8 <= bytes.size();) {
    uint32_t size;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], tag, 4) == 0) return uint32_t(at + 8);
    at += 8 + size;
  }
  return 0;
}

uint32_t SpriteTest_Entry(const std::vector<uint8_t>& bytes, const char* tag, uint32_t i) {
  uint32_t off;
  // Skips the body's first word, so entry 2 is read at body + 12. The chunk must exist and hold
  // entry i.
  std::memcpy(&off, &bytes[SpriteTest_Body(bytes, tag) + 4 + 4 * i], 4);
  return off;
}

void SpriteTest_Put(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

CSprite* SpriteTest_MaskSprite(int w, int h, int ox, int oy, int frames, int masks, bool (*solid)(int x, int y)) {
  auto* s = new CSprite();
  s->m_width = w;
  s->m_height = h;
  s->m_originX = ox;
  s->m_originY = oy;
  s->m_frameCount = frames;
  // Right and bottom are inclusive: a width of 4 gives 3.
  s->m_bboxRight = w - 1;
  s->m_bboxBottom = h - 1;
  s->ComputeMaxRadius();
  if (masks > 0) {
    s->m_masks = static_cast<SpriteMask*>(MEM_ALLOC(sizeof(SpriteMask) * masks));
    s->m_maskCount = masks;
    for (int m = 0; m < masks; ++m) {
      s->m_masks[m].size = w * h;
      s->m_masks[m].bytes = static_cast<uint8_t*>(MEM_ALLOC(size_t(w) * h));
      // A null solid leaves the whole mask empty.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s->m_masks[m].bytes[y * w + x] = solid && solid(x, y) ? 1 : 0;
    }
    s->m_masksPresent = true;
  }
  return s;
}

void SpriteTest_SetBitmaps(CSprite* s, int frames, uint32_t (*fill)(int frame, int x, int y)) {
  s->m_bitmaps = static_cast<CBitmap32**>(MEM_ALLOC(sizeof(CBitmap32*) * frames));
  s->m_bitmapCount = frames;
  s->m_frameCount = frames;
  for (int f = 0; f < frames; ++f) {
    CBitmap32* b = CBitmap32::CreateBlank(s->m_width, s->m_height, 0);
    for (int y = 0; y < s->m_height; ++y)
      for (int x = 0; x < s->m_width; ++x) b->ScanLine(y)[x] = fill(f, x, y);
    s->m_bitmaps[f] = b;
  }
}

void SpriteTest_Destroy(CSprite* s) {
  delete s;
}

void SpriteTest_ExpectGolden(const std::string& area, const std::string& name, const std::vector<uint32_t>& pixels,
                             int width, int height) {
  // The golden helper looks in tests/Graphics_API/golden; ours sit beside
  // their own tests.
  ExpectMatchesGolden("../../" + area + "/golden/" + name, pixels, width, height);
}
