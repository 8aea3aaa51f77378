#pragma once
// A list of variables by id: 64 buckets by id & 63. Globals that only
// appear at run time, the locals of interpreted code and the variables of
// instances without compiled slots live in such lists.
#include <cstddef>
#include <cstdint>

#include "Code/Code_Value.h"

// The variable-read option of the game's options: with it on, a variable a
// list does not hold reads as a failure (12345678.9) instead of real 0.
extern bool Variable_ReadOption;
constexpr double VARIABLE_MISSING_VALUE = 12345678.9;

struct VariableNode {
  VariableNode* next;
  ScriptValue value;
  int32_t id;
};

class CVariableList {
 public:
  static constexpr int BUCKETS = 64;

  CVariableList() = default;
  virtual ~CVariableList();
  CVariableList(const CVariableList&) = delete;
  CVariableList& operator=(const CVariableList&) = delete;

  // out = the variable (element index, or ARRAY_INDEX_NONE for the whole
  // value) and that read's success. A variable the list does not hold reads
  // as real 0 and true, or VARIABLE_MISSING_VALUE and false while the
  // variable-read option is on.
  bool Get(int32_t id, int32_t index, ScriptValue* out);
  // Stores a copy of value (at an element with an index), adding the
  // variable when missing.
  void Set(int32_t id, int32_t index, const ScriptValue* value);
  bool Contains(int32_t id) const;
  // The variable's node; a new one holds real 0.
  VariableNode* FindOrAdd(int32_t id);
  VariableNode* Find(int32_t id) const;
  // Releases every variable.
  void Clear();
  // Calls fn(id, const ScriptValue*) for every variable, bucket by bucket.
  template <class Fn>
  void ForEach(Fn fn) const {
    for (VariableNode* head : m_buckets)
      for (VariableNode* n = head; n; n = n->next) fn(n->id, &n->value);
  }

  // Lists live in managed memory like every other runner block.
  static void* operator new(size_t size);
  static void operator delete(void* block);

 private:
  VariableNode* m_buckets[BUCKETS] = {};
};
