// The fixture built-ins: definitions, their shapes and values, binding to
// instances.
#include <cstdio>
#include <string>

#include "Code/Code_Function.h"
#include "Function/Function_Physics_Args.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Fixture.h"

namespace {

constexpr const char* kNoFixture = "The physics fixture does not exist";

// The fixture id is argument 0 in all callers, so values start at argument 1. The message is given
// here and the caller just stops on null.
CPhysicsFixture* FixtureOrReport(const PhysicsArgs& p) {
  CPhysicsFixture* f = PhysicsFixture_Find(p.I(0));
  if (!f) Physics_Report(kNoFixture);
  return f;
}

// A setter of a definition: found, then set.
template <void (*Set)(CPhysicsFixture*, const PhysicsArgs&)>
BUILTIN(F_Setter) {
  // The setter function is a template argument, so a new setter needs its function and a table
  // row; lookup and message come from here.
  const PhysicsArgs p{argc, args};
  if (CPhysicsFixture* f = FixtureOrReport(p)) Set(f, p);
}

// Takes the id alone and can only turn the flag on; no setter in this table turns it off again.
void SetKinematic(CPhysicsFixture* f, const PhysicsArgs&) { f->kinematic = true; }
void SetAwake(CPhysicsFixture* f, const PhysicsArgs& p) { f->awake = p.Above(1); }
// Values on def and values on the fixture itself, such as the dampings, are stored as read, with
// no range check at this point.
void SetDensity(CPhysicsFixture* f, const PhysicsArgs& p) { f->def->density = p.F(1); }
void SetRestitution(CPhysicsFixture* f, const PhysicsArgs& p) { f->def->restitution = p.F(1); }
void SetFriction(CPhysicsFixture* f, const PhysicsArgs& p) { f->def->friction = p.F(1); }
// The group is cut to its low 16 bits through unsigned types, which keeps the sign of small
// numbers: -3 becomes 65533 and then -3 again, while 70000 wraps to 4464.
void SetGroup(CPhysicsFixture* f, const PhysicsArgs& p) { f->def->filter.groupIndex = int16(uint16(uint32_t(p.I(1)))); }
void SetSensor(CPhysicsFixture* f, const PhysicsArgs& p) { f->def->isSensor = p.Above(1); }
void SetLinearDamping(CPhysicsFixture* f, const PhysicsArgs& p) { f->linearDamping = p.F(1); }
void SetAngularDamping(CPhysicsFixture* f, const PhysicsArgs& p) { f->angularDamping = p.F(1); }
// Polygon and chain carry no lengths, so they go through F_Setter and work without a world. Points
// are lengths, which is why AddPoint goes through F_Shape.
void SetPolygon(CPhysicsFixture* f, const PhysicsArgs&) { f->SetPolygonShape(); }
void SetChain(CPhysicsFixture* f, const PhysicsArgs& p) { f->SetChainShape(p.Above(1)); }

// A shape setter in pixels: needs the world's scale.
template <void (*Set)(CPhysicsFixture*, const PhysicsArgs&, CPhysicsWorld*)>
BUILTIN(F_Shape) {
  const PhysicsArgs p{argc, args};
  // The fixture is looked up before the world, so an unknown id is the fault named when both are
  // absent. The world must exist before Set runs, because M reads its scale.
  CPhysicsFixture* f = FixtureOrReport(p);
  if (!f) return;
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) return Physics_Report(PHYSICS_NO_WORLD);
  Set(f, p, w);
}

// A shape the library cannot take (a box without area, a negative radius,
// a length that is not finite) is refused and the fixture keeps what it
// had; said here, where the values are. A fixture left without any shape
// so binds nothing, with a report that does not end the game.
void ReportRefusedShape(const char* name, const PhysicsArgs& p, int count) {
  // The text repeats the call with the script's own numbers, in pixels and not in the scaled
  // metres. The count includes the id, so fixture 2 with a box of 0 by 5 gives
  // "physics_fixture_set_box_shape(2, 0, 5)" before the explanation.
  std::string text = std::string(name) + "(";
  for (int i = 0; i < count; ++i) {
    // The longest %g text, such as -1.79769e+308, has 13 characters, so it fits with the separator
    // and the closing zero.
    char value[32];
    std::snprintf(value, sizeof value, "%s%g", i ? ", " : "", p.R(i));
    text += value;
  }
  text += "): the shape is not valid and is not set";
  Physics_Report(text.c_str());
}

