// Joints: the nine kinds through their built-ins, ids, the value codes and
// motors, deletion with bodies and gears, and the messages.
#include <cmath>

#include "Physics/Physics_TestSupport.h"

namespace {

// Makes joints between two ghosts 100 pixels apart and reads them back by numeric code. Joint puts
// the ids of a and b in front of the arguments, so a test redirects it by assigning b.
// PhysicsJoint_Find turns an id into a record holding the library's joint, and these records must
// go when a body, a coupled joint or the world goes. The first test is one long sequence: later
// steps change joints made earlier and rely on errors staying empty until the last call.
LinkTable s_j;

class PhysicsJointTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    StartPhysics(s_j, false);
    a = Make(PHY_OBJ_GHOST, 100, 50);
    b = Make(PHY_OBJ_GHOST, 200, 50);
  }
  double Joint(const char* name, std::initializer_list<double> rest) {
    // Read at the moment of the call, so a changed b takes effect at once.
    std::vector<double> args = {double(a->id), double(b->id)};
    args.insert(args.end(), rest);
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue> values;
    for (double d : args) values.push_back(Value_MakeReal(d));
    ScriptValue result = Value_MakeUndefined();
    Code_Function_Get(index)->routine(&result, a, b, int(values.size()), values.data());
    return result.real;
  }
  double Get(double id, int code) { return Call("physics_joint_get_value", {id, double(code)}); }
  CObjInstance* a = nullptr;
  CObjInstance* b = nullptr;
};

