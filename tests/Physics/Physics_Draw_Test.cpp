// Debug drawing on a recorded sink: the world's flags and the library's
// colours as bytes, pixels from metres, one body's outline and joints; the
// overlap test; and the registry of the family.
#include <cmath>

#include "Physics/Physics_TestSupport.h"

namespace {

// Runs drawing calls and compares the text lines that a recording sink gathers in PhysicsDrawn(),
// in the order they were drawn. Most drawing goes through built-ins run by name with Call on
// instances from Make; one test calls the world's renderer directly. The list keeps growing until
// a test clears it, so a test that counts twice clears in between. The remaining tests check the
// overlap built-in, the function table and a particle call without a world.
LinkTable s_d;

class PhysicsDrawTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    StartPhysics(s_d, false);
  }
  size_t CountPrefix(const std::string& prefix) {
    size_t n = 0;
    // Searching backwards from position 0 can match only at the start of the string, so this is a
    // "starts with" test; the bool adds 0 or 1.
    for (const std::string& s : PhysicsDrawn()) n += s.rfind(prefix, 0) == 0;
    return n;
  }
};

TEST_F(PhysicsDrawTest, TheRendererTurnsMetresAndColoursIntoPrimitives) {
  CPhysicsDebugRender* r = World()->debugRender;
  // At ten pixels to the metre, centre (2, 3) with radius 1 spans 1..3 by 2..4 m, hence the box 10
  // 20 30 40.
  r->DrawSolidCircle(b2Vec2(2, 3), 1, b2Vec2(1, 0), b2Color(0.5f, 0.9f, 0.5f));
  r->DrawCircle(b2Vec2(2, 3), 1, b2Color(0.9f, 0.7f, 0.7f));
  const b2Vec2 five[] = {{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
  r->DrawSolidPolygon(five, 5, b2Color(0.3f, 0.3f, 0.3f));
  r->DrawPolygon(five, 5, b2Color(0.3f, 0.3f, 0.3f));
  r->DrawTransform(b2Transform(b2Vec2(1, 1), b2Rot(0)));
  // Red sits in the low byte, green 8 bits up and blue 16; 0.5, 0.7 and 0.9 become 128, 179 and
  // 230.
  const std::vector<std::string> head = {"colour " + std::to_string(128 | 230 << 8 | 128 << 16), "disc 10 20 30 40",
                                         "colour " + std::to_string(230 | 179 << 8 | 179 << 16),
                                         "ellipse 10 20 30 40"};
  // Stops the test here if fewer than four lines came, as begin() + 4 would then run past the end.
  ASSERT_GE(PhysicsDrawn().size(), head.size());
  EXPECT_EQ(std::vector<std::string>(PhysicsDrawn().begin(), PhysicsDrawn().begin() + 4), head);
  // Five corners fan into 5 - 2 = 3 triangles. The seven lines are the plain polygon's five edges
  // and two axes, so the filled shapes add no line, not even for the circle's axis.
  EXPECT_EQ(CountPrefix("fill "), 3u);
  EXPECT_EQ(CountPrefix("line "), 5u + 2u);
  // The origin (1, 1) m is pixel (10, 10) and the arms are 4 pixels long; 16711680 is 255 << 16,
  // pure blue.
  const std::vector<std::string> axes = {"colour 255", "line 10 10 14 10", "colour 16711680", "line 10 10 10 14"};
  EXPECT_EQ(std::vector<std::string>(PhysicsDrawn().end() - 4, PhysicsDrawn().end()), axes);
}

TEST_F(PhysicsDrawTest, TheWorldDrawsWhatItsFlagsAsk) {
  Make(PHY_OBJ_GHOST, 100, 100);
  Call("physics_world_draw_debug", {16});
  EXPECT_TRUE(PhysicsDrawn().empty()) << "oriented boxes draw nothing";
  Call("physics_world_draw_debug", {1});
  EXPECT_EQ(CountPrefix("fill "), 2u) << "a box as two triangles";
  // Without this the two triangles would be counted again with the centre of mass.
  PhysicsDrawn().clear();
  Call("physics_world_draw_debug", {4});
  EXPECT_EQ(PhysicsDrawn().size(), 4u) << "centre of mass: two coloured axes";
  // The flags last for one call, so they are back to 0 here.
  EXPECT_EQ(World()->debugRender->GetFlags(), 0u);
}

TEST_F(PhysicsDrawTest, OneBodyOutlineAndItsRevoluteCross) {
  CObjInstance* a = Make(PHY_OBJ_FLOOR, 100, 100);
  CObjInstance* b = Make(PHY_OBJ_GHOST, 120, 100);
  Call("physics_joint_revolute_create", {double(a->id), double(b->id), 110, 100, 0, 0, 0, 0, 0, 0, 0});
  // Drawn for the floor alone: 8 pixels each way from 100 gives 92 and 108, and the cross reaches
  // 2 pixels from the anchor at 110. The second body's outline stays out.
  Call("physics_draw_debug", {}, a);
  // The outline in the library's hull order, then the cross at the anchor.
  const std::vector<std::string> expected = {"line 108 92 108 108", "line 108 108 92 108", "line 92 108 92 92",
                                             "line 92 92 108 92",   "line 108 98 112 102", "line 108 102 112 98"};
  EXPECT_EQ(PhysicsDrawn(), expected);
}

TEST_F(PhysicsDrawTest, TheOverlapTestAtAPlace) {
  CObjInstance* a = Make(PHY_OBJ_GHOST, 100, 100);
  CObjInstance* b = Make(PHY_OBJ_GHOST, 200, 100);
  EXPECT_EQ(Call("physics_test_overlap", {100, 100, 0, -3}, a), 1) << "its own body counts";
  EXPECT_EQ(Call("physics_test_overlap", {100, 100, 0, double(b->id)}, a), 0);
  // The place given, not the caller's own position, decides: from x 100 it is far from b at 200,
  // from 195 the centres are 5 pixels apart.
  EXPECT_EQ(Call("physics_test_overlap", {195, 100, 0, double(b->id)}, a), 1);
  EXPECT_EQ(Call("physics_test_overlap", {195, 100, 0, PHY_OBJ_GHOST}, a), 1);
  EXPECT_EQ(Call("physics_test_overlap", {std::nan(""), 100, 0, -3}, a), 0);
  EXPECT_EQ(Call("physics_test_overlap", {195, 100, 0, 999999}, a), 0);
  EXPECT_TRUE(Reported("physics_test_overlap:   is not valid."));
}

TEST_F(PhysicsDrawTest, TheRegistryHoldsTheNinetyEightNamesInOrder) {
  const std::pair<const char*, int> first[] = {
      {"physics_world_create", 1}, {"physics_world_gravity", 2}, {"physics_world_update_speed", 1},
      {"physics_world_update_iterations", 1}, {"physics_world_draw_debug", 1}, {"physics_pause_enable", 1},
      {"physics_fixture_create", 0}};
  int start = -1;
  // A failed search must end the test, since start would be no valid index.
  ASSERT_TRUE(Code_Function_Find("physics_world_create", &start));
  for (int k = 0; k < 7; ++k) {
    EXPECT_STREQ(Code_Function_Table[start + k].name, first[k].first);
    EXPECT_EQ(Code_Function_Table[start + k].argc, first[k].second);
  }
  // Positions count from 1, so 26 is read at start + 25. A name added or dropped in the run shifts
  // the entries after it and shows up here.
  struct At {
    int position;
    const char* name;
    int argc;
  } at[] = {{26, "physics_apply_force", 4},         {33, "physics_draw_debug", 0},
            {34, "physics_test_overlap", 4},        {35, "physics_remove_fixture", 2},
            {42, "physics_joint_distance_create", 7}, {45, "physics_joint_prismatic_create", 13},
            {48, "physics_joint_gear_create", 5},   {54, "physics_joint_delete", 1},
            {55, "physics_particle_create", 8},     {64, "physics_particle_count", 0},
            {98, "physics_particle_set_gravity_scale", 1}};
  for (const At& e : at) {
    EXPECT_STREQ(Code_Function_Table[start + e.position - 1].name, e.name);
    EXPECT_EQ(Code_Function_Table[start + e.position - 1].argc, e.argc) << e.name;
  }
  int physics = 0;
  // Counts over the whole table, so a physics name registered away from the run also changes the
  // total.
  for (int k = 0; k < Code_Function_Count; ++k) physics += std::string(Code_Function_Table[k].name).rfind("physics_", 0) == 0;
  EXPECT_EQ(physics, 98);
  // 98 entries make 97 neighbouring pairs; this catches one routine entered for two names in a
  // row.
  for (int k = 0; k < 97; ++k)
    EXPECT_NE(Code_Function_Table[start + k].routine, Code_Function_Table[start + k + 1].routine) << k;
}

TEST_F(PhysicsDrawTest, ParticleBuiltInsNameThemselvesWithoutAWorld) {
  delete Run_Room->m_world;
  Run_Room->m_world = nullptr;
  EXPECT_EQ(Call("physics_particle_count", {}), -1);
  EXPECT_TRUE(Reported("physics_particle_count() The current room does not have a physics world representation"));
}

}  // namespace
