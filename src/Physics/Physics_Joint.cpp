// Joint records, the nine creation methods and the value codes. The rope
// is a distance joint with a lower limit of 0 and its maximum as the upper
// one; springs are kept as frequency and damping ratio in the record and
// turned into the library's stiffness and damping for the bodies' masses.
#include "Physics/Physics_Joint.h"

#include <cstdlib>
#include <vector>

#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Platform/Platform_Hash.h"

namespace {

// Each creation method checks the bodies, wakes them, fills a library definition and passes it on
// to PhysicsJoint_Create, which makes the library joint and then a record filed by id. The record
// points at the joint and the joint's user data points back, so either leads to the other. Failure
// gives -1 and leaves no record. Deletion runs the other way and must take gears before the joints
// they couple, while PhysicsJoint_DeleteWorld drops a world's records alone.
struct State {
  int32_t lastId = 0;  // the last id given
};
State s;

Hash<CPhysicsJoint>& Table() {
  static Hash<CPhysicsJoint>* table = [] {
    auto* t = new Hash<CPhysicsJoint>(512);
    std::atexit([] { PhysicsJoint_FreeAll(); });
    return t;
  }();
  return *table;
}

// Copies the record pointers before calling fn, because fn may take entries out of the table and
// that would break a walk along the buckets. fn may free the record it is given but no other, as
// the copy would still hold the freed pointer.
template <class Fn>
void ForEachRecord(Fn fn) {
  std::vector<CPhysicsJoint*> all;
  Hash<CPhysicsJoint>& t = Table();
  for (int b = 0; b < t.BucketCount(); ++b)
    for (HashNode<CPhysicsJoint>* n = t.Bucket(b).head; n; n = n->next)
      if (n->value) all.push_back(n->value);
  for (CPhysicsJoint* j : all) fn(j);
}

void Wake(b2Body* a, b2Body* b) {
  a->SetAwake(true);
  b->SetAwake(true);
}

// Turns a refused creation into -1. The frequency and ratio are kept in the record because the
// library joint holds only the stiffness and damping worked out from them.
int32_t Make(CPhysicsWorld* w, const b2JointDef& def, PhysicsJointKind kind, float frequency = 0,
             float ratio = 0) {
  CPhysicsJoint* r = PhysicsJoint_Create(w, def, kind);
  if (!r) return -1;
  r->frequency = frequency;
  r->dampingRatio = ratio;
  return r->id;
}

bool ValidSpring(float frequency, float ratio) {
  // Physics_Refuse returns false, so a bad spring is reported and the whole expression is still
  // false.
  return (Physics_ValidAmount(frequency) && frequency >= 0 && Physics_ValidAmount(ratio) && ratio >= 0) ||
         Physics_Refuse("frequencyHz >= 0 && dampingRatio >= 0");
}

// Both objects need a live body in the same world. A failure here is silent, unlike the refusals
// that go through Physics_Refuse.
bool Bodies(CPhysicsObject* a, CPhysicsObject* b) {
  return a && b && a->body && b->body && a->world == b->world;
}

}  // namespace

CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind) {
  // Made before the record, so a refused joint uses up no id.
  b2Joint* joint = PA_CreateJoint(world->world, def);
  if (!joint) return nullptr;
  auto* r = new CPhysicsJoint{world, joint, ++s.lastId, kind};
  // PhysicsJoint_FindByJoint reads this back; the debug drawing relies on it to tell a rope from a
  // plain distance joint.
  joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(r);
  Table().Insert(r->id, r);
  return r;
}

CPhysicsJoint* PhysicsJoint_Find(int32_t id) { return Table().Find(id); }

CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint) {
  // The user data is trusted to be a record's address or 0, so nothing else may be stored there.
  return joint ? reinterpret_cast<CPhysicsJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer) : nullptr;
}

bool PhysicsJoint_Delete(int32_t id) {
  CPhysicsJoint* r = Table().Find(id);
  if (!r) return false;
  // The library needs a gear joint gone before the joints it couples.
  if (r->kind != PHYJOINT_GEAR)
    ForEachRecord([&](CPhysicsJoint* g) {
      // The nested call goes one level deep at most, since a gear skips this search. It frees only
      // the record it was handed, as ForEachRecord requires.
      if (g->kind == PHYJOINT_GEAR && (g->coupled[0] == r->joint || g->coupled[1] == r->joint))
        PhysicsJoint_Delete(g->id);
    });
  // The record goes only after the library has let go of the joint. On a refusal it stays in the
  // table, though gears coupled to it are already gone.
  if (!PA_DestroyJoint(r->world->world, r->joint)) return false;
  Table().Delete(id, HASH_KEEP);
  delete r;
  return true;
}

