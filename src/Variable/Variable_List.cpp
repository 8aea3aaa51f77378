#include "Variable/Variable_List.h"

#include "Code/Code_Array.h"
#include "Platform/MemoryManager.h"

bool Variable_ReadOption = false;

void* CVariableList::operator new(size_t size) { return MEM_ALLOC(size); }
void CVariableList::operator delete(void* block) { MemoryManager_Free(block); }

CVariableList::~CVariableList() { Clear(); }

VariableNode* CVariableList::Find(int32_t id) const {
  for (VariableNode* n = m_buckets[id & (BUCKETS - 1)]; n; n = n->next) {
    if (n->id == id) return n;
  }
  return nullptr;
}

bool CVariableList::Contains(int32_t id) const { return Find(id) != nullptr; }

VariableNode* CVariableList::FindOrAdd(int32_t id) {
  VariableNode* n = Find(id);
  if (n) return n;
  n = static_cast<VariableNode*>(MEM_ALLOC(sizeof(VariableNode)));  // zero bits: real 0
  n->id = id;
  VariableNode*& head = m_buckets[id & (BUCKETS - 1)];
  n->next = head;
  head = n;
  return n;
}

bool CVariableList::Get(int32_t id, int32_t index, ScriptValue* out) {
  VariableNode* n = Find(id);
  if (!n) {
    Value_SetReal(out, Variable_ReadOption ? VARIABLE_MISSING_VALUE : 0.0);
    return !Variable_ReadOption;
  }
  return Value_GetArrayElement(out, &n->value, index);
}

void CVariableList::Set(int32_t id, int32_t index, const ScriptValue* value) {
  VariableNode* n = FindOrAdd(id);
  Value_Copy(Value_GetArrayElementForWrite(&n->value, index), value);
}

void CVariableList::Clear() {
  for (VariableNode*& head : m_buckets) {
    while (head) {
      VariableNode* n = head;
      head = n->next;
      FreeValue(&n->value);
      MemoryManager_Free(n);
    }
  }
}