TEST_F(PhysicsJointTest, EveryKindIsMadeWithItsArgumentsAndAnswersItsCodes) {
  // Anchors are given in pixels: 100 of them make the length of 10 m that code 15 returns.
  const double distance = Joint("physics_joint_distance_create", {100, 50, 200, 50, 0});
  const double rope = Joint("physics_joint_rope_create", {100, 50, 200, 50, 150, 0});
  // After the anchor come both limits in degrees and their switch, then 10 for code 10, 2 for code
  // 7 and the motor switch.
  const double revolute = Joint("physics_joint_revolute_create", {150, 50, -45, 45, 1, 10, 2, 1, 0});
  const double prismatic = Joint("physics_joint_prismatic_create", {150, 50, 1, 0, -10, 10, 1, 5, 1, 1, 0});
  const double pulley = Joint("physics_joint_pulley_create", {100, 0, 200, 0, 1, 0, 0, 0, 1, 0});
  const double wheel = Joint("physics_joint_wheel_create", {150, 50, 0, 1, 1, 7, 3, 4, 0.5, 0});
  const double weld = Joint("physics_joint_weld_create", {150, 50, 90, 2, 0.25, 0});
  const double friction = Joint("physics_joint_friction_create", {150, 50, 6, 8, 0});
  EXPECT_TRUE(errors.empty()) << errors;
  const double ids[] = {distance, rope, revolute, prismatic, pulley, wheel, weld, friction};
  // All kinds draw from one counter, so eight creations in a row give eight ids in a row.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(ids[k], ids[0] + k) << k;

  EXPECT_NEAR(Get(distance, 15), 10.0, 1e-5);
  EXPECT_EQ(Get(distance, 17), 0);
  EXPECT_EQ(Get(distance, 18), 0);
  // A code that the kind does not have, or that is unknown such as 25, answers 0 and reports
  // nothing.
  EXPECT_EQ(Get(distance, 7), 0) << "no motor on a distance joint";
  EXPECT_EQ(Get(distance, 25), 0);
  EXPECT_NEAR(Get(distance, 0), 10.0, 1e-5) << "anchors read in metres";
  EXPECT_NEAR(Get(distance, 1), 5.0, 1e-5);
  EXPECT_NEAR(Get(rope, 22), 15.0, 1e-5);
  EXPECT_EQ(Get(rope, 15), 0) << "a rope answers only its own codes";
  EXPECT_NEAR(Get(revolute, 19), -45, 1e-3);
  EXPECT_NEAR(Get(revolute, 20), 45, 1e-3);
  EXPECT_EQ(Get(revolute, 21), 1);
  EXPECT_FLOAT_EQ(float(Get(revolute, 10)), 10);
  EXPECT_FLOAT_EQ(float(Get(revolute, 7)), 2);
  EXPECT_FLOAT_EQ(float(Get(prismatic, 14)), 5);
  // The first body is at (10, 5) m with its anchor 1 m to the right, so the rope from (11, 5) to
  // (10, 0) is the root of 1 + 25. The second hangs 5 m straight below its ground point.
  EXPECT_NEAR(Get(pulley, 15), std::sqrt(26.0), 1e-4) << "local anchors in metres";
  EXPECT_NEAR(Get(pulley, 16), 5.0, 1e-4);
  EXPECT_FLOAT_EQ(float(Get(wheel, 18)), 4);
  EXPECT_FLOAT_EQ(float(Get(wheel, 17)), 0.5f);
  // The 90 degrees given at creation read back in radians with the sign turned.
  EXPECT_NEAR(Get(weld, 8), -M_PI / 2, 1e-5);
  EXPECT_FLOAT_EQ(float(Get(weld, 18)), 2);
  EXPECT_FLOAT_EQ(float(Get(friction, 23)), 8);
  EXPECT_FLOAT_EQ(float(Get(friction, 24)), 6);

  // Changing one limit keeps the other. Box2D demands that the lower not exceed the upper, so 90
  // against 45 is dropped.
  Call("physics_joint_set_value", {revolute, 19, 10});
  EXPECT_NEAR(Get(revolute, 19), 10, 1e-3);
  EXPECT_NEAR(Get(revolute, 20), 45, 1e-3);
  Call("physics_joint_set_value", {revolute, 19, 90});  // above the upper limit: refused
  EXPECT_NEAR(Get(revolute, 19), 10, 1e-3);
  // 0.5 counts as false and switches the limits off.
  Call("physics_joint_set_value", {revolute, 21, 0.5});
  EXPECT_EQ(Get(revolute, 21), 0);
  // Code 8 is a reading, so writing to it changes nothing.
  Call("physics_joint_set_value", {revolute, 8, 3});
  EXPECT_NE(Get(revolute, 8), 3);
  Call("physics_joint_set_value", {distance, 15, 3});
  EXPECT_NEAR(Get(distance, 15), 3, 1e-5);
  // A frequency is turned into a stiffness, and the length of 3 set just before must survive it.
  Call("physics_joint_set_value", {distance, 18, 5});
  EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(PhysicsJoint_Find(int32_t(distance))->joint)->GetLength(), 3);
  EXPECT_GT(static_cast<b2DistanceJoint*>(PhysicsJoint_Find(int32_t(distance))->joint)->GetStiffness(), 0);
  Call("physics_joint_set_value", {friction, 24, -1});
  EXPECT_FLOAT_EQ(float(Get(friction, 24)), 6) << "a negative force is refused";

  auto* rj = static_cast<b2RevoluteJoint*>(PhysicsJoint_Find(int32_t(revolute))->joint);
  Call("physics_joint_enable_motor", {revolute, 0.5});
  EXPECT_FALSE(rj->IsMotorEnabled());
  Call("physics_joint_enable_motor", {revolute, 0.6});
  EXPECT_TRUE(rj->IsMotorEnabled());
  // A weld has no motor; the call is ignored without a report.
  Call("physics_joint_enable_motor", {weld, 1});
  EXPECT_TRUE(errors.empty()) << errors;

  // Gears couple revolute and prismatic joints only.
  EXPECT_EQ(Joint("physics_joint_gear_create", {revolute, distance, 1}), -1);
  EXPECT_TRUE(errors.empty());
  const double gear = Joint("physics_joint_gear_create", {revolute, prismatic, 1});
  // The refused gear above used up no id, so this one follows the friction joint directly.
  EXPECT_EQ(gear, friction + 1);
  // Deleting a coupled joint takes its gear first.
  Call("physics_joint_delete", {revolute});
  EXPECT_EQ(PhysicsJoint_Find(int32_t(gear)), nullptr);
  // A second delete is quiet, but reading a value of the deleted joint is reported.
  Call("physics_joint_delete", {revolute});
  EXPECT_TRUE(errors.empty());
  Call("physics_joint_get_value", {revolute, 0});
  EXPECT_TRUE(Reported("A joint does not exist"));
}

