// The particle built-ins: names reach their operations, arguments convert
// (rounded indices, narrowed reals, flags from 0.5) and results are reals
// only for the creating and querying names.
#include "Function/Function_Particle.h"

#include "Function_TestSupport.h"
#include "Particle/Particle_Core.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Main.h"

namespace {

// Particle systems, types and effects are global, so they are cleared both before and after a
// test; the expected indices below rely on starting from 0.
class ParticleBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Particle_Register();
    Particle_Free();
    Effect_Reset();
  }
  void TearDown() override {
    Particle_Free();
    Effect_Reset();
    BuiltinTest::TearDown();
  }
  // Calls with real arguments; true when the result is undefined.
  bool Undefined(const char* name, std::initializer_list<double> reals) {
    // Many callers ignore the answer and use this just to make a call whose result does not
    // matter.
    std::vector<ScriptValue> values;
    for (double d : reals) values.push_back(Value_MakeReal(d));
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    return m_result.Kind() == VALUE_UNDEFINED;
  }
};

TEST_F(ParticleBuiltins, TypesConvertTheirArguments) {
  EXPECT_EQ(Real("part_type_create", {}), 0);
  EXPECT_EQ(Real("part_type_create", {}), 1);
  // Taken after both types exist. The pointer is used through the rest of the test, during which
  // no further type is created.
  const ParticleType* t = ParticleType_Get(0);
  // The index is rounded too: 0.4 is type 0. Both 9.5 and 10.5 round to the even 10.
  EXPECT_TRUE(Undefined("part_type_life", {0.4, 9.5, 10.5}));
  EXPECT_EQ(t->lifeMin, 10);  // halves to even
  EXPECT_EQ(t->lifeMax, 10);
  // 0.49 and 0.5 sit on either side of the point where a flag turns on.
  Undefined("part_type_blend", {0, 0.49});
  EXPECT_EQ(t->additive, 0);
  Undefined("part_type_blend", {0, 0.5});
  EXPECT_EQ(t->additive, 1);
  EXPECT_TRUE(Undefined("part_type_size", {0, 0.1, 0.2, 0.3, 0.4}));
  // The value is stored as a float, so the literal must be one too; the double 0.2 would not
  // compare equal.
  EXPECT_EQ(t->sizeMax, 0.2f);
  EXPECT_EQ(t->sizeWiggle, 0.4f);
  for (const char* name : {"part_type_color", "part_type_colour3", "part_type_color3", "part_type_colour"}) {
    // Puts the type back to a single colour, so a spelling that did nothing could not pass on the
    // mode left by the one before it.
    Undefined("part_type_colour1", {0, 0});
    Undefined(name, {0, 1, 2, 3.5});
    EXPECT_EQ(t->colourMode, PT_COLOUR_THREE) << name;
    // The third colour is 3.5, which rounds to the even 4.
    EXPECT_EQ(t->colour[2], 4u) << name;
  }
  Undefined("part_type_color_rgb", {0, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(t->colourMode, PT_COLOUR_RGB);
  // Six values follow the type index, so the last slot holds 6.
  EXPECT_EQ(t->colour[5], 6u);
  Undefined("part_type_colour_hsv", {0, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(t->colourMode, PT_COLOUR_HSV);
  Undefined("part_type_alpha", {0, 0.1, 0.2, 0.3});
  EXPECT_EQ(t->alphaMiddle, 0.2f);
  Undefined("part_type_orientation", {0, 1, 2, 3, 4, 0.6});
  EXPECT_EQ(t->orientationRelative, 1);
  // The second flag, 0, leaves animation off, and the last one, 1, turns the random frame on.
  Undefined("part_type_sprite", {0, 3, 0, 1, 1});
  EXPECT_EQ(t->sprite, 3);
  EXPECT_EQ(t->animate, 0);
  EXPECT_EQ(t->randomFrame, 1);
  EXPECT_EQ(Real("part_type_exists", {1}), 1);
  Undefined("part_type_destroy", {1});
  EXPECT_EQ(Real("part_type_exists", {1}), 0);
  EXPECT_EQ(Real("part_type_exists", {-1}), 0);
}

TEST_F(ParticleBuiltins, SystemsParticlesAndEmitters) {
  EXPECT_EQ(Real("part_system_create", {}), 0);
  EXPECT_EQ(Real("part_system_create", {}), 1);
  Undefined("part_system_destroy", {0});
  EXPECT_EQ(Real("part_system_exists", {0}), 0);
  EXPECT_EQ(Real("part_system_create", {}), 0);  // the lowest free index
  Real("part_type_create", {});
  // The depth keeps its fraction and its sign, unlike the rounded indices.
  Undefined("part_system_depth", {0, -12.5});
  EXPECT_EQ(ParticleSystem_Get(0)->depth, -12.5f);
  // Turns automatic updating off, so that the explicit update below accounts for the age of 1.
  Undefined("part_system_automatic_update", {0, 0});
  EXPECT_TRUE(Undefined("part_particles_create", {0, 1, 2, 0, 3}));
  Undefined("part_particles_create_colour", {0, 1, 2, 0, 255, 2});
  Undefined("part_particles_create_color", {0, 1, 2, 0, 255, 2});
  // 3 particles from the plain call and 2 from each spelling of the coloured one: 3 + 2 + 2 = 7.
  EXPECT_EQ(Real("part_particles_count", {0}), 7);
  // The last of the seven came from the second spelling, so this shows that it passes its colour
  // on.
  EXPECT_EQ(ParticleSystem_Get(0)->particles[6].colour, 255u);
  Undefined("part_system_update", {0});
  EXPECT_EQ(ParticleSystem_Get(0)->particles[0].age, 1);
  Undefined("part_particles_clear", {0});
  EXPECT_EQ(Real("part_particles_count", {0}), 0);
  // A system that does not exist counts as empty, whereas creating an emitter in one answers -1.
  EXPECT_EQ(Real("part_particles_count", {9}), 0);

  EXPECT_EQ(Real("part_emitter_create", {0}), 0);
  EXPECT_EQ(Real("part_emitter_create", {5}), -1);
  // The 1 after the four bounds selects the ellipse.
  Undefined("part_emitter_region", {0, 0, 0, 10, 0, 10, 1, 0});
  EXPECT_EQ(ParticleSystem_Get(0)->emitters[0].shape, PS_SHAPE_ELLIPSE);
  Undefined("part_emitter_stream", {0, 3, 0, 5});  // no such emitter: nothing
  Undefined("part_emitter_stream", {0, 0, 0, 5});
  EXPECT_EQ(ParticleSystem_Get(0)->emitters[0].number, 5);
  // The burst creates its particles at once. The stream of 5 set above adds none, because no
  // update runs in between, so the count is 4.
  Undefined("part_emitter_burst", {0, 0, 0, 4});
  EXPECT_EQ(Real("part_particles_count", {0}), 4);
  Undefined("part_emitter_destroy", {0, 0});
  EXPECT_EQ(Real("part_emitter_exists", {0, 0}), 0);
  Undefined("part_emitter_destroy_all", {0});
  EXPECT_EQ(ParticleSystem_Get(0)->emitterCount, 0);
  Undefined("part_system_clear", {0});
  // Clearing puts the settings back as well: the depth was -12.5 before.
  EXPECT_EQ(ParticleSystem_Get(0)->depth, 0.0f);
}

TEST_F(ParticleBuiltins, EffectsGoBelowOrAbove) {
  Undefined("effect_create_below", {EF_FIREWORK, 10, 10, 0, 255});
  Undefined("effect_create_above", {EF_STAR, 10, 10, 0, 255});
  // One firework below makes 75 particles and one star above makes a single one, so the counts
  // also show which system each call reached.
  EXPECT_EQ(ParticleSystem_Count(Effect_BelowSystem()), 75);
  EXPECT_EQ(ParticleSystem_Count(Effect_AboveSystem()), 1);
  EXPECT_TRUE(Undefined("effect_clear", {}));
  EXPECT_EQ(ParticleSystem_Count(Effect_BelowSystem()), 0);
}

}  // namespace
