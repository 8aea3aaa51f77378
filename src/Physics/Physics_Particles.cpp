// The particle layer's bookkeeping: particles, groups (a lattice fill at
// stride), joins, statistics, and the solve run before each sub-step.
#include "Physics/Physics_Particles.h"

#include <algorithm>
#include <cmath>

#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_World.h"

namespace {

using S = PhysicsParticleStrengths;
using PhysicsParticleGrid::Cell;
using PhysicsParticleGrid::Key;
using PhysicsParticleGrid::kCellLimit;

}  // namespace

// Groups are owned through m_groups; the pointers in m_group only refer to them. m_groupDestroyed
// is not called on this path, so slots are not cleared one by one as they are when a group
// empties.
PhysicsParticleSystem::~PhysicsParticleSystem() {
  for (PhysicsParticleGroup* g : m_groups) delete g;
  delete groupShape;
}

// Writing the test as !(r > 0) also turns away NaN, for which every comparison is false. Existing
// positions and spring rest lengths stay as they are; the new diameter takes effect in the next
// contact search.
bool PhysicsParticleSystem::SetRadius(float r) {
  if (!(r > 0) || !Physics_ValidLength(r)) return false;
  m_radius = r;
  return true;
}

// Zero has to be refused because Solve divides by density times diameter.
bool PhysicsParticleSystem::SetDensity(float d) {
  if (!(d > 0) || !Physics_ValidAmount(d)) return false;
  m_density = d;
  return true;
}

bool PhysicsParticleSystem::SetMaxCount(int32_t n) {
  // Count() still includes particles marked as zombies. With 100 particles of which 20 are marked,
  // a maximum of 90 is refused until the next Compact has removed them. Zero passes whatever the
  // count.
  if (n < 0 || (n > 0 && n < Count()) || n > PHYSICS_PARTICLE_HARD_LIMIT) return false;
  m_maxCount = n;
  return true;
}

// Appends to all six field arrays so that one index means the same particle in each. The group's
// range is not widened here: CreateGroup sets it after its fill. The returned index holds until
// Compact or JoinGroups moves particles.
int32_t PhysicsParticleSystem::CreateParticle(const PhysicsParticleDef& d) {
  if ((m_maxCount > 0 && Count() >= m_maxCount) || Count() >= PHYSICS_PARTICLE_HARD_LIMIT) return -1;
  if (!Physics_ValidPoint(d.position) || !Physics_ValidPoint(d.velocity)) return -1;
  m_flags.push_back(d.flags);
  m_position.push_back(d.position);
  m_velocity.push_back(d.velocity);
  m_colour.push_back(d.colour);
  m_category.push_back(d.category);
  m_group.push_back(d.group);
  return Count() - 1;
}

void PhysicsParticleSystem::DestroyParticle(int32_t i) {
  // Marking leaves all indices in place, so it can be done in the middle of a walk; marking twice
  // changes nothing.
  if (i >= 0 && i < Count()) m_flags[size_t(i)] |= PARTICLE_ZOMBIE;
}

int32_t PhysicsParticleSystem::DestroyInShape(const b2Shape& shape, const b2Transform& xf) {
  int32_t n = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    // Particles already marked are passed over, so the result counts those marked by this call.
    if (m_flags[size_t(i)] & PARTICLE_ZOMBIE) continue;
    for (int32_t c = 0; c < shape.GetChildCount(); ++c) {
      float d;
      b2Vec2 normal;
      if (PhysicsParticles_Distance(&shape, c, xf, m_position[size_t(i)], &d, &normal) && d <= 0) {
        m_flags[size_t(i)] |= PARTICLE_ZOMBIE;
        ++n;
        // Leaving at the first child that holds the particle keeps it from being counted twice
        // where children overlap.
        break;
      }
    }
  }
  return n;
}

