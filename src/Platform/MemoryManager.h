#pragma once
// Every block the runner allocates comes from here. Each block carries a
// 16-byte header {size, 0xDEADC0DE, 0xBAADB00B, 0} so that frees and
// reallocations can check they were handed a block of ours.
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t MEMORY_GUARD_1 = 0xDEADC0DEu;
constexpr uint32_t MEMORY_GUARD_2 = 0xBAADB00Bu;
constexpr size_t MEMORY_HEADER_SIZE = 16;

// A managed block of size bytes, zero-filled when clear is set. Size 0 gives
// null. Running out of memory shows "Out of Memory!" and ends the process.
void* MemoryManager_Alloc(size_t size, const char* file, int line, bool clear);
// Grows a block, keeping its contents; never shrinks. The new tail is
// zero-filled unless clear is false. A null block allocates a new one. A
// block with a damaged header is reported and left alone; a new zero-filled
// block of size bytes is returned in its place.
void* MemoryManager_ReAlloc(void* block, size_t size, const char* file, int line, bool clear = true);
// Frees a managed block; null does nothing. A block whose guard words are
// damaged is reported and left alone rather than handed to free().
void MemoryManager_Free(void* block);
// One block a cache keeps facts about (the string being appended to): once
// the block is freed or moved, MemoryManager_IsWatched is false for it.
void MemoryManager_Watch(const void* block);
bool MemoryManager_IsWatched(const void* block);
// The size asked for when the block was made (0 for null or a bad block).
size_t MemoryManager_GetSize(const void* block);
// The same read in place, for the paths that ask on every element they
// append.
inline size_t MemoryManager_SizeInline(const void* block) {
  if (!block) return 0;
  uint32_t h[4];
  std::memcpy(h, static_cast<const char*>(block) - MEMORY_HEADER_SIZE, sizeof h);
  return h[1] == MEMORY_GUARD_1 && h[2] == MEMORY_GUARD_2 && h[3] == 0 ? h[0] : 0;
}
// True when the block's header guard words are intact.
bool MemoryManager_IsValid(const void* block);
// Reallocates the block held in *field to at least size bytes and stores the
// result back. Size 0 frees the block and stores null.
void MemoryManager_SetLength(void** field, size_t size, const char* file, int line);
template <class T>
inline void MemoryManager_SetLength(T** field, size_t size, const char* file, int line) {
  void* p = *field;
  MemoryManager_SetLength(&p, size, file, line);
  *field = static_cast<T*>(p);
}
// Frees a block handed out to the compiled scripts; same as MemoryManager_Free.
void VM_Free(void* block);

// Live statistics, for tests and the debug overlay.
struct MemoryStats {
  int64_t liveBlocks;
  int64_t liveBytes;
  int64_t badBlocks;  // frees or reallocations refused for a damaged header
};
MemoryStats MemoryManager_Stats();

// Where damaged headers are reported. The default prints to stderr.
using MemoryErrorHandler = void (*)(const char* message, const void* block);
void MemoryManager_SetErrorHandler(MemoryErrorHandler handler);

#define MEM_ALLOC(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define MEM_ALLOC_NOCLEAR(size) MemoryManager_Alloc((size), __FILE__, __LINE__, false)
#define MEM_REALLOC(block, size) MemoryManager_ReAlloc((block), (size), __FILE__, __LINE__, true)
#define MEM_SETLENGTH(field, size) MemoryManager_SetLength((field), (size), __FILE__, __LINE__)
#define MEM_FREE(block) MemoryManager_Free(block)
