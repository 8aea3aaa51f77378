// The particle layer on its own world: bookkeeping (indices, the maximum,
// compaction, lattice fills, joins, regions, automatic groups, triads and
// pairs), the triangulation, the solve's invariants (elastic and solid
// groups, pressure and damping against bodies), and a golden hash of a
// small scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_ParticleWorld.h"
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"

namespace {

class PhysicsParticleTest : public ::testing::Test {
 protected:
  void SetUp() override { world = new CPhysicsWorld(0.1f, 60); }
  void TearDown() override { delete world; }
  PhysicsParticleSystem* Sys() { return PhysicsParticles_Of(world); }
  int32_t Add(float x, float y, uint32_t flags = 0, int32_t category = 0, b2Vec2 v = b2Vec2(0, 0)) {
    PhysicsParticleDef d;
    d.position.Set(x, y);
    d.velocity = v;
    d.flags = flags;
    d.category = category;
    return Sys()->CreateParticle(d);
  }
  // A static box body of half sizes (hx, hy) metres at (x, y).
  b2Body* StaticBox(float x, float y, float hx, float hy, b2BodyType type = b2_staticBody, float density = 0) {
    b2BodyDef bd;
    bd.type = type;
    bd.position.Set(x, y);
    b2Body* b = PA_CreateBody(world->world, bd);
    b2PolygonShape s;
    s.SetAsBox(hx, hy);
    b2FixtureDef fd;
    fd.shape = &s;
    fd.density = density;
    fd.userData.pointer = PhysicsFilter_Pack(1, 1);
    PA_CreateFixture(b, fd);
    return b;
  }
  PhysicsParticleGroup* Group(const b2Shape& shape, b2Vec2 at, uint32_t flags = 0, uint32_t groupFlags = 0) {
    PhysicsParticleGroupDef d;
    d.position = at;
    d.flags = flags;
    d.groupFlags = groupFlags;
    return Sys()->CreateGroup(d, &shape);
  }
  void Step(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) {
      PhysicsParticles_Solve(world, dt);
      world->world->Step(dt, 8, 3);
    }
  }
  CPhysicsWorld* world = nullptr;
};

TEST_F(PhysicsParticleTest, IndicesCountUpAndTheMaximumRefuses) {
  ASSERT_TRUE(Sys()->SetMaxCount(3));
  EXPECT_EQ(Add(0, 0), 0);
  EXPECT_EQ(Add(1, 0), 1);
  EXPECT_EQ(Add(2, 0), 2);
  EXPECT_EQ(Add(3, 0), -1);
  EXPECT_FALSE(Sys()->SetMaxCount(2)) << "below the particles there are";
  EXPECT_FALSE(Sys()->SetRadius(0));
  EXPECT_FALSE(Sys()->SetRadius(-1));
  EXPECT_FALSE(Sys()->SetDensity(0));
  EXPECT_FALSE(Sys()->SetDensity(std::nanf("")));
  EXPECT_FLOAT_EQ(Sys()->Radius(), 0.5f);
  EXPECT_EQ(Add(NAN, 0), -1);
}

TEST_F(PhysicsParticleTest, CompactionKeepsOrderAndCategories) {
  for (int i = 0; i < 6; ++i) Add(float(i) * 3, 0, 0, 10 + i);
  Sys()->DestroyParticle(1);
  Sys()->DestroyParticle(4);
  Sys()->DestroyParticle(99);  // nothing
  EXPECT_EQ(Sys()->Count(), 6) << "zombies stay until the next solve";
  world->SetGravity(0, 0);
  Step(1);
  ASSERT_EQ(Sys()->Count(), 4);
  const int32_t expected[] = {10, 12, 13, 15};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Sys()->m_category[size_t(i)], expected[i]);
  EXPECT_FLOAT_EQ(Sys()->m_position[3].x, 15);
}

TEST_F(PhysicsParticleTest, LatticeFillsJoinsAndRegions) {
  b2PolygonShape box;
  box.SetAsBox(1, 1);
  PhysicsParticleGroup* a = Group(box, b2Vec2(0, 0));
  EXPECT_EQ(a->Count(), 9) << "a box of half size 1 m at diameter 1";
  Add(50, 50);  // a loose particle between the groups
  PhysicsParticleGroup* b = Group(box, b2Vec2(10, 0));
  EXPECT_EQ(b->first, 10);
  Sys()->JoinGroups(a, b);
  EXPECT_EQ(a->first, 0);
  EXPECT_EQ(a->last, 18) << "b's particles moved next to a's";
  EXPECT_EQ(Sys()->m_group[18], nullptr);
  EXPECT_FLOAT_EQ(Sys()->m_position[18].x, 50);
  b2CircleShape c;
  c.m_radius = 1.2f;
  EXPECT_EQ(Sys()->DestroyInShape(c, b2Transform(b2Vec2(10, 0), b2Rot(0))), 9);
  EXPECT_EQ(Sys()->DestroyInShape(c, b2Transform(b2Vec2(100, 0), b2Rot(0))), 0);
}