// Fills the shape in its own space and places each point with the group's transform. All particles
// are appended at the end of the arrays, which is what makes the range [first, last) contiguous.
// Without a usable shape, position or angle the group is still made and registered, but empty.
PhysicsParticleGroup* PhysicsParticleSystem::CreateGroup(const PhysicsParticleGroupDef& d, const b2Shape* shape) {
  auto* g = new PhysicsParticleGroup;
  g->groupFlags = d.groupFlags;
  g->strength = d.strength;
  g->destroyAutomatically = d.destroyAutomatically;
  g->transform.Set(d.position, d.angle);
  g->first = g->last = Count();
  std::vector<PhysicsLatticePoint> lattice;
  if (shape && Physics_ValidPoint(d.position) && Physics_ValidAmount(d.angle)) {
    const float stride = Stride();
    b2Transform identity;
    identity.SetIdentity();
    for (int32_t c = 0; c < shape->GetChildCount(); ++c) {
      b2AABB box;
      shape->ComputeAABB(&box, identity, c);
      // A shape of more lattice points than the solver can take is filled
      // only up to the maximum count (or not at all when unlimited).
      const double cells = (double(box.upperBound.x - box.lowerBound.x) / stride + 1) *
                           (double(box.upperBound.y - box.lowerBound.y) / stride + 1);
      // The estimate is compared with four million points for each child. The negated test also
      // stops on NaN. Particles already made for earlier children stay in the group.
      if (!(cells < 4.0 * PHYSICS_PARTICLE_HARD_LIMIT)) break;
      // Rows and columns start again at 0 for each child, so the previous child's points must
      // become triads before the list is reused; otherwise cells of two children would share
      // coordinates. The last child's points are handled after the loops.
      if (c > 0) AddLatticeTriads(lattice, g->strength), lattice.clear();
      int32_t row = 0;
      // The start is snapped down to a multiple of stride, so all children of a shape share one
      // lattice. With radius 0.5 the stride is 0.75, and a lower bound of -1 gives floor(-1.33) *
      // 0.75 = -1.5.
      for (float y = std::floor(box.lowerBound.y / stride) * stride; y < box.upperBound.y; y += stride, ++row) {
        int32_t column = 0;
        for (float x = std::floor(box.lowerBound.x / stride) * stride; x < box.upperBound.x; x += stride, ++column) {
          const b2Vec2 local(x, y);
          // A point outside the shape makes no particle, but row and column still advance, so the
          // gaps remain visible in the lattice coordinates.
          if (!shape->TestPoint(identity, local)) continue;
          PhysicsParticleDef pd;
          pd.flags = d.flags;
          pd.position = b2Mul(g->transform, local);
          // The group's spin adds a velocity at right angles to the offset from its position: at 2
          // radians per second, an offset of (1, 0) adds (0, 2).
          pd.velocity = d.linearVelocity + b2Cross(d.angularVelocity, pd.position - d.position);
          pd.colour = d.colour;
          pd.category = d.category;
          pd.group = g;
          const int32_t index = CreateParticle(pd);
          // A refused particle ends the whole fill, and the group keeps those made so far.
          if (index < 0) goto full;
          lattice.push_back({row, column, index});
        }
      }
    }
  }
full:
  // The range must be closed before AddPairs, which looks for spring particles between first and
  // last.
  g->last = Count();
  m_groups.push_back(g);
  AddPairs(g, -1, g->strength);
  AddLatticeTriads(lattice, g->strength);
  return g;
}

// Turns present contacts within g into springs. The scan for a spring flag comes first because the
// contact search covers the whole system. Contacts are pairs closer than a diameter, so in a fresh
// lattice side neighbours at 0.75 diameters are joined, while diagonal ones at about 1.06 are not.
void PhysicsParticleSystem::AddPairs(PhysicsParticleGroup* g, int32_t split, float strength) {
  bool springs = false;
  for (int32_t i = g->first; i < g->last && !springs; ++i) springs = m_flags[size_t(i)] & PARTICLE_SPRING;
  if (g->Count() < 2 || !springs) return;
  // This overwrites m_contacts and m_proxies for all particles; Solve builds its own again before
  // using them.
  FindContacts();
  for (const Contact& c : m_contacts) {
    if (m_group[size_t(c.a)] != g || m_group[size_t(c.b)] != g) continue;
    if (!((m_flags[size_t(c.a)] | m_flags[size_t(c.b)]) & PARTICLE_SPRING)) continue;
    // Both ends on the same side of split means the pair lies within one of the joined parts. With
    // split 10, the pair 3 and 12 is kept and 3 and 7 is skipped.
    if (split >= 0 && (c.a < split) == (c.b < split)) continue;
    // The present distance becomes the rest length, so a new spring starts without tension.
    m_pairs.push_back({c.a, c.b, strength, b2Distance(m_position[size_t(c.a)], m_position[size_t(c.b)])});
  }
}

