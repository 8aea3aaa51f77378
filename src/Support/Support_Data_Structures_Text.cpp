// The stream-based text forms of stacks, queues, lists, priority queues and
// grids, and the value encoding they share.
#include "Support/Support_Data_Structures_Text.h"

#include <cstring>

#include "Support/Support_Data_Structures_Grid.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Priority.h"
#include "Support/Support_Data_Structures_Stack.h"

namespace {

// A position at or past the end counts as 0 bytes left, never as a negative number.
int64_t Left(const CStream* s) { return s->size > s->position ? s->size - s->position : 0; }

// The fewest bytes one value takes: a kind word alone, or in the legacy
// encoding a kind word, a real and a string length.
int64_t MinValueSize(bool legacy) { return legacy ? 16 : 4; }

// A 32-bit field that must be there.
bool ReadField(CStream* s, int32_t* out) {
  if (Left(s) < 4) return false;
  *out = s->ReadInt();
  return true;
}

// A count of at least 0 that leaves room for count x perItem bytes.
bool ReadCount(CStream* s, int64_t perItem, int32_t* count) {
  // The product is taken in 64 bits: a count of 2000000000 at 16 bytes each would overflow 32 bits
  // and could slip past the check. Because the count must fit the bytes that remain, a short text
  // cannot cause a huge allocation.
  return ReadField(s, count) && *count >= 0 && int64_t{*count} * perItem <= Left(s);
}

// len bytes of the stream as a new managed text ("" for 0).
char* ReadBytesAsText(CStream* s, int32_t len) {
  // The extra byte, zero from the allocation, ends the text. Callers have already checked len
  // against the bytes left.
  auto* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(len) + 1));
  s->Read(text, len);
  return text;
}

// Writes the kind word, then a payload for plain reals, strings and arrays only. The switch
// compares the whole word, so a real that carries a mark matches no case and is written as its
// 4-byte kind alone; ReadValue expects exactly that.
bool WriteValue(CStream* s, const ScriptValue* v, int depth) {
  bool ok = s->WriteInt(static_cast<int32_t>(v->kind));
  switch (v->kind) {
    case VALUE_REAL:
      return ok && s->WriteReal(v->real);
    case VALUE_STRING:
      return ok && s->WriteString(v->str);
    case VALUE_ARRAY: {
      // An array may hold itself: below the depth limit it is written as an
      // array without rows.
      const ScriptArray* a = depth < DS_TEXT_MAX_DEPTH ? v->arr : nullptr;
      int32_t rows = a ? a->rowCount : 0;
      ok = ok && s->WriteInt(rows);
      for (int32_t r = 0; ok && r < rows; ++r) {
        const ScriptArrayRow& row = a->rows[r];
        ok = s->WriteInt(row.count);
        // Nested arrays come back through here one level deeper, which is what ends the writing of
        // an array that contains itself.
        for (int32_t c = 0; ok && c < row.count; ++c) ok = WriteValue(s, &row.values[c], depth + 1);
      }
      return ok;
    }
    default:
      return ok;
  }
}

// Declared ahead because values and arrays read each other recursively.
bool ReadValue(CStream* s, ScriptValue* v, bool legacy, int depth);

bool ReadArray(CStream* s, ScriptValue* v, int depth) {
  int32_t rows;
  // A row takes at least the 4 bytes of its own count, which bounds the number of rows.
  if (!ReadCount(s, 4, &rows)) return false;
  // The writer gives an array at this depth 0 rows, so rows here cannot come from it. Refusing
  // them also bounds the recursion.
  if (rows > 0 && depth >= DS_TEXT_MAX_DEPTH) return false;
  ScriptArray* a = ScriptArray_Create(v);
  // The array is attached to v before its contents are read, so the failure path can release
  // everything built so far through v alone.
  v->arr = a;
  v->kind = VALUE_ARRAY;
  if (rows > 0) {
    a->rows = static_cast<ScriptArrayRow*>(MEM_ALLOC(sizeof(ScriptArrayRow) * static_cast<size_t>(rows)));
    a->rowCount = rows;
  }
  // Every element starts as real 0 (zero bits), so a failure half-way
  // releases cleanly.
  for (int32_t r = 0; r < rows; ++r) {
    int32_t count;
    if (!ReadCount(s, 4, &count)) goto fail;
    ScriptArrayRow& row = a->rows[r];
    if (count > 0) {
      row.values = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(count)));
      // Set before the elements are read, so a release after a failure covers the elements already
      // filled.
      row.count = count;
    }
    for (int32_t c = 0; c < count; ++c)
      if (!ReadValue(s, &row.values[c], false, depth + 1)) goto fail;
  }
  return true;
