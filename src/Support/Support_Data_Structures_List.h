#pragma once
// Lists: growable arrays of script values addressed by position.
//
// Positions 0 .. size-1 hold the values; storage positions at and beyond size
// hold an empty value that owns nothing (real 0 where never used or vacated by
// a delete, undefined where emptied by a clear), which a set or insert that
// reaches the position again shows. Storage grows and never shrinks.
#include <cstdint>

#include "Support/Support_Data_Structures.h"

class CDS_List : public DS_Managed {
 public:
  int32_t size = 0;
  int32_t capacity = 0;
  ScriptValue* storage = nullptr;
  // Set while the list's clear destroys its nested structures, so that a
  // cycle of marks leading back here leaves it alone.
  bool clearing = false;

  CDS_List() = default;
  ~CDS_List();
  CDS_List(const CDS_List&) = delete;
  CDS_List& operator=(const CDS_List&) = delete;

  int32_t Size() const { return size; }
  bool Empty() const { return size == 0; }

  // Every value is stored as a copy with its whole kind word (marks travel).
  void Add(const ScriptValue* value);
  // For 0 <= pos <= size: shifts pos .. size-1 up and stores at pos.
  void Insert(int32_t pos, const ScriptValue* value);
  // For pos >= 0: stores at pos, extending the list to pos + 1; old, when
  // given, receives a copy of what the position held.
  void Set(int32_t pos, const ScriptValue* value, ScriptValue* old = nullptr);
  // For 0 <= pos < size.
  void Replace(int32_t pos, const ScriptValue* value);
  // For 0 <= pos < size; a structure a marked entry names stays alive.
  void Delete(int32_t pos);
  // The stored value, or null outside 0 .. size-1.
  ScriptValue* Get(int32_t pos) const;
  // The lowest position whose value compares equal (DS_CompareValues), or -1.
  int32_t FindIndex(const ScriptValue* value) const;
  // Insertion sort by adjacent swaps: ascending is stable, descending puts
  // equal values in the reverse of their earlier order.
  void Sort(bool ascending);
  // 8 x size swaps of two positions drawn from the run's random generator.
  void Shuffle();
  // Destroys the structures marked entries name, releases every value.
  void Clear();
  // Becomes a shallow copy of source (marks included); null clears.
  void Assign(const CDS_List* source);
  // For 0 <= pos < size: sets the mark (DS_MARK_LIST or DS_MARK_MAP) on the
  // entry and returns true with result = the entry with its marks dropped;
  // otherwise result becomes undefined and false is returned.
  bool Mark(int32_t pos, uint32_t mark, ScriptValue* result);
  // The text form (Support_Data_Structures_Text.h): a new managed text; a
  // read is all or nothing and clears the list only when the text is good.
  char* WriteText() const;
  bool ReadText(const char* text, bool legacy);

 private:
  void GrowTo(int32_t newCapacity);
};

// Runner functions (handles as plain integers).
int32_t DsList_Create();
// The list of a handle, or null when it names no list.
CDS_List* DsList_Get(int32_t handle);
// As DsList_Get, reporting "Data structure with index does not exist.".
CDS_List* DsList_GetOrReport(int32_t handle);
// ds_list_destroy: a handle out of range is reported, an emptied slot in
// range is ignored; the list's marked structures are destroyed with it.
void DsList_Destroy(int32_t handle);
void DsList_Clear(int32_t handle);
void DsList_AddInt64(int32_t handle, int64_t value);
// Appends the map handle as a real marked as a map.
void DsList_AddMap(int32_t handle, int32_t map);
// Destroys a list a mark names: skipped when invalid or being cleared.
void DsList_DestroyNested(int32_t handle);
// The table, for the debugger's listing.
CDS_List** DS_GetLists(int32_t* count);
void DsList_FreeAll();
