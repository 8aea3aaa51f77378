#pragma once
// Maps: dictionaries from script values to script values in a chained hash
// table of CRC-32 hashes.
//
// Iteration order (find_first/next/previous/last, the text form, JSON and
// copies) is bucket 0 to bucket mask, and within a bucket the order in which
// entries were appended. A key is found by its hash and the runtime's value
// equality, so 1 and "1" are two keys, and so are 0 and -0.
#include <cstdint>

#include "Support/Support_Data_Structures.h"

struct DsMapEntry {
  ScriptValue key;    // owned
  ScriptValue value;  // owned; may carry a nested-structure mark
};

// One chain node carries its entry, so an entry costs one block.
struct DsMapNode {
  DsMapNode* previous;
  DsMapNode* next;
  uint32_t hash;
  DsMapEntry entry;
};

struct DsMapBucket {
  DsMapNode* head;
  DsMapNode* tail;
};

// The lookup index beside the buckets: open addressing over every entry
// whose key is the first of its kind (a copy or a text form may append a key
// that is already there; such a later twin is found only once the first is
// deleted). The buckets alone decide the iteration order; the index only
// keeps lookups from walking chains that grow long when a map holds far more
// entries than buckets.
struct DsMapIndexSlot {
  uint32_t hash;
  DsMapNode* node;  // null: free
};

// A small map keeps no bucket array: its nodes form one chain in iteration
// order (bucket by bucket, each bucket in insertion order), so an empty or
// small map costs a few bytes instead of the whole bucket array. Past
// DS_MAP_SPARSE_LIMIT entries the chain is spread into the buckets.
struct DsMapTable {
  DsMapBucket* buckets;  // null while the map is small
  DsMapBucket sparse;    // the one chain of a small map
  int32_t mask;   // bucket count - 1; the bucket of a hash is hash AND mask
  int32_t count;  // entries
  DsMapIndexSlot* index;
  int32_t indexMask;   // index capacity - 1 (a power of two), -1 when none
  int32_t indexCount;  // entries in the index
  bool twins;          // an entry was ever appended beside an equal key
};

constexpr int32_t DS_MAP_DEFAULT_BUCKETS = 4096;
constexpr int32_t DS_MAP_SPARSE_LIMIT = 32;
// Bucket counts a script may ask for; others fall back to the default.
constexpr int32_t DS_MAP_MAX_BUCKETS = 1 << 24;

// The hash of a key: CRC-32 (reflected 0xEDB88320, start 0xFFFFFFFF, no final
// inversion) of a string's text, of 8 zero bytes for undefined, and of the
// 8 payload bytes otherwise (a 32-bit integer widened without sign, so every
// hashed byte is defined).
uint32_t DsMap_HashKey(const ScriptValue* key);

class CDS_Map : public DS_Managed {
 public:
  DsMapTable* table = nullptr;
  // Set while the map's clear destroys its nested structures (cycle guard).
  bool clearing = false;

  CDS_Map() : CDS_Map(DS_MAP_DEFAULT_BUCKETS) {}
  // n buckets; a count below 1 or above DS_MAP_MAX_BUCKETS gives the default.
  explicit CDS_Map(int32_t buckets);
  ~CDS_Map();
  CDS_Map(const CDS_Map&) = delete;
  CDS_Map& operator=(const CDS_Map&) = delete;

  int32_t Size() const { return table->count; }
  bool Empty() const { return table->count == 0; }
  int32_t BucketCount() const { return table->mask + 1; }

