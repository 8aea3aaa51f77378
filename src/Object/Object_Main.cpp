/*
 * Builds the object table from chunk data and derives from it the per-event lists and the
 * collision pairs. Parent links are made from the stored indices once the records are read, and
 * the lists and pairs are then built by walking those links, so a change of parents calls for
 * relinking first and rebuilding second. Instance lists are cleaned up lazily: marking sets flags
 * on the objects and one table-wide flag, and Object_CompactInstanceLists later drops the entries
 * that no longer belong.
 */
#include "Object/Object_Main.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "Code/Code_Phase_Services.h"
#include "Code/Code_Record.h"
#include "Object/Object_Index.h"
#include "Object/Object_Instance.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

AreaState<ObjectMarkerKept, "Object"> Object_MarkerKept;
AreaState<ObjectCollisionPairs, "Object"> Object_Pairs;

namespace {

// Writable access to the pair table. Readers use Object_CollisionPairs and
// Object_CollisionPairCount, which refer to the same two fields and so follow each rebuild.
ObjectCollisionPairs& pairs = VX_OWN(Object_Pairs);

// The per-event lists: for each type, one list per event number.
struct ListStore {
  int32_t count;
  int32_t capacity;
  int32_t* objects;  // managed
};
struct TypeLists {
  int32_t numbers;  // lists 0..numbers-1
  ListStore* lists;  // managed
};
struct State {
  CGameObject** objects = nullptr;  // managed
  int32_t count = 0;
  // Lets Object_CompactInstanceLists return at once when no list was marked.
  bool anyDirty = false;
  TypeLists lists[EVENT_TYPE_COUNT] = {};
};
State s;
// The events version the lists were built at: kept through a restart, as
// the version itself is.
struct Kept {
  // Compared for equality with the events version, so raising that version makes the lists stale
  // until the next build.
  uint32_t listsVersion = ~0u;
};
Kept kept;

// The event lists only hold numbers below this; larger ones (collision
// events with object indices beyond it) are refused at load.
constexpr int32_t EVENT_NUMBER_LIMIT = 1 << 20;

// Resetting each record to zero lists makes Object_EventList answer with an empty list until the
// next build. The pairs go too, since they hold object pointers.
void FreeEventLists() {
  for (TypeLists& t : s.lists) {
    for (int32_t i = 0; i < t.numbers; ++i) MemoryManager_Free(t.lists[i].objects);
    MemoryManager_Free(t.lists);
    t = TypeLists{};
  }
  MemoryManager_Free(pairs.pairs);
  pairs = {};
}

void AppendObject(ListStore& l, int32_t object) {
  // Looking at the last entry is enough to prevent duplicates, because the builder finishes one
  // object before the next. If object 5 and its parent both have the event, the second append
  // finds 5 at the end and returns.
  if (l.count && l.objects[l.count - 1] == object) return;
  if (l.count == l.capacity) {
    l.capacity = l.capacity ? l.capacity * 2 : 4;
    MEM_SETLENGTH(&l.objects, sizeof(int32_t) * static_cast<size_t>(l.capacity));
  }
  l.objects[l.count++] = object;
}

// A list is a count followed by 8-byte pairs of event number and code index: for k = 1 the number
// is at list + 12 and the code at list + 16. A zero offset means the type has no events.
void ReadEvents(CGameObject* o, uint32_t entry) {
  for (int t = 0; t < OBJT_EVENT_TYPES; ++t) {
    uint32_t list = DataFile_U32(entry + OBJT_EVENTS + 4 * uint32_t(t));
    if (!list) continue;
    uint32_t n = DataFile_U32(list);
    for (uint32_t k = 0; k < n; ++k) {
      int32_t number = DataFile_S32(list + 4 + 8 * k);
      int32_t code = DataFile_S32(list + 8 + 8 * k);
      // Numbers index arrays directly, and Object_BuildEventLists allocates a list for each number
      // up to the highest, so one huge number would cost memory for all those below it. The
      // highest accepted is 1048575.
      if (number < 0 || number >= EVENT_NUMBER_LIMIT) {
        dbg_csol.Output("Object %s: event %d,%d ignored\n", o->m_name, t, number);
        continue;
      }
      auto* ev = new CEvent;
      ev->m_codeIndex = code;
      ev->m_code = Code_Get(code);
      o->SetEvent(t, number, ev);
    }
  }
}

CGameObject* ReadObject(int32_t index, uint32_t e) {
  auto* o = new CGameObject(index, DataFile_Text(DataFile_U32(e + OBJT_NAME)));
  uint32_t sprite = DataFile_U32(e + OBJT_SPRITE);
  // 0x80000005 sets the marker and leaves sprite 5, while 0xFFFFFFFF has bits 28-30 set and so
  // stays -1.
  if ((sprite & 0x80000000u) && !(sprite & 0x70000000u)) {
    VX_OWN(Object_MarkerKept).markerFlag = true;
    sprite &= 0x7FFFFFFFu;
  }
  o->m_sprite = int32_t(sprite);
  o->m_flags = DataFile_U32(e + OBJT_FLAGS);
  o->m_depth = DataFile_S32(e + OBJT_DEPTH);
  // Only the index is stored here; m_parentObject is set by Object_LinkParents, as the parent's
  // record may not have been read yet.
  o->m_parent = DataFile_S32(e + OBJT_PARENT);
  o->m_mask = DataFile_S32(e + OBJT_MASK);
  o->m_usesPhysics = DataFile_U32(e + OBJT_PHYSICS) != 0;
  o->m_shape = DataFile_S32(e + OBJT_SHAPE);
  o->m_density = DataFile_F32(e + OBJT_DENSITY);
  o->m_restitution = DataFile_F32(e + OBJT_RESTITUTION);
  o->m_group = DataFile_S32(e + OBJT_GROUP);
  o->m_linearDamping = DataFile_F32(e + OBJT_LINEAR_DAMPING);
  o->m_angularDamping = DataFile_F32(e + OBJT_ANGULAR_DAMPING);
  o->m_friction = DataFile_F32(e + OBJT_FRICTION);
  o->m_sensor = DataFile_U32(e + OBJT_SENSOR) != 0;
  o->m_awake = DataFile_U32(e + OBJT_AWAKE) != 0;
  o->m_kinematic = DataFile_U32(e + OBJT_KINEMATIC) != 0;
  uint32_t points = DataFile_U32(e + OBJT_POINT_COUNT);
  if (points) {
    o->m_pointCount = int32_t(points);
    // Two floats per point, stored directly after the fixed part of the entry.
    o->m_points = static_cast<float*>(MEM_ALLOC(sizeof(float) * 2 * points));
    for (uint32_t i = 0; i < 2 * points; ++i) o->m_points[i] = DataFile_F32(e + OBJT_FIXED_SIZE + 4 * i);
  }
  ReadEvents(o, e);
  return o;
}

// Goes up through the ancestors because their recursive lists hold the instance too. The
// table-wide flag is set even for a null object, which the overflow case in Object_MarkListsDirty
// counts on.
void MarkDirty(CGameObject* o) {
  for (; o; o = o->m_parentObject) o->m_listsDirty = true;
  s.anyDirty = true;
}

}  // namespace

