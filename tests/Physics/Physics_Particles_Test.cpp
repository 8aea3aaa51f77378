// The particle layer on its own world: bookkeeping (indices, the maximum,
// compaction, lattice fills, joins, regions, automatic groups), the
// solve's invariants, and a golden hash of a small scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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
  EXPECT_EQ(Sys()->Count(), 111);
  EXPECT_EQ(h, 0xe70eb409918c93a6ull);
}

}  // namespace