TEST_F(PhysicsParticleTest, AnEmptiedAutomaticGroupClearsItsSlot) {
  PhysicsWorld_BeginParticleGroup(world, 0, 0, 100, 100, 0, 0, 0, 0, 0xFF, 1, 1, 3);
  PhysicsWorld_SetParticleGroupBox(world, 10, 10);
  EXPECT_EQ(PhysicsWorld_EndParticleGroup(world), 0);
  EXPECT_EQ(PhysicsWorld_EndParticleGroup(world), 1);
  EXPECT_EQ(PhysicsWorld_GetParticleGroup(world, 0, PGQ_COUNT), 9);
  EXPECT_EQ(PhysicsWorld_DeleteParticlesInBox(world, 100, 100, 20, 20), 18) << "both groups lie there";
  Step(1);
  EXPECT_EQ(Sys()->slots[0], nullptr);
  EXPECT_EQ(Sys()->slots[1], nullptr);
  EXPECT_EQ(PhysicsWorld_EndParticleGroup(world), 0) << "the lowest free slot again";
  EXPECT_EQ(PhysicsWorld_GetParticleGroup(world, -1, PGQ_MASS), 0);
}

TEST_F(PhysicsParticleTest, FreeFallIsGravityTimesTheStepWithTheClamp) {
  const int32_t i = Add(0, 0);
  Step(1);
  EXPECT_FLOAT_EQ(Sys()->m_velocity[size_t(i)].y, 10.0f / 60);
  // The clamp: no faster than a diameter a step.
  Sys()->m_velocity[size_t(i)].Set(0, 1000);
  Step(1);
  EXPECT_NEAR(Sys()->m_velocity[size_t(i)].y, 1.0f * 60, 1e-3);
}

TEST_F(PhysicsParticleTest, ParticlesRestOnAStaticBoxAndStayInAClosedContainer) {
  StaticBox(0, 10, 10, 1);  // floor top at y = 9
  StaticBox(-10, 0, 1, 11);
  StaticBox(10, 0, 1, 11);
  b2PolygonShape box;
  box.SetAsBox(4, 2);
  const int32_t n = Group(box, b2Vec2(0, 5))->Count();
  Step(240);
  EXPECT_EQ(Sys()->Count(), n);
  for (int32_t i = 0; i < Sys()->Count(); ++i) {
    const b2Vec2 p = Sys()->m_position[size_t(i)];
    EXPECT_LT(p.y, 9.0f + 2 * Sys()->Radius()) << i;
    EXPECT_GT(p.x, -9.0f - 2 * Sys()->Radius()) << i;
    EXPECT_LT(p.x, 9.0f + 2 * Sys()->Radius()) << i;
  }
}

TEST_F(PhysicsParticleTest, ParticlesPushADynamicBody) {
  b2Body* body = StaticBox(0, 0, 1, 1, b2_dynamicBody, 1);
  world->SetGravity(0, 0);
  for (int k = 0; k < 5; ++k) Add(-3.0f, -0.5f + 0.25f * k, 0, 0, b2Vec2(20, 0));
  Step(20);
  EXPECT_GT(body->GetLinearVelocity().x, 0.1f);
}

TEST_F(PhysicsParticleTest, ARigidGroupKeepsItsShapeAndWallsStayPut) {
  world->SetGravity(0, 0);
  b2PolygonShape box;
  box.SetAsBox(2, 1);
  PhysicsParticleGroupDef d;
  d.groupFlags = PARTICLE_GROUP_RIGID;
  d.angularVelocity = 2;
  d.linearVelocity.Set(1, 0);
  PhysicsParticleGroup* g = Sys()->CreateGroup(d, &box);
  const b2Vec2 a0 = Sys()->m_position[size_t(g->first)], b0 = Sys()->m_position[size_t(g->last - 1)];
  const float before = b2Distance(a0, b0);
  const int32_t wall = Add(30, 30, PARTICLE_WALL);
  Sys()->m_velocity[size_t(wall)].Set(5, 5);
  Step(120);
  const float after = b2Distance(Sys()->m_position[size_t(g->first)], Sys()->m_position[size_t(g->last - 1)]);
  EXPECT_NEAR(after, before, before * 0.01f);
  EXPECT_EQ(Sys()->m_position[size_t(wall)], b2Vec2(30, 30));
  EXPECT_NE(PhysicsWorld_GetParticleGroup(world, 0, PGQ_ANGLE), 1000.0f);
}