// Works in three stages: reorder the arrays so that b follows a, hand b's particles to a and
// rebuild all ranges, then add springs and triads across the seam. Particle indices held from
// before the call may no longer name the same particle.
void PhysicsParticleSystem::JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b) {
  if (!a || !b || a == b) return;
  const float strength = std::min(a->strength, b->strength);
  // The new order: every particle but b's, with b's right after a's.
  std::vector<int32_t> order;
  // Entry n of order is the old index that moves to place n, and where is its inverse. With a at
  // [0, 2), a loose particle 2 and b at [3, 5), order is 0, 1, 3, 4, 2 and where is 0, 1, 4, 2, 3.
  order.reserve(size_t(Count()));
  bool placed = false;
  auto place = [&] {
    for (int32_t k = b->first; k < b->last; ++k) order.push_back(k);
    placed = true;
  };
  for (int32_t i = 0; i < Count(); ++i) {
    if (i >= b->first && i < b->last) continue;
    // An empty a has no last particle to follow, so b goes in where a's range begins.
    if (!placed && a->Count() == 0 && i >= a->first) place();
    order.push_back(i);
    if (!placed && a->Count() > 0 && i == a->last - 1) place();
  }
  // Reached when the walk met no insertion point, for example when a is empty and its range begins
  // at the end of the arrays.
  if (!placed) place();
  std::vector<int32_t> where(static_cast<size_t>(Count()));
  for (size_t n = 0; n < order.size(); ++n) where[size_t(order[n])] = int32_t(n);
  // Reads from a copy, since writing in place would overwrite values still to be moved.
  auto permute = [&](auto& v) {
    auto copy = v;
    for (size_t n = 0; n < order.size(); ++n) v[n] = copy[size_t(order[n])];
  };
  permute(m_flags), permute(m_position), permute(m_velocity), permute(m_colour), permute(m_category);
  permute(m_group);
  // Springs and triads store particle indices, so they must follow the same permutation as the
  // arrays.
  for (PhysicsParticlePair& p : m_pairs) p.a = where[size_t(p.a)], p.b = where[size_t(p.b)];
  for (PhysicsParticleTriad& t : m_triads)
    t.a = where[size_t(t.a)], t.b = where[size_t(t.b)], t.c = where[size_t(t.c)];
  // Taken before the ranges are rebuilt, because a's range then takes in b's particles and its old
  // size could not be read back.
  const int32_t aCount = a->Count();
  for (auto*& owner : m_group)
    if (owner == b) owner = a;
  // By now no particle refers to b, so it can be freed. The group callback is not called here;
  // clearing a slot that names b is left to the caller.
  m_groups.erase(std::find(m_groups.begin(), m_groups.end(), b));
  delete b;
  // Every range again from the owners, which lie together.
  for (PhysicsParticleGroup* g : m_groups) g->first = g->last = -1;
  // One pass finds the first and last particle of each owner. This gives a true range only because
  // each group's particles lie together.
  for (int32_t i = 0; i < Count(); ++i)
    if (PhysicsParticleGroup* g = m_group[size_t(i)]) {
      if (g->first < 0) g->first = i;
      g->last = i + 1;
    }
  for (PhysicsParticleGroup* g : m_groups)
    if (g->first < 0) g->first = g->last = 0;
  // Springs and triangles across the seam; a's own stay as they were.
  a->depthKnown = false;
  // The first of b's former particles. In the example above this is 0 + 2 = 2.
  const int32_t split = a->first + aCount;
  AddPairs(a, split, strength);
  AddSeamTriads(a->first, a->last, strength, split);
}

