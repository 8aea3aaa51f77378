#pragma once
// A hashed index from names to table positions, for the name tables of the
// runtime (built-in functions, variables, constants). It keeps its own copy
// of each name, so the tables it indexes may move.
#include <cstdint>

class NameIndex {
 public:
  explicit NameIndex(bool ignoreCase = false) : m_ignoreCase(ignoreCase) {}
  ~NameIndex() { Clear(); }
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;

  // Makes name answer index. An existing name keeps its first answer unless
  // replace is set.
  void Insert(const char* name, int32_t index, bool replace);
  // The answer for name, or -1.
  int32_t Find(const char* name) const;
  void Clear();
  uint32_t Count() const { return m_count; }

 private:
  struct Slot {
    char* name;  // managed copy; null for an empty slot
    uint32_t hash;
    int32_t index;
  };
  uint32_t Hash(const char* name) const;
  bool Same(const char* a, const char* b) const;
  void Grow();

  Slot* m_slots = nullptr;
  uint32_t m_capacity = 0;  // a power of two
  uint32_t m_count = 0;
  bool m_ignoreCase;
};
