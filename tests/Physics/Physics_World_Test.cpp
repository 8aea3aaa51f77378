// The world of a physics room: its making and settings, the step and its
// sub-steps seen as free-fall speed, collision events from the contacts,
// the collision categories and the scale and sub-step guards.
#include <cmath>
#include <cstdio>

#include "Physics/Physics_TestSupport.h"

namespace {

LinkTable s_w;
bool s_destroyMate = false;

CVX_EVENT_IN(s_w, objBox, Collision, 1) {
  LogEvent(Tag("Box", *self) + ">" + std::to_string((*other)->id));
  if (s_destroyMate) Instance_Destroy(*other);
}
// Logs up to two lines, the event and the contact's data, so a full pair of events leaves three
// lines in the log.
CVX_EVENT_IN(s_w, objMate, Collision, 0) {
  LogEvent(Tag("Mate", *self) + ">" + std::to_string((*other)->id));
  // The contact's data as the phy_collision_ variables read it.
  CPhysicsWorld* w = Run_Room->m_world;
  int32_t n = -1;
  float x = 0, y = 0, nx = 0, ny = 0;
  w->GetCollisionPointCount(*self, &n);
  const bool point = w->GetCollisionPoint(*self, 0, &x, &y) && w->GetCollisionNormal(*self, 0, &nx, &ny);
  // Valid indices run from 0 to n - 1, so asking for n must be refused and show as past 0.
  const bool past = w->GetCollisionPoint(*self, n, &x, &y);
  char text[128];
  std::snprintf(text, sizeof text, "points %d at %.0f,%.0f normal %.0f,%.0f past %d", n, x, y, nx, ny, past);
  if (point) LogEvent(text);
}

class PhysicsWorldTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    s_destroyMate = false;
    StartPhysics(s_w);
  }
};

TEST_F(PhysicsWorldTest, TheRoomsWorldTakesItsFieldsAndTheRoomSpeed) {
  CPhysicsWorld* w = World();
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->scale, 0.1f);
  EXPECT_EQ(w->updateSpeed, 30);
  EXPECT_EQ(w->iterations, 10);
  EXPECT_FALSE(w->paused);
  EXPECT_EQ(w->world->GetGravity(), b2Vec2(0, 10));
  for (const PhysicsCategory& c : w->categories) EXPECT_EQ(c.object, -1);
}

// A room step covers updateSpeed / room speed sub-steps of 1 / updateSpeed seconds, the last one
// scaled to the remainder. At 45 in a room of 30 that is 1.5: a whole sub-step adds 10/45 and a
// half one 5/45, together 0.333. All four cases come to that same speed.
TEST_F(PhysicsWorldTest, BodiesFallAtGravityOverRoomSpeedInWholeSubSteps) {
  struct Case {
    int32_t updateSpeed;
    double expected;  // the speed after one step, metres per second
  } cases[] = {{30, 10.0 / 30}, {60, 2 * 10.0 / 60}, {15, 0.5 * 10.0 / 15}, {45, 10.0 / 45 + 0.5 * 10.0 / 45}};
  for (const Case& c : cases) {
    CObjInstance* box = Make(PHY_OBJ_GHOST, 100, 100);
    ASSERT_NE(BodyOf(box), nullptr);
    World()->updateSpeed = c.updateSpeed;
    Step();
    EXPECT_NEAR(BodyOf(box)->GetLinearVelocity().y, c.expected, 1e-4) << c.updateSpeed;
    EXPECT_GT(box->y, 100.0f) << "the instance follows its body";
    Instance_Destroy(box);
    World()->DestroyBody(box);
  }
}

// Uncapped, one step would take 2000000000 / 30, about 67 million sub-steps. Each sub-step adds
// 5e-9 to the speed, so the tolerance of 1e-9 shows a count that is off by one.
TEST_F(PhysicsWorldTest, AHugeUpdateSpeedCapsTheSubStepsInsteadOfFreezing) {
  CObjInstance* box = Make(PHY_OBJ_GHOST, 100, 100);
  World()->updateSpeed = 2000000000;
  Step();
  const double dt = 1.0 / 2000000000.0;
  EXPECT_NEAR(BodyOf(box)->GetLinearVelocity().y, PHYSICS_MAX_SUBSTEPS * 10 * dt, 1e-9);
}