void PhysicsParticleSystem::DestroyGroupParticles(PhysicsParticleGroup* g) {
  // The group itself stays until Compact removes the marked particles and sees its range become
  // empty.
  for (int32_t i = g->first; i < g->last; ++i) m_flags[size_t(i)] |= PARTICLE_ZOMBIE;
}

// Takes the mean position and velocity first, then sums inertia and angular momentum relative to
// them; their quotient is the spin. Two unit masses at (1, 0) and (-1, 0) moving at (0, 2) and (0,
// -2) give inertia 2 and momentum 4, so 2 radians per second.
void PhysicsParticleSystem::UpdateStatistics(PhysicsParticleGroup* g) {
  const float m = ParticleMass();
  g->mass = m * float(g->Count());
  b2Vec2 c(0, 0), v(0, 0);
  for (int32_t i = g->first; i < g->last; ++i) {
    c += m * m_position[size_t(i)];
    v += m * m_velocity[size_t(i)];
  }
  // An empty group has no mass; its centre and velocity stay zero instead of being divided by it.
  if (g->mass > 0) {
    c *= 1 / g->mass;
    v *= 1 / g->mass;
  }
  float inertia = 0, angular = 0;
  for (int32_t i = g->first; i < g->last; ++i) {
    const b2Vec2 r = m_position[size_t(i)] - c;
    const b2Vec2 dv = m_velocity[size_t(i)] - v;
    inertia += m * b2Dot(r, r);
    angular += m * b2Cross(r, dv);
  }
  g->centre = c;
  g->velocity = v;
  g->inertia = inertia;
  // A single particle, or several at one point, has no inertia and is given no spin.
  g->angularVelocity = inertia > 0 ? angular / inertia : 0;
}

// ---- the solve ---------------------------------------------------------------

void PhysicsParticleSystem::Compact() {
  // Survivors slide down over the removed particles, and the running count before maps old indices
  // to new. If the second of four particles is marked, before is 0, 1, 1, 2, 3: old index 3
  // becomes 2, and a group [1, 3) becomes [1, 2). The extra last entry is needed because a range's
  // last can equal n.
  const int32_t n = Count();
  std::vector<int32_t> before(size_t(n) + 1, 0);  // survivors before each index
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    before[size_t(i)] = kept;
    if (!(m_flags[size_t(i)] & PARTICLE_ZOMBIE)) ++kept;
  }
  before[size_t(n)] = kept;
  if (kept == n) return;
  int32_t out = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (m_flags[size_t(i)] & PARTICLE_ZOMBIE) continue;
    // The target never lies ahead of the source, so moving in place overwrites nothing still to be
    // read.
    const size_t o = size_t(out++), k = size_t(i);
    m_flags[o] = m_flags[k], m_position[o] = m_position[k], m_velocity[o] = m_velocity[k];
    m_colour[o] = m_colour[k], m_category[o] = m_category[k], m_group[o] = m_group[k];
  }
  for (auto* v : {&m_flags, &m_colour}) v->resize(size_t(kept));
  m_position.resize(size_t(kept)), m_velocity.resize(size_t(kept));
  m_category.resize(size_t(kept)), m_group.resize(size_t(kept));
  std::vector<PhysicsParticlePair> pairs;
  for (const PhysicsParticlePair& p : m_pairs) {
    // A pair whose particle went goes with it (the indices are old ones).
    if (before[size_t(p.a) + 1] == before[size_t(p.a)] || before[size_t(p.b) + 1] == before[size_t(p.b)]) continue;
    pairs.push_back({before[size_t(p.a)], before[size_t(p.b)], p.strength, p.distance});
  }
  m_pairs.swap(pairs);
  std::vector<PhysicsParticleTriad> triads;
  // A survivor raises the running count by one, so two equal neighbouring entries mean the
  // particle at i was removed.
  auto gone = [&](int32_t i) { return before[size_t(i) + 1] == before[size_t(i)]; };
  for (const PhysicsParticleTriad& t : m_triads) {
    if (gone(t.a) || gone(t.b) || gone(t.c)) continue;
    triads.push_back({before[size_t(t.a)], before[size_t(t.b)], before[size_t(t.c)], t.strength, t.pa, t.pb, t.pc});
  }
  m_triads.swap(triads);
  // A group that lost its last particle here goes when it is automatic.
  std::vector<PhysicsParticleGroup*> emptied;
  for (PhysicsParticleGroup* g : m_groups) {
    // Remembers whether there was anything to lose: a group made empty must not be taken for one
    // that has just been emptied.
    const bool had = g->Count() > 0;
    const int32_t count = g->Count();
    g->first = before[size_t(g->first)], g->last = before[size_t(g->last)];
    // A changed count means the surface may have moved, so the depths have to be worked out again.
    if (g->Count() != count) g->depthKnown = false;
    if (had && g->Count() == 0) emptied.push_back(g);
  }
  // Removal waits until the loop is over, since it erases from the list being walked.
  RemoveEmptyGroups(emptied);
}

