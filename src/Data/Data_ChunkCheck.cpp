/*
 * Checks a loaded data image chunk by chunk before its offsets, counts and indices are relied on,
 * and stops at the first thing that does not hold, with a message naming the chunk and entry.
 * Texts, textures, texture pages, code and audio are checked first, because they fill the sorted
 * offset lists and the counts that later checks compare references with. The shared helpers test a
 * range before anything is read from it, and do so in 64-bit sums or by division so that large
 * numbers cannot wrap. An offset of 0 usually stands for an absent item and is passed over.
 */
#include "Data/Data_ChunkCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "Data/Data_ChunkFormat.h"

AreaState<DataChunkCheck, "Data"> Data_ChunkCheck;

// Replaces any earlier reason, and the text stays until it is replaced again or cleared. The
// checker below does not write here; its message goes to the string its caller passes.
void Chunk_SetRefusalReason(const std::string& why) { VX_OWN(Data_ChunkCheck).refusalReason = why; }
void Chunk_ClearRefusalReason() { VX_OWN(Data_ChunkCheck).refusalReason.clear(); }

using namespace datafile;

namespace {

class Checker {
 public:
  // Keeps only a reference to the image and the bare error pointer, so both must outlive the
  // checker. DataCheck_All meets this by running a temporary within one call.
  Checker(const DataImage& image, std::string* error) : m_img(image), m_error(error) {}
  bool Run();

 private:
  bool Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // [offset, offset + length) inside the image, for a field named what.
  bool Range(uint64_t offset, uint64_t length, const char* what);
  // An entry offset: 4-byte aligned and size bytes inside the image.
  bool Entry(uint32_t offset, uint64_t size, const char* what);
  // [offset, offset + length) inside the body of chunk c, for the chunks
  // whose readers keep pointers into their own chunk.
  bool InChunk(const DataChunk& c, uint64_t offset, uint64_t length, const char* what);
  // A text reference (0 allowed unless required): the start of a STRG entry.
  bool Text(uint32_t offset, const char* what, bool required = false);
  // A reference to a texture-page entry (0 allowed): the start of a TPAG entry.
  bool Page(uint32_t offset, const char* what);
  // A code index: -1 or a CODE entry.
  bool Code(int32_t index, const char* what);
  // A list at offset: u32 count, then count records of recordSize bytes.
  bool List(uint32_t offset, uint32_t recordSize, const char* what, uint32_t* count);
  // A resource chunk: u32 count and that many entry offsets inside the body.
  bool Table(const DataChunk& c, uint32_t* count);
  // Does no check of its own: i must be below the count that Table accepted. Entry 3, for example,
  // is read at body + 16, after the count and three offsets.
  uint32_t TableEntry(const DataChunk& c, uint32_t i) const { return m_img.U32(c.body + 4 + 4 * i); }
  // Runs fn(entry offset) for every non-empty entry of a resource chunk,
  // with m_where naming the entry.
  template <class Fn>
  bool Each(const DataChunk& c, uint32_t count, Fn fn) {
    // Table has just set m_where to the chunk's name; a copy is kept so that each entry's number
    // is added to the plain name and not to the previous entry's.
    std::string chunk = m_where;
    for (uint32_t i = 0; i < count; i++) {
      uint32_t off = TableEntry(c, i);
      // A zero offset is an empty slot. It is skipped but still counts, so the indices of later
      // entries do not shift.
      if (!off) continue;
      m_where = chunk + " entry " + std::to_string(i);
      // m_where is not restored on failure. The message has already been built from it, and Run
      // stops at the first false.
      if (!fn(off)) return false;
    }
    m_where = chunk;
    return true;
  }

  bool Strings();
  bool Pages();
  bool Textures();
  bool Codes();
  bool CodeBytes(const DataChunk& c, uint32_t off);
  bool Header(const DataChunk& c);
  bool Options(const DataChunk& c);
  bool Objects(const DataChunk& c);
  bool Rooms(const DataChunk& c);
  bool Paths(const DataChunk& c);
  bool TimeLines(const DataChunk& c);
  bool Scripts(const DataChunk& c);
  bool Shaders(const DataChunk& c);
  bool DataFiles(const DataChunk& c);
  bool Variables(const DataChunk& c);
  bool Sprites(const DataChunk& c);
  bool Fonts(const DataChunk& c);
  bool Backgrounds(const DataChunk& c);
  bool Sounds(const DataChunk& c);
  bool AudioGroups(const DataChunk& c);
  bool Audio(const DataChunk& c);
  bool Extensions(const DataChunk& c);

