// The collision pass: each meeting of two instances raises both their
// events once a step, pairs in the table's order and instances in their
// objects' order; instances destroyed meanwhile drop out. Also
// instance_number, which counts descendants and an instance whose create
// event is running.
#include <gtest/gtest.h>

#include "Motion/Motion_TestSupport.h"
#include "Object/Object_Motion.h"

namespace {

LinkTable s_cp;
enum : int32_t { OBJ_A, OBJ_B, OBJ_C, OBJ_KID };
enum : int32_t { SPR_BOX };

std::string Meeting(const char* who, CObjInstance* self, CObjInstance* other) {
  return Tag(who, self) + ">" + std::to_string(other->id);
}
CVX_EVENT_IN(s_cp, objA, Collision, 1) { LogEvent(Meeting("A", *self, *other)); }
CVX_EVENT_IN(s_cp, objB, Collision, 0) {
  LogEvent(Meeting("B", *self, *other));
  if ((*self)->y > 0) Instance_Destroy(*other);
}
CVX_EVENT_IN(s_cp, objC, Collision, 2) {
  LogEvent(Meeting("C", *self, *other));
  Object_BuildEventLists();  // as a new parent would: the pass goes on over the table it began with
}
CVX_EVENT_IN(s_cp, objKid, Create, 0) {
  ScriptValue r = Value_MakeUndefined(), arg = Value_MakeReal(OBJ_A);
  int index = -1;
  Code_Function_Find("instance_number", &index);
  Code_Function_Get(index)->routine(&r, *self, *self, 1, &arg);
  LogEvent("Kid.Create sees " + std::to_string(int(r.real)));
}

class CollisionPassTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    vxbuilder::GameDef g;
    AddSprite(g, "sprBox", 8, 8);
    AddObject(g, "objA", -1, {{4, 1}});
    AddObject(g, "objB", -1, {{4, 0}});
    AddObject(g, "objC", -1, {{4, 2}});
    AddObject(g, "objKid", OBJ_A, {{0, 0}});
    for (int o : {OBJ_A, OBJ_B, OBJ_C, OBJ_KID}) g.objects[o]->sprite = SPR_BOX;
    AddRoom(g, "rmTest", {});
    StartAll(g, s_cp);
  }
};

TEST_F(CollisionPassTest, EachMeetingIsRaisedOnceAStepForBothInIndexOrder) {
  CObjInstance* a1 = Make(OBJ_A, 0, 0);
  CObjInstance* c1 = Make(OBJ_C, 100, 0);
  CObjInstance* b1 = Make(OBJ_B, 4, 0);
  CObjInstance* a2 = Make(OBJ_A, 6, 0);
  CObjInstance* c2 = Make(OBJ_C, 104, 0);
  Make(OBJ_B, 50, 0);  // meets nobody
  const std::vector<std::string> once = {Meeting("A", a1, b1), Meeting("B", b1, a1), Meeting("A", a2, b1),
                                         Meeting("B", b1, a2), Meeting("C", c1, c2), Meeting("C", c2, c1)};
  HandleCollision();
  EXPECT_EQ(EventLog(), once);
  EventLog().clear();
  HandleCollision();
  EXPECT_EQ(EventLog(), once) << "the same again in the next step";
}

TEST_F(CollisionPassTest, AnInstanceDestroyedInTheCollisionEventMeetsNoMore) {
  CObjInstance* a1 = Make(OBJ_A, 0, 1);
  CObjInstance* b1 = Make(OBJ_B, 2, 1);  // destroys what it meets
  CObjInstance* b2 = Make(OBJ_B, 4, 1);
  HandleCollision();
  EXPECT_EQ(EventLog(), (std::vector<std::string>{Meeting("A", a1, b1), Meeting("B", b1, a1)}));
  EXPECT_TRUE(a1->removed);
  (void)b2;
}

TEST_F(CollisionPassTest, InstanceNumberCountsDescendantsAndTheOneBeingCreated) {
  Make(OBJ_A);
  Make(OBJ_A);
  Make(OBJ_KID);
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"Kid.Create sees 3"}));
  EXPECT_EQ(Call("instance_number", {OBJ_A}), 3);
  EXPECT_EQ(Call("instance_number", {OBJ_KID}), 1);
  EXPECT_EQ(Call("instance_number", {OBJ_C}), 0);
  EXPECT_EQ(Call("instance_find", {OBJ_C, 0}), TARGET_NOONE);
}

}  // namespace
