// Game code on the compiled-code layer against real instances: built-in
// variables of self, other and targets (read as numbers, written through
// their setters), variables of the game's own on other instances, and the
// instance services (create, destroy, exists, user events, inherited
// events).
#include <gtest/gtest.h>

#include "Code/Code_TestSupport.h"
#include "Object/Object_GameFixture.h"
#include "Run/Run_GameCode.h"

namespace {

using namespace cvx;

LinkTable s_gc;
enum : int32_t { A, B, EMPTY };  // B is an A
enum : int32_t { HP, MADE };    // instance slots
int32_t v_x = -1, v_depth = -1, v_alarm = -1, v_id = -1, v_view_xview = -1, v_room_speed = -1;

// A's create event: hp = 10.  B's create event: event_inherited(); hp += 5.
CVX_EVENT_IN(s_gc, objA, Create, 0) { Slot(*self, HP) = 10; }
CVX_EVENT_IN(s_gc, objB, Create, 0) {
  Inherited(self, other);
  AddAssign(Slot(*self, HP), 5);
}
// B's user event 0: x += 1 and log who ran it.
CVX_EVENT_IN(s_gc, objB, Other, 10) {
  Var(*self, v_x) = Num(Var(*self, v_x)) + 1;
  LogEvent(Tag("user0", *self));
}
// A's step: made = instance_create(x + 100, 0, objB); event_user(0) on it;
// then instance_destroy() when the new one exists.
CVX_EVENT_IN(s_gc, objA, Step, 0) {
  Slot(*self, MADE) = Create(Num(Var(*self, v_x)) + 100, 0, B);
  for (With w(self, other, Slot(*self, MADE)); w; w.Next()) EventUser(self, other, 0);
  if (Exists(self, other, Slot(*self, MADE))) Destroy(self);
}

class GameCodeTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    vxbuilder::GameDef g;
    AddObject(g, "objA", -1, {{0, 0}, {3, 0}});
    AddObject(g, "objB", A, {{0, 0}, {7, 10}});
    AddObject(g, "objEmpty", -1, {});
    AddRoom(g, "rmTest", {});
    Start(g, s_gc, {"hp", "made"});
    v_x = Variable_BuiltIn_Find("x");
    v_depth = Variable_BuiltIn_Find("depth");
    v_alarm = Variable_BuiltIn_Find("alarm");
    v_id = Variable_BuiltIn_Find("id");
    v_view_xview = Variable_BuiltIn_Find("view_xview");
    v_room_speed = Variable_BuiltIn_Find("room_speed");
  }
};

TEST_F(GameCodeTest, BuiltInVariablesOfSelfAndOtherGoThroughTheirSetters) {
  CObjInstance* a = Make(A, 3, 4);
  CObjInstance* b = Make(B);
  CObjInstance** self = &a;
  CObjInstance** other = &b;
  EXPECT_EQ(Num(Var(*self, v_x)), 3);
  Var(*self, v_x) = Num(Var(*other, v_x)) + 7;  // x = other.x + 7
  EXPECT_EQ(a->x, 7);
  Var(*self, v_depth) = 12;
  EXPECT_EQ(a->depth, 12);
  Var(*self, v_alarm, 2) = 30;  // alarm[2]
  EXPECT_EQ(Num(Var(*self, v_alarm, 2)), 30);
  AddAssign(Var(*self, v_alarm, 2), -1);
  EXPECT_EQ(Num(Var(*self, v_alarm, 2)), 29);
  Var(*self, v_view_xview, 0) = 250;  // a global built-in array, through any instance
  EXPECT_EQ(Num(Var(*other, v_view_xview, 0)), 250);
  Var(*self, v_room_speed) = 45;
  EXPECT_EQ(Num(Var(*self, v_room_speed)), 45);
  EXPECT_EQ(Num(Var(*self, v_id)), a->id);
  EXPECT_EQ(errors, "");
  Var(*self, v_id) = 5;  // read-only
  EXPECT_TRUE(LogHas(errors, "Variable set failed id - read only variable?")) << errors;
}

TEST_F(GameCodeTest, VariablesOfTargets) {
  CObjInstance* a = Make(A);
  CObjInstance* b = Make(B, 50);
  // A target held in a variable reads the instance's own and built-in variables.
  Slot(a, MADE) = b->id;
  EXPECT_EQ(Num(SlotOf(Slot(a, MADE), HP)), 15);
  EXPECT_EQ(Num(VarOf(Slot(a, MADE), v_x)), 50);
  SlotOf(Slot(a, MADE), HP) = "hit";
  EXPECT_STREQ(Instance_Slot(b, HP)->str, "hit");
  VarOf(A, v_depth) = -3;  // every A, B included
  EXPECT_EQ(a->depth, -3);
  EXPECT_EQ(b->depth, -3);
  // A deactivated instance is read by its id.
  Instance_Deactivate(b);
  EXPECT_EQ(Num(VarOf(b->id, v_x)), 50);
  // Nobody there: reads give 0, a write of our own variable does nothing,
  // a built-in write is fatal.
  EXPECT_EQ(Num(SlotOf(EMPTY, HP)), 0);
  EXPECT_EQ(Num(VarOf(TARGET_NOONE, v_x)), 0);
  SlotOf(EMPTY, HP) = 1;
  EXPECT_EQ(errors, "");
  VarOf(EMPTY, v_alarm, 0) = 3;
  EXPECT_TRUE(LogHas(errors, "Unable to find any instance for object index '2'")) << errors;
}

TEST_F(GameCodeTest, InstanceServicesCreateDestroyExistsAndEvents) {
  CObjInstance* a = Make(A, 10);
  EXPECT_EQ(Num(Slot(a, HP)), 10);
  CObjInstance* self = a;
  CObjInstance* other = a;
  cvx_Object_objA_Step_0(&self, &other);
  CObjInstance* made = Instance_Find(ToInt(Slot(a, MADE)));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->object->m_index, B);
  EXPECT_EQ(made->x, 111);  // created at 110, then its user event moved it
  EXPECT_EQ(Num(Slot(made, HP)), 15);  // the inherited create event ran first
  EXPECT_EQ(EventLog(), (std::vector<std::string>{Tag("user0", made)}));
  EXPECT_TRUE(a->removed);  // destroyed itself
  EXPECT_FALSE(Exists(&self, &other, a->id));
  EXPECT_FALSE(Exists(&self, &other, TARGET_SELF));
  EXPECT_TRUE(Exists(&self, &other, A));  // through its descendant
  EXPECT_FALSE(Exists(&self, &other, TARGET_NOONE));
  EXPECT_EQ(Create(0, 0, 99), -1);  // no such object
  EXPECT_EQ(self, a);
  EXPECT_EQ(other, a);
}

}  // namespace
