// Block copies between buffers and memory, and the typed fill.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Codec.h"
#include "Platform/MemoryManager.h"

namespace {

// Brings the source range into the source: a wrapping source keeps its count
// (and stops wrapping when the range fits), a plain one is clamped.
void PrepareSource(int64_t srcLength, int64_t* srcOffset, int64_t* count, bool* srcWraps) {
  if (*count < 0) *count = srcLength;
  if (*srcWraps) {
    *srcOffset = Buffer_Mod(*srcOffset, srcLength);
    if (*srcOffset + *count <= srcLength) *srcWraps = false;
  } else {
    *srcOffset = std::clamp<int64_t>(*srcOffset, 0, srcLength - 1);
    *count = std::min(*count, srcLength - *srcOffset);
  }
}

// Brings the destination offset into a destination that does not grow;
// false when nothing can be copied.
bool PrepareDestination(int64_t destLength, int64_t* destOffset, int64_t* count, bool destWraps) {
  if (destLength < 1) return false;
  if (destWraps) {
    *destOffset = Buffer_Mod(*destOffset, destLength);
    return true;
  }
  if (*destOffset < 0) *destOffset = 0;
  if (*destOffset >= destLength) return false;
  *count = std::min(*count, destLength - *destOffset);
  return true;
}

// Where a copy's bytes come from: memory (which may be the destination
// itself), or a file read in place, whose bytes past a shrunk end are zeros.
struct MemorySource {
  const uint8_t* data;
  void Read(uint8_t* to, int64_t at, int64_t n) const { std::memmove(to, data + at, static_cast<size_t>(n)); }
};
struct FileSource {
  int fd;
  void Read(uint8_t* to, int64_t at, int64_t n) const {
    while (n > 0) {
      const ssize_t got = pread(fd, to, static_cast<size_t>(n), static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        std::memset(to, 0, static_cast<size_t>(n));
        return;
      }
      to += got;
      at += got;
      n -= got;
    }
  }
};

// Copies with both ranges prepared; returns the destination offset after the
// last byte, modulo the length for a wrapping destination.
template <class Source>
int64_t CopyPrepared(uint8_t* dest, int64_t destLength, const Source& src, int64_t srcLength, int64_t srcOffset,
                     int64_t count, int64_t destOffset, bool destWraps, bool srcWraps) {
  if (count <= 0) return destWraps ? Buffer_Mod(destOffset, destLength) : destOffset;
  if (!destWraps && !srcWraps) {
    src.Read(dest + destOffset, srcOffset, count);
    return destOffset + count;
  }
  const int64_t end = destWraps ? Buffer_Mod(destOffset + count, destLength) : destOffset + count;
  if (destWraps && count > destLength) {
    // Only the last pass over the destination survives; skip the others.
    const int64_t skip = count - destLength;
    srcOffset = srcWraps ? Buffer_Mod(srcOffset + skip, srcLength) : srcOffset + skip;
    destOffset = Buffer_Mod(destOffset + skip, destLength);
    count = destLength;
  }
  while (count > 0) {
    int64_t piece = std::min({count, destLength - destOffset, srcLength - srcOffset});
    src.Read(dest + destOffset, srcOffset, piece);
    count -= piece;
    destOffset += piece;
    srcOffset += piece;
    if (destOffset >= destLength) destOffset = 0;
    if (srcOffset >= srcLength) srcOffset = 0;
  }
  return end;
}

}  // namespace

template <class Source>
int64_t IBuffer_CopyFrom(IBuffer* dest, const Source& src, int64_t srcLength, int64_t srcOffset, int64_t count,
                         int64_t destOffset, bool grow, bool destWraps, bool srcWraps) {
  if (!dest || srcLength < 1) return -1;
  PrepareSource(srcLength, &srcOffset, &count, &srcWraps);
  if (grow) {
    if (destOffset < 0) destOffset = 0;
    const int64_t end = destOffset + count;
    if (end > dest->m_size) {
      if (end > BUFFER_MAX_SIZE || !dest->Resize(static_cast<int32_t>(end))) return -1;
    }
    destWraps = false;  // the range now fits
  } else if (!PrepareDestination(dest->m_size, &destOffset, &count, destWraps)) {
    return -1;
  }
  const int64_t start = destOffset;
  int64_t end = CopyPrepared(dest->m_data, dest->m_size, src, srcLength, srcOffset, count, destOffset, destWraps,
                             srcWraps);
  if (count > 0) dest->RaiseUsedSize(start + count);
  return end;
}

int64_t IBuffer_CopyMemory(IBuffer* dest, const void* src, int64_t srcLength, int64_t srcOffset, int64_t count,
                           int64_t destOffset, bool grow, bool destWraps, bool srcWraps) {
  if (!src) return -1;
  return IBuffer_CopyFrom(dest, MemorySource{static_cast<const uint8_t*>(src)}, srcLength, srcOffset, count,
                          destOffset, grow, destWraps, srcWraps);
}