  const DataImage& m_img;
  std::string* m_error;
  std::string m_where;  // the chunk and entry being checked
  // Filled by Strings and searched by Text, which needs the order. While it is empty, Text refuses
  // any offset other than 0.
  std::vector<uint32_t> m_texts;  // sorted STRG text starts
  std::vector<uint32_t> m_pages;  // sorted TPAG entry starts
  uint32_t m_codeCount = 0;
  uint32_t m_textureCount = 0;
  uint32_t m_audioCount = 0;
  uint32_t m_groupCount = 0;  // entries of the AGRP chunk
  bool m_haveAudio = false;
};

// Always returns false, so a check can report and give up in one return statement. With a null
// m_error the checks run the same and only the message is lost. The formatted part is cut at 511
// characters; the m_where prefix is added afterwards and is not cut.
bool Checker::Fail(const char* fmt, ...) {
  if (m_error) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    *m_error = m_where.empty() ? std::string(text) : m_where + ": " + text;
  }
  return false;
}

bool Checker::Range(uint64_t offset, uint64_t length, const char* what) {
  if (m_img.Has(offset, length)) return true;
  return Fail("%s at offset %llu (%llu bytes) lies past the end of the file (%u bytes)", what,
              (unsigned long long)offset, (unsigned long long)length, m_img.Size());
}

// Offset 0 fails here, as does anything below 8, so callers that allow an absent entry must test
// for 0 first.
bool Checker::Entry(uint32_t offset, uint64_t size, const char* what) {
  if (offset % ENTRY_ALIGN) return Fail("%s at offset %u is not aligned to %u bytes", what, offset, ENTRY_ALIGN);
  if (offset < 8) return Fail("%s at offset %u points into the file header", what, offset);
  return Range(offset, size, what);
}

bool Checker::InChunk(const DataChunk& c, uint64_t offset, uint64_t length, const char* what) {
  // The length is compared with what is left after offset, so no sum of offset and length can
  // wrap. For a body at 1000 with 200 bytes, offset 1150 may have up to 50 bytes, and offset 1200
  // passes only with length 0.
  if (offset >= c.body && offset <= uint64_t(c.body) + c.size && length <= uint64_t(c.body) + c.size - offset)
    return true;
  return Fail("%s at offset %llu (%llu bytes) lies outside its chunk (offsets %u to %llu)", what,
              (unsigned long long)offset, (unsigned long long)length, c.body,
              (unsigned long long)(uint64_t(c.body) + c.size));
}

// Only the exact start of a text passes, not a place inside one, so an accepted reference has the
// length word and the closing zero that Strings verified. Strings must therefore have run before.
bool Checker::Text(uint32_t offset, const char* what, bool required) {
  if (offset == 0) return required ? Fail("%s is missing", what) : true;
  if (std::binary_search(m_texts.begin(), m_texts.end(), offset)) return true;
  return Fail("%s at offset %u is not a text of the string chunk", what, offset);
}

bool Checker::Page(uint32_t offset, const char* what) {
  if (offset == 0 || std::binary_search(m_pages.begin(), m_pages.end(), offset)) return true;
  return Fail("%s at offset %u is not a texture-page entry", what, offset);
}

bool Checker::Code(int32_t index, const char* what) {
  // With 10 code entries, -1 and 0 to 9 pass. The sign is tested before the cast, which would turn
  // a negative index into a large number.
  if (index == -1 || (index >= 0 && uint32_t(index) < m_codeCount)) return true;
  return Fail("%s %d names no code entry (%u entries)", what, index, m_codeCount);
}

// The count is set to 0 first, so an absent list leaves callers with a loop that runs no times.
// Only the room for the records is checked; what they hold is up to the caller.
bool Checker::List(uint32_t offset, uint32_t recordSize, const char* what, uint32_t* count) {
  *count = 0;
  if (offset == 0) return true;
  if (!Entry(offset, 4, what)) return false;
  uint32_t n = m_img.U32(offset);
  // Entry has proved that the count word lies in the file, so the subtraction cannot go below
  // zero. In a file of 1000 bytes, a list at 900 has 96 bytes left, which is 12 records of 8.
  if (uint64_t(n) * recordSize > m_img.Size() - offset - 4)
    return Fail("%s at offset %u counts %u records, more than the file holds", what, offset, n);
  *count = n;
  return true;
}

// Must come before TableEntry and Each, which rely on this count and on m_where. Dividing the size
// avoids a product that could wrap: a chunk of 20 bytes can hold (20 - 4) / 4 = 4 entries.
bool Checker::Table(const DataChunk& c, uint32_t* count) {
  m_where = "chunk " + DataTag_Text(c.tag);
  *count = 0;
  if (c.size < 4) return Fail("the chunk is too short for its entry count (%u bytes)", c.size);
  uint32_t n = m_img.U32(c.body);
  if (n > (c.size - 4) / 4) return Fail("the entry count %u is larger than the chunk can hold (%u bytes)", n, c.size);
  *count = n;
  return true;
}

