/*
 * Stores key and value pairs in nodes that belong to two structures at once. Linked chains own the
 * nodes and fix the walk order: ascending bucket, then order of insertion. A small map keeps a
 * single chain sorted that way, and Spread later splits it into real buckets without changing the
 * order. A separate open-addressed index answers lookups by hash and key. Adding a node means
 * linking it with AppendHashed and then indexing it, while Unlink undoes both; equal keys brought
 * in by Append stay in the chains, with one of them indexed.
 */
#include "Support/Support_Data_Structures_Map.h"

#include <cstdarg>
#include <cstring>

#include "Base/Base_Digest.h"
#include "Support/Support_Data_Structures_List.h"

namespace {

struct State {
  DS_SlotTable<CDS_Map> maps{};
};
State s;

// Used by FindNext and FindPrevious in place of Value_Equal. Real, string and int64 keys can
// match; a key of another kind ends the walk with null.
bool SameKeyForWalk(const ScriptValue* entryKey, const ScriptValue* key) {
  if (entryKey->Kind() != key->kind) return false;
  switch (key->kind) {
    case VALUE_REAL:
      return entryKey->real == key->real;  // exact: 0 matches -0
    case VALUE_STRING:
      // A null string matches only another null string, and strcmp is not reached with a null.
      if (!entryKey->str || !key->str) return entryKey->str == key->str;
      return std::strcmp(entryKey->str, key->str) == 0;
    case VALUE_INT64:
      return entryKey->v64 == key->v64;
    default:
      return false;
  }
}

ScriptValue MakeStringKey(const char* text) {
  ScriptValue v = Value_MakeUndefined();
  Value_SetString(&v, text);
  return v;
}

}  // namespace

// Equal keys must hash alike, because FindNode compares hashes before keys. Strings hash by their
// text, other kinds by eight payload bytes, so the reals 0 and -0 are looked up as different keys
// although the walk treats them as the same.
uint32_t DsMap_HashKey(const ScriptValue* key) {
  if (key->kind == VALUE_STRING) return CRC32_String(key->str);
  uint64_t bytes;
  switch (key->Kind()) {
    case VALUE_UNDEFINED:
      bytes = 0;
      break;
    case VALUE_INT32:
      // Zero-extends the 32 bits so the unused upper half of the payload cannot affect the hash:
      // -1 gives 0x00000000FFFFFFFF.
      bytes = static_cast<uint32_t>(key->v32);
      break;
    default:
      bytes = static_cast<uint64_t>(key->v64);
      break;
  }
  return CRC32_Data(&bytes, sizeof bytes);
}

CDS_Map::CDS_Map(int32_t buckets) {
  if (buckets < 1 || buckets > DS_MAP_MAX_BUCKETS) buckets = DS_MAP_DEFAULT_BUCKETS;
  table = static_cast<DsMapTable*>(MEM_ALLOC(sizeof(DsMapTable)));
  table->buckets = nullptr;
  table->sparse = DsMapBucket{nullptr, nullptr};
  // Works as a bit mask over all buckets when the count is a power of two, for example 8 buckets
  // with mask 7.
  table->mask = buckets - 1;
  table->count = 0;
  table->index = nullptr;
  // Makes the index capacity, indexMask + 1, come out as 0, so the first IndexInsert allocates it.
  table->indexMask = -1;
  table->indexCount = 0;
  table->twins = false;
}

CDS_Map::~CDS_Map() {
  Clear();
  MemoryManager_Free(table->index);
  MemoryManager_Free(table->buckets);
  MemoryManager_Free(table);
}

// ---- Lookup index ----------------------------------------------------------------

namespace {

// CRCs of similar keys differ mostly in a few bits; spread them over the index.
uint32_t IndexHome(uint32_t hash, int32_t indexMask) {
  uint32_t h = hash * 0x9E3779B1u;
  // The mask keeps low bits only, and the low bits of a product depend only on the low bits of the
  // hash; the shift brings the high bits into play.
  return (h ^ (h >> 15)) & static_cast<uint32_t>(indexMask);
}

}  // namespace