int64_t IBuffer_CopyFile(IBuffer* dest, int fd, int64_t fileLength, int64_t fileOffset, int64_t count,
                         int64_t destOffset, bool grow, bool destWraps) {
  if (fd < 0) return -1;
  return IBuffer_CopyFrom(dest, FileSource{fd}, fileLength, fileOffset, count, destOffset, grow, destWraps, false);
}

int64_t IBuffer_CopyWrapped(void* dest, int64_t destLength, const void* src, int64_t srcLength, int64_t srcOffset,
                            int64_t count, int64_t destOffset, bool destWraps, bool srcWraps) {
  if (!dest || !src || srcLength < 1) return -1;
  PrepareSource(srcLength, &srcOffset, &count, &srcWraps);
  if (!PrepareDestination(destLength, &destOffset, &count, destWraps)) return -1;
  return CopyPrepared(static_cast<uint8_t*>(dest), destLength, MemorySource{static_cast<const uint8_t*>(src)},
                      srcLength, srcOffset, count, destOffset, destWraps, srcWraps);
}

void IBuffer::Copy(int32_t srcOffset, int32_t count, IBuffer* dest, int32_t destOffset) {
  if (!dest) return;
  const bool grow = dest->m_kind == BUFFER_GROW || dest->m_size == 0;
  IBuffer_CopyMemory(dest, m_data, m_size, srcOffset, count, destOffset, grow, dest->m_kind == BUFFER_WRAP,
                     m_kind == BUFFER_WRAP);
}

bool IBuffer::CopyFromMemory(const void* src, int64_t srcLength, int64_t srcOffset, int64_t count,
                             int64_t destOffset) {
  if (!src) return false;
  const bool grow = m_kind == BUFFER_GROW || m_size == 0;
  IBuffer_CopyMemory(this, src, srcLength, srcOffset, count, destOffset, grow, m_kind == BUFFER_WRAP, false);
  return true;
}

void IBuffer::CopyOut(uint8_t** outBlock, int32_t* outLength, int32_t offset, int32_t size) {
  int64_t off = offset, len = size;
  ClampRange(&off, &len);
  *outBlock = nullptr;
  *outLength = 0;
  if (len <= 0) return;
  *outBlock = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(len)));
  std::memcpy(*outBlock, m_data + off, static_cast<size_t>(len));
  *outLength = static_cast<int32_t>(len);
}

void IBuffer::Fill(int32_t offset, int32_t count, int type, const ScriptValue* value) {
  if (m_size <= 0) return;
  if (type == BUFFER_F16 || type == BUFFER_U64) return;
  BufferEncoded e;
  if (!Buffer_Encode(type, value, &e)) return;

  int64_t start = offset;
  int64_t n = count < 0 ? m_size : count;
  const bool wraps = m_kind == BUFFER_WRAP;
  if (wraps) {
    start = Buffer_Mod(start, m_size);
  } else {
    if (start < 0 || start >= m_size) return;
    n = std::min<int64_t>(n, m_size - start);
  }
  if (n <= 0) return;

  // r is the running position: it counts on past the end of a wrap buffer,
  // and alignment is counted on it. Values begin at multiples of the
  // alignment and are followed by zeros up to the next multiple, so from the
  // first aligned position they repeat every `stride` bytes. A value of no
  // bytes leaves nothing but zeros.
  const int64_t a = m_alignment;
  const int64_t end = start + n;
  int64_t r = start;
  if (wraps && n > m_size) {
    // Only the last pass over the buffer survives: begin at the last value
    // boundary at or before it.
    const int64_t lastPass = end - m_size;
    const int64_t stride = (e.length + a - 1) / a * a;
    const int64_t first = (start + a - 1) / a * a;
    if (e.length == 0) {
      r = lastPass;
    } else if (lastPass > first) {
      r = first + (lastPass - first) / stride * stride;
    }
  }
  auto zeroTo = [&](int64_t next) {
    for (; r < next; ++r) m_data[wraps ? r % m_size : r] = 0;
  };
  while (r < end) {
    if (e.length > 0 && r % a == 0 && e.length <= end - r) {
      for (int64_t i = 0; i < e.length; ++i) m_data[wraps ? (r + i) % m_size : r + i] = e.bytes[i];
      r += e.length;
      zeroTo(std::min(end, (r + a - 1) / a * a));
    } else {
      zeroTo(std::min(end, (r / a + 1) * a));
    }
  }
  RaiseUsedSize(wraps ? std::min<int64_t>(end, m_size) : end);
}
