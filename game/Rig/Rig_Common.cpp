// The rig scripts' shared helpers.
#include "Rig/Rig_Common.h"

#include "Object/Object_Class.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace rig {

// Gathers rig ids and wraps built-ins and scripts so that the rig code can work with plain
// numbers. EveryRig joins two sources, the active instances of objDoll and the room's deactivated
// ones, and returns an empty list when objDoll does not exist. The wrappers pass self and other
// through unchanged. PlacePointsOnPose builds on them to set a part's mass points from its pose.
std::vector<double> EveryRig() {
  std::vector<double> ids;
  CGameObject* o = Object_Get(game::object::objDoll);
  if (!o) return ids;
  for (int32_t k = 0; k < o->m_instancesRecursive.Count(); ++k)
    if (CObjInstance* i = o->m_instancesRecursive.At(k); !i->removed) ids.push_back(i->id);
  // Switched off in an earlier pass: out of the object's lists, in the room's.
  if (Run_Room)
    for (int32_t k = 0; k < Run_Room->m_deactivated.Count(); ++k) {
      CObjInstance* i = Run_Room->m_deactivated.At(k);
      // An instance still in an object's list is left out here, since the first loop could already
      // have added it. Objects derived from objDoll count as rigs too.
      if (!i->removed && !i->listedObject && i->object &&
          (i->objectIndex == game::object::objDoll || i->object->IsChildOf(game::object::objDoll)))
        ids.push_back(i->id);
    }
  return ids;
}

void Report(CObjInstance** self, CObjInstance** other, const char* text, bool fatal) {
  Builtin(self, other, vxf_show_error, text, fatal ? 1 : 0);
}

// Copies the entries in list order, dropping what out held before. Callers can then destroy the
// instances named while looping, as objDoll's Destroy event does with its parts.
void ListNumbers(CObjInstance** self, CObjInstance** other, const ScriptValue& list, std::vector<double>* out) {
  out->clear();
  const double n = ListSize(self, other, list);
  for (double i = 0; i < n; ++i) out->push_back(Num(ListAt(self, other, list, i)));
}

double LenX(CObjInstance** self, CObjInstance** other, double length, double dir) {
  return Num(Builtin(self, other, vxf_lengthdir_x, length, dir));
}
// Room y grows downward, so a length of 10 in direction 90 gives -10.
double LenY(CObjInstance** self, CObjInstance** other, double length, double dir) {
  return Num(Builtin(self, other, vxf_lengthdir_y, length, dir));
}
double PointDistance(CObjInstance** self, CObjInstance** other, double x1, double y1, double x2, double y2) {
  return Num(Builtin(self, other, vxf_point_distance, x1, y1, x2, y2));
}
double PointDirection(CObjInstance** self, CObjInstance** other, double x1, double y1, double x2, double y2) {
  return Num(Builtin(self, other, vxf_point_direction, x1, y1, x2, y2));
}

// setupDoll reads parent links through this, as a Parent index from the rig data may lie outside
// the list.
Local SafeList(CObjInstance** self, CObjInstance** other, const ScriptValue& list, double i) {
  return Call(cvx_Script_safe_list, self, other, list, i);
}
double AngleRev(CObjInstance** self, CObjInstance** other, double a) {
  return Num(Call(cvx_Script_angle_rev, self, other, a));
}
double AngleDiff(CObjInstance** self, CObjInstance** other, double a, double b) {
  return Num(Call(cvx_Script_angle_diff, self, other, a, b));
}
// getDollData takes a result that is not true as a failed load and caches nothing for it.
Local CreateDollData(CObjInstance** self, CObjInstance** other, const ScriptValue& name) {
  return Call(cvx_Script_createDollData, self, other, name);
}

// Reads the position and angle already stored in the part, so the part must have been placed
// first; createDollInstance calls finalizePartPosition just before.
void PlacePointsOnPose(CObjInstance** self, CObjInstance** other, CObjInstance* part, double frip) {
  using namespace game;
  const double cx = Num(Slot(part, instance::CurrentPosX)), cy = Num(Slot(part, instance::CurrentPosY));
  const double len = Num(Slot(part, instance::RagDollLength));
  // With length 20 and angles adding up to 300, the tip lies 10 right and 17.3 below the pivot; at
  // Frip -1 the direction becomes 180 - 300 = -120, which is 10 left and 17.3 below.
  const double d = Mirror(self, other, frip, part->imageAngle + Num(Slot(part, instance::DrawGravityDir)));
  const double tx = cx + LenX(self, other, len, d), ty = cy + LenY(self, other, len, d);
  if (CObjInstance* p = Live(Slot(part, instance::RagDollPoint))) {
    Slot(p, instance::PosX) = cx, Slot(p, instance::PosY) = cy;
    // A speed left over from before would carry the point off the pose again.
    Slot(p, instance::SpdX) = 0, Slot(p, instance::SpdY) = 0;
  }
  if (CObjInstance* t = Live(Slot(part, instance::RagDollPointTip))) {
    Slot(t, instance::PosX) = tx, Slot(t, instance::PosY) = ty;
    Slot(t, instance::SpdX) = 0, Slot(t, instance::SpdY) = 0;
  }
}

}  // namespace rig