// The room speed of 0 is tried before the world is paused, so each guard has to stop the step by
// itself.
TEST_F(PhysicsWorldTest, RoomSpeedZeroOrAPauseStepsNothing) {
  CObjInstance* box = Make(PHY_OBJ_GHOST, 100, 100);
  World()->Update(0, false);
  World()->paused = true;
  Step();
  EXPECT_EQ(BodyOf(box)->GetLinearVelocity().y, 0.0f);
  EXPECT_EQ(box->y, 100.0f);
}

// Both boxes are dynamic and fall alike, so they stay in touch through 120 / 30 = 4 sub-steps. The
// contacts of all four are gathered for one pair of events, and the list is empty afterwards.
TEST_F(PhysicsWorldTest, TouchingBoxesRaiseOnePairOfEventsAStepInOrder) {
  CObjInstance* box = Make(PHY_OBJ_BOX, 100, 100);
  CObjInstance* mate = Make(PHY_OBJ_MATE, 100, 115);  // overlapping by a pixel
  World()->updateSpeed = 120;                          // four sub-steps
  Step();
  ASSERT_EQ(EventLog().size(), 3u);
  EXPECT_EQ(EventLog()[0], Tag("Box", box) + ">" + std::to_string(mate->id));
  EXPECT_EQ(EventLog()[1], Tag("Mate", mate) + ">" + std::to_string(box->id));
  // Four sub-steps of two points each, in pixels about the touching edge.
  EXPECT_EQ(EventLog()[2].substr(0, 10), "points 8 a") << EventLog()[2];
  EXPECT_NE(EventLog()[2].find("normal 0,1 past 0"), std::string::npos) << EventLog()[2];
  int32_t n = -1;
  World()->GetCollisionPointCount(box, &n);
  EXPECT_EQ(n, 0) << "no contact outside the events";
  EXPECT_EQ(World()->contacts.count, 0);
}

// 300 / 30 gives ten sub-steps with one manifold each. Eight are kept, so the ninth and tenth each
// write a warning, and the pair of events is still raised once.
TEST_F(PhysicsWorldTest, MoreThanEightManifoldsAreDroppedWithAWarning) {
  Make(PHY_OBJ_BOX, 100, 100);
  Make(PHY_OBJ_MATE, 100, 115);
  World()->updateSpeed = 300;  // ten sub-steps in a room of speed 30
  World()->SetGravity(0, 0);
  debug.clear();
  Step();
  size_t n = 0;
  for (size_t at = 0; (at = debug.find("WARNING: Too many manifolds in collision\n", at)) != std::string::npos; ++at) ++n;
  EXPECT_EQ(n, 2u) << debug;
  EXPECT_EQ(EventLog().size(), 3u);
}

// The Box handler runs first and destroys the mate, so neither the Mate line nor its contact data
// may follow.
TEST_F(PhysicsWorldTest, AnInstanceDestroyedByTheFirstEventGetsNoEvent) {
  s_destroyMate = true;
  CObjInstance* box = Make(PHY_OBJ_BOX, 100, 100);
  CObjInstance* mate = Make(PHY_OBJ_MATE, 100, 115);
  Step();
  EXPECT_EQ(EventLog(), std::vector<std::string>{Tag("Box", box) + ">" + std::to_string(mate->id)});
}

// Thirty steps are one second of fall, about 5 m, which at 0.1 m per pixel takes the ghost some 50
// pixels down, to about 150. Held up by the floor, whose top is at 102, it could not pass 130.
TEST_F(PhysicsWorldTest, ObjectsWithoutCollisionEventsPassThroughEachOther) {
  CObjInstance* a = Make(PHY_OBJ_GHOST, 100, 100);
  CObjInstance* b = Make(PHY_OBJ_FLOOR, 100, 110);
  EXPECT_EQ(a->physics->category, -1);
  EXPECT_EQ(PhysicsFilter_Category(a->physics->body->GetFixtureList()), 0u);
  Step(30);
  EXPECT_GT(a->y, 130.0f) << "fell through the floor";
  (void)b;
}

