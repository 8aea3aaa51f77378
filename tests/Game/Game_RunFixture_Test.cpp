// The game fixture on a small game whose names are generated from its
// description (tests/Game/data/fixture.json): compiled events move an
// instance, call a compiled script and built-ins through the shared link
// records, set globals, and answer keys and mouse buttons injected through
// the input layer.
#include "Game/Game_RunFixture.h"

#include "Builder/Builder_Json.h"
#include "Fixture_Names.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Session/Session_State.h"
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

CVX_EVENT_IN(s_fx, objFixtureMover, Mouse, 53) {
  Global(fixture::global::clickX) = Num(Var(*self, vxv_mouse_x));
}

CVX_EVENT_IN(s_fx, objFixtureEnder, Step, 0) {
  if (Num(Global(fixture::global::points)) >= s_endAfter * 10) Game_RequestEnd();
}

CVX_EVENT_IN(s_fx, objFixtureAsker, Step, 0) {
  Global(fixture::global::clickX) = Builtin(self, other, vxf_show_question, "Go on?");
  Global(fixture::global::hp) = Builtin(self, other, vxf_get_string, "Name?", "Bob");
}

class GameRunFixtureTest : public GameRunTest {
 protected:
  bool StartFixture() { return StartFile(VX_TEST_SOURCE_DIR "/Game/data/fixture.json", s_fx); }
  // The fixture's game with one more instance, of object, in its room.
  bool StartFixtureWith(int32_t object) {
    vxbuilder::GameDef g;
    std::vector<std::string> inputs;
    std::string error;
    if (!vxbuilder::Builder_ReadJson(VX_TEST_SOURCE_DIR "/Game/data/fixture.json", &g, &inputs, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    g.rooms[0]->instances.push_back({0, 0, object, 0, -1});
    return Start(g, s_fx);
  }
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

TEST_F(GameRunFixtureTest, InjectedKeysAndButtonsReachTheEvents) {
  ASSERT_TRUE(StartFixture());
  CObjInstance* mover = First(fixture::object::objFixtureMover);
  KeyDown(39);  // vk_right
  ASSERT_TRUE(Step());
  EXPECT_EQ(Real(mover, "hp"), 2);
  EXPECT_EQ(GlobalText("hp"), "Fixture");
  ASSERT_TRUE(Step());  // held, not pressed again
  EXPECT_EQ(Real(mover, "hp"), 2);
  KeyUp(39);
  ASSERT_TRUE(Step());
  KeyDown(39);
  ASSERT_TRUE(Step());
  EXPECT_EQ(Real(mover, "hp"), 1);

  MouseDown(1, 120, 40);
  ASSERT_TRUE(Step());
  EXPECT_EQ(GlobalReal("clickX"), 120);
  MouseUp(1, 120, 40);
  ASSERT_TRUE(Step());
}

TEST_F(GameRunFixtureTest, AGameThatEndsItselfStopsTheSteps) {
  s_endAfter = 2;
  ASSERT_TRUE(StartFixtureWith(fixture::object::objFixtureEnder));
  EXPECT_TRUE(Step());
  EXPECT_FALSE(Step(5));  // ends in the second step
  EXPECT_FALSE(Running());
  EXPECT_EQ(GlobalReal("points"), 20);
  EXPECT_EQ(End(), 0);
}

TEST_F(GameRunFixtureTest, DialogsTakeTheQueuedAnswers) {
  AnswerDialogs({"yes", "Alice"});  // before the start
  ASSERT_TRUE(StartFixtureWith(fixture::object::objFixtureAsker));
  ASSERT_TRUE(Step());
  EXPECT_EQ(GlobalReal("clickX"), 1);
  EXPECT_EQ(GlobalText("hp"), "Alice");
  AnswerDialogs({"no", "<cancel>"});  // during the run
  ASSERT_TRUE(Step());
  EXPECT_EQ(GlobalReal("clickX"), 0);
  EXPECT_EQ(GlobalText("hp"), "");
  EXPECT_FALSE(Step());  // no answers left: the run fails
  EXPECT_NE(errors.find("No answer for the question \"Go on?\""), std::string::npos) << errors;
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