TEST_F(PhysicsParticleTest, TensileParticlesPullTogether) {
  world->SetGravity(0, 0);
  const int32_t a = Add(0, 0, PARTICLE_TENSILE);
  const int32_t b = Add(0.9f, 0, PARTICLE_TENSILE);
  Step(1);
  EXPECT_GT(Sys()->m_velocity[size_t(a)].x, 0) << "a lone pair draws in";
  EXPECT_LT(Sys()->m_velocity[size_t(b)].x, 0);
}

TEST_F(PhysicsParticleTest, ColoursMixWhereMixingParticlesTouch) {
  world->SetGravity(0, 0);
  const int32_t a = Add(0, 0, PARTICLE_COLOUR_MIXING);
  const int32_t b = Add(0.5f, 0, PARTICLE_COLOUR_MIXING);
  Sys()->m_colour[size_t(a)] = 0xFF0000FF;
  Sys()->m_colour[size_t(b)] = 0xFFFF0000;
  Step(1);
  const uint32_t ca = Sys()->m_colour[size_t(a)], cb = Sys()->m_colour[size_t(b)];
  // Half of the difference moves each way (an arithmetic shift of 128 x d).
  EXPECT_EQ(ca & 0xFF, 127u);
  EXPECT_EQ(cb & 0xFF, 128u);
  EXPECT_EQ((ca >> 16) & 0xFF, 127u);
  EXPECT_EQ((cb >> 16) & 0xFF, 128u);
  EXPECT_EQ(ca >> 24, 0xFFu);
}

TEST_F(PhysicsParticleTest, ScriptUnitsColoursAndTheGroupDefinition) {
  EXPECT_EQ(PhysicsParticles_Colour(0xAA112233, 1.5f) >> 24, 126u);
  EXPECT_EQ(PhysicsParticles_Colour(0xAA112233, 1) & 0xFFFFFF, 0x112233u);
  PhysicsWorld_BeginParticleGroup(world, 0, 0, 0, 0, 90, 0, 0, 90, 0, 1, 1, 0);
  EXPECT_NEAR(Sys()->groupDef.angle, -M_PI / 2, 1e-6);
  EXPECT_NEAR(Sys()->groupDef.angularVelocity, M_PI / 2, 1e-6);
  PhysicsWorld_SetParticleGroupCircle(world, -8);
  EXPECT_FLOAT_EQ(Sys()->groupShape->m_radius, 0.8f);
  PhysicsWorld_SetParticleGroupPolygon(world);
  for (int k = 0; k < 9; ++k) PhysicsWorld_AddParticleGroupPoint(world, float(k), float(k * k));
  EXPECT_EQ(static_cast<b2PolygonShape*>(Sys()->groupShape)->m_count, 8);
  EXPECT_EQ(PhysicsWorld_CreateParticle(world, 3, 10, 20, 0, 0, 0, 1, -5), 0);
  EXPECT_FLOAT_EQ(Sys()->m_position[0].x, 1.0f);
  PhysicsWorld_SetParticleCategoryFlags(world, -5, 8);
  EXPECT_EQ(Sys()->m_flags[0], 8u);
}

