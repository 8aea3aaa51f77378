// The physics words of the debugger's instance block (offsets 224 to 295)
// for an instance with a body in a physics room: the body's flags and type,
// its angles in degrees, its inertia about its origin and its mass, and the
// lengths in pixels as the phy_ variables read them.
#include <cmath>
#include <cstring>

#include "Buffer/Buffer_Class.h"
#include "Debug/Debug_Data.h"
#include "Physics/Physics_TestSupport.h"

namespace {

LinkTable s_words;

class DebugPhysicsWords : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    StartPhysics(s_words, false);  // 0.1 metres per pixel, room speed 30
  }
  // The instance block as the debugger receives it.
  std::vector<uint8_t> Block(CObjInstance* inst) {
    Buffer_Standard b(64, BUFFER_GROW, 1);
    VM_WriteInstance(&b, inst);
    return std::vector<uint8_t>(b.Data(), b.Data() + b.Cursor());
  }
  static uint32_t U32(const std::vector<uint8_t>& block, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, block.data() + at, 4);
    return v;
  }
  static float F32(const std::vector<uint8_t>& block, size_t at) {
    float v = 0;
    std::memcpy(&v, block.data() + at, 4);
    return v;
  }
};

TEST_F(DebugPhysicsWords, ABodyFillsTheEighteenWords) {
  // A 16 x 16 pixel square from the instance's origin to its lower right:
  // 1.6 m a side, density 2, so its centre of mass is 0.8 m off the origin.
  CObjInstance* inst = Make(PHY_OBJ_GHOST, 100, 50);
  World()->DestroyBody(inst);
  const int32_t f = int32_t(Call("physics_fixture_create", {}));
  Call("physics_fixture_set_density", {double(f), 2});
  Call("physics_fixture_set_polygon_shape", {double(f)});
  for (auto [x, y] : {std::pair{0, 0}, {16, 0}, {16, 16}, {0, 16}}) Call("physics_fixture_add_point", {double(f), double(x), double(y)});
  ASSERT_EQ(Call("physics_fixture_bind", {double(f), -1}, inst), 0);
  b2Body* body = BodyOf(inst);
  ASSERT_NE(body, nullptr);
  body->SetTransform(body->GetPosition(), 0.5f);
  body->SetLinearVelocity(b2Vec2(3, -2));
  body->SetAngularVelocity(1);
  body->SetBullet(true);

  const std::vector<uint8_t> b = Block(inst);
  ASSERT_GE(b.size(), 316u);
  const double degrees = 180 / 3.1415927410125732;
  EXPECT_EQ(U32(b, 224), 1u);                                // active
  EXPECT_EQ(U32(b, 228), 0u);                                // fixed rotation
  EXPECT_FLOAT_EQ(F32(b, 232), float(1 * degrees));          // angular velocity
  EXPECT_FLOAT_EQ(F32(b, 236), 30.0f);                       // linear velocity x, pixels per second
  EXPECT_FLOAT_EQ(F32(b, 240), -20.0f);
  EXPECT_FLOAT_EQ(F32(b, 244), 1.0f);                        // speed x: pixels per step of a 30-step room
  EXPECT_NEAR(F32(b, 248), -2.0f / 3.0f, 1e-5);
  EXPECT_FLOAT_EQ(F32(b, 252), 100.0f);                      // position
  EXPECT_FLOAT_EQ(F32(b, 256), 50.0f);
  EXPECT_FLOAT_EQ(F32(b, 260), float(0.5 * degrees));        // rotation
  EXPECT_EQ(U32(b, 264), 1u);                                // bullet
  const double cx = 0.8 * std::cos(0.5) - 0.8 * std::sin(0.5), cy = 0.8 * std::sin(0.5) + 0.8 * std::cos(0.5);
  EXPECT_NEAR(F32(b, 268), 100 + cx * 10, 1e-3);             // centre of mass in pixels
  EXPECT_NEAR(F32(b, 272), 50 + cy * 10, 1e-3);
  EXPECT_EQ(U32(b, 276), 1u);                                // dynamic
  EXPECT_EQ(U32(b, 280), 0u);                                // kinematic
  const double mass = 2 * 1.6 * 1.6;
  EXPECT_NEAR(F32(b, 284), mass * (1.6 * 1.6 * 2) / 12 + mass * (0.8 * 0.8 * 2), 1e-4);  // inertia about the origin
  EXPECT_NEAR(F32(b, 288), mass, 1e-5);
  EXPECT_EQ(U32(b, 292), 0u);                                // awake
  // The same words as the phy_ variables read them.
  EXPECT_FLOAT_EQ(F32(b, 284), float(Get(inst, "phy_inertia")));
  EXPECT_FLOAT_EQ(F32(b, 244), float(Get(inst, "phy_speed_x")));

  body->SetType(b2_kinematicBody);  // which wakes the body: put it to sleep after
  body->SetAwake(false);
  const std::vector<uint8_t> asleep = Block(inst);
  EXPECT_EQ(U32(asleep, 276), 0u);
  EXPECT_EQ(U32(asleep, 280), 1u);
  EXPECT_EQ(U32(asleep, 292), 1u);

  // Without a body: 72 zero bytes.
  World()->DestroyBody(inst);
  const std::vector<uint8_t> none = Block(inst);
  for (size_t at = 224; at < 296; at += 4) EXPECT_EQ(U32(none, at), 0u) << at;
}

}  // namespace
