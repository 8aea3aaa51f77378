// The game's particle groups: creation, the setters, a group's steps and its
// end, and the attack hit effect built from two groups.
#include <cmath>

#include "Game/Effects_TestSupport.h"
#include "Graphics/Graphics_DrawCapture.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"

void cvx_Object_objParticleEmitter_Draw_0(CObjInstance** self, CObjInstance** other);

namespace {

using namespace cvx;
using namespace game;


class ParticlesTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    StartGame();
  }
  double Group(double count, double lifeMin, double lifeMax = game::c_NULL) {
    return Num(Run(cvx_Script_createParticle, 300, 200, sprite::sprParticleLight, count, lifeMin, lifeMax));
  }
  size_t Groups() { return Instances(object::objParticleEmitter).size(); }
};

// A particle of life 5 fading from 1 to 0: alpha 1 before and after its
// first step, 0.8, 0.6, 0.4 after the next three, gone after the fifth; its
// group ends in the sixth step.
TEST_F(ParticlesTest, LifeFiveFadesAndTheGroupEndsInTheSixthStep) {
  const double g = Group(1, 5);
  Run(cvx_Script_setParticleAlpha, g, 1, 0);
  EXPECT_EQ(Particle(g, "Alpha", 0), 1);
  const double alpha[] = {1, 0.8, 0.6, 0.4};
  for (int step = 1; step <= 4; ++step) {
    ASSERT_TRUE(Step()) << errors;
    EXPECT_NEAR(Particle(g, "Alpha", 0), alpha[step - 1], 1e-12) << "after step " << step;
    EXPECT_EQ(Particle(g, "Active", 0), 1);
  }
  ASSERT_TRUE(Step());
  EXPECT_EQ(Particle(g, "Active", 0), 0) << "dies in its fifth step";
  EXPECT_EQ(Groups(), 1u);
  ASSERT_TRUE(Step());
  EXPECT_EQ(Groups(), 0u) << "the group goes in the sixth";
  EXPECT_EQ(errors, "");
}

// Gravity acts on the speed and then the position in the same step; the
// colour approaches BlendTo with the age; a count of 0 ends at once.
TEST_F(ParticlesTest, GravityColourAndAnEmptyGroup) {
  const double g = Group(2, 10);
  Run(cvx_Script_setParticleGravity, g, 2);
  Run(cvx_Script_setParticleBlend, g, 0, 255, 1);  // black towards red
  const double empty = Group(0, 10);
  const double drop[] = {2, 6, 12};
  for (int step = 1; step <= 3; ++step) {
    ASSERT_TRUE(Step());
    for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(Particle(g, "YPos", i), 200 + drop[step - 1]) << step;
    EXPECT_DOUBLE_EQ(Particle(g, "XPos", 0), 300);
    if (step == 1) {
      EXPECT_FALSE(Instance_Find(int32_t(empty))) << "no particle: gone in its first step";
    }
  }
  // After three steps the colour was set at rate 2/10: red 255 x 0.2 = 51.
  EXPECT_EQ(Particle(g, "Blend", 0), 51);
  EXPECT_EQ(Real(Instance_Find(int32_t(g)), "BlendMode"), 1);
}

struct SetterCase {
  ScriptFunction setter;
  std::vector<double> args;  // after the group
  std::vector<std::pair<const char*, double>> expect;
};