void PhysicsParticleSystem::RemoveEmptyGroups(const std::vector<PhysicsParticleGroup*>& emptied) {
  for (size_t k = 0; k < m_groups.size();) {
    PhysicsParticleGroup* g = m_groups[k];
    if (g->destroyAutomatically && std::find(emptied.begin(), emptied.end(), g) != emptied.end()) {
      // The callback runs before the delete, while the pointer still names a live group. Groups
      // that are not automatic stay in the list with an empty range.
      if (m_groupDestroyed) m_groupDestroyed(m_world, g);
      m_groups.erase(m_groups.begin() + ptrdiff_t(k));
      delete g;
    } else {
      ++k;
    }
  }
}

// Sorts particles by grid cell and compares each with the rest of its own cell, the cell to the
// right and three cells of the next row. The other neighbouring cells are covered when their own
// particles take their turn, so each pair is found once. Cells are a diameter wide, so nothing in
// reach lies beyond the neighbouring ones.
void PhysicsParticleSystem::FindContacts() {
  const float d = Diameter();
  m_proxies.clear();
  for (int32_t i = 0; i < Count(); ++i)
    m_proxies.push_back({Key(Cell(m_position[size_t(i)].x, d), Cell(m_position[size_t(i)].y, d)), i});
  // The row is in the key's high half and the column in the low half, so adjacent cells of a row
  // become one unbroken run. Both searches below depend on this.
  std::sort(m_proxies.begin(), m_proxies.end());
  m_contacts.clear();
  const float d2 = d * d;
  auto tryPair = [&](int32_t a, int32_t b) {
    const b2Vec2 dp = m_position[size_t(b)] - m_position[size_t(a)];
    const float dist2 = b2Dot(dp, dp);
    // Touching at exactly one diameter is no contact, so the weights stay above 0. The negated
    // test also drops NaN distances.
    if (!(dist2 < d2)) return;
    const float dist = std::sqrt(dist2);
    // Points from a to b. Coincident particles have no direction and get a zero normal, so forces
    // along it vanish.
    const b2Vec2 n = dist > 0 ? (1 / dist) * dp : b2Vec2(0, 0);
    // The weight runs from 0 at one diameter to 1 at the same spot: a gap of 0.75 diameters gives
    // 0.25. The flags are those of either particle; a rule that needs both has to look at m_flags.
    m_contacts.push_back({a, b, 1 - dist / d, n, m_flags[size_t(a)] | m_flags[size_t(b)]});
  };
  const size_t np = m_proxies.size();
  for (size_t k = 0; k < np; ++k) {
    const uint64_t key = m_proxies[k].first;
    // Undoes the offset that Key adds. The extra 1 in it keeps the column to the left of the
    // lowest cell from going below zero and spilling into the row bits.
    const int64_t ix = int64_t(key & 0xFFFFFFFFu) - kCellLimit - 1;
    const int64_t iy = int64_t(key >> 32) - kCellLimit - 1;
    const int32_t a = m_proxies[k].second;
    // The same row: this cell after a, and the cell to the right.
    const uint64_t rowEnd = Key(ix + 1, iy);
    for (size_t j = k + 1; j < np && m_proxies[j].first <= rowEnd; ++j) tryPair(a, m_proxies[j].second);
    // The row below: three cells.
    const uint64_t lo = Key(ix - 1, iy + 1), hi = Key(ix + 1, iy + 1);
    // Particle indices start at 0, so -1 sorts ahead of them and the search lands on the first
    // particle of the cell.
    auto it = std::lower_bound(m_proxies.begin(), m_proxies.end(), std::make_pair(lo, int32_t(-1)));
    for (; it != m_proxies.end() && it->first <= hi; ++it) tryPair(a, it->second);
  }
}

