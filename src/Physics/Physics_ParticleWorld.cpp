// The world's particle operations: script units to the layer's metres,
// the group definition the scripts fill, and the group slots.
#include "Physics/Physics_ParticleWorld.h"

#include <cmath>

#include "Value/Value_Rules.h"
#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"

namespace {

// Carries out script calls on the world's particle layer, converting pixels, degrees and script
// colours on the way in and most results on the way out. Particles are addressed by index, groups
// by a slot number. A group is built in steps on state held by the system: Begin fills the one
// definition, a shape call installs the one shape, polygon points are added to it, and End creates
// the group and returns its slot. Because that state is shared, two groups cannot be under
// construction at once.
PhysicsParticleSystem* Sys(CPhysicsWorld* w) { return PhysicsParticles_Of(w); }
float M(CPhysicsWorld* w, float pixels) { return Physics_Mul(pixels, w->scale); }
float Px(CPhysicsWorld* w, float metres) { return float(double(metres) / w->scale); }

// A number outside the table and an empty slot both come back as null, so callers need a single
// test.
PhysicsParticleGroup* Slot(CPhysicsWorld* w, int32_t g) {
  PhysicsParticleSystem* s = Sys(w);
  return g >= 0 && size_t(g) < s->slots.size() ? s->slots[size_t(g)] : nullptr;
}

// The lowest empty slot is reused first, so a deleted group's number can return for a new group. A
// full table grows from 0 to 1, 3, 6, then 10 entries, and the first new one is handed out.
int32_t FreeSlot(PhysicsParticleSystem* s) {
  for (size_t k = 0; k < s->slots.size(); ++k)
    if (!s->slots[k]) return int32_t(k);
  const size_t n = s->slots.size();
  s->slots.resize((3 * n + 3) / 2, nullptr);
  return int32_t(n);
}

// The system owns its shape, so the previous one is deleted here and must not be used afterwards.
// Null is accepted and leaves no shape.
void ReplaceShape(PhysicsParticleSystem* s, b2Shape* shape) {
  delete s->groupShape;
  s->groupShape = shape;
}

}  // namespace

uint32_t PhysicsParticles_Colour(int32_t colour, float alpha) {
  // Alpha wraps instead of clamping: 2 gives 510, whose low byte is 254.
  const uint32_t a = uint32_t(Real_ToInt32(double(alpha) * 255.0)) & 0xFF;
  return (uint32_t(colour) & 0xFFFFFF) | a << 24;
}

int32_t PhysicsWorld_CreateParticle(CPhysicsWorld* w, uint32_t flags, float x, float y, float xv, float yv,
                                    int32_t colour, float alpha, int32_t category) {
  PhysicsParticleDef d;
  d.flags = flags;
  d.position.Set(M(w, x), M(w, y));
  d.velocity.Set(M(w, xv), M(w, yv));
  d.colour = PhysicsParticles_Colour(colour, alpha);
  d.category = category;
  return Sys(w)->CreateParticle(d);
}

void PhysicsWorld_DeleteParticle(CPhysicsWorld* w, int32_t index) { Sys(w)->DestroyParticle(index); }

int32_t PhysicsWorld_DeleteParticlesInCircle(CPhysicsWorld* w, float x, float y, float radius) {
  b2CircleShape c;
  c.m_radius = M(w, radius);
  b2Transform xf(b2Vec2(M(w, x), M(w, y)), b2Rot(0));
  // A position or radius that is not usable deletes nothing and returns 0, before the layer is
  // asked.
  return Physics_ValidPoint(xf.p) && std::isfinite(c.m_radius) ? Sys(w)->DestroyInShape(c, xf) : 0;
}

int32_t PhysicsWorld_DeleteParticlesInBox(CPhysicsWorld* w, float x, float y, float hw, float hh) {
  b2PolygonShape box;
  // The sign of a half size is dropped, so -10 and 10 describe the same box.
  if (!PA_SetBox(&box, std::fabs(M(w, hw)), std::fabs(M(w, hh)))) return 0;
  b2Transform xf(b2Vec2(M(w, x), M(w, y)), b2Rot(0));
  return Physics_ValidPoint(xf.p) ? Sys(w)->DestroyInShape(box, xf) : 0;
}