bool Object_Load(const uint8_t* body, uint32_t /*size*/) {
  Object_Free();
  // The compiled code's error messages name objects through the table.
  Code_SetObjectNames(Object_Name);
  uint32_t n;
  std::memcpy(&n, body, 4);
  if (!n) return true;
  s.objects = static_cast<CGameObject**>(MEM_ALLOC(sizeof(CGameObject*) * n));
  s.count = int32_t(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t e;
    std::memcpy(&e, body + 4 + 4 * i, 4);
    // A zero offset leaves a gap in the table. The slot is not written, so this relies on
    // MEM_ALLOC returning zeroed memory.
    if (e) s.objects[i] = ReadObject(int32_t(i), e);
  }
  // Must follow the whole loop, since a parent can have a higher index than its child. The event
  // lists are not built here; that takes a separate call to Object_BuildEventLists.
  Object_LinkParents();
  return true;
}

void Object_Free() {
  // Has to come before s is cleared, because the list blocks are reached only through it.
  FreeEventLists();
  for (int32_t i = 0; i < s.count; ++i) delete s.objects[i];
  MemoryManager_Free(s.objects);
  s = {};
}

int32_t Object_Count() { return s.count; }
bool Object_Exists(int32_t index) { return Object_Get(index) != nullptr; }
CGameObject* Object_Get(int32_t index) { return index >= 0 && index < s.count ? s.objects[index] : nullptr; }

const char* Object_Name(int32_t index) {
  CGameObject* o = Object_Get(index);
  return o ? o->m_name : "<undefined>";
}

// Compares case-sensitively and returns the lowest index when several objects share the name.
int32_t Object_Find(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < s.count; ++i)
    if (s.objects[i] && std::strcmp(s.objects[i]->m_name, name) == 0) return i;
  return -1;
}