// Replaces the particles' separate velocities by those of one shared motion, so that the move at
// the end of Solve carries the group without changing its shape. It must therefore come after the
// other pushes, whose effect it gathers through UpdateStatistics.
void PhysicsParticleSystem::SolveRigid(float dt) {
  for (PhysicsParticleGroup* g : m_groups) {
    if (!(g->groupFlags & PARTICLE_GROUP_RIGID) || g->Count() == 0) continue;
    UpdateStatistics(g);
    // The rigid motion of the step: a turn about the centre and a move.
    const b2Rot turn(dt * g->angularVelocity);
    const b2Vec2 c = g->centre;
    // Maps p to c + dt * velocity + turn(p - c): b2Transform turns about the origin, so the turned
    // centre is subtracted to make it turn about c.
    const b2Transform step(c + dt * g->velocity - b2Mul(turn, c), turn);
    g->transform = b2Mul(step, g->transform);
    // Velocity is the displacement divided by dt, so adding dt * v later lands on the turned
    // position rather than on a tangent to it.
    const float inv = 1 / dt;
    for (int32_t i = g->first; i < g->last; ++i)
      m_velocity[size_t(i)] = inv * (b2Mul(step, m_position[size_t(i)]) - m_position[size_t(i)]);
  }
}

// Needs the weights of the current solve in m_weight as well as its contacts.
void PhysicsParticleSystem::SolveTensile(float critical) {
  bool any = false;
  for (const Contact& c : m_contacts) any = any || (c.flags & PARTICLE_TENSILE);
  if (!any) return;
  // Where each tensile particle's neighbours lie on the whole: the surface
  // pulls a particle toward the side it has neighbours on.
  std::vector<b2Vec2> lean(size_t(Count()), b2Vec2(0, 0));
  for (const Contact& c : m_contacts) {
    if (!(c.flags & PARTICLE_TENSILE)) continue;
    const b2Vec2 wn = c.weight * c.normal;
    lean[size_t(c.a)] -= wn;
    lean[size_t(c.b)] += wn;
  }
  const float pressure = S::tensileSurface * critical, normal = S::tensileNormal * critical;
  const float maxVariation = 0.5f * critical;
  for (const Contact& c : m_contacts) {
    if (!(c.flags & PARTICLE_TENSILE)) continue;
    const float h = m_weight[size_t(c.a)] + m_weight[size_t(c.b)];
    const b2Vec2 sv = lean[size_t(c.b)] - lean[size_t(c.a)];
    // A combined weight h below 2 makes the first term negative, which draws the pair together: at
    // h = 1 it is -0.1 * critical. The cap limits the pushing side alone.
    const float fn = std::min(pressure * (h - 2) + normal * b2Dot(sv, c.normal), maxVariation) * c.weight;
    const b2Vec2 f = fn * c.normal;
    m_velocity[size_t(c.a)] -= f;
    m_velocity[size_t(c.b)] += f;
  }
}

