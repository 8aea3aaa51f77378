// The physics world of a room: construction, collision categories, the
// binding of fixtures, bodies and joints leaving, the overlap test.
#include "Physics/Physics_World.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Value/Value_Error.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_Particles.h"
#include "Room/Room_Main.h"
#include "Platform/Console.h"

namespace {

// The user data word holds the instance that BindFixture stored when it made the body.
// RemoveInstances sets it to 0, so callers must expect null.
CObjInstance* InstOf(const b2Body* b) {
  return reinterpret_cast<CObjInstance*>(const_cast<b2Body*>(b)->GetUserData().pointer);
}

// The partners of an object in the collision pair table.
int32_t Partners(int32_t object, std::vector<int32_t>* out) {
  // A null out asks for the count alone, as FindCategoryOwner does for parents. A pair of an
  // object with itself counts once, and entries whose partner is -1 are left out of both count and
  // list.
  int32_t n = 0;
  for (int32_t k = 0; k < Object_CollisionPairCount; ++k) {
    const ObjectCollisionPair& p = Object_CollisionPairs[k];
    int32_t partner;
    if (p.a == object) {
      partner = p.b;
    } else if (p.b == object) {
      partner = p.a;
    } else {
      continue;
    }
    if (partner == -1) continue;
    ++n;
    if (out) out->push_back(partner);
  }
  return n;
}

}  // namespace

// The angle is in radians: a quarter turn takes (1, 0) to (0, 1), give or take rounding. A zero
// vector returns early and stays exactly zero whatever the angle.
void PhysicsRotate(float angle, b2Vec2 v, b2Vec2* out) {
  if (v.x == 0 && v.y == 0) {
    *out = v;
    return;
  }
  const double c = std::cos(double(angle)), s = std::sin(double(angle));
  out->Set(float(v.x * c - v.y * s), float(v.x * s + v.y * c));
}

// The reciprocal must be finite too, because lengths are divided by the scale on the way back to
// pixels. A scale of 1e-39 is above 0, yet its reciprocal overflows a float, so it is refused.
bool CPhysicsWorld::ValidScale(float s) { return std::isfinite(s) && s > 0 && std::isfinite(1.0f / s); }

CPhysicsWorld::CPhysicsWorld(float scale_, int32_t updateSpeed_) : updateSpeed(updateSpeed_), scale(scale_) {
  world = new b2World(b2Vec2(0, 10));
  Init();
}

// Only the settings are carried over. Bodies, joints, contacts and categories start empty, and the
// copy is not paused even if the source was.
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& source)
    : updateSpeed(source.updateSpeed), iterations(source.iterations), scale(source.scale) {
  world = new b2World(source.world->GetGravity());
  Init();
}

// Both constructors must have made the library world before this runs, since the listener, filter
// and debug drawer are attached to it here.
void CPhysicsWorld::Init() {
  contacts.Init();
  paused = false;
  currentContact = nullptr;
  listener = new CRunnerContactListener(this);
  world->SetContactListener(listener);
  world->SetContactFilter(&filter);
  for (PhysicsCategory& c : categories) c = {-1, 0, 0};
  debugRender = new CPhysicsDebugRender(this);
  world->SetDebugDraw(debugRender);
}

CPhysicsWorld::~CPhysicsWorld() {
  PhysicsParticles_Free(this);
  // The listener is detached before it is deleted, so the library world never holds a pointer to a
  // dead one during the rest of the teardown.
  world->SetContactListener(nullptr);
  delete listener;
  // Every instance with a body here lets go of it, whichever room is
  // current; the records of its joints go with the world.
  RemoveInstances();
  PhysicsJoint_DeleteWorld(this);
  delete world;
  delete debugRender;
  contacts.Free();
}

void CPhysicsWorld::SetGravity(float x, float y) {
  if (!PA_SetGravity(world, b2Vec2(x, y))) return;
  // A sleeping body ignores gravity until it is woken, so a new pull has to wake the dynamic ones.
  // Zero gravity adds no pull and leaves them asleep.
  if (x == 0 && y == 0) return;
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody && !b->IsAwake()) b->SetAwake(true);
}

// Returns the slot an object collides under, or -1 when it has no collision partners or no slot is
// left. Objects with the same owner share one slot.
int32_t CPhysicsWorld::GetCategory(int32_t object) {
  std::vector<int32_t> partners;
  Partners(object, &partners);
  if (partners.empty()) return -1;
  const int32_t owner = FindCategoryOwner(object, int32_t(partners.size()));
  const int32_t slot = AssignCategory(owner);
  if (slot < 0) return -1;
  // Both sides are linked, so the masks agree whichever object came first. If object 3 holds bit 1
  // and its partner 5 now gets bit 2, then 5's mask gains 1 and 3's mask gains 2. The slot is
  // assigned before this loop, so an object that collides with itself and owns its slot finds its
  // own bit.
  for (int32_t p : partners)
    for (PhysicsCategory& s : categories)
      if (s.object == p) {
        categories[slot].mask |= s.bit;
        s.mask |= categories[slot].bit;
      }
  return slot;
}

