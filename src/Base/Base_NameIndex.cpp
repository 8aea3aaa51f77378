/*
 * An open-addressing hash table: a name's hash picks its starting slot, and collisions move on to
 * the next slot, wrapping at the end. Insert and Find walk the same path and stop at the first
 * empty slot, so single names are never removed, only all at once by Clear.
 */
#include "Base/Base_NameIndex.h"

#include <cstring>

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

namespace {
inline unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }
}  // namespace

uint32_t NameIndex::Hash(const char* name) const {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    // Folding case here as Same does gives names that compare equal the same hash.
    h ^= m_ignoreCase ? Lower(*p) : *p;
    h *= 16777619u;
  }
  return h;
}

bool NameIndex::Same(const char* a, const char* b) const {
  if (!m_ignoreCase) return std::strcmp(a, b) == 0;
  for (;; ++a, ++b) {
    unsigned char ca = Lower(static_cast<unsigned char>(*a));
    unsigned char cb = Lower(static_cast<unsigned char>(*b));
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

void NameIndex::Grow() {
  uint32_t newCapacity = m_capacity ? m_capacity * 2 : 64;
  auto* slots = static_cast<Slot*>(MEM_ALLOC(sizeof(Slot) * newCapacity));
  for (uint32_t i = 0; i < m_capacity; ++i) {
    if (!m_slots[i].name) continue;
    // Positions depend on the capacity: hash 70 sits at 6 of 64 but at 70 of 128.
    uint32_t at = m_slots[i].hash & (newCapacity - 1);
    while (slots[at].name) at = (at + 1) & (newCapacity - 1);
    slots[at] = m_slots[i];
  }
  // Only the old block goes; the name copies now belong to the new slots.
  MemoryManager_Free(m_slots);
  m_slots = slots;
  m_capacity = newCapacity;
}

void NameIndex::Insert(const char* name, int32_t index, bool replace) {
  if (!name) return;
  // Keeps a quarter of the slots empty so that probing ends: 64 slots take 48 names, and the next
  // insert doubles them.
  if ((m_count + 1) * 4 > m_capacity * 3) Grow();
  uint32_t h = Hash(name);
  uint32_t at = h & (m_capacity - 1);
  while (m_slots[at].name) {
    if (m_slots[at].hash == h && Same(m_slots[at].name, name)) {
      if (replace) m_slots[at].index = index;
      return;
    }
    at = (at + 1) & (m_capacity - 1);
  }
  m_slots[at] = Slot{String_Duplicate(name), h, index};
  ++m_count;
}

int32_t NameIndex::Find(const char* name) const {
  if (!name || !m_capacity) return -1;
  uint32_t h = Hash(name);
  uint32_t at = h & (m_capacity - 1);
  while (m_slots[at].name) {
    if (m_slots[at].hash == h && Same(m_slots[at].name, name)) return m_slots[at].index;
    at = (at + 1) & (m_capacity - 1);
  }
  return -1;
}

void NameIndex::Clear() {
  for (uint32_t i = 0; i < m_capacity; ++i) MemoryManager_Free(m_slots[i].name);
  MemoryManager_Free(m_slots);
  m_slots = nullptr;
  m_capacity = 0;
  m_count = 0;
}
