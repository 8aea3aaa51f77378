// The magic effects, the laser, the magic bullet, the magic circle and the
// enemy generator, run frame by frame against the game's own rigs (read
// from the rig files the content tool makes) on a block floor.
#include "Game/Chars_Play.h"

using namespace cvx;
using namespace game;

void cvx_Object_objEnemyGenerator_Step_0(CObjInstance** self, CObjInstance** other);

namespace {

class CharsMagicTest : public CharsPlayTest {};

// Emitters made by one call and the particles they hold.
std::pair<size_t, double> Emitters(CharsPlayTest& t, const std::vector<CObjInstance*>& before) {
  size_t n = 0;
  double particles = 0;
  for (CObjInstance* e : t.All(object::objParticleEmitter)) {
    if (std::find(before.begin(), before.end(), e) != before.end()) continue;
    ++n;
    particles += cvx::Num(Slot(e, instance::ParticleNum));
  }
  return {n, particles};
}

TEST_F(CharsMagicTest, EffectScriptsMakeTheirEmitters) {
  BeginWithRigs();
  Slot(caller, instance::Frip) = 1;
  Var(caller, vxv_depth) = -50000;
  struct {
    ScriptFunction fn;
    int argc;
    size_t emitters;
    double particles;
  } rows[] = {{cvx_Script_NemMagicBurstMini, 2, 2, 7},
              {cvx_Script_NemLineAndParticle, 3, 4, 44},
              {cvx_Script_NemMagicBurst, 2, 4, 77}};
  for (auto& r : rows) {
    const std::vector<CObjInstance*> before = All(object::objParticleEmitter);
    if (r.argc == 2) Run(r.fn, nullptr, 100, 200);
    else Run(r.fn, nullptr, 40, 0, 340);
    auto [n, particles] = Emitters(*this, before);
    EXPECT_EQ(n, r.emitters);
    EXPECT_EQ(particles, r.particles);
  }
  // The line: at (x - Frip dx, y + dy), 10000 in front of the caller.
  const std::vector<CObjInstance*> before = All(object::objParticleEmitter);
  Var(caller, vxv_x) = 100;
  Var(caller, vxv_y) = 200;
  Var(caller, vxv_depth) = 0;
  Slot(caller, instance::Frip) = -1;
  Run(cvx_Script_NemLineAndParticle, nullptr, 40, 0, 340);
  std::vector<CObjInstance*> made;
  for (CObjInstance* e : All(object::objParticleEmitter))
    if (std::find(before.begin(), before.end(), e) == before.end()) made.push_back(e);
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[0]->depth, -10000);
  EXPECT_EQ(made[3]->depth, 0);
  EXPECT_EQ(Num(Read(Slot(made[0], instance::XPos), 0)), 140);
  EXPECT_EQ(Num(Read(Slot(made[0], instance::Rotate), 0)), -340);
}

TEST_F(CharsMagicTest, LaserHitsOnceAndLastsNineteenSteps) {
  BeginWithRigs();
  CObjInstance* enemy = Rig(500, 0);
  CObjInstance* friendly = Rig(600, 1);
  CObjInstance* late = nullptr;
  ASSERT_TRUE(Step(10));  // the rigs land
  const double hp = N(enemy, instance::HP);
  CObjInstance* laser = Make(300, enemy->y, object::objNemLaser);
  Slot(laser, instance::Width) = 400;
  Slot(laser, instance::Frip) = -1;  // toward larger x
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(enemy, instance::HP), hp - 100);
  EXPECT_EQ(N(friendly, instance::HP), hp);
  EXPECT_EQ(N(laser, instance::Team), 1);
  late = Rig(400, 0);  // walks into the beam after its first step: not hit
  for (int i = 2; i <= 18; ++i) {
    ASSERT_TRUE(Step());
    ASSERT_FALSE(laser->removed) << i;
  }
  EXPECT_NEAR(laser->imageYscale, 0.01, 0.001);
  ASSERT_TRUE(Step());  // the nineteenth
  EXPECT_TRUE(Instances(object::objNemLaser).empty());
  EXPECT_EQ(N(late, instance::HP), hp);
  EXPECT_EQ(N(enemy, instance::HP), hp - 100);  // one hit only
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;
}

