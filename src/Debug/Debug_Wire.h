#pragma once
// The debugger's wire in both directions: little-endian numbers with no
// padding, counted strings (u32 length + 1, the bytes, a zero byte) and byte
// blocks (u32 n, the bytes, zeros to a multiple of 4). The writer appends at
// a buffer's cursor and grows it by doubling; the reader never reads past the
// bytes it was given, and a read past the end marks it failed and yields 0.
#include <cstdint>
#include <cstring>

#include "Platform/Console.h"

class IBuffer;

// The clock the profiler, the overlay and the debugger read (microseconds);
// tests put a fake one in. Null restores the runner's clock.
int64_t Debug_Now();
void Debug_SetClock(int64_t (*clock)());

// A line a peer can cause without end (an unknown command in each packet):
// a bounded line of the process (Platform/Console.h) whose format has one %d.
class DebugRepeatedLine {
 public:
  static constexpr int kFreeLines = BoundedLine::kFreeLines;
  static constexpr int64_t kInterval = BoundedLine::kInterval;
  DebugRepeatedLine(TConsole* console, const char* format) : m_line(console, format), m_format(format) {}
  void Report(int32_t value);

 private:
  BoundedLine m_line;
  const char* m_format;
};
// Tests: every bounded line's counts start again, as in a new process (a new
// peer does not: the counts are the process's).
void Debug_ForgetRepeatedLines();

class DebugWriter {
 public:
  explicit DebugWriter(IBuffer* buffer) : m_buffer(buffer) {}
  void Bytes(const void* bytes, int64_t n);
  void U8(uint8_t v) { Bytes(&v, 1); }
  void U32(uint32_t v) { Bytes(&v, 4); }
  void S32(int32_t v) { Bytes(&v, 4); }
  void F32(float v) { Bytes(&v, 4); }
  void F64(double v) { Bytes(&v, 8); }
  void U64(uint64_t v) { Bytes(&v, 8); }
  // An address widened to 64 bits.
  void Address(const void* p) { U64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
  // Counted string; null is sent as "<null>".
  void String(const char* text);
  // Byte block padded to a multiple of 4.
  void Block(const void* bytes, int32_t n);
  // The cursor, for counts patched in afterwards.
  int32_t Tell() const;
  void PatchU32(int32_t at, uint32_t v);
  IBuffer* Buffer() const { return m_buffer; }

 private:
  IBuffer* m_buffer;
};

// A count known only after the entries are written: a 0 now, the count
// patched in by Done.
class DebugCount {
 public:
  explicit DebugCount(IBuffer* buffer) : m_w(buffer), m_at(m_w.Tell()) { m_w.U32(0); }
  void Add() { ++m_n; }
  void Done() { m_w.PatchU32(m_at, m_n); }

 private:
  DebugWriter m_w;
  int32_t m_at;
  uint32_t m_n = 0;
};

class DebugReader {
 public:
  DebugReader(const uint8_t* bytes, int32_t length) : m_bytes(bytes), m_length(length < 0 ? 0 : length) {}
  uint32_t U32() { return Take<uint32_t>(); }
  int32_t S32() { return Take<int32_t>(); }
  uint64_t U64() { return Take<uint64_t>(); }
  double F64() { return Take<double>(); }
  // A counted string as a new managed block of its n bytes (zero at the end
  // made sure of); null when the count does not fit in what is left.
  char* String();
  // Where the next n bytes start, moving past them; null (and failed) when
  // fewer are left.
  const uint8_t* Skip(int64_t n);
  int32_t Remaining() const { return m_length - m_at; }
  int32_t Offset() const { return m_at; }
  bool Failed() const { return m_failed; }

 private:
  template <class T>
  T Take() {
    T v{};
    if (const uint8_t* p = Skip(sizeof(T))) std::memcpy(&v, p, sizeof(T));
    return v;
  }
  const uint8_t* m_bytes;
  int32_t m_length;
  int32_t m_at = 0;
  bool m_failed = false;
};