// A text entry points at the characters, with the length in the 4 bytes before them and a zero
// byte after them. All three must lie between the offset table and the chunk's end. Without a
// string chunk m_texts stays empty, so only references of 0 pass later.
bool Checker::Strings() {
  const DataChunk* c = m_img.Find(TAG_STRG);
  if (!c) return true;
  uint32_t n;
  if (!Table(*c, &n)) return false;
  struct Span {
    uint32_t start, end, index;
  };
  std::vector<Span> spans;
  spans.reserve(n);
  uint64_t chunkEnd = uint64_t(c->body) + c->size;
  uint64_t tableEnd = uint64_t(c->body) + 4 + 4ull * n;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t off = TableEntry(*c, i);
    if (!off) continue;
    // The 4 extra bytes keep the length word clear of the offset table, and make the read at off -
    // 4 on the next line fall inside the chunk.
    if (off < tableEnd + 4 || off > chunkEnd)
      return Fail("text %u at offset %u lies outside the chunk's text area", i, off);
    uint32_t len = m_img.U32(off - 4);
    // Has to precede the look at text[len]: it proves that the closing byte is still inside the
    // chunk.
    if (uint64_t(off) + len + 1 > chunkEnd)
      return Fail("text %u at offset %u with length %u runs past the end of the chunk", i, off, len);
    const uint8_t* text = m_img.Base() + off;
    if (text[len] != 0) return Fail("text %u at offset %u is not terminated after its %u bytes", i, off, len);
    // The stored length and the length a C string function would find must agree, so no zero may
    // come earlier.
    if (std::memchr(text, 0, len)) return Fail("text %u at offset %u holds a zero byte inside its length %u", i, off, len);
    // The span covers the length word, the characters and the zero. A text at 100 with length 5
    // takes 96 up to 106, so the next one can start no lower than 110.
    spans.push_back(Span{off - 4, off + len + 1, i});
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  // After sorting, comparing neighbours is enough to find an overlap. Two table entries with the
  // same offset count as one too, so each text belongs to a single entry.
  for (size_t k = 1; k < spans.size(); k++)
    if (spans[k].start < spans[k - 1].end)
      return Fail("texts %u and %u overlap (offsets %u and %u)", spans[k - 1].index, spans[k].index,
                  spans[k - 1].start + 4, spans[k].start + 4);
  m_texts.reserve(spans.size());
  // The spans are already in order, so m_texts comes out sorted as binary_search requires.
  for (const Span& s : spans) m_texts.push_back(s.start + 4);
  m_where.clear();
  return true;
}

bool Checker::Textures() {
  const DataChunk* c = m_img.Find(TAG_TXTR);
  if (!c) return true;
  uint32_t n;
  if (!Table(*c, &n)) return false;
  // Set before the entries are walked and includes empty slots. Pages compares its texture numbers
  // with it, so Textures has to run first.
  m_textureCount = n;
  return Each(*c, n, [&](uint32_t off) -> bool {
    if (!Entry(off, TXTR_ENTRY_SIZE, "the texture entry") || !InChunk(*c, off, TXTR_ENTRY_SIZE, "the texture entry"))
      return false;
    uint32_t size = m_img.U32(off + TXTR_SIZE), data = m_img.U32(off + TXTR_DATA);
    // A texture of no bytes may have any data offset, but one with bytes must have a real offset
    // inside this chunk.
    if (size && !data) return Fail("the texture has %u bytes but no data offset", size);
    return !size || InChunk(*c, data, size, "the texture image");
  });
}

bool Checker::Pages() {
  const DataChunk* c = m_img.Find(TAG_TPAG);
  if (!c) return true;
  uint32_t n;
  if (!Table(*c, &n)) return false;
  bool ok = Each(*c, n, [&](uint32_t off) -> bool {
    if (!Entry(off, TPAG_ENTRY_SIZE, "the page entry") || !InChunk(*c, off, TPAG_ENTRY_SIZE, "the page entry"))
      return false;
    // The entry is read as eleven 16-bit numbers: ten that may not be negative, then the texture
    // number.
    int16_t v[11];
    std::memcpy(v, m_img.Base() + off, sizeof v);
    for (int k = 0; k < 10; k++)
      if (v[k] < 0) return Fail("the page entry has a negative size or position (field %d is %d)", k, v[k]);
    // The cast also catches a negative texture number: -1 becomes 4294967295, which is not below
    // the count.
    if (uint32_t(v[10]) >= m_textureCount)
      return Fail("the page entry names texture %d but there are %u textures", v[10], m_textureCount);
    m_pages.push_back(off);
    return true;
  });
  // Entries may be listed in any order, while Page searches m_pages by halves, so they are sorted
  // here.
  std::sort(m_pages.begin(), m_pages.end());
  return ok;
}