// Doubles the index, starting at 16, and places each node again from its stored hash without
// touching the keys. The capacity stays a power of two, as the masking requires.
void CDS_Map::IndexGrow() {
  int32_t oldCapacity = table->indexMask + 1;
  DsMapIndexSlot* old = table->index;
  int32_t capacity = oldCapacity > 0 ? oldCapacity * 2 : 16;
  // A null node means an empty slot, so this relies on MEM_ALLOC returning zeroed memory.
  table->index = static_cast<DsMapIndexSlot*>(MEM_ALLOC(sizeof(DsMapIndexSlot) * static_cast<size_t>(capacity)));
  table->indexMask = capacity - 1;
  for (int32_t i = 0; i < oldCapacity; ++i) {
    if (!old[i].node) continue;
    uint32_t pos = IndexHome(old[i].hash, table->indexMask);
    while (table->index[pos].node) pos = (pos + 1) & static_cast<uint32_t>(table->indexMask);
    table->index[pos] = old[i];
  }
  MemoryManager_Free(old);
}

void CDS_Map::IndexInsert(DsMapNode* node) {
  // Keeps the index at most half full, so every probe run ends at an empty slot. With 16 slots the
  // eighth node still fits (16 > 16 is false) and the ninth grows the index to 32.
  if ((table->indexCount + 1) * 2 > table->indexMask + 1) IndexGrow();
  uint32_t pos = IndexHome(node->hash, table->indexMask);
  while (table->index[pos].node) pos = (pos + 1) & static_cast<uint32_t>(table->indexMask);
  table->index[pos] = {node->hash, node};
  ++table->indexCount;
}

bool CDS_Map::IndexRemove(const DsMapNode* node) {
  if (!table->index) return false;
  uint32_t m = static_cast<uint32_t>(table->indexMask);
  uint32_t i = IndexHome(node->hash, table->indexMask);
  // Matches the node itself rather than its key, since a twin has an equal key.
  while (table->index[i].node != node) {
    if (!table->index[i].node) return false;  // a twin: never indexed
    i = (i + 1) & m;
  }
  // Shift later members of the probe run back so no lookup stops short.
  for (uint32_t j = (i + 1) & m; table->index[j].node; j = (j + 1) & m) {
    uint32_t home = IndexHome(table->index[j].hash, table->indexMask);
    // A member may stay only if its home lies after the hole i and no later than j, counted around
    // the end. With 16 slots, i = 14 and j = 1, home 15 stays, while home 14 moves into the hole.
    bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    table->index[i] = table->index[j];
    i = j;
  }
  table->index[i] = {0, nullptr};
  --table->indexCount;
  return true;
}

DsMapNode* CDS_Map::FindNode(uint32_t hash, const ScriptValue* key) const {
  // There is no index before the first insert, and indexMask is still -1.
  if (!table->index) return nullptr;
  uint32_t m = static_cast<uint32_t>(table->indexMask);
  for (uint32_t pos = IndexHome(hash, table->indexMask); table->index[pos].node; pos = (pos + 1) & m) {
    const DsMapIndexSlot& slot = table->index[pos];
    if (slot.hash == hash && Value_Equal(&slot.node->entry.key, key)) return slot.node;
  }
  return nullptr;
}

// ---- Entries ----------------------------------------------------------------------

DsMapEntry* CDS_Map::Find(const ScriptValue* key) const {
  DsMapNode* n = FindNode(DsMap_HashKey(key), key);
  return n ? &n->entry : nullptr;
}

