// Particles against the world's bodies: the contacts with fixtures (which
// count toward a particle's crowding), the pressure and damping they pass
// both ways by impulses, and the collision that keeps particles out.
#include <algorithm>
#include <cmath>

#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"

namespace {

using S = PhysicsParticleStrengths;
using PhysicsParticleGrid::Cell;
using PhysicsParticleGrid::Key;

// What one unit of impulse at p along n changes the body's velocity there
// by; 0 for bodies that impulses do not move.
float InverseMassAlong(const b2Body* body, b2Vec2 p, b2Vec2 n) {
  if (body->GetType() != b2_dynamicBody || !(body->GetMass() > 0)) return 0;
  const float m = body->GetMass();
  const b2Vec2 lc = body->GetLocalCenter();
  const float inertia = body->GetInertia() - m * b2Dot(lc, lc);
  const float rn = b2Cross(p - body->GetWorldCenter(), n);
  return 1 / m + (inertia > 0 ? rn * rn / inertia : 0);
}

}  // namespace

template <typename Visit>
void PhysicsParticleSystem::ForNear(const b2Fixture* f, int32_t c, float margin, Visit&& visit) {
  const float d = Diameter();
  const b2AABB& box = f->GetAABB(c);
  const int64_t x0 = Cell(box.lowerBound.x - margin, d), x1 = Cell(box.upperBound.x + margin, d);
  const int64_t y0 = Cell(box.lowerBound.y - margin, d), y1 = Cell(box.upperBound.y + margin, d);
  // A large shape walks the particles; a small one its cells.
  if (double(x1 - x0 + 1) * double(y1 - y0 + 1) > double(m_proxies.size()) + 16) {
    for (int32_t i = 0; i < Count(); ++i) {
      const b2Vec2& p = m_position[size_t(i)];
      if (p.x >= box.lowerBound.x - margin && p.x <= box.upperBound.x + margin &&
          p.y >= box.lowerBound.y - margin && p.y <= box.upperBound.y + margin)
        visit(i);
    }
    return;
  }
  for (int64_t iy = y0; iy <= y1; ++iy) {
    auto it = std::lower_bound(m_proxies.begin(), m_proxies.end(), std::make_pair(Key(x0, iy), int32_t(-1)));
    for (const uint64_t end = Key(x1, iy); it != m_proxies.end() && it->first <= end; ++it) visit(it->second);
  }
}

template <typename Visit>
void PhysicsParticleSystem::ForNearSolidShapes(float margin, Visit&& visit) {
  for (b2Body* body = m_world->world->GetBodyList(); body; body = body->GetNext()) {
    const b2Transform& xf = body->GetTransform();
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      const b2Shape* shape = f->GetShape();
      for (int32_t c = 0; c < shape->GetChildCount(); ++c)
        ForNear(f, c, margin, [&](int32_t i) { visit(body, xf, shape, c, i); });
    }
  }
}

void PhysicsParticleSystem::FindBodyContacts() {
  m_bodyContacts.clear();
  const float d = Diameter(), particleInverse = 1 / ParticleMass();
  ForNearSolidShapes(d, [&](b2Body* body, const b2Transform& xf, const b2Shape* shape, int32_t c, int32_t i) {
    if (m_flags[size_t(i)] & PARTICLE_ZOMBIE) return;
    const b2Vec2 p = m_position[size_t(i)];
    float dist;
    b2Vec2 n;
    if (!PhysicsParticles_Distance(shape, c, xf, p, &dist, &n) || !(dist < d)) return;
    // Inside the shape counts as touching it fully (the collision
    // takes the particle out).
    const float w = dist > 0 ? 1 - dist / d : 1;
    const float inverse = particleInverse + InverseMassAlong(body, p, n);
    m_bodyContacts.push_back({i, body, w, 1 / inverse, n});
  });
}

void PhysicsParticleSystem::SolveBodyPressure(float dt) {
  const float d = Diameter(), critical = d / dt;
  const float velocityPerPressure = dt / (m_density * d);
  const float pressurePerWeight = S::pressure * m_density * critical * critical;
  const float particleInverse = 1 / ParticleMass();
  for (const BodyContact& c : m_bodyContacts) {
    const float h = pressurePerWeight * std::max(0.0f, std::min(m_weight[size_t(c.index)], 5.0f) - 1);
    if (!(h > 0)) continue;
    // The impulse that pushes the particle off the body and the body back.
    const b2Vec2 f = (velocityPerPressure * c.weight * c.mass * h) * c.normal;
    m_velocity[size_t(c.index)] += particleInverse * f;
    if (c.body->GetType() == b2_dynamicBody) PA_ApplyLinearImpulse(c.body, -f, m_position[size_t(c.index)]);
  }
}

void PhysicsParticleSystem::SolveBodyDamping(float dt) {
  const float particleInverse = 1 / ParticleMass();
  const float quadratic = dt / Diameter();  // 1 / the clamp speed
  for (const BodyContact& c : m_bodyContacts) {
    const b2Vec2 p = m_position[size_t(c.index)];
    b2Vec2& v = m_velocity[size_t(c.index)];
    const float vn = b2Dot(v - c.body->GetLinearVelocityFromWorldPoint(p), c.normal);
    if (!(vn < 0)) continue;
    // The approach along the normal is taken away from both sides: the
    // particle slows toward the body and the body toward the particle.
    const float damp = std::max(m_damping * c.weight, std::min(-quadratic * vn, 0.5f));
    const b2Vec2 f = (damp * c.mass * vn) * c.normal;
    v -= particleInverse * f;
    if (c.body->GetType() == b2_dynamicBody) PA_ApplyLinearImpulse(c.body, f, p);
  }
}

void PhysicsParticleSystem::SolveBodies(float dt) {
  const float r = m_radius, d = Diameter();
  const float critical = d / dt;
  const float mass = ParticleMass();
  ForNearSolidShapes(d, [&](b2Body* body, const b2Transform& xf, const b2Shape* shape, int32_t c, int32_t i) {
    if (m_flags[size_t(i)] & (PARTICLE_WALL | PARTICLE_ZOMBIE)) return;
    b2Vec2& v = m_velocity[size_t(i)];
    const b2Vec2 next = m_position[size_t(i)] + dt * v;
    float dist;
    b2Vec2 n;
    if (!PhysicsParticles_Distance(shape, c, xf, next, &dist, &n) || !(dist < r)) return;
    const b2Vec2 vb = body->GetLinearVelocityFromWorldPoint(next);
    const float vn = b2Dot(v - vb, n);
    // Out to the surface by the next position, no faster than the clamp.
    float push = (r - dist) / dt;
    if (push > critical) push = critical;
    const float dvn = vn < 0 ? -vn + push : push - (vn < push ? vn : push);
    if (!(dvn > 0)) return;
    const b2Vec2 dv = dvn * n;
    v += dv;
    if (body->GetType() == b2_dynamicBody) PA_ApplyLinearImpulse(body, -(mass * dv), next);
  });
}
