#include "Font/Font_Main.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "Base/Base_UTF8.h"
#include "Code/Code_Constant.h"
#include "Font/Font_Class.h"
#include "Platform/Platform_FreeType.h"
#include "Font/Font_Sprite.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

namespace {
struct FontTable {
  int count = 0;
  int capacity = 0;
  CFontCV** fonts = nullptr;
  char** names = nullptr;
  // The FONT chunk's last 512 bytes, in the loaded data file; null without one.
  const uint8_t* charTable = nullptr;
};
FontTable g_fonts;

constexpr int kGrowBy = 5;
constexpr uint16_t kUnknown = '?';

void Empty() {
  for (int i = 0; i < g_fonts.count; ++i) {
    delete g_fonts.fonts[i];
    MEM_FREE(g_fonts.names[i]);
  }
  MEM_FREE(g_fonts.fonts);
  MEM_FREE(g_fonts.names);
  g_fonts = FontTable{};
}

// A new empty slot named "__newfont<index>"; its index.
int AppendSlot() {
  if (g_fonts.count == g_fonts.capacity) {
    g_fonts.capacity += kGrowBy;
    MEM_SETLENGTH(&g_fonts.fonts, sizeof(CFontCV*) * static_cast<size_t>(g_fonts.capacity));
    MEM_SETLENGTH(&g_fonts.names, sizeof(char*) * static_cast<size_t>(g_fonts.capacity));
  }
  const int index = g_fonts.count++;
  char name[32];
  std::snprintf(name, sizeof name, "__newfont%d", index);
  g_fonts.fonts[index] = nullptr;
  g_fonts.names[index] = String_Duplicate(name);
  return index;
}

int SpriteFrames(int sprite) {
  const FontSpriteAccess& s = Font_Sprites();
  return Font_SpriteExists(sprite) && s.frameCount ? s.frameCount(sprite) : 0;
}

constexpr uint32_t kNoCharacter = 0xFFFF;

// The UTF-8 text of one character per frame, codes from code(i).
template <class Code>
std::string FrameCharacters(int sprite, Code code) {
  std::string text;
  const int frames = SpriteFrames(sprite);
  for (int i = 0; i < frames; ++i) {
    char bytes[4];
    char* p = bytes;
    // Code 0 would end the character text and drop every later frame: the
    // frame keeps its place under a code no text contains.
    const uint32_t c = code(i);
    UTF8_Encode(&p, c ? c : kNoCharacter);
    text.append(bytes, static_cast<size_t>(p - bytes));
  }
  return text;
}

CFontCV* SpriteFont(int sprite, const char* characters, bool proportional, int separation) {
  auto* font = new CFontCV;
  font->CreateFromSprite(sprite, characters, proportional, separation);
  return font;
}

CFontCV* FileFont(const char* fileName, int size, bool bold, bool italic, int first, int last) {
  auto* font = new CFontCV;
  font->CreateFromFile(fileName, size, bold, italic, first, last);
  return font;
}

bool Store(int index, CFontCV* font) {
  delete g_fonts.fonts[index];
  g_fonts.fonts[index] = font;
  return true;
}
}  // namespace

void Font_Init() {
  FreeType_Start();
  Empty();
}

bool Font_Load(const uint8_t* body, uint32_t size) {
  Empty();
  Code_Constant_SetResourceFinder(RESOURCE_FONT, Font_Find);
  uint32_t n = 0;
  if (size >= 4) std::memcpy(&n, body, 4);
  if (uint64_t(n) * 4 > size - 4) n = (size - 4) / 4;  // never past the chunk
  if (uint64_t(size) >= 4 + 4ull * n + FONT_CHAR_TABLE_SIZE) g_fonts.charTable = body + size - FONT_CHAR_TABLE_SIZE;
  if (n == 0) return true;
  g_fonts.count = g_fonts.capacity = static_cast<int>(n);
  g_fonts.fonts = static_cast<CFontCV**>(MEM_ALLOC(sizeof(CFontCV*) * n));
  g_fonts.names = static_cast<char**>(MEM_ALLOC(sizeof(char*) * n));
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t entry;
    std::memcpy(&entry, body + 4 + 4 * i, 4);
    if (!entry) continue;
    auto* font = new CFontCV;
    font->LoadFromChunk(entry);
    g_fonts.fonts[i] = font;
    g_fonts.names[i] = String_Duplicate(DataFile_Text(DataFile_U32(entry + FONT_NAME)));
  }
  return true;
}