// The nine setters with equal bounds (no randomness): every particle gets
// the values, alive or not; the group's own values too.
TEST_F(ParticlesTest, TheNineSetters) {
  const SetterCase cases[] = {
      {cvx_Script_setParticleSpeedAndDirection, {3, 3, 90, 90}, {{"XSpeed", 0}, {"YSpeed", -3}}},
      {cvx_Script_setParticleScale, {0.5, 0.5, game::c_NULL, game::c_NULL}, {{"XScale", 0.5}, {"YScale", 0.5}}},
      {cvx_Script_setParticleScale, {2, 2, 3, 3}, {{"XScale", 2}, {"YScale", 3}}},
      {cvx_Script_setParticleScaleDiff, {1, 3}, {{"Scale", 1}, {"ScaleFrom", 1}, {"ScaleDiff", 2}}},
      {cvx_Script_setParticleRotate, {45, 45}, {{"Rotate", 45}}},
      {cvx_Script_setParticleBlend, {255, 65280, 2}, {{"Blend", 255}, {"BlendFrom", 255}, {"BlendTo", 65280}}},
      {cvx_Script_setParticleAlpha, {0.5, 0}, {{"Alpha", 0.5}, {"AlphaFrom", 0.5}, {"AlphaDiff", -0.5}}},
      {cvx_Script_setParticleGravity, {0.25}, {{"Gravity", 0.25}}},
      {cvx_Script_setParticleAnimeSpeed, {0.5, 0.5}, {{"AnimSpeed", 0.5}}},
      {cvx_Script_setParticleAnimeIndex, {2, 2}, {{"AnimIndex", 2}}},
  };
  for (const SetterCase& c : cases) {
    const double g = Group(3, 4);
    Elem(Slot(Instance_Find(int32_t(g)), instance::Active), 1) = 0;  // a dead one is set as well
    switch (c.args.size()) {
      case 1: Run(c.setter, g, c.args[0]); break;
      case 2: Run(c.setter, g, c.args[0], c.args[1]); break;
      case 3: Run(c.setter, g, c.args[0], c.args[1], c.args[2]); break;
      default: Run(c.setter, g, c.args[0], c.args[1], c.args[2], c.args[3]); break;
    }
    for (auto [name, value] : c.expect)
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(Particle(g, name, i), value, 1e-12) << name << " of particle " << i;
  }
  EXPECT_EQ(Real(Instance_Find(int32_t(Group(1, 4))), "BlendMode"), 0);
  EXPECT_EQ(errors, "");
}

// Ranges: one value per particle inside [min, max); setParticleScale with
// yMin NULL makes both axes one value, with a yMin independent ones; lifeMax
// NULL gives exactly lifeMin; an object index reaches every group; noone
// none.
TEST_F(ParticlesTest, RangesTargetsAndLives) {
  const double g = Group(50, 5, 20);
  const double h = Group(50, 7);
  Run(cvx_Script_setParticleScale, g, 0.5, 0.6, game::c_NULL, game::c_NULL);
  Run(cvx_Script_setParticleSpeedAndDirection, g, 5, 10, 0, 360);
  Run(cvx_Script_setParticleAnimeIndex, g, 0, 3);
  int differ = 0;
  for (int i = 0; i < 50; ++i) {
    const double xs = Particle(g, "XScale", i), ys = Particle(g, "YScale", i);
    EXPECT_EQ(xs, ys);
    EXPECT_GE(xs, 0.5);
    EXPECT_LT(xs, 0.6);
    const double speed = std::hypot(Particle(g, "XSpeed", i), Particle(g, "YSpeed", i));
    EXPECT_GE(speed, 5 - 1e-9);
    EXPECT_LT(speed, 10);
    const double life = Particle(g, "Life", i);
    EXPECT_GE(life, 5);
    EXPECT_LT(life, 20);
    EXPECT_EQ(Particle(g, "LifeMax", i), life);
    const double k = Particle(g, "AnimIndex", i);
    EXPECT_TRUE(k == 0 || k == 1 || k == 2 || k == 3) << k;
    EXPECT_EQ(Particle(h, "Life", i), 7);
    differ += Particle(g, "XScale", i) != Particle(g, "XScale", 0);
  }
  EXPECT_GT(differ, 40) << "a value per particle";
  Run(cvx_Script_setParticleScale, g, 0.5, 0.6, 2, 3);
  EXPECT_GE(Particle(g, "YScale", 0), 2);
  Run(cvx_Script_setParticleGravity, object::objParticleEmitter, 0.5);
  EXPECT_EQ(Particle(g, "Gravity", 49), 0.5);
  EXPECT_EQ(Particle(h, "Gravity", 49), 0.5);
  Run(cvx_Script_setParticleGravity, noone, 9);
  EXPECT_EQ(Particle(h, "Gravity", 0), 0.5);
  EXPECT_EQ(errors, "");
}

