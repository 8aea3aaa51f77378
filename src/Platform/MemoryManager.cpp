/*
 * Hands out heap blocks with a 16-byte header in front: callers hold the address just past it, and
 * the other functions step back to read the size and check the guard words. Alloc stamps the
 * header; ReAlloc and Free refuse a block whose header does not check out and pass it to the error
 * handler. Process-wide counts follow allocation, growth and free. One watched address is dropped
 * once its block goes through ReAlloc or Free.
 */
#include "Platform/MemoryManager.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Platform_Fatal.h"

namespace {

struct BlockHeader {
  uint32_t size;
  uint32_t guard1;
  uint32_t guard2;
  uint32_t zero;
};
static_assert(sizeof(BlockHeader) == MEMORY_HEADER_SIZE);

void DefaultErrorHandler(const char* message, const void* block) {
  std::fprintf(stderr, "Memory error: %s (block %p)\n", message, block);
}
// The counts, the handler and the watched block belong to the process:
// nothing resets them.
struct Kept {
  std::atomic<int64_t> liveBlocks{0};
  std::atomic<int64_t> liveBytes{0};
  std::atomic<int64_t> badBlocks{0};
  std::atomic<MemoryErrorHandler> errorHandler{DefaultErrorHandler};
  std::atomic<const void*> watched{nullptr};
};
Kept kept;

// Reads nothing and checks nothing: the callers test for null first, then check the guards through
// the pointer it returns.
BlockHeader* HeaderOf(const void* block) {
  return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) - MEMORY_HEADER_SIZE);
}

bool HeaderValid(const BlockHeader* h) {
  return h->guard1 == MEMORY_GUARD_1 && h->guard2 == MEMORY_GUARD_2 && h->zero == 0;
}

void ReportBad(const char* what, const void* block) {
  // Counted before the handler runs, so a handler that asks for the statistics finds this block
  // included.
  kept.badBlocks.fetch_add(1, std::memory_order_relaxed);
  kept.errorHandler.load()(what, block);
}

[[noreturn]] void OutOfMemory() {
  Platform_FatalMessage("Fatal Memory Error", "Out of Memory!");
  std::exit(-1);
}

}  // namespace

void* MemoryManager_Alloc(size_t size, const char* /*file*/, int /*line*/, bool clear) {
  if (size == 0) return nullptr;
  // The header records 32 bits of size.
  if (size > UINT32_MAX - MEMORY_HEADER_SIZE) OutOfMemory();
  // The check above keeps the sum within 32 bits: the largest size let through is 4294967279.
  void* raw = clear ? std::calloc(1, size + MEMORY_HEADER_SIZE) : std::malloc(size + MEMORY_HEADER_SIZE);
  if (!raw) OutOfMemory();
  auto* h = static_cast<BlockHeader*>(raw);
  *h = BlockHeader{static_cast<uint32_t>(size), MEMORY_GUARD_1, MEMORY_GUARD_2, 0};
  kept.liveBlocks.fetch_add(1, std::memory_order_relaxed);
  // The bytes counted are the caller's: a 100-byte block adds 100, though 116 are taken from the
  // heap.
  kept.liveBytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
  return h + 1;
}

namespace {
// The heap may give a freed address to a new block, so a watch left in place would vouch for a
// block it was not set on.
void Forget(const void* block) {
  if (kept.watched.load(std::memory_order_relaxed) == block) kept.watched.store(nullptr, std::memory_order_relaxed);
}
}  // namespace

void MemoryManager_Watch(const void* block) { kept.watched.store(block, std::memory_order_relaxed); }
bool MemoryManager_IsWatched(const void* block) {
  return block && kept.watched.load(std::memory_order_relaxed) == block;
}

void* MemoryManager_ReAlloc(void* block, size_t size, const char* file, int line, bool clear) {
  if (!block) return MemoryManager_Alloc(size, file, line, clear);
  // Done before the outcome is known, so the watch ends even when the same address is returned; a
  // cache has to watch the result again.
  Forget(block);
  BlockHeader* h = HeaderOf(block);
  if (!HeaderValid(h)) {
    // Its true size is unknown: handing it back would let the caller write
    // past its end. The caller gets a fresh block and the damaged one is
    // left alone.
    ReportBad("reallocation of a block with a damaged header", block);
    return MemoryManager_Alloc(size, file, line, true);
  }
  size_t old = h->size;
  // The recorded size stays too: a 100-byte block asked for 40 still reports 100, and a later
  // request for 80 returns at once without zeroing anything.
  if (size <= old) return block;  // never shrinks
  if (size > UINT32_MAX - MEMORY_HEADER_SIZE) OutOfMemory();
  void* raw = std::realloc(h, size + MEMORY_HEADER_SIZE);
  if (!raw) OutOfMemory();
  h = static_cast<BlockHeader*>(raw);
  h->size = static_cast<uint32_t>(size);
  char* data = reinterpret_cast<char*>(h + 1);
  // Growing from 100 to 160 zeroes the 60 bytes from offset 100 and adds 60 to liveBytes; the
  // block count stays.
  if (clear) std::memset(data + old, 0, size - old);
  kept.liveBytes.fetch_add(static_cast<int64_t>(size - old), std::memory_order_relaxed);
  return data;
}

void MemoryManager_Free(void* block) {
  if (!block) return;
  Forget(block);
  BlockHeader* h = HeaderOf(block);
  if (!HeaderValid(h)) {
    ReportBad("free of a block with a damaged header", block);
    return;
  }
  kept.liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  kept.liveBytes.fetch_sub(h->size, std::memory_order_relaxed);
  h->guard1 = 0;  // a second free of the same block is caught
  h->guard2 = 0;
  std::free(h);
}

void VM_Free(void* block) { MemoryManager_Free(block); }

size_t MemoryManager_GetSize(const void* block) {
  if (!block) return 0;
  const BlockHeader* h = HeaderOf(block);
  return HeaderValid(h) ? h->size : 0;
}

bool MemoryManager_IsValid(const void* block) { return block && HeaderValid(HeaderOf(block)); }

void MemoryManager_SetLength(void** field, size_t size, const char* file, int line) {
  // Handled here because ReAlloc keeps an existing block when asked for less, even for 0.
  if (size == 0) {
    MemoryManager_Free(*field);
    *field = nullptr;
    return;
  }
  *field = MemoryManager_ReAlloc(*field, size, file, line, true);
}

MemoryStats MemoryManager_Stats() {
  return MemoryStats{kept.liveBlocks.load(), kept.liveBytes.load(), kept.badBlocks.load()};
}

void MemoryManager_SetErrorHandler(MemoryErrorHandler handler) {
  // Null brings the default back, so ReportBad can call the handler without testing it.
  kept.errorHandler.store(handler ? handler : DefaultErrorHandler);
}
