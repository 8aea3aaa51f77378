// Random values into every physics built-in, steps in between: the library
// keeps assertions, so one value reaching a broken rule would end the
// process. Also the adapter's refusals on their own.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "Physics/Physics_Particles.h"
#include "Physics/Physics_TestSupport.h"

namespace {

// Feeds random arguments straight into the routines of the function table, then tests the PA_
// functions beneath them one refusal at a time. In the random run each round picks a physics
// routine, a caller and values; rounds at fixed intervals reset errors, step the world, replace an
// instance and check positions. Because calls may change or fill the world, World() is tested
// before use and the particle count is held down. The run passes if the process survives and the
// positions checked stay finite.
LinkTable s_z;

class PhysicsFuzzTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    StartPhysics(s_z, true);
  }
};

TEST_F(PhysicsFuzzTest, RandomArgumentsNeverReachALibraryAssertion) {
  // VX_PHYSICS_FUZZ_SEED and _ROUNDS widen a run by hand.
  const char* seed = std::getenv("VX_PHYSICS_FUZZ_SEED");
  const char* rounds = std::getenv("VX_PHYSICS_FUZZ_ROUNDS");
  // Without a seed from the environment the run starts from 12345, so a failing run can be
  // repeated with the same build.
  std::mt19937 rng(seed ? uint32_t(std::atoi(seed)) : 12345u);
  std::vector<CObjInstance*> insts;
  // Six instances over five object kinds: the first kind comes twice.
  for (int k = 0; k < 6; ++k) insts.push_back(Make(k % 5, 40.0f * k, 30.0f * (k % 2)));
  std::vector<int> physics;
  for (int k = 0; k < Code_Function_Count; ++k)
    if (std::string(Code_Function_Table[k].name).rfind("physics_", 0) == 0) physics.push_back(k);
  // Also keeps the modulo by the list's size below from dividing by zero.
  ASSERT_EQ(physics.size(), 98u);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Picked for edges: both zeros, NaN and infinities, 65535 at the 16-bit limit, 1e-30 whose
  // square vanishes in a float, and 1e300, finite as a double but too large for a float.
  const double pool[] = {0,    -0.0, 1,     -1,   0.5,   2,     3,     4,     5,    8,    10,   16,  -45,
                         45,   90,   1e-7,  1e-30, 1e6, -1e6,  1e12, 1e30,  -1e30, 1e300, nan,  inf,  -inf,
                         -3,   -2,   65535, 0.001, 25,   100,  64,    -100,  1e-3,  7};
  // Slots 0 and 1 get a live instance's id on picks 0 to 3 and a pool value otherwise. Later slots
  // get a small whole number on 0 and 1, a value within 300 of zero on 2, and the pool on the
  // rest.
  auto value = [&](int slot) -> double {
    const int pick = int(rng() % 10);
    if (slot < 2 && pick < 4 && !insts.empty()) return insts[rng() % insts.size()]->id;  // instances
    if (pick < 2) return double(rng() % 12);                                            // ids, codes
    if (pick < 3) return std::uniform_real_distribution<double>(-300, 300)(rng);
    return pool[rng() % (sizeof pool / sizeof pool[0])];
  };
  // Text that is not a number reads as 0, and a run of 0 rounds tests nothing.
  const int total = rounds ? std::atoi(rounds) : 6000;
  for (int round = 0; round < total; ++round) {
    const BuiltinFunction& f = Code_Function_Table[physics[rng() % physics.size()]];
    // Three of four picks of this routine are dropped. The continue also skips the upkeep below
    // for that round.
    if (std::string(f.name) == "physics_world_create" && rng() % 4) continue;  // keep the scale mostly
    std::vector<ScriptValue> args;
    for (int a = 0; a < f.argc; ++a) args.push_back(Value_MakeReal(value(a)));
    CObjInstance* self = insts[rng() % insts.size()];
    // Starts as undefined so that the release below is valid even if the routine writes no result.
    ScriptValue result = Value_MakeUndefined();
    f.routine(&result, self, insts[rng() % insts.size()], int(args.size()), args.data());
    ReleaseValue(&result);
    // The particle maximum stays small so the run stays short.
    if (World() && (World()->particles == nullptr || World()->particles->MaxCount() == 0 ||
                    World()->particles->MaxCount() > 3000)) {
      PhysicsParticleSystem* ps = PhysicsParticles_Of(World());
      // Particles from index 3000 up are destroyed and a step is solved before the maximum is set,
      // so the count is brought down first.
      if (ps->Count() > 3000) {
        for (int32_t i = 3000; i < ps->Count(); ++i) ps->DestroyParticle(i);
        ps->Solve(1.0f / 30, b2Vec2(0, 0));
      }
      ps->SetMaxCount(3000);
    }
    if (round % 50 == 0) {
      Value_Error_Reset();
      if (World()) {
        // The step runs with whatever update speed the random calls left behind; 30 is put back
        // only afterwards.
        World()->Update(Run_Room->m_speed, false);
        World()->updateSpeed = 30;  // keep the step short
      }
    }
    if (round % 200 == 100 && World()) {
      // Bodies come and go, taking their joints with them.
      const size_t k = rng() % insts.size();
      // Rounds 100, 300, 500 and so on are also multiples of 50, so this follows a step in the
      // same round.
      World()->DestroyBody(insts[k]);
      insts[k] = Make(int32_t(rng() % 5), float(value(3)) * 0.25f, float(rng() % 200));
      // The random position may keep Make from giving an instance. A null must not stay in the
      // list, as later rounds read its id.
      if (!insts[k]) insts[k] = Make(PHY_OBJ_GHOST, 0, 0);
    }
    if (round % 500 == 0 && World()) {
      // Walks the library's own list, so it covers all bodies in the world, not just those of the
      // six instances.
      for (b2Body* b = World()->world->GetBodyList(); b; b = b->GetNext())
        EXPECT_TRUE(std::isfinite(b->GetPosition().x) && std::isfinite(b->GetPosition().y)) << round;
    }
  }
  SUCCEED();
}