bool Checker::Codes() {
  const DataChunk* c = m_img.Find(TAG_CODE);
  if (!c) return true;
  uint32_t n;
  if (!Table(*c, &n)) return false;
  // Code accepts indices below this count, so it must be known before objects, rooms, timelines
  // and scripts are checked.
  m_codeCount = n;
  // From this format on an entry is longer and also locates bytecode. The larger size must pass
  // Entry before CodeBytes reads the extra fields.
  const bool bytecode = DataCheck_FormatNumber(m_img) >= GEN8_BYTECODE_FROM_FORMAT;
  return Each(*c, n, [&](uint32_t off) -> bool {
    if (!Entry(off, bytecode ? CODE_SIZE_WITH_BYTECODE : CODE_SIZE, "the code entry")) return false;
    uint32_t kind = m_img.U32(off + CODE_KIND);
    if (kind != 1 && kind != 2) return Fail("the code kind %u is neither 1 (program) nor 2 (expression)", kind);
    if (!Text(m_img.U32(off + CODE_NAME), "the code name", true) ||
        !Text(m_img.U32(off + CODE_SOURCE), "the code source"))
      return false;
    return !bytecode || CodeBytes(*c, off);
  });
}

// Where the bytecode and debug information of a code entry lie, and that the
// debug entries rise; what the words say is the validator's business at load.
bool Checker::CodeBytes(const DataChunk& c, uint32_t off) {
  const uint32_t bytes = m_img.U32(off + CODE_BYTECODE_SIZE), codeAt = m_img.U32(off + CODE_BYTECODE);
  // Without bytecode its offset is not looked at, so an entry of size 0 may leave anything there.
  if (bytes) {
    if (bytes % 4 || bytes > uint32_t(INT32_MAX))
      return Fail("the bytecode's size %u is not a whole number of words", bytes);
    if (codeAt % ENTRY_ALIGN) return Fail("the bytecode at offset %u is not aligned", codeAt);
    if (!InChunk(c, codeAt, bytes, "the bytecode")) return false;
  }
  const uint32_t entries = m_img.U32(off + CODE_DEBUG_COUNT), debugAt = m_img.U32(off + CODE_DEBUG);
  if (!entries) return true;
  if (!bytes) return Fail("the entry has %u debug entries but no bytecode", entries);
  if (debugAt % ENTRY_ALIGN) return Fail("the debug information at offset %u is not aligned", debugAt);
  // The product is taken in 64 bits, so a huge entry count fails the range test and does not wrap
  // to a small size.
  if (!InChunk(c, debugAt, uint64_t(entries) * CODE_DEBUG_ENTRY_SIZE, "the debug information")) return false;
  // Each entry begins with its code offset. Equal neighbours are accepted; only a step back fails,
  // so 0, 8, 8, 12 passes and 0, 8, 4 does not.
  for (uint32_t k = 1; k < entries; k++) {
    int32_t before = m_img.S32(debugAt + CODE_DEBUG_ENTRY_SIZE * (k - 1));
    int32_t here = m_img.S32(debugAt + CODE_DEBUG_ENTRY_SIZE * k);
    if (here < before) return Fail("debug entry %u (code offset %d) lies before the one above it (%d)", k, here, before);
  }
  return true;
}

bool Checker::Header(const DataChunk& c) {
  m_where = "chunk GEN8";
  // The fixed fields and the room count must be present before they are read; this also keeps the
  // subtraction below from wrapping.
  if (c.size < GEN8_ROOM_ORDER + 4) return Fail("the header is %u bytes, shorter than %u", c.size, GEN8_ROOM_ORDER + 4);
  uint32_t at = c.body;
  uint32_t rooms = m_img.U32(at + GEN8_ROOM_ORDER);
  if (rooms > (c.size - GEN8_ROOM_ORDER - 4) / 4)
    return Fail("the room order counts %u rooms, more than the header holds", rooms);
  return Text(m_img.U32(at + GEN8_NAME), "the game name") && Text(m_img.U32(at + GEN8_CONFIG), "the config name") &&
         Text(m_img.U32(at + GEN8_DISPLAY_NAME), "the display name") &&
         Text(m_img.U32(at + GEN8_PROJECT_NAME), "the project name");
}

