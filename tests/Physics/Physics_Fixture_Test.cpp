// Fixture definitions and their built-ins, the body built-ins and the
// fixtures of a physics object: shapes in pixels, the polygon test and its
// messages, chains, binds to targets, numbers per instance, materials.
#include <cmath>

#include "Physics/Physics_TestSupport.h"

namespace {

// Makes fixture definitions, gives them shapes and numbers, binds them to instances and inspects
// the Box2D bodies that result. A definition is found by id and lives apart from world and body;
// binding puts a fixture on the instance's body, which is built first if there is none. Several
// tests therefore destroy the body that Make gave, so that body type and fixture numbers start
// afresh. Reports gather in errors, cleared where a check must see just its own. Built-ins take
// pixels, at 0.1 m each, while the classes beneath take metres.
LinkTable s_f;

class PhysicsFixtureTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    StartPhysics(s_f, false);
  }
  int32_t NewFixture() { return int32_t(Call("physics_fixture_create", {})); }
};

TEST_F(PhysicsFixtureTest, IdsCountOnAndDefinitionsKeepMetres) {
  // Declarators are evaluated from left to right, so a surely gets the earlier id.
  const int32_t a = NewFixture(), b = NewFixture();
  EXPECT_EQ(b, a + 1);
  Call("physics_fixture_set_circle_shape", {double(a), 32});
  CPhysicsFixture* f = PhysicsFixture_Find(a);
  ASSERT_NE(f->def->shape, nullptr);
  EXPECT_FLOAT_EQ(f->def->shape->m_radius, 3.2f);
  // The group is a signed 16-bit number: 65535 has all its bits set and wraps to -1.
  Call("physics_fixture_set_collision_group", {double(a), 65535});
  EXPECT_EQ(f->def->filter.groupIndex, -1);
  // A script number counts as true above 0.5; exactly 0.5 is still false.
  Call("physics_fixture_set_awake", {double(a), 0.5});
  EXPECT_FALSE(f->awake);
  Call("physics_fixture_set_awake", {double(a), 0.51});
  EXPECT_TRUE(f->awake);
  Call("physics_fixture_delete", {double(a)});
  // Deleting an id twice is quiet, while setting a value on a deleted id is reported.
  Call("physics_fixture_delete", {double(a)});
  EXPECT_EQ(PhysicsFixture_Find(a), nullptr);
  EXPECT_FALSE(Reported("does not exist"));
  Call("physics_fixture_set_density", {double(a), 1});
  EXPECT_TRUE(Reported("The physics fixture does not exist"));
  EXPECT_EQ(NewFixture(), b + 1) << "ids are never given again";
}

TEST_F(PhysicsFixtureTest, ThePolygonTestAndItsMessages) {
  const int32_t id = NewFixture();
  CPhysicsFixture* f = PhysicsFixture_Find(id);
  f->SetPolygonShape();
  // From (0, 0) to (10, 0) to (0, 10) the turn is 10 * 10 - 0 * -10 = 100, positive, which is
  // clockwise with y pointing down. The reverse order below turns by -100 and fails.
  EXPECT_TRUE(f->AddPoint(0, 0));
  EXPECT_TRUE(f->AddPoint(10, 0));
  EXPECT_TRUE(f->AddPoint(0, 10));
  // Setting the polygon shape again empties the point list, so the next order starts from nothing.
  f->SetPolygonShape();
  f->AddPoint(0, 0);
  f->AddPoint(0, 10);
  EXPECT_FALSE(f->AddPoint(10, 0));
  EXPECT_TRUE(Reported("ERROR: The polygon shape for fixture " + std::to_string(id) +
                       " is concave or ordered anti-clockwise"));
  EXPECT_EQ(f->pointCount, 3) << "a point that fails the test stays";
  f->SetPolygonShape();
  EXPECT_FALSE(f->AddPoint(std::nanf(""), 0));
  EXPECT_FALSE(f->AddPoint(INFINITY, 0));
  EXPECT_EQ(f->pointCount, 0) << "points that are not finite are refused";
  // Eight points on a circle, clockwise on the screen; the ninth is refused.
  for (int k = 0; k < 8; ++k) {
    // The angle grows from x towards y; two steps of 45 degrees lead from (1, 0) to (0, 1).
    const double a = k * M_PI / 4;
    EXPECT_TRUE(f->AddPoint(float(std::cos(a)), float(std::sin(a)))) << k;
  }
  // Unlike a point that turns the wrong way, a point beyond the limit is not stored.
  EXPECT_FALSE(f->AddPoint(0, 0));
  EXPECT_EQ(f->pointCount, 8);
  // The concave report from above is still in the text and must not be mistaken for the
  // built-in's.
  errors.clear();
  Call("physics_fixture_add_point", {double(id), 1, 1});
  EXPECT_TRUE(Reported("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points")) << errors;
}

