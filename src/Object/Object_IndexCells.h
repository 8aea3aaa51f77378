#pragma once
// The cells of the spatial index: an open-addressed map from a cell (two
// 64-bit coordinates) to what the cell holds, with linear probing and
// backward-shift deletion. No tombstones are left, so a map whose cells
// come and go as instances move about stays as full as its live cells make
// it.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class V>
class CellMap {
 public:
  V* Find(int64_t x, int64_t y) {
    if (m_slots.empty()) return nullptr;
    for (size_t i = Home(x, y);; i = (i + 1) & Mask()) {
      Slot& s = m_slots[i];
      if (!s.used) return nullptr;
      if (s.x == x && s.y == y) return &s.value;
    }
  }
  // The cell's value, made (value-initialised) when the cell is new.
  V& Get(int64_t x, int64_t y) {
    if ((m_count + 1) * 4 > m_slots.size() * 3) Grow();
    for (size_t i = Home(x, y);; i = (i + 1) & Mask()) {
      Slot& s = m_slots[i];
      if (!s.used) {
        s.used = true;
        s.x = x;
        s.y = y;
        s.value = V();
        ++m_count;
        return s.value;
      }
      if (s.x == x && s.y == y) return s.value;
    }
  }
  void Erase(int64_t x, int64_t y) {
    if (m_slots.empty()) return;
    size_t i = Home(x, y);
    for (;; i = (i + 1) & Mask()) {
      if (!m_slots[i].used) return;
      if (m_slots[i].x == x && m_slots[i].y == y) break;
    }
    // Later slots of the run move back when their home allows it.
    for (size_t j = (i + 1) & Mask();; j = (j + 1) & Mask()) {
      Slot& s = m_slots[j];
      if (!s.used) break;
      const size_t home = Home(s.x, s.y);
      // s may move to i when i lies cyclically in [home, j).
      const bool between = i <= j ? (home <= i || home > j) : (home <= i && home > j);
      if (!between) continue;
      m_slots[i] = std::move(s);
      i = j;
    }
    m_slots[i].used = false;
    m_slots[i].value = V();
    --m_count;
  }
  size_t Count() const { return m_count; }
  // fn(x, y, value) for every cell, in no particular order; fn must not add
  // or erase cells.
  template <class Fn>
  void ForEach(Fn fn) {
    for (Slot& s : m_slots)
      if (s.used) fn(s.x, s.y, s.value);
  }
  void Clear() {
    m_slots.clear();
    m_count = 0;
  }

 private:
  struct Slot {
    int64_t x = 0, y = 0;
    V value{};
    bool used = false;
  };
  size_t Mask() const { return m_slots.size() - 1; }
  size_t Home(int64_t x, int64_t y) const {
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return size_t(h) & Mask();
  }
  void Grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    m_count = 0;
    for (Slot& s : old)
      if (s.used) Get(s.x, s.y) = std::move(s.value);
  }
  std::vector<Slot> m_slots;
  size_t m_count = 0;
};
