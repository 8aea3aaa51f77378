// Solid groups do not mix: a particle that has got inside another group is
// pushed out, the harder the deeper it is.
#include <cfloat>

#include "Physics/Physics_Particles.h"

namespace {

// A particle with less crowding than this from its own group lies on the
// group's surface (a lattice particle inside has 1).
constexpr float kSurfaceWeight = 0.8f;

}  // namespace

void PhysicsParticleSystem::ComputeDepth(PhysicsParticleGroup* g) {
  const int32_t n = g->Count();
  std::vector<float> weight(size_t(n), 0);
  std::vector<const Contact*> inner;
  for (const Contact& c : m_contacts)
    if (m_group[size_t(c.a)] == g && m_group[size_t(c.b)] == g) {
      weight[size_t(c.a - g->first)] += c.weight, weight[size_t(c.b - g->first)] += c.weight;
      inner.push_back(&c);
    }
  g->depth.assign(size_t(n), 0);
  for (int32_t k = 0; k < n; ++k) g->depth[size_t(k)] = weight[size_t(k)] < kSurfaceWeight ? 0 : FLT_MAX;
  // Shortest paths from the surface through the group's own contacts; each
  // sweep settles at least one more step of neighbours.
  const float d = Diameter();
  for (int32_t sweep = 0; sweep < n; ++sweep) {
    bool changed = false;
    for (const Contact* c : inner) {
      float& da = g->depth[size_t(c->a - g->first)];
      float& db = g->depth[size_t(c->b - g->first)];
      const float step = (1 - c->weight) * d;
      if (db + step < da) da = db + step, changed = true;
      if (da + step < db) db = da + step, changed = true;
    }
    if (!changed) break;
  }
  for (float& v : g->depth)
    if (v == FLT_MAX) v = 0;
  g->depthKnown = true;
}

float PhysicsParticleSystem::DepthOf(int32_t i) const {
  const PhysicsParticleGroup* g = m_group[size_t(i)];
  if (!g || !(g->groupFlags & PARTICLE_GROUP_SOLID) || !g->depthKnown) return 0;
  return g->depth[size_t(i - g->first)];
}

void PhysicsParticleSystem::SolveSolid(float dt) {
  bool any = false;
  for (PhysicsParticleGroup* g : m_groups) {
    if (!(g->groupFlags & PARTICLE_GROUP_SOLID) || g->Count() == 0) continue;
    any = true;
    if (!g->depthKnown) ComputeDepth(g);
  }
  if (!any) return;
  const float ejection = PhysicsParticleStrengths::ejection / dt;
  for (const Contact& c : m_contacts) {
    if (m_group[size_t(c.a)] == m_group[size_t(c.b)]) continue;
    const float h = DepthOf(c.a) + DepthOf(c.b);
    if (!(h > 0)) continue;
    const b2Vec2 f = (ejection * h * c.weight) * c.normal;
    m_velocity[size_t(c.a)] -= f;
    m_velocity[size_t(c.b)] += f;
  }
}