// Links a new node into its chain but does not index it; that is left to the caller, which knows
// whether the key is a twin. The hash must be the one DsMap_HashKey gives for the key.
DsMapNode* CDS_Map::AppendHashed(uint32_t hash, const ScriptValue* key, const ScriptValue* value) {
  auto* node = static_cast<DsMapNode*>(MEM_ALLOC(sizeof(DsMapNode)));
  node->hash = hash;
  // Both kinds are set first so that the copies go into values that own nothing.
  node->entry.key.kind = VALUE_UNDEFINED;
  node->entry.value.kind = VALUE_UNDEFINED;
  Value_Copy(&node->entry.key, key);
  Value_Copy(&node->entry.value, value);
  // Happens before the new node is linked, so Spread moves only the older nodes and ChainOf then
  // picks the real bucket.
  if (!table->buckets && table->count >= DS_MAP_SPARSE_LIMIT) Spread();
  const uint32_t mask = static_cast<uint32_t>(table->mask);
  DsMapBucket& b = ChainOf(hash);
  // In the small map's chain a node goes after the last node of its bucket
  // or an earlier one; in a bucket, at the end.
  DsMapNode* after = b.tail;
  // Searches from the tail: in a chain with buckets 1, 3, 3, 6, a new node of bucket 3 lands
  // between the second 3 and 6.
  if (!table->buckets)
    while (after && (after->hash & mask) > (hash & mask)) after = after->previous;
  node->previous = after;
  node->next = after ? after->next : b.head;
  if (node->next)
    node->next->previous = node;
  else
    b.tail = node;
  if (after)
    after->next = node;
  else
    b.head = node;
  ++table->count;
  return node;
}

// Callers change the returned chain in place, so the reference must be fetched after any Spread.
DsMapBucket& CDS_Map::ChainOf(uint32_t hash) const {
  return table->buckets ? table->buckets[hash & static_cast<uint32_t>(table->mask)] : table->sparse;
}

// Relinks the existing nodes instead of copying them, so the node pointers held by the index stay
// valid. Taking them in chain order and adding at each tail keeps the order inside a bucket.
void CDS_Map::Spread() {
  table->buckets =
      static_cast<DsMapBucket*>(MEM_ALLOC(sizeof(DsMapBucket) * (static_cast<size_t>(table->mask) + 1)));
  DsMapNode* n = table->sparse.head;
  table->sparse = DsMapBucket{nullptr, nullptr};
  while (n) {
    DsMapNode* next = n->next;
    DsMapBucket& b = table->buckets[n->hash & static_cast<uint32_t>(table->mask)];
    n->previous = b.tail;
    n->next = nullptr;
    if (b.tail)
      b.tail->next = n;
    else
      b.head = n;
    b.tail = n;
    n = next;
  }
}

// Accepts a key that is already present. With "a" stored as 1 and then 2, lookups find 1 and the
// walk shows both; once the first is deleted, Unlink indexes the second.
void CDS_Map::Append(const ScriptValue* key, const ScriptValue* value) {
  uint32_t hash = DsMap_HashKey(key);
  bool twin = FindNode(hash, key) != nullptr;
  DsMapNode* node = AppendHashed(hash, key, value);
  if (twin)
    table->twins = true;
  else
    IndexInsert(node);
}

bool CDS_Map::Add(const ScriptValue* key, const ScriptValue* value) {
  uint32_t hash = DsMap_HashKey(key);
  if (FindNode(hash, key)) return false;
  IndexInsert(AppendHashed(hash, key, value));
  return true;
}

bool CDS_Map::AddPair(const char* key, double real, const char* text) {
  ScriptValue k = MakeStringKey(key);
  ScriptValue v = Value_MakeReal(real);
  // A given text takes the place of the real, so real counts only when text is null.
  if (text) Value_SetString(&v, text);
  bool added = Add(&k, &v);
  ReleaseValue(&k);
  ReleaseValue(&v);
  return added;
}