void SetCircle(CPhysicsFixture* f, const PhysicsArgs& p, CPhysicsWorld* w) {
  // The count 2 covers the id and the radius.
  if (!f->SetCircleShape(p.M(1, w))) ReportRefusedShape("physics_fixture_set_circle_shape", p, 2);
}
void SetBox(CPhysicsFixture* f, const PhysicsArgs& p, CPhysicsWorld* w) {
  if (!f->SetBoxShape(p.M(1, w), p.M(2, w))) ReportRefusedShape("physics_fixture_set_box_shape", p, 3);
}
void SetEdge(CPhysicsFixture* f, const PhysicsArgs& p, CPhysicsWorld* w) {
  if (!f->SetEdgeShape(p.M(1, w), p.M(2, w), p.M(3, w), p.M(4, w)))
    ReportRefusedShape("physics_fixture_set_edge_shape", p, 5);
}
void AddPoint(CPhysicsFixture* f, const PhysicsArgs& p, CPhysicsWorld* w) {
  // One false answer covers several causes, so the message lists all the conditions a point has to
  // meet.
  if (!f->AddPoint(p.M(1, w), p.M(2, w)))
    Physics_Report("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

BUILTIN(F_Create) {
  // The id is widened through an unsigned type, so the script gets a number that is not negative.
  Value_SetReal(result, double(uint32_t(PhysicsFixture_Create()->id)));
}

BUILTIN(F_Delete) {
  // An unknown id gets no message from this routine, unlike in the setters.
  PhysicsFixture_Delete(PhysicsArgs{argc, args}.I(0));
}

}  // namespace

int32_t PhysicsFixture_Bind(int32_t id, int32_t target, CObjInstance* self, float ox, float oy) {
  CPhysicsFixture* f = PhysicsFixture_Find(id);
  if (!f) return Physics_Report(kNoFixture), -1;
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) return Physics_Report("Cannot bind a fixture if no physics world exists for the current room"), -1;
  // After this, self takes the instance id path. Without a self the -1 is left and ends up in the
  // object lookup.
  if (target == -1 && self) target = self->id;
  int32_t result = -1;
  if (target == -3) {
    for (CObjInstance* i = Run_Room->FirstActive(), *next; i; i = next) {
      // The next pointer is read before the bind, so the walk does not depend on the instance's
      // link afterwards.
      next = i->next;
      // Every live instance is bound, but the answer is the number from the last one. With no live
      // instance it stays -1.
      if (i->Live()) result = w->BindFixture(f, i, ox, oy);
    }
    return result;
  }
  if (target >= INSTANCE_ID_FIRST) {
    CObjInstance* i = Instance_Find(target);
    if (!i) return Physics_Report("  is not valid."), -1;
    return w->BindFixture(f, i, ox, oy);
  }
  CGameObject* o = Object_Get(target);
  // An unknown object answers -1 without a message, while an unknown instance id is reported.
  if (!o) return -1;
  for (int32_t k = 0; k < o->m_instancesRecursive.Count(); ++k) {
    CObjInstance* i = o->m_instancesRecursive.At(k);
    // An empty entry ends the walk; instances bound before it keep their fixture.
    if (!i) break;
    if (i->Live()) result = w->BindFixture(f, i, ox, oy);
  }
  return result;
}

namespace {

BUILTIN(F_Bind) {
  const PhysicsArgs p{argc, args};
  Value_SetReal(result, PhysicsFixture_Bind(p.I(0), p.I(1), self, 0, 0));
}

BUILTIN(F_BindExt) {
  const PhysicsArgs p{argc, args};
  // The offsets are handed on as read, with no scaling here; F_Bind is the same call with both at
  // 0.
  Value_SetReal(result, PhysicsFixture_Bind(p.I(0), p.I(1), self, p.F(2), p.F(3)));
}

}  // namespace

void Function_Physics_RegisterFixture() {
  static const BuiltinEntry entries[] = {
      {"physics_fixture_create", F_Create, 0},
      {"physics_fixture_set_kinematic", F_Setter<SetKinematic>, 1},
      {"physics_fixture_set_awake", F_Setter<SetAwake>, 2},
      {"physics_fixture_set_density", F_Setter<SetDensity>, 2},
      {"physics_fixture_set_restitution", F_Setter<SetRestitution>, 2},
      {"physics_fixture_set_friction", F_Setter<SetFriction>, 2},
      {"physics_fixture_set_collision_group", F_Setter<SetGroup>, 2},
      {"physics_fixture_set_sensor", F_Setter<SetSensor>, 2},
      {"physics_fixture_set_linear_damping", F_Setter<SetLinearDamping>, 2},
      {"physics_fixture_set_angular_damping", F_Setter<SetAngularDamping>, 2},
      {"physics_fixture_set_circle_shape", F_Shape<SetCircle>, 2},
      {"physics_fixture_set_box_shape", F_Shape<SetBox>, 3},
      {"physics_fixture_set_edge_shape", F_Shape<SetEdge>, 5},
      {"physics_fixture_set_polygon_shape", F_Setter<SetPolygon>, 1},
      {"physics_fixture_set_chain_shape", F_Setter<SetChain>, 2},
      {"physics_fixture_add_point", F_Shape<AddPoint>, 3},
      {"physics_fixture_bind", F_Bind, 2},
      {"physics_fixture_bind_ext", F_BindExt, 4},
      {"physics_fixture_delete", F_Delete, 1},
  };
  Code_Function_AddAll(entries);
}