// Works on where the ends will be after dt, and each spring sees the changes of those before it.
// With strength 1, rest length 0.75 and a predicted 0.95, each end gets 0.05 / dt toward the
// other, closing half of the error in one step.
void PhysicsParticleSystem::SolvePairs(float dt) {
  const float springStrength = S::spring / dt;
  for (const PhysicsParticlePair& p : m_pairs) {
    const b2Vec2 pa = m_position[size_t(p.a)] + dt * m_velocity[size_t(p.a)];
    const b2Vec2 pb = m_position[size_t(p.b)] + dt * m_velocity[size_t(p.b)];
    const b2Vec2 d = pb - pa;
    const float r1 = d.Length();
    // Ends predicted at the same point give no direction and would divide by zero.
    if (!(r1 > 0)) continue;
    const b2Vec2 f = springStrength * p.strength * (p.distance - r1) / r1 * d;
    m_velocity[size_t(p.a)] -= f;
    m_velocity[size_t(p.b)] += f;
  }
}

// Positions stay fixed while contacts and weights are built and the passes change velocities; the
// last loop then moves everything at once. Contact indices stay valid throughout because Compact
// runs first and nothing is reordered afterwards.
void PhysicsParticleSystem::Solve(float dt, b2Vec2 gravity) {
  if (!(dt > 0)) return;
  Compact();
  if (Count() == 0) return;
  // The critical speed covers one diameter per step: 60 metres per second for a diameter of 1 and
  // dt of 1/60. Faster particles are slowed to it so that they cannot jump past neighbours between
  // two contact searches.
  const float d = Diameter(), critical = d / dt, critical2 = critical * critical;
  auto clamp = [&](b2Vec2& v) {
    const float v2 = b2Dot(v, v);
    if (v2 > critical2) v *= critical / std::sqrt(v2);
  };
  const b2Vec2 g = dt * m_gravityScale * gravity;
  for (int32_t i = 0; i < Count(); ++i) {
    b2Vec2& v = m_velocity[size_t(i)];
    v += g;
    clamp(v);
  }
  FindContacts();
  FindBodyContacts();
  // Weights: how crowded each particle is, by its neighbours and by the
  // bodies it touches.
  m_weight.assign(size_t(Count()), 0);
  for (const Contact& c : m_contacts) m_weight[size_t(c.a)] += c.weight, m_weight[size_t(c.b)] += c.weight;
  for (const BodyContact& c : m_bodyContacts) m_weight[size_t(c.index)] += c.weight;
  const float velocityPerPressure = dt / (m_density * d);
  const float pressurePerWeight = S::pressure * m_density * critical2;
  const float quadratic = 1 / critical;
  for (const Contact& c : m_contacts) {
    b2Vec2& va = m_velocity[size_t(c.a)];
    b2Vec2& vb = m_velocity[size_t(c.b)];
    if (c.flags & PARTICLE_VISCOUS) {
      // Takes the same amount from one as it gives to the other, so the pair's total momentum is
      // kept.
      const b2Vec2 f = 0.5f * S::viscous * c.weight * (vb - va);
      va += f, vb -= f;
    }
    // A weight above 0.25 means closer than the lattice stride of 0.75 diameters, so powder at its
    // filling distance feels no push.
    if ((c.flags & PARTICLE_POWDER) && c.weight > 1 - S::stride) {
      const b2Vec2 f = 0.25f * S::powder * critical * (c.weight - (1 - S::stride)) * c.normal;
      va -= f, vb += f;
    }
    // Unlike the two rules above, this needs the flag on both particles.
    if ((m_flags[size_t(c.a)] & m_flags[size_t(c.b)]) & PARTICLE_COLOUR_MIXING) {
      const int strength = int(S::colourMixing * 256);
      uint32_t& ca = m_colour[size_t(c.a)];
      uint32_t& cb = m_colour[size_t(c.b)];
      uint32_t na = 0, nb = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((ca >> shift) & 0xFF), b = int((cb >> shift) & 0xFF);
        // The strength is 128 of 256, so each channel moves halfway: 200 and 100 give a change of
        // -50, and both become 150. The change never exceeds the difference, so a channel stays
        // within its byte.
        const int dc = (strength * (b - a)) >> 8;
        na |= uint32_t(a + dc) << shift;
        nb |= uint32_t(b - dc) << shift;
      }
      ca = na, cb = nb;
    }
  }
  SolveTensile(critical);
  SolveElastic(dt);
  SolvePairs(dt);
  SolveSolid(dt);
  SolveBodyPressure(dt);
  for (const Contact& c : m_contacts) {
    // Pressure starts above weight 1, so sparse particles do not push, and it stops growing at
    // weight 5. A weight of 1.5 counts as 0.5 and one of 8 as 4.
    auto h = [&](int32_t i) { return pressurePerWeight * std::max(0.0f, std::min(m_weight[size_t(i)], 5.0f) - 1); };
    const b2Vec2 f = velocityPerPressure * c.weight * (h(c.a) + h(c.b)) * c.normal;
    m_velocity[size_t(c.a)] -= f;
    m_velocity[size_t(c.b)] += f;
  }
  for (const Contact& c : m_contacts) {
    b2Vec2& va = m_velocity[size_t(c.a)];
    b2Vec2& vb = m_velocity[size_t(c.b)];
    const float vn = b2Dot(vb - va, c.normal);
    // Damps approaching pairs only; separating ones are left alone.
    if (vn < 0) {
      // The part of the closing speed to remove. Closing at 0.3 of the critical speed gives 0.3
      // from the second term, which is held to 0.5; the contact's own damping is used when it is
      // larger.
      const float damp = std::max(m_damping * c.weight, std::min(-quadratic * vn, 0.5f));
      const b2Vec2 f = 0.5f * damp * vn * c.normal;
      va += f, vb -= f;
    }
  }
  SolveBodyDamping(dt);
  SolveBodies(dt);
  SolveRigid(dt);
  for (int32_t i = 0; i < Count(); ++i) {
    b2Vec2& v = m_velocity[size_t(i)];
    // Walls take part in the contacts and push others, but whatever they received is dropped
    // before the move.
    if (m_flags[size_t(i)] & PARTICLE_WALL) v.SetZero();
    bool rigid = m_group[size_t(i)] && (m_group[size_t(i)]->groupFlags & PARTICLE_GROUP_RIGID);
    // Rigid groups are left unclamped: slowing only their outer particles would bend the shape.
    if (!rigid) clamp(v);
    b2Vec2& p = m_position[size_t(i)];
    p += dt * v;
    // Numbers lost to a runaway push take the particle out.
    if (!Physics_ValidPoint(p) || !Physics_ValidPoint(v)) {
      // The particle goes at the next Compact. Until then zeros stand in for its values, so that
      // readers of the arrays meet finite numbers.
      m_flags[size_t(i)] |= PARTICLE_ZOMBIE;
      p.SetZero(), v.SetZero();
    }
  }
}

// ---- the world's hooks -------------------------------------------------------

PhysicsParticleSystem* PhysicsParticles_Of(CPhysicsWorld* world) {
  if (!world->particles) {
    world->particles = new PhysicsParticleSystem(world);
    // Slots are set to null rather than erased, so the numbers of the other slots do not shift.
    world->particles->m_groupDestroyed = [](CPhysicsWorld* w, PhysicsParticleGroup* g) {
      for (PhysicsParticleGroup*& s : w->particles->slots)
        if (s == g) s = nullptr;
    };
  }
  return world->particles;
}

void PhysicsParticles_Free(CPhysicsWorld* world) {
  delete world->particles;
  // Cleared so that a later PhysicsParticles_Of makes a new system instead of returning the freed
  // one.
  world->particles = nullptr;
}

void PhysicsParticles_Solve(CPhysicsWorld* world, float dt) {
  // A world that has not used particles has no system, and its step skips this work.
  if (world->particles) world->particles->Solve(dt, world->world->GetGravity());
}
