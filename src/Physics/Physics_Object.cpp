// The physics object of an instance: its body, offset, previous position,
// category and numbered fixtures. Every library call goes through the
// adapter.
#include "Physics/Physics_Object.h"

#include <cmath>

#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_World.h"

// Ties one library body to its instance and passes changes to it through the adapter. The
// constructor needs a real body, as it reads the position at once to seed the previous one.
// Fixtures are reached by number through the map, and the friction, density and restitution
// getters answer 0 for a number not found. Destroy sets the body to null, after which the movers
// and forces do nothing.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* w, b2Body* b, int32_t cat, float ox, float oy)
    : world(w), body(b), offsetX(ox), offsetY(oy), category(cat) {
  previousX = b->GetPosition().x;
  previousY = b->GetPosition().y;
}

// Empties only the map; the body stays in its world unless Destroy ran before.
CPhysicsObject::~CPhysicsObject() { fixtures.Clear(HASH_KEEP); }

// Uses up a number even when the fixture is not on this body. If the first fixture gets 0 and a
// foreign one gets 1, RemoveFixture(1) returns false.
int32_t CPhysicsObject::AddFixture(b2Fixture* fixture) {
  const int32_t number = nextFixture++;
  for (b2Fixture* f = body ? body->GetFixtureList() : nullptr; f; f = f->GetNext())
    if (f == fixture) {
      fixtures.Insert(number, fixture);
      break;
    }
  return number;
}

b2Fixture* CPhysicsObject::FindFixture(int32_t number) const { return fixtures.Find(number); }

bool CPhysicsObject::RemoveFixture(int32_t number) {
  HashNode<b2Fixture>* node = fixtures.FindNode(number);
  if (!node || !node->value || !body) return false;
  b2Fixture* f = node->value;
  // Destroying a fixture can leave a body whose mass the library cannot
  // use; the adapter refuses that and the fixture stays.
  world->contacts.ForgetFixture(f);
  if (!PA_DestroyFixture(body, f)) return false;
  // Only after the library fixture is gone, so a refused removal keeps its number usable.
  fixtures.RemoveNode(node, HASH_KEEP);
  return true;
}

float CPhysicsObject::GetFriction(int32_t n) const {
  const b2Fixture* f = FindFixture(n);
  return f ? f->GetFriction() : 0.0f;
}
float CPhysicsObject::GetDensity(int32_t n) const {
  const b2Fixture* f = FindFixture(n);
  return f ? f->GetDensity() : 0.0f;
}
float CPhysicsObject::GetRestitution(int32_t n) const {
  const b2Fixture* f = FindFixture(n);
  return f ? f->GetRestitution() : 0.0f;
}
void CPhysicsObject::SetFriction(int32_t n, float v) {
  if (b2Fixture* f = FindFixture(n)) PA_SetFriction(f, v);
}
void CPhysicsObject::SetDensity(int32_t n, float v) {
  if (b2Fixture* f = FindFixture(n)) PA_SetDensity(f, v);
}
void CPhysicsObject::SetRestitution(int32_t n, float v) {
  if (b2Fixture* f = FindFixture(n)) PA_SetRestitution(f, v);
}

void CPhysicsObject::SetPosition(float x, float y) {
  if (!body) return;
  PA_SetTransform(body, b2Vec2(x, y), body->GetAngle());
  // Moving a body does not wake it in the library, so a sleeping one would otherwise stay at rest
  // in its new place.
  body->SetAwake(true);
}

void CPhysicsObject::SetAngle(float degrees) {
  if (!body) return;
  PA_SetTransform(body, body->GetPosition(), Physics_DegToRad(degrees));
  body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
  if (!body) return;
  const float d = float(double(vx) * vx + double(vy) * vy);
  // The library ignores velocity on a static body, so the type must change first. A velocity of
  // (3, 4) gives 25 and converts it; (0, 0) leaves it static.
  if (d > 0 && body->GetType() == b2_staticBody) PA_SetType(body, b2_kinematicBody);
  PA_SetLinearVelocity(body, b2Vec2(vx, vy));
  body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
  if (!body) return;
  PA_SetAngularVelocity(body, Physics_DegToRad(degreesPerSecond));
  body->SetAwake(true);
}

void CPhysicsObject::ApplyForce(float x, float y, float fx, float fy) {
  // Point and force are in world coordinates, and their order is swapped for the adapter.
  if (body) PA_ApplyForce(body, b2Vec2(fx, fy), b2Vec2(x, y));
}
void CPhysicsObject::ApplyImpulse(float x, float y, float ix, float iy) {
  if (body) PA_ApplyLinearImpulse(body, b2Vec2(ix, iy), b2Vec2(x, y));
}
void CPhysicsObject::ApplyLocalForce(float x, float y, float fx, float fy) {
  if (!body || !Physics_ValidPoint(b2Vec2(x, y)) || !Physics_ValidAmount(fx) || !Physics_ValidAmount(fy)) return;
  // The force is only rotated, while the point is rotated and moved. With the body at (10, 0)
  // turned 90 degrees, force (1, 0) becomes (0, 1) and point (1, 0) becomes (10, 1).
  PA_ApplyForce(body, body->GetWorldVector(b2Vec2(fx, fy)), body->GetWorldPoint(b2Vec2(x, y)));
}
void CPhysicsObject::ApplyLocalImpulse(float x, float y, float ix, float iy) {
  if (!body || !Physics_ValidPoint(b2Vec2(x, y)) || !Physics_ValidAmount(ix) || !Physics_ValidAmount(iy)) return;
  PA_ApplyLinearImpulse(body, body->GetWorldVector(b2Vec2(ix, iy)), body->GetWorldPoint(b2Vec2(x, y)));
}
void CPhysicsObject::ApplyTorque(float torque) {
  if (body) PA_ApplyTorque(body, torque);
}
void CPhysicsObject::ApplyAngularImpulse(float impulse) {
  if (body) PA_ApplyAngularImpulse(body, impulse);
}

void CPhysicsObject::SetMassProperties(float mass, float cx, float cy, float inertia) {
  if (!body) return;
  b2MassData md;
  md.mass = mass;
  md.center.Set(cx, cy);
  // The inertia is about the body's origin, not its centre of mass: mass 2 centred at (1, 0) with
  // inertia 5 leaves 3 about the centre.
  md.I = inertia;
  PA_SetMassData(body, md);
}

// Joints go before the body because the library would delete them along with it, leaving their
// records with dead pointers. A second call finds no body and only clears the map.
void CPhysicsObject::Destroy() {
  if (body && world) {
    // Each deletion unlinks the joint from the list, so the walk starts
    // again from its head (a joint could stand in it twice).
    while (b2JointEdge* edge = body->GetJointList()) {
      CPhysicsJoint* record = PhysicsJoint_FindByJoint(edge->joint);
      // Stops when nothing was deleted, as the same edge would come up again forever.
      if (!record || !PhysicsJoint_Delete(record->id)) break;
    }
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) world->contacts.ForgetFixture(f);
    // A body that cannot go now (never outside a step) forgets its instance.
    if (!PA_DestroyBody(world->world, body)) body->GetUserData().pointer = 0;
  }
  body = nullptr;
  fixtures.Clear(HASH_KEEP);
}
