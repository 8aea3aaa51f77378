// The particle built-ins in a physics room: their messages without a
// world, particles and groups in script units, records in buffers.
#include <cmath>
#include <cstring>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Table.h"
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_TestSupport.h"

namespace {

// These tests drive the particle built-ins the way a script would, by name and with real
// arguments, then compare the return value, the reported message or the engine's own state. The
// first test removes the room's world to check each error path. The others work on the world that
// SetUp starts afresh, where a script unit is 0.1 m. Particles and groups are addressed by index,
// so creation order matters, and deletions only show once the world has been updated.
LinkTable s_p;

class ParticleBuiltinTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    StartPhysics(s_p, false);
  }
  void TearDown() override {
    Buffer_FreeAll();
    PhysicsFixture::TearDown();
  }
};

TEST_F(ParticleBuiltinTest, EachNamesItselfWithoutAWorld) {
  delete Run_Room->m_world;
  Run_Room->m_world = nullptr;
  struct Case {
    const char* name;
    int argc;
    const char* tag;
    double result;
  } cases[] = {{"physics_particle_count", 0, "physics_particle_count", -1},
               {"physics_particle_draw", 4, "physics_particles_draw", -999},
               {"physics_particle_get_data", 2, "physics_particle_data", -1},
               {"physics_particle_get_max_count", 0, "physics_particle_max_count", -1},
               {"physics_particle_group_get_x", 1, "physics_particle_group_get_x", -1}};
  for (const Case& c : cases) {
    // Zeros are enough as arguments, since the world check is expected to answer before any of
    // them matters.
    std::vector<double> args(size_t(c.argc), 0.0);
    int index = -1;
    ASSERT_TRUE(Code_Function_Find(c.name, &index));
    std::vector<ScriptValue> v;
    for (double d : args) v.push_back(Value_MakeReal(d));
    ScriptValue r = Value_MakeUndefined();
    Code_Function_Get(index)->routine(&r, nullptr, nullptr, c.argc, v.data());
    // A result that is not a real is mapped to -999, which is how the draw row expects no number
    // back while the getters expect -1.
    EXPECT_EQ(r.Kind() == VALUE_REAL ? r.real : -999, c.result) << c.name;
    EXPECT_TRUE(Reported(std::string(c.tag) + "() The current room does not have a physics world representation"))
        << c.name;
  }
}

TEST_F(ParticleBuiltinTest, ParticlesAndGroupsInScriptUnits) {
  // The first argument holds the flags: 3.9 is cut to 3, not rounded to 4.
  EXPECT_EQ(Call("physics_particle_create", {3.9, 10, 20, 0, 0, 0xFF, 1, 4}), 0);
  EXPECT_EQ(World()->particles->m_flags[0], 3u) << "flags are truncated";
  EXPECT_EQ(Call("physics_particle_count", {}), 1);
  Call("physics_particle_set_radius", {8});
  EXPECT_NEAR(Call("physics_particle_get_radius", {}), 8, 1e-5);
  Call("physics_particle_set_radius", {0});
  Call("physics_particle_set_density", {-1});
  EXPECT_TRUE(Reported("physics_particle_set_radius: the radius must be above 0"));
  EXPECT_TRUE(Reported("physics_particle_set_density: the density must be above 0"));
  // The refused 0 must leave the earlier radius of 8 in force.
  EXPECT_NEAR(Call("physics_particle_get_radius", {}), 8, 1e-5);
  Call("physics_particle_set_radius", {5});  // diameter 1 m
  Call("physics_particle_group_begin", {0, 0, 100, 100, 0, 0, 0, 0, 0xFF, 1, 1, 7});
  Call("physics_particle_group_box", {10, 10, 0});
  EXPECT_EQ(Call("physics_particle_group_end", {0}), 0);
  // Half sizes of 10 units are 1 m. Lattice points lie 0.75 m apart, three quarters of the
  // diameter, so -0.75, 0 and 0.75 fit on each axis: 3 x 3 = 9.
  EXPECT_EQ(Call("physics_particle_group_count", {0}), 9);
  EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {0}), 100, 1e-3);
  EXPECT_NEAR(Call("physics_particle_group_get_x", {0.7}), 100, 1e-3) << "0.7 truncates to group 0";
  EXPECT_EQ(Call("physics_particle_group_get_mass", {5}), 0);
  Call("physics_particle_delete", {0});
  Call("physics_particle_group_delete", {0});
  // Deleting only marks particles; the step inside Update removes them, and the emptied group with
  // them.
  World()->Update(30, false);
  EXPECT_EQ(Call("physics_particle_count", {}), 0);
  EXPECT_EQ(Call("physics_particle_group_count", {0}), 0);
}

TEST_F(ParticleBuiltinTest, RecordsGoIntoBuffersAndTheCursorStays) {
  // The small addition to alpha keeps the product with 255 just above 0x44, so truncation cannot
  // give 0x43.
  Call("physics_particle_create", {0, 10, 20, 30, 40, 0x332211, 0x44 / 255.0 + 1e-4, -5});
  Call("physics_particle_create", {0x80000000u + 1.0, 1, 2, 0, 0, 0, 1, 0});
  Call("physics_particle_create", {0, 3, 4, 0, 0, 0, 1, 0});
  const int b = Buffer_Create(0, BUFFER_GROW, 1);
  // Mask 2 selects positions only: two floats for each of three particles, 24 bytes in all.
  EXPECT_EQ(Call("physics_particle_get_data", {double(b), 2}), -1) << "-1 also when data was written";
  IBuffer* buf = Buffer_Get(b);
  // A move by 0 from the current place reads the cursor, which is still at the start, so each
  // later call overwrites the same bytes.
  EXPECT_EQ(buf->Seek(1, 0), 0);
  float xy[6];
  std::memcpy(xy, buf->Data(), sizeof xy);
  EXPECT_NEAR(xy[0], 10, 1e-4);
  EXPECT_NEAR(xy[1], 20, 1e-4);
  EXPECT_NEAR(xy[4], 3, 1e-4);
  // Mask 31 selects all five fields, seven words: flags, position (2), velocity (2), colour and
  // category.
  Call("physics_particle_get_data_particle", {0, double(b), 31});
  uint32_t record[7];
  std::memcpy(record, buf->Data(), sizeof record);
  EXPECT_EQ(record[5], 0x44112233u) << "a, r, g, b from the top";
  EXPECT_EQ(int32_t(record[6]), -5);
  float v[2];
  std::memcpy(v, &record[3], sizeof v);
  EXPECT_NEAR(v[0], 30, 1e-4);
  Call("physics_particle_get_data_particle", {1, double(b), 1});
  uint32_t flags;
  std::memcpy(&flags, buf->Data(), 4);
  EXPECT_GE(flags, 0x80000000u);
  // Only indices 0 to 2 exist.
  Call("physics_particle_get_data_particle", {3, double(b), 31});
  EXPECT_EQ(buf->Seek(1, 0), 0);
  Call("physics_particle_get_data", {999, 2});
  EXPECT_TRUE(Reported("Illegal Buffer Index"));
}

}  // namespace