void CDS_Map::Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* old) {
  uint32_t hash = DsMap_HashKey(key);
  // The key itself is compared too, so keys whose hashes collide stay apart.
  DsMapNode* n = FindNode(hash, key);
  if (!n) {
    // For a new key, old receives the value being stored, not undefined.
    if (old) Value_Copy(old, value);
    IndexInsert(AppendHashed(hash, key, value));
    return;
  }
  if (old) Value_Copy(old, &n->entry.value);
  // The key is rewritten as well, but the node keeps its hash and place, which is sound because
  // FindNode matched the same hash.
  Value_Copy(&n->entry.key, key);
  Value_Copy(&n->entry.value, value);
}

// Returns true when an existing value was overwritten; false means the pair was added, not that it
// was refused.
bool CDS_Map::Replace(const ScriptValue* key, const ScriptValue* value) {
  uint32_t hash = DsMap_HashKey(key);
  if (DsMapNode* n = FindNode(hash, key)) {
    Value_Copy(&n->entry.value, value);
    return true;
  }
  IndexInsert(AppendHashed(hash, key, value));
  return false;
}

void CDS_Map::Unlink(DsMapNode* node) {
  // The index goes first, while the node's hash still leads to its slot; the result tells whether
  // lookups used this node or it was an unindexed twin.
  bool indexed = IndexRemove(node);
  DsMapBucket& b = ChainOf(node->hash);
  if (node->previous)
    node->previous->next = node->next;
  else
    b.head = node->next;
  if (node->next)
    node->next->previous = node->previous;
  else
    b.tail = node->previous;
  // The node is already out of the chain, so the search cannot pick it again, and its key is
  // released only afterwards because the comparison reads it.
  if (indexed && table->twins && !FindNode(node->hash, &node->entry.key)) {
    // The earliest twin of the removed key now answers for it.
    for (DsMapNode* n = b.head; n; n = n->next) {
      if (n->hash == node->hash && Value_Equal(&n->entry.key, &node->entry.key)) {
        IndexInsert(n);
        break;
      }
    }
  }
  ReleaseValue(&node->entry.key);
  ReleaseValue(&node->entry.value);
  MemoryManager_Free(node);
  --table->count;
}

// Removes the entry alone; the pass that destroys structures named by marked values belongs to
// Clear.
bool CDS_Map::Delete(const ScriptValue* key) {
  DsMapNode* n = FindNode(DsMap_HashKey(key), key);
  if (!n) return false;
  Unlink(n);
  return true;
}

// Frees the nodes but keeps the bucket and index blocks for reuse, so a map that has spread stays
// spread even when empty.
void CDS_Map::RemoveAll() {
  for (int32_t i = table->buckets ? table->mask : 0; i >= 0; --i) {
    DsMapBucket& b = table->buckets ? table->buckets[i] : table->sparse;
    DsMapNode* n = b.head;
    b.head = b.tail = nullptr;
    while (n) {
      DsMapNode* next = n->next;
      ReleaseValue(&n->entry.key);
      ReleaseValue(&n->entry.value);
      MemoryManager_Free(n);
      n = next;
    }
  }
  table->count = 0;
  // The index slots still point at the freed nodes and must be wiped before the next lookup.
  if (table->index)
    std::memset(static_cast<void*>(table->index), 0,
                sizeof(DsMapIndexSlot) * static_cast<size_t>(table->indexMask + 1));
  table->indexCount = 0;
  table->twins = false;
}

void CDS_Map::Clear() {
  // While set, DsMap_DestroyNested leaves this map alone, so a chain of marks leading back here
  // cannot delete it in mid-walk.
  clearing = true;
  for (DsMapNode* n = FirstNode(); n; n = NextNode(n)) DS_DestroyMarkedValue(&n->entry.value);
  clearing = false;
  RemoveAll();
}

void CDS_Map::Assign(const CDS_Map* source) {
  // Onto itself the entries would be dropped before they were read.
  if (source == this) return;
  // Uses RemoveAll rather than Clear, so the pass over marked values is not run for the old
  // entries.
  RemoveAll();
  if (!source) return;
  // Append rather than Add, so equal keys in the source are carried over, and the first one met is
  // again the one indexed.
  for (DsMapNode* n = source->FirstNode(); n; n = source->NextNode(n)) Append(&n->entry.key, &n->entry.value);
}