TEST_F(PhysicsFixtureTest, ChainsGrowAndShapesReplaceTheirPoints) {
  CPhysicsFixture* f = PhysicsFixture_Create();
  f->SetChainShape(false);
  // Thirteen points on one straight line pass: neither the limit of eight nor the turning test
  // holds for chains.
  for (int k = 0; k < 13; ++k) EXPECT_TRUE(f->AddPoint(float(k), 0));
  EXPECT_EQ(f->pointCapacity, 18);
  f->SetBoxShape(1, 1);
  // Box and edge shapes hold no point list, so a later AddPoint is refused, and a polygon set
  // after them starts at zero.
  EXPECT_EQ(f->points, nullptr);
  EXPECT_FALSE(f->AddPoint(0, 0));
  f->SetEdgeShape(0, 0, 1, 0);
  EXPECT_FALSE(f->AddPoint(2, 0));
  f->SetPolygonShape();
  EXPECT_EQ(f->pointCount, 0);
  PhysicsFixture_Delete(f->id);
}

TEST_F(PhysicsFixtureTest, BindsGiveNumbersPerInstanceAndBuildBodiesByDensity) {
  CObjInstance* i = Make(PHY_OBJ_GHOST, 50, 50);
  // The bind below then has to build a new body, and numbering begins at 0.
  World()->DestroyBody(i);
  const int32_t id = NewFixture();
  Call("physics_fixture_set_box_shape", {double(id), 8, 8});
  // Target -1 is the calling instance. The result is the number of the fixture on that instance,
  // which is what RemoveFixture takes.
  EXPECT_EQ(Call("physics_fixture_bind", {double(id), -1}, i), 0);
  EXPECT_EQ(BodyOf(i)->GetType(), b2_staticBody);
  EXPECT_EQ(Call("physics_fixture_bind", {double(id), double(i->id)}), 1);
  EXPECT_TRUE(i->physics->RemoveFixture(0));
  EXPECT_FALSE(i->physics->RemoveFixture(0));
  // Number 0 is free again, yet the bind gives 2: numbers are not reused, so an old one cannot
  // come to mean a newer fixture.
  EXPECT_EQ(Call("physics_fixture_bind", {double(id), -1}, i), 2);
  // Targets -2 and -4 reach no instance here and give -1 without a report; an unknown id such as
  // 999999 is reported.
  EXPECT_EQ(Call("physics_fixture_bind", {double(id), -2}, i), -1);
  EXPECT_EQ(Call("physics_fixture_bind", {double(id), -4}, i), -1);
  EXPECT_TRUE(errors.empty()) << errors;
  EXPECT_EQ(Call("physics_fixture_bind", {double(id), 999999}), -1);
  EXPECT_TRUE(Reported("  is not valid."));

  // The kinematic flag counts only at density 0; with density 1 the body is dynamic although the
  // flag is set.
  struct Case {
    float density;
    bool kinematic;
    b2BodyType type;
  } cases[] = {{0, false, b2_staticBody}, {0, true, b2_kinematicBody}, {1, true, b2_dynamicBody}};
  for (const Case& c : cases) {
    CObjInstance* j = Make(PHY_OBJ_GHOST, 10, 10);
    // The type under test is chosen when a bind builds the body, so each case needs an instance
    // without one.
    World()->DestroyBody(j);
    CPhysicsFixture* f = PhysicsFixture_Find(id);
    f->def->density = c.density;
    f->kinematic = c.kinematic;
    World()->BindFixture(f, j, 0, 0);
    EXPECT_EQ(BodyOf(j)->GetType(), c.type);
  }
}

