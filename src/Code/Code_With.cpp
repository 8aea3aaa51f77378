/*
 * Drives a with-block's loop by rewriting the caller's self and other pointers. Begin saves both,
 * has the installed collector gather the instances and takes over the gathered block; Next then
 * walks that block backwards to the null in slot 0, and End frees it and puts both pointers back.
 * All iterators share the one collector, which must be installed before a Begin that needs it.
 */
#include "Code/Code_With.h"

#include "Platform/MemoryManager.h"

namespace {
// The instance collector the object area installs (wiring, kept).
struct Kept {
  WithCollector collector = nullptr;
};
Kept kept;
}  // namespace

void WithIterator_SetCollector(WithCollector collector) { kept.collector = collector; }

WithCollection::~WithCollection() { MemoryManager_Free(m_items); }

void WithCollection::Add(CObjInstance* inst) {
  if (!inst) return;
  size_t have = MemoryManager_GetSize(m_items) / sizeof(CObjInstance*);
  // The 2 covers the stop mark in slot 0 and the new item: with 7 held, 9 exceeds a capacity of 8
  // and the block doubles to 16.
  if (static_cast<size_t>(m_count) + 2 > have) {
    size_t want = have < 8 ? 8 : have * 2;
    MEM_SETLENGTH(&m_items, want * sizeof(CObjInstance*));
  }
  m_items[++m_count] = inst;
}

int32_t WithIterator_Begin(WithIterator* it, CObjInstance** self, CObjInstance** other, int32_t target) {
  it->savedSelf = *self;
  it->savedOther = *other;
  it->block = nullptr;
  it->cursor = 0;
  switch (target) {
    case -1:
    case -6:
      if (!*self) return 0;
      *other = it->savedSelf;
      return 1;
    case -2:
      if (!*other) return 0;
      *self = it->savedOther;
      *other = it->savedSelf;
      return 1;
    case -4:
    case -5:
    case -7:
      return -1;
    default:
      break;
  }
  if (target < -7 || !kept.collector) return 0;
  WithCollection found;
  kept.collector(target, &found);
  int32_t n = found.m_count;
  if (n == 0) return 0;
  // The block keeps the stop mark and every instance but the last, which
  // becomes self at once.
  it->block = found.m_items;
  // The iterator owns the block from here on; without this, found's destructor would free it on
  // return.
  found.m_items = nullptr;
  // With n = 3, self starts as block[3], Next gives block[2] and block[1], and block[0] ends the
  // loop.
  it->cursor = n - 1;
  *self = it->block[n];
  *other = it->savedSelf;
  return n;
}

bool WithIterator_Next(WithIterator* it, CObjInstance** self, CObjInstance** /*other*/) {
  // The targets for self and other leave no block, so their body runs just once.
  if (!it->block) return false;
  CObjInstance* inst = it->block[it->cursor];
  if (!inst) return false;
  --it->cursor;
  *self = inst;
  return true;
}

void WithIterator_End(WithIterator* it, CObjInstance** self, CObjInstance** other) {
  MemoryManager_Free(it->block);
  it->block = nullptr;
  *self = it->savedSelf;
  *other = it->savedOther;
}
