#pragma once
// The with-block of compiled code. Begin saves self and other and collects
// the instances the target names; the body runs once per instance with that
// instance as self and the old self as other; End restores both and must
// follow every Begin, also when the body never ran.
//
//   -1, -6  self once (other becomes the old self); 0 without a self
//   -2      other once (self and other swap); 0 without an other
//   -4, -5, -7  -1: no instance (noone, global, local)
//   below -7    0
//   -3, 0 and up  the instances that the collector installed by the
//               instance area gives, fixed at Begin and visited in the
//               reverse of the order collected; 0 without a collector
#include <cstdint>

struct CObjInstance;

struct WithIterator {
  CObjInstance* savedSelf;
  CObjInstance* savedOther;
  CObjInstance** block;  // managed: a null stop mark, then every instance but the last
  int32_t cursor;
};

int32_t WithIterator_Begin(WithIterator* it, CObjInstance** self, CObjInstance** other, int32_t target);
bool WithIterator_Next(WithIterator* it, CObjInstance** self, CObjInstance** other);
void WithIterator_End(WithIterator* it, CObjInstance** self, CObjInstance** other);

// What a collector fills: the instances of a target in collection order.
class WithCollection {
 public:
  WithCollection() = default;
  ~WithCollection();
  WithCollection(const WithCollection&) = delete;
  WithCollection& operator=(const WithCollection&) = delete;
  void Add(CObjInstance* inst);
  int32_t Count() const { return m_count; }

 private:
  friend int32_t WithIterator_Begin(WithIterator*, CObjInstance**, CObjInstance**, int32_t);
  CObjInstance** m_items = nullptr;  // [0] is kept null as the stop mark
  int32_t m_count = 0;
};
// Collects the live instances of target (-3 all, an object index, an
// instance id).
using WithCollector = void (*)(int32_t target, WithCollection* out);
void WithIterator_SetCollector(WithCollector collector);