bool Checker::Options(const DataChunk& c) {
  m_where = "chunk OPTN";
  // The size test comes first so that the marker is read only when four bytes exist. A chunk
  // without the marker has the old fixed layout, for which the size is all that is checked.
  if (c.size < 4 || m_img.U32(c.body) != OPTN_NEW_MARKER) {
    if (c.size < OPTN_OLD_SIZE) return Fail("the options are %u bytes, shorter than %u", c.size, OPTN_OLD_SIZE);
    return true;
  }
  uint32_t at = c.body + OPTN_OPTIONS;
  uint64_t end = uint64_t(c.body) + c.size;
  // Two lists of the same form follow each other: a count, then pairs of text offsets for name and
  // value. The name is required and the value may be 0.
  for (const char* what : {"option", "constant"}) {
    if (at + 4ull > end) return Fail("the %s list is cut off by the end of the chunk", what);
    uint32_t n = m_img.U32(at);
    if (uint64_t(n) * 8 > end - at - 4) return Fail("the %s list counts %u pairs, more than the chunk holds", what, n);
    for (uint32_t i = 0; i < n; i++) {
      uint32_t p = at + 4 + 8 * i;
      if (!Text(m_img.U32(p), what, true) || !Text(m_img.U32(p + 4), "a value")) return false;
    }
    // The next list begins right after this one, so 3 pairs move at by 4 + 24 = 28 bytes. The
    // count was bounded above, so at cannot pass the end.
    at += 4 + 8 * n;
  }
  return true;
}

bool Checker::Objects(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    if (!Entry(off, OBJT_FIXED_SIZE, "the object entry")) return false;
    if (!Text(m_img.U32(off + OBJT_NAME), "the object name", true)) return false;
    uint32_t points = m_img.U32(off + OBJT_POINT_COUNT);
    // The points follow the fixed part at 8 bytes each. Entry has shown that the fixed part fits,
    // so the remaining size is not negative.
    if (uint64_t(points) * 8 > m_img.Size() - off - OBJT_FIXED_SIZE)
      return Fail("the physics shape counts %u points, more than the file holds", points);
    for (int t = 0; t < OBJT_EVENT_TYPES; t++) {
      // Each event type has its own list offset, and 0 means no events of that type.
      uint32_t list = m_img.U32(off + OBJT_EVENTS + 4 * t), count;
      if (!List(list, 8, "an event list", &count)) return false;
      // A record is two words with the code index second. Past the list's count word, record 2 has
      // its index at list + 8 + 16 = list + 24.
      for (uint32_t k = 0; k < count; k++)
        if (!Code(m_img.S32(list + 8 + 8 * k), "an event's code index")) return false;
    }
    return true;
  });
}

bool Checker::Rooms(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    if (!Entry(off, ROOM_FIXED_SIZE, "the room entry")) return false;
    if (!Text(m_img.U32(off + ROOM_NAME), "the room name", true) ||
        !Text(m_img.U32(off + ROOM_CAPTION), "the room caption") ||
        !Code(m_img.S32(off + ROOM_CODE), "the room's creation code index"))
      return false;
    uint32_t count;
    // The four lists are reached through offsets in the entry, and count is reused for each, so a
    // limit must be tested before the next List call overwrites it.
    if (!List(m_img.U32(off + ROOM_BACKGROUNDS), ROOM_BACKGROUND_SIZE, "the background list", &count)) return false;
    if (count > ROOM_MAX_BACKGROUNDS) return Fail("the room has %u backgrounds, more than %u", count, ROOM_MAX_BACKGROUNDS);
    if (!List(m_img.U32(off + ROOM_VIEWS), ROOM_VIEW_SIZE, "the view list", &count)) return false;
    if (count > ROOM_MAX_VIEWS) return Fail("the room has %u views, more than %u", count, ROOM_MAX_VIEWS);
    uint32_t list = m_img.U32(off + ROOM_INSTANCES);
    if (!List(list, ROOM_INSTANCE_SIZE, "the instance list", &count)) return false;
    // The creation code index sits 16 bytes into each instance record, after the list's 4-byte
    // count.
    for (uint32_t k = 0; k < count; k++)
      if (!Code(m_img.S32(list + 4 + ROOM_INSTANCE_SIZE * k + 16), "an instance's creation code index")) return false;
    return List(m_img.U32(off + ROOM_TILES), ROOM_TILE_SIZE, "the tile list", &count);
  });
}

bool Checker::Paths(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    uint32_t count;
    // The point list is part of the entry itself and not reached through an offset, so Entry has
    // to cover its count word as well.
    return Entry(off, PATH_POINTS + 4, "the path entry") && Text(m_img.U32(off + PATH_NAME), "the path name", true) &&
           List(off + PATH_POINTS, PATH_POINT_SIZE, "the point list", &count);
  });
}

bool Checker::TimeLines(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    uint32_t count;
    if (!Entry(off, TMLN_MOMENTS + 4, "the timeline entry") ||
        !Text(m_img.U32(off + TMLN_NAME), "the timeline name", true) ||
        !List(off + TMLN_MOMENTS, TMLN_MOMENT_SIZE, "the moment list", &count))
      return false;
    // The moments follow their count inside the entry, with the code index as second word: that of
    // moment 1 is at TMLN_MOMENTS + 4 + 8 + 4.
    for (uint32_t k = 0; k < count; k++)
      if (!Code(m_img.S32(off + TMLN_MOMENTS + 4 + 8 * k + 4), "a moment's code index")) return false;
    return true;
  });
}

