// The phy_ variables of instances with physics bodies: lengths in pixels
// (the body's value divided by the world's metres per pixel), angles in
// degrees. Without a body, or (for lengths) without the room's world, a
// read fails and a write does nothing.
#include "Object/Object_Instance.h"
#include "Object/Object_Variables.h"
#include "Physics/Physics_Main.h"
#include "Physics/Physics_Variables.h"
#include "Room/Room_Main.h"
#include "Variable/Variable_Names.h"

namespace {

CPhysicsWorld* World() { return Run_Room ? Run_Room->m_world : nullptr; }

// Whether a quantity is a length, and so converted by the world's scale.
constexpr bool IsLength(PhysicsQuantity q) { return q <= PHY_POSITION_YPREVIOUS && q != PHY_ROTATION && q != PHY_ANGULAR_VELOCITY; }

template <PhysicsQuantity Q>
bool Get(CObjInstance* inst, int32_t, ScriptValue* out) {
  double value;
  if (!Physics_VariableValue(inst, Q, &value)) return false;
  Value_SetReal(out, value);
  return true;
}

template <PhysicsQuantity Q>
bool Set(CObjInstance* inst, int32_t, const ScriptValue* v) {
  CPhysicsWorld* world = World();
  if (!inst->physics || (IsLength(Q) && !world)) return true;
  double value = Variable_NumberOf(v);
  if (IsLength(Q)) value *= PhysicsWorld_Scale(world);
  // Speeds per step become the body's per-second velocity.
  if ((Q == PHY_SPEED_X || Q == PHY_SPEED_Y) && Run_Room) value *= Run_Room->m_speed;
  PhysicsObject_Set(inst, Q, value);
  return true;
}

// The contact points of the instance's body: their count, and point or
// normal i of the array.
bool GetPointCount(CObjInstance* inst, int32_t, ScriptValue* out) {
  int32_t n = 0;
  if (!World() || !PhysicsWorld_GetCollisionPointCount(World(), inst, &n)) return false;
  Value_SetReal(out, n);
  return true;
}
template <bool Normal, bool Vertical>
bool GetPoint(CObjInstance* inst, int32_t index, ScriptValue* out) {
  float x = 0, y = 0;
  const int32_t i = index == ARRAY_INDEX_NONE ? 0 : index;
  if (!World()) return false;
  const bool ok = Normal ? PhysicsWorld_GetCollisionNormal(World(), inst, i, &x, &y)
                         : PhysicsWorld_GetCollisionPoint(World(), inst, i, &x, &y);
  if (!ok) return false;
  Value_SetReal(out, Vertical ? y : x);
  return true;
}

}  // namespace

bool Physics_VariableValue(CObjInstance* inst, PhysicsQuantity what, double* out) {
  CPhysicsWorld* world = World();
  const bool length = IsLength(what);
  if (!inst->physics || (length && !world)) return false;
  double value;
  if (!PhysicsObject_Get(inst, what, &value)) return false;
  if (length) {
    const float scale = PhysicsWorld_Scale(world);
    if (scale == 0) return false;
    value /= scale;
  }
  *out = value;
  return true;
}

void Physics_Variables_Register() {
  static constexpr BuiltinVariableEntry rows[] = {
      {"phy_position_x", Get<PHY_POSITION_X>, Set<PHY_POSITION_X>},
      {"phy_position_y", Get<PHY_POSITION_Y>, Set<PHY_POSITION_Y>},
      {"phy_rotation", Get<PHY_ROTATION>, Set<PHY_ROTATION>},
      {"phy_linear_velocity_x", Get<PHY_LINEAR_VELOCITY_X>, Set<PHY_LINEAR_VELOCITY_X>},
      {"phy_linear_velocity_y", Get<PHY_LINEAR_VELOCITY_Y>, Set<PHY_LINEAR_VELOCITY_Y>},
      {"phy_speed_x", Get<PHY_SPEED_X>, Set<PHY_SPEED_X>},
      {"phy_speed_y", Get<PHY_SPEED_Y>, Set<PHY_SPEED_Y>},
      {"phy_angular_velocity", Get<PHY_ANGULAR_VELOCITY>, Set<PHY_ANGULAR_VELOCITY>},
      {"phy_com_x", Get<PHY_COM_X>},
      {"phy_com_y", Get<PHY_COM_Y>},
      {"phy_position_xprevious", Get<PHY_POSITION_XPREVIOUS>},
      {"phy_position_yprevious", Get<PHY_POSITION_YPREVIOUS>},
      {"phy_active", Get<PHY_ACTIVE>},
      {"phy_bullet", Get<PHY_BULLET>},
      {"phy_dynamic", Get<PHY_DYNAMIC>},
      {"phy_fixed_rotation", Get<PHY_FIXED_ROTATION>},
      {"phy_inertia", Get<PHY_INERTIA>},
      {"phy_kinematic", Get<PHY_KINEMATIC>},
      {"phy_mass", Get<PHY_MASS>},
      {"phy_sleeping", Get<PHY_SLEEPING>},
      {"phy_collision_points", GetPointCount},
      {"phy_collision_x", GetPoint<false, false>},
      {"phy_collision_y", GetPoint<false, true>},
      {"phy_col_normal_x", GetPoint<true, false>},
      {"phy_col_normal_y", GetPoint<true, true>},
  };
  Variable_BuiltIn_AddAll(rows);
}
