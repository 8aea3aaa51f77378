// Types, systems and emitters: defaults, slot rules and setters.
#include "Particle_TestSupport.h"

namespace {

using ParticleTables = ParticleTest;

// Checks the records behind particles: what a new one holds, which slot it takes, what the setters
// change and what clearing leaves. Tests change records through their indices and look at the
// result through the pointers from ParticleType_Get and Sys. Emitters are numbered within their
// own system, so each emitter call takes a system index first. Exact indices can be expected
// because the fixture empties the tables before each test.
TEST_F(ParticleTables, NewRecordsHaveTheirDefaults) {
  const int32_t t = ParticleType_Create();
  const ParticleType* pt = ParticleType_Get(t);
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(pt->sprite, -1);
  EXPECT_EQ(pt->animate, 1);
  EXPECT_EQ(pt->shape, PT_SHAPE_PIXEL);
  EXPECT_EQ(pt->sizeMin, 1.0f);
  EXPECT_EQ(pt->xScale, 1.0f);
  EXPECT_EQ(pt->lifeMin, 100);
  EXPECT_EQ(pt->lifeMax, 100);
  EXPECT_EQ(pt->gravityDirection, 270.0f);
  EXPECT_EQ(pt->colour[0], 0xFFFFFFu);
  EXPECT_EQ(pt->colour[2], 0xFFFFFFu);
  EXPECT_EQ(pt->colour[3], 0u);
  EXPECT_EQ(pt->alphaEnd, 1.0f);
  EXPECT_EQ(pt->additive, 0);

  const int32_t s = ParticleSystem_Create();
  const ParticleSystem* ps = Sys(s);
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->oldToNew, 1);
  EXPECT_EQ(ps->depth, 0.0f);
  EXPECT_EQ(ps->x, 0.0f);
  EXPECT_EQ(ps->automaticUpdate, 1);
  EXPECT_EQ(ps->automaticDraw, 1);
  EXPECT_EQ(ParticleSystem_Count(s), 0);

  const int32_t e = ParticleEmitter_Create(s);
  EXPECT_EQ(e, 0);
  const ParticleEmitter& em = ps->emitters[e];
  EXPECT_EQ(em.inUse, 1);
  EXPECT_EQ(em.number, 0);
  EXPECT_EQ(em.shape, PS_SHAPE_RECTANGLE);
  EXPECT_EQ(em.distribution, PS_DISTR_LINEAR);
  // A system that does not exist gives -1 and no emitter.
  EXPECT_EQ(ParticleEmitter_Create(99), -1);
}

TEST_F(ParticleTables, TheLowestEmptySlotIsReused) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ParticleType_Create(), i);
  ParticleType_Destroy(0);
  EXPECT_FALSE(ParticleType_Exists(0));
  EXPECT_EQ(ParticleType_Create(), 0);
  // Slots 1 and 2 are still taken, so once slot 0 is filled again the table grows to 3.
  EXPECT_EQ(ParticleType_Create(), 3);

  for (int i = 0; i < 3; ++i) EXPECT_EQ(ParticleSystem_Create(), i);
  ParticleSystem_Destroy(1);
  EXPECT_FALSE(ParticleSystem_Exists(1));
  EXPECT_EQ(ParticleSystem_Create(), 1);

  const int32_t s = 0;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ParticleEmitter_Create(s), i);
  // The count of 5 is there to be lost: reading 0 after the slot is reused proves that the new
  // emitter does not inherit the old stream.
  ParticleEmitter_Stream(s, 1, 0, 5);
  ParticleEmitter_Destroy(s, 1);
  EXPECT_FALSE(ParticleEmitter_Exists(s, 1));
  EXPECT_EQ(Sys(s)->emitterCount, 3);  // the slot is still counted
  EXPECT_EQ(ParticleEmitter_Create(s), 1);
  EXPECT_EQ(Sys(s)->emitters[1].number, 0);  // cleared
  EXPECT_EQ(ParticleEmitter_Create(s), 3);
}