int32_t PhysicsWorld_DeleteParticlesInPolygon(CPhysicsWorld* w, const float* points, int32_t count) {
  if (count > 8) count = 8;
  if (count < 0) count = 0;
  b2Vec2 ps[8];
  for (int32_t i = 0; i < count; ++i) ps[i].Set(M(w, points[2 * i]), M(w, points[2 * i + 1]));
  b2PolygonShape poly;
  // Fewer than three points or no area: the library's rule refuses it.
  if (!PA_SetPolygon(&poly, ps, count)) return 0;
  // The points are already world positions, so the polygon is tested without any shift or turn.
  b2Transform xf;
  xf.SetIdentity();
  return Sys(w)->DestroyInShape(poly, xf);
}

void PhysicsWorld_SetParticleFlags(CPhysicsWorld* w, int32_t index, uint32_t flags) {
  PhysicsParticleSystem* s = Sys(w);
  // Replaces the whole set of flags; to add one bit the caller must pass the old bits too.
  if (index >= 0 && index < s->Count()) s->m_flags[size_t(index)] = flags;
}

void PhysicsWorld_SetParticleCategoryFlags(CPhysicsWorld* w, int32_t category, uint32_t flags) {
  PhysicsParticleSystem* s = Sys(w);
  for (int32_t i = 0; i < s->Count(); ++i)
    if (category == 0 || s->m_category[size_t(i)] == category) s->m_flags[size_t(i)] = flags;
}

void PhysicsWorld_BeginParticleGroup(CPhysicsWorld* w, uint32_t flags, uint32_t groupFlags, float x, float y,
                                     float angle, float xv, float yv, float angularVelocity, int32_t colour,
                                     float alpha, float strength, int32_t category) {
  // Only the definition is filled here. The shape is left as it was until one of the shape calls
  // replaces it.
  PhysicsParticleGroupDef& d = Sys(w)->groupDef;
  d.flags = flags;
  d.groupFlags = groupFlags;
  d.position.Set(M(w, x), M(w, y));
  // The sign is turned as well as the unit: 90 degrees is stored as about -1.571. The angular
  // velocity below keeps its sign.
  d.angle = float(-double(angle) * PHYSICS_PI / 180.0);
  d.linearVelocity.Set(M(w, xv), M(w, yv));
  d.angularVelocity = float(double(angularVelocity) * PHYSICS_PI / 180.0);
  d.colour = PhysicsParticles_Colour(colour, alpha);
  d.strength = strength;
  d.destroyAutomatically = true;
  d.category = category;
}

void PhysicsWorld_SetParticleGroupCircle(CPhysicsWorld* w, float radius) {
  auto* c = new b2CircleShape;
  c->m_radius = std::fabs(M(w, radius));
  ReplaceShape(Sys(w), c);
}

void PhysicsWorld_SetParticleGroupBox(CPhysicsWorld* w, float hw, float hh) {
  auto* box = new b2PolygonShape;
  // A half size of 0 is a pixel; one the library cannot use leaves no shape.
  if (!PA_SetBox(box, std::fabs(M(w, hw == 0 ? 1 : hw)), std::fabs(M(w, hh == 0 ? 1 : hh)))) {
    delete box;
    // Null is still passed on, so a refused box removes the earlier shape and the next group
    // cannot pick it up by accident.
    box = nullptr;
  }
  ReplaceShape(Sys(w), box);
}

void PhysicsWorld_SetParticleGroupPolygon(CPhysicsWorld* w) { ReplaceShape(Sys(w), new b2PolygonShape); }

void PhysicsWorld_AddParticleGroupPoint(CPhysicsWorld* w, float x, float y) {
  b2Shape* s = Sys(w)->groupShape;
  // Points are dropped silently unless the current shape is a polygon, so the polygon call must
  // come first.
  if (!s || s->GetType() != b2Shape::e_polygon) return;
  auto* p = static_cast<b2PolygonShape*>(s);
  if (p->m_count >= 8) return;
  // Just the corner is stored. Normals and corner order are not worked out until End rebuilds the
  // polygon, so it is not ready for use as a shape before then.
  p->m_vertices[p->m_count++].Set(M(w, x), M(w, y));
}