// Climbs the parents for as long as each has the same number of partners as the object, and
// returns the last one that matched. With 2 partners for the object, 2 for its parent and 1 for
// its grandparent, the parent is the owner. Sharing this way saves slots.
int32_t CPhysicsWorld::FindCategoryOwner(int32_t object, int32_t partnerCount) {
  int32_t result = object;
  CGameObject* cur = Object_Get(object);
  // A chain of parents is never longer than the object table.
  for (int guard = 0; cur && cur->m_parent >= 0 && guard < 100000; ++guard) {
    const int32_t parent = cur->m_parent;
    CGameObject* p = Object_Get(parent);
    if (!p || Partners(parent, nullptr) != partnerCount) break;
    result = parent;
    cur = p;
  }
  return result;
}

int32_t CPhysicsWorld::AssignCategory(int32_t owner) {
  for (int32_t i = 0; i < PHYSICS_CATEGORIES; ++i)
    if (categories[i].object == owner) return i;
  // A free slot is taken only after the whole table was searched for the owner, so an owner never
  // gets two. Slot i stands for bit 1 << i: slot 0 is 1, slot 5 is 32. The shift is unsigned
  // because slot 31 uses the top bit.
  for (int32_t i = 0; i < PHYSICS_CATEGORIES; ++i)
    if (categories[i].object == -1) {
      categories[i] = {owner, 1u << i, 0};
      return i;
    }
  char text[512];
  std::snprintf(text, sizeof text,
                "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
                "overheads where possible.",
                Object_Name(owner));
  Code_Error_Report(text, false);
  return -1;
}

// A new category can widen the masks of older ones, while fixtures already made still carry the
// old packed word. This brings them up to date. Bodies without a category are skipped and keep the
// word 0 from BindFixture.
void CPhysicsWorld::RefreshFilters() {
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
    CObjInstance* inst = InstOf(b);
    if (!inst || !inst->physics || inst->physics->category < 0) continue;
    const PhysicsCategory& c = categories[inst->physics->category];
    const uintptr_t word = PhysicsFilter_Pack(c.bit, c.mask);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      // Refiltering makes the library look at the fixture's contacts again, so it is done only
      // where the word changed.
      if (f->GetUserData().pointer == word) continue;
      f->GetUserData().pointer = word;
      f->Refilter();
    }
  }
}

// Returns the number AddFixture gives the new fixture, or -1 when nothing was bound. The offsets
// are in pixels and count only when the instance has no body yet.
int32_t CPhysicsWorld::BindFixture(CPhysicsFixture* fixture, CObjInstance* inst, float offsetX, float offsetY) {
  const bool usable = fixture->FinaliseShape(inst);
  if (!fixture->def->shape) {
    char text[512];
    if (fixture->shapeRefused) {
      // The setter said why; the game goes on without the fixture.
      std::snprintf(text, sizeof text,
                    "The physics fixture has no shape (its shape was not valid); nothing is bound to %s",
                    Object_Name(inst->objectIndex));
      Code_Error_Report(text, false);
      return -1;
    }
    std::snprintf(text, sizeof text, "No fixture shape data present for %s\n", Object_Name(inst->objectIndex));
    Code_Error_Show(text, true);
    return -1;
  }
  if (!usable) return -1;
  const int32_t cat = GetCategory(inst->objectIndex);
  // The word has to be in the definition before the fixture is created, since the library copies
  // it from there.
  fixture->def->userData.pointer = cat < 0 ? 0 : PhysicsFilter_Pack(categories[cat].bit, categories[cat].mask);
  // An instance that has a body just gains another fixture. The body keeps its type, position and
  // damping, and this fixture's damping and awake settings are not used.
  if (inst->physics && inst->physics->body) {
    b2Fixture* f = PA_CreateFixture(inst->physics->body, *fixture->def);
    return inst->physics->AddFixture(f);
  }
  b2BodyDef bd;
  // Density decides first: above 0 the body is dynamic even if the fixture is marked kinematic.
  // The kinematic mark only chooses between the two types for zero density.
  bd.type = fixture->def->density > 0 ? b2_dynamicBody : fixture->kinematic ? b2_kinematicBody : b2_staticBody;
  // Image angles are degrees and turn the opposite way to body angles, so 90 becomes about -1.57
  // radians.
  bd.angle = float(-double(inst->imageAngle) * PHYSICS_PI / 180.0);
  b2Vec2 rotated;
  PhysicsRotate(bd.angle, b2Vec2(offsetX, offsetY), &rotated);
  // The offset is turned with the body, then subtracted in pixels before scaling. For x 100,
  // offset -16, angle 0 and scale 0.1, the body lies at (100 + 16) * 0.1 = 11.6 metres.
  bd.position.Set(float((double(inst->x) - rotated.x) * scale), float((double(inst->y) - rotated.y) * scale));
  bd.linearDamping = fixture->linearDamping;
  bd.angularDamping = fixture->angularDamping;
  bd.allowSleep = true;
  bd.awake = fixture->awake;
  bd.userData.pointer = reinterpret_cast<uintptr_t>(inst);
  b2Body* body = PA_CreateBody(world, bd);
  if (!body) return -1;
  b2Fixture* f = PA_CreateFixture(body, *fixture->def);
  if (!f) {
    // No body without its first fixture.
    PA_DestroyBody(world, body);
    return -1;
  }
  if (inst->physics) delete inst->physics;  // a husk whose world went
  inst->physics = new CPhysicsObject(this, body, cat, offsetX, offsetY);
  const int32_t number = inst->physics->AddFixture(f);
  // GetCategory may have widened the masks of other objects' categories, so the fixtures bound
  // before this one need their words renewed.
  RefreshFilters();
  return number;
}