fail:
  ReleaseValue(v);
  return false;
}

// The legacy layout is the same for all kinds: a real, a text length and the text, whichever of
// them the kind uses. The 12 bytes checked first are the 8 of the real and the 4 of the length;
// with the kind word already read they make the 16 of MinValueSize.
bool ReadLegacy(CStream* s, ScriptValue* v, uint32_t kind) {
  if (Left(s) < 12) return false;
  double real = s->ReadReal();
  int32_t len = s->ReadInt();
  if (len < 0 || len > Left(s)) return false;
  if (kind == VALUE_STRING) {
    v->str = ReadBytesAsText(s, len);
    v->kind = VALUE_STRING;
    return true;
  }
  // A kind other than string may still carry text, which has to be skipped to reach the next
  // value.
  s->position += len;
  if ((kind & VALUE_KIND_MASK) == VALUE_REAL) {
    *v = Value_MakeReal(real);  // marks dropped, the number kept
  } else {
    v->v64 = 0;
    v->kind = kind;
  }
  return true;
}

bool ReadValue(CStream* s, ScriptValue* v, bool legacy, int depth) {
  uint32_t kind;
  {
    int32_t word;
    if (!ReadField(s, &word)) return false;
    kind = static_cast<uint32_t>(word);
  }
  // The marks are masked off first, so only the base kind decides whether the word is acceptable.
  if ((kind & VALUE_KIND_MASK) > VALUE_PTR) return false;
  if (legacy) return ReadLegacy(s, v, kind);
  switch (kind) {
    case VALUE_REAL:
      if (Left(s) < 8) return false;
      *v = Value_MakeReal(s->ReadReal());
      return true;
    case VALUE_STRING: {
      int32_t len;
      if (!ReadField(s, &len) || len < 0 || len > Left(s)) return false;
      v->str = ReadBytesAsText(s, len);
      v->kind = VALUE_STRING;
      return true;
    }
    case VALUE_ARRAY:
      return ReadArray(s, v, depth);
    default:
      // A marked real has no number in the text, so it comes back as a plain real 0 without its
      // mark. Other kinds keep their kind word with a zero payload.
      if ((kind & VALUE_KIND_MASK) == VALUE_REAL) {
        *v = Value_MakeReal(0.0);
      } else {
        v->v64 = 0;
        v->kind = kind;
      }
      return true;
  }
}

// Reads count values into a fresh zero-filled block.
bool ReadValues(CStream* s, int32_t count, bool legacy, ScriptValue** block) {
  *block = count > 0 ? static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(count)))
                     : nullptr;
  for (int32_t i = 0; i < count; ++i) {
    if (DsValue_Read(s, &(*block)[i], legacy)) continue;
    // Only the values before i are freed here: the failing read has already released what it
    // built. The block pointer is nulled, so the caller has nothing left to free.
    for (int32_t j = 0; j < i; ++j) FreeValue(&(*block)[j]);
    MemoryManager_Free(*block);
    *block = nullptr;
    return false;
  }
  return true;
}

void FreeValues(ScriptValue* block, int64_t count) {
  for (int64_t i = 0; i < count; ++i) FreeValue(&block[i]);
  MemoryManager_Free(block);
}

