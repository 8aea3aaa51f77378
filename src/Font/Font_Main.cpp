/*
 * Keeps the fonts of a run in one table, filled from the data file's chunk, from font files and
 * from sprites. Font_Load starts from an empty table; after it the add routines append slots and
 * the replace routines refill existing ones. A sprite becomes a font by way of a text with one
 * character per frame, either given by the caller or built by FrameCharacters. The state s also
 * holds a pointer into the loaded chunk, so the chunk's bytes must stay in place as long as
 * character codes are looked up.
 */
#include "Font/Font_Main.h"

#include <cstring>
#include <string>

#include "Base/Base_ResourceTable.h"
#include "Base/Base_UTF8.h"
#include "Code/Code_Constant.h"
#include "Font/Font_Class.h"
#include "Platform/Platform_FreeType.h"
#include "Font/Font_Sprite.h"
#include "Font/Font_Text.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

namespace {
struct State {
  ResourceTable<CFontCV> fonts;
  // The FONT chunk's last 512 bytes, in the loaded data file; null without one.
  const uint8_t* charTable = nullptr;
};
State s;

constexpr uint16_t kUnknown = '?';

void Empty() { s = {}; }  // the table's assignment destroys the fonts and names

// A new empty slot named "__newfont<index>"; its index.
int AppendSlot() { return s.fonts.AppendNamed(nullptr, "__newfont"); }

int SpriteFrames(int sprite) {
  // This local s hides the font state s inside the function. A missing sprite counts as 0 frames,
  // so FrameCharacters then returns an empty text.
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
    // A code up to 0xFFFF, the largest that either caller passes, takes at most 3 bytes in UTF-8.
    // UTF8_Encode moves p forward, and the distance from bytes is the length to append.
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

// Callers check InTable first, which is why the result is true without a further test.
bool Store(int index, CFontCV* font) {
  s.fonts.Put(index, font);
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
  // The product is taken in 64 bits because a large count times 4 would wrap. A chunk of 20 bytes
  // that claims 100 entries is cut to (20 - 4) / 4 = 4. Below 4 bytes n is 0, and the wrapped size
  // - 4 is not exceeded.
  if (uint64_t(n) * 4 > size - 4) n = (size - 4) / 4;  // never past the chunk
  // The table must lie wholly behind the entries: with 2 entries the chunk needs 4 + 8 + 512 = 524
  // bytes. Otherwise charTable stays null, as Empty left it.
  if (uint64_t(size) >= 4 + 4ull * n + FONT_CHAR_TABLE_SIZE) s.charTable = body + size - FONT_CHAR_TABLE_SIZE;
  s.fonts.Load(
      body, n,
      [](uint32_t entry) {
        auto* font = new CFontCV;
        font->LoadFromChunk(entry);
        return font;
      },
      [](uint32_t entry) { return DataFile_Text(DataFile_U32(entry + FONT_NAME)); });
  return true;
}

void Font_InitTextures() { dbg_csol.Output("Font_InitTextures()\n"); }

int Font_Count() { return s.fonts.Count(); }

bool Font_Exists(int index) { return s.fonts.Exists(index); }

const char* Font_GetName(int index) {
  if (!Font_Exists(index)) return "<undefined>";
  const char* name = s.fonts.SlotName(index);
  return name ? name : "";
}

int Font_Find(const char* name) { return s.fonts.Find(name); }

CFontCV* Font_Data(int index) { return s.fonts.Get(index); }

uint16_t Font_CharTableEntry(int index) {
  if (!s.charTable || index < 0 || index > 255) return kUnknown;
  uint16_t code;
  // Entries are 2 bytes each and the table may start at an odd address, hence the copy instead of
  // a 16-bit read.
  std::memcpy(&code, s.charTable + 2 * index, 2);
  return code;
}

int Font_AddFromFile(const char* fileName, int size, bool bold, bool italic, int first, int last) {
  // A file that is not a readable font adds nothing: -1, its message given.
  auto* font = new CFontCV;
  // The font is made before the slot is appended, so a failure uses up no index.
  if (!font->CreateFromFile(fileName, size, bold, italic, first, last)) {
    delete font;
    return -1;
  }
  const int index = AppendSlot();
  s.fonts.Put(index, font);
  return index;
}

int Font_AddFromSprite(int sprite, int first, bool proportional, int separation) {
  // With first 250 and 10 frames, frames 0 to 5 take entries 250 to 255 and the other four become
  // "?". The sum is taken in 64 bits so that a first near the int limit does not overflow.
  const std::string text =
      FrameCharacters(sprite, [first](int i) { return uint32_t(Font_CharTableEntry(int(int64_t(first) + i))); });
  const int index = AppendSlot();
  s.fonts.Put(index, SpriteFont(sprite, text.c_str(), proportional, separation));
  return index;
}

int Font_AddFromSpriteExt(int sprite, const char* characters, bool proportional, int separation) {
  const int index = AppendSlot();
  s.fonts.Put(index, SpriteFont(sprite, characters, proportional, separation));
  return index;
}

bool Font_Replace(int index, const char* fileName, int size, bool bold, bool italic, int first, int last) {
  if (!s.fonts.InTable(index)) return false;
  return Store(index, FileFont(fileName, size, bold, italic, first, last));
}

bool Font_ReplaceFromSprite(int index, int sprite, int first, bool proportional, int separation) {
  if (!s.fonts.InTable(index)) return false;
  // Codes that do not fit 16 bits (or are 0) would not survive as
  // characters; they stand as "?".
  const std::string text = FrameCharacters(sprite, [first](int i) {
    // With first 65534 and 3 frames the codes are 65534, 65535 and "?"; with first -1 they are
    // "?", "?" and 1.
    const int64_t code = int64_t(first) + i;
    return code > 0 && code <= 0xFFFF ? uint32_t(code) : uint32_t(kUnknown);
  });
  return Store(index, SpriteFont(sprite, text.c_str(), proportional, separation));
}

bool Font_ReplaceFromSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation) {
  if (!s.fonts.InTable(index)) return false;
  return Store(index, SpriteFont(sprite, characters, proportional, separation));
}

bool Font_Delete(int index) { return s.fonts.Delete(index); }

void Font_FreeTextures() {
  for (int i = 0; i < s.fonts.Count(); ++i)
    if (CFontCV* font = s.fonts.Get(i)) font->FreeTexture();
}

void Font_Free() {
  // Textures go first, while the font objects that release them still exist.
  Font_FreeTextures();
  Empty();
}

void Font_Reset() {
  Font_Free();
  // The default font is not in the table, so Font_Free does not reach it; this call destroys it.
  Text_Reset();
  Font_SetSpriteAccess(nullptr);
}
