/*
 * Keeps a block of bytes with one position shared by reading and writing, and turns it into
 * hexadecimal text and back. Writers go through Write, which has Reserve enlarge the block before
 * anything is stored; readers stop where the data ends. Since size also counts room not yet
 * written, position marks the end of what was written, and ToHex puts out just the bytes before
 * it. The borrowed flag tells whether the block belongs to another stream and so must not be freed
 * or resized here.
 */
#include "Support/Support_Stream.h"

#include <algorithm>
#include <cstring>

int Stream_HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {

// Wiring: how a named file is read, filled at start-up.
struct Kept {
  // Null until Stream_SetFileReader is called; until then LoadFile empties the stream and returns
  // false.
  StreamFileReader fileReader = nullptr;
};
Kept kept;

// The number of swaps that build the substitution table of Descramble.
constexpr int SCRAMBLE_SWAPS = 2048;

}  // namespace

CStream::CStream(int32_t capacity) {
  if (capacity > 0) {
    data = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(capacity)));
    size = capacity;
  }
}

void CStream::SetPosition(int64_t newPosition) { position = std::clamp<int64_t>(newPosition, 0, size); }

int32_t CStream::Read(void* destination, int64_t length) {
  int64_t n = std::min(Remaining(), length);
  if (n <= 0 || !destination) return 0;
  std::memcpy(destination, data + position, static_cast<size_t>(n));
  position += n;
  return static_cast<int32_t>(n);
}

int32_t CStream::Seek(int64_t offset, int32_t origin) {
  // Far beyond either end either way; keeps the sums below from wrapping.
  offset = std::clamp<int64_t>(offset, -4 * STREAM_MAX_SIZE, 4 * STREAM_MAX_SIZE);
  int64_t target;
  // Just the low 16 bits of origin count, so 65537 acts as 1. With size 10, origin 2 and offset 5
  // give 15, which SetPosition pulls back to 10.
  switch (static_cast<int16_t>(origin)) {
    case 0:
      target = offset;
      break;
    case 1:
      target = position + offset;
      break;
    case 2:
      target = size + offset;
      break;
    default:
      return static_cast<int32_t>(position);
  }
  SetPosition(target);
  return static_cast<int32_t>(position);
}

bool CStream::Reserve(int64_t length) {
  if (length <= Remaining()) return true;
  int64_t need = position + length;
  if (need > STREAM_MAX_SIZE) return false;
  // Doubling spares a run of small writes from reallocating each time: size 16, position 10 and
  // length 10 need 20 bytes and get 32. The cap was checked above, so grown is never below need.
  int64_t grown = std::min(std::max(size * 2, need), STREAM_MAX_SIZE);
  if (borrowed) {
    // The window belongs to another stream: never grow someone else's block.
    auto* own = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(grown)));
    if (size > 0) std::memcpy(own, data, static_cast<size_t>(size));
    data = own;
    borrowed = false;
  } else {
    MemoryManager_SetLength(&data, static_cast<size_t>(grown), __FILE__, __LINE__);
  }
  size = grown;
  return true;
}

int32_t CStream::Write(const void* source, int64_t length) {
  if (length <= 0 || !source) return 0;
  // Bytes of our own block move with it when it grows.
  const auto* bytes = static_cast<const uint8_t*>(source);
  // The source may lie inside this stream's block, which Reserve can move, so its offset is taken
  // before and turned back into a pointer after. The ranges may still overlap, hence memmove.
  auto at = reinterpret_cast<uintptr_t>(bytes), base = reinterpret_cast<uintptr_t>(data);
  bool own = data && at >= base && at - base < static_cast<uint64_t>(size);
  int64_t ownOffset = own ? static_cast<int64_t>(at - base) : 0;
  if (!Reserve(length)) return 0;
  if (own) bytes = data + ownOffset;
  std::memmove(data + position, bytes, static_cast<size_t>(length));
  position += length;
  return static_cast<int32_t>(length);
}

bool CStream::WriteInt(int32_t value) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  return Write(bytes, 4) == 4;
}

bool CStream::WriteReal(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return Write(bytes, 8) == 8;
}

bool CStream::WriteString(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n > static_cast<size_t>(STREAM_MAX_SIZE)) return false;
  if (!WriteInt(static_cast<int32_t>(n))) return false;
  return n == 0 || Write(text, static_cast<int64_t>(n)) == static_cast<int32_t>(n);
}

int32_t CStream::ReadInt() {
  // Too few bytes give 0 and leave the position alone; a caller that must tell this from a stored
  // 0 checks Remaining first.
  if (Remaining() < 4) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[position + i]) << (8 * i);
  position += 4;
  return static_cast<int32_t>(v);
}

double CStream::ReadReal() {
  if (Remaining() < 8) return 0.0;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(data[position + i]) << (8 * i);
  position += 8;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

char* CStream::ReadString() {
  if (Remaining() < 4) return nullptr;
  int32_t length = ReadInt();
  if (length <= 0) return nullptr;
  // Sized by the bytes that are really there: a length read from outside
  // cannot make us allocate more than the stream holds.
  int64_t n = std::min<int64_t>(length, Remaining());
  // The extra byte is not written here: the terminator comes from the allocation being cleared. A
  // stored length of 100 with 10 bytes left gives 10 characters.
  auto* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(n) + 1));
  Read(text, n);
  return text;
}

