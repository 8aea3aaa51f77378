#pragma once
// The memory stream: a growable block of bytes with a position, written and
// read sequentially (little-endian integers and reals, length-prefixed
// strings), convertible to and from hexadecimal text, loadable from a file,
// able to borrow a window of another stream without copying, and able to
// inflate a zlib payload into a new stream.
//
// Reads past the end give 0 values, null strings and short counts, never an
// error. The position always stays within 0 .. size after a seek; negative
// lengths are refused. A stream holds less than 2 GB.
#include <cstddef>
#include <cstdint>

#include "Platform/MemoryManager.h"

// The digits of the hexadecimal text form (upper case).
constexpr char STREAM_HEX_DIGITS[] = "0123456789ABCDEF";
// A hexadecimal digit's value (either case), or -1.
int Stream_HexValue(char c);

// The largest size a stream may reach.
constexpr int64_t STREAM_MAX_SIZE = INT32_MAX;
// The chunk size of inflation, input and output alike.
constexpr int32_t STREAM_INFLATE_CHUNK = 16384;

class CStream {
 public:
  bool borrowed = false;  // data belongs to another stream and is never freed here
  int64_t size = 0;       // bytes in the block, and what reads may reach
  int64_t position = 0;   // offset of the next read or write
  uint8_t* data = nullptr;

  // A zero-filled block of capacity bytes (none for 0 or less); size =
  // capacity, position 0.
  explicit CStream(int32_t capacity = 0);
  ~CStream() { Free(); }
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;

  static void* operator new(size_t bytes) { return MemoryManager_Alloc(bytes, __FILE__, __LINE__, true); }
  static void operator delete(void* block) { MemoryManager_Free(block); }

  uint8_t* GetData() const { return data; }
  int32_t GetSize() const { return static_cast<int32_t>(size); }
  int32_t GetPosition() const { return static_cast<int32_t>(position); }
  // Clamped to 0 .. size.
  void SetPosition(int64_t newPosition);

  // min(size - position, length) bytes into destination (0 when that is not
  // positive or length is negative); the position advances.
  int32_t Read(void* destination, int64_t length);
  // Origin 0 from the start, 1 from the position, 2 from the end (taken as a
  // 16-bit value); any other origin leaves the position. The result is
  // clamped to 0 .. size and returned.
  int32_t Seek(int64_t offset, int32_t origin);

  // Writes length bytes at the position, growing the block (to the larger of
  // twice the size and position + length, zero-filled) when fewer remain.
  // Returns length, or 0 for a length that is not positive, a null source or
  // a block that cannot grow.
  int32_t Write(const void* source, int64_t length);
  bool WriteInt(int32_t value);
  bool WriteReal(double value);
  // The text's length as 32 bits (0 for null), then its bytes without the
  // terminator.
  bool WriteString(const char* text);

  // The next 32-bit value, advancing by 4; 0 (position unchanged) when fewer
  // than 4 bytes remain.
  int32_t ReadInt();
  // The next real, advancing by 8; 0 when fewer than 8 bytes remain.
  double ReadReal();
  // A 32-bit length L, then the text: a new managed block holding the next
  // min(L, remaining) bytes and a terminator, owned by the caller. Null when
  // fewer than 4 bytes remain or L is 0 or negative.
  char* ReadString();

  // The bytes from 0 up to the position as two uppercase hexadecimal digits
  // each, in a new managed text (*out); null for a position of 0 or less.
  // Returns the position.
  int32_t ToHex(char** out) const;
  // Decodes two digits (either case) per byte: the size becomes the number of
  // pairs of hexadecimal digits, the position 0. An empty text does nothing.
  void FromHex(const char* text);

  // Length 0: the source's whole block is appended. Borrow: this stream's
  // data becomes the window of length bytes at the source's position (size
  // and position both the length; the caller sets the position back).
  // Otherwise min(length, the source's bytes left) are appended. The source's
  // position advances past what was taken; a borrowed window never reaches
  // past the source's end. Returns the bytes taken; a negative length takes
  // nothing.
  int32_t CopyFrom(CStream* source, int64_t length, bool borrow);

  // The file's bytes after the first skip bytes, through the installed file
  // reader (save area first, then the game's folder). The old block goes
  // first; false (an empty stream) when the file is in neither place. A skip
  // beyond the file gives an empty stream. The position is kept.
  bool LoadFile(const char* name, int64_t skip);

  // Unless borrowed, frees the block; the size becomes 0, the position stays.
  void Free();
  // Free and the record itself; null does nothing.
  static void Delete(CStream* stream);

  // Replaces each byte from offset, count bytes (to the end for a count below
  // 1), by its entry in the inverse of a byte substitution built from seed.
  void Descramble(uint32_t seed, int64_t offset, int64_t count);

 private:
  // Room for length more bytes at the position.
  bool Reserve(int64_t length);
  int64_t Remaining() const { return size > position ? size - position : 0; }
};

// A whole file as a new managed block and its length, or false when the file
// is in neither the save area nor the game's folder.
using StreamFileReader = bool (*)(const char* name, uint8_t** bytes, int64_t* length);
// The save-area code installs its reader; without one no file is found.
void Stream_SetFileReader(StreamFileReader reader);

// Inflates the source's bytes from its position into destination, 16,384
// bytes at a time: 0 at the end of the compressed stream, else a zlib error
// code (-3 data, -4 memory, -3 when the source ended first, -1 for a short
// write to destination).
int Stream_Inflate(CStream* source, CStream* destination);
// The payload at the source's position: a 32-bit length L and L bytes of
// zlib data. A new stream at position 0 holding the inflated bytes, owned by
// the caller, or null on any failure.
CStream* ZDecompressStream(CStream* source);

// The low 32 bits of a file position.
inline int32_t File_PositionToInt(int64_t position) { return static_cast<int32_t>(position); }
