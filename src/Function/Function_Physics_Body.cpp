// The body built-ins: forces, impulses, mass, and the material of single
// fixtures; removing fixtures from target instances.
#include "Code/Code_Function.h"
#include "Function/Function_Physics_Args.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Object.h"

namespace {

// The self instance's physics object (E1), then the world when needed (E2).
CPhysicsObject* Body(CObjInstance* self, bool needWorld) {
  // The object is checked before the world, so an instance without physics in a room without a
  // world gets the object message.
  if (!self || !self->physics) return Physics_Report(PHYSICS_NO_OBJECT), nullptr;
  if (needWorld && !Physics_CurrentWorld()) return Physics_Report(PHYSICS_NO_WORLD), nullptr;
  return self->physics;
}

// The values are template arguments of F_Push. K is a constant in each instantiation, so just one
// of the four calls can run there.
enum Push { FORCE, IMPULSE, LOCAL_FORCE, LOCAL_IMPULSE };
template <Push K>
BUILTIN(F_Push) {
  const PhysicsArgs p{argc, args};
  CPhysicsObject* o = Body(self, true);
  if (!o) return;
  CPhysicsWorld* w = Physics_CurrentWorld();
  // The point is converted to metres but the vector is passed as given: at a scale of 0.25, point
  // (100, 40) becomes (25, 10) while a vector (3, 4) stays (3, 4).
  const float x = p.M(0, w), y = p.M(1, w), vx = p.F(2), vy = p.F(3);
  if (K == FORCE) o->ApplyForce(x, y, vx, vy);
  if (K == IMPULSE) o->ApplyImpulse(x, y, vx, vy);
  if (K == LOCAL_FORCE) o->ApplyLocalForce(x, y, vx, vy);
  if (K == LOCAL_IMPULSE) o->ApplyLocalImpulse(x, y, vx, vy);
}

BUILTIN(F_Torque) {
  // No length is converted here, so the call does not ask for a current world.
  if (CPhysicsObject* o = Body(self, false)) o->ApplyTorque(PhysicsArgs{argc, args}.F(0));
}

BUILTIN(F_AngularImpulse) {
  if (CPhysicsObject* o = Body(self, true)) o->ApplyAngularImpulse(PhysicsArgs{argc, args}.F(0));
}

BUILTIN(F_Mass) {
  const PhysicsArgs p{argc, args};
  CPhysicsObject* o = Body(self, true);
  if (!o) return;
  CPhysicsWorld* w = Physics_CurrentWorld();
  // Arguments 1 and 2 are lengths and are scaled; 0 and 3 go through unchanged.
  o->SetMassProperties(p.F(0), p.M(1, w), p.M(2, w), p.F(3));
}

// The getter is a pointer to member given as a template argument, so one body serves friction,
// density and restitution.
template <float (CPhysicsObject::*Get)(int32_t) const>
BUILTIN(F_Get) {
  // Without a physics object the answer stays -1. Argument 0 is the fixture number, rounded.
  Value_SetReal(result, -1);
  CPhysicsObject* o = Body(self, false);
  if (!o) return;
  Value_SetReal(result, (o->*Get)(PhysicsArgs{argc, args}.I(0)));
}

template <void (CPhysicsObject::*Set)(int32_t, float)>
BUILTIN(F_Set) {
  // The answer is 0 whether or not the value could be set.
  Value_SetReal(result, 0);
  CPhysicsObject* o = Body(self, false);
  if (!o) return;
  const PhysicsArgs p{argc, args};
  (o->*Set)(p.I(0), p.F(1));
}

BUILTIN(F_RemoveFixture) {
  // The answer stays -1 when no instance was handled.
  Value_SetReal(result, -1);
  if (!Physics_CurrentWorld())
    return Physics_Report("Cannot bind a fixture if no physics world exists for the current room");
  const PhysicsArgs p{argc, args};
  int32_t target = p.I(0);
  const int32_t number = p.I(1);
  if (target == -1 && self) target = self->id;
  auto remove = [&](CObjInstance* i) {
    // Each handled instance overwrites the answer, so the last one decides: a removal that works
    // on the first instance (1) and fails on the second (0) answers 0.
    if (i->Live() && i->physics) Value_SetReal(result, i->physics->RemoveFixture(number) ? 1 : 0);
  };
  if (target == -3) {
    for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next) remove(i);
    return;
  }
  // Ids from INSTANCE_ID_FIRST up name one instance; lower numbers are taken as object indexes,
  // and an unknown object ends without a message.
  if (target >= INSTANCE_ID_FIRST) {
    CObjInstance* i = Instance_Find(target);
    if (!i) return Physics_Report("  is not valid.");
    if (i->physics) Value_SetReal(result, i->physics->RemoveFixture(number) ? 1 : 0);
    return;
  }
  CGameObject* o = Object_Get(target);
  if (!o) return;
  for (int32_t k = 0; k < o->m_instancesRecursive.Count(); ++k) {
    CObjInstance* i = o->m_instancesRecursive.At(k);
    if (!i) break;
    remove(i);
  }
}

}  // namespace

void Function_Physics_RegisterBody() {
  static const BuiltinEntry entries[] = {
      {"physics_apply_force", F_Push<FORCE>, 4},
      {"physics_apply_impulse", F_Push<IMPULSE>, 4},
      {"physics_apply_angular_impulse", F_AngularImpulse, 1},
      {"physics_apply_local_force", F_Push<LOCAL_FORCE>, 4},
      {"physics_apply_local_impulse", F_Push<LOCAL_IMPULSE>, 4},
      {"physics_apply_torque", F_Torque, 1},
      {"physics_mass_properties", F_Mass, 4},
  };
  Code_Function_AddAll(entries);
}

// This list is separate from the one above because the two debug entries are registered between
// them.
void Function_Physics_RegisterBodyFixtures() {
  static const BuiltinEntry entries[] = {
      {"physics_remove_fixture", F_RemoveFixture, 2},
      {"physics_get_friction", F_Get<&CPhysicsObject::GetFriction>, 1},
      {"physics_get_density", F_Get<&CPhysicsObject::GetDensity>, 1},
      {"physics_get_restitution", F_Get<&CPhysicsObject::GetRestitution>, 1},
      {"physics_set_friction", F_Set<&CPhysicsObject::SetFriction>, 2},
      {"physics_set_density", F_Set<&CPhysicsObject::SetDensity>, 2},
      {"physics_set_restitution", F_Set<&CPhysicsObject::SetRestitution>, 2},
  };
  Code_Function_AddAll(entries);
}
