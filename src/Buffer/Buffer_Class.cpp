/*
 * Keeps the block, cursor and used size of a buffer and moves values through them. A typed write
 * aligns the cursor, has the codec turn the value into bytes, makes room if the kind allows it,
 * stores the bytes and moves the cursor on; a read takes the way back. In a wrap buffer the wrap
 * offset, kept modulo the alignment, records how far passes over the end have shifted the
 * boundaries, so cursor plus wrap offset stands for the running position. Growing replaces the
 * block, so a data pointer held across a write can go stale.
 */
#include "Buffer/Buffer_Class.h"

#include <algorithm>
#include <cstring>

#include "Base/Base_String.h"
#include "Buffer/Buffer_Codec.h"
#include "Platform/MemoryManager.h"

namespace {

// Serials run on for the process: a buffer is never told by its serial from
// one freed before it.
struct Kept {
  uint64_t nextSerial = 1;
};
Kept kept;

}  // namespace

// ---- Construction ----------------------------------------------------------

void* IBuffer::operator new(size_t size) { return MemoryManager_Alloc(size, __FILE__, __LINE__, true); }
void IBuffer::operator delete(void* block) { MemoryManager_Free(block); }

// Doubles from 1, so the result is a power of two, which the address and cursor masks depend on: 5
// gives 8, 5000 stops at 1,024, and 0 or a negative value gives 1.
int32_t IBuffer::RoundAlignment(int32_t alignment) {
  int32_t a = 1;
  while (a < alignment && a < BUFFER_MAX_ALIGNMENT) a <<= 1;
  return a;
}

IBuffer::IBuffer(int32_t size, int32_t kind, int32_t alignment) {
  m_scratch = Value_MakeReal(0.0);
  m_serial = kept.nextSerial++;
  if (size < 0 || size > BUFFER_MAX_SIZE) size = 0;
  m_alignment = RoundAlignment(alignment);
  m_kind = kind;
  // The extra bytes leave room to shift the data start up to a boundary, and give even a buffer of
  // size 0 a block. BUFFER_MAX_SIZE keeps the sum within 32 bits.
  m_blockSize = size + m_alignment;
  m_memory = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(m_blockSize)));
  uintptr_t address = reinterpret_cast<uintptr_t>(m_memory);
  uintptr_t mask = static_cast<uintptr_t>(m_alignment) - 1;
  // Adding alignment - 1 and clearing the low bits rounds up: with alignment 16, 0x1008 becomes
  // 0x1010 and 0x1010 stays.
  m_data = reinterpret_cast<uint8_t*>((address + mask) & ~mask);
  m_size = size;
  m_usedSize = size;
  m_ownsMemory = true;
}

IBuffer::IBuffer() : IBuffer(0, BUFFER_GROW, 1) {}

IBuffer::~IBuffer() {
  ReleaseValue(&m_scratch);
  FreeBlock();
}

void IBuffer::FreeBlock() {
  // Frees m_memory, not m_data, which may lie some bytes into the block. The sizes stay as they
  // were, so a caller that keeps the buffer must set them again.
  if (m_ownsMemory) MemoryManager_Free(m_memory);
  m_memory = nullptr;
  m_data = nullptr;
}

void IBuffer::InitFromMemory(void* data, int32_t size, int32_t kind, int32_t alignment, bool owns) {
  // The old block goes first, so data must not point into a block this buffer owns.
  FreeBlock();
  if (!data || size < 0 || size > BUFFER_MAX_SIZE) size = 0;
  m_alignment = RoundAlignment(alignment);
  m_memory = static_cast<uint8_t*>(data);
  // No shift to a boundary here: alignment then holds for offsets from data, not for addresses.
  m_data = m_memory;
  m_blockSize = size;
  m_size = size;
  m_usedSize = size;
  m_kind = kind;
  m_cursor = 0;
  m_wrapOffset = 0;
  m_ownsMemory = owns;
}

Buffer_Standard::~Buffer_Standard() = default;

// ---- Cursor helpers --------------------------------------------------------