  DsMapEntry* Find(const ScriptValue* key) const;
  bool Exists(const ScriptValue* key) const { return Find(key) != nullptr; }
  // Adds a copy of the pair; false (nothing changed) when the key exists.
  bool Add(const ScriptValue* key, const ScriptValue* value);
  // Add with a string key and a string value when text is given, else real.
  bool AddPair(const char* key, double real, const char* text);
  // Found: old (when given) receives the previous value, the key and value
  // are replaced in place. Absent: old receives the new value and the entry
  // is appended.
  void Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* old = nullptr);
  // True when an existing value was replaced; otherwise adds and gives false.
  bool Replace(const ScriptValue* key, const ScriptValue* value);
  // Removes the key's entry; a structure its value names stays alive.
  bool Delete(const ScriptValue* key);
  // Destroys the structures marked values name, then removes every entry.
  void Clear();
  // This map's entries become copies of source's, in source's iteration
  // order (marks included, no duplicate check). Copying onto itself keeps it.
  void Assign(const CDS_Map* source);
  // Appends a copy of the pair without looking the key up.
  void Append(const ScriptValue* key, const ScriptValue* value);
  // The map text form (Support_Data_Structures_Text_Map.cpp): a new managed
  // text. A read replaces every entry, or refuses a malformed text and
  // keeps them.
  char* WriteText() const;
  bool ReadText(const char* text);

  // Keys in iteration order, or null.
  const ScriptValue* FindFirst() const;
  const ScriptValue* FindLast() const;
  // The key after / before the first entry whose key matches (same kind, reals
  // exactly equal, strings by bytes, 64-bit integers equal), or null.
  const ScriptValue* FindNext(const ScriptValue* key) const;
  const ScriptValue* FindPrevious(const ScriptValue* key) const;

  // Walking the entries in iteration order.
  DsMapNode* FirstNode() const;
  DsMapNode* NextNode(const DsMapNode* node) const;

 private:
  DsMapNode* AppendHashed(uint32_t hash, const ScriptValue* key, const ScriptValue* value);
  // The chain a node lives in: its bucket, or the small map's one chain.
  DsMapBucket& ChainOf(uint32_t hash) const;
  void Spread();
  DsMapNode* FindNode(uint32_t hash, const ScriptValue* key) const;
  void Unlink(DsMapNode* node);
  void RemoveAll();
  void IndexInsert(DsMapNode* node);
  bool IndexRemove(const DsMapNode* node);  // false when node was not indexed
  void IndexGrow();
};

// Runner functions (handles as plain integers).
int32_t DsMap_Create();
// ds_map_create(n): n buckets (a count below 1 gives the default).
int32_t DsMap_CreateSized(int32_t buckets);
// A map of n (key text, real, text) triples: string keys (a null key is a
// string without text), a text value when the text is not null, else the
// real; a repeated key keeps its first value. The map takes its slot only
// when complete. The reals must be passed as double.
int32_t DsMap_CreateWithValues(int n, ...);
struct DsMapPair {
  const char* key;
  double real;
  const char* text;
};
int32_t DsMap_CreateWithPairs(int n, const DsMapPair* pairs);
// The map of a handle, or null.
CDS_Map* DsMap_Get(int32_t handle);
// As DsMap_Get, reporting "Data structure with index does not exist.".
CDS_Map* DsMap_GetOrReport(int32_t handle);
// ds_map_destroy: out of range reported, an emptied slot ignored.
void DsMap_Destroy(int32_t handle);
void DsMap_Clear(int32_t handle);
void DsMap_AddInt(int32_t handle, const char* key, int32_t value);
void DsMap_AddReal(int32_t handle, const char* key, double value);
void DsMap_AddInt64(int32_t handle, const char* key, int64_t value);
void DsMap_AddString(int32_t handle, const char* key, const char* text);
// ds_map_add_list with a string key.
void DsMap_AddList(int32_t handle, const char* key, int32_t list);
// The routine behind ds_map_add_list / add_map / replace_list: value must be
// a plain real naming a live list (DS_MARK_LIST) or map (DS_MARK_MAP), else
// "Invalid list index for value" / "Invalid map index for value". Returns 1
// when added (add) or replaced (replace), else 0.
double DsMap_AddNested(int32_t handle, const ScriptValue* key, const ScriptValue* value, uint32_t mark,
                       bool replace);
// Callbacks for extension libraries: an invalid handle is ignored.
void Extension_DsMapAddDouble(int32_t handle, const char* key, double value);
void Extension_DsMapAddString(int32_t handle, const char* key, const char* text);
// Destroys a map a mark names: skipped when invalid or being cleared.
void DsMap_DestroyNested(int32_t handle);
CDS_Map** DS_GetMaps(int32_t* count);
void DsMap_FreeAll();