TEST_F(PhysicsFixtureTest, BindingAnObjectIndexBindsItsLiveInstances) {
  CObjInstance* a = Make(PHY_OBJ_GHOST, 0, 0);
  CObjInstance* b = Make(PHY_OBJ_GHOST, 40, 0);
  const int32_t id = NewFixture();
  Call("physics_fixture_set_circle_shape", {double(id), 4});
  // Each ghost already has fixture 0 from Make, so the circle becomes number 1.
  EXPECT_EQ(Call("physics_fixture_bind", {double(id), PHY_OBJ_GHOST}), 1);
  // Box2D puts a new fixture at the head of the body's list, so the circle comes first and the
  // original polygon next.
  EXPECT_EQ(BodyOf(a)->GetFixtureList()->GetNext()->GetType(), b2Shape::e_polygon);
  EXPECT_EQ(BodyOf(b)->GetFixtureList()->GetType(), b2Shape::e_circle);
  // No instance of this object was made, so nothing is bound.
  EXPECT_EQ(Call("physics_fixture_bind", {double(id), PHY_OBJ_MATE}), -1);
  const int32_t none = NewFixture();
  EXPECT_EQ(Call("physics_fixture_bind", {double(none), PHY_OBJ_GHOST}), -1);
  EXPECT_TRUE(Reported("No fixture shape data present for objGhost"));
  Value_Error_Reset();  // that report was fatal
}