// Frees the records and leaves the library's joints alone, since a b2World frees its own joints
// when destroyed. The world pointer is only compared, never followed.
void PhysicsJoint_DeleteWorld(CPhysicsWorld* world) {
  ForEachRecord([&](CPhysicsJoint* r) {
    if (r->world != world) return;
    Table().Delete(r->id, HASH_KEEP);
    delete r;
  });
}

void PhysicsJoint_FreeAll() { Table().Clear(HASH_DELETE); }
void PhysicsJoint_ResetIds() { s = {}; }

// ---- creation ---------------------------------------------------------------

int32_t PhysicsJoint_CreateDistance(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x1, float y1,
                                    float x2, float y2, bool collide) {
  if (!Bodies(a, b)) return -1;
  Wake(a->body, b->body);
  b2DistanceJointDef d;
  // Takes world points and sets the length to their present distance: anchors at (0,0) and (3,4)
  // give a joint of 5 metres.
  d.Initialize(a->body, b->body, b2Vec2(x1, y1), b2Vec2(x2, y2));
  d.collideConnected = collide;
  return Make(w, d, PHYJOINT_DISTANCE);
}

int32_t PhysicsJoint_CreateRope(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x1, float y1,
                                float x2, float y2, float maxLength, bool collide) {
  if (!Bodies(a, b)) return -1;
  Wake(a->body, b->body);
  b2DistanceJointDef d;
  d.bodyA = a->body;
  d.bodyB = b->body;
  // Initialize is not used because it would take the length from the present distance; the anchors
  // therefore have to be turned into body coordinates here.
  d.localAnchorA = a->body->GetLocalPoint(b2Vec2(x1, y1));
  d.localAnchorB = b->body->GetLocalPoint(b2Vec2(x2, y2));
  // With the lower limit below the upper one and no stiffness set, the library enforces only the
  // limits: a maximum of 5 lets the anchors be anywhere from 0 to 5 metres apart.
  d.minLength = 0;
  d.maxLength = maxLength;
  d.length = maxLength;
  d.collideConnected = collide;
  return Make(w, d, PHYJOINT_ROPE);
}

int32_t PhysicsJoint_CreateRevolute(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                    float lower, float upper, bool limit, float maxTorque, float speed, bool motor,
                                    bool collide) {
  if (!Bodies(a, b)) return -1;
  Wake(a->body, b->body);
  b2RevoluteJointDef d;
  // Stores the bodies' present angle difference as the reference, so the limits below are measured
  // from the pose at creation.
  d.Initialize(a->body, b->body, b2Vec2(x, y));
  d.lowerAngle = lower;
  d.upperAngle = upper;
  d.enableLimit = limit;
  d.maxMotorTorque = maxTorque;
  d.motorSpeed = speed;
  d.enableMotor = motor;
  d.collideConnected = collide;
  return Make(w, d, PHYJOINT_REVOLUTE);
}

int32_t PhysicsJoint_CreatePrismatic(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                     float ax, float ay, float lower, float upper, bool limit, float maxForce,
                                     float speed, bool motor, bool collide) {
  if (!Bodies(a, b)) return -1;
  Wake(a->body, b->body);
  b2PrismaticJointDef d;
  // Both bodies get the same world point as anchor, so the translation is 0 at creation and the
  // limits count from there along the axis.
  d.Initialize(a->body, b->body, b2Vec2(x, y), b2Vec2(ax, ay));
  d.lowerTranslation = lower;
  d.upperTranslation = upper;
  d.enableLimit = limit;
  d.maxMotorForce = maxForce;
  d.motorSpeed = speed;
  d.enableMotor = motor;
  d.collideConnected = collide;
  return Make(w, d, PHYJOINT_PRISMATIC);
}

