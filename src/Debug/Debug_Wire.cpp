/*
 * Turns values into the debugger's wire format and back, and supplies the clock its timing uses.
 * Writes all funnel through DebugWriter::Bytes, which makes room and appends at the cursor; reads
 * all funnel through DebugReader::Skip, which checks the length and advances. A failed read is
 * sticky, so a caller can read several fields and test Failed once.
 */
#include "Debug/Debug_Wire.h"

#include <algorithm>
#include <atomic>

#include "Buffer/Buffer_Class.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {
// The clock tests install outlives a restart.
struct Kept {
  int64_t (*clock)() = Timing_Time;
};
Kept kept;
}  // namespace

int64_t Debug_Now() { return kept.clock(); }
void Debug_SetClock(int64_t (*clock)()) {
  kept.clock = clock ? clock : Timing_Time;
  Console_SetLineClock(clock);
}

void Debug_ForgetRepeatedLines() { Console_ForgetBoundedLines(); }

void DebugRepeatedLine::Report(int32_t value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  m_line.Output(m_format, int(value));
#pragma GCC diagnostic pop
}

// A write that would pass BUFFER_MAX_SIZE is dropped whole. In a growing buffer of 1024 bytes with
// the cursor at 1020, 8 bytes end at 1028 and resize it to 2048.
void DebugWriter::Bytes(const void* bytes, int64_t n) {
  if (n <= 0 || !m_buffer) return;
  const int64_t end = int64_t(std::max(m_buffer->Cursor(), 0)) + n;
  if (end > BUFFER_MAX_SIZE) return;
  // Doubling keeps a large reply linear in its size.
  if (m_buffer->Kind() == BUFFER_GROW && end > m_buffer->Size())
    m_buffer->Resize(int32_t(std::min<int64_t>(std::max<int64_t>(end, int64_t(m_buffer->Size()) * 2), BUFFER_MAX_SIZE)));
  m_buffer->WriteBytes(bytes, 1, n);
}

void DebugWriter::String(const char* text) {
  if (!text) text = "<null>";
  const size_t n = std::strlen(text) + 1;
  U32(uint32_t(n));
  Bytes(text, int64_t(n));
}

void DebugWriter::Block(const void* bytes, int32_t n) {
  if (n < 0 || !bytes) n = 0;
  U32(uint32_t(n));
  Bytes(bytes, n);
  static const uint8_t kZeros[4] = {};
  // For n = 5 the count says 5 and three zeros follow, so the reader has to skip the padding
  // itself.
  if (n & 3) Bytes(kZeros, 4 - (n & 3));
}

int32_t DebugWriter::Tell() const { return m_buffer ? m_buffer->Cursor() : 0; }

void DebugWriter::PatchU32(int32_t at, uint32_t v) {
  if (!m_buffer || at < 0 || int64_t(at) + 4 > m_buffer->Size()) return;
  std::memcpy(m_buffer->Data() + at, &v, 4);
}

const uint8_t* DebugReader::Skip(int64_t n) {
  // Comparing with the bytes left, rather than adding to m_at, cannot overflow.
  if (m_failed || n < 0 || n > m_length - m_at) {
    m_failed = true;
    return nullptr;
  }
  const uint8_t* p = m_bytes + m_at;
  m_at += int32_t(n);
  return p;
}

char* DebugReader::String() {
  const uint32_t n = U32();
  if (m_failed) return nullptr;
  // The count is the sender's word: only what the packet holds is taken.
  const uint8_t* p = Skip(int64_t(n));
  if (!p) return nullptr;
  char* text = static_cast<char*>(MEM_ALLOC(size_t(n) + 1));
  std::memcpy(text, p, n);
  text[n] = '\0';
  return text;
}
