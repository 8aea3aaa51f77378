#pragma once
// The one table behind the resource kinds (sprites, backgrounds, fonts,
// paths, timelines, shaders, scripts, the older sound table's sounds) and
// the device's own tables (textures, vertex formats, vertex buffers): slots
// addressed by index, each holding an owned record or nothing, with an owned
// name beside it. Objects, rooms and the audio system's sounds keep tables
// of their own (docs/decisions.md says why).
//
// The rules, kept here once:
// - Append adds a slot at the end. A resource kind adds only this way, so
//   its slots are never reused: an index once handed out is never handed
//   out again for something else.
// - Delete destroys a slot's record and frees its name; the slot stays,
//   empty, and other indices never move.
// - An index exists when it lies in the table and its slot holds a record.
//   Name is the name of an existing index, else "<undefined>"; Find is the
//   lowest existing index with exactly that name (case counts), else -1.
// - The device's tables hand their handles out again, lowest empty slot
//   first: they ask for LowestEmpty and Put their record there themselves.
//
// Records are made with new and destroyed with delete: a record class takes
// its block from the memory manager with an operator new of its own. The
// slot arrays come from the memory manager too. A table is a global of its
// area, emptied by that area's free at shutdown: it has no destructor, so
// nothing of it runs at exit, after the device and the other tables are
// gone. Main thread only.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

template <class T>
class ResourceTable {
 public:
  constexpr ResourceTable() = default;
  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;
  // A table assigned another takes its slots over, destroying its own first
  // (Clear), and leaves the other empty: an area's record holding a table
  // resets by value (`s = {};`) without leaking what the table held.
  ResourceTable& operator=(ResourceTable&& other) noexcept {
    if (this == &other) return *this;
    Clear();
    m_records = other.m_records;
    m_names = other.m_names;
    m_count = other.m_count;
    m_capacity = other.m_capacity;
    other.m_records = nullptr;
    other.m_names = nullptr;
    other.m_count = other.m_capacity = 0;
    return *this;
  }
  // The same arrays: an emptied table equals a fresh one.
  bool operator==(const ResourceTable&) const = default;

  int32_t Count() const { return m_count; }
  // Whether the index names a slot (empty or not).
  bool InTable(int32_t index) const { return index >= 0 && index < m_count; }
  bool Exists(int32_t index) const { return InTable(index) && m_records[index] != nullptr; }
  // The record of a slot; null for an empty slot or outside the table.
  T* Get(int32_t index) const { return InTable(index) ? m_records[index] : nullptr; }
  // The name kept in a slot, whether or not it holds a record; null for
  // none or outside the table.
  const char* SlotName(int32_t index) const { return InTable(index) && m_names ? m_names[index] : nullptr; }
  const char* Name(int32_t index) const {
    const char* name = Exists(index) ? SlotName(index) : nullptr;
    return name ? name : "<undefined>";
  }
  int32_t Find(const char* name) const {
    if (!name || !m_names) return -1;
    for (int32_t i = 0; i < m_count; ++i)
      if (m_records[i] && m_names[i] && std::strcmp(m_names[i], name) == 0) return i;
    return -1;
  }

  // A new slot at the end holding record (null for an empty slot) and a
  // copy of name (null for none); its index.
  int32_t Append(T* record, const char* name) {
    const int32_t index = m_count;
    Reserve(index + 1);
    m_count = index + 1;
    m_records[index] = record;
    if (name) SetName(index, name);
    return index;
  }
  // Append with the name prefix followed by the new index in decimal
  // ("__newsprite" and 30 give "__newsprite30").
  int32_t AppendNamed(T* record, const char* prefix) {
    char name[96];
    std::snprintf(name, sizeof name, "%s%d", prefix, m_count);
    return Append(record, name);
  }
  // count empty slots without names at the end (a table made larger ahead
  // of its adds).
  void AppendEmpty(int32_t count) {
    if (count <= 0) return;
    Reserve(m_count + count);
    m_count += count;  // the arrays' tails are zero already
  }
  // The lowest empty slot, -1 when every slot holds a record.
  int32_t LowestEmpty() const {
    for (int32_t i = 0; i < m_count; ++i)
      if (!m_records[i]) return i;
    return -1;
  }

  // Puts record into a slot of the table, destroying the record the slot
  // held; the slot's name stays. Returns record (null outside the table).
  T* Put(int32_t index, T* record) {
    if (!InTable(index)) return nullptr;
    if (m_records[index] != record) delete m_records[index];
    m_records[index] = record;
    return record;
  }
  // The record of a slot of the table, a new empty one made first when the
  // slot has none; null outside the table.
  T* Ensure(int32_t index) {
    if (!InTable(index)) return nullptr;
    if (!m_records[index]) m_records[index] = new T;
    return m_records[index];
  }
  // Replaces a slot's name by a copy of name (null: none).
  void SetName(int32_t index, const char* name) {
    if (!InTable(index)) return;
    if (!m_names) {
      if (!name) return;
      m_names = static_cast<char**>(MEM_ALLOC(sizeof(char*) * size_t(m_capacity)));
    }
    MemoryManager_Free(m_names[index]);
    m_names[index] = String_Duplicate(name);
  }
  // Destroys the record and frees the name of an existing index; the slot
  // stays, empty. False when the index does not exist.
  bool Delete(int32_t index) {
    if (!Exists(index)) return false;
    delete m_records[index];
    m_records[index] = nullptr;
    if (m_names) {
      MemoryManager_Free(m_names[index]);
      m_names[index] = nullptr;
    }
    return true;
  }
  // Destroys every record, then every name (a record may point at its
  // slot's name), and frees the arrays: no slots remain.
  void Clear() {
    for (int32_t i = 0; i < m_count; ++i) delete m_records[i];
    for (int32_t i = 0; m_names && i < m_count; ++i) MemoryManager_Free(m_names[i]);
    MemoryManager_Free(m_records);
    MemoryManager_Free(m_names);
    m_records = nullptr;
    m_names = nullptr;
    m_count = m_capacity = 0;
  }

  // The table becomes a resource chunk's: count slots (the chunk's u32
  // count, or fewer when the caller bounds it), slot i filled from entry
  // offset i after the count. An entry of 0 leaves its slot empty and
  // unnamed; for any other, read(entry) makes the record and nameOf(entry)
  // gives the name to copy (the record is made first).
  template <class Read, class NameOf>
  void Load(const uint8_t* body, uint32_t count, Read read, NameOf nameOf) {
    Clear();
    if (!count) return;
    AppendEmpty(int32_t(count));
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t entry;
      std::memcpy(&entry, body + 4 + 4 * size_t(i), 4);
      if (!entry) continue;
      m_records[i] = read(entry);
      SetName(int32_t(i), nameOf(entry));
    }
  }
  // The u32 count at the head of a resource chunk.
  static uint32_t ChunkCount(const uint8_t* body) {
    uint32_t n;
    std::memcpy(&n, body, 4);
    return n;
  }

 private:
  // Room for at least n slots; new slots are empty and unnamed (the
  // memory manager zero-fills what an array grows by).
  void Reserve(int32_t n) {
    if (n <= m_capacity) return;
    int32_t capacity = m_capacity ? m_capacity : 8;
    while (capacity < n) capacity = capacity > INT32_MAX / 2 ? n : capacity * 2;
    MEM_SETLENGTH(&m_records, sizeof(T*) * size_t(capacity));
    if (m_names) MEM_SETLENGTH(&m_names, sizeof(char*) * size_t(capacity));
    m_capacity = capacity;
  }

  T** m_records = nullptr;
  char** m_names = nullptr;  // made with the first name
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};
