#pragma once
// Everything a game function includes: the compiled-code layer
// (Code/Code_Compiled.h), the link record and its macros
// (Run/Run_GameLink.h), and the instance services of the game loop.
//
//   CVX_EVENT(objBullet, Step, 0) {
//     using namespace cvx;
//     if (!Exists(self, other, Slot(*self, iv::owner))) Destroy(self);
//   }
#include "Code/Code_Compiled.h"
#include "Object/Object_Event.h"
#include "Object/Object_InstanceLife.h"
#include "Run/Run_GameLink.h"

namespace cvx {

// instance_create(x, y, obj): the new instance's id (its create event has
// run), -1 when the object does not exist. The position passes in single
// precision.
inline double Create(double x, double y, Tgt object) {
  return Instance_Create(static_cast<float>(x), static_cast<float>(y), object.id);
}

// instance_destroy(): the current instance's destroy event runs once and it
// is marked removed; the calling code runs on to its end.
inline void Destroy(CObjInstance** self) { Instance_Destroy(*self); }

// The instance an id names while it is not removed (a deactivated one
// too); null for anything else: undefined, a text, noone, an object index.
inline CObjInstance* Live(double id) {
  if (!(id >= INSTANCE_ID_FIRST)) return nullptr;
  CObjInstance* inst = Instance_Find(Real_ToInt32(id));
  return inst && !inst->removed ? inst : nullptr;
}
inline CObjInstance* Live(const ScriptValue& id) {
  const auto k = id.Kind();
  return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 ? Live(Num(id)) : nullptr;
}

// instance_exists(target): -1 self, -2 other, -3 any, an id, an object
// index with its descendants; live instances only (neither removed nor
// deactivated).
inline bool Exists(CObjInstance** self, CObjInstance** other, Tgt target) {
  return Instance_Exists(*self, *other, target.id);
}

// event_user(n): user event n of the current instance, at once.
inline void EventUser(CObjInstance** self, CObjInstance** other, int32_t n) { Event_User(*self, *other, n); }

// event_inherited() / action_inherited(): the running event as the parent
// of the running event's object defines it, with the same self and other.
inline void Inherited(CObjInstance** self, CObjInstance** other) { Event_Inherited(*self, *other); }

}  // namespace cvx
