#pragma once
// Binary buffers: a block of bytes with a cursor into which typed values are
// written and from which they are read back. Five kinds differ at the end of
// the block: fixed refuses, grow enlarges, wrap continues at offset 0, fast
// holds single bytes, and a vertex-buffer copy acts as fixed.
//
// Sizes, offsets and the cursor are kept in 32-bit fields, but every sum of
// them is formed in 64 bits, and a buffer never grows beyond
// BUFFER_MAX_SIZE, so a far seek or a huge count can never wrap around into
// the block.
#include <cstddef>
#include <cstdint>

#include "Value/Value_Main.h"

// Kind codes, as the scripts name them.
enum BufferKind : int32_t {
  BUFFER_FIXED = 0,
  BUFFER_GROW = 1,
  BUFFER_WRAP = 2,
  BUFFER_FAST = 3,
  BUFFER_VBUFFER = 4,
};

// Data-type codes of every typed operation.
enum BufferType : int32_t {
  BUFFER_U8 = 1,
  BUFFER_S8 = 2,
  BUFFER_U16 = 3,
  BUFFER_S16 = 4,
  BUFFER_U32 = 5,
  BUFFER_S32 = 6,
  BUFFER_F16 = 7,  // not supported: writes refuse it, reads pass over 2 bytes
  BUFFER_F32 = 8,
  BUFFER_F64 = 9,
  BUFFER_BOOL = 10,
  BUFFER_STRING = 11,  // bytes and a zero byte
  BUFFER_U64 = 12,     // a value's 8 payload bytes, unchanged
  BUFFER_TEXT = 13,    // bytes without a terminator
};

// Result codes of the typed operations.
constexpr int BUFFER_OK = 0;
constexpr int BUFFER_ERR_TYPE = -1;       // type not supported
constexpr int BUFFER_ERR_NO_ROOM = -2;    // past the end of a buffer that does not grow
constexpr double BUFFER_READ_PAST_END = -3.0;  // the value a typed read gives past the end
constexpr int BUFFER_ERR_FAST_TYPE = -4;  // a fast buffer given a type other than 1

constexpr int32_t BUFFER_MAX_ALIGNMENT = 1024;
// The largest data size: the block (size + alignment) must still fit the
// 32-bit block-size field.
constexpr int64_t BUFFER_MAX_SIZE = INT32_MAX - BUFFER_MAX_ALIGNMENT;

// Bytes of a type code: 1 for 1, 2 and 10; 2 for 3, 4 and 7; 4 for 5, 6 and
// 8; 8 for 9 and 12; 0 for any other code, strings included.
int Buffer_TypeSize(int type);

class IBuffer {
 public:
  // Every buffer object comes from the memory manager like any runner block.
  static void* operator new(size_t size);
  static void operator delete(void* block);

  // A zero-filled block of size bytes (0 .. BUFFER_MAX_SIZE; anything else
  // gives size 0) aligned to the alignment raised to a power of two.
  IBuffer(int32_t size, int32_t kind, int32_t alignment);
  // Size 0, alignment 1, grow, owning its (empty) block.
  IBuffer();
  virtual ~IBuffer();

  IBuffer(const IBuffer&) = delete;
  IBuffer& operator=(const IBuffer&) = delete;

  // Puts the buffer over existing bytes without moving them. When owns is
  // set, data must be a managed block; it is freed with the buffer.
  void InitFromMemory(void* data, int32_t size, int32_t kind, int32_t alignment, bool owns);

  // 0 written, -1 type not supported, -2 no room.
  virtual int Write(int type, const ScriptValue* value);
  // 0, or -1 for a type not supported (value real 0). Past the end the
  // value is real -3 and the result 0.
  virtual int Read(int type, ScriptValue* out);
  // Base 0 start, 1 relative, 2 end; returns the new cursor.
  virtual int32_t Seek(int base, int32_t offset);
  // Typed access at an offset, without alignment and without moving the
  // cursor; out-of-range offsets do nothing (peek gives real 0).
  virtual void Peek(int32_t offset, int type, ScriptValue* out);
  virtual void Poke(int32_t offset, int type, const ScriptValue* value);
  // Writes the clamped range as a whole file into the save area.
  virtual bool Save(const char* fileName, int32_t offset, int32_t size);
  // Reads a whole file (save area first, then the game's folder; never the
  // network) and copies count bytes of it from srcOffset to destOffset.
  virtual bool Load(const char* fileName, int32_t srcOffset, int32_t count, int32_t destOffset);
  virtual void Base64Encode(ScriptValue* out, int32_t offset, int32_t size);
  virtual bool Base64Decode(const char* text, int32_t destOffset, int32_t count);
  // Digests of a range as lowercase hex text; a buffer of size 0 leaves out
  // as the caller set it.
  virtual void MD5(ScriptValue* out, int32_t offset, int32_t size);
  virtual void SHA1(ScriptValue* out, int32_t offset, int32_t size);
  // Reallocates to newSize (0 .. BUFFER_MAX_SIZE); false, changing nothing,
  // for any other size.
  virtual bool Resize(int32_t newSize);
  virtual void Copy(int32_t srcOffset, int32_t count, IBuffer* dest, int32_t destOffset);
  virtual void Fill(int32_t offset, int32_t count, int type, const ScriptValue* value);
  // Copies a surface's pixels (ARGB, little-endian) row by row to offset,
  // rowGap bytes between rows; nothing unless every row fits.
  virtual void GetSurface(int surface, int unused, int32_t offset, int32_t rowGap);
  // Kept for the shape of the interface; no buffer does anything here.
  virtual void Reserved(int a, int b, int c) = 0;