void CPhysicsWorld::DestroyBody(CObjInstance* inst) {
  if (!inst->physics) return;
  inst->physics->Destroy();
  delete inst->physics;
  inst->physics = nullptr;
}

// Joint ids are shared by all worlds, so an id that belongs to another world is refused, as is an
// unknown one.
bool CPhysicsWorld::DeleteJoint(int32_t id) {
  CPhysicsJoint* j = PhysicsJoint_Find(id);
  if (!j || j->world != this) return false;
  return PhysicsJoint_Delete(id);
}

void CPhysicsWorld::DestroyAllJoints() {
  // Each pass takes the head of the list, because destroying a joint unlinks it. A joint with no
  // record is destroyed directly. If a deletion is refused the loop stops, or it would meet the
  // same head for ever.
  while (b2Joint* j = world->GetJointList()) {
    CPhysicsJoint* record = PhysicsJoint_FindByJoint(j);
    if (record ? !PhysicsJoint_Delete(record->id) : !PA_DestroyJoint(world, j)) break;
  }
}

void CPhysicsWorld::RemoveInstances() {
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
    CObjInstance* inst = InstOf(b);
    // An instance lets go only if this is the body its physics object holds now.
    if (!inst || !inst->physics || inst->physics->body != b) continue;
    // The links are cleared before the delete because the body itself stays in the world, to go
    // when the world is deleted.
    inst->physics->body = nullptr;
    inst->physics->world = nullptr;
    delete inst->physics;
    inst->physics = nullptr;
    b->GetUserData().pointer = 0;
  }
}

bool CPhysicsWorld::TestOverlap(CObjInstance* self, CObjInstance* other, float x, float y, float angle) {
  if (!self->physics || !other->physics || !self->physics->body || !other->physics->body) return false;
  if (!Physics_ValidPoint(b2Vec2(x, y)) || !Physics_ValidAmount(angle)) return false;
  // Tests self as if it stood at this place, in metres and radians, without moving its body. The
  // other body is taken where it is. The test is purely geometric: categories and sensor marks
  // play no part.
  const b2Transform xf(b2Vec2(x, y), b2Rot(angle));
  b2Body* ob = other->physics->body;
  for (b2Fixture* fa = self->physics->body->GetFixtureList(); fa; fa = fa->GetNext())
    for (b2Fixture* fb = ob->GetFixtureList(); fb; fb = fb->GetNext())
      if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, xf, ob->GetTransform())) return true;
  return false;
}

void CPhysicsWorld::DrawDebug(int32_t flags) {
  // The runner's bits are translated one by one to the library's, and the rest are ignored: 5
  // draws shapes and centres of mass. The flags are cleared again after drawing.
  uint32 lib = 0;
  if (flags & 1) lib |= b2Draw::e_shapeBit;
  if (flags & 2) lib |= b2Draw::e_jointBit;
  if (flags & 4) lib |= b2Draw::e_centerOfMassBit;
  if (flags & 8) lib |= b2Draw::e_aabbBit;
  if (flags & 64) lib |= b2Draw::e_pairBit;
  debugRender->SetFlags(lib);
  world->DebugDraw();
  debugRender->SetFlags(0);
}

// ---- the room and instance hooks ------------------------------------------

