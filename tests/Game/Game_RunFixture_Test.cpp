// The game fixture on a small game whose names are generated from its
// description (tests/Game/data/fixture.json): compiled events move an
// instance, call a compiled script and built-ins through the shared link
// records, set globals, and answer injected keys and mouse buttons.
#include "Game/Game_RunFixture.h"

#include "Builder/Builder_Json.h"
#include "Fixture_Names.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_State.h"
#include "Platform/Platform_Window.h"
#include "Variable/Variable_Instance.h"

using namespace cvx;

namespace {

LinkTable s_fx;
int s_endAfter = 0;  // objFixtureEnder ends the game at this step

CVX_SCRIPT_IN(s_fx, scrFixtureAdd) {
  Global(fixture::global::points) = Num(Global(fixture::global::points)) + Num(Argument(argc, args, 0));
  return Return(res, Global(fixture::global::points));
}

CVX_EVENT_IN(s_fx, objFixtureMover, Create, 0) {
  Slot(*self, fixture::instance::hp) = 3.0;
  Slot(*self, fixture::instance::steps) = 0.0;
  Global(fixture::global::hp) = fixture::c_NULL;
}

CVX_EVENT_IN(s_fx, objFixtureMover, Step, 0) {
  Var(*self, vxv_x) = Num(Var(*self, vxv_x)) + fixture::c_STEP;
  AddAssign(Slot(*self, fixture::instance::steps), 1);
  Local r = Call(cvx_Script_scrFixtureAdd, self, other, 10);
  r = Builtin(self, other, vxf_max, r, 25);
  Var(*self, vxv_y) = r;
}

CVX_EVENT_IN(s_fx, objFixtureMover, KeyPress, 39) {
  SubAssign(Slot(*self, fixture::instance::hp), 1);
  Global(fixture::global::hp) = fixture::c_TITLE;
}

CVX_EVENT_IN(s_fx, objFixtureEnder, Step, 0) {
  if (Num(Global(fixture::global::points)) >= s_endAfter * 10) Game_RequestEnd();
}

class GameRunFixtureTest : public GameRunTest {
 protected:
  bool StartFixture() { return StartFile(VX_TEST_SOURCE_DIR "/Game/data/fixture.json", s_fx); }
};

TEST_F(GameRunFixtureTest, CompiledEventsMoveAnInstanceAndSetGlobals) {
  ASSERT_TRUE(StartFixture());
  CObjInstance* mover = First(fixture::object::objFixtureMover);
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(Real(mover, "x"), 10);  // created, no step yet
  EXPECT_EQ(Real(mover, "hp"), 3);
  EXPECT_EQ(GlobalReal("hp"), -99999);  // the global of the same name is its own
  ASSERT_TRUE(Step(3));
  EXPECT_EQ(Real(mover, "x"), 10 + 3 * fixture::c_STEP);
  EXPECT_EQ(Real(mover, "steps"), 3);
  EXPECT_EQ(GlobalReal("points"), 30);
  EXPECT_EQ(Real(mover, "y"), 30);  // max(score, 25)
  EXPECT_EQ(Value(mover, "steps").Value().Kind(), VALUE_REAL);
  EXPECT_EQ(Real(mover, "room_speed"), 60);  // a built-in of the room, read through an instance
  EXPECT_EQ(End(), 0);
}

// What the window layer hands the input layer, observed on the way.
std::vector<std::string> s_seen;
WindowInputHooks s_inputLayer;
void SeeKeyDown(int key, bool repeat) {
  s_seen.push_back("down " + std::to_string(key));
  if (s_inputLayer.keyDown) s_inputLayer.keyDown(key, repeat);
}
void SeeKeyUp(int key) {
  s_seen.push_back("up " + std::to_string(key));
  if (s_inputLayer.keyUp) s_inputLayer.keyUp(key);
}
void SeeMouseDown(int button, int x, int y) {
  s_seen.push_back("press " + std::to_string(button) + " " + std::to_string(x) + "," + std::to_string(y));
  if (s_inputLayer.mouseDown) s_inputLayer.mouseDown(button, x, y);
}
void SeeMouseMove(int x, int y) {
  s_seen.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  if (s_inputLayer.mouseMove) s_inputLayer.mouseMove(x, y);
}

TEST_F(GameRunFixtureTest, InjectedInputReachesTheWindowLayer) {
  ASSERT_TRUE(StartFixture());
  s_inputLayer = Window_InputHooks;
  s_seen.clear();
  Window_InputHooks.keyDown = SeeKeyDown;
  Window_InputHooks.keyUp = SeeKeyUp;
  Window_InputHooks.mouseDown = SeeMouseDown;
  Window_InputHooks.mouseMove = SeeMouseMove;
  KeyDown(39);  // vk_right
  KeyDown('A');
  KeyUp(39);
  MouseMove(120, 40);
  MouseDown(2, 121, 41);
  Window_InputHooks = s_inputLayer;
  EXPECT_EQ(s_seen, (std::vector<std::string>{"down 39", "down 65", "up 39", "move 120,40", "press 2 121,41"}));
  EXPECT_TRUE(Step());
}

TEST_F(GameRunFixtureTest, AGameThatEndsItselfStopsTheSteps) {
  vxbuilder::GameDef g;
  std::vector<std::string> inputs;
  std::string error;
  ASSERT_TRUE(vxbuilder::Builder_ReadJson(VX_TEST_SOURCE_DIR "/Game/data/fixture.json", &g, &inputs, &error));
  g.rooms[0]->instances.push_back({0, 0, fixture::object::objFixtureEnder, 0, -1});
  s_endAfter = 2;
  ASSERT_TRUE(Start(g, s_fx));
  EXPECT_TRUE(Step());
  EXPECT_FALSE(Step(5));  // ends in the second step
  EXPECT_FALSE(Running());
  EXPECT_EQ(GlobalReal("points"), 20);
  EXPECT_EQ(End(), 0);
}

TEST_F(GameRunFixtureTest, TheGeneratedNamesAreTheLoadedGamesIndices) {
  ASSERT_TRUE(StartFixture());
  EXPECT_EQ(Object_Find("objFixtureMover"), fixture::object::objFixtureMover);
  EXPECT_EQ(Object_Find("objFixtureEnder"), fixture::object::objFixtureEnder);
  EXPECT_EQ(Room_Find("rmFixture"), fixture::room::rmFixture);
  EXPECT_EQ(fixture::script::scrFixtureAdd, 0);
  EXPECT_EQ(fixture::global::hp, 1);
  EXPECT_EQ(fixture::instance::hp, 0);
  EXPECT_STREQ(fixture::c_TITLE, "Fixture");
  EXPECT_EQ(fixture::c_MASK, 255);
  EXPECT_GE(vxf_max.value, 0);  // bound with the table
  EXPECT_GE(vxv_image_index.value, 0);
}

}  // namespace
