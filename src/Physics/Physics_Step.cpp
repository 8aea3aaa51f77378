// The world's step: paths, sub-steps, instances put back on their bodies,
// and the contacts of the sub-steps raised as collision events.
#include <cmath>
#include <cstring>
#include <utility>

#include "Base/Base_Profile.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

// Gives null for a body without user data, so callers test the result. The const_cast is there
// because GetUserData is not a const method of b2Body.
CObjInstance* InstOf(const b2Body* b) {
  return reinterpret_cast<CObjInstance*>(const_cast<b2Body*>(b)->GetUserData().pointer);
}

// The stack's first capacity, and the least it grows by.
constexpr int32_t kStackGrowth = 10;

}  // namespace

// ---- the contact stack ----------------------------------------------------

void PhysicsContactStack::Init() {
  // The slot table is left to the first Push, so a world without contacts does not allocate one.
  entries = static_cast<PhysicsContact*>(MEM_ALLOC(sizeof(PhysicsContact) * kStackGrowth));
  count = 0;
  capacity = kStackGrowth;
}

// The pointers are cleared as well, so a second call does nothing.
void PhysicsContactStack::Free() {
  if (entries) MemoryManager_Free(entries);
  if (slots) MemoryManager_Free(slots);
  entries = nullptr;
  slots = nullptr;
  count = capacity = 0;
  slotMask = 0;
}

// The slot of a pair (either order): its entry's index, or -1 where a new
// entry would go.
int32_t* PhysicsContactStack::Slot(const b2Fixture* a, const b2Fixture* b) {
  // Ordering the two pointers first makes both orders of a pair hash alike. The comparison below
  // still tries both, since entries keep the order of their contact.
  if (a > b) std::swap(a, b);
  uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(a)) * 0x9E3779B97F4A7C15ull ^
               uint64_t(reinterpret_cast<uintptr_t>(b)) * 0xC2B2AE3D27D4EB4Full;
  // Steps to the next slot on a clash and wraps with the mask. The search ends because Push keeps
  // at least half of the table empty.
  for (uint32_t i = uint32_t(h >> 32) & slotMask;; i = (i + 1) & slotMask) {
    int32_t& s = slots[i];
    if (s < 0) return &s;
    const PhysicsContact& e = entries[s];
    if ((e.fixtureA == a && e.fixtureB == b) || (e.fixtureA == b && e.fixtureB == a)) return &s;
  }
}

// Builds the table anew from the entries. slotCount must be a power of two, or slotMask would not
// reach every slot.
void PhysicsContactStack::Reindex(uint32_t slotCount) {
  if (slots) MemoryManager_Free(slots);
  slots = static_cast<int32_t*>(MEM_ALLOC_NOCLEAR(sizeof(int32_t) * slotCount));
  // Bytes of 0xFF make each int32_t -1, the mark of an empty slot.
  std::memset(slots, 0xFF, sizeof(int32_t) * slotCount);
  slotMask = slotCount - 1;
  // Entries with a forgotten fixture can no longer be looked up, so they get no slot.
  for (int32_t i = 0; i < count; ++i)
    if (entries[i].fixtureA && entries[i].fixtureB) *Slot(entries[i].fixtureA, entries[i].fixtureB) = i;
}

