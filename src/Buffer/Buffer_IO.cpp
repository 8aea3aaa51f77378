// Buffer operations that leave the buffer: files, Base64, digests and the
// surface read-back.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Base/Base_Base64.h"
#include "Base/Base_Digest.h"
#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Device.h"
#include "Buffer/Buffer_Files.h"
#include "Platform/MemoryManager.h"

namespace {

// Wiring: the device's surfaces, filled at start-up.
struct Kept {
  const BufferDeviceAccess* device = nullptr;
};
Kept kept;

}  // namespace

void BufferDevice_Install(const BufferDeviceAccess* access) { kept.device = access; }
const BufferDeviceAccess* BufferDevice_Get() { return kept.device; }

bool IBuffer::Save(const char* fileName, int32_t offset, int32_t size) {
  uint8_t* block = nullptr;
  int32_t length = 0;
  CopyOut(&block, &length, offset, size);
  bool ok = BufferFiles_Write(fileName, block, static_cast<size_t>(length));
  MemoryManager_Free(block);
  return ok;
}

bool IBuffer::Load(const char* fileName, int32_t srcOffset, int32_t count, int32_t destOffset) {
  if (!fileName) return false;
  // Files are never fetched from the network.
  if (std::strncmp(fileName, "http://", 7) == 0 || std::strncmp(fileName, "https://", 8) == 0) return false;
  // The part asked for is read straight into the buffer: a file is never
  // held twice, and a few bytes of a large file cost a few bytes of reading.
  int fd = -1;
  int64_t fileLength = 0;
  switch (BufferFiles_Open(fileName, &fd, &fileLength)) {
    case BufferFileOpen::kOpened: {
      const bool grow = m_kind == BUFFER_GROW || m_size == 0;
      IBuffer_CopyFile(this, fd, fileLength, srcOffset, count, destOffset, grow, m_kind == BUFFER_WRAP);
      close(fd);
      return true;
    }
    case BufferFileOpen::kMissing: return false;
    case BufferFileOpen::kWholeOnly: break;
  }
  size_t length = 0;
  uint8_t* block = BufferFiles_Read(fileName, &length);
  if (!block) return false;
  CopyFromMemory(block, static_cast<int64_t>(length), srcOffset, count, destOffset);
  MemoryManager_Free(block);
  return true;
}

void IBuffer::Base64Encode(ScriptValue* out, int32_t offset, int32_t size) {
  int64_t off = offset, len = size;
  ClampRange(&off, &len);
  if (len < 0) len = 0;
  auto* text = static_cast<char*>(MEM_ALLOC_NOCLEAR(Base64_EncodedSize(static_cast<size_t>(len))));
  Base64_Encode(m_data + off, static_cast<size_t>(len), text);
  Value_SetStringOwned(out, text);
}

bool IBuffer::Base64Decode(const char* text, int32_t destOffset, int32_t count) {
  if (!text) return false;
  // The decoded bytes are followed by zeros up to the block's size, and the
  // whole block is copied.
  const size_t blockLength = std::strlen(text) * 3 / 4 + 4;
  auto* block = static_cast<uint8_t*>(MEM_ALLOC(blockLength));
  Base64_Decode(text, block, blockLength, false);
  CopyFromMemory(block, static_cast<int64_t>(blockLength), 0, count, destOffset);
  MemoryManager_Free(block);
  return true;
}

namespace {

// Feeds the bytes of a range to a digest. A wrap buffer's range runs on
// from offset 0 after the end as often as it needs; short buffers are fed
// through a block of whole repeats so that a long range costs few calls.
template <class Feed>
void FeedRange(const uint8_t* data, int64_t bufferSize, int64_t offset, int64_t count, bool wraps, Feed feed) {
  if (!wraps) {
    if (count > 0) feed(data + offset, count);
    return;
  }
  constexpr int64_t kChunk = 65536;
  if (offset + count <= bufferSize || bufferSize >= kChunk) {
    while (count > 0) {
      int64_t piece = std::min(count, bufferSize - offset);
      feed(data + offset, piece);
      count -= piece;
      offset = 0;
    }
    return;
  }
  // The range from offset repeats with period bufferSize.
  const int64_t repeats = (kChunk + bufferSize - 1) / bufferSize;
  const int64_t chunkLength = repeats * bufferSize;
  auto* chunk = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(chunkLength)));
  for (int64_t i = 0; i < chunkLength; ++i) chunk[i] = data[(offset + i) % bufferSize];
  while (count > 0) {
    int64_t piece = std::min(count, chunkLength);
    feed(chunk, piece);
    count -= piece;
  }
  MemoryManager_Free(chunk);
}

}  // namespace