// Slot i owns bit 1 << i, so slot 31 has the top bit of 32. A known owner finds its slot even when
// all are taken; a new one gets -1 and a report.
TEST_F(PhysicsWorldTest, CategorySlotsTakeTheirBitsAndAThirtyThirdOwnerIsRefused) {
  CPhysicsWorld* w = World();
  for (int32_t i = 0; i < PHYSICS_CATEGORIES; ++i) EXPECT_EQ(w->AssignCategory(1000 + i), i);
  EXPECT_EQ(w->categories[31].bit, 0x80000000u);
  EXPECT_EQ(w->AssignCategory(1005), 5) << "an owner keeps its slot";
  EXPECT_EQ(w->AssignCategory(2000), -1);
  EXPECT_TRUE(Reported("Unable to assign a collision category for object"));
}

// Box2D's own filter bits are 16 wide, too few for slots from 16 up, so the 32-bit category and
// mask are read through PhysicsFilter_Category and PhysicsFilter_Mask. Each object's mask holds
// the other's bit: 1 << 21 for slot 20.
TEST_F(PhysicsWorldTest, CategoriesAboveSixteenStillCollide) {
  CPhysicsWorld* w = World();
  for (int32_t i = 0; i < 20; ++i) w->AssignCategory(1000 + i);  // fill 20 slots first
  CObjInstance* box = Make(PHY_OBJ_BOX, 100, 100);
  CObjInstance* mate = Make(PHY_OBJ_MATE, 100, 115);
  EXPECT_EQ(box->physics->category, 20);
  EXPECT_EQ(mate->physics->category, 21);
  EXPECT_EQ(w->categories[20].mask, 1u << 21);
  EXPECT_EQ(w->categories[21].mask, 1u << 20);
  EXPECT_EQ(PhysicsFilter_Category(BodyOf(box)->GetFixtureList()), 1u << 20);
  EXPECT_EQ(PhysicsFilter_Mask(BodyOf(box)->GetFixtureList()), 1u << 21);
  Step();
  EXPECT_EQ(EventLog().size(), 3u);
}

// A group other than 0 that both fixtures share decides alone: a positive one lets even two ghosts
// without categories collide, a negative one forbids it.
TEST_F(PhysicsWorldTest, ASharedGroupDecidesBeforeTheCategories) {
  CObjInstance* a = Make(PHY_OBJ_GHOST, 0, 0);
  CObjInstance* b = Make(PHY_OBJ_GHOST, 0, 0);
  b2Fixture* fa = BodyOf(a)->GetFixtureList();
  b2Fixture* fb = BodyOf(b)->GetFixtureList();
  EXPECT_FALSE(PhysicsFilter_ShouldCollide(fa, fb));
  b2Filter f = fa->GetFilterData();
  f.groupIndex = 3;
  fa->SetFilterData(f);
  fb->SetFilterData(f);
  EXPECT_TRUE(PhysicsFilter_ShouldCollide(fa, fb));
  f.groupIndex = -3;
  fa->SetFilterData(f);
  fb->SetFilterData(f);
  // Category and mask of 1 on both sides would let the pair collide, so only the group can refuse
  // it.
  fa->GetUserData().pointer = fb->GetUserData().pointer = PhysicsFilter_Pack(1, 1);
  EXPECT_FALSE(PhysicsFilter_ShouldCollide(fa, fb));
}

// Box2D does not wake bodies when gravity changes, so SetGravity has to, or a sleeping box would
// ignore the new pull.
TEST_F(PhysicsWorldTest, GravityWakesSleepingDynamicBodiesUnlessZero) {
  CObjInstance* box = Make(PHY_OBJ_GHOST, 100, 100);
  BodyOf(box)->SetAwake(false);
  World()->SetGravity(0, 0);
  EXPECT_FALSE(BodyOf(box)->IsAwake());
  World()->SetGravity(0, 0.001f);
  EXPECT_TRUE(BodyOf(box)->IsAwake());
}

