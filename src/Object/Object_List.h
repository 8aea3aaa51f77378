#pragma once
// An ordered list of instance pointers in a managed block: the object's
// instance lists, the room's deactivated, changed-object and pending lists.
// Appends keep order; removal is by compaction, so a list that is being
// walked by index only ever grows until the walk is over.
#include <cstdint>

#include "Platform/MemoryManager.h"

struct CObjInstance;

class InstanceList {
 public:
  InstanceList() = default;
  ~InstanceList() { MemoryManager_Free(m_items); }
  InstanceList(const InstanceList&) = delete;
  InstanceList& operator=(const InstanceList&) = delete;
  // Takes the other's entries (a reset assigning a fresh record that holds
  // one); its own block is freed first.
  InstanceList& operator=(InstanceList&& other) noexcept {
    if (this == &other) return *this;
    MemoryManager_Free(m_items);
    m_items = other.m_items;
    m_count = other.m_count;
    m_capacity = other.m_capacity;
    other.m_items = nullptr;
    other.m_count = other.m_capacity = 0;
    return *this;
  }

  int32_t Count() const { return m_count; }
  // Entry i; the walk re-reads it each time, as an append may move the block.
  CObjInstance* At(int32_t i) const { return m_items[i]; }
  CObjInstance** Items() const { return m_items; }

  void Append(CObjInstance* inst) {
    if (m_count == m_capacity) {
      int32_t want = m_capacity < 16 ? 16 : m_capacity * 2;
      MEM_SETLENGTH(&m_items, sizeof(CObjInstance*) * static_cast<size_t>(want));
      m_capacity = want;
    }
    m_items[m_count++] = inst;
  }
  // Keeps the entries for which keep(entry) holds, in order; returns how
  // many were dropped.
  template <class Keep>
  int32_t RemoveUnless(Keep keep) {
    int32_t w = 0;
    for (int32_t r = 0; r < m_count; ++r)
      if (keep(m_items[r])) m_items[w++] = m_items[r];
    int32_t dropped = m_count - w;
    m_count = w;
    return dropped;
  }
  bool Remove(CObjInstance* inst) {
    return RemoveUnless([inst](CObjInstance* i) { return i != inst; }) > 0;
  }
  bool Contains(const CObjInstance* inst) const {
    for (int32_t i = 0; i < m_count; ++i)
      if (m_items[i] == inst) return true;
    return false;
  }
  void Clear() { m_count = 0; }
  // Gives the storage back.
  void Free() {
    MemoryManager_Free(m_items);
    m_items = nullptr;
    m_count = m_capacity = 0;
  }

 private:
  CObjInstance** m_items = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};