void IBuffer::SetCursor(int64_t cursor) {
  // Beyond INT32_MAX every operation behaves as it does at INT32_MAX: no
  // buffer is that large.
  m_cursor = static_cast<int32_t>(std::clamp<int64_t>(cursor, 0, INT32_MAX));
}

void IBuffer::RaiseUsedSize(int64_t end) {
  // Goes up only, and no further than the size: with size 10 and used size 4, an end of 12 gives
  // 10.
  int64_t used = std::max<int64_t>(m_usedSize, end);
  m_usedSize = static_cast<int32_t>(std::min<int64_t>(used, m_size));
}

void IBuffer::AlignCursor() {
  const int64_t a = m_alignment;
  // The running position is what gets rounded up. With size 10 and alignment 4, cursor 9 goes to
  // 12, which is one pass and cursor 2, and the wrap offset becomes 2. Cursor 2 then counts as
  // aligned, since 2 + 2 is a multiple of 4. Outside wrap buffers the wrap offset is 0.
  int64_t cursor = ((static_cast<int64_t>(m_cursor) + m_wrapOffset + a - 1) & ~(a - 1)) - m_wrapOffset;
  if (m_kind == BUFFER_WRAP && m_size > 0 && cursor >= m_size) {
    // Each pass over the end carries size mod alignment into the wrap offset.
    int64_t passes = cursor / m_size;
    cursor -= passes * m_size;
    m_wrapOffset = static_cast<int32_t>(Buffer_Mod(m_wrapOffset + passes * (m_size % a), a));
  }
  SetCursor(cursor);
}

void IBuffer::ClampRange(int64_t* offset, int64_t* size) const {
  if (m_size <= 0) {
    *offset = 0;
    *size = 0;
    return;
  }
  *offset = std::clamp<int64_t>(*offset, 0, m_size - 1);
  // A negative size means up to the end: in a buffer of 10, offset 7 with size 5 or -1 gives 3.
  if (*size < 0 || *offset + *size > m_size) *size = m_size - *offset;
}

// ---- Typed write and read --------------------------------------------------

int IBuffer::Write(int type, const ScriptValue* value) {
  // Comes before the checks, so a refused write can still have moved the cursor to a boundary.
  AlignCursor();
  // Also keeps a wrap buffer of size 0 away from the ring loop below, which would store a byte
  // before testing the end.
  if (m_cursor >= m_size && m_kind != BUFFER_GROW) return BUFFER_ERR_NO_ROOM;
  BufferEncoded e;
  if (!Buffer_Encode(type, value, &e)) return BUFFER_ERR_TYPE;

  const int64_t end = static_cast<int64_t>(m_cursor) + e.length;
  if (end > m_size) {
    if (m_kind == BUFFER_GROW) {
      if (end > BUFFER_MAX_SIZE) return BUFFER_ERR_NO_ROOM;
      // Doubling from 0 would never reach the need: an empty buffer counts
      // as one byte.
      int64_t grown = std::max<int64_t>(m_size, 1);
      while (grown < end) grown *= 2;
      // From size 100, a need of 250 doubles to 400. Resize moves the data, so m_data must be read
      // after it.
      Resize(static_cast<int32_t>(std::min(grown, BUFFER_MAX_SIZE)));
    } else if (m_kind != BUFFER_WRAP) {
      return BUFFER_ERR_NO_ROOM;
    }
  }

  if (m_kind == BUFFER_WRAP) {
    int64_t cursor = m_cursor;
    for (int64_t i = 0; i < e.length; ++i) {
      m_data[cursor++] = e.bytes[i];
      if (cursor >= m_size) {
        cursor = 0;
        m_wrapOffset = static_cast<int32_t>((static_cast<int64_t>(m_wrapOffset) + m_size) % m_alignment);
      }
    }
    SetCursor(cursor);
  } else {
    std::memcpy(m_data + m_cursor, e.bytes, static_cast<size_t>(e.length));
    SetCursor(end);
  }
  RaiseUsedSize(m_cursor);
  return BUFFER_OK;
}