bool WriteValues(CStream* s, const ScriptValue* values, int32_t count) {
  bool ok = true;
  for (int32_t i = 0; ok && i < count; ++i) ok = DsValue_Write(s, &values[i]);
  return ok;
}

// Opens a text and checks its marker.
bool Begin(const char* text, CStream* s, int32_t marker) {
  int32_t found;
  // The marker is the first field and differs by structure, so the text of one kind is refused by
  // the reader of another.
  return DsText_Open(text, s) && ReadField(s, &found) && found == marker;
}

}  // namespace

bool DsValue_Write(CStream* stream, const ScriptValue* value) { return WriteValue(stream, value, 0); }

bool DsValue_Read(CStream* stream, ScriptValue* value, bool legacy) { return ReadValue(stream, value, legacy, 0); }

bool DsText_Open(const char* text, CStream* stream) {
  if (!text) return false;
  size_t n = std::strlen(text);
  // Two hex digits make one byte, so an odd length is refused, as is an empty text. The digits are
  // checked one by one before the stream decodes them.
  if (n == 0 || n % 2 != 0 || n / 2 > static_cast<size_t>(STREAM_MAX_SIZE)) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!digit) return false;
  }
  stream->FromHex(text);
  return true;
}

char* DsText_Finish(CStream* stream, bool complete) {
  char* text = nullptr;
  // An incomplete write yields null instead of a truncated text.
  if (complete) stream->ToHex(&text);
  return text;
}

// ---- Stack -------------------------------------------------------------------

char* CDS_Stack::WriteText() const {
  CStream s;
  // Starts at the bottom and stops at count, so popped values are left out. A stack holding one
  // real takes 4 + 4 + 4 + 8 = 20 bytes, or 40 hex digits.
  bool ok = s.WriteInt(DS_TEXT_STACK) && s.WriteInt(count) && WriteValues(&s, storage, count);
  return DsText_Finish(&s, ok);
}

bool CDS_Stack::ReadText(const char* text, bool legacy) {
  CStream s;
  int32_t n;
  ScriptValue* block;
  // The whole text is read into a separate block first; until that succeeds the stack is
  // untouched.
  if (!Begin(text, &s, DS_TEXT_STACK) || !ReadCount(&s, MinValueSize(legacy), &n) ||
      !ReadValues(&s, n, legacy, &block))
    return false;
  // Clear releases the old values but not their block, and it zeroes count and capacity, so the
  // new fields are set after it.
  Clear();
  MemoryManager_Free(storage);
  storage = block;
  capacity = count = n;
  return true;
}

// ---- Queue -------------------------------------------------------------------

char* CDS_Queue::WriteText() const {
  CStream s;
  // Unlike the stack, this writes the full capacity, including slots that were already dequeued,
  // so head and tail stay valid as slot numbers.
  bool ok = s.WriteInt(DS_TEXT_QUEUE) && s.WriteInt(tail) && s.WriteInt(head) && s.WriteInt(capacity) &&
            WriteValues(&s, storage, capacity);
  return DsText_Finish(&s, ok);
}

bool CDS_Queue::ReadText(const char* text, bool legacy) {
  CStream s;
  int32_t t, h, cap;
  if (!Begin(text, &s, DS_TEXT_QUEUE) || !ReadField(&s, &t) || !ReadField(&s, &h) ||
      !ReadCount(&s, MinValueSize(legacy), &cap))
    return false;
  // The live values are slots head .. tail-1 of the capacity.
  if (h < 0 || h > t || t > cap) return false;
  ScriptValue* block;
  if (!ReadValues(&s, cap, legacy, &block)) return false;
  // Clear also resets head and tail, so both are assigned afterwards.
  Clear();
  MemoryManager_Free(storage);
  storage = block;
  capacity = cap;
  head = h;
  tail = t;
  return true;
}

// ---- List --------------------------------------------------------------------