bool Checker::Scripts(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    return Entry(off, SCPT_SIZE, "the script entry") && Text(m_img.U32(off + SCPT_NAME), "the script name", true) &&
           Code(m_img.S32(off + SCPT_CODE), "the script's code index");
  });
}

bool Checker::Shaders(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    uint32_t count;
    if (!Entry(off, SHDR_ATTRIBUTES + 4, "the shader entry") ||
        !Text(m_img.U32(off + SHDR_NAME), "the shader name", true) ||
        !Text(m_img.U32(off + SHDR_VERTEX), "the vertex shader text") ||
        !Text(m_img.U32(off + SHDR_FRAGMENT), "the fragment shader text") ||
        !List(off + SHDR_ATTRIBUTES, 4, "the attribute list", &count))
      return false;
    // Attributes are bare text offsets directly after the count, and each must name a text, while
    // the two shader texts may be absent.
    for (uint32_t k = 0; k < count; k++)
      if (!Text(m_img.U32(off + SHDR_ATTRIBUTES + 4 + 4 * k), "an attribute name", true)) return false;
    return true;
  });
}

bool Checker::DataFiles(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    if (!Entry(off, DAFL_ENTRY_SIZE, "the file entry") || !Text(m_img.U32(off + DAFL_NAME), "the file name", true))
      return false;
    uint32_t size = m_img.U32(off + DAFL_SIZE), data = m_img.U32(off + DAFL_DATA);
    if (size && !data) return Fail("the file has %u bytes but no data offset", size);
    // Tested against the whole file and not this chunk, so the bytes may lie elsewhere in the
    // image.
    return Range(data, size, "the file's bytes");
  });
}

bool Checker::Variables(const DataChunk& c) {
  m_where = "chunk VARI";
  if (c.size < VARI_NAMES) return Fail("the chunk is %u bytes, shorter than %u", c.size, VARI_NAMES);
  // The sum is made in 64 bits, because two 32-bit counts added in 32 bits could wrap to a small
  // number and pass the next test.
  uint64_t names = uint64_t(m_img.U32(c.body + VARI_GLOBALS)) + m_img.U32(c.body + VARI_INSTANCES);
  if (names * 4 > c.size - VARI_NAMES) return Fail("the slot counts name %llu slots, more than the chunk holds", (unsigned long long)names);
  for (uint64_t k = 0; k < names; k++)
    if (!Text(m_img.U32(c.body + VARI_NAMES + uint32_t(4 * k)), "a slot name", true)) return false;
  // The user variables of the bytecode (from format 14, when present).
  const uint64_t userAt = VARI_NAMES + 4 * names;
  // Older formats end with the slot names, and a newer chunk may stop there too; either way there
  // are no user variables left to check.
  if (DataCheck_FormatNumber(m_img) < GEN8_BYTECODE_FROM_FORMAT || c.size < userAt + 4) return true;
  uint64_t users = m_img.U32(c.body + uint32_t(userAt));
  if (users * VARI_USER_RECORD_SIZE > c.size - userAt - 4)
    return Fail("the user variable count %llu is more than the chunk holds", (unsigned long long)users);
  // Only the first word of each user record is checked, which must be the variable's name.
  for (uint64_t k = 0; k < users; k++)
    if (!Text(m_img.U32(c.body + uint32_t(userAt + 4 + VARI_USER_RECORD_SIZE * k)), "a user variable name", true))
      return false;
  return true;
}