TEST_F(CharsMagicTest, BulletSlowsBurstsAtAge51AndFreesItsTrail) {
  BeginWithRigs();
  CObjInstance* b = Make(100, 100, object::objNemMagicBullet);
  Var(b, vxv_speed) = 80;
  Var(b, vxv_direction) = 0;
  const double trail = N(b, instance::GridTrail);
  ASSERT_TRUE(Step());
  EXPECT_EQ(b->speed, 30);
  ASSERT_TRUE(Step(6));
  EXPECT_EQ(b->speed, 40);  // homing, nobody to home on
  EXPECT_EQ(N(b, instance::Lock), -4);
  ASSERT_TRUE(Step(44));  // Count 51 at the start of the next step
  EXPECT_EQ(N(b, instance::Visible), 1);
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(b, instance::Visible), 0);
  EXPECT_EQ(b->speed, 0);
  ASSERT_TRUE(Step(16));
  EXPECT_TRUE(Instances(object::objNemMagicBullet).empty());
  EXPECT_FALSE(Truth(Fn(vxf_ds_exists, trail, 5)));  // ds_type_grid
}

TEST_F(CharsMagicTest, BulletHomesAndHitsWithItsBox) {
  BeginWithRigs();
  CObjInstance* enemy = Rig(600, 0);
  CObjInstance* friendly = Rig(300, 1);
  ASSERT_TRUE(Step(10));
  const double hp = N(enemy, instance::HP);
  CObjInstance* b = Make(200, enemy->y - 200, object::objNemMagicBullet);
  Var(b, vxv_speed) = 80;
  Var(b, vxv_direction) = 90;
  bool locked = false;
  for (int i = 0; i < 60 && N(b, instance::Visible) > 0.5; ++i) {
    ASSERT_TRUE(Step());
    locked = locked || N(b, instance::Lock) == enemy->id;
  }
  EXPECT_TRUE(locked);
  EXPECT_EQ(N(enemy, instance::HP), hp - 15);
  EXPECT_EQ(N(friendly, instance::HP), hp);
}

TEST_F(CharsMagicTest, CircleFlashSprayAndRings) {
  BeginWithRigs();
  std::vector<CObjInstance*> before = All(object::objParticleEmitter);
  CObjInstance* c = Make(400, 300, object::objNemMagicCircle);
  Slot(c, instance::Frip) = -1;
  EXPECT_EQ(Emitters(*this, before).first, 1u);  // the flash
  ASSERT_TRUE(Step(3));
  EXPECT_EQ(N(c, instance::Counter), 3);
  before = All(object::objParticleEmitter);
  Instance_Destroy(c);
  std::vector<CObjInstance*> rings;
  for (CObjInstance* e : All(object::objParticleEmitter))
    if (std::find(before.begin(), before.end(), e) == before.end()) rings.push_back(e);
  ASSERT_EQ(rings.size(), 4u);
  const double xs[4] = {400, 400, 464, 432};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Num(Read(Slot(rings[i], instance::XPos), 0)), xs[i]) << i;
    EXPECT_EQ(rings[i]->depth, -10000) << i;
  }
}

TEST_F(CharsMagicTest, GeneratorCountsSwitchedOffRigs) {
  BeginWithRigs();
  CObjInstance* g = Make(300, 300, object::objEnemyGenerator);
  auto run = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      CObjInstance* s = g;
      CObjInstance* o = g;
      cvx_Object_objEnemyGenerator_Step_0(&s, &o);
    }
    return Instances(object::objTestEnemy).size();
  };
  Fn(vxf_random_set_seed, 1);
  EXPECT_GT(run(3000), 0u);  // about one in 300 steps
  // The enemies and their rigs go: six rigs remain, one far from the view
  // and switched off there, so that only five are counted as live.
  for (CObjInstance* e : Instances(object::objTestEnemy)) Instance_Destroy(e);
  for (CObjInstance* r : Instances(object::objDoll)) Instance_Destroy(r);
  std::vector<CObjInstance*> rigs;
  for (int i = 0; i < 5; ++i) rigs.push_back(Rig(100 + 100 * i, 0));
  CObjInstance* far = Rig(100000, 0);
  Fn(vxf_instance_deactivate_object, far->id);
  ASSERT_TRUE(Step());  // the switch-off takes the rig out of its object's lists
  ASSERT_TRUE(far->deactivated);
  ASSERT_EQ(Num(Fn(vxf_instance_number, object::objDoll)), 5);
  // Six rigs in all: the generator makes no enemy.
  EXPECT_EQ(run(3000), 0u);
  // With five, it does again.
  Instance_Destroy(far);
  ASSERT_TRUE(Step());
  EXPECT_GT(run(3000), 0u);
}

}  // namespace
