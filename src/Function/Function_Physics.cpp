// The physics world built-ins, the debug drawing and overlap test, and the
// registration of the whole family (98 names, in order).
#include "Function/Function_Physics.h"

#include <cmath>

#include "Code/Code_Function.h"
#include "Function/Function_Physics_Args.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Object.h"

namespace {

// The result is left untouched here. The scale is checked before the room's world is looked at, so
// a refused value neither creates a world nor alters one.
BUILTIN(F_WorldCreate) {
  const PhysicsArgs p{argc, args};
  if (!Run_Room) return Physics_Report("No room is available to create a physics world for");
  const float scale = p.F(0);
  // A scale of 0, below 0 or not a number would put every body at infinity.
  if (!CPhysicsWorld::ValidScale(scale))
    return Physics_Report("physics_world_create: the scale must be a number above 0");
  // A second call keeps the world object and changes its scale and speed in place, so pointers to
  // it, such as the one a physics object holds, stay valid.
  if (CPhysicsWorld* w = Run_Room->m_world) {
    w->scale = scale;
    w->updateSpeed = Run_Room->m_speed;
    return;
  }
  Run_Room->m_world = new CPhysicsWorld(scale, Run_Room->m_speed);
}

// The shared checks of the world setters: the world, or null after the
// message.
CPhysicsWorld* WorldOrReport() {
  // The comma operator runs the report and then yields null, so callers can test the pointer and
  // stop without a message of their own.
  if (!Run_Room) return Physics_Report("No room is available to create a physics world for"), nullptr;
  if (!Run_Room->m_world) return Physics_Report(PHYSICS_NO_WORLD), nullptr;
  return Run_Room->m_world;
}

BUILTIN(F_WorldGravity) {
  const PhysicsArgs p{argc, args};
  if (CPhysicsWorld* w = WorldOrReport()) w->SetGravity(p.F(0), p.F(1));
}

BUILTIN(F_WorldUpdateSpeed) {
  const PhysicsArgs p{argc, args};
  if (CPhysicsWorld* w = WorldOrReport()) w->updateSpeed = p.I(0);
}

BUILTIN(F_WorldUpdateIterations) {
  const PhysicsArgs p{argc, args};
  // The count is rounded with halves to even, so 2.5 gives 2 and 3.5 gives 4.
  if (CPhysicsWorld* w = WorldOrReport()) w->iterations = p.I(0);
}

BUILTIN(F_PauseEnable) {
  const PhysicsArgs p{argc, args};
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) return Physics_Report("physics_pause_enable() The current room does not have a physics world representation");
  // The flag is tested on the unrounded number: 0.5 resumes the world and 0.6 pauses it.
  w->paused = p.Above(0);
}

BUILTIN(F_WorldDrawDebug) {
  const PhysicsArgs p{argc, args};
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) return Physics_Report(PHYSICS_NO_WORLD);
  // The mask keeps the low 32 bits as a pattern, so 2147483648 arrives as bit 31 set and not as a
  // number out of range.
  w->DrawDebug(p.Mask(0));
}

BUILTIN(F_DrawDebug) {
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) return Physics_Report(PHYSICS_NO_WORLD);
  // The factor is the inverse of the scale, from metres back to pixels: a scale of 0.25 passes 4.
  // An instance without a physics object draws nothing and gives no message.
  if (self && self->physics) self->physics->DrawDebug(float(1.0 / double(w->scale)));
}

BUILTIN(F_TestOverlap) {
  const PhysicsArgs p{argc, args};
  // The answer is 0 before the checks, so an early return reads as no overlap.
  Value_SetReal(result, 0);
  if (!self || !self->physics) return Physics_Report(PHYSICS_NO_OBJECT);
  int32_t obj = p.I(3);
  // Self is turned into its instance id and then takes the single-instance path at the end.
  if (obj == -1) obj = self->id;
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) return Physics_Report(PHYSICS_NO_WORLD);
  const float x = p.M(0, w), y = p.M(1, w);
  const float angle = Physics_DegToRad(p.F(2));
  auto test = [&](CObjInstance* i) { return w->TestOverlap(self, i, x, y, angle); };
  if (obj == -3) {
    // Run_Room cannot be null here, because a world was found through it. The first hit ends the
    // walk.
    for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next)
      if (i->Live() && test(i)) return Value_SetReal(result, 1);
    return;
  }
  if (obj < INSTANCE_ID_FIRST) {
    CGameObject* o = Object_Get(obj);
    if (!o) return;
    for (int32_t k = 0; k < o->m_instancesRecursive.Count(); ++k) {
      CObjInstance* i = o->m_instancesRecursive.At(k);
      // An empty entry ends the list walk and is not skipped.
      if (!i) break;
      if (i->Live() && test(i)) return Value_SetReal(result, 1);
    }
    return;
  }
  CObjInstance* i = Instance_Find(obj);
  if (!i) return Physics_Report("physics_test_overlap:   is not valid.");
  Value_SetReal(result, test(i) ? 1 : 0);
}

}  // namespace

// The order of these calls is the order of the names: 6 world, 19 fixture, 7 body, 2 debug, 7 body
// fixture, 13 joint and 44 particle entries make the 98. Moving a call changes the position of the
// names behind it.
void Function_Physics_Register() {
  static const BuiltinEntry world[] = {
      {"physics_world_create", F_WorldCreate, 1},
      {"physics_world_gravity", F_WorldGravity, 2},
      {"physics_world_update_speed", F_WorldUpdateSpeed, 1},
      {"physics_world_update_iterations", F_WorldUpdateIterations, 1},
      {"physics_world_draw_debug", F_WorldDrawDebug, 1},
      {"physics_pause_enable", F_PauseEnable, 1},
  };
  Code_Function_AddAll(world);
  Function_Physics_RegisterFixture();
  Function_Physics_RegisterBody();
  static const BuiltinEntry debug[] = {
      {"physics_draw_debug", F_DrawDebug, 0},
      {"physics_test_overlap", F_TestOverlap, 4},
  };
  Code_Function_AddAll(debug);
  Function_Physics_RegisterBodyFixtures();
  Function_Physics_RegisterJoint();
  Function_Physics_RegisterParticle();
}