  // Type 11 write of text; null is written as the marker 0x04 and a zero byte.
  int WriteString(const char* text);
  // A new managed copy of a type 11 string read at the cursor; null for the
  // null marker or when nothing could be read. The caller frees it.
  char* ReadString();
  // Untyped block transfers at the cursor, moving it; return the bytes moved.
  int64_t WriteBytes(const void* src, int64_t elementSize, int64_t elementCount);
  int64_t ReadBytes(void* dest, int64_t elementSize, int64_t elementCount);
  // A new managed copy of the clamped range (null when it is empty).
  void CopyOut(uint8_t** outBlock, int32_t* outLength, int32_t offset, int32_t size);
  // Copies source bytes in: grows a grow buffer (or one of size 0), wraps in
  // a wrap buffer. False only when src is null.
  bool CopyFromMemory(const void* src, int64_t srcLength, int64_t srcOffset, int64_t count, int64_t destOffset);

  uint8_t* Data() const { return m_data; }
  int32_t Size() const { return m_size; }
  int32_t Alignment() const { return m_alignment; }
  int32_t Kind() const { return m_kind; }
  int32_t Cursor() const { return m_cursor; }
  int32_t UsedSize() const { return m_usedSize; }
  int32_t WrapOffset() const { return m_wrapOffset; }
  // Unique for the run: tells a buffer from a later one in the same slot.
  uint64_t Serial() const { return m_serial; }

  // Raises a given alignment to a power of two in 1 .. 1,024.
  static int32_t RoundAlignment(int32_t alignment);

 protected:
  template <class Source>
  friend int64_t IBuffer_CopyFrom(IBuffer*, const Source&, int64_t, int64_t, int64_t, int64_t, bool, bool, bool);

  // Moves the cursor to the next alignment boundary, counted on the running
  // position of a wrap buffer, and brings a wrap buffer's cursor back below
  // the size.
  void AlignCursor();
  void SetCursor(int64_t cursor);
  void RaiseUsedSize(int64_t end);
  void ClampRange(int64_t* offset, int64_t* size) const;
  // Feeds the bytes a digest of the range covers, in order: clamped in a
  // plain buffer, running on from 0 after the end in a wrap buffer (a
  // negative size there is the whole buffer). The buffer must not be empty.
  using DigestFeed = void (*)(void* context, const uint8_t* bytes, size_t count);
  void FeedDigest(int32_t offset, int32_t size, DigestFeed feed, void* context) const;
  void FreeBlock();

  uint8_t* m_memory = nullptr;  // the block, with room for alignment
  int32_t m_blockSize = 0;      // size + alignment
  uint8_t* m_data = nullptr;    // first data byte, aligned
  int32_t m_size = 0;
  int32_t m_alignment = 1;
  int32_t m_kind = BUFFER_GROW;
  int32_t m_cursor = 0;
  int32_t m_usedSize = 0;
  int32_t m_wrapOffset = 0;
  ScriptValue m_scratch;  // carries text between the string and typed operations
  bool m_ownsMemory = true;
  uint64_t m_serial = 0;
};

// Kinds 0, 1, 2 and 4.
class Buffer_Standard : public IBuffer {
 public:
  using IBuffer::IBuffer;
  ~Buffer_Standard() override;
  void Reserved(int, int, int) override {}
};

// Kind 3: single unsigned bytes (type 1) only.
class Buffer_Fast : public IBuffer {
 public:
  using IBuffer::IBuffer;
  ~Buffer_Fast() override;
  int Write(int type, const ScriptValue* value) override;
  int Read(int type, ScriptValue* out) override;
  void Peek(int32_t offset, int type, ScriptValue* out) override;
  void Poke(int32_t offset, int type, const ScriptValue* value) override;
  void Reserved(int, int, int) override {}
};

// Copies count bytes (negative: all of the source) from src at srcOffset into
// dest at destOffset. With grow set the destination is enlarged to exactly
// fit; with a wrap flag that side continues at 0 after its end. Returns the
// destination offset after the last byte, or -1.
int64_t IBuffer_CopyMemory(IBuffer* dest, const void* src, int64_t srcLength, int64_t srcOffset, int64_t count,
                           int64_t destOffset, bool grow, bool destWraps, bool srcWraps);
// The same from an open file of fileLength bytes (a source that does not
// wrap), read in place: only the bytes of the range are read.
int64_t IBuffer_CopyFile(IBuffer* dest, int fd, int64_t fileLength, int64_t fileOffset, int64_t count,
                         int64_t destOffset, bool grow, bool destWraps);
// The same between two raw ranges, without growing.
int64_t IBuffer_CopyWrapped(void* dest, int64_t destLength, const void* src, int64_t srcLength, int64_t srcOffset,
                            int64_t count, int64_t destOffset, bool destWraps, bool srcWraps);

// The non-negative remainder of a by b (b > 0): where an offset lands in a
// wrap buffer of size b.
inline int64_t Buffer_Mod(int64_t a, int64_t b) {
  int64_t r = a % b;
  return r < 0 ? r + b : r;
}

// Conversions of a real to an integer truncated toward zero, as the
// processor does them: NaN and values out of range give the lowest integer.
int32_t Buffer_TruncToInt32(double d);
int64_t Buffer_TruncToInt64(double d);