int IBuffer::Read(int type, ScriptValue* out) {
  Value_SetReal(out, 0.0);
  AlignCursor();
  if (m_cursor >= m_size) {
    Value_SetReal(out, BUFFER_READ_PAST_END);
    return BUFFER_OK;
  }

  if (type == BUFFER_STRING || type == BUFFER_TEXT) {
    // The terminator is looked for below the used size only; strings do not
    // wrap.
    const int64_t start = m_cursor;
    const int64_t limit = std::min<int64_t>(m_usedSize, m_size);
    int64_t n = 0;
    if (start < limit) {
      const void* zero = std::memchr(m_data + start, 0, static_cast<size_t>(limit - start));
      n = zero ? static_cast<const uint8_t*>(zero) - (m_data + start) : limit - start;
    }
    Value_SetStringOwned(out, String_DuplicateN(reinterpret_cast<const char*>(m_data + start), static_cast<size_t>(n)));
    SetCursor(start + n + 1);
    return BUFFER_OK;
  }

  const int size = Buffer_TypeSize(type);
  if (size == 0) return BUFFER_ERR_TYPE;  // unknown code: the cursor stays
  // A value that does not fit whole is not read in part, and the cursor stays at the aligned
  // position.
  if (static_cast<int64_t>(m_cursor) + size > m_size && m_kind != BUFFER_WRAP) {
    Value_SetReal(out, BUFFER_READ_PAST_END);
    return BUFFER_OK;
  }

  uint8_t bytes[8];
  if (m_kind == BUFFER_WRAP) {
    int64_t cursor = m_cursor;
    for (int i = 0; i < size; ++i) {
      bytes[i] = m_data[cursor++];
      if (cursor >= m_size) {
        cursor = 0;
        m_wrapOffset = static_cast<int32_t>((static_cast<int64_t>(m_wrapOffset) + m_size) % m_alignment);
      }
    }
    SetCursor(cursor);
  } else {
    std::memcpy(bytes, m_data + m_cursor, static_cast<size_t>(size));
    SetCursor(static_cast<int64_t>(m_cursor) + size);
  }
  if (type == BUFFER_F16) return BUFFER_ERR_TYPE;  // passed over, value 0
  Value_SetReal(out, Buffer_Decode(type, bytes));
  return BUFFER_OK;
}

// ---- Seek, peek, poke ------------------------------------------------------

int32_t IBuffer::Seek(int base, int32_t offset) {
  switch (base) {
    case 0:
      // Counting starts afresh, so the running position equals the cursor again. An offset past
      // the end of a wrap buffer is folded back by the next AlignCursor.
      m_wrapOffset = 0;
      SetCursor(std::max<int32_t>(offset, 0));
      break;
    case 1: {
      int64_t cursor = static_cast<int64_t>(m_cursor) + offset;
      if (m_kind == BUFFER_WRAP && m_size > 0) {
        // Whole passes over the end move the wrap offset on by size mod
        // alignment each, backward passes take it back.
        const int64_t a = m_alignment;
        // Negative positions round to the pass below: with size 10, -3 is one pass back and lands
        // at 7, and -10 lands at 0.
        int64_t passes = cursor >= 0 ? cursor / m_size : -((-cursor + m_size - 1) / m_size);
        cursor -= passes * m_size;
        m_wrapOffset = static_cast<int32_t>(Buffer_Mod(m_wrapOffset + Buffer_Mod(passes, a) * (m_size % a), a));
      }
      SetCursor(cursor);
      break;
    }
    case 2: {
      m_wrapOffset = 0;
      // The offset counts back from the end: 3 in a buffer of 10 gives 7, and a negative one gives
      // the end itself.
      int32_t back = std::clamp<int32_t>(offset, 0, m_size);
      SetCursor(static_cast<int64_t>(m_size) - back);
      break;
    }
    default:
      break;
  }
  return m_cursor;
}

