#include "Object/Object_InstancePool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "Object/Object_Instance.h"

#include "Platform/MemoryManager.h"
#include "Platform/Platform_Fatal.h"

#if defined(__SANITIZE_ADDRESS__)
#define VX_INSTANCE_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_INSTANCE_POOL_OFF 1
#endif
#endif

namespace {

constexpr size_t kLine = 64;

struct Slab;
// The pool's storage and counts live as long as the process: a restart
// frees the instances, which give their slots back.
struct Kept {
  int32_t slabs = 0, used = 0;
  Slab* open = nullptr;  // slabs with free slots, the one last given room first
};
Kept kept;

// The slabs (not in the sanitizer builds, which give each record a block of
// its own).
#ifndef VX_INSTANCE_POOL_OFF

constexpr size_t kSlot = INSTANCE_SLOT_BYTES;
// Slabs are aligned to their size, so a slot finds its slab by masking. A
// slab is one huge page where the system gives them: a pass over 100,000
// instances then misses the address translation cache a few times instead
// of once every dozen instances.
constexpr size_t kSlabBytes = 2 * 1024 * 1024;

struct Slab {
  Slab* prev;   // in the list of slabs with free slots
  Slab* next;
  void* freed;  // freed slots, each holding the address of the next
  int32_t used;
  int32_t bumped;  // slots handed out at least once (the rest are untouched)
  bool open;       // in the list of slabs with free slots
};

constexpr size_t kFirstSlot = (sizeof(Slab) + kLine - 1) / kLine * kLine;
constexpr int32_t kSlotsPerSlab = int32_t((kSlabBytes - kFirstSlot) / kSlot);


void Open(Slab* s) {
  s->prev = nullptr;
  s->next = kept.open;
  if (kept.open) kept.open->prev = s;
  kept.open = s;
  s->open = true;
}

void Close(Slab* s) {
  if (s->prev) {
    s->prev->next = s->next;
  } else {
    kept.open = s->next;
  }
  if (s->next) s->next->prev = s->prev;
  s->prev = s->next = nullptr;
  s->open = false;
}

Slab* NewSlab() {
  // Twice the size, then the parts before and after the aligned slab back.
  void* raw = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) {
    Platform_FatalMessage("Fatal Memory Error", "Out of Memory!");
    std::exit(-1);
  }
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kSlabBytes - 1) & ~uintptr_t(kSlabBytes - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (aligned + kSlabBytes < start + 2 * kSlabBytes) munmap(reinterpret_cast<void*>(aligned + kSlabBytes), start + 2 * kSlabBytes - aligned - kSlabBytes);
  madvise(reinterpret_cast<void*>(aligned), kSlabBytes, MADV_HUGEPAGE);
  auto* s = reinterpret_cast<Slab*>(aligned);
  *s = Slab{};
  ++kept.slabs;
  Open(s);
  return s;
}

Slab* SlabOf(void* block) {
  return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSlabBytes - 1));
}

#endif

}  // namespace

#ifdef VX_INSTANCE_POOL_OFF

// A block of its own per record, so the sanitizer sees each one's use
// after free; line-aligned and zeroed as the slabs' slots are.
void* InstancePool_Alloc(size_t size) {
  const size_t bytes = (size + kLine - 1) / kLine * kLine;
  void* block = std::aligned_alloc(kLine, bytes);
  if (!block) Platform_FatalMessage("Fatal Memory Error", "Out of Memory!");
  std::memset(block, 0, bytes);
  ++kept.used;
  return block;
}
void InstancePool_Free(void* block) {
  if (!block) return;
  --kept.used;
  std::free(block);
}

#else

void* InstancePool_Alloc(size_t size) {
  (void)size;  // always sizeof(CObjInstance): nothing derives from it
  Slab* s = kept.open ? kept.open : NewSlab();
  void* slot;
  if (s->freed) {
    slot = s->freed;
    s->freed = *static_cast<void**>(slot);
  } else {
    slot = reinterpret_cast<char*>(s) + kFirstSlot + size_t(s->bumped++) * kSlot;
  }
  if (++s->used == kSlotsPerSlab) Close(s);
  ++kept.used;
  std::memset(slot, 0, kSlot);  // a fresh mapping is zero, a reused slot is not
  return slot;
}

void InstancePool_Free(void* block) {
  if (!block) return;
  Slab* s = SlabOf(block);
  *static_cast<void**>(block) = s->freed;
  s->freed = block;
  --kept.used;
  if (!s->open) Open(s);
  if (--s->used > 0) return;
  // An empty slab goes back, unless it is the only one with room; that one
  // starts over, so that records made one after another are adjacent again
  // (its freed list is in the order the last records went).
  if (kept.open == s && !s->next) {
    s->freed = nullptr;
    s->bumped = 0;
    return;
  }
  Close(s);
  --kept.slabs;
  munmap(s, kSlabBytes);
}

#endif

InstancePoolStats InstancePool_Stats() { return {kept.slabs, kept.used}; }