// The triangulation: counts of known sets, no triangle from a line, and
// the empty-circle rule on an irregular set.
TEST(PhysicsParticleTriangulation, CountsAndTheEmptyCircle) {
  struct Case {
    const char* name;
    std::vector<b2Vec2> points;
    size_t triangles;
  } cases[] = {
      {"two points", {{0, 0}, {1, 0}}, 0},
      {"a line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0},
      {"one triangle", {{0, 0}, {1, 0}, {0, 1}}, 1},
      {"a square (four on a circle)", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2},
      {"a 3 x 3 lattice", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}, 8},
      // n points, h of them on the hull: 2n - 2 - h triangles.
      {"scattered", {{0, 0}, {5, 0.5f}, {9, 1}, {8, 6}, {4, 9}, {-1, 7}, {3, 3}, {6, 3.5f}, {2, 6}, {5, 6.5f}},
       2 * 10 - 2 - 6},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> t;
    PhysicsParticles_Triangulate(c.points.data(), int32_t(c.points.size()), &t);
    ASSERT_EQ(t.size() % 3, 0u) << c.name;
    EXPECT_EQ(t.size() / 3, c.triangles) << c.name;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
      // The circumcircle of each triangle holds none of the other points.
      const b2Vec2 a = c.points[size_t(t[k])], b = c.points[size_t(t[k + 1])], d = c.points[size_t(t[k + 2])];
      const float den = 2 * b2Cross(b - a, d - a);
      ASSERT_NE(den, 0) << c.name << ": a flat triangle";
      const b2Vec2 ab = b - a, ad = d - a;
      const b2Vec2 centre = a + (1 / den) * b2Vec2(ad.y * b2Dot(ab, ab) - ab.y * b2Dot(ad, ad),
                                                    ab.x * b2Dot(ad, ad) - ad.x * b2Dot(ab, ab));
      const float r = b2Distance(centre, a);
      for (const b2Vec2& p : c.points) EXPECT_GE(b2Distance(centre, p), r - 1e-4f) << c.name;
    }
  }
}

TEST_F(PhysicsParticleTest, ElasticGroupsGetTriadsSpringGroupsPairsAndJoinsStitchTheSeam) {
  b2PolygonShape box;
  box.SetAsBox(1.5f, 1.5f);  // a 5 x 5 lattice at stride 0.75 (edges in)
  PhysicsParticleGroup* a = Group(box, b2Vec2(0, 0), PARTICLE_ELASTIC);
  ASSERT_EQ(a->Count(), 25);
  EXPECT_EQ(Sys()->m_triads.size(), 2u * 4 * 4);
  EXPECT_TRUE(Sys()->m_pairs.empty()) << "elastic particles hold by triangles only";
  Group(box, b2Vec2(20, 0), PARTICLE_SPRING);
  EXPECT_EQ(Sys()->m_pairs.size(), 2u * 4 * 5) << "lattice neighbours";
  EXPECT_EQ(Sys()->m_triads.size(), 32u);
  Group(box, b2Vec2(40, 0));
  EXPECT_EQ(Sys()->m_triads.size(), 32u);
  EXPECT_EQ(Sys()->m_pairs.size(), 40u);
  // A second elastic block a stride to the right of the first: the join
  // adds the seam's 2 x 4 triangles, each with corners in both.
  PhysicsParticleGroup* b = Group(box, b2Vec2(3.75f, 0), PARTICLE_ELASTIC);
  Sys()->JoinGroups(a, b);
  ASSERT_EQ(a->Count(), 50);
  ASSERT_EQ(Sys()->m_triads.size(), 64u + 8);
  for (size_t k = 64; k < Sys()->m_triads.size(); ++k) {
    const PhysicsParticleTriad& t = Sys()->m_triads[k];
    const int32_t split = a->first + 25;
    const int low = (t.a < split) + (t.b < split) + (t.c < split);
    EXPECT_TRUE(low == 1 || low == 2) << k;
    for (int32_t i : {t.a, t.b, t.c}) EXPECT_EQ(Sys()->m_group[size_t(i)], a);
  }
  // Triads follow compaction; those of a destroyed particle go.
  Sys()->DestroyParticle(0);
  world->SetGravity(0, 0);
  Step(1);
  for (const PhysicsParticleTriad& t : Sys()->m_triads)
    for (int32_t i : {t.a, t.b, t.c}) EXPECT_EQ(Sys()->m_group[size_t(i)], a);
  EXPECT_LT(Sys()->m_triads.size(), 72u);
}

// Side lengths of the group's triads now against their rest shape: the
// largest relative change.
float WorstTriadStrain(PhysicsParticleSystem* s) {
  float worst = 0;
  for (const PhysicsParticleTriad& t : s->m_triads) {
    const b2Vec2 p[3] = {s->m_position[size_t(t.a)], s->m_position[size_t(t.b)], s->m_position[size_t(t.c)]};
    const b2Vec2 rest[3] = {t.pa, t.pb, t.pc};
    for (int k = 0; k < 3; ++k) {
      const float r = b2Distance(rest[k], rest[(k + 1) % 3]);
      worst = std::max(worst, std::fabs(b2Distance(p[k], p[(k + 1) % 3]) - r) / r);
    }
  }
  return worst;
}

