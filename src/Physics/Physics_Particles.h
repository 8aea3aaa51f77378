#pragma once
// Our own particle layer beside a world (the library release here has no
// particle solver): particles in arrays of their fields, groups over
// contiguous ranges of them, and a solve run before each sub-step of the
// world. Lengths in metres, velocities in metres per second, here; the
// world's particle operations (Physics_ParticleWorld.cpp) convert script
// units.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <vector>

struct CPhysicsWorld;

enum PhysicsParticleFlag : uint32_t {
  PARTICLE_WATER = 0,
  PARTICLE_ZOMBIE = 1 << 1,
  PARTICLE_WALL = 1 << 2,
  PARTICLE_SPRING = 1 << 3,
  PARTICLE_ELASTIC = 1 << 4,
  PARTICLE_VISCOUS = 1 << 5,
  PARTICLE_POWDER = 1 << 6,
  PARTICLE_TENSILE = 1 << 7,
  PARTICLE_COLOUR_MIXING = 1 << 8,
};
enum PhysicsParticleGroupFlag : uint32_t {
  PARTICLE_GROUP_SOLID = 1 << 0,
  PARTICLE_GROUP_RIGID = 1 << 1,
};

// The reference solver's fixed strengths.
struct PhysicsParticleStrengths {
  static constexpr float pressure = 0.05f, elastic = 0.25f, spring = 0.25f, viscous = 0.25f;
  static constexpr float tensileSurface = 0.1f, tensileNormal = 0.2f, powder = 0.5f, ejection = 0.5f;
  static constexpr float colourMixing = 0.5f;
  static constexpr float stride = 0.75f;  // of the diameter
};

// The neighbour grid: cells of a diameter, keyed row by row.
namespace PhysicsParticleGrid {
constexpr int64_t kCellLimit = int64_t(1) << 30;
inline int64_t Cell(float v, float size) {
  const double c = std::floor(double(v) / size);
  return c < -kCellLimit ? -kCellLimit : c > kCellLimit ? kCellLimit : int64_t(c);
}
inline uint64_t Key(int64_t ix, int64_t iy) {
  return (uint64_t(iy + kCellLimit + 1) << 32) | uint64_t(ix + kCellLimit + 1);
}
}  // namespace PhysicsParticleGrid

// The most particles a world holds whatever its maximum count (memory and
// the step's time stay bounded).
constexpr int32_t PHYSICS_PARTICLE_HARD_LIMIT = 1000000;

struct PhysicsParticleGroup {
  int32_t first = 0, last = 0;  // the particles [first, last)
  uint32_t groupFlags = 0;
  float strength = 1;
  bool destroyAutomatically = true;
  int32_t slot = -1;  // the world's group slot
  // Statistics, worked out on demand.
  float mass = 0, inertia = 0, angularVelocity = 0;
  b2Vec2 centre{0, 0}, velocity{0, 0};
  b2Transform transform;  // moved only for rigid groups
  // For solid groups: how far inside the group each particle lies (metres,
  // from the surface), worked out once and again after joins and losses.
  std::vector<float> depth;
  bool depthKnown = false;
  int32_t Count() const { return last - first; }
};

struct PhysicsParticleDef {
  uint32_t flags = 0;
  b2Vec2 position{0, 0}, velocity{0, 0};
  uint32_t colour = 0;  // r, g, b, a bytes, r lowest
  int32_t category = 0;
  PhysicsParticleGroup* group = nullptr;
};

struct PhysicsParticleGroupDef {
  uint32_t flags = 0, groupFlags = 0;
  b2Vec2 position{0, 0};
  float angle = 0;
  b2Vec2 linearVelocity{0, 0};
  float angularVelocity = 0;
  uint32_t colour = 0;
  float strength = 1;
  bool destroyAutomatically = true;
  int32_t category = 0;
};

struct PhysicsParticlePair {
  int32_t a, b;
  float strength, distance;
};

// Three elastic particles whose triangle keeps its rest shape: the corners'
// offsets from its centre when it was made.
// A particle of a lattice fill and its place in the lattice.
struct PhysicsLatticePoint {
  int32_t row, column, index;
};

struct PhysicsParticleTriad {
  int32_t a, b, c;
  float strength;
  b2Vec2 pa, pb, pc;
};

// The triangles (index triples into points) of the Delaunay triangulation
// of n points; none when they are fewer than three or all on a line.
void PhysicsParticles_Triangulate(const b2Vec2* points, int32_t n, std::vector<int32_t>* triangles);

class PhysicsParticleSystem {
 public:
  explicit PhysicsParticleSystem(CPhysicsWorld* world) : m_world(world) { m_groupDestroyed = nullptr; }
  ~PhysicsParticleSystem();
  PhysicsParticleSystem(const PhysicsParticleSystem&) = delete;
  PhysicsParticleSystem& operator=(const PhysicsParticleSystem&) = delete;