int32_t PhysicsWorld_EndParticleGroup(CPhysicsWorld* w) {
  PhysicsParticleSystem* s = Sys(w);
  const b2Shape* shape = s->groupShape;
  if (shape && shape->GetType() == b2Shape::e_polygon) {
    auto* p = static_cast<b2PolygonShape*>(s->groupShape);
    // The corners are copied out because PA_SetPolygon fills the same polygon they come from.
    b2Vec2 copy[8];
    const int32_t n = p->m_count;
    for (int32_t i = 0; i < n; ++i) copy[i] = p->m_vertices[i];
    // A polygon the library cannot use makes a group without particles.
    if (!PA_SetPolygon(p, copy, n)) shape = nullptr;
  }
  PhysicsParticleGroup* g = s->CreateGroup(s->groupDef, shape);
  const int32_t slot = FreeSlot(s);
  // A group without particles takes a slot too, so the script gets a valid number even when the
  // shape was refused.
  s->slots[size_t(slot)] = g;
  g->slot = slot;
  return slot;
}

void PhysicsWorld_JoinParticleGroups(CPhysicsWorld* w, int32_t a, int32_t b) {
  PhysicsParticleGroup* ga = Slot(w, a);
  PhysicsParticleGroup* gb = Slot(w, b);
  // Joining a group to itself is refused; otherwise the line that empties slot b would lose the
  // group that was kept.
  if (!ga || !gb || ga == gb) return;
  Sys(w)->JoinGroups(ga, gb);
  // Slot a keeps the joined group, while b becomes free and may be given to a later group.
  Sys(w)->slots[size_t(b)] = nullptr;
}

void PhysicsWorld_DeleteParticleGroup(CPhysicsWorld* w, int32_t g) {
  if (PhysicsParticleGroup* pg = Slot(w, g)) {
    Sys(w)->DestroyGroupParticles(pg);
    // Emptied at once, so later calls with this number find no group and do nothing.
    Sys(w)->slots[size_t(g)] = nullptr;
  }
}

void PhysicsWorld_SetParticleGroupFlags(CPhysicsWorld* w, int32_t g, uint32_t flags) {
  if (PhysicsParticleGroup* pg = Slot(w, g)) pg->groupFlags = flags;
}

uint32_t PhysicsWorld_GetParticleGroupFlags(CPhysicsWorld* w, int32_t g) {
  PhysicsParticleGroup* pg = Slot(w, g);
  return pg ? pg->groupFlags : 0;
}

float PhysicsWorld_GetParticleGroup(CPhysicsWorld* w, int32_t g, PhysicsGroupQuery what) {
  PhysicsParticleGroup* pg = Slot(w, g);
  if (!pg) return 0;
  // The count needs no refresh, so it is answered before the statistics are brought up to date for
  // the other queries.
  if (what == PGQ_COUNT) return float(pg->Count());
  Sys(w)->UpdateStatistics(pg);
  switch (what) {
    // Mass and inertia are returned in the layer's units; positions and velocities are divided by
    // the scale to give pixels.
    case PGQ_MASS: return pg->mass;
    case PGQ_INERTIA: return pg->inertia;
    case PGQ_CENTRE_X: return Px(w, pg->centre.x);
    case PGQ_CENTRE_Y: return Px(w, pg->centre.y);
    case PGQ_VEL_X: return Px(w, pg->velocity.x);
    case PGQ_VEL_Y: return Px(w, pg->velocity.y);
    case PGQ_ANG_VEL: return float(double(pg->angularVelocity) * 180.0 / PHYSICS_PI);
    case PGQ_X: return Px(w, pg->transform.p.x);
    case PGQ_Y: return Px(w, pg->transform.p.y);
    case PGQ_ANGLE: return float(double(pg->transform.q.GetAngle()) * 180.0 / PHYSICS_PI);
    default: return 0;
  }
}

// Valid indices run from 0 to this value less one; it is also the largest end that
// PhysicsWorld_WriteParticleData accepts.
int32_t PhysicsWorld_ParticleCount(CPhysicsWorld* w) { return Sys(w)->Count(); }