// The extent of a group's particles: width and height, and its top and
// bottom (y grows downward).
struct Extent {
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
};
Extent ExtentOf(PhysicsParticleSystem* s, const PhysicsParticleGroup* g) {
  Extent e;
  for (int32_t i = g->first; i < g->last; ++i) {
    const b2Vec2 p = s->m_position[size_t(i)];
    e.left = std::min(e.left, p.x), e.right = std::max(e.right, p.x);
    e.top = std::min(e.top, p.y), e.bottom = std::max(e.bottom, p.y);
  }
  return e;
}

TEST_F(PhysicsParticleTest, AnElasticGroupKeepsItsShapeAfterADrop) {
  b2PolygonShape box;
  box.SetAsBox(3, 1.5f);
  struct Case {
    uint32_t flags;
    bool keeps;
  } cases[] = {{PARTICLE_ELASTIC, true}, {PARTICLE_WATER, false}};
  for (const Case& c : cases) {
    delete world;
    world = new CPhysicsWorld(0.1f, 60);
    StaticBox(0, 10, 10, 1);  // floor top at y = 9, 6 m below the group
    PhysicsParticleGroup* g = Group(box, b2Vec2(0, 1), c.flags);
    const Extent rest = ExtentOf(Sys(), g);
    Step(300);
    const Extent now = ExtentOf(Sys(), g);
    const bool kept = std::fabs(now.Width() - rest.Width()) < 0.1f * rest.Width() &&
                      std::fabs(now.Height() - rest.Height()) < 0.1f * rest.Height();
    EXPECT_EQ(kept, c.keeps) << c.flags << ": " << now.Width() << " x " << now.Height();
    if (!c.keeps) continue;
    EXPECT_NEAR(now.bottom, 9 - Sys()->Radius(), 0.1f) << "landed on the floor";
    EXPECT_LT(WorstTriadStrain(Sys()), 0.15f);
  }
}

TEST_F(PhysicsParticleTest, SolidGroupsDroppedIntoEachOtherSeparate) {
  b2PolygonShape box;
  box.SetAsBox(3, 1.5f);
  for (uint32_t solid : {uint32_t(PARTICLE_GROUP_SOLID), 0u}) {
    delete world;
    world = new CPhysicsWorld(0.1f, 60);
    // A container as wide as the groups, so that the upper one cannot go
    // round the lower.
    StaticBox(0, 10, 10, 1);
    StaticBox(-4.5f, 0, 1, 10);
    StaticBox(4.5f, 0, 1, 10);
    PhysicsParticleGroup* low = Group(box, b2Vec2(0, 7), PARTICLE_ELASTIC, solid);
    // Landed 1.3 m deep into the lower one, its lattice half a stride off.
    PhysicsParticleGroup* high = Group(box, b2Vec2(0.375f, 5.3f), PARTICLE_ELASTIC, solid);
    Step(60);
    const Extent l = ExtentOf(Sys(), low), h = ExtentOf(Sys(), high);
    int32_t inside = 0;
    for (int32_t i = high->first; i < high->last; ++i) inside += Sys()->m_position[size_t(i)].y > l.top + 0.1f;
    if (solid) {
      EXPECT_EQ(inside, 0);
      EXPECT_LT(h.bottom, l.top) << "the upper group lies wholly above";
    } else {
      EXPECT_GT(inside, 0) << "without the flag they stay mixed";
    }
  }
}

TEST_F(PhysicsParticleTest, WaterPushesABodyByPressureBothWays) {
  // Without gravity, a box laid 0.6 m above still water: no particle comes
  // near enough to collide, yet the box is crowding the top row, whose
  // pressure pushes it off (and the water back as much).
  world->SetGravity(0, 0);
  b2PolygonShape pool;
  pool.SetAsBox(6, 3);
  PhysicsParticleGroup* water = Group(pool, b2Vec2(0, 0));
  const float top = ExtentOf(Sys(), water).top;
  b2Body* box = StaticBox(0, top - 0.6f - 0.5f, 1.5f, 0.5f, b2_dynamicBody, 0.5f);
  Step(10);
  EXPECT_LT(box->GetLinearVelocity().y, -0.5f) << "pushed up";
  b2Vec2 momentum = box->GetMass() * box->GetLinearVelocity();
  for (const b2Vec2& v : Sys()->m_velocity) momentum += Sys()->ParticleMass() * v;
  EXPECT_NEAR(momentum.x, 0, 1e-4);
  EXPECT_NEAR(momentum.y, 0, 1e-4);
  // With gravity, a light box on a pool floats well above the floor.
  delete world;
  world = new CPhysicsWorld(0.1f, 60);
  StaticBox(0, 10, 6, 1);  // floor top at y = 9
  StaticBox(-6, 0, 1, 11);
  StaticBox(6, 0, 1, 11);
  pool.SetAsBox(4.8f, 2);
  water = Group(pool, b2Vec2(0, 6.8f));
  Step(120);
  b2Body* raft = StaticBox(0, ExtentOf(Sys(), water).top - 1, 1.5f, 0.5f, b2_dynamicBody, 0.5f);
  Step(240);
  EXPECT_LT(raft->GetPosition().y + 0.5f, 9 - 2.5f) << "its bottom above most of the water";
  EXPECT_LT(std::fabs(raft->GetLinearVelocity().y), 0.2f);
}

