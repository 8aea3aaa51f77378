/*
 * Keeps script values by variable id, each at the position it was added. The first eight sit in
 * the object and are found by a scan; later ones go into chunks, reached through a hash table from
 * id to position. FindOrAdd is the one place that adds a variable, and Clear empties the whole
 * list; positions and cell addresses hold between the two.
 */
#include "Variable/Variable_List.h"

#include <algorithm>

#include "Value/Value_Array.h"
#include "Platform/MemoryManager.h"

AreaState<VariableOptions, "Variable"> Variable_Options;

namespace {

constexpr uint32_t kFirstIndexSize = 16;
// ChunkOf adds INLINE to a position, so chunks start at powers of two: position 8 becomes 16
// (chunk 0, offset 0), position 24 becomes 32 (chunk 1, offset 0).
static_assert(CVariableList::INLINE * 2 == CVariableList::FirstChunkSize(), "chunk 0 holds twice the inline values");

uint32_t Hash(int32_t id) { return static_cast<uint32_t>(id) * 2654435761u; }
uint64_t Entry(int32_t id, int32_t position) {
  // The id is made unsigned so a negative one does not spill into the high half. position + 1
  // keeps an entry nonzero, as 0 marks a free place: id 0 at position 8 is 9 << 32.
  return static_cast<uint32_t>(id) | static_cast<uint64_t>(position + 1) << 32;
}
int32_t EntryId(uint64_t e) { return static_cast<int32_t>(static_cast<uint32_t>(e)); }
int32_t EntryPosition(uint64_t e) { return static_cast<int32_t>(e >> 32) - 1; }

}  // namespace

void* CVariableList::operator new(size_t size) { return MEM_ALLOC(size); }
void CVariableList::operator delete(void* block) { MemoryManager_Free(block); }

CVariableList::~CVariableList() { Clear(); }

ScriptValue* CVariableList::ValueAt(int32_t position) const {
  if (position < INLINE) return const_cast<ScriptValue*>(&m_inline[position]);
  int32_t offset;
  const int32_t c = ChunkOf(position, &offset);
  return &m_chunks[c][offset];
}

ScriptValue* CVariableList::FindPlace(int32_t id, int32_t* place) const {
  for (int32_t i = 0; i < INLINE; ++i)
    if (m_ids[i] == id) return *place = i, const_cast<ScriptValue*>(&m_inline[i]);
  if (!m_index) return nullptr;
  // The probe ends because FindOrAdd keeps at least half the table free. On a miss *place keeps
  // its old value.
  for (uint32_t h = Hash(id) & m_indexMask;; h = (h + 1) & m_indexMask) {
    const uint64_t e = m_index[h];
    if (!e) return nullptr;
    if (EntryId(e) == id) return *place = EntryPosition(e), ValueAt(EntryPosition(e));
  }
}

ScriptValue* CVariableList::FindIndexed(int32_t id) const {
  for (uint32_t h = Hash(id) & m_indexMask;; h = (h + 1) & m_indexMask) {
    const uint64_t e = m_index[h];
    if (!e) return nullptr;
    if (EntryId(e) == id) return ValueAt(EntryPosition(e));
  }
}

void CVariableList::Index(int32_t id, int32_t position) {
  uint32_t h = Hash(id) & m_indexMask;
  while (m_index[h]) h = (h + 1) & m_indexMask;
  m_index[h] = Entry(id, position);
}

void CVariableList::GrowIndex() {
  uint64_t* old = m_index;
  const uint32_t oldSize = old ? m_indexMask + 1 : 0;
  const uint32_t size = oldSize ? oldSize * 2 : kFirstIndexSize;
  // The new table has to start as zeros, read as free places. It and its mask are set before the
  // loop because Index hashes the old entries into them.
  m_index = static_cast<uint64_t*>(MEM_ALLOC(sizeof(uint64_t) * size));
  m_indexMask = size - 1;
  for (uint32_t h = 0; h < oldSize; ++h)
    if (old[h]) Index(EntryId(old[h]), EntryPosition(old[h]));
  MemoryManager_Free(old);
}