TEST_F(PhysicsFuzzTest, TheAdapterRefusesWhatTheLibraryWouldAssert) {
  // Comes first because the reports checked below carry the text of the library's own assertions.
  Physics_InstallAssertHook();
  b2PolygonShape poly;
  // Three points on a line enclose no area. In the next two sets the points lie within Box2D's
  // welding distance and merge into one, too few for a polygon.
  const b2Vec2 line[] = {{0, 0}, {1, 0}, {2, 0}};
  const b2Vec2 same[] = {{0, 0}, {0, 0}, {0, 0}, {1e-4f, 0}};
  const b2Vec2 tiny[] = {{0, 0}, {1e-3f, 0}, {0, 1e-3f}};
  const b2Vec2 good[] = {{0, 0}, {1, 0}, {0, 1}};
  EXPECT_FALSE(PA_SetPolygon(&poly, line, 3));
  EXPECT_FALSE(PA_SetPolygon(&poly, same, 4));
  EXPECT_FALSE(PA_SetPolygon(&poly, tiny, 3));
  EXPECT_FALSE(PA_SetPolygon(&poly, good, 2));
  EXPECT_TRUE(PA_SetPolygon(&poly, good, 3));
  b2ChainShape chain;
  // Neighbours 0.001 m apart are closer than the 0.005 m Box2D demands between chain points.
  const b2Vec2 close[] = {{0, 0}, {0.001f, 0}, {1, 0}};
  EXPECT_FALSE(PA_SetChain(&chain, close, 3, false));
  // A closed loop needs three points; two would run back over the same edge.
  EXPECT_FALSE(PA_SetChain(&chain, good, 2, true));
  EXPECT_TRUE(PA_SetChain(&chain, good, 3, true));
  EXPECT_TRUE(PA_SetChain(&chain, good, 3, false)) << "a chain can be made again";
  EXPECT_TRUE(Reported("Polygon is degenerate "));

  CObjInstance* a = Make(PHY_OBJ_GHOST, 100, 100);
  b2Body* body = BodyOf(a);
  // Mass 1 at 100 m takes 10000 off the inertia of 1, leaving -9999 where Box2D demands a positive
  // value.
  b2MassData md{1, b2Vec2(100, 0), 1};
  EXPECT_FALSE(PA_SetMassData(body, md));
  EXPECT_TRUE(Reported("m_I > 0.0f "));
  b2FixtureDef fd;
  b2CircleShape far;
  far.m_radius = 0.01f;
  far.m_p.Set(5000, 0);
  fd.shape = &far;
  fd.density = -1;
  EXPECT_EQ(PA_CreateFixture(body, fd), nullptr);
  // The density is put right before friction is made bad, so the second refusal is not the first
  // one repeated. The damping below is reset for the same reason.
  fd.density = 1;
  fd.friction = -1;
  EXPECT_EQ(PA_CreateFixture(body, fd), nullptr);
  b2RevoluteJointDef rj;
  // Initialize accepts one body for both ends; the rule that they differ is checked when the joint
  // is created.
  rj.Initialize(body, body, b2Vec2(0, 0));
  EXPECT_EQ(PA_CreateJoint(World()->world, rj), nullptr);
  EXPECT_TRUE(Reported("def->bodyA != def->bodyB "));
  b2BodyDef bd;
  bd.linearDamping = -1;
  EXPECT_EQ(PA_CreateBody(World()->world, bd), nullptr);
  bd.linearDamping = 0;
  bd.position.Set(NAN, 0);
  EXPECT_EQ(PA_CreateBody(World()->world, bd), nullptr);
}

}  // namespace
