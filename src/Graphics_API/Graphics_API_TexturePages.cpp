#include "Graphics_API/Graphics_API_TexturePages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Value/Value_Error.h"
#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_PageDecode.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

namespace {

struct EntryRecord {
  TPageEntry* entry;  // in the loaded image
  int16_t page;       // its page number in the file
};

struct PageRecord {
  const uint8_t* png;  // in the loaded image
  uint32_t size;
  int texture;               // table index, -1 none
  GraphicsTexture* device;   // what the index held when made, to spot a stale index
};

// The pages of the loaded image: a restart frees them (TexturePage_Free).
struct Pages {
  const uint8_t* base = nullptr;  // the image the records point into
  uint32_t serial = 0;
  EntryRecord* entries = nullptr;  // sorted by address
  int entryCount = 0;
  PageRecord* pages = nullptr;
  int pageCount = 0;
  bool operator==(const Pages&) const = default;
};
Pages s;
// What a restart keeps: the entries other code registered, and the damaged
// pages still to report.
struct Kept {
  const TPageEntry** others = nullptr;  // registered by other code, sorted
  int otherCount = 0;
  // Pages whose image turned out damaged once their textures were needed;
  // reported at the next safe point, not inside a draw.
  int failed[8] = {};
  int failedCount = 0;
  int polls = 0;  // TexturePage_MakeDecoded calls since the pages were made
};
Kept kept;

bool ImageStillLoaded() { return s.base && s.base == DataFileBase && s.serial == DataFileSerial; }

void UseLoadedImage() {
  s.base = DataFileBase;
  s.serial = DataFileSerial;
}

bool PageTextureValid(const PageRecord& p) {
  return p.texture >= 0 && Texture_GetDeviceTexture(p.texture) == p.device && p.device;
}

// Points every entry at its page's texture, or at none.
void PatchEntries() {
  if (!ImageStillLoaded()) return;
  for (int i = 0; i < s.entryCount; ++i) {
    const int16_t page = s.entries[i].page;
    int16_t index = -1;
    if (page >= 0 && page < s.pageCount && PageTextureValid(s.pages[page]))
      index = static_cast<int16_t>(s.pages[page].texture);
    s.entries[i].entry->tp = index;
  }
}

void ForgetEntries() {
  if (ImageStillLoaded())
    for (int i = 0; i < s.entryCount; ++i) s.entries[i].entry->tp = s.entries[i].page;
  MEM_FREE(s.entries);
  s.entries = nullptr;
  s.entryCount = 0;
}

void ForgetPages() {
  for (int i = 0; i < s.pageCount; ++i)
    if (PageTextureValid(s.pages[i])) Texture_Free(s.pages[i].texture);
  MEM_FREE(s.pages);
  s.pages = nullptr;
  s.pageCount = 0;
}

// Records of another image are dropped before the loaded one is read.
void AdoptLoadedImage() {
  if (!ImageStillLoaded()) {
    ForgetEntries();
    ForgetPages();
  }
  UseLoadedImage();
}

bool Contains(const TPageEntry* const* list, int count, const TPageEntry* e) {
  return std::binary_search(list, list + count, e);
}
}  // namespace

bool TPage_Load(const uint8_t* body, uint32_t /*size*/) {
  ForgetEntries();
  AdoptLoadedImage();
  uint32_t n;
  std::memcpy(&n, body, 4);
  s.entries = static_cast<EntryRecord*>(MEM_ALLOC(sizeof(EntryRecord) * n));
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t off;
    std::memcpy(&off, body + 4 + 4 * i, 4);
    if (!off) continue;
    auto* e = reinterpret_cast<TPageEntry*>(const_cast<uint8_t*>(DataFileBase) + off);
    s.entries[s.entryCount++] = EntryRecord{e, e->tp};
  }
  std::sort(s.entries, s.entries + s.entryCount,
            [](const EntryRecord& a, const EntryRecord& b) { return a.entry < b.entry; });
  // A table may name one entry twice; it is one entry.
  s.entryCount = static_cast<int>(
      std::unique(s.entries, s.entries + s.entryCount,
                  [](const EntryRecord& a, const EntryRecord& b) { return a.entry == b.entry; }) -
      s.entries);
  PatchEntries();
  return true;
}

bool TexturePage_Load(const uint8_t* body, uint32_t /*size*/) {
  ForgetPages();
  AdoptLoadedImage();
  uint32_t n;
  std::memcpy(&n, body, 4);
  s.pages = static_cast<PageRecord*>(MEM_ALLOC(sizeof(PageRecord) * n));
  s.pageCount = static_cast<int>(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t off;
    std::memcpy(&off, body + 4 + 4 * i, 4);
    PageRecord& p = s.pages[i];
    p = PageRecord{nullptr, 0, -1, nullptr};
    if (!off) continue;
    p.size = DataFile_U32(off + TXTR_SIZE);
    const uint32_t data = DataFile_U32(off + TXTR_DATA);
    p.png = data ? DataFileBase + data : nullptr;
  }
  if (Graphics_DeviceExists) TexturePage_CreateTextures();
  PatchEntries();
  return true;
}