void IBuffer::Peek(int32_t offset, int type, ScriptValue* out) {
  Value_SetReal(out, 0.0);
  if (offset < 0) return;
  if (type == BUFFER_F16 || type == BUFFER_U64) return;
  const int size = Buffer_TypeSize(type);
  if (size == 0) return;  // strings and unknown codes
  uint8_t bytes[8];
  if (m_kind == BUFFER_WRAP) {
    if (m_size < 1) return;
    int64_t pos = offset % m_size;
    for (int i = 0; i < size; ++i) {
      bytes[i] = m_data[pos++];
      if (pos >= m_size) pos = 0;
    }
  } else {
    if (static_cast<int64_t>(offset) + size > m_size) return;
    std::memcpy(bytes, m_data + offset, static_cast<size_t>(size));
  }
  Value_SetReal(out, Buffer_Decode(type, bytes));
}

void IBuffer::Poke(int32_t offset, int type, const ScriptValue* value) {
  if (offset < 0) return;
  if (type == BUFFER_F16 || type == BUFFER_U64) return;
  BufferEncoded e;
  if (!Buffer_Encode(type, value, &e)) return;
  if (m_kind == BUFFER_WRAP) {
    if (m_size < 1) return;
    const int64_t start = offset % m_size;
    int64_t pos = start;
    for (int64_t i = 0; i < e.length; ++i) {
      m_data[pos++] = e.bytes[i];
      if (pos >= m_size) pos = 0;
    }
    RaiseUsedSize(start + e.length);
  } else {
    // A value that does not fit is left out whole; even a grow buffer is not enlarged here.
    if (static_cast<int64_t>(offset) + e.length > m_size) return;
    std::memcpy(m_data + offset, e.bytes, static_cast<size_t>(e.length));
    RaiseUsedSize(static_cast<int64_t>(offset) + e.length);
  }
}

// ---- Resize ----------------------------------------------------------------

bool IBuffer::Resize(int32_t newSize) {
  if (newSize < 0 || newSize > BUFFER_MAX_SIZE) return false;
  const int32_t blockSize = newSize + m_alignment;
  auto* block = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(blockSize)));
  uintptr_t mask = static_cast<uintptr_t>(m_alignment) - 1;
  auto* data = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block) + mask) & ~mask);
  const int32_t keep = std::min(m_size, newSize);
  // Must come before FreeBlock, which may free the bytes being copied.
  if (keep > 0) std::memcpy(data, m_data, static_cast<size_t>(keep));
  FreeBlock();
  m_memory = block;
  m_blockSize = blockSize;
  m_data = data;
  m_size = newSize;
  // The new block is the buffer's own even when the old bytes were borrowed; those are left to
  // their owner.
  m_ownsMemory = true;
  // A cursor at or past the new end restarts at 0, not at that end. Write is not disturbed by
  // this, as it sets the cursor from an end worked out before the resize.
  if (m_cursor >= newSize) {
    m_cursor = 0;
    m_wrapOffset = 0;
  }
  m_usedSize = std::min(std::max(m_cursor, m_usedSize), newSize);
  return true;
}

// ---- Strings and block transfers -------------------------------------------

int IBuffer::WriteString(const char* text) {
  static const char kNullMarker[] = {0x04, 0x00};
  m_scratch.str = const_cast<char*>(text ? text : kNullMarker);
  m_scratch.kind = VALUE_STRING;
  int result = Write(BUFFER_STRING, &m_scratch);
  m_scratch = Value_MakeReal(0.0);  // the text was only lent
  return result;
}

char* IBuffer::ReadString() {
  Read(BUFFER_STRING, &m_scratch);
  char* copy = nullptr;
  if (m_scratch.Kind() == VALUE_STRING && m_scratch.str) {
    if (!(m_scratch.str[0] == 0x04 && m_scratch.str[1] == 0)) {
      copy = m_scratch.str;  // hand over the block read
      // Cleared so that ReleaseValue below does not touch the block the caller now holds.
      m_scratch.str = nullptr;
    }
  }
  ReleaseValue(&m_scratch);
  m_scratch = Value_MakeReal(0.0);
  return copy;
}