// Keeps one entry per fixture pair over all sub-steps of an update. A pair met again adds its
// manifold to that entry, so it raises one round of collision events however many sub-steps it
// touched in.
void PhysicsContactStack::Push(b2Contact* contact) {
  b2WorldManifold wm;
  contact->GetWorldManifold(&wm);
  b2Fixture* a = contact->GetFixtureA();
  b2Fixture* b = contact->GetFixtureB();
  // Grown before the lookup, because Reindex would invalidate a slot pointer already taken. The
  // table starts at 64; with 32 entries present, 33 * 2 = 66 exceeds it and it doubles to 128.
  if (!slots || uint32_t(count + 1) * 2 > slotMask + 1) Reindex(slots ? (slotMask + 1) * 2 : 64);
  int32_t* slot = Slot(a, b);
  // Tells Pop that the table holds entries and must be emptied.
  indexed = true;
  if (*slot >= 0) {
    AddManifold(&entries[*slot], *contact->GetManifold(), wm);
    return;
  }
  *slot = count;
  // The capacity runs 10, 20, 30, 45. Slots hold indices rather than pointers, so moving the block
  // leaves them valid.
  if (count == capacity) {
    // Grown by half (at least 10 entries): a pile of thousands of bodies
    // would otherwise copy the block again every ten contacts.
    const int32_t grow = capacity / 2 > kStackGrowth ? capacity / 2 : kStackGrowth;
    auto* grown = static_cast<PhysicsContact*>(MEM_ALLOC_NOCLEAR(sizeof(PhysicsContact) * size_t(capacity + grow)));
    std::memcpy(grown, entries, sizeof(PhysicsContact) * size_t(capacity));
    MemoryManager_Free(entries);
    entries = grown;
    capacity += grow;
  }
  // The memory may be uncleared, so every field that is read later is set here. Manifolds from
  // manifoldCount on hold nothing meaningful.
  PhysicsContact& e = entries[count++];
  e.manifoldCount = 1;
  e.fixtureA = a;
  e.fixtureB = b;
  e.manifolds[0] = *contact->GetManifold();
  e.worldManifolds[0] = wm;
}

void PhysicsContactStack::AddManifold(PhysicsContact* e, const b2Manifold& m, const b2WorldManifold& wm) {
  // Later manifolds are dropped with a message, while the entry and its events remain.
  if (e->manifoldCount >= PHYSICS_CONTACT_MANIFOLDS) {
    dbg_csol.Output("WARNING: Too many manifolds in collision\n");
    return;
  }
  e->manifolds[e->manifoldCount] = m;
  e->worldManifolds[e->manifoldCount] = wm;
  ++e->manifoldCount;
}

// Hands entries out newest first. The pointer leads into the entries block, so it is good only
// until a Push reuses or moves that memory.
PhysicsContact* PhysicsContactStack::Pop() {
  if (count <= 0) return nullptr;
  // The index is emptied with the first pop; the stack only shrinks now.
  if (indexed) std::memset(slots, 0xFF, sizeof(int32_t) * (slotMask + 1));
  indexed = false;
  return &entries[--count];
}

// Nulls the fixture in waiting entries instead of removing them, which keeps their indices and the
// table valid. DispatchCollisions skips such entries.
void PhysicsContactStack::ForgetFixture(b2Fixture* f) {
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].fixtureA == f) entries[i].fixtureA = nullptr;
    if (entries[i].fixtureB == f) entries[i].fixtureB = nullptr;
  }
}

void CRunnerContactListener::BeginContact(b2Contact* contact) {
  // Box2D does not solve sensor contacts, so PostSolve never reports them. They are taken here,
  // once when the touch begins, and Box2D gives them no contact points.
  if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_world->PushContact(contact);
}

// Called for solved contacts in every step, so a lasting touch between solid fixtures is pushed
// again each time.
void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_world->PushContact(contact); }

bool CRunnerContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) { return PhysicsFilter_ShouldCollide(a, b); }

// ---- the step -------------------------------------------------------------

void CPhysicsWorld::Update(int32_t roomSpeed, bool followPaths) {
  // The section is closed after all the conditions, so begin and end stay paired whichever branch
  // is skipped.
  Profiler_BeginSection(6);
  if (roomSpeed > 0) {
    // Paths are followed even while the simulation is paused.
    if (followPaths) FollowPaths();
    if (!paused) {
      StorePreviousPositions();
      const float dt = float(1.0 / double(float(updateSpeed)));
      // The number of sub-steps due in one room step. At an update speed of 60 and a room speed of
      // 40 it is 1.5: one step of 1/60 second and one of 1/120, together 1/40.
      float remaining = float(double(float(updateSpeed)) / double(float(roomSpeed)));
      const int32_t its = iterations > PHYSICS_MAX_ITERATIONS ? PHYSICS_MAX_ITERATIONS : iterations;
      // Time still left when the limit is reached is dropped, not carried into the next update.
      for (int32_t n = 0; remaining > 0 && n < PHYSICS_MAX_SUBSTEPS; ++n) {
        const float t = remaining > 1 ? dt : float(double(remaining) * dt);
        // Particles are solved over the same t and before the bodies, so what they do to bodies
        // enters this sub-step.
        PhysicsParticles_Solve(this, t);
        world->Step(t, its, its);
        remaining = float(double(remaining) - 1.0);
      }
      world->ClearForces();
      // Instances are placed before the events are raised, so event code sees the positions after
      // the step. Contacts of all sub-steps are dispatched together here, outside world->Step,
      // during which Box2D forbids changes to bodies.
      UpdateInstances();
      DispatchCollisions();
    }
  }
  Profiler_EndSection();
}

