#pragma once
// The id-keyed hash map (the physics fixture and joint tables, the object and
// surface tables): a power-of-two number of buckets, each a (head, tail)
// chain; a key's bucket is key AND (buckets - 1). New nodes go to the tail of
// their bucket and a lookup takes the first node of the key from the head, so
// a repeated key finds its oldest entry. Buckets and nodes come zero-filled
// from the memory manager.
#include <cstdint>
#include <type_traits>

#include "Platform/MemoryManager.h"

// What removing or clearing does with the values.
enum HashValueMode {
  HASH_KEEP = 0,    // the value stays with its owner
  HASH_DELETE = 1,  // the value is destroyed and deleted
  HASH_FREE = 2,    // the value is a managed block and is freed
};

template <class T>
struct HashNode {
  HashNode* prev;
  HashNode* next;
  int32_t key;
  T* value;
};

template <class T>
struct HashBucket {
  HashNode<T>* head;
  HashNode<T>* tail;
};

template <class T>
class Hash;

// A walk over a table: bucket by bucket, chain order within a bucket.
template <class T>
struct HashIterator {
  int bucket;
  HashNode<T>* node;
  Hash<T>* table;
};

template <class T>
class Hash {
 public:
  // bucketCount is rounded up to a power of two (at least 1).
  explicit Hash(int bucketCount) {
    uint32_t n = 1;
    while (n < static_cast<uint32_t>(bucketCount > 0 ? bucketCount : 1)) n <<= 1;
    m_mask = n - 1;
    m_buckets = static_cast<HashBucket<T>*>(MEM_ALLOC(sizeof(HashBucket<T>) * n));
  }
  // Frees the nodes; the values stay with their owners.
  ~Hash() {
    Clear(HASH_KEEP);
    MemoryManager_Free(m_buckets);
  }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;

  int Count() const { return m_count; }
  int BucketCount() const { return static_cast<int>(m_mask + 1); }
  HashBucket<T>& Bucket(int i) { return m_buckets[i]; }

  // Adds a node at the tail of the key's bucket (an existing key is not
  // replaced) and returns it.
  HashNode<T>* Insert(int32_t key, T* value) {
    auto* node = static_cast<HashNode<T>*>(MEM_ALLOC(sizeof(HashNode<T>)));
    node->key = key;
    node->value = value;
    HashBucket<T>& b = BucketOf(key);
    node->prev = b.tail;
    if (b.tail) {
      b.tail->next = node;
    } else {
      b.head = node;
    }
    b.tail = node;
    ++m_count;
    return node;
  }

  // The first node of the key from the head of its bucket, or null.
  HashNode<T>* FindNode(int32_t key) const {
    for (HashNode<T>* n = BucketOf(key).head; n; n = n->next) {
      if (n->key == key) return n;
    }
    return nullptr;
  }
  T* Find(int32_t key) const {
    HashNode<T>* n = FindNode(key);
    return n ? n->value : nullptr;
  }

  // Removes the first node of the key; false when there is none.
  bool Delete(int32_t key, HashValueMode mode) {
    HashNode<T>* n = FindNode(key);
    if (!n) return false;
    RemoveNode(n, mode);
    return true;
  }

  // Unlinks and frees one node of this table.
  void RemoveNode(HashNode<T>* n, HashValueMode mode) {
    HashBucket<T>& b = BucketOf(n->key);
    if (n->prev) {
      n->prev->next = n->next;
    } else {
      b.head = n->next;
    }
    if (n->next) {
      n->next->prev = n->prev;
    } else {
      b.tail = n->prev;
    }
    ReleaseValue(n->value, mode);
    MemoryManager_Free(n);
    --m_count;
  }

  // Removes every node.
  void Clear(HashValueMode mode) {
    for (uint32_t i = 0; i <= m_mask; ++i) {
      HashNode<T>* n = m_buckets[i].head;
      while (n) {
        HashNode<T>* next = n->next;
        ReleaseValue(n->value, mode);
        MemoryManager_Free(n);
        n = next;
      }
      m_buckets[i].head = m_buckets[i].tail = nullptr;
    }
    m_count = 0;
  }

  // The first node of the first bucket, at or after the iterator's bucket,
  // whose chain is not empty becomes current and its value is returned; past
  // the last bucket the iterator ends (bucket -1, no node) and null is
  // returned.
  T* NextBucket(HashIterator<T>* it) {
    for (int i = it->bucket; i >= 0 && i <= static_cast<int>(m_mask); ++i) {
      if (m_buckets[i].head) {
        it->bucket = i;
        it->node = m_buckets[i].head;
        return it->node->value;
      }
    }
    it->bucket = -1;
    it->node = nullptr;
    return nullptr;
  }

 private:
  HashBucket<T>& BucketOf(int32_t key) const { return m_buckets[static_cast<uint32_t>(key) & m_mask]; }

  static void ReleaseValue(T* value, HashValueMode mode) {
    if (!value) return;
    if (mode == HASH_DELETE) {
      // An untyped value cannot be destroyed; it stays with its owner.
      if constexpr (!std::is_void_v<T>) delete value;
    } else if (mode == HASH_FREE) {
      MemoryManager_Free(value);
    }
  }

  HashBucket<T>* m_buckets;
  uint32_t m_mask;
  int m_count = 0;
};

// Starts a walk at bucket 0 and returns the first value (null when empty).
template <class T>
T* HashIterator_Begin(HashIterator<T>* it, Hash<T>* table) {
  it->bucket = 0;
  it->node = nullptr;
  it->table = table;
  return table->NextBucket(it);
}

// From the iterator's bucket onwards: the first node of the first non-empty
// bucket (see Hash::NextBucket).
template <class T>
T* HashIterator_Next(HashIterator<T>* it) {
  return it->table->NextBucket(it);
}

// The next node of the walk: along the chain, then on to the next non-empty
// bucket; null when the walk has ended.
template <class T>
T* HashIterator_Advance(HashIterator<T>* it) {
  if (it->bucket < 0 || !it->node) return nullptr;
  if (it->node->next) {
    it->node = it->node->next;
    return it->node->value;
  }
  ++it->bucket;
  return it->table->NextBucket(it);
}