TEST_F(PhysicsParticleTest, ABodyMovingThroughWaterSlowsAndHandsOnItsMomentum) {
  world->SetGravity(0, 0);
  auto momentum = [&](b2Body* b) {
    b2Vec2 m = b->GetMass() * b->GetLinearVelocity();
    for (const b2Vec2& v : Sys()->m_velocity) m += Sys()->ParticleMass() * v;
    return m;
  };
  // One particle ahead of the box, nearer than a diameter but out of the
  // collision's reach: damping alone passes the approach on.
  b2Body* box = StaticBox(0, 0, 0.5f, 0.5f, b2_dynamicBody, 1);
  box->SetLinearVelocity(b2Vec2(1, 0));
  const int32_t ahead = Add(0.5f + 0.9f, 0);
  Step(1);
  EXPECT_GT(Sys()->m_velocity[size_t(ahead)].x, 0.01f);
  EXPECT_LT(box->GetLinearVelocity().x, 1.0f);
  EXPECT_NEAR(momentum(box).x, 1, 1e-5);
  // Through a pool: slowed to a crawl, the water carrying the rest.
  delete world;
  world = new CPhysicsWorld(0.1f, 60);
  world->SetGravity(0, 0);
  b2PolygonShape pool;
  pool.SetAsBox(6, 3);
  Group(pool, b2Vec2(0, 0));
  box = StaticBox(-8, 0, 0.5f, 0.5f, b2_dynamicBody, 1);
  box->SetLinearVelocity(b2Vec2(10, 0));
  Step(60);
  EXPECT_LT(box->GetLinearVelocity().x, 2.0f);
  EXPECT_NEAR(momentum(box).x, 10, 1e-3);
  EXPECT_NEAR(momentum(box).y, 0, 1e-3);
}

// A small scene stepped 300 times always ends bit for bit the same.
TEST_F(PhysicsParticleTest, GoldenHashOfASmallScene) {
  StaticBox(0, 10, 10, 1);
  StaticBox(-10, 0, 1, 11);
  StaticBox(10, 0, 1, 11);
  b2PolygonShape box;
  box.SetAsBox(3, 2);
  Group(box, b2Vec2(-3, 2), PARTICLE_VISCOUS | PARTICLE_COLOUR_MIXING);
  b2CircleShape c;
  c.m_radius = 2;
  Group(c, b2Vec2(4, 0), PARTICLE_SPRING);
  Group(box, b2Vec2(0, -4), PARTICLE_POWDER);
  // Two elastic solid blocks, the second landing on the first, and a light
  // box on the lot.
  b2PolygonShape block;
  block.SetAsBox(1.5f, 1);
  Group(block, b2Vec2(-6, -3), PARTICLE_ELASTIC, PARTICLE_GROUP_SOLID);
  Group(block, b2Vec2(-5.6f, -6), PARTICLE_ELASTIC, PARTICLE_GROUP_SOLID);
  b2Body* raft = StaticBox(6, -6, 1, 0.5f, b2_dynamicBody, 0.5f);
  Step(300);
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    for (size_t k = 0; k < n; ++k) h = (h ^ static_cast<const uint8_t*>(p)[k]) * 1099511628211ull;
  };
  for (int32_t i = 0; i < Sys()->Count(); ++i) {
    mix(&Sys()->m_position[size_t(i)], sizeof(b2Vec2));
    mix(&Sys()->m_velocity[size_t(i)], sizeof(b2Vec2));
    mix(&Sys()->m_colour[size_t(i)], 4);
  }
  mix(&raft->GetPosition(), sizeof(b2Vec2));
  EXPECT_EQ(Sys()->Count(), 141);
  EXPECT_EQ(h, 0x76d91dc590bc8e81ull);
}

}  // namespace