int32_t Object_Add() {
  Code_SetObjectNames(Object_Name);
  // The new index is always the end of the table; slots emptied by Object_Delete are not reused.
  // Index 12 gets the name "__newobject12".
  int32_t index = s.count;
  MEM_SETLENGTH(&s.objects, sizeof(CGameObject*) * static_cast<size_t>(s.count + 1));
  char name[64];
  std::snprintf(name, sizeof name, "__newobject%d", index);
  s.objects[index] = new CGameObject(index, name);
  s.count = index + 1;
  return index;
}

bool Object_Delete(int32_t index) {
  CGameObject* o = Object_Get(index);
  // Instances point at their object; one with instances stays, deactivated
  // ones included.
  if (!o || o->m_instancesRecursive.Count()) return false;
  // Entries whose parkedObject has changed are only waiting for compaction and do not block the
  // deletion.
  for (int32_t k = 0; k < o->m_parked.Count(); ++k)
    if (o->m_parked.At(k)->parkedObject == o) return false;
  delete o;
  // The slot stays as a null gap so that the other objects keep their indices.
  s.objects[index] = nullptr;
  // Relinking comes first: children still point at the deleted object, and the rebuild walks those
  // pointers. Their links become null because Object_Get now finds nothing at this index.
  Object_LinkParents();
  Object_BuildEventLists();
  return true;
}

void Object_LinkParents() {
  // Makes the event lists count as stale, so Object_BuildEventLists has to run after this, not
  // before.
  ++VX_OWN(Object_EventsKept).version;
  for (int32_t i = 0; i < s.count; ++i)
    if (CGameObject* o = s.objects[i]) o->m_parentObject = Object_Get(o->m_parent);
  // A chain that returns to its start is cut at that object.
  for (int32_t i = 0; i < s.count; ++i) {
    CGameObject* o = s.objects[i];
    if (!o) continue;
    int32_t steps = 0;
    // The step limit ends the walk for an object that hangs below a loop without being part of it.
    // With parents 0 to 1, 1 to 2 and 2 to 1, object 0 gives up after the limit, object 1 meets
    // itself and is cut, and object 2 then ends at 1.
    for (CGameObject* p = o->m_parentObject; p && steps <= s.count; p = p->m_parentObject, ++steps) {
      if (p == o) {
        dbg_csol.Output("Object %s: its parents lead back to it; the parent link is cut\n", o->m_name);
        o->m_parentObject = nullptr;
        break;
      }
    }
  }
}

bool Object_Prepare() {
  Object_LinkParents();
  // Compile stands to the left of "&& ok" below, so the remaining events are still compiled after
  // one fails.
  bool ok = true;
  for (int32_t i = 0; i < s.count; ++i) {
    CGameObject* o = s.objects[i];
    if (!o) continue;
    for (int t = 0; t < EVENT_TYPE_COUNT; ++t)
      for (int32_t n = 0; n < o->m_events[t].count; ++n)
        if (CEvent* ev = o->m_events[t].events[n]) ok = ev->Compile(i, t, n, 0) && ok;
  }
  return ok;
}

void Object_BuildEventLists() {
  FreeEventLists();
  kept.listsVersion = Object_EventsVersion;
  for (int t = 0; t < EVENT_TYPE_COUNT; ++t) {
    // The longest event array of any object decides the number of lists: lengths 3 and 8 give
    // lists 0 to 7. Ancestors are in the table as well, so their numbers fit.
    int32_t numbers = 0;
    for (int32_t i = 0; i < s.count; ++i)
      if (s.objects[i] && s.objects[i]->m_events[t].count > numbers) numbers = s.objects[i]->m_events[t].count;
    if (!numbers) continue;
    s.lists[t].numbers = numbers;
    // AppendObject reads count and capacity straight away, so the block must start zeroed.
    s.lists[t].lists = static_cast<ListStore*>(MEM_ALLOC(sizeof(ListStore) * static_cast<size_t>(numbers)));
  }
  for (int32_t i = 0; i < s.count; ++i) {
    if (!s.objects[i]) continue;
    for (CGameObject* a = s.objects[i]; a; a = a->m_parentObject)
      for (int t = 0; t < EVENT_TYPE_COUNT; ++t)
        for (int32_t n = 0; n < a->m_events[t].count; ++n)
          if (a->m_events[t].events[n]) AppendObject(s.lists[t].lists[n], i);
  }
  Object_BuildCollisionPairs();
}

bool Object_EventListsCurrent() { return kept.listsVersion == Object_EventsVersion; }

// Returns the list's own storage, which the next rebuild frees; copy it before running anything
// that may rebuild.
EventObjectList Object_EventList(int32_t type, int32_t number) {
  if (type < 0 || type >= EVENT_TYPE_COUNT || number < 0 || number >= s.lists[type].numbers) return {0, nullptr};
  const ListStore& l = s.lists[type].lists[number];
  return {l.count, l.objects};
}