namespace {

int PageOf(const GraphicsTexture* t) {
  for (int i = 0; i < s.pageCount; ++i)
    if (s.pages[i].device == t) return i;
  return -1;
}

void ReportDamaged(int page) {
  char text[160];
  std::snprintf(text, sizeof text, "Texture page %d of the game data cannot be decoded: its image is damaged.\n", page);
  Code_Error_Show(text, false);
}

// The make of a page texture: its pixels decoded ahead (waiting for that
// page alone) or decoded now. A page that does not decode is left clear and
// reported; it is not decoded again.
void MakePage(GraphicsTexture* t) {
  const int i = PageOf(t);
  int w = 0, h = 0;
  uint32_t* words = nullptr;
  if (i >= 0 && ImageStillLoaded()) {
    const PageRecord& p = s.pages[i];
    words = PageDecode_Take(p.png, p.size, &w, &h);
    if (!words) words = PNG_LoadARGB(p.png, p.size, &w, &h);
  }
  const bool fits = words && w == t->width && h == t->height;
  GraphicsTexture_Fill(t, fits ? words : nullptr);
  MEM_FREE(words);
  if (fits || i < 0) return;
  if (kept.failedCount < int(sizeof kept.failed / sizeof *kept.failed)) kept.failed[kept.failedCount++] = i;
  dbg_csol.Output("Texture page %d could not be decoded\n", i);
}
}  // namespace

int TexturePage_CreateTextures() {
  int missing = 0;
  for (int i = 0; i < s.pageCount; ++i) {
    PageRecord& p = s.pages[i];
    if (PageTextureValid(p)) continue;
    p.texture = -1;
    p.device = nullptr;
    int w = 0, h = 0;
    // Only the size is read now: the pixels come when the page is first
    // drawn from (or once its decode is done), so a frame waits only for
    // the pages it uses.
    if (p.png && p.size && Graphics_DeviceExists && PNG_ReadSize(p.png, p.size, &w, &h)) {
      if (GraphicsTexture* t = GraphicsTexture_CreateLater(w, h, MakePage)) {
        p.texture = Texture_Add(t, w, h);
        if (p.texture < 0) Texture_Destroy(t);
        else p.device = t;
      }
    }
    if (!PageTextureValid(p)) {
      p.texture = -1;
      p.device = nullptr;
      ++missing;
      if (Graphics_DeviceExists) {
        char text[160];
        std::snprintf(text, sizeof text, "Texture page %d of the game data cannot be made: %s.\n", i,
                      p.png && p.size && !PNG_ReadSize(p.png, p.size, &w, &h) ? "its image is not a PNG of a usable size"
                                                                            : "the device cannot hold it");
        Code_Error_Show(text, false);
      }
    }
  }
  kept.polls = 0;
  PatchEntries();
  return missing;
}

int TexturePage_MakeDecoded() {
  for (int k = 0; k < kept.failedCount; ++k) ReportDamaged(kept.failed[k]);
  kept.failedCount = 0;
  int pending = 0;
  // The first frame goes out before any page it did not draw from.
  bool madeOne = kept.polls++ == 0;
  for (int i = 0; i < s.pageCount; ++i) {
    PageRecord& p = s.pages[i];
    if (!PageTextureValid(p) || !p.device->make) continue;
    // One page a frame, so that no single frame takes every upload.
    if (!madeOne && ImageStillLoaded() && PageDecode_Done(p.png, p.size)) {
      GraphicsTexture_Ready(p.device);
      madeOne = true;
    }
    if (p.device->make) ++pending;
  }
  for (int k = 0; k < kept.failedCount; ++k) ReportDamaged(kept.failed[k]);
  kept.failedCount = 0;
  if (!pending) PageDecode_Discard();  // joins the workers and frees what no page took
  return pending;
}

void TexturePage_Free() {
  ForgetEntries();
  ForgetPages();
  s = {};
}

int TexturePage_Count() { return s.pageCount; }
bool TexturePage_FreshForTests() { return s == Pages{}; }

int TexturePage_GetTexture(int page) {
  if (page < 0 || page >= s.pageCount || !PageTextureValid(s.pages[page])) return -1;
  return s.pages[page].texture;
}

void TPage_Register(const TPageEntry* entry) {
  if (!entry || Contains(kept.others, kept.otherCount, entry)) return;
  MEM_SETLENGTH(&kept.others, sizeof(*kept.others) * static_cast<size_t>(kept.otherCount + 1));
  const TPageEntry** at = std::upper_bound(kept.others, kept.others + kept.otherCount, entry);
  std::memmove(at + 1, at, sizeof(*at) * static_cast<size_t>(kept.others + kept.otherCount - at));
  *at = entry;
  ++kept.otherCount;
}

void TPage_Unregister(const TPageEntry* entry) {
  const TPageEntry** end = kept.others + kept.otherCount;
  const TPageEntry** at = std::lower_bound(kept.others, end, entry);
  if (at == end || *at != entry) return;
  std::memmove(at, at + 1, sizeof(*at) * static_cast<size_t>(end - at - 1));
  if (--kept.otherCount == 0) {
    MEM_FREE(kept.others);
    kept.others = nullptr;
  }
}

bool TPage_IsRegistered(const TPageEntry* entry) {
  if (!entry) return false;
  if (ImageStillLoaded()) {
    const EntryRecord* begin = s.entries;
    const EntryRecord* end = s.entries + s.entryCount;
    const EntryRecord* at = std::lower_bound(begin, end, entry,
                                             [](const EntryRecord& r, const TPageEntry* e) { return r.entry < e; });
    if (at != end && at->entry == entry) return true;
  }
  return Contains(kept.others, kept.otherCount, entry);
}