// A shape the library cannot take is refused where it is set, with a
// non-fatal report naming the built-in and its values; the fixture keeps
// its shape (or none), and an accepted shape replaces the old one.
TEST_F(PhysicsFixtureTest, ADegenerateShapeIsReportedWhereItIsSet) {
  // Values left out of an initializer are zero. The report is a format whose %d takes the fixture
  // id, known only at run time.
  struct Case {
    const char* name;
    double values[4];  // after the fixture id (the unused ones are ignored)
    const char* report;
  } cases[] = {
      {"physics_fixture_set_box_shape", {0, 8}, "physics_fixture_set_box_shape(%d, 0, 8)"},
      {"physics_fixture_set_box_shape", {8, -2}, "physics_fixture_set_box_shape(%d, 8, -2)"},
      {"physics_fixture_set_circle_shape", {-1}, "physics_fixture_set_circle_shape(%d, -1)"},
      {"physics_fixture_set_edge_shape", {0, 0, NAN, 4}, "physics_fixture_set_edge_shape(%d, 0, 0, nan, 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // Each bad value is tried on a definition without a shape, which must stay so, and on one that
    // already has a circle.
    for (bool shaped : {false, true}) {
      const int32_t id = NewFixture();
      if (shaped) Call("physics_fixture_set_circle_shape", {double(id), 4});
      errors.clear();
      Call(c.name, {double(id), c.values[0], c.values[1], c.values[2], c.values[3]});
      char report[128];
      std::snprintf(report, sizeof report, c.report, id);
      EXPECT_TRUE(Reported(std::string(report) + ": the shape is not valid and is not set")) << errors;
      EXPECT_FALSE(Value_Error_RunAborted()) << "the report is not fatal";
      CPhysicsFixture* f = PhysicsFixture_Find(id);
      if (!shaped) {
        EXPECT_EQ(f->def->shape, nullptr);
        continue;
      }
      ASSERT_NE(f->def->shape, nullptr);
      EXPECT_EQ(f->def->shape->GetType(), b2Shape::e_circle) << "the old shape stays";
      CObjInstance* i = Make(PHY_OBJ_GHOST, 50, 50);
      // Shows that the kept circle is still usable: with the old body gone, the bind builds one
      // and gives number 0.
      World()->DestroyBody(i);
      EXPECT_EQ(Call("physics_fixture_bind", {double(id), -1}, i), 0);
      EXPECT_FALSE(Value_Error_RunAborted());
      Call("physics_fixture_set_box_shape", {double(id), 8, 4});
      EXPECT_EQ(f->def->shape->GetType(), b2Shape::e_polygon) << "an accepted shape replaces it";
    }
  }
}

TEST_F(PhysicsFixtureTest, ShapeBuiltInsNeedAWorldAndBindsReportItsAbsence) {
  const int32_t id = NewFixture();
  delete Run_Room->m_world;
  Run_Room->m_world = nullptr;
  // Without a world, choosing the polygon shape is silent, but adding a point is reported and
  // stores nothing. The definition itself survives the world and can still be found.
  Call("physics_fixture_set_polygon_shape", {double(id)});
  EXPECT_TRUE(errors.empty());
  Call("physics_fixture_add_point", {double(id), 1, 1});
  EXPECT_TRUE(Reported(PHYSICS_NO_WORLD));
  EXPECT_EQ(PhysicsFixture_Find(id)->pointCount, 0);
  EXPECT_EQ(Call("physics_fixture_bind", {double(id), -3}), -1);
  EXPECT_TRUE(Reported("Cannot bind a fixture if no physics world exists for the current room"));
}

TEST_F(PhysicsFixtureTest, BodyBuiltInsCheckTheObjectThenTheWorld) {
  CObjInstance* plain = Make(PHY_OBJ_GHOST, 0, 0);
  World()->DestroyBody(plain);
  // Without a body the answer is -1 and a report; with a body but no fixture 7 it is 0.
  EXPECT_EQ(Call("physics_get_friction", {0}, plain), -1);
  EXPECT_TRUE(Reported(PHYSICS_NO_OBJECT));
  CObjInstance* box = Make(PHY_OBJ_GHOST, 100, 100);
  EXPECT_FLOAT_EQ(float(Call("physics_get_friction", {0}, box)), 0.2f);
  EXPECT_EQ(Call("physics_get_friction", {7}, box), 0);
  const float mass = BodyOf(box)->GetMass();
  EXPECT_EQ(Call("physics_set_density", {0, 2}, box), 0);
  // Mass is area times density, so a factor of 4 means the density was 0.5 before; the new mass
  // holds at once, without a step.
  EXPECT_FLOAT_EQ(BodyOf(box)->GetMass(), mass * 4);
  Call("physics_set_friction", {0, 0.5}, box);
  EXPECT_FLOAT_EQ(BodyOf(box)->GetFixtureList()->GetFriction(), 0.5f);
  EXPECT_FLOAT_EQ(BodyOf(box)->GetFixtureList()->GetDensity(), 2.0f);

  // The centre is in metres and the built-in wants pixels, hence the factor 10. A push through the
  // centre of mass turns nothing, and -1 in y points up the screen.
  const b2Vec2 centre = BodyOf(box)->GetWorldCenter();
  Call("physics_apply_impulse", {centre.x * 10.0, centre.y * 10.0, 0, -1}, box);
  EXPECT_LT(BodyOf(box)->GetLinearVelocity().y, 0);
  EXPECT_NEAR(BodyOf(box)->GetAngularVelocity(), 0, 1e-6);
  // The centre moves 10 pixels, 1 m. Box2D takes mass times squared distance off the given
  // inertia: 2 * 1 here, but 2 * 100 * 100 = 20000 for the 1000 pixels below, which leaves less
  // than nothing.
  Call("physics_mass_properties", {2, 10, 0, 5}, box);
  EXPECT_FLOAT_EQ(BodyOf(box)->GetMass(), 2);
  EXPECT_NEAR(BodyOf(box)->GetLocalCenter().x, 1.0f, 1e-6);
  errors.clear();
  Call("physics_mass_properties", {2, 1000, 0, 5}, box);  // no inertia left about the centre
  EXPECT_NEAR(BodyOf(box)->GetLocalCenter().x, 1.0f, 1e-6) << "refused, the mass kept";

  delete Run_Room->m_world;
  Run_Room->m_world = nullptr;
  EXPECT_EQ(box->physics, nullptr) << "the world let go of its bodies";
}

TEST_F(PhysicsFixtureTest, AStaticBodyGivenAVelocityBecomesKinematic) {
  CObjInstance* wall = Make(PHY_OBJ_FLOOR, 0, 0);
  wall->physics->SetLinearVelocity(0, 0);
  EXPECT_EQ(BodyOf(wall)->GetType(), b2_staticBody);
  // Box2D ignores a velocity given to a static body, so the type has to change first for the 3 to
  // stick. Zero leaves the wall static.
  wall->physics->SetLinearVelocity(3, 0);
  EXPECT_EQ(BodyOf(wall)->GetType(), b2_kinematicBody);
  EXPECT_EQ(BodyOf(wall)->GetLinearVelocity().x, 3.0f);
  // Takes degrees: 90 is pi / 2, with the sign kept.
  wall->physics->SetAngle(90);
  EXPECT_FLOAT_EQ(BodyOf(wall)->GetAngle(), 1.5707964f);
}

TEST_F(PhysicsFixtureTest, RemoveFixtureOverTargets) {
  // No instance exists yet, so the target -3 matches nothing and the result is -1.
  EXPECT_EQ(Call("physics_remove_fixture", {-3, 0}), -1);
  CObjInstance* a = Make(PHY_OBJ_GHOST, 0, 0);
  CObjInstance* b = Make(PHY_OBJ_GHOST, 40, 0);
  CPhysicsFixture* f = PhysicsFixture_Create();
  f->SetCircleShape(0.4f);
  f->def->density = 1;
  World()->BindFixture(f, a, 0, 0);
  // With -3 the call visits both ghosts and returns the last one's result. The circle on a was
  // removed all the same, as the next line shows.
  EXPECT_EQ(Call("physics_remove_fixture", {-3, 1}), 0) << "the last instance had no fixture 1";
  EXPECT_EQ(a->physics->FindFixture(1), nullptr);
  EXPECT_EQ(Call("physics_remove_fixture", {double(b->id), 0}), 1);
  EXPECT_EQ(Call("physics_remove_fixture", {999999, 0}), -1);
  EXPECT_TRUE(Reported("  is not valid."));
  PhysicsFixture_Delete(f->id);
}

TEST_F(PhysicsFixtureTest, ObjectBodiesFromTheirPhysicsFields) {
  CObjInstance* ball = Make(PHY_OBJ_BALL, 64, 64);
  ASSERT_NE(BodyOf(ball), nullptr);
  const b2Shape* s = BodyOf(ball)->GetFixtureList()->GetShape();
  EXPECT_EQ(s->GetType(), b2Shape::e_circle);
  // 8 pixels, half of a 16-pixel side, are 0.8 m.
  EXPECT_FLOAT_EQ(s->m_radius, 0.8f);
  CObjInstance* box = Make(PHY_OBJ_BOX, 64, 64);
  EXPECT_EQ(static_cast<const b2PolygonShape*>(BodyOf(box)->GetFixtureList()->GetShape())->m_count, 4);
  EXPECT_NEAR(BodyOf(box)->GetPosition().x, 6.4f, 1e-5);
  EXPECT_EQ(BodyOf(box)->GetType(), b2_dynamicBody);
}

// The body-state variables read the body and cannot be written; without a
// body every read fails.
TEST_F(PhysicsFixtureTest, BodyStateVariablesReadTheBody) {
  CObjInstance* box = Make(PHY_OBJ_BOX, 64, 64);  // 16 x 16 pixels: 1.6 m a side at 0.1 m a pixel
  CObjInstance* floor = Make(PHY_OBJ_FLOOR, 64, 200);
  ASSERT_NE(BodyOf(box), nullptr);
  const double mass = 1.6 * 1.6 * 0.5;  // area times density
  EXPECT_NEAR(Get(box, "phy_mass"), mass, 1e-5);
  // A solid box has inertia m * (w * w + h * h) / 12: 1.28 * 5.12 / 12, about 0.546.
  EXPECT_NEAR(Get(box, "phy_inertia"), mass * (1.6 * 1.6 * 2) / 12, 1e-5);
  const struct {
    const char* name;
    double box, floor;
  } flags[] = {{"phy_active", 1, 1},     {"phy_bullet", 0, 0},    {"phy_dynamic", 1, 0},
               {"phy_kinematic", 0, 0},  {"phy_fixed_rotation", 0, 0}, {"phy_sleeping", 0, 1}};  // a static body is never awake
  for (const auto& f : flags) {
    EXPECT_EQ(Get(box, f.name), f.box) << f.name;
    EXPECT_EQ(Get(floor, f.name), f.floor) << f.name;
    // Read-only is told from the variable's table entry, which has no setter.
    const int32_t id = Variable_BuiltIn_Find(f.name);
    ASSERT_GE(id, 0) << f.name;
    EXPECT_EQ(Variable_BuiltIn_Get(id)->set, nullptr) << f.name << " is read-only";
  }
  // Changed on the library's body behind the instance's back, so the reads below must ask the body
  // and not a stored copy.
  BodyOf(box)->SetBullet(true);
  BodyOf(box)->SetFixedRotation(true);
  BodyOf(box)->SetAwake(false);
  EXPECT_EQ(Get(box, "phy_bullet"), 1);
  EXPECT_EQ(Get(box, "phy_fixed_rotation"), 1);
  EXPECT_EQ(Get(box, "phy_sleeping"), 1);
  World()->DestroyBody(box);
  // Starts at 7 to show that a failed read leaves the output untouched.
  ScriptValue out = Value_MakeReal(7);
  EXPECT_FALSE(Variable_GetValue(box, Variable_BuiltIn_Find("phy_mass"), ARRAY_INDEX_NONE, &out));
  EXPECT_EQ(out.real, 7);
}

}  // namespace
