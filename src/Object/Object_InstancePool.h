#pragma once
// Where instance records live: slabs of adjacent slots, each slot a whole
// number of cache lines and aligned to one. Instances made one after another
// sit next to each other, so a pass over a room of many instances streams
// through memory instead of jumping about the heap, and the fields every
// pass reads (the record's first lines) never straddle a line.
//
// A slab goes back to the system when its last instance is freed (except the
// last slab with free room, kept for the next instance). Sanitizer builds
// give every record its own block, so that use after free is still caught.
#include <cstddef>
#include <cstdint>

#include "Object/Object_Instance.h"

// Bytes from one slot to the next.
constexpr size_t INSTANCE_SLOT_BYTES = (sizeof(CObjInstance) + 63) / 64 * 64;

// A zeroed, line-aligned block for one instance record (size is the
// record's size).
void* InstancePool_Alloc(size_t size);
void InstancePool_Free(void* block);

struct InstancePoolStats {
  int32_t slabs;  // slabs held
  int32_t used;   // slots in use
};
InstancePoolStats InstancePool_Stats();

// A walk along a linked list of instances waits for each record before it
// knows the next; the slots are handed out in order, and lists mostly keep
// the order in which their instances were made, so the records a few slots
// on are likely the next ones: asks for their first two lines early. Only a
// hint: a wrong guess costs a little bandwidth, and prefetches never fault.
// The records are far enough ahead to arrive in time from main memory.
constexpr ptrdiff_t INSTANCE_PREFETCH_DISTANCE = 16 * ptrdiff_t(INSTANCE_SLOT_BYTES);
inline void InstancePool_PrefetchAhead(const CObjInstance* inst) {
  const char* p = reinterpret_cast<const char*>(inst) + INSTANCE_PREFETCH_DISTANCE;
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
}
// The same for a walk towards earlier records (the draw walks from the
// deepest instance), with the third line, which drawing reads too.
inline void InstancePool_PrefetchBehind(const CObjInstance* inst) {
  const char* p = reinterpret_cast<const char*>(inst) - INSTANCE_PREFETCH_DISTANCE;
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
  __builtin_prefetch(p + 128);
}