DsMapNode* CDS_Map::FirstNode() const {
  if (!table->buckets) return table->sparse.head;
  for (int32_t i = 0; i <= table->mask; ++i)
    if (table->buckets[i].head) return table->buckets[i].head;
  return nullptr;
}

DsMapNode* CDS_Map::NextNode(const DsMapNode* node) const {
  // In a small map the end of the chain ends the walk; in a spread one the search goes on at the
  // bucket after the node's own, found from its stored hash.
  if (node->next || !table->buckets) return node->next;
  for (int32_t i = static_cast<int32_t>(node->hash & static_cast<uint32_t>(table->mask)) + 1; i <= table->mask; ++i)
    if (table->buckets[i].head) return table->buckets[i].head;
  return nullptr;
}

const ScriptValue* CDS_Map::FindFirst() const {
  DsMapNode* n = FirstNode();
  return n ? &n->entry.key : nullptr;
}

const ScriptValue* CDS_Map::FindLast() const {
  if (!table->buckets) return table->sparse.tail ? &table->sparse.tail->entry.key : nullptr;
  for (int32_t i = table->mask; i >= 0; --i)
    if (table->buckets[i].tail) return &table->buckets[i].tail->entry.key;
  return nullptr;
}

// Walks from the start to find the key, so stepping through a whole map this way takes quadratic
// time. Null is returned both for the last key and for a key that is not found.
const ScriptValue* CDS_Map::FindNext(const ScriptValue* key) const {
  for (DsMapNode* n = FirstNode(); n; n = NextNode(n)) {
    if (SameKeyForWalk(&n->entry.key, key)) {
      DsMapNode* next = NextNode(n);
      return next ? &next->entry.key : nullptr;
    }
  }
  return nullptr;
}

const ScriptValue* CDS_Map::FindPrevious(const ScriptValue* key) const {
  DsMapNode* previous = nullptr;
  for (DsMapNode* n = FirstNode(); n; n = NextNode(n)) {
    if (SameKeyForWalk(&n->entry.key, key)) return previous ? &previous->entry.key : nullptr;
    previous = n;
  }
  return nullptr;
}

// ---- Handles ----------------------------------------------------------------

int32_t DsMap_Create() { return s.maps.Take(new CDS_Map()); }

int32_t DsMap_CreateSized(int32_t buckets) { return s.maps.Take(new CDS_Map(buckets)); }

int32_t DsMap_CreateWithPairs(int n, const DsMapPair* pairs) {
  auto* map = new CDS_Map();
  // AddPair refuses a key already present, so the first of several pairs with the same key wins.
  for (int i = 0; i < n; ++i) map->AddPair(pairs[i].key, pairs[i].real, pairs[i].text);
  return s.maps.Take(map);
}

int32_t DsMap_CreateWithValues(int n, ...) {
  auto* map = new CDS_Map();
  va_list args;
  va_start(args, n);
  // Each pair must be passed as exactly a const char*, a double and a const char*; an integer in
  // place of the double is not converted, and text must be a null pointer when the real is meant.
  for (int i = 0; i < n; ++i) {
    const char* key = va_arg(args, const char*);
    double real = va_arg(args, double);
    const char* text = va_arg(args, const char*);
    map->AddPair(key, real, text);
  }
  va_end(args);
  return s.maps.Take(map);
}

CDS_Map* DsMap_Get(int32_t handle) { return s.maps.Get(handle); }

CDS_Map* DsMap_GetOrReport(int32_t handle) { return s.maps.GetOrReport(handle); }

void DsMap_Destroy(int32_t handle) {
  if (!s.maps.InRange(handle)) {
    DS_ErrorNoStructure();
    return;
  }
  // The handle is detached before the destructor clears the map and destroys what its marks name.
  delete s.maps.Detach(handle);
}

