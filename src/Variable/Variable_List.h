#pragma once
// A list of variables by id. Globals that only appear at run time, the
// locals of interpreted code and the variables of instances without
// compiled slots live in such lists.
//
// Most lists hold a handful of variables and are read on every access of
// one, so the first few live inside the list object itself (its ids and
// values in one or two cache lines, found by a short scan); a larger list
// finds its variables through an open-addressed table of (id, position).
// A value never moves once made: code keeps pointers to cells (an array
// knows the one value that owns it), so the values past the inline ones
// live in chunks that are added, never reallocated.
#include <cstddef>
#include <climits>
#include <cstdint>

#include "Platform/Platform_AreaState.h"
#include "Value/Value_Main.h"

// The variable-read option of the game's options: with it on, a variable a
// list does not hold reads as a failure (12345678.9) instead of real 0.
struct VariableOptions {
  bool readOption = false;
  bool operator==(const VariableOptions&) const = default;
};
extern AreaState<VariableOptions, "Variable"> Variable_Options;
inline constexpr const bool& Variable_ReadOption = Variable_Options->readOption;
// Set from the options as a game loads; Variable_Reset turns it off.
inline void Variable_SetReadOption(bool on) { Variable_Options.Mut<"Variable">().readOption = on; }
constexpr double VARIABLE_MISSING_VALUE = 12345678.9;

class CVariableList {
 public:
  static constexpr int32_t INLINE = 8;
  static constexpr int32_t NO_ID = INT32_MIN;  // an inline place not in use

  CVariableList() = default;
  ~CVariableList();
  CVariableList(const CVariableList&) = delete;
  CVariableList& operator=(const CVariableList&) = delete;

  // out = the variable (element index, or ARRAY_INDEX_NONE for the whole
  // value) and that read's success. A variable the list does not hold reads
  // as real 0 and true, or VARIABLE_MISSING_VALUE and false while the
  // variable-read option is on.
  bool Get(int32_t id, int32_t index, ScriptValue* out);
  // What Get gives for a variable that no list holds.
  static bool GetMissing(ScriptValue* out);
  // Stores a copy of value (at an element with an index), adding the
  // variable when missing.
  void Set(int32_t id, int32_t index, const ScriptValue* value);
  bool Contains(int32_t id) const { return Find(id) != nullptr; }
  // The variable's cell; a new one holds real 0. The cell stays where it is
  // until the list is cleared.
  ScriptValue* FindOrAdd(int32_t id);
  // The variable's cell, or null. (Variable ids are never NO_ID.)
  ScriptValue* Find(int32_t id) const {
    for (int32_t i = 0; i < INLINE; ++i)
      if (m_ids[i] == id) return id != NO_ID ? const_cast<ScriptValue*>(&m_inline[i]) : nullptr;
    return m_index ? FindIndexed(id) : nullptr;
  }
  // Find, first trying the place *hint (a variable keeps its place until
  // the list is cleared, and lists made by the same code hold their
  // variables in the same places); *hint becomes the variable's place.
  [[gnu::always_inline]] ScriptValue* FindHinted(int32_t id, int32_t* hint) const {
    const int32_t h = *hint;
    if (h < INLINE) {
      if (m_ids[h] == id) return const_cast<ScriptValue*>(&m_inline[h]);
    } else if (h < m_count) {
      int32_t offset;
      const int32_t c = ChunkOf(h, &offset);
      if (ChunkIds(c)[offset] == id) return &m_chunks[c][offset];
    }
    return FindPlace(id, hint);
  }
  int32_t Count() const { return m_count; }
  static constexpr int32_t FirstChunkSize() { return 1 << kFirstChunkShift; }
  // Releases every variable.
  void Clear();
  // Calls fn(id, const ScriptValue*) for every variable: by id & 63, and
  // among equal ones the newest first (the order saved games, the debugger
  // and the name lists have always shown).
  template <class Fn>
  void ForEach(Fn fn) const {
    const int32_t n = m_count;
    Item* order = OrderForEach();
    for (int32_t k = 0; k < n; ++k) fn(order[k].id, static_cast<const ScriptValue*>(ValueAt(order[k].position)));
    FreeOrder(order);
  }

  // Lists live in managed memory like every other runner block.
  static void* operator new(size_t size);
  static void operator delete(void* block);

 private:
  struct Item {
    int32_t id, position;
  };
  ScriptValue* FindIndexed(int32_t id) const;
  ScriptValue* FindPlace(int32_t id, int32_t* place) const;
  // The chunk of a place past the inline ones, and the place in it.
  static int32_t ChunkOf(int32_t position, int32_t* offset) {
    const uint32_t q = static_cast<uint32_t>(position + INLINE);
    const int32_t c = (31 - __builtin_clz(q)) - kFirstChunkShift;
    *offset = static_cast<int32_t>(q - (1u << (c + kFirstChunkShift)));
    return c;
  }
  // A chunk's ids, after its values.
  int32_t* ChunkIds(int32_t c) const { return reinterpret_cast<int32_t*>(m_chunks[c] + (INLINE * 2 << c)); }
  static constexpr int32_t kFirstChunkShift = 4;  // log2(2 * INLINE): chunk 0 holds 16 values
  ScriptValue* ValueAt(int32_t position) const;
  // Every variable in ForEach order (a managed block, or null when empty).
  Item* OrderForEach() const;
  static void FreeOrder(Item* order);
  void Index(int32_t id, int32_t position);
  void GrowIndex();

  // The first variables' ids and values first: a read of one of them finds
  // id and value in the same cache line in most cases.
  int32_t m_ids[INLINE] = {NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID};
  ScriptValue m_inline[INLINE] = {};  // zero bits: real 0
  int32_t m_count = 0;
  // The variables past INLINE: their (id, position + 1) by id, and the
  // chunks of their values (chunk c holds INLINE * 2 << c of them, then
  // their ids).
  uint64_t* m_index = nullptr;
  uint32_t m_indexMask = 0;
  int32_t m_chunkCount = 0;
  ScriptValue** m_chunks = nullptr;
};