TEST_F(PhysicsJointTest, TheMessagesOfCreation) {
  struct Case {
    double inst1;
    const char* message;
  } cases[] = {{-3, "Unable to find instance: -3"}, {999999, "Unable to find instance: 999999"}};
  for (const Case& c : cases) {
    // Calls the routine directly, since Joint would put the id of a first. The target -3 is not
    // resolved to an instance here and fails like an unknown id.
    int index = -1;
    Code_Function_Find("physics_joint_distance_create", &index);
    std::vector<ScriptValue> v = {Value_MakeReal(c.inst1), Value_MakeReal(a->id), Value_MakeReal(0),
                                  Value_MakeReal(0),       Value_MakeReal(0),     Value_MakeReal(0),
                                  Value_MakeReal(0)};
    ScriptValue r = Value_MakeUndefined();
    Code_Function_Get(index)->routine(&r, a, b, 7, v.data());
    EXPECT_EQ(r.real, -1);
    EXPECT_TRUE(Reported(c.message)) << errors;
  }
  // The instance stays and only its body goes, which leads to a different message from that of an
  // unknown instance.
  World()->DestroyBody(b);
  EXPECT_EQ(Joint("physics_joint_revolute_create", {0, 0, 0, 0, 0, 0, 0, 0, 0}), -1);
  EXPECT_TRUE(Reported("physics_joint_revolute_create: An instance does not have an associated physics representation"));
  // No joint was made in this test, so 77 and 78 name nothing.
  EXPECT_EQ(Joint("physics_joint_gear_create", {77, 78, 1}), -1);
  // A joint of an instance to itself is refused, not handed to the library.
  b = a;
  // Box2D asserts that the two bodies differ. Using a for both also avoids b's destroyed body,
  // which would be refused for another reason.
  EXPECT_EQ(Joint("physics_joint_weld_create", {0, 0, 0, 0, 0, 0}), -1);
}

TEST_F(PhysicsJointTest, DestroyingABodyDeletesItsJoints) {
  const double id = Joint("physics_joint_distance_create", {100, 50, 200, 50, 0});
  CObjInstance* c = Make(PHY_OBJ_GHOST, 300, 50);
  // After the swap b is the new ghost at 300 and c the old one, so the next joint links a to the
  // new ghost and destroying c's body hits the first joint alone.
  std::swap(b, c);
  const double other = Joint("physics_joint_revolute_create", {150, 50, 0, 0, 0, 0, 0, 0, 0});
  World()->DestroyBody(c);
  EXPECT_EQ(PhysicsJoint_Find(int32_t(id)), nullptr);
  EXPECT_NE(PhysicsJoint_Find(int32_t(other)), nullptr);
  // The dead joint must also leave the list of the surviving body: a has the second joint there
  // and nothing after it.
  EXPECT_EQ(BodyOf(a)->GetJointList()->joint, PhysicsJoint_Find(int32_t(other))->joint);
  EXPECT_EQ(BodyOf(a)->GetJointList()->next, nullptr);
  // The world's teardown takes its records with it.
  delete Run_Room->m_world;
  Run_Room->m_world = nullptr;
  EXPECT_EQ(PhysicsJoint_Find(int32_t(other)), nullptr);
  // Without a world the same delete that is quiet for an unknown id is reported.
  Call("physics_joint_delete", {other});
  EXPECT_TRUE(Reported(PHYSICS_NO_WORLD));
}

}  // namespace