bool Checker::Sprites(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    if (!Entry(off, SPRT_FRAME_OFFSETS, "the sprite entry") ||
        !InChunk(c, off, SPRT_FRAME_OFFSETS, "the sprite entry") ||
        !Text(m_img.U32(off + SPRT_NAME), "the sprite name", true))
      return false;
    int32_t w = m_img.S32(off + SPRT_WIDTH), h = m_img.S32(off + SPRT_HEIGHT);
    int32_t frames = m_img.S32(off + SPRT_FRAMES);
    if (w < 0 || h < 0) return Fail("the sprite size %d x %d is negative", w, h);
    // A count of -1 marks a sprite that carries type words in place of a frame list, so it is
    // handled before the test for other negative counts, and none of the frame checks apply.
    if (frames == -1) return InChunk(c, off, SPRT_TYPED_DATA, "the sprite's type words");
    if (frames < -1) return Fail("the frame count %d is negative", frames);
    // The mask count follows the frame offsets: with 3 frames it is 12 bytes after
    // SPRT_FRAME_OFFSETS. The next test includes its 4 bytes, which is what allows the read of
    // masks further down.
    uint64_t maskAt = uint64_t(off) + SPRT_FRAME_OFFSETS + 4ull * uint32_t(frames);
    if (!InChunk(c, off + uint64_t(SPRT_FRAME_OFFSETS), 4ull * uint32_t(frames) + 4, "the frame list")) return false;
    for (int32_t f = 0; f < frames; f++)
      if (!Page(m_img.U32(off + SPRT_FRAME_OFFSETS + 4 * uint32_t(f)), "a frame")) return false;
    uint32_t masks = m_img.U32(uint32_t(maskAt));
    if (masks == 0) return true;
    // Besides being meaningless, an empty size would make maskBytes 0 and the division below
    // impossible.
    if (w == 0 || h == 0) return Fail("%u collision masks of a sprite without pixels (%d x %d)", masks, w, h);
    // Unpacked to a byte per pixel, a mask must stay within a 32-bit size.
    if (uint64_t(uint32_t(w)) * uint32_t(h) > 0x7FFFFFFFu)
      return Fail("the collision masks of %d x %d pixels are too large", w, h);
    // Counted by division so that a huge size times a huge count cannot wrap.
    uint64_t maskBytes = uint64_t((uint32_t(w) + 7) / 8) * uint32_t(h);
    // What is left of the chunk after the mask count. A mask packs a row into whole bytes, so 17 x
    // 10 pixels take 3 * 10 = 30 bytes, and 100 bytes of room hold at most 3 masks.
    uint64_t room = uint64_t(c.body) + c.size - maskAt - 4;
    if (masks > room / maskBytes)
      return Fail("the collision masks (%u of %llu bytes) lie past the end of the chunk", masks,
                  (unsigned long long)maskBytes);
    return true;
  });
}

bool Checker::Fonts(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  // Table has shown that the count and offsets fit, so this difference is not negative. What
  // remains must at least hold the character table.
  if (c.size - 4 - 4ull * n < FONT_CHAR_TABLE_SIZE)
    return Fail("the chunk has no room for its %u-byte character table", FONT_CHAR_TABLE_SIZE);
  return Each(c, n, [&](uint32_t off) -> bool {
    uint32_t count;
    if (!Entry(off, FONT_GLYPHS + 4, "the font entry") || !Text(m_img.U32(off + FONT_NAME), "the font name", true) ||
        !Text(m_img.U32(off + FONT_FACE), "the face name") || !Page(m_img.U32(off + FONT_TPAGE), "the font's page") ||
        !List(off + FONT_GLYPHS, 4, "the glyph list", &count))
      return false;
    // Glyphs go straight to Entry, so an offset of 0 is refused here and not treated as an empty
    // slot.
    for (uint32_t k = 0; k < count; k++)
      if (!Entry(m_img.U32(off + FONT_GLYPHS + 4 + 4 * k), FONT_GLYPH_SIZE, "a glyph")) return false;
    return true;
  });
}

bool Checker::Backgrounds(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    return Entry(off, BGND_SIZE, "the background entry") && InChunk(c, off, BGND_SIZE, "the background entry") &&
           Text(m_img.U32(off + BGND_NAME), "the background name", true) &&
           Page(m_img.U32(off + BGND_TPAGE), "the background's page");
  });
}

bool Checker::Audio(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  // Sounds checks its audio indices against this count, which is why Run calls Audio before
  // walking the chunks in file order.
  m_audioCount = n;
  m_haveAudio = true;
  return Each(c, n, [&](uint32_t off) -> bool {
    if (!Entry(off, 4, "the audio entry")) return false;
    // An entry is a length word followed by its bytes. The start is widened to 64 bits before 4 is
    // added, so the sum cannot wrap.
    return Range(uint64_t(off) + 4, m_img.U32(off), "the audio bytes");
  });
}

bool Checker::Sounds(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    if (!Entry(off, SOND_SIZE, "the sound entry") || !Text(m_img.U32(off + SOND_NAME), "the sound name", true) ||
        !Text(m_img.U32(off + SOND_EXTENSION), "the sound's extension") ||
        !Text(m_img.U32(off + SOND_FILE), "the sound's file name"))
      return false;
    int32_t audio = m_img.S32(off + SOND_AUDIO);
    // A sound of an audio group other than the first finds its image in the
    // group's own file (read and checked when the group loads).
    const uint32_t group = m_img.U32(off + SOND_GROUP);
    // With 3 groups, sounds of groups 1 and 2 leave here with their index unchecked. Group 0, and
    // any number of 3 or more, is held to this file's audio entries.
    if (group > 0 && group < m_groupCount) return true;
    // -1 stands for a sound without an audio entry; the negative test comes before the cast.
    if (audio != -1 && (audio < 0 || uint32_t(audio) >= m_audioCount))
      return Fail("the audio index %d names no audio entry (%u entries)", audio, m_audioCount);
    return true;
  });
}