TEST_F(ParticleTables, SettersStoreAndResetKeepsAdditive) {
  const int32_t t = ParticleType_Create();
  ParticleType_Blend(t, true);
  ParticleType_Size(t, 2, 3, 0.5f, 0.1f);
  // Two points set all three: the middle becomes their average, (0 + 1) / 2 = 0.5.
  ParticleType_Alpha2(t, 0, 1);
  const ParticleType* pt = ParticleType_Get(t);
  EXPECT_EQ(pt->alphaStart, 0.0f);
  EXPECT_EQ(pt->alphaMiddle, 0.5f);
  EXPECT_EQ(pt->alphaEnd, 1.0f);
  // Reset puts the sizes and alphas back to their defaults but leaves the blend flag set above.
  // The record stays where it is, so pt is still good to read.
  ParticleType_Reset(t);
  EXPECT_EQ(pt->additive, 1);
  EXPECT_EQ(pt->sizeMax, 1.0f);
  EXPECT_EQ(pt->alphaStart, 1.0f);

  // A shape drops the sprite; a sprite keeps the shape.
  ParticleType_Sprite(t, 4, true, false, false);
  ParticleType_Shape(t, PT_SHAPE_STAR);
  EXPECT_EQ(pt->sprite, -1);
  ParticleType_Sprite(t, 4, false, true, true);
  EXPECT_EQ(pt->shape, PT_SHAPE_STAR);
  EXPECT_EQ(pt->sprite, 4);

  // A colour setter changes its mode and its own words only.
  ParticleType_ColourRGB(t, 1, 2, 3, 4, 5, 6);
  // Two colours overwrite words 0 and 1 only; words 2 to 5 still hold the 3, 4, 5 and 6 of the
  // call before.
  ParticleType_Colour2(t, 0x10, 0x20);
  EXPECT_EQ(pt->colourMode, PT_COLOUR_TWO);
  EXPECT_EQ(pt->colour[0], 0x10u);
  EXPECT_EQ(pt->colour[2], 3u);
  EXPECT_EQ(pt->colour[5], 6u);

  // Missing indices are ignored.
  ParticleType_Size(77, 1, 1, 1, 1);
  ParticleSystem_Depth(77, 1);
  ParticleEmitter_Region(77, 0, 0, 0, 0, 0, 0, 0);
  // Counting a system that does not exist gives 0, so a caller cannot tell it from an empty one.
  EXPECT_EQ(ParticleSystem_Count(-1), 0);
}

TEST_F(ParticleTables, ClearingParticlesKeepsEmittersAndClearingASystemResetsIt) {
  const int32_t s = ParticleSystem_Create(), t = ParticleType_Create();
  const int32_t e = ParticleEmitter_Create(s);
  ParticleEmitter_Stream(s, e, t, 3);
  ParticleSystem_Depth(s, 7);
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 3);
  ParticleSystem_ClearParticles(s);
  EXPECT_EQ(ParticleSystem_Count(s), 0);
  EXPECT_EQ(Sys(s)->particleCapacity, 0);
  // The capacity is 0 here, so the stream has to get new storage for its 3 particles; the emitter
  // itself outlived the clearing.
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 3);
  ParticleSystem_Clear(s);
  EXPECT_EQ(ParticleSystem_Count(s), 0);
  EXPECT_EQ(Sys(s)->emitterCount, 0);
  EXPECT_EQ(Sys(s)->depth, 0.0f);
  // The emitter went with ParticleSystem_Clear, so an update has nothing left to stream.
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 0);
}

TEST_F(ParticleTables, FreeingAllEmptiesBothTables) {
  ParticleType_Create();
  const int32_t s = ParticleSystem_Create();
  // Type 0 is the one created above, as the first slot of an empty table.
  ParticleSystem_CreateParticles(s, 0, 0, 0, 5);
  Particle_Free();
  EXPECT_EQ(ParticleType_TableLength(), 0);
  EXPECT_EQ(ParticleSystem_TableLength(), 0);
  // Numbering starts at 0 again because the table itself was emptied, not just its records.
  EXPECT_EQ(ParticleType_Create(), 0);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

}  // namespace
