// The joint built-ins: the nine creation routines, motors and values, and
// deletion.
#include <cstdio>

#include "Code/Code_Function.h"
#include "Function/Function_Physics_Args.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"

namespace {

// The two negative codes must be tested first, because they would otherwise be looked up as object
// indexes. An object stands for the first entry of its instance list alone, and one without
// instances gives null.
CObjInstance* Resolve(int32_t r, CObjInstance* self, CObjInstance* other) {
  if (r == -1) return self;
  if (r == -2) return other;
  if (r >= INSTANCE_ID_FIRST) return Instance_Find(r);
  CGameObject* o = Object_Get(r);
  if (!o || o->m_instancesRecursive.Count() == 0) return nullptr;
  return o->m_instancesRecursive.At(0);
}

// The common steps of a creation routine: the two instances with bodies in
// the current room's world, or false after the message.
struct JointCall {
  // The name of the built-in, used as the prefix of the message about a missing physics
  // representation.
  const char* name;
  PhysicsArgs p;
  // These three are filled by Begin. A, B and M follow them without a check, so they may be used
  // only after Begin has answered true.
  CObjInstance* a = nullptr;
  CObjInstance* b = nullptr;
  CPhysicsWorld* w = nullptr;

  bool Begin(ScriptValue* result, CObjInstance* self, CObjInstance* other, bool gear = false) {
    // Every failure below leaves -1 as the script's answer; a creation routine overwrites it once
    // the joint call returns.
    Value_SetReal(result, -1);
    char text[256];
    // Arguments 0 and 1 name the two instances. The first that cannot be resolved stops the call,
    // and its rounded number is put in the message.
    for (int k = 0; k < 2; ++k) {
      CObjInstance* i = Resolve(p.I(k), self, other);
      if (!i) {
        std::snprintf(text, sizeof text, "Unable to find instance: %d", p.I(k));
        Physics_Report(text);
        return false;
      }
      (k == 0 ? a : b) = i;
    }
    // The world is fetched before the bodies are checked but may still be null, so that a missing
    // body in a room without a world is reported as the missing world.
    w = Physics_CurrentWorld();
    if (!a->physics || !b->physics || !a->physics->body || !b->physics->body) {
      if (!w) return Physics_Report(PHYSICS_NO_WORLD), false;
      std::snprintf(text, sizeof text, "%s: An instance does not have an associated physics representation", name);
      Physics_Report(text);
      return false;
    }
    // Arguments 2 and 3 are joint ids for a gear and lengths or other values elsewhere, so this
    // check runs on request alone.
    if (gear && (!PhysicsJoint_Find(p.I(2)) || !PhysicsJoint_Find(p.I(3))))
      return Physics_Report("A joint does not exist"), false;
    // This catches the case where both bodies exist but the current room has no world.
    if (!w) return Physics_Report(PHYSICS_NO_WORLD), false;
    // Bodies of another room's world cannot be joined here.
    if (a->physics->world != w || b->physics->world != w) return false;
    return true;
  }
  CPhysicsObject* A() const { return a->physics; }
  CPhysicsObject* B() const { return b->physics; }
  float M(int n) const { return p.M(n, w); }
};

BUILTIN(F_Distance) {
  JointCall c{"physics_joint_distance_create", {argc, args}};
  if (!c.Begin(result, self, other)) return;
  // Arguments 2 to 5 are lengths and are scaled: at a scale of 0.25, 100 becomes 25. The last
  // argument is a flag rounded before the test, so 0.5 rounds to 0 and is off, and 0.6 rounds to 1
  // and is on.
  Value_SetReal(result, PhysicsJoint_CreateDistance(c.w, c.A(), c.B(), c.M(2), c.M(3), c.M(4), c.M(5),
                                                    c.p.RoundedFlag(6)));
}

BUILTIN(F_Rope) {
  JointCall c{"physics_joint_rope_create", {argc, args}};
  if (!c.Begin(result, self, other)) return;
  // Five lengths here, arguments 2 to 6, which moves the flag to 7.
  Value_SetReal(result, PhysicsJoint_CreateRope(c.w, c.A(), c.B(), c.M(2), c.M(3), c.M(4), c.M(5), c.M(6),
                                                c.p.RoundedFlag(7)));
}

BUILTIN(F_Revolute) {
  JointCall c{"physics_joint_revolute_create", {argc, args}};
  if (!c.Begin(result, self, other)) return;
  const PhysicsArgs& p = c.p;
  // Arguments 4 and 5 are angles and are converted from degrees; 7 and 8 are neither lengths nor
  // angles here and pass unchanged.
  Value_SetReal(result, PhysicsJoint_CreateRevolute(c.w, c.A(), c.B(), c.M(2), c.M(3), Physics_DegToRad(p.F(4)),
                                                    Physics_DegToRad(p.F(5)), p.RoundedFlag(6), p.F(7), p.F(8),
                                                    p.RoundedFlag(9), p.RoundedFlag(10)));
}

BUILTIN(F_Prismatic) {
  JointCall c{"physics_joint_prismatic_create", {argc, args}};
  if (!c.Begin(result, self, other)) return;
  const PhysicsArgs& p = c.p;
  // The scaled arguments are 2, 3, 6 and 7. The pair 4 and 5 between them is passed as given, so
  // scaling the whole run would alter it.
  Value_SetReal(result, PhysicsJoint_CreatePrismatic(c.w, c.A(), c.B(), c.M(2), c.M(3), p.F(4), p.F(5), c.M(6),
                                                     c.M(7), p.RoundedFlag(8), p.F(9), p.F(10), p.RoundedFlag(11),
                                                     p.RoundedFlag(12)));
}

BUILTIN(F_Pulley) {
  JointCall c{"physics_joint_pulley_create", {argc, args}};
  if (!c.Begin(result, self, other)) return;
  const PhysicsArgs& p = c.p;
  // Scaling stops after argument 5; 6 to 10 are passed as read.
  Value_SetReal(result, PhysicsJoint_CreatePulley(c.w, c.A(), c.B(), c.M(2), c.M(3), c.M(4), c.M(5), p.F(6), p.F(7),
                                                  p.F(8), p.F(9), p.F(10), p.RoundedFlag(11)));
}

BUILTIN(F_Wheel) {
  JointCall c{"physics_joint_wheel_create", {argc, args}};
  if (!c.Begin(result, self, other)) return;
  const PhysicsArgs& p = c.p;
  // Only 2 and 3 are scaled; the other numbers pass unchanged around the flag at 6.
  Value_SetReal(result, PhysicsJoint_CreateWheel(c.w, c.A(), c.B(), c.M(2), c.M(3), p.F(4), p.F(5), p.RoundedFlag(6),
                                                 p.F(7), p.F(8), p.F(9), p.F(10), p.RoundedFlag(11)));
}

BUILTIN(F_Gear) {
  JointCall c{"physics_joint_gear_create", {argc, args}};
  // The true asks Begin to check both joint ids, so the two lookups below find the joints again
  // and do not give null.
  if (!c.Begin(result, self, other, true)) return;
  Value_SetReal(result, PhysicsJoint_CreateGear(c.w, c.A(), c.B(), PhysicsJoint_Find(c.p.I(2)),
                                                PhysicsJoint_Find(c.p.I(3)), c.p.F(4)));
}

BUILTIN(F_Weld) {
  JointCall c{"physics_joint_weld_create", {argc, args}};
  if (!c.Begin(result, self, other)) return;
  const PhysicsArgs& p = c.p;
  // Arguments 4 to 6 are passed as read; unlike in F_Revolute, no degree conversion is done here.
  Value_SetReal(result, PhysicsJoint_CreateWeld(c.w, c.A(), c.B(), c.M(2), c.M(3), p.F(4), p.F(5), p.F(6),
                                                p.RoundedFlag(7)));
}

BUILTIN(F_Friction) {
  JointCall c{"physics_joint_friction_create", {argc, args}};
  if (!c.Begin(result, self, other)) return;
  const PhysicsArgs& p = c.p;
  // Arguments 4 and 5 are not lengths and stay unscaled.
  Value_SetReal(result, PhysicsJoint_CreateFriction(c.w, c.A(), c.B(), c.M(2), c.M(3), p.F(4), p.F(5),
                                                    p.RoundedFlag(6)));
}

// The joint is found by its id alone, so the motor and value routines do not ask for a current
// world.
CPhysicsJoint* JointOrReport(const PhysicsArgs& p) {
  CPhysicsJoint* j = PhysicsJoint_Find(p.I(0));
  if (!j) Physics_Report("A joint does not exist");
  return j;
}

BUILTIN(F_EnableMotor) {
  const PhysicsArgs p{argc, args};
  if (CPhysicsJoint* j = JointOrReport(p)) j->EnableMotor(p.RoundedFlag(1));
}

BUILTIN(F_GetValue) {
  const PhysicsArgs p{argc, args};
  // An unknown joint answers 0, not the -1 of the creation routines.
  Value_SetReal(result, 0);
  if (CPhysicsJoint* j = JointOrReport(p)) Value_SetReal(result, j->GetValue(p.I(1)));
}

BUILTIN(F_SetValue) {
  const PhysicsArgs p{argc, args};
  // Argument 1 selects which value is meant, as in F_GetValue, and argument 2 is the new number.
  if (CPhysicsJoint* j = JointOrReport(p)) j->SetValue(p.I(1), p.F(2));
}

BUILTIN(F_Delete) {
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) return Physics_Report(PHYSICS_NO_WORLD);
  // Deletion goes through the world and therefore needs one. The id is not looked up first, so
  // this routine has no message for an unknown joint.
  w->DeleteJoint(PhysicsArgs{argc, args}.I(0));
}

}  // namespace

// The counts include the two instances: a gear takes 5, from two instances, two joints and one
// number.
void Function_Physics_RegisterJoint() {
  static const BuiltinEntry entries[] = {
      {"physics_joint_distance_create", F_Distance, 7},
      {"physics_joint_rope_create", F_Rope, 8},
      {"physics_joint_revolute_create", F_Revolute, 11},
      {"physics_joint_prismatic_create", F_Prismatic, 13},
      {"physics_joint_pulley_create", F_Pulley, 12},
      {"physics_joint_wheel_create", F_Wheel, 12},
      {"physics_joint_gear_create", F_Gear, 5},
      {"physics_joint_weld_create", F_Weld, 8},
      {"physics_joint_friction_create", F_Friction, 7},
      {"physics_joint_enable_motor", F_EnableMotor, 2},
      {"physics_joint_get_value", F_GetValue, 2},
      {"physics_joint_set_value", F_SetValue, 3},
      {"physics_joint_delete", F_Delete, 1},
  };
  Code_Function_AddAll(entries);
}