ScriptValue* CVariableList::FindOrAdd(int32_t id) {
  if (ScriptValue* v = Find(id)) return v;
  const int32_t position = m_count;
  if (position < INLINE) {
    m_ids[position] = id;
    m_count = position + 1;
    return &m_inline[position];  // real 0 since the list was made or cleared
  }
  // Grows before the table would be over half full: position 8 makes the first 16 places, position
  // 15 fills half of them, position 16 doubles them to 32.
  if (static_cast<uint32_t>(position + 1 - INLINE) * 2 > (m_index ? m_indexMask + 1 : 0)) GrowIndex();
  int32_t offset;
  const int32_t c = ChunkOf(position, &offset);
  if (c >= m_chunkCount) {
    // Resizes just the array of chunk pointers, so cells handed out earlier stay valid.
    MEM_SETLENGTH(&m_chunks, sizeof(ScriptValue*) * static_cast<size_t>(c + 1));
    // Real 0 values, then their ids.
    m_chunks[c] = static_cast<ScriptValue*>(MEM_ALLOC((sizeof(ScriptValue) + sizeof(int32_t)) << (c + kFirstChunkShift)));
    m_chunkCount = c + 1;
  }
  ChunkIds(c)[offset] = id;
  Index(id, position);
  m_count = position + 1;
  return &m_chunks[c][offset];
}

bool CVariableList::GetMissing(ScriptValue* out) {
  Value_SetReal(out, Variable_ReadOption ? VARIABLE_MISSING_VALUE : 0.0);
  return !Variable_ReadOption;
}

bool CVariableList::Get(int32_t id, int32_t index, ScriptValue* out) {
  ScriptValue* v = Find(id);
  if (!v) return GetMissing(out);
  return Value_GetArrayElement(out, v, index);
}

void CVariableList::Set(int32_t id, int32_t index, const ScriptValue* value) {
  Value_Copy(Value_GetArrayElementForWrite(FindOrAdd(id), index), value);
}

CVariableList::Item* CVariableList::OrderForEach() const {
  if (!m_count) return nullptr;
  Item* items = static_cast<Item*>(MEM_ALLOC(sizeof(Item) * static_cast<size_t>(m_count)));
  for (int32_t i = 0; i < m_count && i < INLINE; ++i) items[i] = {m_ids[i], i};
  if (m_count > INLINE)
    for (uint32_t h = 0; h <= m_indexMask; ++h)
      if (m_index[h])
        items[EntryPosition(m_index[h])] = {EntryId(m_index[h]), EntryPosition(m_index[h])};
  // Positions differ, so no two items tie: ids 1, 65, 2 added in that order come out as 65, 1, 2.
  std::sort(items, items + m_count, [](const Item& a, const Item& b) {
    if ((a.id & 63) != (b.id & 63)) return (a.id & 63) < (b.id & 63);
    return a.position > b.position;
  });
  return items;
}

void CVariableList::FreeOrder(Item* order) { MemoryManager_Free(order); }

void CVariableList::Clear() {
  // Values go first, since ValueAt still needs the chunks. The inline places return to zero bits
  // because FindOrAdd hands them out without setting them.
  for (int32_t i = 0; i < m_count; ++i) FreeValue(ValueAt(i));
  for (int32_t i = 0; i < INLINE; ++i) m_ids[i] = NO_ID, m_inline[i] = ScriptValue{};
  for (int32_t c = 0; c < m_chunkCount; ++c) MemoryManager_Free(m_chunks[c]);
  MemoryManager_Free(m_chunks);
  MemoryManager_Free(m_index);
  m_chunks = nullptr;
  m_chunkCount = 0;
  m_index = nullptr;
  m_indexMask = 0;
  m_count = 0;
}