int32_t CStream::ToHex(char** out) const {
  *out = nullptr;
  // Free and LoadFile leave position as it was, so it can exceed size.
  int64_t n = std::min(position, size);
  // Two digits per byte and a terminator must fit one managed block.
  if (n <= 0 || n > (static_cast<int64_t>(UINT32_MAX - MEMORY_HEADER_SIZE) - 1) / 2)
    return static_cast<int32_t>(position);
  auto* text = static_cast<char*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(n) * 2 + 1));
  for (int64_t i = 0; i < n; ++i) {
    text[2 * i] = STREAM_HEX_DIGITS[data[i] >> 4];
    text[2 * i + 1] = STREAM_HEX_DIGITS[data[i] & 15];
  }
  text[2 * n] = '\0';
  *out = text;
  return static_cast<int32_t>(position);
}

void CStream::FromHex(const char* text) {
  if (!text || !*text) return;
  size_t length = std::strlen(text);
  int64_t n = 0;
  // An odd last digit pairs with the terminator and is not counted. The text zz4142 has two valid
  // pairs, so n is 2 and the first two pairs give the bytes 00 41.
  for (size_t j = 0; j < length; j += 2)
    if (Stream_HexValue(text[j]) >= 0 && Stream_HexValue(text[j + 1]) >= 0) ++n;
  n = std::min(n, STREAM_MAX_SIZE);
  if (n > 0) {
    if (borrowed) {
      data = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(n)));
      borrowed = false;
    } else if (static_cast<size_t>(n) > MemoryManager_GetSize(data)) {
      MemoryManager_SetLength(&data, static_cast<size_t>(n), __FILE__, __LINE__);
    }
  }
  // The first n pairs as they stand; n never exceeds the pairs that lie
  // wholly inside the text. A character that is no digit counts as 0.
  for (int64_t k = 0; k < n; ++k) {
    int hi = Stream_HexValue(text[2 * k]), lo = Stream_HexValue(text[2 * k + 1]);
    data[k] = static_cast<uint8_t>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
  }
  size = n;
  position = 0;
}

int32_t CStream::CopyFrom(CStream* source, int64_t length, bool borrow) {
  if (!source || source == this || length < 0) return 0;
  // Length 0 takes the whole source from its start, and copies it even when borrow is set.
  if (length == 0) {
    source->position = 0;
    int32_t taken = Write(source->data, source->size);
    source->position = source->size;
    return taken;
  }
  int64_t taken = std::min(length, source->Remaining());
  if (borrow) {
    if (!borrowed) MemoryManager_Free(data);
    // The window points into the source's block, so it holds only while that block is neither
    // freed nor moved. The position lands at the window's end; seek back before reading.
    data = source->data ? source->data + source->position : nullptr;
    borrowed = true;
    size = position = taken;
  } else {
    taken = Write(source->data + source->position, taken);
  }
  source->position += taken;
  return static_cast<int32_t>(taken);
}

void Stream_SetFileReader(StreamFileReader reader) { kept.fileReader = reader; }

bool CStream::LoadFile(const char* name, int64_t skip) {
  if (borrowed) {
    data = nullptr;
    size = 0;
    borrowed = false;
  } else {
    Free();
  }
  uint8_t* bytes = nullptr;
  int64_t length = 0;
  if (!name || !kept.fileReader || !kept.fileReader(name, &bytes, &length)) return false;
  if (length > STREAM_MAX_SIZE) {
    MemoryManager_Free(bytes);
    return false;
  }
  skip = std::clamp<int64_t>(skip, 0, length);
  // The rest moves to the front because data must stay the start of the block to be freed later:
  // length 10 and skip 4 leave 6 bytes. Skipping everything gives an empty stream and still true.
  if (skip > 0 && length > skip) std::memmove(bytes, bytes + skip, static_cast<size_t>(length - skip));
  size = length - skip;
  if (size == 0) {
    MemoryManager_Free(bytes);
    bytes = nullptr;
  }
  data = bytes;
  return true;
}

void CStream::Free() {
  if (!borrowed) MemoryManager_Free(data);
  data = nullptr;
  borrowed = false;
  size = 0;
}

void CStream::Delete(CStream* stream) { delete stream; }

void CStream::Descramble(uint32_t seed, int64_t offset, int64_t count) {
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  // Swaps of neighbouring entries, each position following from the seed
  // and the previous one.
  uint32_t state = seed;
  uint32_t at = seed % 255;
  for (int i = 0; i < SCRAMBLE_SWAPS; ++i) {
    state = state * 1664525u + 1013904223u;
    // The modulus keeps at within 0 to 254, so at + 1 stays inside the table. Swaps leave every
    // byte value in it exactly once, which makes the inverse complete.
    at = (at + (state >> 24) + 1) % 255;
    std::swap(table[at], table[at + 1]);
  }
  uint8_t inverse[256];
  for (int i = 0; i < 256; ++i) inverse[table[i]] = static_cast<uint8_t>(i);
  int64_t from = std::clamp<int64_t>(offset, 0, size);
  // A count below 1 means up to the end; a larger one is cut to the bytes after from.
  int64_t to = count < 1 ? size : from + std::min(count, size - from);
  for (int64_t i = from; i < to; ++i) data[i] = inverse[data[i]];
}
