#pragma once
// Owning arrays whose pointer block comes from the memory manager:
// cARRAY_CLASS holds objects made with new (audio tables, the external
// definitions), cARRAY_MEMORY holds managed blocks such as texts (sound and
// device names). Setting the length grows the block with empty slots or drops
// slots off the end, releasing what they held; length 0 releases everything
// and frees the block.
#include <cstddef>

#include "Platform/MemoryManager.h"

namespace base_detail {

struct DeleteObject {
  template <class T>
  static void Release(T* item) { delete item; }
};
struct FreeBlock {
  template <class T>
  static void Release(T* item) { MemoryManager_Free(item); }
};

template <class T, class Releaser>
class OwningArray {
 public:
  OwningArray() = default;
  ~OwningArray() { setLength(0); }
  OwningArray(const OwningArray&) = delete;
  OwningArray& operator=(const OwningArray&) = delete;

  int GetLength() const { return m_length; }
  // The item in slot i; null for an empty slot or an index out of range.
  T* Get(int i) const { return i >= 0 && i < m_length ? m_items[i] : nullptr; }
  // Puts item in slot i (which must exist), releasing the item it replaces.
  void Set(int i, T* item) {
    if (m_items[i] != item) Releaser::Release(m_items[i]);
    m_items[i] = item;
  }
  // Takes the item out of slot i without releasing it.
  T* Detach(int i) {
    T* item = m_items[i];
    m_items[i] = nullptr;
    return item;
  }
  // Raw slot access; whatever is stored is owned by the array.
  T*& operator[](int i) { return m_items[i]; }

  void setLength(int length) {
    if (length < 0) length = 0;
    for (int i = length; i < m_length; ++i) {
      Releaser::Release(m_items[i]);
      m_items[i] = nullptr;  // regrowth finds empty slots
    }
    if (length == 0) {
      MemoryManager_Free(m_items);
      m_items = nullptr;
    } else if (length > m_length) {
      // Grows with a zero-filled tail; never shrinks the block.
      MEM_SETLENGTH(&m_items, static_cast<size_t>(length) * sizeof(T*));
    }
    m_length = length;
  }
  void Clear() { setLength(0); }

 private:
  T** m_items = nullptr;
  int m_length = 0;
};

}  // namespace base_detail

template <class T>
using cARRAY_CLASS = base_detail::OwningArray<T, base_detail::DeleteObject>;

template <class T = char>
using cARRAY_MEMORY = base_detail::OwningArray<T, base_detail::FreeBlock>;