namespace {

// element size x element count, or -1 when either is not positive; a product
// beyond any buffer is cut to INT64_MAX rather than wrapping.
int64_t BlockCount(int64_t elementSize, int64_t elementCount) {
  if (elementSize <= 0 || elementCount <= 0) return -1;
  if (elementSize > INT64_MAX / elementCount) return INT64_MAX;
  return elementSize * elementCount;
}

// Walks n bytes round a ring of size bytes from cursor (below size), handing
// each run that does not cross the end to copy(ring offset, bytes done,
// length); returns the cursor after the last byte.
template <class Copy>
int64_t WalkRing(int64_t cursor, int64_t n, int64_t size, Copy copy) {
  for (int64_t done = 0; done < n;) {
    // With size 10, cursor 8 and 5 bytes, the pieces are 2 bytes at 8 and 3 at 0, and the cursor
    // returned is 3.
    int64_t piece = std::min(n - done, size - cursor);
    copy(cursor, done, piece);
    done += piece;
    cursor += piece;
    if (cursor >= size) cursor = 0;
  }
  return cursor;
}

}  // namespace

// Takes the cursor as it stands, without aligning it. A grow buffer is enlarged just to the end of
// the data, where Write would double.
int64_t IBuffer::WriteBytes(const void* src, int64_t elementSize, int64_t elementCount) {
  int64_t n = BlockCount(elementSize, elementCount);
  if (n <= 0 || !src) return 0;
  const auto* bytes = static_cast<const uint8_t*>(src);
  int64_t cursor = std::max<int32_t>(m_cursor, 0);

  if (m_kind == BUFFER_GROW) {
    if (cursor + n > m_size) {
      if (n > BUFFER_MAX_SIZE || cursor + n > BUFFER_MAX_SIZE) return 0;
      Resize(static_cast<int32_t>(cursor + n));
    }
    std::memcpy(m_data + cursor, bytes, static_cast<size_t>(n));
    SetCursor(cursor + n);
    RaiseUsedSize(cursor + n);
    return n;
  }
  if (m_size < 1) return 0;
  if (m_kind == BUFFER_WRAP) {
    cursor %= m_size;
    const int64_t start = cursor;
    SetCursor(WalkRing(cursor, n, m_size, [&](int64_t at, int64_t done, int64_t piece) {
      std::memcpy(m_data + at, bytes + done, static_cast<size_t>(piece));
    }));
    RaiseUsedSize(start + n);
    return n;
  }
  if (cursor >= m_size) return 0;
  // The cut can fall inside an element: with 2 bytes left, a 4-byte element is stored by half and
  // the result is 2, as bytes are counted, not elements.
  n = std::min(n, m_size - cursor);
  std::memcpy(m_data + cursor, bytes, static_cast<size_t>(n));
  SetCursor(cursor + n);
  RaiseUsedSize(cursor + n);
  return n;
}

// Bounded by the size, not the used size, and does not grow the buffer. For a wrap buffer dest
// needs room for the full product, since reading goes on round the ring: 25 bytes from a size of
// 10 repeat its content.
int64_t IBuffer::ReadBytes(void* dest, int64_t elementSize, int64_t elementCount) {
  int64_t n = BlockCount(elementSize, elementCount);
  if (n <= 0 || !dest || m_size < 1) return 0;
  auto* out = static_cast<uint8_t*>(dest);
  int64_t cursor = std::max<int32_t>(m_cursor, 0);
  if (m_kind == BUFFER_WRAP) {
    cursor %= m_size;
    SetCursor(WalkRing(cursor, n, m_size, [&](int64_t at, int64_t done, int64_t piece) {
      std::memcpy(out + done, m_data + at, static_cast<size_t>(piece));
    }));
    return n;
  }
  if (cursor >= m_size) return 0;
  n = std::min(n, m_size - cursor);
  std::memcpy(out, m_data + cursor, static_cast<size_t>(n));
  SetCursor(cursor + n);
  return n;
}