TEST_F(PhysicsWorldTest, TheWorldBuiltInsAndTheirGuards) {
  EXPECT_EQ(Call("physics_world_update_speed", {2.5}), -999);
  EXPECT_EQ(World()->updateSpeed, 2);
  Call("physics_world_update_speed", {3.5});
  EXPECT_EQ(World()->updateSpeed, 4);
  Call("physics_pause_enable", {0.5});
  EXPECT_FALSE(World()->paused);
  Call("physics_pause_enable", {0.51});
  EXPECT_TRUE(World()->paused);
  CPhysicsWorld* before = World();
  // NaN needs its own case, because a check for scale <= 0 is false for it.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    Call("physics_world_create", {bad});
    EXPECT_EQ(World(), before);
    EXPECT_FLOAT_EQ(World()->scale, 0.1f) << bad;
  }
  EXPECT_TRUE(Reported("the scale must be a number above 0"));
  Call("physics_world_create", {0.05});
  EXPECT_EQ(World(), before);
  EXPECT_FLOAT_EQ(World()->scale, 0.05f);
  Call("physics_world_gravity", {0, -5});
  EXPECT_EQ(World()->world->GetGravity(), b2Vec2(0, -5));
}

TEST_F(PhysicsWorldTest, ACopiedWorldKeepsSettingsButNoBodies) {
  Make(PHY_OBJ_GHOST, 100, 100);
  World()->SetGravity(1, 2);
  World()->iterations = 4;
  CPhysicsWorld copy(*World());
  EXPECT_EQ(copy.world->GetGravity(), b2Vec2(1, 2));
  EXPECT_EQ(copy.iterations, 4);
  EXPECT_FLOAT_EQ(copy.scale, World()->scale);
  EXPECT_EQ(copy.world->GetBodyCount(), 0);
}

// One step from rest moves the body 1/3 m/s * 1/30 s = 0.011 m, about 0.11 pixels. That is far
// above the 1e-3 tolerance, so a position taken after the step cannot pass for the one before it.
TEST_F(PhysicsWorldTest, ThePreviousPositionIsTheBodysBeforeTheLatestStep) {
  CObjInstance* box = Make(PHY_OBJ_GHOST, 100, 50);
  EXPECT_NEAR(Get(box, "phy_position_xprevious"), 100, 1e-3) << "where the body was made";
  EXPECT_NEAR(Get(box, "phy_position_yprevious"), 50, 1e-3);
  Step();
  const double y1 = Get(box, "phy_position_y");
  EXPECT_GT(y1, 50);
  EXPECT_NEAR(Get(box, "phy_position_yprevious"), 50, 1e-3);
  Step();
  EXPECT_NEAR(Get(box, "phy_position_yprevious"), y1, 1e-3);
  EXPECT_GT(Get(box, "phy_position_y"), y1);
  EXPECT_NEAR(Get(box, "phy_position_xprevious"), 100, 1e-3);
}

TEST_F(PhysicsWorldTest, AnOffsetBodyPlacesItsInstanceTurnedWithIt) {
  CObjInstance* i = Make(PHY_OBJ_GHOST, 0, 0);
  // Make has already given the instance a body, which must go before a fixture is bound at an
  // offset.
  World()->DestroyBody(i);
  i->x = 100, i->y = 100, i->imageAngle = 90;
  CPhysicsFixture* f = PhysicsFixture_Create();
  f->SetCircleShape(1);
  // The offset of -10 puts the body 10 pixels to the right of the instance, and the turn of 90
  // degrees counterclockwise makes that 10 pixels above it: (100, 90), or (10, 9) in metres.
  // Box2D's angle is negative because y points down.
  EXPECT_EQ(World()->BindFixture(f, i, -10, 0), 0);
  EXPECT_NEAR(BodyOf(i)->GetPosition().x, 10.0f, 1e-5);
  EXPECT_NEAR(BodyOf(i)->GetPosition().y, 9.0f, 1e-5);
  EXPECT_NEAR(BodyOf(i)->GetAngle(), -M_PI / 2, 1e-6);
  World()->SetGravity(0, 0);
  // Without gravity the body stays put, so the step must turn the offset back and find the
  // instance where it was.
  Step();
  EXPECT_NEAR(i->x, 100, 1e-3);
  EXPECT_NEAR(i->y, 100, 1e-3);
  EXPECT_NEAR(i->imageAngle, 90, 1e-3);
  PhysicsFixture_Delete(f->id);
}

}  // namespace