void DsMap_Clear(int32_t handle) {
  if (CDS_Map* map = DsMap_GetOrReport(handle)) map->Clear();
}

namespace {

// An existing key keeps its value. The temporary key is released here, while value remains the
// caller's to release.
void AddWithStringKey(int32_t handle, const char* key, const ScriptValue* value) {
  CDS_Map* map = DsMap_GetOrReport(handle);
  if (!map) return;
  ScriptValue k = MakeStringKey(key);
  map->Add(&k, value);
  ReleaseValue(&k);
}

}  // namespace

void DsMap_AddInt(int32_t handle, const char* key, int32_t value) { DsMap_AddReal(handle, key, value); }

void DsMap_AddReal(int32_t handle, const char* key, double value) {
  ScriptValue v = Value_MakeReal(value);
  AddWithStringKey(handle, key, &v);
}

void DsMap_AddInt64(int32_t handle, const char* key, int64_t value) {
  ScriptValue v = Value_MakeUndefined();
  Value_SetInt64(&v, value);
  AddWithStringKey(handle, key, &v);
}

void DsMap_AddString(int32_t handle, const char* key, const char* text) {
  ScriptValue v = Value_MakeUndefined();
  Value_SetString(&v, text);
  AddWithStringKey(handle, key, &v);
  ReleaseValue(&v);
}

double DsMap_AddNested(int32_t handle, const ScriptValue* key, const ScriptValue* value, uint32_t mark,
                       bool replace) {
  CDS_Map* map = DsMap_GetOrReport(handle);
  if (!map) return 0.0;
  bool isMap = mark == DS_MARK_MAP;
  bool valid = false;
  // Compares the whole kind word, so a handle that already carries a mark, or is held as an int64,
  // is refused.
  if (value->kind == VALUE_REAL) {
    int32_t named = DS_TruncToInt(value->real);
    valid = isMap ? DsMap_Get(named) != nullptr : DsList_Get(named) != nullptr;
  }
  if (!valid) {
    DS_Error(isMap ? "Invalid map index for value" : "Invalid list index for value");
    return 0.0;
  }
  // Built afresh from the number, so the stored value carries just the requested mark.
  ScriptValue marked = Value_MakeReal(value->real);
  marked.kind |= mark;
  // Adding gives 1 only for a new key, replacing only for an existing one; a replace with a
  // missing key stores the pair and still gives 0.
  bool done = replace ? map->Replace(key, &marked) : map->Add(key, &marked);
  return done ? 1.0 : 0.0;
}

void DsMap_AddList(int32_t handle, const char* key, int32_t list) {
  ScriptValue k = MakeStringKey(key);
  ScriptValue v = Value_MakeReal(list);
  DsMap_AddNested(handle, &k, &v, DS_MARK_LIST, false);
  ReleaseValue(&k);
}

void Extension_DsMapAddDouble(int32_t handle, const char* key, double value) {
  // Looks up without reporting, so a handle that names no map is ignored silently.
  if (CDS_Map* map = DsMap_Get(handle)) map->AddPair(key, value, nullptr);
}

void Extension_DsMapAddString(int32_t handle, const char* key, const char* text) {
  // A null text has to become an empty string here, or AddPair would store the real 0 instead.
  if (CDS_Map* map = DsMap_Get(handle)) map->AddPair(key, 0.0, text ? text : "");
}

void DsMap_DestroyNested(int32_t handle) {
  CDS_Map* map = s.maps.Get(handle);
  // A handle that names no map is skipped without a report, as is a map whose Clear is still
  // running.
  if (!map || map->clearing) return;
  delete s.maps.Detach(handle);
}

CDS_Map** DS_GetMaps(int32_t* count) {
  if (count) *count = s.maps.count;
  // Gives out the table's own slots, not a copy, so a change to the table shows through the
  // pointer.
  return s.maps.slots;
}

void DsMap_FreeAll() { s.maps.FreeAll(); }
