// The object resource built-ins.
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"

using namespace resource_args;

namespace {

// Gives a pointer that can be written through, for the setters; the getters go through ObjectAt,
// which adds const.
CGameObject* ObjectOf(int index) { return Object_Exists(index) ? Object_Get(index) : nullptr; }

BUILTIN(F_ObjectExists) {
  Value_SetReal(result, Object_Exists(Int(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_ObjectGetName) {
  // No existence test is needed for the text: a null name gives an empty result.
  Resource_SetName(result, Object_Name(Int(args, 0)));
}

// A getter: -1 for a missing object.
const CGameObject* ObjectAt(const ScriptValue* args) { return ObjectOf(Int(args, 0)); }
// Each getter below is this template with its own reading lambda, so the lookup and the answer for
// a missing object are written once.
template <auto Read>
constexpr BuiltinRoutine Getter = FieldGetter<ObjectAt, Read>;
constexpr BuiltinRoutine F_ObjectGetSprite = Getter<[](const CGameObject& o) { return o.m_sprite; }>;
constexpr BuiltinRoutine F_ObjectGetDepth = Getter<[](const CGameObject& o) { return o.m_depth; }>;
// The answer -1 has two meanings here: the object is missing, or it has no parent, since
// object_set_parent stores -1 for none.
constexpr BuiltinRoutine F_ObjectGetParent = Getter<[](const CGameObject& o) { return o.m_parent; }>;
constexpr BuiltinRoutine F_ObjectGetMask = Getter<[](const CGameObject& o) { return o.m_mask; }>;
constexpr BuiltinRoutine F_ObjectGetSolid = Getter<[](const CGameObject& o) { return o.Solid() ? 1 : 0; }>;
constexpr BuiltinRoutine F_ObjectGetVisible = Getter<[](const CGameObject& o) { return o.Visible() ? 1 : 0; }>;
constexpr BuiltinRoutine F_ObjectGetPersistent = Getter<[](const CGameObject& o) { return o.Persistent() ? 1 : 0; }>;
constexpr BuiltinRoutine F_ObjectGetPhysics = Getter<[](const CGameObject& o) { return o.m_usesPhysics ? 1 : 0; }>;

// 1 when obj is met walking up from ind's parent; an object is not its own
// ancestor. The walk is bounded by the object count, so a parent cycle
// cannot hold it.
BUILTIN(F_ObjectIsAncestor) {
  const int index = Int(args, 0), ancestor = Int(args, 1);
  const CGameObject* object = ObjectOf(index);
  // A missing first object gives -1, apart from the 0 for "not an ancestor". The second index is
  // not checked, and one that does not exist simply never matches.
  if (!object) return Value_SetReal(result, -1.0);
  Value_SetReal(result, 0.0);
  int current = object->m_parent;
  // With parents 5 to 3 to 1, asking whether 1 is an ancestor of 5 tests 3, then 1, and gives 1.
  // The walk ends with 0 at the first index that does not exist, which is how a parent of -1 stops
  // it.
  for (int steps = Object_Count(); steps >= 0 && Object_Exists(current); --steps) {
    if (current == ancestor) return Value_SetReal(result, 1.0);
    current = Object_Get(current)->m_parent;
  }
}

BUILTIN(F_ObjectSetSprite) {
  // The sprite index is stored without checking that such a sprite exists, and a missing object is
  // passed over silently.
  if (CGameObject* object = ObjectOf(Int(args, 0))) object->m_sprite = Int(args, 1);
}

BUILTIN(F_ObjectSetMask) {
  if (CGameObject* object = ObjectOf(Int(args, 0))) object->m_mask = Int(args, 1);
}

// Bit is a mask, not a bit number: the table below uses 1 for solid, 2 for visible and 4 for
// persistent. The other bits are kept, so flags of 5 become 7 when visible is set and 1 when
// persistent is cleared.
template <uint32_t Bit>
BUILTIN(F_ObjectSetFlag) {
  CGameObject* object = ObjectOf(Int(args, 0));
  if (!object) return;
  if (Flag(args, 1))
    object->m_flags |= Bit;
  else
    object->m_flags &= ~Bit;
}

// The depth and the index both truncated toward 0.
BUILTIN(F_ObjectSetDepth) {
  // Truncation differs from the rounding of the other setters: a depth of 2.7 is stored as 2 and
  // -2.7 as -2.
  if (CGameObject* object = ObjectOf(Trunc(args, 0))) object->m_depth = Trunc(args, 1);
}

BUILTIN(F_ObjectSetParent) {
  const int index = Trunc(args, 0), parent = Trunc(args, 1);
  CGameObject* object = ObjectOf(index);
  // Making an object its own parent is ignored without a report, as is a missing object.
  if (index == parent || !object) return;
  // Any negative number detaches the object and is stored as -1.
  if (parent < 0) {
    object->m_parent = -1;
    object->m_parentObject = nullptr;
  } else {
    const CGameObject* parentObject = ObjectOf(parent);
    if (!parentObject) return Resource_Report("Setting a non-existing parent.");
    // Must be tested before anything is written: if 3 already has parent 1, giving 1 the parent 3
    // would close a loop. The old parent stays in place after either report.
    if (parentObject->IsChildOf(index)) return Resource_Report("Creating a cycle in the parent relation.");
    // The index and the pointer describe the same parent and have to change together. The index is
    // stored in each case, the pointer only for indices up to 999999.
    object->m_parent = parent;
    object->m_parentObject = parent <= 999999 ? Object_Get(parent) : nullptr;
  }
  // Runs after both parent fields are set, so the rebuild sees the new relation; the early returns
  // skip it because nothing changed.
  Object_BuildEventLists();
}

BUILTIN(F_ObjectAdd) { Value_SetReal(result, Object_Add()); }

BUILTIN(F_ObjectDelete) {
  Value_SetReal(result, 0.0);
  const int index = Int(args, 0);
  if (!Object_Exists(index)) return Resource_Report("Trying to delete non-existing object.");
  // Reached only for an object that exists, so 0 without a report means the delete itself failed.
  Value_SetReal(result, Object_Delete(index) ? 1.0 : 0.0);
}

// Clearing an event keeps its code; the lists are rebuilt all the same.
BUILTIN(F_ObjectEventClear) {
  CGameObject* object = ObjectOf(Int(args, 0));
  if (!object) return;
  // An object without this event gives null, and then neither the clear nor the rebuild takes
  // place.
  if (CEvent* event = object->GetEvent(Int(args, 1), Int(args, 2))) {
    event->Clear();
    Object_BuildEventLists();
  }
}

BUILTIN(F_ObjectEventAdd) {
  // Only writes a console line: the four arguments are not read, no event is added and no result
  // is set.
  dbg_csol.Output("object_event_add :: deprecated function\n");
}

}  // namespace

void Function_Resource_RegisterObject() {
  // The three flag setters are one template with different masks, so a mask changed here must
  // agree with what Solid, Visible and Persistent read.
  static const BuiltinEntry entries[] = {
      {"object_exists", F_ObjectExists, 1},
      {"object_get_name", F_ObjectGetName, 1},
      {"object_name", F_ObjectGetName, 1},
      {"object_get_sprite", F_ObjectGetSprite, 1},
      {"object_get_depth", F_ObjectGetDepth, 1},
      {"object_get_parent", F_ObjectGetParent, 1},
      {"object_get_mask", F_ObjectGetMask, 1},
      {"object_get_solid", F_ObjectGetSolid, 1},
      {"object_get_visible", F_ObjectGetVisible, 1},
      {"object_get_persistent", F_ObjectGetPersistent, 1},
      {"object_get_physics", F_ObjectGetPhysics, 1},
      {"object_is_ancestor", F_ObjectIsAncestor, 2},
      {"object_set_sprite", F_ObjectSetSprite, 2},
      {"object_set_mask", F_ObjectSetMask, 2},
      {"object_set_solid", F_ObjectSetFlag<1>, 2},
      {"object_set_visible", F_ObjectSetFlag<2>, 2},
      {"object_set_persistent", F_ObjectSetFlag<4>, 2},
      {"object_set_depth", F_ObjectSetDepth, 2},
      {"object_set_parent", F_ObjectSetParent, 2},
      {"object_add", F_ObjectAdd, 0},
      {"object_delete", F_ObjectDelete, 1},
      {"object_event_clear", F_ObjectEventClear, 3},
      {"object_event_add", F_ObjectEventAdd, 4},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