char* CDS_List::WriteText() const {
  CStream s;
  bool ok = s.WriteInt(DS_TEXT_LIST) && s.WriteInt(size) && WriteValues(&s, storage, size);
  return DsText_Finish(&s, ok);
}

bool CDS_List::ReadText(const char* text, bool legacy) {
  CStream s;
  int32_t n;
  ScriptValue* block;
  if (!Begin(text, &s, DS_TEXT_LIST) || !ReadCount(&s, MinValueSize(legacy), &n) ||
      !ReadValues(&s, n, legacy, &block))
    return false;
  Clear();  // destroys the structures the old entries name
  MemoryManager_Free(storage);
  storage = block;
  size = capacity = n;
  return true;
}

// ---- Priority queue ------------------------------------------------------------

char* CDS_Priority::WriteText() const {
  CStream s;
  // All priorities come first, then all values; ReadText depends on that order.
  bool ok = s.WriteInt(DS_TEXT_PRIORITY) && s.WriteInt(count) && WriteValues(&s, priorities, count) &&
            WriteValues(&s, values, count);
  return DsText_Finish(&s, ok);
}

bool CDS_Priority::ReadText(const char* text, bool legacy) {
  CStream s;
  int32_t n;
  ScriptValue* readPriorities;
  ScriptValue* readValues;
  // A pair needs two values, hence twice the minimum: 3 pairs need at least 24 bytes, or 96 in the
  // legacy encoding.
  if (!Begin(text, &s, DS_TEXT_PRIORITY) || !ReadCount(&s, 2 * MinValueSize(legacy), &n) ||
      !ReadValues(&s, n, legacy, &readPriorities))
    return false;
  if (!ReadValues(&s, n, legacy, &readValues)) {
    // The priorities were read completely and belong to no queue yet, so they are freed here.
    FreeValues(readPriorities, n);
    return false;
  }
  // This Clear frees both old arrays itself, so no separate free is needed before the pointers are
  // replaced.
  Clear();
  values = readValues;
  priorities = readPriorities;
  valueCapacity = priorityCapacity = count = n;
  return true;
}

// ---- Grid ----------------------------------------------------------------------

char* CDS_Grid::WriteText() const {
  CStream s;
  bool ok = s.WriteInt(DS_TEXT_GRID) && s.WriteInt(width) && s.WriteInt(height);
  if (cells) {
    // Goes column by column, with y running fastest; ReadText must follow the same order.
    for (int32_t x = 0; ok && x < width; ++x)
      for (int32_t y = 0; ok && y < height; ++y) ok = DsValue_Write(&s, Cell(x, y));
  }
  return DsText_Finish(&s, ok);
}

bool CDS_Grid::ReadText(const char* text, bool legacy) {
  CStream s;
  int32_t w, h;
  if (!Begin(text, &s, DS_TEXT_GRID) || !ReadField(&s, &w) || !ReadField(&s, &h)) return false;
  if (!DsGrid_SizeAllowed(w, h)) return false;
  int64_t n = (w > 0 && h > 0) ? int64_t{w} * h : 0;
  // Checked before allocating: a 100 by 100 grid needs at least 40000 bytes, or 160000 in the
  // legacy encoding.
  if (n * MinValueSize(legacy) > Left(&s)) return false;
  auto* block = n > 0 ? static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(n))) : nullptr;
  for (int32_t x = 0; x < w && n > 0; ++x) {
    for (int32_t y = 0; y < h; ++y) {
      // The text runs down the columns while the block is laid out by rows. In a grid 3 wide and 2
      // high the second value read is cell (0, 1), stored at 0 + 1 * 3 = 3.
      if (!DsValue_Read(&s, &block[x + int64_t{y} * w], legacy)) {
        FreeValues(block, n);  // cells not read yet are real 0 and own nothing
        return false;
      }
    }
  }
  // The old cells go only once the new block is complete, so a refused text leaves the grid as it
  // was.
  Free();
  cells = block;
  width = w;
  height = h;
  return true;
}