namespace {

CPhysicsWorld* CreateRoomWorld(CGameRoom* room) {
  if (!CPhysicsWorld::ValidScale(room->m_metresPerPixel)) {
    rel_csol.Output("The physics world scale of room %s must be above 0; the room has no physics world\n",
                    room->m_name ? room->m_name : "");
    return nullptr;
  }
  auto* w = new CPhysicsWorld(room->m_metresPerPixel, room->m_speed);
  w->SetGravity(float(room->m_gravityX), float(room->m_gravityY));
  return w;
}

// The body an instance's object describes: a circle from its first two
// points, or a polygon (a box is one) through the points scaled by the
// instance's image scale.
void CreateBody(CObjInstance* inst, CGameRoom* room) {
  CPhysicsWorld* w = room->m_world;
  if (!w) return;  // a room without physics
  CGameObject* o = inst->object;
  // The fixture is only a temporary description. It is deleted at the end on every path, whether
  // or not a body came of it.
  CPhysicsFixture* f = PhysicsFixture_Create();
  float ox = 0, oy = 0;
  char text[512];
  bool ok = true;
  if (o->m_shape == 0) {
    if (o->m_pointCount < 2) {
      std::snprintf(text, sizeof text, "Corrupt shape data for %s\n", Object_Name(inst->objectIndex));
      Code_Error_Report(text, false);
      ok = false;  // no points to read a circle from: no body
    } else {
      // When the axes differ by 0.0001 or more the error is reported and the circle is still made,
      // at scale 1.
      float s = 1;
      if (float(std::fabs(double(inst->imageXscale) - inst->imageYscale)) < 0.0001f) {
        s = inst->imageXscale;
      } else {
        std::snprintf(text, sizeof text,
                      "Image scale for physics object using circle collision should not vary across axes: %s\n",
                      Object_Name(inst->objectIndex));
        Code_Error_Report(text, false);
      }
      // The centre is negated because BindFixture subtracts the offset, which puts the body's
      // origin on the circle's centre. A centre of 16 at scale 1 gives -16.
      ox = Physics_Mul(-o->m_points[0], s);
      oy = Physics_Mul(-o->m_points[1], s);
      f->SetCircleShape(Physics_Mul(Physics_Mul(o->m_points[2], w->scale), s));
    }
  } else {
    f->SetPolygonShape();
    // Mirroring on one axis reverses the winding of the points, so they are added last to first to
    // restore it. Mirroring on both axes is a half turn and keeps the order.
    const bool reverse = double(inst->imageXscale) * inst->imageYscale < 0;
    for (int32_t k = 0; k < o->m_pointCount; ++k) {
      const int32_t i = reverse ? o->m_pointCount - 1 - k : k;
      f->AddPoint(Physics_Mul(Physics_Mul(o->m_points[2 * i], w->scale), inst->imageXscale),
                  Physics_Mul(Physics_Mul(o->m_points[2 * i + 1], w->scale), inst->imageYscale));
    }
  }
  if (ok) {
    f->linearDamping = o->m_linearDamping;
    f->angularDamping = o->m_angularDamping;
    f->def->isSensor = o->m_sensor;
    f->def->filter.groupIndex = int16(o->m_group);
    f->def->density = o->m_density;
    f->def->restitution = o->m_restitution;
    f->def->friction = o->m_friction;
    f->awake = o->m_awake;
    f->kinematic = o->m_kinematic;
    w->BindFixture(f, inst, ox, oy);
  }
  PhysicsFixture_Delete(f->id);
}

// Works without the room's world, as the physics object knows its own. A second call finds no
// physics object and does nothing.
void DestroyBodyHook(CObjInstance* inst) {
  if (!inst->physics) return;
  inst->physics->Destroy();
  delete inst->physics;
  inst->physics = nullptr;
}

}  // namespace

void Physics_Install() {
  Room_PhysicsHooks.createWorld = CreateRoomWorld;
  Room_PhysicsHooks.copyWorld = [](CPhysicsWorld* from) { return new CPhysicsWorld(*from); };
  Room_PhysicsHooks.destroyWorld = [](CPhysicsWorld* w) { delete w; };
  Instance_SetHook(&InstanceHooks::createBody, CreateBody);
  Instance_SetHook(&InstanceHooks::destroyBody, DestroyBodyHook);
}

void Physics_Reset() {
  Physics_ResetDrawSink();
  Physics_RemoveAssertHook();
  // Records go before their ids restart, so a new record can't receive the id of one still held.
  PhysicsFixture_FreeAll();
  PhysicsFixture_ResetIds();
  PhysicsJoint_FreeAll();
  PhysicsJoint_ResetIds();
}