void CPhysicsWorld::FollowPaths() {
  if (!Run_Room) return;
  for (CObjInstance* i = Run_Room->FirstActive(), *next; i; i = next) {
    next = i->next;
    if (i->pathIndex < 0) continue;
    const bool ended = i->FollowPath();
    if (ended) Event_Perform(i, i, EVENT_OTHER, OTHER_PATH_END);
    // Dynamic bodies are left to the simulation. Others are moved to the path's point, converted
    // to metres with scale; without this UpdateInstances would put the instance back where its
    // body stood.
    if (i->physics && i->physics->body && i->physics->body->GetType() != b2_dynamicBody)
      i->physics->SetPosition(Physics_Mul(i->x, scale), Physics_Mul(i->y, scale));
  }
}

// Taken once per update, before the first sub-step. UpdateInstances falls back on these positions,
// and they are what the previous-position variables report.
void CPhysicsWorld::StorePreviousPositions() {
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
    CObjInstance* inst = InstOf(b);
    if (!inst || !inst->physics) continue;
    inst->physics->previousX = b->GetPosition().x;
    inst->physics->previousY = b->GetPosition().y;
  }
}

void CPhysicsWorld::UpdateInstances() {
  // scale is metres per room unit, so at 0.1 a body at 3 metres stands at 30.
  const float inverse = float(1.0 / double(scale));
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
    CObjInstance* inst = InstOf(b);
    if (!inst || !inst->physics) continue;
    CPhysicsObject* po = inst->physics;
    b2Vec2 p = b->GetPosition();
    float a = b->GetAngle();
    if (!Physics_ValidPoint(p) || !std::isfinite(a)) {
      // Numbers the simulation lost (it ran out of range): back to where
      // the body was before the step, at rest.
      p.Set(po->previousX, po->previousY);
      // The angle is kept if it is still finite, since only the position may have been lost.
      a = std::isfinite(a) ? a : 0.0f;
      b->SetTransform(p, a);
      b->SetLinearVelocity(b2Vec2(0, 0));
      b->SetAngularVelocity(0);
    }
    b2Vec2 off(po->offsetX, po->offsetY);
    // The offset is in room units and fixed to the body, so it turns with the body's angle before
    // being added. An offset of (10, 0) at a quarter turn becomes (0, 10).
    if (off.x != 0 || off.y != 0) {
      const double c = std::cos(double(a)), s = std::sin(double(a));
      off.Set(float(po->offsetX * c - po->offsetY * s), float(po->offsetX * s + po->offsetY * c));
    }
    inst->x = float(double(p.x) * inverse + off.x);
    inst->y = float(double(p.y) * inverse + off.y);
    // Radians become degrees with the sign reversed: a body angle of pi / 2 gives an image angle
    // of -90.
    inst->SetImageAngle(float(-double(a) * 180.0 / PHYSICS_PI));
    inst->bboxDirty = true;
  }
}