int32_t Object_EventListMaxNumber(int32_t type) {
  if (type < 0 || type >= EVENT_TYPE_COUNT) return -1;
  // Searches downwards because an event array can end in empty slots, which leave empty lists at
  // the top.
  for (int32_t n = s.lists[type].numbers - 1; n >= 0; --n)
    if (s.lists[type].lists[n].count) return n;
  return -1;
}

// A pair is stored once, in the order it is first found. If 2 and 5 each have an event with the
// other, {2, 5} is added at a = 2 and skipped at a = 5. An object can also pair with itself.
void Object_BuildCollisionPairs() {
  MemoryManager_Free(pairs.pairs);
  pairs = {};
  std::set<std::pair<int32_t, int32_t>> seen;
  int32_t capacity = 0;
  for (int32_t a = 0; a < s.count; ++a) {
    CGameObject* oa = s.objects[a];
    if (!oa) continue;
    // The objects A or an ancestor has a collision event with.
    std::set<int32_t> targets;
    for (CGameObject* p = oa; p; p = p->m_parentObject)
      for (int32_t m = 0; m < p->m_events[EVENT_COLLISION].count; ++m)
        if (p->m_events[EVENT_COLLISION].events[m]) targets.insert(m);
    if (targets.empty()) continue;
    for (int32_t b = 0; b < s.count; ++b) {
      CGameObject* ob = s.objects[b];
      if (!ob) continue;
      bool hit = false;
      // An event with an object also covers its descendants: if 7 is a child of 3, an event with 3
      // gives pairs with both.
      for (CGameObject* q = ob; q && !hit; q = q->m_parentObject) hit = targets.count(q->m_index) != 0;
      if (!hit || seen.count({a, b}) || seen.count({b, a})) continue;
      seen.insert({a, b});
      if (pairs.count == capacity) {
        capacity = capacity ? capacity * 2 : 16;
        MEM_SETLENGTH(&pairs.pairs, sizeof(ObjectCollisionPair) * static_cast<size_t>(capacity));
      }
      Object_CollisionPairs[pairs.count++] = {a, b, oa, ob};
    }
  }
}

void Object_MarkListsDirty(CObjInstance* inst) {
  // Uses listedObject, the object whose lists hold the instance, and not its present object.
  // Compaction tests the same field, so the entry goes only once that field has changed.
  MarkDirty(inst->listedObject);
  for (int k = 0; k < inst->indexData->listChainCount; ++k) MarkDirty(inst->indexData->listChain[k]);
  // Lists the chain could not keep: every object's.
  if (inst->indexData->listChainOverflow)
    for (int32_t i = 0; i < s.count; ++i)
      if (s.objects[i]) s.objects[i]->m_listsDirty = true;
}

// Remembers the object in parkedObject, so that leaving later finds the right list even if the
// instance's object has changed meanwhile.
void Object_ParkInstance(CObjInstance* inst) {
  inst->parkedObject = inst->object;
  if (inst->object) inst->object->m_parked.Append(inst);
}

// Clearing parkedObject is what makes the next compaction drop the entry; the list itself is not
// touched here.
void Object_UnparkInstance(CObjInstance* inst) {
  if (CGameObject* o = inst->parkedObject) {
    o->m_parkedDirty = true;
    s.anyDirty = true;
  }
  inst->parkedObject = nullptr;
}

// Reads through each entry of a marked list, so an instance has to stay allocated until the
// compaction that drops it is over.
void Object_CompactInstanceLists() {
  if (!s.anyDirty) return;
  s.anyDirty = false;
  for (int32_t i = 0; i < s.count; ++i) {
    CGameObject* o = s.objects[i];
    if (o && o->m_parkedDirty) {
      o->m_parkedDirty = false;
      o->m_parked.RemoveUnless([o](CObjInstance* inst) { return inst->parkedObject == o; });
    }
    if (!o || !o->m_listsDirty) continue;
    o->m_listsDirty = false;
    o->m_instances.RemoveUnless([o](CObjInstance* inst) { return inst->listedObject == o; });
    o->m_instancesRecursive.RemoveUnless([o](CObjInstance* inst) {
      CGameObject* l = inst->listedObject;
      // Descent is judged by the parents as they are now, so an entry also goes when its object
      // has left this family. Index_LeftList is told of each one dropped.
      const bool keep = l && (l == o || l->IsChildOf(o->m_index));
      if (!keep) Index_LeftList(inst, o);
      return keep;
    });
  }
}