  // Parameters. Radius and density must be above 0 (false otherwise).
  bool SetRadius(float r);
  bool SetDensity(float d);
  void SetDamping(float d) { m_damping = d; }
  void SetGravityScale(float g) { m_gravityScale = g; }
  // 0: no limit (but the hard one). A maximum below the current count, or
  // above the hard limit, is refused.
  bool SetMaxCount(int32_t n);
  float Radius() const { return m_radius; }
  float Density() const { return m_density; }
  float Damping() const { return m_damping; }
  float GravityScale() const { return m_gravityScale; }
  int32_t MaxCount() const { return m_maxCount; }
  float Diameter() const { return 2 * m_radius; }
  float Stride() const { return PhysicsParticleStrengths::stride * Diameter(); }
  float ParticleMass() const { return m_density * Stride() * Stride(); }

  // Index of the new particle, or -1 at the maximum count.
  int32_t CreateParticle(const PhysicsParticleDef& def);
  // Marks the particle; it goes at the next solve.
  void DestroyParticle(int32_t index);
  // Marks every particle inside the shape; the count marked.
  int32_t DestroyInShape(const b2Shape& shape, const b2Transform& xf);
  // A group filled with particles at stride over the shape (none without
  // one), or null when the maximum count leaves no room for any.
  PhysicsParticleGroup* CreateGroup(const PhysicsParticleGroupDef& def, const b2Shape* shape);
  // Moves b's particles next to a's (the buffers reordered), b goes.
  void JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b);
  void DestroyGroupParticles(PhysicsParticleGroup* g);
  void UpdateStatistics(PhysicsParticleGroup* g);
  // Called with a group about to be freed (emptied and automatic).
  void (*m_groupDestroyed)(CPhysicsWorld* world, PhysicsParticleGroup* g);

  void Solve(float dt, b2Vec2 gravity);

  int32_t Count() const { return int32_t(m_flags.size()); }
  std::vector<uint32_t> m_flags;
  std::vector<b2Vec2> m_position, m_velocity;
  std::vector<uint32_t> m_colour;
  std::vector<int32_t> m_category;
  std::vector<PhysicsParticleGroup*> m_group;
  std::vector<PhysicsParticleGroup*> m_groups;  // owned, in creation order
  std::vector<PhysicsParticlePair> m_pairs;
  std::vector<PhysicsParticleTriad> m_triads;

  // The world's side: the group definition the scripts fill, its shape
  // (owned) and the group slots they address.
  PhysicsParticleGroupDef groupDef;
  b2Shape* groupShape = nullptr;
  std::vector<PhysicsParticleGroup*> slots;

 private:
  struct Contact {
    int32_t a, b;
    float weight;
    b2Vec2 normal;
    uint32_t flags;
  };
  // A particle near a body's fixture: normal points from the fixture out
  // to the particle; mass is the pair's reduced mass along it.
  struct BodyContact {
    int32_t index;
    b2Body* body;
    float weight, mass;
    b2Vec2 normal;
  };
  void Compact();
  void FindContacts();
  void FindBodyContacts();
  void SolveBodies(float dt);
  void SolveBodyPressure(float dt);
  void SolveBodyDamping(float dt);
  void SolveRigid(float dt);
  void SolvePairs(float dt);
  void SolveElastic(float dt);
  void SolveSolid(float dt);
  void ComputeDepth(PhysicsParticleGroup* g);
  float DepthOf(int32_t i) const;
  void SolveTensile(float critical);
  void RemoveEmptyGroups(const std::vector<PhysicsParticleGroup*>& emptied);
  // Springs between g's neighbours; with split >= 0 only across it.
  void AddPairs(PhysicsParticleGroup* g, int32_t split, float strength);
  // A triad of a, b and c at their present shape, unless a side is too long.
  void AddTriad(int32_t a, int32_t b, int32_t c, float strength);
  // Triads over the elastic particles of a lattice fill: its cells.
  void AddLatticeTriads(const std::vector<PhysicsLatticePoint>& points, float strength);
  // Triads over the elastic particles of [first, last) with corners on
  // both sides of split (a join's seam).
  void AddSeamTriads(int32_t first, int32_t last, float strength, int32_t split);
  // Calls visit(i) for each particle within margin of the box of child c of
  // fixture f (the grid of the last FindContacts).
  template <typename Visit>
  void ForNear(const b2Fixture* f, int32_t c, float margin, Visit&& visit);
  // Calls visit(body, transform, shape, child, i) for each particle within
  // margin of each child of each non-sensor fixture.
  template <typename Visit>
  void ForNearSolidShapes(float margin, Visit&& visit);

  CPhysicsWorld* m_world;
  float m_radius = 0.5f, m_density = 1, m_damping = 1, m_gravityScale = 1;
  int32_t m_maxCount = 0;
  std::vector<Contact> m_contacts;
  std::vector<BodyContact> m_bodyContacts;
  std::vector<float> m_weight;
  std::vector<std::pair<uint64_t, int32_t>> m_proxies;  // cell key, particle
};

// Frees the world's particles and groups (its teardown).
void PhysicsParticles_Free(CPhysicsWorld* world);
// One solve of the particles, before the world's sub-step of dt seconds.
void PhysicsParticles_Solve(CPhysicsWorld* world, float dt);
// The world's particle system, made at its first use.
PhysicsParticleSystem* PhysicsParticles_Of(CPhysicsWorld* world);
// The distance from a point to a fixture's shape child (below 0 inside)
// and the outward normal there.
bool PhysicsParticles_Distance(const b2Shape* shape, int32_t child, const b2Transform& xf, b2Vec2 p,
                               float* distance, b2Vec2* normal);