// A group draws each living particle with its sprite, subimage, scale,
// angle, colour and alpha, under its blend mode, and leaves normal blending.
TEST_F(ParticlesTest, DrawingUsesTheParticleValues) {
  const double g = Group(2, 10);
  Run(cvx_Script_setParticleScale, g, 0.5, 0.5, game::c_NULL, game::c_NULL);
  Run(cvx_Script_setParticleAlpha, g, 0.6, 0);
  Elem(Slot(Instance_Find(int32_t(g)), instance::Active), 1) = 0;
  CObjInstance* self = Instance_Find(int32_t(g));
  CObjInstance* other = self;
  BatchCapture capture;
  cvx_Object_objParticleEmitter_Draw_0(&self, &other);
  std::vector<CapturedBatch> batches = capture.Take();
  size_t vertices = 0;
  for (const CapturedBatch& b : batches) {
    for (const Vertex24& v : b.v) {
      EXPECT_NEAR(v.x, 300, 24.01);  // 96 x 0.5 around the origin
      EXPECT_EQ(v.colour >> 24, 153u) << "alpha 0.6";
    }
    vertices += b.v.size();
  }
  EXPECT_EQ(vertices, 6u) << "one particle alive: one quad";
}

// The hit effect: a ring group and a spark group at the caller's depth.
TEST_F(ParticlesTest, HitEffectMakesARingAndSparks) {
  Var(caller, vxv_depth) = 7;
  Run(cvx_Script_CommonAttackHitEffect, 640, 360);
  std::vector<CObjInstance*> groups = Instances(object::objParticleEmitter);
  ASSERT_EQ(groups.size(), 2u);
  CObjInstance* ring = groups[0];
  CObjInstance* sparks = groups[1];
  EXPECT_EQ(Real(ring, "depth"), 7);
  EXPECT_EQ(Real(sparks, "depth"), 7);
  EXPECT_EQ(Real(ring, "Sprite"), sprite::sprRing);
  EXPECT_EQ(Real(ring, "ParticleNum"), 3);
  EXPECT_EQ(Real(ring, "BlendMode"), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Real(ring, "XSpeed", i), 0);
    EXPECT_EQ(Real(ring, "XScale", i), Real(ring, "YScale", i));
    EXPECT_GE(Real(ring, "XScale", i), 0.5);
    EXPECT_EQ(Real(ring, "ScaleDiff", i), 1);
    EXPECT_EQ(Real(ring, "BlendTo", i), 4235519);
    EXPECT_EQ(Real(ring, "AlphaDiff", i), -1);
    EXPECT_GE(Real(ring, "Life", i), 5);
    EXPECT_EQ(Real(ring, "XPos", i), 640);
  }
  EXPECT_EQ(Real(sparks, "Sprite"), sprite::sprParticleLight);
  EXPECT_EQ(Real(sparks, "ParticleNum"), 40);
  for (int i = 0; i < 40; ++i) {
    const double speed = std::hypot(Real(sparks, "XSpeed", i), Real(sparks, "YSpeed", i));
    EXPECT_TRUE(speed >= 5 - 1e-9 && speed < 10) << speed;
    EXPECT_LT(Real(sparks, "XScale", i), 0.1);
    EXPECT_EQ(Real(sparks, "ScaleFrom", i), 1);
    EXPECT_EQ(Real(sparks, "ScaleDiff", i), -1);
    EXPECT_EQ(Real(sparks, "BlendFrom", i), 255);
    EXPECT_EQ(Real(sparks, "BlendTo", i), 65535);
    EXPECT_GE(Real(sparks, "Life", i), 10);
    EXPECT_EQ(Real(sparks, "Gravity", i), 0);
  }
  // Two hits make four groups; every one has gone by its 21st step.
  Run(cvx_Script_CommonAttackHitEffect, 100, 100);
  EXPECT_EQ(Instances(object::objParticleEmitter).size(), 4u);
  ASSERT_TRUE(Step(20));
  EXPECT_LE(Instances(object::objParticleEmitter).size(), 4u);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Instances(object::objParticleEmitter).size(), 0u);
  EXPECT_EQ(errors, "");
}

}  // namespace