void CPhysicsWorld::DispatchCollisions() {
  // The entry stays readable after Pop, as that only lowers the count. It is current for both
  // events of the pair.
  while (PhysicsContact* e = contacts.Pop()) {
    // A fixture destroyed while its contact was waiting has been set to null by ForgetFixture.
    if (!e->fixtureA || !e->fixtureB) continue;
    b2Body* ba = e->fixtureA->GetBody();
    b2Body* bb = e->fixtureB->GetBody();
    if (!ba || !bb) continue;
    CObjInstance* a = InstOf(ba);
    CObjInstance* b = InstOf(bb);
    currentContact = e;
    // An instance destroyed by an earlier event of this dispatch meets no
    // more.
    if (a && b && !a->removed && !b->removed) {
      Event_Perform(a, b, EVENT_COLLISION, b->objectIndex);
      // Checked again because the first event may have removed either instance.
      if (!a->removed && !b->removed) Event_Perform(b, a, EVENT_COLLISION, a->objectIndex);
    }
    // Outside a collision event the collision getters must find no contact.
    currentContact = nullptr;
  }
}

// ---- collision data of the current contact --------------------------------

const PhysicsContact* CPhysicsWorld::ContactOf(CObjInstance* inst) const {
  // Answers only for the two instances of the contact being dispatched; for others, and outside a
  // dispatch, the result is null.
  const PhysicsContact* e = currentContact;
  if (!e || !inst) return nullptr;
  for (b2Fixture* f : {e->fixtureA, e->fixtureB})
    if (f && InstOf(f->GetBody()) == inst) return e;
  return nullptr;
}

// Having no contact is a valid answer of 0 points, so the result is true in every case.
bool CPhysicsWorld::GetCollisionPointCount(CObjInstance* inst, int32_t* count) {
  *count = 0;
  const PhysicsContact* e = ContactOf(inst);
  if (!e) return true;
  for (int32_t i = 0; i < e->manifoldCount; ++i) *count += e->manifolds[i].pointCount;
  return true;
}

namespace {
// The manifold and point index of point n of an entry.
bool FindPoint(const PhysicsContact* e, int32_t n, int32_t* manifold, int32_t* point) {
  // Numbers the points of all manifolds in one sequence. With manifolds of 2 and 1 points, n = 2
  // passes the first and gives manifold 1, point 0; n = 3 finds nothing.
  if (!e || n < 0) return false;
  int32_t c = 0;
  for (int32_t i = 0; i < e->manifoldCount; ++i) {
    if (c + e->manifolds[i].pointCount > n) {
      *manifold = i;
      *point = n - c;
      return true;
    }
    c += e->manifolds[i].pointCount;
  }
  return false;
}
}  // namespace

bool CPhysicsWorld::GetCollisionPoint(CObjInstance* inst, int32_t n, float* x, float* y) {
  int32_t m, p;
  const PhysicsContact* e = ContactOf(inst);
  // A null entry is handled by FindPoint, and on failure x and y are left untouched.
  if (!FindPoint(e, n, &m, &p)) return false;
  // Contact points are in metres; the inverse scale turns them into room units.
  const float inverse = float(1.0 / double(scale));
  *x = Physics_Mul(e->worldManifolds[m].points[p].x, inverse);
  *y = Physics_Mul(e->worldManifolds[m].points[p].y, inverse);
  return true;
}

bool CPhysicsWorld::GetCollisionNormal(CObjInstance* inst, int32_t n, float* x, float* y) {
  int32_t m, p;
  const PhysicsContact* e = ContactOf(inst);
  // The index counts points, but a normal belongs to the whole manifold, so points of one manifold
  // give the same normal. It is a direction and takes no scale, and it does not depend on which
  // instance of the pair asks.
  if (!FindPoint(e, n, &m, &p)) return false;
  *x = e->worldManifolds[m].normal.x;
  *y = e->worldManifolds[m].normal.y;
  return true;
}

// ---- what the motion pass and the phy_ variables use -----------------------

void PhysicsWorldUpdate(CPhysicsWorld* world, int32_t roomSpeed, bool anyPath) {
  if (world) world->Update(roomSpeed, anyPath);
}

// Without a world, 0.1 is used as the scale.
float PhysicsWorld_Scale(CPhysicsWorld* world) { return world ? world->scale : 0.1f; }

