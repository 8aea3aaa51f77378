#pragma once
// Priority queues: unsorted pairs of a value and its priority in two parallel
// arrays; every query scans them with DS_CompareValues. "First" always means
// the lowest position, and equal priorities resolve to it. A removal moves the
// last pair into the hole.
#include <cstdint>

#include "Support/Support_Data_Structures.h"

class CDS_Priority : public DS_Managed {
 public:
  int32_t count = 0;
  int32_t valueCapacity = 0;
  ScriptValue* values = nullptr;
  int32_t priorityCapacity = 0;
  ScriptValue* priorities = nullptr;

  CDS_Priority() = default;
  ~CDS_Priority();
  CDS_Priority(const CDS_Priority&) = delete;
  CDS_Priority& operator=(const CDS_Priority&) = delete;

  int32_t Size() const { return count; }
  bool Empty() const { return count == 0; }
  void Add(const ScriptValue* value, const ScriptValue* priority);
  // The value of the lowest / highest priority, or null when empty.
  ScriptValue* FindMin() const;
  ScriptValue* FindMax() const;
  // result = the removed pair's value (real 0 when empty).
  void DeleteMin(ScriptValue* result);
  void DeleteMax(ScriptValue* result);
  // The first pair whose value compares equal; nothing when none does.
  void DeleteValue(const ScriptValue* value);
  void ChangePriority(const ScriptValue* value, const ScriptValue* priority);
  // The priority of the first pair whose value compares equal, or null.
  ScriptValue* FindPriority(const ScriptValue* value) const;
  void Clear();
  void Assign(const CDS_Priority* source);  // null clears
  // The text form (Support_Data_Structures_Text.h).
  char* WriteText() const;
  bool ReadText(const char* text, bool legacy);

 private:
  int32_t FindBest(int sign) const;
  int32_t IndexOf(const ScriptValue* value) const;
  void DeleteBest(int sign, ScriptValue* result);
};

int32_t DsPriority_Create();
CDS_Priority* DsPriority_Get(int32_t handle);
CDS_Priority* DsPriority_GetOrReport(int32_t handle);
// ds_priority_destroy: reports out of range and emptied slots alike.
void DsPriority_Destroy(int32_t handle);
CDS_Priority** DS_GetPriorities(int32_t* count);
void DsPriority_FreeAll();