int32_t PhysicsJoint_CreatePulley(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float g1x, float g1y,
                                  float g2x, float g2y, float l1x, float l1y, float l2x, float l2y, float ratio,
                                  bool collide) {
  if (!Bodies(a, b)) return -1;
  // Initialize itself asserts the ratio.
  if (!(ratio > b2_epsilon) || !Physics_ValidAmount(ratio)) return Physics_Refuse("ratio > b2_epsilon"), -1;
  // These are offsets in each body's own coordinates, checked before GetWorldPoint works with
  // them; the ground anchors are world points.
  if (!Physics_ValidPoint(b2Vec2(l1x, l1y)) || !Physics_ValidPoint(b2Vec2(l2x, l2y)))
    return Physics_Refuse("b2IsValid(anchor)"), -1;
  Wake(a->body, b->body);
  b2PulleyJointDef d;
  // The library keeps lengthA + ratio * lengthB constant, taking both lengths from the present
  // positions. With ratio 2 and lengths 3 and 4 the sum is 11, so letting side A out to 5 pulls
  // side B in to 3.
  d.Initialize(a->body, b->body, b2Vec2(g1x, g1y), b2Vec2(g2x, g2y), a->body->GetWorldPoint(b2Vec2(l1x, l1y)),
               b->body->GetWorldPoint(b2Vec2(l2x, l2y)), ratio);
  d.collideConnected = collide;
  return Make(w, d, PHYJOINT_PULLEY);
}

int32_t PhysicsJoint_CreateWheel(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                 float ax, float ay, bool motor, float maxTorque, float speed, float frequency,
                                 float damping, bool collide) {
  if (!Bodies(a, b) || !ValidSpring(frequency, damping)) return -1;
  Wake(a->body, b->body);
  b2WheelJointDef d;
  d.Initialize(a->body, b->body, b2Vec2(x, y), b2Vec2(ax, ay));
  d.enableMotor = motor;
  d.maxMotorTorque = maxTorque;
  d.motorSpeed = speed;
  // The result depends on the bodies' masses at this moment. Two masses of 2 act as 1, so 1 Hz
  // gives a stiffness of about 39.5, and a ratio of 0.5 a damping of about 6.28. A later change of
  // mass does not update them by itself.
  b2LinearStiffness(d.stiffness, d.damping, frequency, damping, a->body, b->body);
  d.collideConnected = collide;
  return Make(w, d, PHYJOINT_WHEEL, frequency, damping);
}

int32_t PhysicsJoint_CreateWeld(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                float referenceDegrees, float frequency, float damping, bool collide) {
  if (!Bodies(a, b) || !ValidSpring(frequency, damping)) return -1;
  Wake(a->body, b->body);
  b2WeldJointDef d;
  d.Initialize(a->body, b->body, b2Vec2(x, y));
  // Replaces the angle Initialize took from the bodies, so it must come after that call. The sign
  // is flipped as degrees become radians: 90 gives about -1.571.
  d.referenceAngle = float(-double(referenceDegrees) * PHYSICS_PI / 180.0);
  // The angular version works from rotational inertia instead of mass. A frequency of 0 gives no
  // stiffness, which the library treats as a rigid weld.
  b2AngularStiffness(d.stiffness, d.damping, frequency, damping, a->body, b->body);
  d.collideConnected = collide;
  return Make(w, d, PHYJOINT_WELD, frequency, damping);
}

int32_t PhysicsJoint_CreateFriction(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                    float maxForce, float maxTorque, bool collide) {
  if (!Bodies(a, b)) return -1;
  Wake(a->body, b->body);
  b2FrictionJointDef d;
  d.Initialize(a->body, b->body, b2Vec2(x, y));
  d.maxForce = maxForce;
  d.maxTorque = maxTorque;
  d.collideConnected = collide;
  return Make(w, d, PHYJOINT_FRICTION);
}

int32_t PhysicsJoint_CreateGear(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* j1,
                                CPhysicsJoint* j2, float ratio) {
  // The library can gear only these two kinds. Both records are read straight away, so j1 and j2
  // must not be null.
  auto couplable = [](const CPhysicsJoint* j) { return j->kind == PHYJOINT_REVOLUTE || j->kind == PHYJOINT_PRISMATIC; };
  if (!couplable(j1) || !couplable(j2)) return -1;
  if (!Bodies(a, b) || j1->world != w || j2->world != w) return -1;
  if (j1 == j2) return Physics_Refuse("joint1 != joint2"), -1;
  Wake(a->body, b->body);
  b2GearJointDef d;
  d.bodyA = a->body;
  d.bodyB = b->body;
  d.joint1 = j1->joint;
  d.joint2 = j2->joint;
  d.ratio = ratio;
  d.collideConnected = false;
  // Calls PhysicsJoint_Create directly instead of Make because the record itself is needed for the
  // two lines below.
  CPhysicsJoint* r = PhysicsJoint_Create(w, d, PHYJOINT_GEAR);
  if (!r) return -1;
  // PhysicsJoint_Delete searches these pointers to find the gears that must go first; without them
  // a coupled joint could be destroyed while its gear still refers to it.
  r->coupled[0] = j1->joint;
  r->coupled[1] = j2->joint;
  return r->id;
}
