// Inflation of zlib payloads held in memory streams.
#include <zlib.h>

#include "Platform/Console.h"
#include "Support/Support_Stream.h"

namespace {

// zlib's blocks come from the memory manager like every other runner block.
voidpf ZAlloc(voidpf, uInt count, uInt size) {
  uint64_t bytes = static_cast<uint64_t>(count) * size;
  if (bytes == 0 || bytes > UINT32_MAX - MEMORY_HEADER_SIZE) return Z_NULL;
  return MemoryManager_Alloc(static_cast<size_t>(bytes), __FILE__, __LINE__, true);
}

void ZFree(voidpf, voidpf block) { MemoryManager_Free(block); }

// The zlib interface version the stream asks for; any 1.x library accepts it.
constexpr const char* ZLIB_INTERFACE_VERSION = "1.2.3";

}  // namespace

int Stream_Inflate(CStream* source, CStream* destination) {
  z_stream zs{};
  zs.zalloc = ZAlloc;
  zs.zfree = ZFree;
  int rc = inflateInit_(&zs, ZLIB_INTERFACE_VERSION, static_cast<int>(sizeof(z_stream)));
  if (rc != Z_OK) return rc;
  // Chunks live in managed blocks rather than on the stack (32 KB together).
  auto* in = static_cast<Bytef*>(MEM_ALLOC_NOCLEAR(STREAM_INFLATE_CHUNK));
  auto* out = static_cast<Bytef*>(MEM_ALLOC_NOCLEAR(STREAM_INFLATE_CHUNK));
  int result = Z_OK;
  int ret = Z_OK;
  while (ret != Z_STREAM_END) {
    int32_t got = source->Read(in, STREAM_INFLATE_CHUNK);
    if (got <= 0) break;
    zs.next_in = in;
    zs.avail_in = static_cast<uInt>(got);
    do {
      zs.next_out = out;
      zs.avail_out = STREAM_INFLATE_CHUNK;
      ret = inflate(&zs, Z_NO_FLUSH);
      if (ret == Z_NEED_DICT) ret = Z_DATA_ERROR;
      if (ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
        result = ret;
        break;
      }
      int32_t have = STREAM_INFLATE_CHUNK - static_cast<int32_t>(zs.avail_out);
      if (have > 0 && destination->Write(out, have) != have) {
        result = -1;
        break;
      }
    } while (zs.avail_out == 0 && ret != Z_STREAM_END);
    if (result != Z_OK) break;
  }
  inflateEnd(&zs);
  MemoryManager_Free(in);
  MemoryManager_Free(out);
  if (result != Z_OK) return result;
  return ret == Z_STREAM_END ? 0 : Z_DATA_ERROR;
}

CStream* ZDecompressStream(CStream* source) {
  int32_t length = source->ReadInt();
  auto* result = new CStream(0);
  CStream window(0);
  // A length of 0 or less names no payload (and CopyFrom would read 0 as
  // "everything").
  if (length > 0) window.CopyFrom(source, length, true);
  window.SetPosition(0);
  dbg_csol.Output("ZDecompressStream %d\n", length);
  if (Stream_Inflate(&window, result) != 0) {
    CStream::Delete(result);
    return nullptr;
  }
  dbg_csol.Output("Done ZDecompressStream\n");
  result->SetPosition(0);
  return result;
}