void IBuffer::FeedDigest(int32_t offset, int32_t size, DigestFeed feed, void* context) const {
  int64_t off = offset, len = size;
  const bool wraps = m_kind == BUFFER_WRAP;
  if (wraps) {
    off = Buffer_Mod(off, m_size);
    if (len < 0) len = m_size;
  } else {
    ClampRange(&off, &len);
  }
  FeedRange(m_data, m_size, off, len, wraps,
            [&](const uint8_t* p, int64_t n) { feed(context, p, static_cast<size_t>(n)); });
}

void IBuffer::MD5(ScriptValue* out, int32_t offset, int32_t size) {
  if (m_size <= 0) return;
  MD5Context ctx;
  MD5_Init(&ctx);
  FeedDigest(
      offset, size, [](void* c, const uint8_t* p, size_t n) { MD5_Update(static_cast<MD5Context*>(c), p, n); }, &ctx);
  MD5_Final(&ctx);
  char text[33];
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", ctx.digest[i]);
  Value_SetString(out, text);
}

void IBuffer::SHA1(ScriptValue* out, int32_t offset, int32_t size) {
  if (m_size <= 0) return;
  SHA1Context ctx;
  SHA1_Reset(&ctx);
  FeedDigest(
      offset, size, [](void* c, const uint8_t* p, size_t n) { SHA1_Input(static_cast<SHA1Context*>(c), p, n); }, &ctx);
  SHA1_Result(&ctx);
  char text[41];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x%08x", ctx.digest[0], ctx.digest[1], ctx.digest[2],
                ctx.digest[3], ctx.digest[4]);
  Value_SetString(out, text);
}

void IBuffer::GetSurface(int surface, int /*unused*/, int32_t offset, int32_t rowGap) {
  if (!kept.device || !kept.device->surfaceSize || !kept.device->surfaceRead) return;
  int width = 0, height = 0;
  if (!kept.device->surfaceSize(surface, &width, &height) || width <= 0 || height <= 0) return;
  // Every row must lie inside the buffer; rows are linear in their index, so
  // the first and the last decide.
  const int64_t rowBytes = 4 * static_cast<int64_t>(width);
  const int64_t pitch = rowBytes + rowGap;
  const int64_t firstStart = offset;
  const int64_t lastStart = offset + (height - 1) * pitch;
  if (std::min(firstStart, lastStart) < 0 || std::max(firstStart, lastStart) + rowBytes > m_size) return;
  const int64_t pixelCount = static_cast<int64_t>(width) * height;
  if (pixelCount * 4 > BUFFER_MAX_SIZE) return;
  auto* pixels = static_cast<uint32_t*>(MEM_ALLOC(static_cast<size_t>(pixelCount) * 4));
  if (kept.device->surfaceRead(surface, pixels)) {
    for (int64_t y = 0; y < height; ++y) {
      uint8_t* row = m_data + offset + y * pitch;
      for (int64_t x = 0; x < width; ++x) {
        uint32_t argb = pixels[y * width + x];
        row[4 * x + 0] = static_cast<uint8_t>(argb);
        row[4 * x + 1] = static_cast<uint8_t>(argb >> 8);
        row[4 * x + 2] = static_cast<uint8_t>(argb >> 16);
        row[4 * x + 3] = static_cast<uint8_t>(argb >> 24);
      }
    }
  }
  MemoryManager_Free(pixels);
}