void Font_InitTextures() { dbg_csol.Output("Font_InitTextures()\n"); }

int Font_Count() { return g_fonts.count; }

bool Font_Exists(int index) { return index >= 0 && index < g_fonts.count && g_fonts.fonts[index]; }

const char* Font_GetName(int index) {
  if (!Font_Exists(index)) return "<undefined>";
  return g_fonts.names[index] ? g_fonts.names[index] : "";
}

int Font_Find(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < g_fonts.count; ++i)
    if (g_fonts.fonts[i] && g_fonts.names[i] && std::strcmp(g_fonts.names[i], name) == 0) return i;
  return -1;
}

CFontCV* Font_Data(int index) { return index >= 0 && index < g_fonts.count ? g_fonts.fonts[index] : nullptr; }

uint16_t Font_CharTableEntry(int index) {
  if (!g_fonts.charTable || index < 0 || index > 255) return kUnknown;
  uint16_t code;
  std::memcpy(&code, g_fonts.charTable + 2 * index, 2);
  return code;
}

int Font_AddFromFile(const char* fileName, int size, bool bold, bool italic, int first, int last) {
  // A file that is not a readable font adds nothing: -1, its message given.
  auto* font = new CFontCV;
  if (!font->CreateFromFile(fileName, size, bold, italic, first, last)) {
    delete font;
    return -1;
  }
  const int index = AppendSlot();
  g_fonts.fonts[index] = font;
  return index;
}

int Font_AddFromSprite(int sprite, int first, bool proportional, int separation) {
  const std::string text =
      FrameCharacters(sprite, [first](int i) { return uint32_t(Font_CharTableEntry(int(int64_t(first) + i))); });
  const int index = AppendSlot();
  g_fonts.fonts[index] = SpriteFont(sprite, text.c_str(), proportional, separation);
  return index;
}

int Font_AddFromSpriteExt(int sprite, const char* characters, bool proportional, int separation) {
  const int index = AppendSlot();
  g_fonts.fonts[index] = SpriteFont(sprite, characters, proportional, separation);
  return index;
}

bool Font_Replace(int index, const char* fileName, int size, bool bold, bool italic, int first, int last) {
  if (index < 0 || index >= g_fonts.count) return false;
  return Store(index, FileFont(fileName, size, bold, italic, first, last));
}

bool Font_ReplaceFromSprite(int index, int sprite, int first, bool proportional, int separation) {
  if (index < 0 || index >= g_fonts.count) return false;
  // Codes that do not fit 16 bits (or are 0) would not survive as
  // characters; they stand as "?".
  const std::string text = FrameCharacters(sprite, [first](int i) {
    const int64_t code = int64_t(first) + i;
    return code > 0 && code <= 0xFFFF ? uint32_t(code) : uint32_t(kUnknown);
  });
  return Store(index, SpriteFont(sprite, text.c_str(), proportional, separation));
}

bool Font_ReplaceFromSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation) {
  if (index < 0 || index >= g_fonts.count) return false;
  return Store(index, SpriteFont(sprite, characters, proportional, separation));
}

bool Font_Delete(int index) {
  if (!Font_Exists(index)) return false;
  delete g_fonts.fonts[index];
  g_fonts.fonts[index] = nullptr;
  MEM_FREE(g_fonts.names[index]);
  g_fonts.names[index] = nullptr;
  return true;
}

void Font_FreeTextures() {
  for (int i = 0; i < g_fonts.count; ++i)
    if (g_fonts.fonts[i]) g_fonts.fonts[i]->FreeTexture();
}

void Font_Free() {
  Font_FreeTextures();
  Empty();
}
