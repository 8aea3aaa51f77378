#pragma once
// An index-addressed table of named resources (paths, timelines, ...): a
// managed array of owned records, each with an `m_name` managed string and a
// `LoadFromChunk(offset)` reader. Empty slots read as missing.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

template <class T>
struct ResourceTable {
  T** items = nullptr;  // managed
  int32_t count = 0;

  void Grow(int32_t n) {
    MEM_SETLENGTH(&items, sizeof(T*) * size_t(n));
    count = n;
  }
  // A resource chunk: a u32 count and that many entry offsets (0 = empty).
  // The chunk was bounds-checked when the file was loaded.
  void Load(const uint8_t* body) {
    Free();
    uint32_t n;
    std::memcpy(&n, body, 4);
    if (!n) return;
    Grow(int32_t(n));
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t e;
      std::memcpy(&e, body + 4 + 4 * i, 4);
      if (!e) continue;
      items[i] = new T;
      items[i]->LoadFromChunk(e);
    }
  }
  void Free() {
    for (int32_t i = 0; i < count; ++i) delete items[i];
    MemoryManager_Free(items);
    items = nullptr;
    count = 0;
  }
  T* Get(int32_t index) const { return index >= 0 && index < count ? items[index] : nullptr; }
  const char* Name(int32_t index) const {
    T* t = Get(index);
    return t && t->m_name ? t->m_name : "<undefined>";
  }
  int32_t Find(const char* name) const {
    if (!name) return -1;
    for (int32_t i = 0; i < count; ++i)
      if (items[i] && items[i]->m_name && std::strcmp(items[i]->m_name, name) == 0) return i;
    return -1;
  }
  // A new empty record named base + its index ("__newpath3").
  int32_t Add(const char* base) {
    const int32_t index = count;
    Grow(count + 1);
    items[index] = new T;
    char name[64];
    std::snprintf(name, sizeof name, "%s%d", base, index);
    MemoryManager_Free(items[index]->m_name);
    items[index]->m_name = String_Duplicate(name);
    return index;
  }
  bool Delete(int32_t index) {
    if (!Get(index)) return false;
    delete items[index];
    items[index] = nullptr;
    return true;
  }
};