bool Checker::AudioGroups(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  return Each(c, n, [&](uint32_t off) -> bool {
    return Entry(off, 4, "the audio group entry") && Text(m_img.U32(off), "the audio group name", true);
  });
}

bool Checker::Extensions(const DataChunk& c) {
  uint32_t n;
  if (!Table(c, &n)) return false;
  // Three levels are nested: a package lists files, a file lists functions and a function lists
  // arguments. Each level has a fixed part whose last word is the count of the list, and the
  // list's offsets follow directly.
  return Each(c, n, [&](uint32_t off) -> bool {
    uint32_t files;
    if (!Entry(off, 16, "the package entry") || !Text(m_img.U32(off), "the package folder") ||
        !Text(m_img.U32(off + 4), "the package name") || !Text(m_img.U32(off + 8), "the package class") ||
        !List(off + 12, 4, "the file list", &files))
      return false;
    for (uint32_t f = 0; f < files; f++) {
      // The count is the word at 12, so file offsets begin at 16. In the same way functions begin
      // at 20 in a file entry, after the count at 16.
      uint32_t file = m_img.U32(off + 16 + 4 * f), functions;
      if (!file) continue;
      if (!Entry(file, 20, "a file entry") || !Text(m_img.U32(file), "a file name") ||
          !Text(m_img.U32(file + 4), "a finalisation name") || !Text(m_img.U32(file + 8), "an initialisation name") ||
          !List(file + 16, 4, "a function list", &functions))
        return false;
      for (uint32_t k = 0; k < functions; k++) {
        uint32_t fn = m_img.U32(file + 20 + 4 * k), args;
        if (!fn) continue;
        // The argument list starts with its count at 20, the last word of these 24 bytes. Only its
        // length is checked against the file.
        if (!Entry(fn, 24, "a function entry") || !Text(m_img.U32(fn), "a function name") ||
            !Text(m_img.U32(fn + 16), "an external name") || !List(fn + 20, 4, "an argument list", &args))
          return false;
      }
    }
    return true;
  });
}

bool Checker::Run() {
  // Texts, textures, pages and code first: the other chunks refer to them.
  if (!Strings() || !Textures() || !Pages() || !Codes()) return false;
  if (const DataChunk* audio = m_img.Find(TAG_AUDO); audio && !Audio(*audio)) return false;
  // Taken ahead of the loop because a sound chunk may come before the group chunk. The raw count
  // is enough here: AudioGroups checks it when its turn comes, and a bad one still makes the whole
  // run fail.
  if (const DataChunk* groups = m_img.Find(TAG_AGRP); groups && groups->size >= 4) m_groupCount = m_img.U32(groups->body);
  for (const DataChunk& c : m_img.Chunks()) {
    bool ok = true;
    switch (c.tag) {
      case TAG_GEN8: ok = Header(c); break;
      case TAG_OPTN: ok = Options(c); break;
      case TAG_OBJT: ok = Objects(c); break;
      case TAG_ROOM: ok = Rooms(c); break;
      case TAG_PATH: ok = Paths(c); break;
      case TAG_TMLN: ok = TimeLines(c); break;
      case TAG_SCPT: ok = Scripts(c); break;
      case TAG_SHDR: ok = Shaders(c); break;
      case TAG_DAFL: ok = DataFiles(c); break;
      case TAG_VARI: ok = Variables(c); break;
      case TAG_SPRT: ok = Sprites(c); break;
      case TAG_FONT: ok = Fonts(c); break;
      case TAG_BGND: ok = Backgrounds(c); break;
      case TAG_SOND: ok = Sounds(c); break;
      case TAG_AGRP: ok = AudioGroups(c); break;
      case TAG_EXTN: ok = Extensions(c); break;
      default: break;  // checked above, or not ours to read
    }
    if (!ok) return false;
  }
  // Reached only when everything else held. Until then a missing header just makes
  // DataCheck_FormatNumber return 0.
  if (!m_img.Find(TAG_GEN8)) {
    m_where.clear();
    return Fail("the header chunk GEN8 is missing");
  }
  return true;
}

}  // namespace

bool DataCheck_All(const DataImage& image, std::string* error) { return Checker(image, error).Run(); }

// Takes bits 8 to 15 of the header's first word, so 0x00000E01 gives 14. It tests the chunk's size
// itself, because Codes calls it before Header has run. A missing or too short header gives 0.
uint32_t DataCheck_FormatNumber(const DataImage& image) {
  const DataChunk* c = image.Find(TAG_GEN8);
  if (!c || c->size < 4) return 0;
  return (image.U32(c->body) >> 8) & 0xFF;
}