// Positions and velocities come out in the simulation's metres, angles in degrees. False means
// that the instance has no body or the quantity is not known here, and out is then not written.
bool PhysicsObject_Get(CObjInstance* inst, PhysicsQuantity what, double* out) {
  if (!inst->physics || !inst->physics->body) return false;
  b2Body* b = inst->physics->body;
  // The fallback of 1 keeps the per-step speeds from dividing by zero when no room runs.
  const int32_t speed = Run_Room && Run_Room->m_speed > 0 ? Run_Room->m_speed : 1;
  switch (what) {
    case PHY_POSITION_X: *out = b->GetPosition().x; break;
    case PHY_POSITION_Y: *out = b->GetPosition().y; break;
    case PHY_ROTATION: *out = float(double(b->GetAngle()) * 180.0 / PHYSICS_PI); break;
    case PHY_LINEAR_VELOCITY_X: *out = b->GetLinearVelocity().x; break;
    case PHY_LINEAR_VELOCITY_Y: *out = b->GetLinearVelocity().y; break;
    case PHY_SPEED_X: *out = double(b->GetLinearVelocity().x) / speed; break;
    case PHY_SPEED_Y: *out = double(b->GetLinearVelocity().y) / speed; break;
    case PHY_ANGULAR_VELOCITY: *out = float(double(b->GetAngularVelocity()) * 180.0 / PHYSICS_PI); break;
    case PHY_COM_X: *out = b->GetWorldCenter().x; break;
    case PHY_COM_Y: *out = b->GetWorldCenter().y; break;
    case PHY_POSITION_XPREVIOUS: *out = inst->physics->previousX; break;
    case PHY_POSITION_YPREVIOUS: *out = inst->physics->previousY; break;
    case PHY_ACTIVE: *out = b->IsEnabled() ? 1 : 0; break;
    case PHY_BULLET: *out = b->IsBullet() ? 1 : 0; break;
    case PHY_DYNAMIC: *out = b->GetType() == b2_dynamicBody ? 1 : 0; break;
    case PHY_FIXED_ROTATION: *out = b->IsFixedRotation() ? 1 : 0; break;
    case PHY_INERTIA: *out = b->GetInertia(); break;
    case PHY_KINEMATIC: *out = b->GetType() == b2_kinematicBody ? 1 : 0; break;
    case PHY_MASS: *out = b->GetMass(); break;
    case PHY_SLEEPING: *out = b->IsAwake() ? 0 : 1; break;
    default: return false;
  }
  return true;
}

// Quantities not listed, such as mass or the centre of mass, are ignored without notice.
void PhysicsObject_Set(CObjInstance* inst, PhysicsQuantity what, double value) {
  if (!inst->physics || !inst->physics->body) return;
  CPhysicsObject* po = inst->physics;
  b2Body* b = po->body;
  const float v = float(value);
  switch (what) {
    // The setters take both coordinates, so the one not being set is read back from the body.
    case PHY_POSITION_X: po->SetPosition(v, b->GetPosition().y); break;
    case PHY_POSITION_Y: po->SetPosition(b->GetPosition().x, v); break;
    case PHY_ROTATION: po->SetAngle(v); break;
    case PHY_LINEAR_VELOCITY_X:
    case PHY_SPEED_X: po->SetLinearVelocity(v, b->GetLinearVelocity().y); break;
    case PHY_LINEAR_VELOCITY_Y:
    case PHY_SPEED_Y: po->SetLinearVelocity(b->GetLinearVelocity().x, v); break;
    case PHY_ANGULAR_VELOCITY: po->SetAngularVelocity(v); break;
    default: break;
  }
}

// The world must not be null in this and the two functions below, unlike in PhysicsWorldUpdate and
// PhysicsWorld_Scale.
bool PhysicsWorld_GetCollisionPointCount(CPhysicsWorld* world, CObjInstance* inst, int32_t* count) {
  return world->GetCollisionPointCount(inst, count);
}
bool PhysicsWorld_GetCollisionPoint(CPhysicsWorld* world, CObjInstance* inst, int32_t index, float* x, float* y) {
  return world->GetCollisionPoint(inst, index, x, y);
}
bool PhysicsWorld_GetCollisionNormal(CPhysicsWorld* world, CObjInstance* inst, int32_t index, float* x, float* y) {
  return world->GetCollisionNormal(inst, index, x, y);
}
